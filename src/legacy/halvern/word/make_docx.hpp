#pragma once
// The Word document of a district or regional activity report, made from
// its Markdown file and written beside it.
//
//   make_docx::main(reports / "District_Dunor_2026Q1_fr.md", "");   // prints "Word report: …/District_Dunor_2026Q1_fr.docx"
//
// The document opens with the bilingual letterhead, the cover page and the
// three list pages (contents, figures, tables: Word fields that Word fills
// when it opens the file, as the document asks it to); the body follows the
// Markdown line by line in the converter's own narrow dialect:
//   "|" rows               a table, captioned above with the latest "##"/"###" heading
//   ![caption](path)       a picture 6.3 in wide (less when it stands taller than a page, or to
//                          take the room left on its page), captioned below (dropped when the
//                          file is missing)
//   "### ", "## ", "# "    headings (levels 3, 2, 1; the level-1 ones centred)
//   "- "                   a bullet item
//   _note_                 an italic paragraph (exactly two underscores)
//   anything else          a paragraph; **bold** spans and [notes] in red italic
// Table cells may begin with a grade marker {{G}}, {{Y}} or {{R}}: the cell
// is filled C6EFCE, FFEB9C or FFC7CE and its text set bold in 006100,
// 9C6500 or 9C0006 (the district tool's own colours).
//
// The file's name chooses the language of the front matter ("_fr.md":
// French) and leaves the report language set so; the body is copied as
// written. Nothing is written before the save: a missing or unreadable
// Markdown file throws and leaves no document. When the earlier document is
// open in another program the new one goes to "<stem> (revised).docx";
// when that one is held too, office::FileLockedError reaches the caller.
#include <array>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "office/docx.hpp"

