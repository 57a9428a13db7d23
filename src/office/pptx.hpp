#pragma once
// Writing PowerPoint presentations: a new presentation from our own default
// template (a slide master with eleven layouts, layout 6 the blank one
// without placeholders, a theme and the table styles), slides appended on a
// layout, and on them shapes, text boxes, pictures, tables and native bar
// charts. Lengths are EMU (914,400 to the inch, 12,700 to the point),
// colours six hexadecimal digits RRGGBB, text sizes points.
//
// The handles (PptxSlide, PptxShape, PptxTable, ...) point into the
// presentation that made them and stay valid for its life.
#include <array>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

#include "office/chart.hpp"
#include "office/package.hpp"

namespace corvane::office {

using Emu = std::int64_t;
inline constexpr Emu kEmuPerInch = 914400;
inline constexpr Emu kEmuPerPoint = 12700;
// Inches and points as EMU, the product truncated toward zero.
Emu inches(double value);
Emu points(double value);

// Checks and upper-cases a colour of six hexadecimal digits; ValueError
// otherwise.
std::string rgb_hex(std::string_view colour);

enum class Align { inherit, left, center, right, justify };
enum class Anchor { inherit, top, middle, bottom };
// How a text frame meets text that overflows it: inherit (no element),
// none (a:noAutofit), shrink text on overflow (a:normAutofit), resize the
// shape to the text (a:spAutoFit).
enum class AutoFit { inherit, none, shrink_text, resize_shape };
enum class ShapeKind { rect, round_rect, down_arrow, ellipse, right_arrow, triangle };

// Run properties; what is not set is inherited.
struct RunStyle {
    std::optional<double> size;  // points, fractions allowed (sz = trunc(EMU / 127))
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<std::string> colour;  // RRGGBB
    std::optional<std::string> font;    // latin typeface
};

class PptxRun {
public:
    explicit PptxRun(xmlNodePtr r) : node_(r) {}
    std::string text() const;
    void set_size(double size_pt);
    void set_bold(bool on);
    void set_italic(bool on);
    void set_colour(std::string_view rgb);
    void set_font(std::string_view typeface);
    void apply(const RunStyle& style);
    xmlNodePtr node() const { return node_; }

private:
    xmlNodePtr node_;
};

class PptxParagraph {
public:
    explicit PptxParagraph(xmlNodePtr p) : node_(p) {}
    // Appends a run. A line feed in the text becomes a line break (a:br)
    // carrying the same properties; the returned run is the last one made.
    PptxRun add_run(std::string_view text, const RunStyle& style = {});
    std::vector<PptxRun> runs() const;
    std::string text() const;  // runs and line breaks ("\n")
    void set_alignment(Align align);
    // Outline level 0..8; ValueError outside.
    void set_level(int level);
    void set_space_before(double points);
    void set_space_after(double points);
    // Line spacing as a multiple of single spacing (1.0 single).
    void set_line_spacing(double lines);
    // Size of the end-of-paragraph mark (a:endParaRPr sz), so an empty
    // paragraph keeps a height.
    void set_end_size(double size_pt);
    xmlNodePtr node() const { return node_; }

private:
    xmlNodePtr node_;
};

class PptxTextFrame {
public:
    explicit PptxTextFrame(xmlNodePtr tx_body) : node_(tx_body) {}
    std::size_t paragraph_count() const;
    PptxParagraph paragraph(std::size_t index) const;
    // The first paragraph, which every text frame has.
    PptxParagraph first_paragraph() const { return paragraph(0); }
    PptxParagraph add_paragraph();
    std::string text() const;  // paragraphs joined by "\n"
    void set_word_wrap(bool on);
    void set_anchor(Anchor anchor);
    void set_auto_fit(AutoFit fit);
    // Insets (left, top, right, bottom) in EMU.
    void set_insets(Emu left, Emu top, Emu right, Emu bottom);
    xmlNodePtr node() const { return node_; }
    xmlNodePtr body_properties() const;

private:
    xmlNodePtr node_;
};

class PptxShape {
public:
    explicit PptxShape(xmlNodePtr sp) : node_(sp) {}
    int id() const;
    std::string name() const;
    Emu left() const;
    Emu top() const;
    Emu width() const;
    Emu height() const;
    void set_fill(std::string_view rgb);  // solid fill
    void set_no_fill();
    // Outline colour, and its width in EMU (nullopt: the default width).
    void set_line(std::string_view rgb, std::optional<Emu> width = std::nullopt);
    void set_no_line();
    // An explicit empty effect list: no shadow inherited from the theme.
    void set_no_effects();
    bool has_text_frame() const;
    // The shape's text (created empty when missing; not for pictures or lines).
    PptxTextFrame text_frame();
    xmlNodePtr node() const { return node_; }

private:
    xmlNodePtr sp_pr() const;
    xmlNodePtr node_;
};

class PptxTableCell {
public:
    explicit PptxTableCell(xmlNodePtr tc) : node_(tc) {}
    PptxTextFrame text_frame() const;
    void set_fill(std::string_view rgb);
    void set_margins(Emu left, Emu right, Emu top, Emu bottom);
    void set_anchor(Anchor anchor);
    bool is_merge_origin() const;
    bool is_spanned() const;  // covered by a merge to its left
    xmlNodePtr node() const { return node_; }
    xmlNodePtr properties() const;  // a:tcPr

private:
    xmlNodePtr node_;
};

class PptxTable {
public:
    PptxTable(xmlNodePtr frame, xmlNodePtr tbl) : frame_(frame), tbl_(tbl) {}
    std::size_t rows() const;
    std::size_t columns() const;
    PptxTableCell cell(std::size_t row, std::size_t column) const;
    Emu column_width(std::size_t column) const;
    Emu row_height(std::size_t row) const;
    // Sizes; the frame's extent follows the sum of the widths or heights.
    void set_column_width(std::size_t column, Emu width);
    void set_row_height(std::size_t row, Emu height);
    void set_first_row(bool on);  // header-row look of the style
    void set_band_row(bool on);   // banded rows of the style
    void set_style_id(std::string_view style_id);
    // Merges the cells of a row from first_column to last_column (inclusive)
    // into the first; the text of the covered cells is kept but hidden.
    void merge_across(std::size_t row, std::size_t first_column, std::size_t last_column);
    PptxShape frame() const { return PptxShape(frame_); }
    xmlNodePtr node() const { return tbl_; }

private:
    xmlNodePtr frame_;
    xmlNodePtr tbl_;
};

class Presentation;
// ---- Slides written as text

// Text laid out in one go: runs with their look, paragraphs with theirs.
struct TextRun {
    std::string text;  // a line feed becomes a line break with the run's look
    RunStyle style;
};
struct TextParagraph {
    std::vector<TextRun> runs;
    Align align = Align::inherit;
    std::optional<double> space_after;  // points
    std::optional<double> end_size;     // points, the end-of-paragraph mark
    // Outline level 0..8 (ValueError outside); 0 is written as no level, as
    // PptxParagraph::set_level writes it.
    std::optional<int> level = std::nullopt;
};
// One cell of a table written by a SlideWriter.
struct TableCellText {
    std::vector<TextParagraph> paragraphs;
    std::string fill;                            // RRGGBB; empty: the style's
    std::optional<std::array<Emu, 4>> margins;  // left, right, top, bottom
    Anchor anchor = Anchor::inherit;
    bool word_wrap = false;
    std::size_t span = 1;  // merged with the cells to its right; those are covered
};

// A slide written straight as XML text: shapes are appended in drawing
// order and never read back. The same shapes as PptxSlide makes (rectangles
// without effects, text boxes resized to their text, pictures, tables,
// charts), at a fraction of the cost, for decks of hundreds of slides. The
// slide's part takes its text when the presentation is packaged; a slide
// made this way is written only through its writer. Colours are checked as
// rgb_hex checks them (ValueError).
class SlideWriter {
public:
    SlideWriter(Presentation* owner, Part* part);
    std::size_t number() const;  // from 1
    // A rectangle with a solid fill or none, an outline colour or none.
    void rectangle(Emu left, Emu top, Emu width, Emu height, std::string_view fill, std::string_view line = {});
    // The same for any preset shape (a down arrow, an ellipse, ...), its
    // text empty.
    void shape(ShapeKind kind, Emu left, Emu top, Emu width, Emu height, std::string_view fill,
               std::string_view line = {});
    void text_box(Emu left, Emu top, Emu width, Emu height, const std::vector<TextParagraph>& paragraphs,
                  Anchor anchor = Anchor::top, bool word_wrap = true);
    // As PptxSlide::add_picture.
    void picture(const std::filesystem::path& image, Emu left, Emu top, std::optional<Emu> width, std::optional<Emu> height);
    // A table of these column widths and row heights, one cell a column in
    // every row (covered cells included), in the default table style.
    void table(Emu left, Emu top, const std::vector<Emu>& widths, const std::vector<Emu>& heights,
               const std::vector<std::vector<TableCellText>>& rows);
    void chart(const BarChart& chart, Emu left, Emu top, Emu width, Emu height);
    // The slide part's text.
    std::string xml() const;
    Part* part() const { return part_; }

private:
    int next_id();
    Presentation* owner_;
    Part* part_;
    std::string body_;
    int last_id_ = 1;
};

class PptxSlide {
public:
    PptxSlide(Presentation* owner, Part* part) : owner_(owner), part_(part) {}
    Part* part() const { return part_; }
    // The slide's number in the presentation, from 1.
    std::size_t number() const;
    // The name of the layout the slide was made on.
    std::string layout_name() const;

