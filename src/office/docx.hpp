#pragma once
// Word-processing documents (.docx): an object model over the package's
// libxml2 trees. Every object is a light handle on its element (node()), so
// callers may add raw elements beside what the methods write; the methods
// put what they add where the schema orders it, and saving puts every
// property container in schema order once more.
//
// Lengths are EMU (914400 per inch, 12700 per point, 36000 per mm) unless a
// name says otherwise; colours are six hexadecimal digits "RRGGBB".
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

#include "office/chart.hpp"
#include "office/package.hpp"

namespace corvane::office::docx {

using Emu = std::int64_t;

// Length conversions. Points and millimetres become whole EMU by
// truncation; twips are EMU / 635.
constexpr Emu kEmuPerInch = 914400;
constexpr Emu kEmuPerPoint = 12700;
constexpr Emu kEmuPerMm = 36000;
constexpr Emu kEmuPerTwip = 635;
Emu inches(double v);
Emu pt(double v);
Emu mm(double v);
Emu twips(long long v);
// EMU to twips, rounded to the nearest (how spacing, indents, margins and
// page sizes are stored).
long long to_twips(Emu v);
// EMU to twips truncated toward zero (how table widths are figured).
long long to_twips_truncated(Emu v);
// A size in points as Word's half-points: the points taken to whole EMU,
// then the half-points truncated (8.5 -> 17, 10 -> 20).
int half_points(double points);

class Document;
class Paragraph;
class Table;

enum class Align { left, center, right, justify };
enum class Break { line, page, column };
enum class VAlign { top, center, bottom };
enum class RowHeightRule { at_least, exact };
enum class Orientation { portrait, landscape };
enum class SectionStart { new_page, continuous, odd_page, even_page, new_column };
enum class HeaderKind { primary, first_page, even_page };

// One border edge: w:val ("single", "nil", "double", ...), size in eighths
// of a point, space in points, colour ("auto" or RRGGBB).
struct Border {
    std::string val = "single";
    int size = 4;
    int space = 0;
    std::string color = "auto";
};
// Edges by name: "top", "left", "bottom", "right", "insideH", "insideV".
struct Edge {
    std::string name;
    Border border;
};

class Run {
public:
    Run(Document* doc, xmlNodePtr r) : doc_(doc), node_(r) {}
    xmlNodePtr node() const { return node_; }
    // The run properties, created when missing.
    xmlNodePtr rPr() const;

    // Appends text: tabs become w:tab, line feeds w:br; spaces are kept.
    Run& add_text(std::string_view text);
    // Whether add_text writes `text` as one w:t holding it as it stands
    // (no break, tab, kept space or character left out).
    static bool is_plain(std::string_view text);
    Run& add_break(Break kind = Break::line);
    Run& add_tab();
    // Visible text: w:t, w:tab as "\t", w:br and w:cr as "\n"; field
    // instructions do not count.
    std::string text() const;
    // Replaces the run's content (not its properties) with `text`.
    Run& set_text(std::string_view text);

    // Written explicitly on (w:val omitted) or off (w:val="0"); nullopt
    // removes the element so the style decides.
    Run& set_bold(std::optional<bool> on);
    Run& set_italic(std::optional<bool> on);
    // "single", "double", "none", ...; empty removes it.
    Run& set_underline(std::string_view style = "single");
    Run& set_size(double points);             // w:sz in half-points, see half_points
    Run& set_size_half_points(int half_points);
    Run& set_color(std::string_view rrggbb);  // empty removes it
    // w:rFonts ascii and hAnsi.
    Run& set_font(std::string_view name);
    // Any w:rFonts attribute ("eastAsia", "cs", "asciiTheme", ...).
    Run& set_font_attr(std::string_view attr, std::string_view value);
    // Character spacing (w:spacing) in twips; negative condenses.
    Run& set_char_spacing(int twips);
    Run& set_style(std::string_view style_name);

    std::optional<bool> bold() const;
    std::optional<bool> italic() const;
    std::optional<int> size_half_points() const;
    std::optional<std::string> color() const;
    std::optional<std::string> font() const;

