// The front matter: bilingual letterhead, cover page and the three list
// pages with their fields.
#include <unicode/uchar.h>

#include <algorithm>

#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/word/make_docx.hpp"

namespace corvane::legacy::halvern::make_docx {

namespace {

constexpr double LETTERHEAD_SIZE = 8.5;
constexpr double CREST_WIDTH = 1.15;  // inches
constexpr int COVER_GAP = 7;          // empty paragraphs above and below the title

// True when the text has a cased letter and no lower-case or title-case one.
bool all_capitals(std::string_view text) {
    bool cased = false;
    // The text is decoded first so that accented capitals such as É are judged as whole letters,
    // not as UTF-8 bytes.
    for (char32_t c : base::to_u32(text)) {
        if (u_isULowercase(UChar32(c)) || u_istitle(UChar32(c))) return false;
        if (u_isUUppercase(UChar32(c))) cased = true;
    }
    // Digits, dashes and blanks decide nothing: "DUNOR 2" gives true, while a text of dashes alone
    // has no cased letter and gives false.
    return cased;
}

// One centred 8.5 pt line a paragraph, the first in the cell's first
// paragraph: capitals bold, the mottos italic, the rule grey.
void stack(docx::Cell& cell, const std::array<std::string_view, 5>& lines, const std::string& last_line) {
    cell.first_paragraph().clear();
    // These are views, so the strings behind `lines` and `last_line` must stay alive until the
    // loop ends.
    std::vector<std::string_view> all(lines.begin(), lines.end());
    if (!last_line.empty()) all.push_back(last_line);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The cell already holds one paragraph; filling it for the first line keeps an empty one
        // from standing above the block.
        docx::Paragraph p = i == 0 ? cell.first_paragraph() : cell.add_paragraph();
        p.set_alignment(docx::Align::center).set_space_after(1);
        docx::Run r = p.add_run(all[i]);
        r.set_size(LETTERHEAD_SIZE);
        const bool rule = all[i] == RULE_LINE;
        r.set_bold(all_capitals(all[i]) && !rule);
        // Each line is compared by its text with both mottos, so one loop serves the French and
        // the English cell.
        if (all[i] == FR_LINES[1] || all[i] == EN_LINES[1]) r.set_italic(true);
        if (rule) r.set_color(GRAY);
    }
}

// Callers name these fields in designated initializers, which C++ accepts in declaration order
// only; moving a field here breaks those calls. Without a `color` the run's colour is left unset.
struct CenterOptions {
    bool bold = false;
    std::optional<std::string_view> color{};
    bool italic = false;
    double space_after = 6;
};

docx::Paragraph center(docx::Document& doc, std::string_view text, double size, const CenterOptions& o = {}) {
    docx::Paragraph p = doc.add_paragraph();
    p.set_alignment(docx::Align::center).set_space_after(o.space_after);
    docx::Run r = p.add_run(text);
    r.set_bold(o.bold).set_italic(o.italic).set_size(size);
    if (o.color) r.set_color(*o.color);
    return p;
}

void blank_paragraphs(docx::Document& doc, int n) {
    for (int i = 0; i < n; ++i) doc.add_paragraph();
}

struct ListPage {
    std::string_view heading_en, heading_fr, instr, object_en, object_fr;
};
// The switches are Word's: \o "1-3" collects heading levels 1 to 3, and \c collects the captions
// numbered by SEQ fields of the quoted name, so that name must match the one the captions carry.
constexpr std::array<ListPage, 3> LIST_PAGES = {{
    {"TABLE OF CONTENTS", "TABLE DES MATI\u00C8RES", " TOC \\o \"1-3\" \\h \\z \\u ", "table of contents",
     "la table des mati\u00E8res"},
    {"LIST OF FIGURES", "LISTE DES FIGURES", " TOC \\h \\z \\c \"Figure\" ", "list of figures",
     "la liste des figures"},
    {"LIST OF TABLES", "LISTE DES TABLEAUX", " TOC \\h \\z \\c \"Table\" ", "list of tables", "la liste des tableaux"},
}};

// True for the regional report's scope: no district, or one of the
// region's own names.
bool regional_scope(std::string_view district) {
    // Upper-cased because REGION_NAMES is: "Lowmarch" counts as the region too. A title that names
    // no district also lands here, since district_of then answers "LOWMARCH".
    const std::string upper = base::to_upper(district);
    return district.empty() ||
           std::find(REGION_NAMES.begin(), REGION_NAMES.end(), std::string_view(upper)) != REGION_NAMES.end();
}

}  // namespace

std::filesystem::path LOGO() { return apppaths::res("assets", "kolvara_logo.png"); }

