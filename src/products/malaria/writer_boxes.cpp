// Summary tiles, note and action boxes, and the signature.
#include "base/error.hpp"
#include "products/malaria/writer.hpp"

namespace corvane::products::malaria::word {

using namespace detail;

// Refuses an empty list before anything is added, which also keeps the width division below from
// dividing by zero. The tiles share the text column equally: four of them get 170 / 4 = 42.5 mm
// each.
void Writer::tiles(const std::vector<std::array<std::string, 3>>& items) {
    if (items.empty()) throw base::ValueError("a row of tiles needs at least one tile");
    // Top-edge colours, taken in turn by i % 4, so a fifth tile starts again with the first.
    static constexpr std::string_view accents[] = {"2E5E8C", NAVY, ORANGE, "D9622B"};
    const int n = static_cast<int>(items.size());
    od::Table t = doc->add_table(1, n);
    fixed(t, std::vector<double>(items.size(), static_cast<double>(TEXT_W) / n));
    no_borders(t);
    for (int i = 0; i < n; ++i) {
        const auto& [figure, label, sub] = items[static_cast<std::size_t>(i)];
        od::Cell cell = t.cell(0, i);
        shade(cell, TILE);
        // The white right edge leaves a gap between neighbouring tiles.
        cell_borders(cell, {{"top", {std::string(accents[i % 4]), 24}}, {"right", {"FFFFFF", 24}}});
        od::Paragraph p1 = cell.first_paragraph();
        p1.set_indent_left(od::mm(2));
        spacing(p1, 6, 2, 1.0);
        run(p1, figure, 19, true, false, NAVY_TEXT, HEAD_FONT);
        od::Paragraph p2 = cell.add_paragraph();
        p2.set_indent_left(od::mm(2));
        spacing(p2, 0, 1, 1.0);
        run(p2, label, 8.5, true, false, NAVY_TEXT);
        od::Paragraph p3 = cell.add_paragraph();
        p3.set_indent_left(od::mm(2));
        spacing(p3, 0, 6, 1.0);
        run(p3, sub, 7.5, false, false, GREY);
    }
    spacing(doc->add_paragraph(), 0, 2);

    Block list = Block::array();
    for (const auto& item : items) list.push_back(Block::array({item[0], item[1], item[2]}));
    blocks.push_back(Block{{"kind", "tiles"}, {"items", list}});

    // In Markdown the tiles become the header row of a pipe table with no body, such as "| **12**
    // Facilities (of 14) |" over "|---|". The blank line after it ends the table.
    std::string row = "| ", separator = "|";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) row += " | ";
        row += "**" + items[i][0] + "** " + items[i][1] + " (" + items[i][2] + ")";
        separator += "---|";
    }
    md.push_back(row + " |");
    md.push_back(separator);
    md.emplace_back();
}

void Writer::box(std::string_view text, std::string_view kind) {
    // Any kind other than "note" is laid out and recorded as an action box.
    const bool note = kind == "note";
    // Word and LibreOffice join two tables with nothing between them into
    // one, and a box is a table: after a table it gets a paragraph of its
    // own first, so that it stands apart.
    if (doc->ends_in_table()) spacing(doc->add_paragraph(), 4, 0, 1.0);
    od::Table t = doc->add_table(1, 1);
    fixed(t, {TEXT_W});
    no_borders(t);
    no_split(t.row(0));
    od::Cell cell = t.cell(0, 0);
    shade(cell, note ? NOTE_FILL : ACTION_FILL);
    cell_borders(cell, {{"left", {note ? "2E6A9A" : std::string(ORANGE), 24}}});
    od::Paragraph p = cell.first_paragraph();
    spacing(p, 5, 5);
    p.set_indent_left(od::mm(2));
    rich(p, text);
    // The colour is set after rich() because the runs exist only then; only the first one, where
    // the opening bold span starts, turns blue.
    if (note && text.starts_with("**")) {
        auto runs = p.runs();
        if (!runs.empty()) runs.front().set_color(BAND_BLUE.hex());
    }
    spacing(doc->add_paragraph(), 0, 2);
    blocks.push_back(Block{{"kind", "box"}, {"text", text}, {"style", note ? "note" : "action"}});
    // The mark keeps the two kinds apart in Markdown: "> " for a note, ">! " for an action.
    md.push_back((note ? "> " : ">! ") + std::string(text));
    md.emplace_back();
}

// Writes one paragraph per line, with 14 points of space above the first only. The second line is
// set bold as a whole, whatever spans rich() found in it, but its Markdown text stays as given. No
// deck block is recorded.
void Writer::signature(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        od::Paragraph p = doc->add_paragraph();
        spacing(p, i == 0 ? 14 : 0, 0);
        rich(p, lines[i]);
        if (i == 1)
            for (od::Run r : p.runs()) r.set_bold(true);
    }
    for (const std::string& line : lines) md.push_back(line);
    md.emplace_back();
}

}  // namespace corvane::products::malaria::word