namespace corvane::legacy::halvern::make_docx {

namespace docx = office::docx;

inline constexpr std::string_view GREEN = "1B5E20";  // cover title, list headings, body headings
inline constexpr std::string_view GRAY = "52514E";   // captions, the date line, the letterhead's rule
inline constexpr std::string_view RED = "C00000";    // bracketed notes

// The letterhead's French (left) and English (right) blocks: country,
// motto, rule, ministry, regional delegation.
inline constexpr std::string_view RULE_LINE = "\u2014\u2014\u2014\u2014";
inline constexpr std::array<std::string_view, 5> FR_LINES = {
    "RAZORUVAVU RA RUZIRARE",
    "Daru \u2013 Zivadud \u2013 Ezidev",
    RULE_LINE,
    "VURORURUZ UR ED AROZI DADIZOVI",
    "D\u00C9L\u00C9GATION R\u00C9GIONALE DE LA SANT\u00C9 PUBLIQUE DU BASMARCHE",
};
inline constexpr std::array<std::string_view, 5> EN_LINES = {
    "DAZARURE RI RIVAZIRI",
    "Reruz \u2013 Ovov \u2013 Uduruzazed",
    RULE_LINE,
    "RAREVEZI DO ZEROZI RUZURA",
    "LOWMARCH REGIONAL DELEGATION FOR PUBLIC HEALTH",
};
// Upper-case names of the region: a letterhead for one of them (or for no
// district) carries no district lines.
inline constexpr std::array<std::string_view, 2> REGION_NAMES = {"LOWMARCH", "BASMARCHE"};

// The crest in the program folder's assets (it may be missing).
std::filesystem::path LOGO();

// Today's local date and time; tests give a fixed one.
using Clock = std::function<std::tm()>;

// Converts the Markdown file `district` when it ends in ".md" (`period`
// unused), else <data tree>/reports/<district>_<period>.md. Prints
// "Word report: <path written>" on `out`.
void main(std::string_view district, std::string_view period, std::ostream& out = std::cout,
          const Clock& clock = {});
// The same for `text` as if it were the Markdown file `markdown`: its
// folder resolves the pictures, its name the language and the document's.
// A build renders what it wrote itself, which the file may no longer hold
// when another build of the same report wrote it since.
void render(const std::filesystem::path& markdown, std::string_view text, std::ostream& out = std::cout,
            const Clock& clock = {});

// ---- pieces of the conversion, each as the converter applies it

// The first "# " line's text, trimmed; "HALVERN" without one.
std::string title_of(const std::vector<std::string>& lines);
// The district name in an upper-case title ("ANNUAL REPORT OF DUNOR HEALTH
// DISTRICT, 2025", "DUNOR HEALTH DISTRICT — …", "… DISTRICT DE SANTÉ DE
// DUNOR, …"); "LOWMARCH" when none is named.
std::string district_of(std::string_view title);
// The first "generated YYYY-MM-DD" (or "généré le YYYY-MM-DD") stamp in
// file order, the English one first within a line.
std::optional<std::string> stamped_date(const std::vector<std::string>& lines);
// A heading's text as a table caption: trimmed, a leading number ("3. ",
// "7) ") removed; a section's own label ("7b. ", "6b. ") is no number and
// stays whole.
std::string caption_context(std::string_view heading);

// ---- body blocks

// What a written table holds, as the page flow measures it: the shown text
// of each cell, row by row, the column widths and the text size, in points.
struct TableShape {
    std::vector<std::vector<std::string>> cells;
    std::vector<double> widths;
    double size = 8;
};
// A pipe table (its Markdown lines), captioned above when `caption_text`
// is not empty; separator rows dropped, the first row bold, grade markers
// and bold cells applied. Nothing when no row is left (an empty shape). The
// caption keeps with the table, rows do not break across pages, the first
// row repeats on each page; no column is narrower than the widest word or
// number it holds.
TableShape add_table(docx::Document& doc, const std::vector<std::string>& rows, std::string_view caption_text);
// A solid fill (w:shd val clear, no colour attribute).
void shade_cell(docx::Cell& cell, std::string_view fill_hex);
// "Table " (French "Tableau ") / "Figure ", its SEQ field of that label (no
// result stored) and the italic `text` (which begins with ": "), 8 pt GRAY,
// centred, style Caption.
docx::Paragraph add_caption(docx::Document& doc, std::string_view label, std::string_view text);
// The size a picture is placed at: 6.3 in wide, or the text width when that
// is narrower, its proportions kept; a picture that would then stand taller
// than the text height less its caption's line is set smaller, so that
// picture and caption fit one page.
struct Extent {
    docx::Emu width = 0, height = 0;
};
Extent figure_extent(double height_per_width, docx::Emu text_width, docx::Emu text_height);
// The picture centred at figure_extent, kept with its caption below (a
// "Figure N:" the Markdown wrote gives way to the document's own number).
void add_figure(docx::Document& doc, std::string_view caption, const std::filesystem::path& img_path);
// The same at the size given.
void add_figure(docx::Document& doc, std::string_view caption, const std::filesystem::path& img_path,
                const Extent& size);

// Where the body stands on its page, block by block, estimated as a word
// processor lays it out (the measured lines of each paragraph and table
// row, a row never split, the header row repeated, headings and captions
// kept with what follows them): enough to give a picture the room left on
// its page. No page break is ever written from it.
//
//   PageFlow flow(text_height, text_width);
//   flow.heading("3. PRENATAL CARE", 2);
//   flow.paragraph("A total of 1,394 pregnant women …");
//   const double h = flow.figure(natural, minimum);  // the height to place the picture at
//
// All lengths in points.
class PageFlow {
public:
    PageFlow(double text_height, double text_width);
    // The height used on the current page so far (the blocks kept with the
    // next one included).
    double used() const { return used_; }
    // The height of the blocks that keep with the next one.
    double kept() const { return kept_; }
    void new_page();
    void heading(std::string_view text, int level);
    // A body paragraph of Normal text (a bullet item: `bullet`).
    void paragraph(std::string_view text, bool bullet = false);
    // The paragraph just measured keeps with the next block (with the
    // headings it kept with).
    void keep_last_paragraph();
    void table(const TableShape& shape, bool captioned);
    // The height a picture of `natural` height takes here: all of it when it
    // fits below what precedes it, else the room left down to `minimum`,
    // else all of it on the next page with the blocks kept with it (then
    // never more than a page holds beside them and its caption). The flow
    // moves past the picture and its caption.
    double figure(double natural, double minimum);

private:
    void start_block(double first_part);
    void advance(double height);
    void end_list();
    double text_height_, text_width_;
    double used_ = 0, kept_ = 0, last_kept_ = 0;
    bool in_list_ = false;
};
// Runs of `text`: **bold** spans bold without the asterisks, [notes] italic
// RED with their brackets, the rest plain.
void emit_rich(docx::Paragraph& p, std::string_view text);

// ---- front matter

// Letterhead, cover (title, prepared-by and signature lines, the date line
// when `gen_date` is not empty) and the three list pages, in the report
// language.
void cover_and_frontmatter(docx::Document& doc, std::string_view title, std::string_view gen_date,
                           std::string_view district, const std::filesystem::path& logo = LOGO());
// The one-row, three-cell letterhead: French block, crest (or a bold
// "KOLVARA" when there is no file at `logo`), English block.
void bilingual_letterhead(docx::Document& doc, std::string_view district, const std::filesystem::path& logo = LOGO());
// A paragraph holding one field run.
void add_toc(docx::Document& doc, std::string_view instr, std::string_view placeholder);
// One run holding a whole field: begin, instruction, separate, the shown
// `placeholder`, end.
void field_run(docx::Paragraph& p, std::string_view instr, std::string_view placeholder);
// Asks Word to update every field when it opens the document.
void set_update_fields(docx::Document& doc);

}  // namespace corvane::legacy::halvern::make_docx