    // Complex field pieces, in the order a field needs them.
    Run& add_field_begin(bool dirty = false);
    Run& add_instr_text(std::string_view instruction);  // xml:space="preserve"
    Run& add_field_separate();
    Run& add_field_end();
    // Result text written as a plain w:t (no xml:space), as Word shows it
    // before an update.
    Run& add_result_text(std::string_view text);

private:
    Document* doc_;
    xmlNodePtr node_;
};

struct FieldOptions {
    bool dirty = true;       // w:dirty="true" on the begin mark
    bool single_run = true;  // the whole field in one run; else begin/instr/separate/result/end runs
};

struct PictureOptions {
    std::string name;         // docPr name; default "Picture <id>"
    std::string description;  // docPr descr
};

class Paragraph {
public:
    Paragraph(Document* doc, xmlNodePtr p) : doc_(doc), node_(p) {}
    xmlNodePtr node() const { return node_; }
    xmlNodePtr pPr() const;
    Document& document() const { return *doc_; }

    Run add_run(std::string_view text = {});
    std::vector<Run> runs() const;
    // Visible text of every text node at any depth (runs, hyperlinks, fields'
    // results, smart tags); tabs and breaks as "\t" and "\n".
    std::string text() const;
    // The w:t elements at any depth, in document order.
    std::vector<xmlNodePtr> text_elements() const;
    // Removes every child but the paragraph properties.
    Paragraph& clear();

    // Style by its name ("Heading 1"); base::ValueError when the document
    // has no such paragraph style.
    Paragraph& set_style(std::string_view style_name);
    // The style's name; the default paragraph style's when none is set.
    std::string style_name() const;

    Paragraph& set_alignment(Align a);
    Paragraph& set_indent_left(Emu v);
    Paragraph& set_indent_right(Emu v);
    Paragraph& set_indent_hanging(Emu v);
    Paragraph& set_indent_first_line(Emu v);
    Paragraph& set_space_before(double points);
    Paragraph& set_space_after(double points);
    // Multiple of single spacing (line = multiple * 240, lineRule auto).
    Paragraph& set_line_spacing(double multiple);
    Paragraph& set_line_spacing_exact(double points);
    Paragraph& set_line_spacing_at_least(double points);
    Paragraph& set_keep_with_next(bool on = true);
    Paragraph& set_keep_together(bool on = true);
    Paragraph& set_page_break_before(bool on = true);
    // A line under the paragraph (w:pBdr/w:bottom).
    Paragraph& set_bottom_border(const Border& b);
    // Shading of the whole paragraph.
    Paragraph& set_shading(std::string_view fill);

    // A run holding a page break.
    Run add_page_break();
    // A complex field (" PAGE ", " NUMPAGES ", " TOC \o "1-3" \h \z \u ",
    // " SEQ Table \* ARABIC ") showing `result` until Word updates it.
    // Returns the run holding it (the result's run with several runs).
    Run add_field(std::string_view instruction, std::string_view result, FieldOptions options = {});

    // An inline picture `width` wide; the height follows the picture's own
    // proportions unless given. base::ValueError for a file that is no PNG
    // or JPEG.
    Run add_picture(const std::filesystem::path& file, Emu width, std::optional<Emu> height = std::nullopt,
                    const PictureOptions& options = {});
    Run add_picture_bytes(std::string bytes, Emu width, std::optional<Emu> height = std::nullopt,
                          const PictureOptions& options = {});
    // A picture anchored to the paragraph, behind the text, centred on the
    // page (a watermark picture in a header).
    Run add_anchored_picture(std::string bytes, Emu width, std::optional<Emu> height = std::nullopt,
                             const PictureOptions& options = {});
    // A native chart placed inline: the chart part and its workbook are added
    // to the package. The drawing's docPr name is `name` (default
    // "Chart <N>", N the chart part's number).
    Run add_chart(const BarChart& chart, Emu width, Emu height, std::string_view name = {});

    // True when this paragraph closes a section (holds a w:sectPr).
    bool has_section_break() const;