    // A preset shape (a rectangle when not told otherwise), filled and
    // outlined by the theme until told otherwise.
    PptxShape add_shape(ShapeKind kind, Emu left, Emu top, Emu width, Emu height);
    // A text box: no fill, no outline, word wrap on, the text anchored at
    // the top, the shape resized to its text, the default insets (0.1 in
    // left and right, 0.05 in top and bottom).
    PptxShape add_text_box(Emu left, Emu top, Emu width, Emu height);
    // A straight line from one point to another.
    PptxShape add_line(Emu x1, Emu y1, Emu x2, Emu y2);
    // A picture from an image file (PNG or JPEG). With only a height (or
    // only a width) the other follows the image's pixel proportions; with
    // neither, the image's own size at its resolution. ValueError when the
    // file is no readable image.
    PptxShape add_picture(const std::filesystem::path& image, Emu left, Emu top, std::optional<Emu> width,
                          std::optional<Emu> height);
    // A table of equal columns and rows filling the given size, with the
    // header-row and banded-row flags on and the default table style.
    PptxTable add_table(std::size_t rows, std::size_t columns, Emu left, Emu top, Emu width, Emu height);
    // A native chart with its embedded workbook.
    PptxShape add_chart(const BarChart& chart, Emu left, Emu top, Emu width, Emu height);

