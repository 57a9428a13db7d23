// Numbered captions, navy-headed data tables and the programme dashboards
// rebuilt as tables.
#include <algorithm>

#include "base/error.hpp"
#include "core/i18n.hpp"
#include "core/render/docx.hpp"
#include "office/column_fit.hpp"
#include "products/malaria/writer.hpp"

namespace corvane::products::malaria::word {

using namespace detail;

namespace {

// A fill or ink as the blocks carry it: none for an absent or empty colour.
Block colour_json(const std::optional<std::string>& colour) {
    // An absent colour and an empty one both become JSON null, so a reader of the blocks has one
    // case to test for. The test matches that of has.
    if (!colour || colour->empty()) return nullptr;
    return *colour;
}

bool has(const std::optional<std::string>& colour) { return colour && !colour->empty(); }

// Removes each "**" from left to right and keeps a single star, so "a***b" becomes "a*b". Square
// brackets stay.
std::string without_stars(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Near the end compare sees fewer than two characters and simply does not match, so a last
        // single star is kept.
        if (text.compare(i, 2, "**") == 0) {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// "| a | b |" with every cell made safe for the pipe table.
std::string md_row(const std::vector<std::string>& cells) {
    std::string line = "| ";
    for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? " | " : "") + md_cell(cells[i]);
    return line + " |";
}

std::string md_separator(std::size_t n) {
    std::string line = "|";
    // The opening bar is already in place, so only later columns bring their own: three columns
    // give "|---|---|---|".
    for (std::size_t i = 0; i < n; ++i) line += i ? "|---" : "---";
    return line + "|";
}

}  // namespace

HeaderLayout header_layout(const std::vector<std::string>& header, const std::vector<double>& widths_mm, double size,
                           double margin_mm) {
    // There are 72 points in an inch of 25.4 mm. Widths are measured in points and handed back in
    // millimetres, so 25.4 mm goes in as 72 and comes out as 25.4.
    constexpr double kPt = 72.0 / 25.4;
    // Headers and widths that do not pair up cannot be fitted; the caller gets its own widths and
    // size back.
    if (header.size() != widths_mm.size()) return {widths_mm, size};
    std::vector<double> points;
    for (double w : widths_mm) points.push_back(w * kPt);
    // The text is measured in bold because header cells are written in bold; measuring the regular
    // face would make words seem narrower than they print. The margin counts twice, for the left
    // and the right side of a cell.
    const office::HeaderFit fit = office::fit_headers(office::text_measurer(), header, points,
                                                      office::TextFont{std::string(BODY_FONT), size, true},
                                                      2 * margin_mm * kPt, 5);
    HeaderLayout out{{}, fit.size, fit.fits};
    for (double w : fit.widths) out.widths.push_back(w / kPt);
    return out;
}

// Writes one numbered caption and advances the counter for its label. Callers that record "Table
// 3" or "Figure 2" in a block read the counter afterwards, so the caption must be written before
// the block is built.
void Writer::caption(std::string_view label, std::string_view text, bool center) {
    od::Paragraph p = doc->add_paragraph({}, "Caption");
    p.set_alignment(center ? od::Align::center : od::Align::left);
    spacing(p, center ? 4 : 8, 4);
    // A left-aligned caption stands above its table and must not be parted from it by a page
    // break. A centred one stands below its figure, so nothing after it needs to be held.
    p.set_keep_with_next(!center);
    // Tables and figures count separately, and any label other than "Table" counts as a figure.
    const int number = label == "Table" ? ++tables : ++figures;
    // A French letter shows "Tableau"; the sequence keeps its name, which the
    // list of tables collects.
    run(p, core::render::docx::caption_word(core::i18n::language(), label) + " ", 9, true);
    // The counter's value is stored as the field's result, so the right number shows before any
    // update. Word counts the SEQ fields itself when it updates them, so numbered captions should
    // all be written through this method.
    field(p, " SEQ " + std::string(label) + " \\* ARABIC ", std::to_string(number)).set_bold(true);
    run(p, ". ", 9, true);
    run(p, text, 9, false);
}

// Builds the table in the document first and records it in blocks and md only once all rows have
// been written. A row that breaks the size rules therefore throws before either record is touched.
// Row and column numbers in the options start at 0 and do not count the header row.
void Writer::table(std::optional<std::string> caption_text, const std::vector<std::string>& header,
                   const std::vector<std::vector<std::string>>& rows, const std::vector<double>& widths,
                   const TableOptions& o) {
    // A missing caption and an empty one are the same: no caption paragraph, no number used up,
    // and null in the block.
    const bool captioned = caption_text && !caption_text->empty();
    if (captioned) caption("Table", *caption_text, false);
    const int n_cols = static_cast<int>(header.size());
    od::Table t = doc->add_table(static_cast<int>(rows.size()) + 1, n_cols);
    // The 1.6 mm must be the same as the cell margin set below, because the fit subtracts it from
    // each column; with a larger real margin, headers found to fit could still break.
    const HeaderLayout head = header_layout(header, widths, o.size, 1.6);
    fixed(t, head.widths);
    table_borders(t);
    margins(t, 1.6);
    auto is_right = [&](int c) { return std::find(o.right.begin(), o.right.end(), c) != o.right.end(); };

    for (int c = 0; c < n_cols; ++c) {
        od::Cell cell = t.cell(0, c);
        shade(cell, NAVY);
        od::Paragraph p = cell.first_paragraph();
        spacing(p, 2, 2, 1.0);
        if (is_right(c)) p.set_alignment(od::Align::right);
        run(p, header[static_cast<std::size_t>(c)], head.size, true, false, WHITE);
    }
    // Marks the header row to be shown again at the top of each page the table runs on to.
    repeat_header(t.row(0));

    const bool filled_rows = o.row_fills && !o.row_fills->empty();
    // A missing or empty list means no row fills. Otherwise it needs an entry for every row,
    // though an entry may itself be empty, which leaves the row to the striping.
    auto row_fill = [&](std::size_t i) -> std::optional<std::string> {
        if (!filled_rows) return std::nullopt;
        if (i >= o.row_fills->size()) throw base::ValueError("row_fills has fewer entries than the table has rows");
        return (*o.row_fills)[i];
    };
    // Looks up the override for one cell and returns a pointer into the caller's options, or null
    // if there is none.
    auto own_cell = [&](std::size_t i, int c) -> const Cell* {
        auto it = o.cell_fills.find({static_cast<int>(i), c});
        return it == o.cell_fills.end() ? nullptr : &it->second;
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        od::Row row = t.row(static_cast<int>(i) + 1);
        // Keeps a row of several lines together, so a page break falls between rows.
        no_split(row);
        const auto fill_of_row = row_fill(i);
        // A longer row would run past the last column. A shorter one is accepted, and its
        // remaining cells stay empty and without a fill.
        if (rows[i].size() > header.size()) throw base::ValueError("a table row has more cells than the header");
        for (std::size_t c0 = 0; c0 < rows[i].size(); ++c0) {
            const int c = static_cast<int>(c0);
            const std::string& text = rows[i][c0];
            od::Cell cell = t.cell(static_cast<int>(i) + 1, c);
            cell.set_vertical_alignment(od::VAlign::center);
            const Cell* own = own_cell(i, c);
            // The cell's own fill wins over the row's, and the row's over the stripe. Stripes fall
            // on odd indexes, that is the second, fourth and later even data rows; the others get
            // no fill.
            std::string fill;
            if (own && has(own->fill))
                fill = *own->fill;
            else if (has(fill_of_row))
                fill = *fill_of_row;
            else if (i % 2 == 1)
                fill = STRIPE;
            if (!fill.empty()) shade(cell, fill);
            od::Paragraph p = cell.first_paragraph();
            spacing(p, 2, 2, 1.0);
            if (is_right(c)) p.set_alignment(od::Align::right);
            // A cell with its own ink, or in the emphasised column, is written as one run with its
            // text as it stands. Only the last case goes through rich and reads "**" and "[...]".
            if (own && has(own->ink))
                run(p, text, o.size, own->bold, false, rgb(*own->ink));
            else if (c == o.bold_col && o.first_bold)
                run(p, text, o.size, true, false, RUST);
            else
                rich(p, text, o.size);
        }
    }

    Block block{{"kind", "table"}};
    // The number comes from the counter that caption advanced above, so the block and the document
    // name the same table.
    block["caption"] = captioned ? Block("Table " + std::to_string(tables) + ". " + *caption_text) : Block(nullptr);
    block["header"] = header;
    block["rows"] = Block::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Plain indexing is in range here, because row_fill has already checked this index for
        // every row in the loop above.
        const auto fill_of_row = filled_rows ? (*o.row_fills)[i] : std::nullopt;
        Block cells = Block::array();
        for (std::size_t c0 = 0; c0 < rows[i].size(); ++c0) {
            const int c = static_cast<int>(c0);
            const Cell* own = own_cell(i, c);
            Block m{{"text", without_stars(rows[i][c0])}};
            // Only fills asked for are recorded. The alternating stripe is left out, so such a
            // cell has a null fill in the block.
            m["fill"] = own && has(own->fill) ? colour_json(own->fill) : colour_json(fill_of_row);
            m["ink"] = own ? colour_json(own->ink) : Block(nullptr);
            m["bold"] = (own && own->bold) || (o.first_bold && c == o.bold_col);
            cells.push_back(std::move(m));
        }
        block["rows"].push_back(std::move(cells));
    }
    // True only when the emphasised column is the first; emphasis in another column is carried by
    // the bold flag of each cell.
    block["first_bold"] = o.first_bold && o.bold_col == 0;
    blocks.push_back(std::move(block));