    // Inserts a new paragraph after this one and returns it.
    Paragraph insert_paragraph_after(std::string_view text = {}, std::string_view style_name = {});

private:
    Document* doc_;
    xmlNodePtr node_;
};

class Cell;

// Something that holds paragraphs and tables: the body, a cell, a header
// or a footer.
class BlockContainer {
public:
    BlockContainer(Document* doc, xmlNodePtr node) : doc_(doc), node_(node) {}
    xmlNodePtr node() const { return node_; }
    Document& document() const { return *doc_; }
    Paragraph add_paragraph(std::string_view text = {}, std::string_view style_name = {});
    // A table of rows x cols, each cell holding one empty paragraph; columns
    // of equal width over `width` (default: the text width of the last
    // section, less nothing).
    Table add_table(int rows, int cols, std::optional<Emu> width = std::nullopt);
    std::vector<Paragraph> paragraphs() const;  // direct children only
    std::vector<Table> tables() const;          // direct children only

protected:
    Document* doc_;
    xmlNodePtr node_;
    xmlNodePtr insertion_anchor() const;  // insert before this (the body's sectPr), or nullptr
};

class Cell : public BlockContainer {
public:
    using BlockContainer::BlockContainer;
    xmlNodePtr tcPr() const;
    Paragraph first_paragraph() const;
    std::string text() const;  // paragraphs' text joined by "\n"
    // Sets the text of the first paragraph (one run), removing the others.
    Cell& set_text(std::string_view text);
    // Removes the content (paragraphs, tables) but keeps the cell's
    // properties; leaves one empty paragraph, as a cell must hold one.
    Cell& clear();
    Cell& set_width(Emu width);  // w:tcW type dxa
    // Fill colour (w:shd val clear, color auto); replaces an earlier one;
    // empty removes it.
    Cell& set_shading(std::string_view fill);
    Cell& set_borders(const std::vector<Edge>& edges);
    Cell& set_vertical_alignment(VAlign v);
    // "btLr", "tbRl", "lrTb".
    Cell& set_text_direction(std::string_view dir);
    // Cell margins in twips; a negative value leaves that side alone.
    Cell& set_margins(int top, int left, int bottom, int right);
    int grid_span() const;
    // "restart", "continue" or empty.
    std::string vertical_merge() const;
};

class Row {
public:
    Row(Document* doc, xmlNodePtr tr) : doc_(doc), node_(tr) {}
    xmlNodePtr node() const { return node_; }
    xmlNodePtr trPr() const;
    std::vector<Cell> cells() const;  // the w:tc of the row, spans as one
    Cell cell(int i) const;           // the i-th w:tc
    Row& set_height(Emu height, RowHeightRule rule = RowHeightRule::at_least);
    // Repeated at the top of each page (w:tblHeader).
    Row& set_header(bool on = true);
    // Not broken across pages (w:cantSplit).
    Row& set_cant_split(bool on = true);

private:
    Document* doc_;
    xmlNodePtr node_;
};

class Table {
public:
    Table(Document* doc, xmlNodePtr tbl) : doc_(doc), node_(tbl) {}
    xmlNodePtr node() const { return node_; }
    xmlNodePtr tblPr() const;
    int row_count() const;
    int column_count() const;  // grid columns
    std::vector<Row> rows() const;
    Row row(int i) const;
    // The cell covering grid column `col` of row `row`; a vertically merged
    // cell answers with its top cell.
    Cell cell(int row, int col) const;
    Row add_row();

    // Table style by name ("Table Grid"); base::ValueError when unknown.
    Table& set_style(std::string_view style_name);
    // Autofit on (layout autofit) or off (layout fixed).
    Table& set_autofit(bool on);
    Table& set_width(Emu width);       // w:tblW type dxa
    Table& set_width_auto();           // w:tblW type auto
    Table& set_width_pct(int fiftieths);
    Table& set_alignment(Align a);
    // Grid column widths, and each cell's w:tcW (spans summed).
    Table& set_column_widths(const std::vector<Emu>& widths);
    std::vector<Emu> column_widths() const;
    Table& set_borders(const std::vector<Edge>& edges);
    // All six edges the same; val "nil" clears them.
    Table& set_all_borders(const Border& b);
    // Default cell margins in twips (w:tblCellMar); negative leaves a side alone.
    Table& set_cell_margins(int top, int left, int bottom, int right);