    // Every shape of the slide, in drawing order.
    std::vector<PptxShape> shapes() const;
    std::size_t shape_count() const { return shapes().size(); }
    xmlNodePtr shape_tree() const;

private:
    int next_shape_id() const;
    xmlNodePtr append_shape_xml(const std::string& xml);
    Presentation* owner_;
    Part* part_;
};

// The table style the default template defines and new tables use.
inline constexpr const char* kDefaultTableStyle = "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}";

class Presentation {
public:
    // A new presentation from the default template, with this slide size
    // (16:9 at 13.333 x 7.5 inches unless told otherwise).
    explicit Presentation(Emu slide_width = 12192000, Emu slide_height = 6858000);
    ~Presentation();
    Presentation(const Presentation&) = delete;
    Presentation& operator=(const Presentation&) = delete;

    Emu slide_width() const { return slide_width_; }
    Emu slide_height() const { return slide_height_; }
    void set_slide_size(Emu width, Emu height);

    std::size_t layout_count() const { return layouts_.size(); }
    std::string layout_name(std::size_t index) const;
    // Index of the blank layout without placeholders.
    static constexpr std::size_t kBlankLayout = 6;
    // Appends a slide on a layout (ValueError for an index out of range);
    // placeholders of the layout are not copied onto the slide.
    PptxSlide add_slide(std::size_t layout = kBlankLayout);
    // Appends a slide written as text (SlideWriter); the writer lives as
    // long as the presentation.
    SlideWriter& add_slide_writer(std::size_t layout = kBlankLayout);
    std::size_t slide_count() const { return slides_.size(); }
    PptxSlide slide(std::size_t index) const;

    // The whole presentation as .pptx bytes.
    std::string bytes();
    // Writes to a temporary file beside `path` and renames it over `path`;
    // the folder must exist. FileLockedError when the file is held by
    // another program; the file that was there is then unchanged.
    void save(const std::filesystem::path& path);

    Package& package() { return package_; }

private:
    friend class PptxSlide;
    friend class SlideWriter;
    void write_presentation_part();
    Part& new_slide_part(std::size_t layout);
    void write_slide_writers();
    Part* image_part(const std::string& bytes, const std::string& extension, const std::string& content_type);

    Package package_;
    Part* presentation_ = nullptr;
    Part* master_ = nullptr;
    std::vector<Part*> layouts_;
    std::vector<std::string> layout_names_;
    std::vector<Part*> slides_;
    std::vector<std::unique_ptr<SlideWriter>> writers_;
    std::vector<std::pair<std::string, Part*>> images_;  // bytes -> part
    Emu slide_width_;
    Emu slide_height_;
};

}  // namespace corvane::office