    if (captioned) md.push_back("*Table: " + *caption_text + "*");
    md.push_back(md_row(header));
    md.push_back(md_separator(header.size()));
    for (const auto& r : rows) md.push_back(md_row(r));
    md.emplace_back();
}

// Draws a dashboard as a table with a title band, an optional row of group labels, a header row,
// the unit rows and an optional total, then the legend and a caption below. It counts as a figure
// in its caption, while its block has the kind "table". Blocks and md are written last, after the
// size checks have passed.
void Writer::grid(std::string_view caption_text, const std::pair<std::string, std::string>& title,
                  const std::optional<std::vector<std::pair<std::string, int>>>& groups,
                  const std::vector<std::string>& header, const std::vector<GridRow>& rows,
                  const std::optional<GridRow>& total, const std::vector<double>& widths, const GridOptions& o) {
    // The extra column holds the unit names, so header entry c - 1 belongs to table column c.
    const int n_cols = static_cast<int>(header.size()) + 1;
    const bool lavender = o.style == "scorecard";
    const bool grouped = groups && !groups->empty();
    // Pointers avoid copying the rows and let the total be handled as one more row. They refer to
    // the caller's arguments and are used only during this call.
    std::vector<const GridRow*> listing;
    for (const GridRow& r : rows) listing.push_back(&r);
    if (total) listing.push_back(&*total);
    const std::string band_text = title.second.empty() ? title.first : title.first + " - " + title.second;

    constexpr Rgb kDashBlue{74, 111, 165}, kPink{214, 87, 122}, kLabelInk{38, 38, 38}, kValueInk{26, 26, 26};
    const double body_size = lavender ? 7 : o.size;

    // The 2 stands for the title band and the header row. With groups, five units and a total this
    // gives 2 + 1 + 6 = 9 rows.
    const int n_rows = 2 + (grouped ? 1 : 0) + static_cast<int>(listing.size());
    od::Table t = doc->add_table(n_rows, n_cols);
    const double header_size = lavender ? 7 : o.size;
    HeaderLayout head{widths, header_size};
    // Headers turned on their side are not limited by the column width, so they skip the fit; so
    // does a width list that does not match the columns, since the fit needs one width for each
    // header.
    if (!o.vertical_header && static_cast<int>(widths.size()) == n_cols) {
        std::vector<std::string> full{unit_label};
        full.insert(full.end(), header.begin(), header.end());
        // A dashboard too narrow for its headers at any readable size keeps
        // its columns: its groups and units are laid out on them.
        if (HeaderLayout fitted = header_layout(full, widths, header_size, 0.4); fitted.fits) head = fitted;
    }
    // The widths must be set while every row still has one cell for each column, so this comes
    // before the merges below.
    fixed(t, head.widths);
    table_borders(t, lavender ? "B8BEC9" : "D0D3D9", 4);
    // The same 0.4 mm is given to header_layout above; change the two together.
    margins(t, 0.4);

    od::Cell band = t.merge(0, 0, 0, n_cols - 1);
    shade(band, lavender ? "D3DAEA" : "E7E9EE");
    od::Paragraph bp = band.first_paragraph();
    bp.set_alignment(od::Align::center);
    spacing(bp, 2, 2, 1.0);
    run(bp, title.first, 8.5, true, false, lavender ? NAVY_TEXT : kDashBlue);
    if (!title.second.empty()) run(bp, " - " + title.second, 8.5, true, false, kPink);
    repeat_header(t.row(0));

    std::optional<od::Cell> unit;
    if (grouped) {
        // The unit label spans the group row and the header row. The merged cell is kept so that
        // the header loop can write into it.
        unit = t.merge(1, 0, 2, 0);
        int col = 1;
        for (const auto& [label, span] : *groups) {
            // Rejects empty spans and groups that leave the table. With six columns, spans of 3
            // and 2 fill columns 1 to 3 and 4 to 5; a further group would start at 6 and throw.
            // Groups may also end early, which leaves the cells after them blank.
            if (span < 1 || col + span - 1 >= n_cols) throw base::ValueError("a group runs past the grid's columns");
            od::Cell g = t.merge(1, col, 1, col + span - 1);
            shade(g, "F1F2F5");
            od::Paragraph p = g.first_paragraph();
            p.set_alignment(od::Align::center);
            spacing(p, 1, 1, 1.0);
            run(p, label, 6, true, false, kDashBlue);
            g.set_vertical_alignment(od::VAlign::center);
            col += span;
        }
        // Word repeats header rows only as an unbroken run from the top of the table, so the band,
        // the group row and the header row are all marked.
        repeat_header(t.row(1));
        shade(*unit, "F1F2F5");
    }

    const int header_row = grouped ? 2 : 1;
    repeat_header(t.row(header_row));
    for (int c = 0; c < n_cols; ++c) {
        // In a grouped grid the first header cell is part of the merged one, so the text goes
        // there and not into the row's own first cell.
        od::Cell cell = (c == 0 && unit) ? *unit : t.cell(header_row, c);
        shade(cell, lavender ? "E0E5F1" : "F1F2F5");
        od::Paragraph p = cell.first_paragraph();
        spacing(p, 1, 1, 1.0);
        if (o.vertical_header && c > 0) {
            vertical(cell);
            // Turned text runs along the height of the row, so the row gets a fixed 30 mm. Each
            // turned column sets the same value again.
            t.row(header_row).set_height(od::mm(30), od::RowHeightRule::exact);
        } else {
            p.set_alignment(c == 0 ? od::Align::left : od::Align::center);
        }
        cell.set_vertical_alignment(c == 0 ? od::VAlign::bottom : od::VAlign::center);
        run(p, c == 0 ? unit_label : header[static_cast<std::size_t>(c - 1)], head.size, true, false,
            (c == 0 || lavender) ? NAVY_TEXT : kLabelInk);
    }

    for (std::size_t k = 0; k < listing.size(); ++k) {
        const auto& [label, cells] = *listing[k];
        // The first unit row follows the header directly: table row 3 with groups, row 2 without.
        const int r = header_row + 1 + static_cast<int>(k);
        no_split(t.row(r));
        // Only the row made from `total` is styled as the total.
        const bool is_total = total && k + 1 == listing.size();
        od::Cell lc = t.cell(r, 0);
        if (lavender) shade(lc, "E3E7F3");
        od::Paragraph lp = lc.first_paragraph();
        spacing(lp, 0.5, 0.5, 1.0);
        if (lavender) lp.set_alignment(od::Align::center);
        // Unit names are bold in the plain style. In the scorecard style only the total's name is.
        run(lp, label, body_size, !lavender || is_total, false, kLabelInk);
        lc.set_vertical_alignment(od::VAlign::center);
        // Rows may be shorter than the header, with their last cells left empty, but not longer.
        if (static_cast<int>(cells.size()) > n_cols - 1)
            throw base::ValueError("a grid row has more cells than the grid has columns");
        for (std::size_t j = 0; j < cells.size(); ++j) {
            const Cell& v = cells[j];
            od::Cell cell = t.cell(r, static_cast<int>(j) + 1);
            cell.set_vertical_alignment(od::VAlign::center);
            // Without a fill of its own a value cell stays unshaded; this table has no stripes.
            if (has(v.fill)) shade(cell, *v.fill);
            od::Paragraph p = cell.first_paragraph();
            spacing(p, 0.5, 0.5, 1.0);
            p.set_alignment(lavender ? od::Align::right : od::Align::center);
            run(p, v.text, body_size, v.bold || is_total, false, has(v.ink) ? rgb(*v.ink) : kValueInk);
        }
    }
    // The table stays on one page with its legend and caption.
    for (const od::Row& row : t.rows())
        for (const od::Cell& cell : row.cells())
            for (od::Paragraph p : cell.paragraphs()) p.set_keep_with_next(true);

    if (!o.legend.empty()) {
        od::Paragraph p = doc->add_paragraph();
        p.set_keep_with_next(true);
        spacing(p, 2, 0, 1.0);
        bool first = true;
        for (const auto& [heading, keys] : o.legend) {
            if (!first) run(p, "     ", 7);
            first = false;
            run(p, heading + ": ", 7, true, false, NAVY_TEXT);
            for (const auto& [fill, label] : keys) {
                // The legend key is a square character printed in the key's colour. The colour
                // must be six hex digits, since rgb throws on anything else, an empty string
                // included.
                run(p, "\u25A0", 9, false, false, rgb(fill));
                run(p, " " + label + "  ", 7, false, false, GREY);
            }
        }
    }
    // The caption comes after the table and legend, and it advances the figure counter that the
    // block reads next.
    caption("Figure", caption_text, true);

    std::vector<std::string> full_header{unit_label};
    full_header.insert(full_header.end(), header.begin(), header.end());
    Block block{{"kind", "table"}};
    block["caption"] = "Figure " + std::to_string(figures) + ". " + std::string(caption_text);
    block["header"] = full_header;
    block["header_fill"] = lavender ? "5B6B9A" : "4A6FA5";
    block["rows"] = Block::array();
    for (std::size_t k = 0; k < listing.size(); ++k) {
        const bool is_total = total && k + 1 == listing.size();
        // The unit name is recorded as bold in either style, even where the document prints it in
        // regular weight.
        Block row = Block::array({Block{{"text", listing[k]->first}, {"bold", true}}});
        for (const Cell& v : listing[k]->second)
            row.push_back(Block{{"text", v.text},
                                {"fill", colour_json(v.fill)},
                                {"ink", colour_json(v.ink)},
                                {"bold", v.bold || is_total}});
        block["rows"].push_back(std::move(row));
    }
    // The legend is recorded twice: as plain text, with commas between labels and five spaces
    // between groups, and as pairs of colour and label. The plain text has no colours, so a
    // coloured legend needs the pairs.
    std::string legend_text;
    Block legend_keys = Block::array();
    for (std::size_t g = 0; g < o.legend.size(); ++g) {
        const auto& [heading, keys] = o.legend[g];
        if (g) legend_text += "     ";
        legend_text += heading + ": ";
        Block key_list = Block::array();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            legend_text += (i ? ", " : "") + keys[i].second;
            key_list.push_back(Block::array({keys[i].first, keys[i].second}));
        }
        legend_keys.push_back(Block::array({heading, key_list}));
    }
    block["legend"] = legend_text;
    block["legend_keys"] = legend_keys;
    if (grouped) {
        block["groups"] = Block::array();
        for (const auto& [label, span] : *groups) block["groups"].push_back(Block::array({label, span}));
    } else {
        // Null tells a reader of the block that there is no group row; an empty group list is
        // recorded in the same way.
        block["groups"] = nullptr;
    }
    block["band"] = band_text;
    blocks.push_back(std::move(block));

    md.push_back("*Figure: " + std::string(caption_text) + "*");
    md.push_back(md_row(full_header));
    // The column count includes the unit column, as full_header does, so the separator matches the
    // header line above it.
    md.push_back(md_separator(static_cast<std::size_t>(n_cols)));
    for (const GridRow* r : listing) {
        std::vector<std::string> texts{r->first};
        for (const Cell& v : r->second) texts.push_back(v.text);
        md.push_back(md_row(texts));
    }
    md.emplace_back();
}

}  // namespace corvane::products::malaria::word