void bilingual_letterhead(docx::Document& doc, std::string_view district, const std::filesystem::path& logo) {
    docx::Table table = doc.add_table(1, 3);
    table.set_autofit(true);
    const bool is_region = regional_scope(district);
    std::string fr_line, en_line;
    // For DUNOR the sixth lines read "DISTRICT DE SANTÉ DE DUNOR" and "DUNOR HEALTH DISTRICT". The
    // name goes in as given, and a lower-case letter in it would cost both lines their bold. For
    // the region both strings stay empty and stack adds no line.
    if (!is_region) {
        fr_line = "DISTRICT DE SANT\u00C9 DE " + std::string(district);
        en_line = std::string(district) + " HEALTH DISTRICT";
    }
    docx::Cell left = table.cell(0, 0), middle = table.cell(0, 1), right = table.cell(0, 2);
    stack(left, FR_LINES, fr_line);
    stack(right, EN_LINES, en_line);
    docx::Paragraph crest = middle.first_paragraph();
    crest.set_alignment(docx::Align::center);
    std::error_code ec;
    // With the error code a path that cannot be examined counts as no file instead of throwing,
    // and the text takes the crest's place.
    if (std::filesystem::is_regular_file(logo, ec))
        crest.add_picture(logo, docx::inches(CREST_WIDTH));
    else
        crest.add_run("KOLVARA").set_bold(true);
}

void field_run(docx::Paragraph& p, std::string_view instr, std::string_view placeholder) {
    // Word reads a field in this order; the text between separate and end is what it shows until
    // the field is updated.
    p.add_run().add_field_begin().add_instr_text(instr).add_field_separate().add_result_text(placeholder).add_field_end();
}

void add_toc(docx::Document& doc, std::string_view instr, std::string_view placeholder) {
    docx::Paragraph p = doc.add_paragraph();
    field_run(p, instr, placeholder);
}

void set_update_fields(docx::Document& doc) { doc.set_update_fields_on_open(); }

// Everything is appended at the document's end, so this runs before the body is written, and after
// i18n::set_lang, because T picks the language at each call.
void cover_and_frontmatter(docx::Document& doc, std::string_view title, std::string_view gen_date,
                           std::string_view district, const std::filesystem::path& logo) {
    using i18n::T;
    bilingual_letterhead(doc, district, logo);
    blank_paragraphs(doc, COVER_GAP);
    center(doc, title, 22, {.bold = true, .color = GREEN, .space_after = 12});
    blank_paragraphs(doc, COVER_GAP);
    // The regional report is the regional delegation's, signed by its head;
    // a district's by its health service and district medical officer.
    const bool is_region = regional_scope(district);
    center(doc,
           is_region ? T("Prepared by the Lowmarch Regional Delegation for Public Health",
                         "\u00C9labor\u00E9 par la D\u00E9l\u00E9gation R\u00E9gionale de la Sant\u00E9 Publique du "
                         "Basmarche")
                     : T("Prepared by the District Health Service",
                         "\u00C9labor\u00E9 par le Service de Sant\u00E9 de District"),
           12, {.bold = true, .space_after = 2});
    center(doc,
           is_region ? T("Regional Delegate for Public Health: ______________________________",
                         "D\u00E9l\u00E9gu\u00E9 R\u00E9gional de la Sant\u00E9 Publique : ______________________________")
                     : T("District Medical Officer: ______________________________",
                         "M\u00E9decin Chef de District : ______________________________"),
           11, {.space_after = 2});
    // render passes the date stamped in the Markdown or else the current one, so its covers carry
    // this line.
    if (!gen_date.empty())
        center(doc, T("Report generated on ", "Rapport g\u00E9n\u00E9r\u00E9 le ") + std::string(gen_date), 10,
               {.color = GRAY, .italic = true, .space_after = 6});
    doc.add_page_break();
    const std::string upd =
        T("Right-click and choose \u201CUpdate Field\u201D to build the {} here.",
          "Clic droit puis \u00AB Mettre \u00E0 jour les champs \u00BB pour construire {} ici.");
    for (const ListPage& page : LIST_PAGES) {
        // A plain centred paragraph, not a heading style: the contents field does not list it, and
        // colour_headings passes it by, hence the green set here.
        center(doc, T(page.heading_en, page.heading_fr), 14, {.bold = true, .color = GREEN, .space_after = 6});
        std::string placeholder = upd;
        // Both wordings of `upd` must contain "{}": without it find returns npos and replace
        // throws std::out_of_range. The copy leaves the mark in `upd` for the next page.
        placeholder.replace(placeholder.find("{}"), 2, T(page.object_en, page.object_fr));
        add_toc(doc, page.instr, placeholder);
        // The break after the last list puts the body at the top of a fresh page, which PageFlow
        // assumes when it starts with nothing used.
        doc.add_page_break();
    }
}

}  // namespace corvane::legacy::halvern::make_docx