    // Merges the rectangle of grid cells [row0..row1] x [col0..col1] into one
    // cell: w:gridSpan across, w:vMerge down. The text of the merged cells
    // moves into the top-left cell (empty paragraphs dropped). Returns it.
    Cell merge(int row0, int col0, int row1, int col1);

private:
    friend class BlockContainer;
    Row add_row_of_widths(const std::vector<long long>& twips_widths);
    Document* doc_;
    xmlNodePtr node_;
};

class Section;

class HeaderFooter {
public:
    HeaderFooter(Document* doc, xmlNodePtr sectPr, bool footer, HeaderKind kind)
        : doc_(doc), sectPr_(sectPr), footer_(footer), kind_(kind) {}
    // True when this section has no definition of its own and shows the
    // previous section's.
    bool is_linked_to_previous() const;
    // Unlinking gives the section a definition of its own (one empty
    // paragraph); linking removes the section's reference.
    void set_linked_to_previous(bool linked);
    // The w:hdr / w:ftr element written to. A section without a definition
    // writes into the one it shows (the previous section's), and the first
    // section gets a new one holding one empty paragraph.
    xmlNodePtr node();
    Part* part();
    BlockContainer container() { return BlockContainer(doc_, node()); }
    Paragraph first_paragraph();
    Paragraph add_paragraph(std::string_view text = {}, std::string_view style_name = {});
    std::vector<Paragraph> paragraphs();

private:
    Part* own_part() const;
    Part* add_definition();
    Document* doc_;
    xmlNodePtr sectPr_;
    bool footer_;
    HeaderKind kind_;
};

class Section {
public:
    Section(Document* doc, xmlNodePtr sectPr, int index) : doc_(doc), node_(sectPr), index_(index) {}
    xmlNodePtr node() const { return node_; }
    int index() const { return index_; }
    Section& set_page_size(Emu width, Emu height);
    Emu page_width() const;
    Emu page_height() const;
    Section& set_orientation(Orientation o);
    Orientation orientation() const;
    Section& set_margins(Emu left, Emu right, Emu top, Emu bottom);
    Section& set_header_footer_distance(Emu header, Emu footer);
    Emu left_margin() const;
    Emu right_margin() const;
    Emu top_margin() const;
    Emu bottom_margin() const;
    // Page width less the left and right margins.
    Emu text_width() const;
    Section& set_start(SectionStart s);
    SectionStart start() const;
    // A first page with its own header and footer (w:titlePg).
    Section& set_different_first_page(bool on = true);
    // Page-number format ("decimal", "lowerRoman", "upperRoman", ...) and
    // start; one w:pgNumType, replacing an earlier one.
    Section& set_page_numbers(std::string_view format, std::optional<int> start = std::nullopt);
    HeaderFooter header(HeaderKind kind = HeaderKind::primary);
    HeaderFooter footer(HeaderKind kind = HeaderKind::primary);

private:
    Document* doc_;
    xmlNodePtr node_;
    int index_;
};

// A named style of the document.
class Style {
public:
    Style(Document* doc, xmlNodePtr style) : doc_(doc), node_(style) {}
    xmlNodePtr node() const { return node_; }
    xmlNodePtr rPr() const;
    xmlNodePtr pPr() const;
    std::string name() const;  // "Heading 1" (the name readers show)
    std::string id() const;
    std::string type() const;  // "paragraph", "character", "table", "numbering"
    Style& set_font(std::string_view name);  // ascii and hAnsi
    Style& set_font_attr(std::string_view attr, std::string_view value);
    Style& set_size(double points);
    Style& set_color(std::string_view rrggbb);
    Style& set_bold(std::optional<bool> on);
    Style& set_italic(std::optional<bool> on);
    Style& set_space_before(double points);
    Style& set_space_after(double points);
    Style& set_line_spacing(double multiple);
    Style& set_keep_with_next(bool on = true);
    std::optional<std::string> font() const;
    std::optional<int> size_half_points() const;
    std::optional<std::string> color() const;
    std::optional<bool> bold() const;
    std::optional<bool> italic() const;

private:
    Document* doc_;
    xmlNodePtr node_;
};

// One complex or simple field found in the document.
struct FieldRef {
    std::string instruction;  // the instruction text as written, runs joined
    std::string result;       // the shown result text
    xmlNodePtr begin = nullptr;  // the w:fldChar begin (complex) or w:fldSimple
    xmlNodePtr paragraph = nullptr;
};

class Document {
public:
    // A new document from the built-in default template: one A4 portrait
    // section with 1-inch margins and the default styles.
    Document();
    // Opens a saved .docx; base::ValueError when it is no word-processing
    // document.
    static std::unique_ptr<Document> open(const std::filesystem::path& path);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    Package& package() { return package_; }
    Part& main_part() { return *main_; }
    xmlNodePtr body() const;
    BlockContainer body_container() { return BlockContainer(this, body()); }

