// The letter's cover, front matter and body section.
#include "base/unicode.hpp"
#include "core/render/docx.hpp"
#include "products/malaria/writer.hpp"

namespace corvane::products::malaria::word {

using namespace detail;

namespace {

// The letter's opening pages are appended to the document from top to bottom, so the order of
// calls is the order of pages. The cover stands in the section the constructor set up; front_lists
// opens a section numbered in roman numerals and start_body one numbered from 1 in decimals.
// Whatever is written between those two calls, such as the abbreviations, takes the roman numbers.
// Cover text is also recorded in blocks and md, abbreviations in md only, and the lists and
// section changes in neither.
struct BandLine {
    std::string text;
    double size;
    bool bold;
    Rgb colour;
    // This is a view that owns nothing, so the name it refers to must outlive the array of lines.
    std::string_view font;
    double before, after;
};

// Vertical gaps on the cover are empty paragraphs, each with 6 pt after it.
void spacers(od::Document& doc, int n) {
    for (int i = 0; i < n; ++i) spacing(doc.add_paragraph(), 0, 6);
}

}  // namespace

void Writer::cover(std::string_view scope, std::string_view kicker, std::string_view title, std::string_view subtitle,
                   std::string_view period, const std::vector<std::pair<std::string, std::string>>& details) {
    core::render::docx::letterhead(*doc, scope, 9);
    spacers(*doc, 2);

    // The coloured band is a table of one cell, which can carry a fill, a minimum height and
    // centred text together.
    od::Table band = doc->add_table(1, 1);
    fixed(band, {TEXT_W});
    no_borders(band);
    od::Cell cell = band.cell(0, 0);
    shade(cell, NAVY);
    // The cell's own left edge overrides the table's missing borders and draws a bar 48 eighths of
    // a point, or 6 pt, wide.
    cell_borders(cell, {{"left", {std::string(ORANGE), 48}}});
    // At least 70 mm: a long title makes the band grow instead of being cut off.
    band.row(0).set_height(od::mm(70), od::RowHeightRule::at_least);
    cell.set_vertical_alignment(od::VAlign::center);
    const BandLine lines[] = {
        {base::to_upper(kicker), 10, true, rgb(ORANGE), BODY_FONT, 14, 4},
        {std::string(title), 30, true, WHITE, HEAD_FONT, 0, 6},
        {std::string(subtitle), 11, false, Rgb{213, 222, 232}, BODY_FONT, 0, 14},
        {std::string(period), 13, true, WHITE, BODY_FONT, 0, 14},
    };
    bool first = true;
    for (const BandLine& line : lines) {
        // A new cell already holds one paragraph, so the first line uses it; adding one for every
        // line would leave an empty line at the top of the band.
        od::Paragraph p = first ? cell.first_paragraph() : cell.add_paragraph();
        p.set_indent_left(od::mm(10));
        spacing(p, line.before, line.after, 1.0);
        od::Run r = run(p, line.text, line.size, line.bold, false, line.colour, line.font);
        // The kicker's letters stand 2 pt apart.
        if (first) r.set_char_spacing(40);
        first = false;
    }
    spacers(*doc, 4);

    // An empty list writes no table: a table must hold a row.
    if (!details.empty()) {
        od::Table table = doc->add_table(static_cast<int>(details.size()), 2);
        // The second column takes what the first leaves, so the table is exactly as wide as the
        // text.
        fixed(table, {45, TEXT_W - 45});
        no_borders(table);
        for (std::size_t i = 0; i < details.size(); ++i) {
            const auto& [label, value] = details[i];
            for (int c = 0; c < 2; ++c) {
                od::Cell cell_i = table.cell(static_cast<int>(i), c);
                od::Paragraph p = cell_i.first_paragraph();
                spacing(p, 3, 3, 1.0);
                // Labels are written as they stand, while values go through rich, so "**" and
                // "[...]" have an effect only in the value column.
                if (c == 0)
                    run(p, label, 8.5, true, false, SLATE);
                else
                    rich(p, value, 8.5);
                cell_borders(cell_i, {{"bottom", {std::string(RULE), 4}}});
            }
        }
    }

    // The record keeps the kicker as it was passed in; only the document shows it in capitals.
    Block block{{"kind", "cover"}, {"kicker", kicker}, {"title", title}, {"subtitle", subtitle}, {"period", period}};
    // Set even when there are no details, so readers of the block find an empty array and not a
    // missing key.
    block["details"] = Block::array();
    for (const auto& [label, value] : details) block["details"].push_back(Block::array({label, value}));
    block["scope"] = scope;
    blocks.push_back(std::move(block));

    md.push_back("# " + std::string(kicker) + ": " + std::string(title));
    // The empty views become blank lines, which keep the title, subtitle and period apart as
    // separate Markdown paragraphs.
    for (std::string_view line : {std::string_view(), subtitle, std::string_view(), period, std::string_view()})
        md.emplace_back(line);
    for (const auto& [label, value] : details) md.push_back("- " + label + ": " + value);
    md.emplace_back();
}

// This is a plain paragraph formatted to look like a heading. It has no heading style, so the
// contents list, which collects heading levels 1 and 2, does not list it.
void Writer::front_heading(std::string_view text) {
    od::Paragraph p = doc->add_paragraph();
    spacing(p, 6, 8);
    run(p, text, 14, true, false, NAVY_TEXT, HEAD_FONT);
}

void Writer::front_lists(std::string_view contents, std::string_view tables_heading, std::string_view figures_heading,
                         std::string_view hint) {
    od::Section section = doc->add_section(od::SectionStart::new_page);
    page_numbers(section, "lowerRoman", 1);
    // With a separate first page switched on, the first page of the lists would not show the
    // footer set below.
    section.set_different_first_page(false);
    od::HeaderFooter footer = section.footer();
    // Unlinking comes before writing: a linked footer is the previous section's, so the page
    // number would otherwise belong to the cover as well.
    footer.set_linked_to_previous(false);
    od::Paragraph foot = footer.first_paragraph();
    foot.set_alignment(od::Align::center);
    field(foot, " PAGE ", "i").set_size(8);

    front_heading(contents);
    // Only heading levels 1 and 2 are collected. The hint is the text that stands here until the
    // field is updated.
    field(doc->add_paragraph(), " TOC \\o \"1-2\" \\h \\z \\u ", hint);
    doc->add_paragraph().add_page_break();
    front_heading(tables_heading);
    // The name after \c must match the sequence name that Writer::caption puts in its SEQ fields,
    // "Table" here and "Figure" below; a different name would leave the list empty.
    field(doc->add_paragraph(), " TOC \\h \\z \\c \"Table\" ", hint);
    front_heading(figures_heading);
    field(doc->add_paragraph(), " TOC \\h \\z \\c \"Figure\" ", hint);
}

void Writer::abbreviations(std::string_view heading, const std::vector<std::pair<std::string, std::string>>& pairs) {
    // A page break and not a new section, so the page numbering of the current section runs on.
    doc->add_paragraph().add_page_break();
    front_heading(heading);
    // With no pairs the heading is still written, in the document and in md, but no table, because
    // a table needs at least one row.
    if (!pairs.empty()) {
        od::Table table = doc->add_table(static_cast<int>(pairs.size()), 2);
        fixed(table, {35, TEXT_W - 35});
        no_borders(table);
        for (std::size_t i = 0; i < pairs.size(); ++i)
            for (int c = 0; c < 2; ++c) {
                od::Cell cell = table.cell(static_cast<int>(i), c);
                od::Paragraph p = cell.first_paragraph();
                spacing(p, 2, 2, 1.0);
                // Both columns use run, so markup characters in an abbreviation or its meaning
                // appear as typed.
                if (c == 0)
                    run(p, pairs[i].first, 9.5, true, false, NAVY_TEXT);
                else
                    run(p, pairs[i].second, 9.5);
                cell_borders(cell, {{"bottom", {std::string(RULE), 4}}});
            }
    }
    md.push_back("## " + std::string(heading));
    md.emplace_back();
    for (const auto& [short_form, long_form] : pairs) md.push_back("- " + short_form + ": " + long_form);
    md.emplace_back();
}

void Writer::start_body(std::string_view running) {
    od::Section section = doc->add_section(od::SectionStart::new_page);
    // Numbering restarts at 1, so the pages before this section do not count in the body's page
    // numbers.
    page_numbers(section, "decimal", 1);

    od::HeaderFooter header = section.header();
    // Cutting the link first keeps the running title off the pages of earlier sections.
    header.set_linked_to_previous(false);
    od::Paragraph head = header.first_paragraph();
    head.set_alignment(od::Align::right);
    run(head, running, 8, false, false, GREY);
    bottom_rule(head, "D0D0D0", 4);

    od::HeaderFooter footer = section.footer();
    footer.set_linked_to_previous(false);
    od::Paragraph foot = footer.first_paragraph();
    foot.set_alignment(od::Align::center);
    // The word and the number are separate runs because the number is a field; each gets its own 8
    // pt size.
    run(foot, "Page ", 8, false, false, GREY);
    field(foot, " PAGE ", "1").set_size(8);
}

}  // namespace corvane::products::malaria::word
