// The Word report renderer's frame: profile set-up, page sections, the
// letterhead, the cover and its lists, captions and fields, shading, tiles,
// symbol grids, boxes, rich text, the banner and the running text.
#include "core/render/docx.hpp"

#include <algorithm>

#include "base/error.hpp"
#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "core/paths.hpp"
#include "core/render/markdown.hpp"
#include "office/xml.hpp"

namespace corvane::core::render::docx {

namespace fs = std::filesystem;
namespace xml = office::xml;
using i18n::T;

namespace {

// letterhead_line recognises this line again by its leading em dash, so a rule must keep starting
// with kEmDash to stay grey and not bold.
constexpr std::string_view kRule = "\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014\u2014";
constexpr std::string_view kEmDash = "\u2014";
constexpr std::string_view kCrestFile = "kolvara_logo.png";
constexpr od::Emu kCrestWidth = 1051560;  // 1.15 inch

// Written in capitals: at least one cased letter and no lower-case one.
bool is_capitals(std::string_view text) {
    // Both comparisons are needed: text without letters, such as "2024", dashes or an empty
    // string, equals its own upper case but also its lower case, and so does not count as
    // capitals.
    std::string upper = base::to_upper(text);
    std::string lower = base::to_lower(text);
    return upper == text && lower != text;
}


// One side cell of the letterhead: the line, and the grey rule under it.
void letterhead_line(od::Cell cell, std::string_view text, bool rule, double size) {
    // The cell already holds a paragraph. Reusing it for the text keeps a blank line from standing
    // above it; only the rule gets a paragraph of its own.
    od::Paragraph first = cell.first_paragraph();
    first.clear();
    std::vector<std::string_view> entries{text};
    if (rule) entries.push_back(kRule);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string_view entry = entries[i];
        od::Paragraph p = i == 0 ? first : cell.add_paragraph();
        p.set_alignment(od::Align::center);
        p.set_space_after(0);
        od::Run r = p.add_run(entry);
        r.set_size(size);
        r.set_bold(is_capitals(entry) && !entry.starts_with(kEmDash));
        // Looks follow from the text itself, not from the row: a leading em dash makes the entry
        // grey, and an exact match with the second French or English line makes it italic.
        // Rewording those constants keeps the italics, as the comparison uses the same constants.
        if (entry.starts_with(kEmDash))
            r.set_color(GREY.hex());
        else if (entry == FR_LINES[1] || entry == EN_LINES[1])
            r.set_italic(true);
    }
}

// Takes out one matching child at most and does nothing when there is none. The node is unlinked
// before it is freed because xmlFreeNode does not detach it, and the parent would keep a dangling
// pointer.
void remove_first(xmlNodePtr parent, std::string_view qname) {
    if (xmlNodePtr c = xml::child(parent, qname)) {
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
}

// In WordprocessingML the type "dxa" says that the number is in twips; without it the value could
// be read in another unit.
void set_width(xmlNodePtr node, long long twips) {
    xml::set_attr(node, "w:w", std::to_string(twips));
    xml::set_attr(node, "w:type", "dxa");
}

// Splitting and joining again also drops leading and trailing blanks, so a text of nothing but
// whitespace comes out empty, which list_entries relies on to skip it.
std::string collapse_whitespace(std::string_view text) {
    std::string out;
    for (const std::string& word : base::split_whitespace(text)) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

}  // namespace

// The order here is the order of the list pages in front_matter. The name after \c must equal the
// SEQ name that Renderer::caption writes, or the list finds no captions. The French names carry
// their article because the French hint has none before its mark, while the English hint already
// says "the".
const std::array<ContentsList, 3> CONTENTS_LISTS = {{
    {"TABLE OF CONTENTS", "TABLE DES MATI\u00C8RES", R"( TOC \o "1-3" \h \z \u )", "table of contents",
     "la table des mati\u00E8res"},
    {"LIST OF TABLES", "LISTE DES TABLEAUX", R"( TOC \h \z \c "Table" )", "list of tables", "la liste des tableaux"},
    {"LIST OF FIGURES", "LISTE DES FIGURES", R"( TOC \h \z \c "Figure" )", "list of figures",
     "la liste des figures"},
}};

// ---- Scopes and lengths ----

bool is_regional(std::string_view scope) {
    std::string upper = base::to_upper(scope);
    return std::find(REGIONAL_SCOPES.begin(), REGIONAL_SCOPES.end(), upper) != REGIONAL_SCOPES.end();
}

// The choice is between two profiles only; a scope never leads to ACTION_PROFILE, which a caller
// has to name itself.
const Profile& profile_for(std::string_view scope) { return is_regional(scope) ? REGIONAL_PROFILE : DISTRICT_PROFILE; }

long long dxa(od::Emu length) { return static_cast<long long>(length) / od::kEmuPerTwip; }

// ---- Fields, shading, rich text ----

void field(const od::Paragraph& paragraph, std::string_view instruction, std::string_view placeholder) {
    // The parameter is const, so the writing goes through a copy. The copy is a handle on the same
    // paragraph, which is why nothing has to be handed back.
    od::Paragraph p = paragraph;
    p.add_field(instruction, placeholder, od::FieldOptions{.dirty = true, .single_run = true});
}

void shade(const od::Cell& cell, std::string_view fill) {
    xmlNodePtr shd = xml::append(cell.tcPr(), "w:shd");
    xml::set_attr(shd, "w:val", "clear");
    xml::set_attr(shd, "w:fill", fill);
}

void rich(const od::Paragraph& paragraph, std::string_view text) {
    od::Paragraph p = paragraph;
    // pos is the end of what has been written so far. In "See **A** now" the match runs from 4 to
    // 9: "See " is added plain, "A" bold, pos becomes 9, and the tail " now" is added after the
    // loop.
    std::size_t pos = 0;
    for (const base::Match& m : markdown::RICH_RX().find_all(text)) {
        if (m.start() > pos) p.add_run(text.substr(pos, m.start() - pos));
        if (m.group(1)) {
            p.add_run(*m.group(1)).set_bold(true);
        } else {
            // Group 2 is read without a test, so the pattern must fill one of the two groups on
            // every match. Another alternative in RICH_RX needs its own branch here.
            od::Run r = p.add_run(*m.group(2));
            r.set_color(RED.hex());
            r.set_italic(true);
        }
        pos = m.end();
    }
    if (pos < text.size()) p.add_run(text.substr(pos));
}

void rich_emphasis(const od::Paragraph& paragraph, std::string_view text) {
    od::Paragraph p = paragraph;
    std::size_t pos = 0;
    for (const base::Match& m : markdown::INLINE_EMPHASIS_RX().find_all(text)) {
        if (m.start() > pos) rich(p, text.substr(pos, m.start() - pos));
        // rich may add several runs for one span, so the run count taken beforehand marks where
        // they start. With 2 runs already there and 3 added, indexes 2 to 4 turn italic and the
        // earlier runs stay as they were. Bold and red inside the span are kept.
        const std::size_t before = p.runs().size();
        rich(p, *m.group("text"));
        std::vector<od::Run> runs = p.runs();
        for (std::size_t i = before; i < runs.size(); ++i) runs[i].set_italic(true);
        pos = m.end();
    }
    if (pos < text.size()) rich(p, text.substr(pos));
}

// Each call appends another element, so this belongs once per document.
void update_fields_on_open(od::Document& document) {
    xml::set_attr(xml::append(document.settings(), "w:updateFields"), "w:val", "true");
}

// ---- Tiles and symbol grids ----

void paint_tile(const od::Cell& cell, std::string_view figure, std::string_view label, std::string_view font,
                const Rgb& colour) {
    // Everything but the properties goes, the cell's initial paragraph included, so no blank line
    // stands above the figure. The two paragraphs added below restore the content a Word table
    // cell must have.
    for (xmlNodePtr c : xml::children(cell.node()))
        if (!xml::is(c, "w:tcPr")) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
    od::Cell target = cell;
    struct Line {
        std::string_view text;
        double size;
        bool bold;
    };
    for (const Line& line : {Line{figure, 14, true}, Line{label, 8, false}}) {
        od::Paragraph p = target.add_paragraph();
        p.set_alignment(od::Align::center);
        p.set_space_before(2);
        p.set_space_after(1);
        od::Run r = p.add_run(line.text);
        r.set_font(font);
        r.set_size(line.size);
        r.set_bold(line.bold);
        r.set_color(colour.hex());
    }
    target.set_vertical_alignment(od::VAlign::center);
}

std::optional<GridWidths> symbol_grid_widths(long long usable, int columns) {
    // One column would make k zero, and k is a divisor below.
    if (columns < 2 || usable <= 0) return std::nullopt;
    const long long k = columns - 1;
    // The symbol columns first share three quarters of the width, at least 420 each. For 9645
    // twips and 13 columns: 7233 / 12 = 602 each, which leaves 2421 for the names.
    long long other = std::max(usable * 3 / 4 / k, 420LL);
    const long long room = usable - 1655;
    // The cap keeps about 1655 twips for the names, but only while each symbol column would still
    // get more than 360. With 9645 twips and 21 columns, room is 7990 and above 7200, so 420 falls
    // to 399 and the name column gets 1665.
    if (room > 360 * k) other = std::min(other, room / k);
    other = std::max(other, 360LL);
    long long first = usable - other * k;
    if (first < kMinNameColumn) {
        // Too many symbol columns for the page: they give up width to keep
        // the names readable, down to their own minimum.
        other = std::max((usable - kMinNameColumn) / k, kMinSymbolColumn);
        // With 9645 twips, 40 columns give 8925 / 39 = 228 per symbol and 753 for the names, which
        // still fills the width exactly. With 41 columns the symbols stop at 225, only 645 would
        // be left, and the name column is held at 720: the total becomes 9720.
        first = std::max(usable - other * k, kMinNameColumn);
    }
    // The remainder of the integer divisions ends up in the name column, so the total equals the
    // usable width unless the minimums forced it wider.
    return GridWidths{first, other, first + other * k};
}

void fit_symbol_matrix(const od::Table& table, const od::Section& section) {
    const long long usable = dxa(section.page_width() - section.left_margin() - section.right_margin());
    const int n = table.column_count();
    auto widths = symbol_grid_widths(usable, n);
    if (!widths) return;

    xmlNodePtr tbl = table.node();
    xmlNodePtr pr = table.tblPr();
    // The old elements go first because append adds without looking for one already there; fitting
    // a table twice must not leave two widths or two layouts.
    remove_first(pr, "w:tblW");
    remove_first(pr, "w:tblLayout");
    set_width(xml::append(pr, "w:tblW"), widths->total);
    xml::set_attr(xml::append(pr, "w:tblLayout"), "w:type", "fixed");

    xmlNodePtr grid = xml::child(tbl, "w:tblGrid");
    // A table without a grid gets one directly after its properties, the place the format
    // requires, ahead of the rows.
    if (!grid) {
        grid = xml::create(tbl->doc, "w:tblGrid");
        xmlAddNextSibling(pr, grid);
    }
    // The first child is read afresh on each turn, since unlinking moves the pointer on to the
    // next one. Old columns left in place would come before the new ones and shift the widths.
    while (xmlNodePtr c = grid->children) {
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
    for (int i = 0; i < n; ++i)
        xml::set_attr(xml::append(grid, "w:gridCol"), "w:w", std::to_string(i == 0 ? widths->first : widths->other));

    for (xmlNodePtr tr : xml::children(tbl, "w:tr")) {
        // position counts the cells of the row, not grid columns, so the widths line up with the
        // grid in rows without horizontally merged cells.
        int position = 0;
        for (xmlNodePtr tc : xml::children(tr, "w:tc")) {
            xmlNodePtr tcPr = xml::get_or_add(tc, "w:tcPr");
            xmlNodePtr tcW = xml::child(tcPr, "w:tcW");
            if (!tcW) tcW = xml::append(tcPr, "w:tcW");
            set_width(tcW, position == 0 ? widths->first : widths->other);
            remove_first(tcPr, "w:tcMar");
            xmlNodePtr mar = xml::append(tcPr, "w:tcMar");
            // The four sides are written in the order the format's schema lists them.
            for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"}) set_width(xml::append(mar, side), 28);
            ++position;
        }
    }
}

// ---- Letterhead and centred lines ----

od::Table letterhead(od::Document& document, std::string_view scope, double size) {
    return detail::letterhead(document, scope, size, paths::res("assets", kCrestFile));
}

od::Table detail::letterhead(od::Document& document, std::string_view scope, double size, const fs::path& crest) {
    // The rows below hold string views into these two strings, so they must stay alive and
    // unchanged until the last cell is written.
    std::string fr_scope, en_scope;
    if (is_regional(scope)) {
        fr_scope = "R\u00C9GION DU BASMARCHE";
        en_scope = "LOWMARCH REGION";
    } else {
        // Upper case makes the district's line pass is_capitals, which is what turns it bold in
        // letterhead_line.
        std::string upper = base::to_upper(scope);
        fr_scope = "DISTRICT DE SANT\u00C9 DE " + upper;
        en_scope = upper + " HEALTH DISTRICT";
    }
    struct Line {
        std::string_view fr;
        std::string_view en;
        bool rule;
    };
    // A row with empty texts still takes up its line: with the rule set it shows the dashes under
    // a blank line, without it just the blank line.
    const Line rows[7] = {
        {FR_LINES[0], EN_LINES[0], false}, {FR_LINES[1], EN_LINES[1], true}, {FR_LINES[2], EN_LINES[2], true},
        {FR_LINES[3], EN_LINES[3], true},  {fr_scope, en_scope, false},      {"", "", true},
        {"", "", false},
    };
    od::Table table = document.add_table(7, 3);
    table.set_autofit(true);
    for (int i = 0; i < 7; ++i) {
        letterhead_line(table.cell(i, 0), rows[i].fr, rows[i].rule, size);
        letterhead_line(table.cell(i, 2), rows[i].en, rows[i].rule, size);
    }
    od::Cell middle = table.merge(0, 1, 6, 1);
    od::Paragraph p = middle.first_paragraph();
    p.set_alignment(od::Align::center);
    std::error_code ec;
    // The overload with an error code does not throw, so a path that cannot be checked counts as a
    // missing crest and gives the word instead of stopping the report.
    if (fs::exists(crest, ec))
        p.add_picture(crest, kCrestWidth, std::nullopt, od::PictureOptions{.name = std::string(kCrestFile), .description = {}});
    else
        p.add_run("KOLVARA").set_bold(true);
    return table;
}

od::Paragraph centered(od::Document& document, std::string_view text, double size, bool bold,
                       std::optional<Rgb> colour, bool italic, double space_after) {
    od::Paragraph p = document.add_paragraph();
    p.set_alignment(od::Align::center);
    p.set_space_after(space_after);
    od::Run r = p.add_run(text);
    r.set_bold(bold);
    r.set_italic(italic);
    r.set_size(size);
    if (colour) r.set_color(colour->hex());
    return p;
}

// ---- Reading a saved report ----

ListEntries list_entries(const od::Document& document) {
    ListEntries out;
    for (const od::Paragraph& p : document.paragraphs()) {
        std::string style = p.style_name();
        std::string text = collapse_whitespace(p.text());
        if (text.empty()) continue;
        // The prefix takes in every heading level, not just the three levels that the contents
        // field collects.
        if (style.starts_with("Heading")) {
            out.headings.push_back(std::move(text));
        } else if (style == "Caption") {
            // Captions are sorted by how their shown text begins. "Tableau 1 : ..." also starts
            // with "Table", so French captions need no case of their own.
            if (text.starts_with("Figure"))
                out.figures.push_back(std::move(text));
            else if (text.starts_with("Table"))
                out.tables.push_back(std::move(text));
        }
    }
    return out;
}

bool still_placeholder(const fs::path& path) {
    auto document = od::Document::open(path);
    for (const od::Paragraph& p : document->paragraphs()) {
        std::string text = p.text();
        if (text.find(kPlaceholderEn) != std::string::npos || text.find(kPlaceholderFr) != std::string::npos)
            return true;
    }
    return false;
}

// ---- Renderer ----

Renderer::Renderer(const Profile& profile, fs::path base) : profile_(profile), base_(std::move(base)) {
    apply_profile();
}

void Renderer::apply_profile() {
    od::Section section = document_.first_section();
    section.set_page_size(od::mm(210), od::mm(297));
    const auto& [left, right, top, bottom] = profile_.margins;
    section.set_margins(od::inches(left), od::inches(right), od::inches(top), od::inches(bottom));

    document_.require_style("Normal").set_font(profile_.body_font).set_size(profile_.body_size);
    for (const auto& [level, look] : profile_.headings) {
        auto style = document_.style("Heading " + std::to_string(level));
        // A heading level of the profile for which the document has no style is passed over.
        if (!style) continue;
        style->set_font(profile_.heading_font).set_size(look.size).set_color(look.colour.hex()).set_bold(look.bold);
    }
    document_.require_style("Caption")
        .set_font(profile_.body_font)
        .set_size(profile_.caption_size)
        .set_color(profile_.caption_colour.hex());
}

// The section is added first because turn_section works on the last one; the other way round it
// would turn the pages already written.
void Renderer::page_section(std::string_view orientation) {
    document_.add_section(od::SectionStart::new_page);
    turn_section(orientation);
}

void Renderer::turn_section(std::string_view orientation) {
    od::Section section = document_.last_section();
    // Both branches write orientation, size and margins in full, so a section turned twice keeps
    // nothing from the first turn. In landscape the margins turn with the sheet: a portrait left
    // margin of 1 inch and top margin of 0.8 become a top margin of 1 and a left margin of 0.8.
    const auto& [left, right, top, bottom] = profile_.margins;
    if (orientation == "LANDSCAPE") {
        section.set_orientation(od::Orientation::landscape);
        section.set_page_size(od::mm(297), od::mm(210));
        section.set_margins(od::inches(top), od::inches(bottom), od::inches(left), od::inches(right));
    } else {
        section.set_orientation(od::Orientation::portrait);
        section.set_page_size(od::mm(210), od::mm(297));
        section.set_margins(od::inches(left), od::inches(right), od::inches(top), od::inches(bottom));
    }
}

std::string caption_word(const i18n::Language& language, std::string_view label) { return language.TT(label); }

od::Paragraph Renderer::caption(std::string_view label, std::string_view text) {
    return caption(label, text, label, ": ");
}

od::Paragraph Renderer::caption(const i18n::Language& language, std::string_view label, std::string_view text) {
    // English needs no translated word and takes the plain form with ": "; French sets a blank
    // before the colon as well.
    if (!language.is_fr()) return caption(label, text);
    return caption(label, text, caption_word(language, label), " : ");
}

od::Paragraph Renderer::caption(std::string_view label, std::string_view text, std::string_view shown,
                                std::string_view colon) {
    od::Paragraph p = document_.add_paragraph({}, "Caption");
    p.set_alignment(profile_.name == "action" ? od::Align::left : od::Align::center);
    // A caption never breaks across pages: it stands whole with its
    // figure (above it) or its table (below it).
    p.set_keep_with_next(label != "Figure");
    p.set_keep_together(true);
    od::Run head = p.add_run(std::string(shown) + " ");
    od::Run number = p.add_run();
    number.add_field_begin(false).add_instr_text(" SEQ " + std::string(label) + " \\* ARABIC ").add_field_separate();
    // The counter goes by the label, not the shown word, so "Table" and "Tableau" share one
    // sequence, as they share one SEQ name. A new label starts at 0 and gives 1. The number is
    // stored as the field's result, so the caption reads correctly before Word updates its fields.
    int n = ++sequence_[std::string(label)];
    number.add_result_text(std::to_string(n)).add_field_end();
    od::Run tail = p.add_run(std::string(colon) + std::string(text));
    tail.set_italic(true);
    for (od::Run* r : {&head, &number, &tail}) {
        r->set_size(profile_.caption_size);
        r->set_color(profile_.caption_colour.hex());
    }
    return p;
}

void Renderer::box(std::string_view text, std::string_view kind) {
    // The width comes from the section being written, so a box on a landscape page is as wide as
    // that page's text.
    const long long width = dxa(document_.last_section().text_width());
    // A box is a table: straight after a table it gets a paragraph of its
    // own first, or it would be drawn as that table's last row.
    if (document_.ends_in_table()) document_.add_paragraph().set_space_after(2);
    od::Table table = document_.add_table(1, 1);
    table.set_width_auto();
    xml::set_attr(xml::child(xml::child(table.node(), "w:tblGrid"), "w:gridCol"), "w:w", std::to_string(width));
    od::Cell cell = table.cell(0, 0);
    set_width(xml::get_or_add(cell.tcPr(), "w:tcW"), width);
    table.set_style(profile_.table_style);
    auto fill = BOX_FILL.find(kind);
    // An unknown kind gets the colour of "note"; at() requires that entry to exist in BOX_FILL.
    shade(cell, fill != BOX_FILL.end() ? fill->second : BOX_FILL.at("note"));
    od::Paragraph p = cell.first_paragraph();
    rich(p, text);
    // rich sets no size, and this loop reaches only runs that already exist, so it has to follow
    // the call to rich.
    for (od::Run& r : p.runs()) r.set_size(profile_.body_size);
    // The closing paragraph separates the box from whatever follows: Word draws two tables with
    // nothing between them as one.
    document_.add_paragraph().set_space_after(2);
}

// The namespace has to be spelled out, because inside the class the member of the same name hides
// the free function.
void Renderer::letterhead(std::string_view scope) { docx::letterhead(document_, scope, profile_.letterhead_size); }

void Renderer::front_matter(std::string_view title, std::string_view scope, const Cover& cover,
                            std::string_view generated, const std::optional<std::string>& watermark) {
    letterhead(scope);
    // The blank lines stand both above and below the title block, so a cover with details spends 6
    // of them instead of 12, leaving room for the details table.
    const int blanks = cover.details.empty() ? 6 : 3;
    const Rgb heading = profile_.heading_colour();
    for (int i = 0; i < blanks; ++i) document_.add_paragraph();
    centered(document_, title, 20, true, heading, false, 12);
    if (watermark && !watermark->empty()) centered(document_, *watermark, 11, true, RED, false, 12);
    for (int i = 0; i < blanks; ++i) document_.add_paragraph();
    if (!cover.programme_en.empty() || !cover.programme_fr.empty())
        centered(document_, T(cover.programme_en, cover.programme_fr), 12, true, std::nullopt, false, 2);
    if (!cover.signatory_en.empty() || !cover.signatory_fr.empty())
        centered(document_, T(cover.signatory_en, cover.signatory_fr), 11, false, std::nullopt, false, 2);
    std::string when(generated);
    centered(document_, T("Report generated on " + when, "Rapport g\u00E9n\u00E9r\u00E9 le " + when), 10, false, GREY,
             true, 6);
    if (!cover.details.empty()) {
        document_.add_paragraph();
        od::Table table = document_.add_table(static_cast<int>(cover.details.size()), 2);
        for (std::size_t i = 0; i < cover.details.size(); ++i) {
            const auto& [label, value] = cover.details[i];
            for (int col = 0; col < 2; ++col) {
                od::Cell cell = table.cell(static_cast<int>(i), col);
                cell.clear();
                od::Run r = cell.first_paragraph().add_run(col == 0 ? label : value);
                r.set_size(9);
                r.set_bold(col == 0);
            }
        }
    }
    // The break comes before the test for contents, so the body starts on a new page even when no
    // lists are asked for.
    document_.add_page_break();
    if (!cover.contents) return;

    // still_placeholder recognises an unbuilt list by phrases inside these two texts, so a new
    // wording must keep kPlaceholderEn and kPlaceholderFr. Both must also keep the "{}" mark, as
    // the replacement below throws when it finds none.
    const std::string hint = T("Right-click and choose Update Field to build the {} here.",
                               "Clic droit puis Mettre \u00E0 jour les champs pour construire {} ici.");
    for (const ContentsList& list : CONTENTS_LISTS) {
        centered(document_, T(list.heading_en, list.heading_fr), 14, true, heading, false, 6);
        std::string placeholder = hint;
        placeholder.replace(placeholder.find("{}"), 2, T(list.name_en, list.name_fr));
        field(document_.add_paragraph(), list.instruction, placeholder);
        document_.add_page_break();
    }
}

void Renderer::watermark(std::string_view text) {
    for (od::Section& section : document_.sections()) {
        od::HeaderFooter header = section.header();
        // A linked section shows the header of the one before it and needs no banner of its own.
        // The first section has none before it and is always written.
        if (section.index() > 0 && header.is_linked_to_previous()) continue;
        // The banner goes into the first header paragraph whatever it holds, so it should be
        // written before running_text, which looks for existing text and then starts a new
        // paragraph.
        od::Paragraph p = header.first_paragraph();
        p.set_alignment(od::Align::center);
        od::Run r = p.add_run(text);
        r.set_bold(true);
        r.set_size(10);
        r.set_color(RED.hex());
    }
}

void Renderer::running_text(const std::optional<std::string>& header_text,
                            const std::optional<std::string>& footer_text) {
    for (od::Section& section : document_.sections()) {
        od::HeaderFooter header = section.header();
        // This one test decides for both: a section with a linked header is given neither a
        // running line nor a footer here.
        if (section.index() > 0 && header.is_linked_to_previous()) continue;
        if (header_text && !header_text->empty()) {
            od::Paragraph p = header.first_paragraph();
            if (!p.text().empty()) p = header.add_paragraph();
            p.set_alignment(od::Align::center);
            od::Run r = p.add_run(*header_text);
            r.set_size(8);
            r.set_color(GREY.hex());
            r.set_bold(false);
        }
        // Absent and empty differ: no footer text means no footer at all, while an empty one still
        // gives the page numbers, without the leading text and dot.
        if (!footer_text) continue;
        od::HeaderFooter footer = section.footer();
        od::Paragraph p = footer.first_paragraph();
        p.set_alignment(od::Align::center);
        if (!footer_text->empty()) p.add_run(*footer_text + " \u00B7 ");
        p.add_run(T("Page ", "Page "));
        field(p, " PAGE ", "1");
        p.add_run(T(" of ", " sur "));
        field(p, " NUMPAGES ", "1");
        // The look is set last and over all runs because field adds its runs without any
        // properties; done earlier, the page numbers would keep the body's size and colour.
        for (od::Run& r : p.runs()) {
            r.set_size(8);
            r.set_color(GREY.hex());
        }
    }
}

}  // namespace corvane::core::render::docx