    Paragraph add_paragraph(std::string_view text = {}, std::string_view style_name = {});
    Paragraph add_heading(std::string_view text, int level);
    Table add_table(int rows, int cols, std::optional<Emu> width = std::nullopt);
    Paragraph add_page_break();
    // Whether the body's last block is a table (its section properties
    // aside). Word and LibreOffice join two tables with nothing between
    // them into one: a table added now would become more rows of that one.
    bool ends_in_table() const;
    // Body paragraphs (direct children of the body) in order.
    std::vector<Paragraph> paragraphs() const;
    // Every paragraph of the body, tables included, in document order.
    std::vector<Paragraph> all_paragraphs() const;
    std::vector<Table> tables() const;

    std::vector<Section> sections();
    Section last_section();
    Section first_section() { return sections().front(); }
    // Appends a section: the current last section ends here (its properties
    // move into a paragraph at the end of the body) and the new one starts
    // as a copy of them without header or footer references, so it shows
    // the previous section's header and footer.
    Section add_section(SectionStart start = SectionStart::new_page);

    // Styles by name.
    std::optional<Style> style(std::string_view name);
    Style require_style(std::string_view name);  // base::ValueError when missing
    std::vector<Style> styles();
    // Adds a style (type "paragraph", "character" or "table") based on
    // another; returns the existing one when the name is taken.
    Style add_style(std::string_view name, std::string_view type = "paragraph", std::string_view based_on = "Normal");
    std::string style_id_for(std::string_view name, std::string_view type = {});
    std::string style_name_for(std::string_view id);
    std::string default_style_name(std::string_view type = "paragraph");

    // The settings part's root (w:settings).
    xmlNodePtr settings();
    // w:updateFields w:val="true": Word refreshes every field on opening.
    void set_update_fields_on_open(bool on = true);

    // Every field of the body, headers and footers, in order (complex fields
    // and w:fldSimple).
    std::vector<FieldRef> fields();

    // A new drawing id, unique within the document.
    int next_drawing_id();

    CoreProperties core_properties() const { return package_.core_properties(); }
    void set_core_properties(CoreProperties props) { package_.set_core_properties(std::move(props)); }

    // Saves to `path` (created or replaced through a temporary file in the
    // same folder). FileLockedError when another program holds the file.
    void save(const std::filesystem::path& path);
    std::string to_bytes();

    // Parses a fragment of WordprocessingML into an element of the main
    // document (not linked anywhere).
    xmlNodePtr parse_fragment(std::string_view xml_text);

    // Internal: the part behind a header or footer reference, the style
    // cache, pictures already stored.
    Part* styles_part();
    // The part whose XML holds `node` (the main part for nullptr).
    Part* part_of(xmlNodePtr node);
    Part& add_image_part(std::string bytes, const std::string& extension, const std::string& content_type);

private:
    explicit Document(Package pkg);
    void index_styles();
    void prepare_for_save();
    Package package_;
    Part* main_ = nullptr;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

}  // namespace corvane::office::docx
