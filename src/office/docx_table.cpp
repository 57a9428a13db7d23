// Tables: grid, rows and cells, widths, borders, shading, merges.
#include "base/error.hpp"
#include "office/docx.hpp"
#include "office/docx_internal.hpp"
#include "office/xml.hpp"

namespace corvane::office::docx {

using detail::attr_int;
using detail::on_off;
using detail::set_on_off;
using detail::set_twips;

namespace {


// The type gives the number its unit: "dxa" is twips, "pct" is fiftieths of a percent, and "auto"
// goes with a 0 that carries no width.
void set_width_elem(xmlNodePtr e, long long tw, const char* type = "dxa") {
    xml::set_attr(e, "w:w", std::to_string(tw));
    xml::set_attr(e, "w:type", type);
}

// Edges not named in the list keep the borders they already have.
void set_edges(xmlNodePtr holder, const std::vector<Edge>& edges) {
    for (const Edge& e : edges) {
        xmlNodePtr n = xml::get_or_add(holder, "w:" + e.name);
        xml::set_attr(n, "w:val", e.border.val);
        // An edge without a line loses its size, space and color, so values from an earlier
        // visible border do not linger.
        if (e.border.val == "nil" || e.border.val == "none") {
            for (const char* a : {"w:sz", "w:space", "w:color"}) xml::remove_attr(n, a);
            continue;
        }
        xml::set_attr(n, "w:sz", std::to_string(e.border.size));
        xml::set_attr(n, "w:space", std::to_string(e.border.space));
        xml::set_attr(n, "w:color", e.border.color);
    }
}

void set_margin_edges(xmlNodePtr holder, int top, int left, int bottom, int right) {
    for (auto [name, v] : {std::pair{"w:top", top}, {"w:left", left}, {"w:bottom", bottom}, {"w:right", right}}) {
        // A negative value leaves that side as it is, while 0 is written as a real zero margin.
        if (v < 0) continue;
        set_width_elem(xml::get_or_add(holder, name), v);
    }
}

// A cell with its place in the table grid: it covers columns col up to, but not including, col +
// span.
struct GridCell {
    xmlNodePtr tc;
    int col;
    int span;
};

// Turns the cells of a row into grid positions by adding up spans from left to right. With
// w:gridBefore 1 and cells spanning 2 and 1, the cells start at columns 1 and 3.
std::vector<GridCell> row_grid(xmlNodePtr tr) {
    std::vector<GridCell> out;
    int col = static_cast<int>(attr_int(xml::child(xml::child(tr, "w:trPr"), "w:gridBefore"), "w:val", 0));
    for (xmlNodePtr tc : xml::children(tr, "w:tc")) {
        int span = static_cast<int>(attr_int(xml::child(xml::child(tc, "w:tcPr"), "w:gridSpan"), "w:val", 1));
        // Every cell must take at least one column, or the next cell would get the same position.
        if (span < 1) span = 1;
        out.push_back({tc, col, span});
        col += span;
    }
    return out;
}

// Returns an empty string for a cell outside any vertical merge. A w:vMerge without w:val means
// "continue" in the format, so it is reported that way.
std::string vmerge_of(xmlNodePtr tc) {
    xmlNodePtr v = xml::child(xml::child(tc, "w:tcPr"), "w:vMerge");
    if (!v) return {};
    return xml::attr(v, "w:val").value_or("continue");
}

// Any child besides the properties counts as content, even a run without text or a bookmark.
bool paragraph_is_empty(xmlNodePtr p) {
    for (xmlNodePtr c : xml::children(p))
        if (!xml::is(c, "w:pPr")) return false;
    return true;
}

// A nested table makes the cell non-empty, as does any other block that is not an empty paragraph.
bool cell_is_empty(xmlNodePtr tc) {
    for (xmlNodePtr c : xml::children(tc)) {
        if (xml::is(c, "w:tcPr")) continue;
        if (xml::is(c, "w:p") && paragraph_is_empty(c)) continue;
        return false;
    }
    return true;
}

// Moves the content of `from` to the end of `to`, leaving `from` with one
// empty paragraph; nothing moves when `from` holds only empty paragraphs.
void move_content(xmlNodePtr from, xmlNodePtr to) {
    if (from == to || cell_is_empty(from)) return;
    // Drop the target's trailing empty paragraph, so text is not pushed down.
    auto blocks = xml::children(to);
    // At most one paragraph is dropped here; empty paragraphs further up stay.
    if (!blocks.empty() && xml::is(blocks.back(), "w:p") && paragraph_is_empty(blocks.back())) {
        xmlUnlinkNode(blocks.back());
        xmlFreeNode(blocks.back());
    }
    // The list of children is separate from the tree, so unlinking nodes inside the loop does not
    // disturb the walk. The properties stay behind because they describe the source cell itself.
    for (xmlNodePtr c : xml::children(from)) {
        if (xml::is(c, "w:tcPr")) continue;
        xmlUnlinkNode(c);
        xmlAddChild(to, c);
    }
    // A cell must contain a paragraph to be valid, and a vertically merged source cell stays in
    // its row.
    xml::append(from, "w:p");
}

}  // namespace

// ---- BlockContainer::add_table ----

Table BlockContainer::add_table(int rows, int cols, std::optional<Emu> width) {
    // Zero rows are accepted and give a table with only its grid. The check on columns also
    // protects the division by cols below.
    if (rows < 0 || cols < 1) throw base::ValueError("a table needs at least one column");
    Emu total = 0;
    if (width) {
        total = *width;
    } else if (xml::is(node_, "w:tc")) {
        // Inside a cell the table takes the cell's own width, but only when that is given in
        // twips. An "auto" or percentage width leaves total at 0 and falls through to the
        // section's text width.
        xmlNodePtr tcw = xml::child(xml::child(node_, "w:tcPr"), "w:tcW");
        if (tcw && xml::attr(tcw, "w:type").value_or("") == "dxa")
            total = twips(attr_int(tcw, "w:w", 0));
    }
    if (total <= 0) {
        // The last section's properties close the body.
        xmlNodePtr last = doc_->body()->last;
        while (last && last->type != XML_ELEMENT_NODE) last = last->prev;
        total = last && xml::is(last, "w:sectPr") ? Section(doc_, last, 0).text_width()
                                                   : doc_->last_section().text_width();
    }
    // Columns share the width equally: 9360 twips over 4 columns gives 2340 each.
    const Emu col_width = total / cols;
    const std::string col_tw = std::to_string(to_twips(col_width));

    xmlDocPtr d = node_->doc;
    xmlNodePtr tbl = xml::create(d, "w:tbl");
    // When there is an anchor the table must go before it; otherwise it becomes the last child.
    if (xmlNodePtr anchor = insertion_anchor())
        xmlAddPrevSibling(anchor, tbl);
    else
        xmlAddChild(node_, tbl);
    // Properties, grid and rows are appended in the order the schema requires.
    xmlNodePtr pr = xml::append(tbl, "w:tblPr");
    set_width_elem(xml::append(pr, "w:tblW"), 0, "auto");
    xmlNodePtr look = xml::append(pr, "w:tblLook");
    // These flags ask the table style for its first row, first column and row banding, and switch
    // column banding off.
    for (auto [a, v] : {std::pair{"w:val", "04A0"}, {"w:firstRow", "1"}, {"w:lastRow", "0"}, {"w:firstColumn", "1"},
                        {"w:lastColumn", "0"}, {"w:noHBand", "0"}, {"w:noVBand", "1"}})
        xml::set_attr(look, a, v);
    xmlNodePtr grid = xml::append(tbl, "w:tblGrid");
    for (int c = 0; c < cols; ++c) xml::set_attr(xml::append(grid, "w:gridCol"), "w:w", col_tw);
    Table t(doc_, tbl);
    // The rows get the same twips as the grid columns, so w:tcW and w:gridCol agree from the
    // start.
    const std::vector<long long> widths(static_cast<std::size_t>(cols), to_twips(col_width));
    for (int r = 0; r < rows; ++r) t.add_row_of_widths(widths);
    if (xml::is(node_, "w:tc")) xml::append(node_, "w:p");  // a cell ends with a paragraph
    return t;
}

// ---- Table ----

xmlNodePtr Table::tblPr() const { return xml::get_or_add(node_, "w:tblPr"); }

int Table::row_count() const { return static_cast<int>(xml::children(node_, "w:tr").size()); }

// Counts the grid's columns rather than the cells of a row, so merging cells does not change the
// result.
int Table::column_count() const {
    return static_cast<int>(xml::children(xml::child(node_, "w:tblGrid"), "w:gridCol").size());
}

std::vector<Row> Table::rows() const {
    std::vector<Row> out;
    for (xmlNodePtr tr : xml::children(node_, "w:tr")) out.emplace_back(doc_, tr);
    return out;
}

Row Table::row(int i) const {
    int k = 0;
    // k advances only on rows, because the && skips the increment for other children. A negative
    // index matches no row and ends in the error.
    for (xmlNodePtr c = node_->children; c; c = c->next)
        if (xml::is(c, "w:tr") && k++ == i) return Row(doc_, c);
    throw base::ValueError("table row " + std::to_string(i) + " out of range");
}

// Finds a cell by grid column and follows vertical merges up to the cell that holds the content.
// After merge(0, 0, 2, 0), cell(2, 0) passes the "continue" cells in rows 2 and 1 and returns the
// one in row 0.
Cell Table::cell(int r, int c) const {
    auto trs = xml::children(node_, "w:tr");
    if (r < 0 || r >= static_cast<int>(trs.size())) throw base::ValueError("table row " + std::to_string(r) + " out of range");
    for (int rr = r; rr >= 0; --rr) {
        for (const GridCell& g : row_grid(trs[static_cast<std::size_t>(rr)])) {
            if (c < g.col || c >= g.col + g.span) continue;
            // In the top row there is nothing above to look at, so even a "continue" cell is
            // returned there.
            if (vmerge_of(g.tc) == "continue" && rr > 0) break;  // look in the row above
            return Cell(doc_, g.tc);
        }
        // Only the asked row must cover the column. A row further up without a cell there is
        // passed over and the search goes on.
        if (rr == r) {
            // No cell covers this column in the asked row.
            bool covered = false;
            for (const GridCell& g : row_grid(trs[static_cast<std::size_t>(r)]))
                if (c >= g.col && c < g.col + g.span) covered = true;
            if (!covered) throw base::ValueError("table column " + std::to_string(c) + " out of range");
        }
    }
    throw base::ValueError("table cell out of range");
}

// Adds one unmerged cell per grid column, whatever spans or vertical merges the rows above have.
Row Table::add_row() {
    std::vector<long long> widths;
    for (xmlNodePtr g : xml::children(xml::child(node_, "w:tblGrid"), "w:gridCol")) widths.push_back(attr_int(g, "w:w", 0));
    return add_row_of_widths(widths);
}

Row Table::add_row_of_widths(const std::vector<long long>& widths) {
    // A new row's structure is fixed, so it is built directly in the
    // namespace of the row element: tc / tcPr / tcW, and one paragraph.
    xmlNodePtr tr = xml::append(node_, "w:tr");
    // Using the row's namespace pointer gives the new elements and attributes the same prefix as
    // the row.
    xmlNsPtr ns = tr->ns;
    for (long long w : widths) {
        const std::string width = std::to_string(w);
        xmlNodePtr tc = xmlNewChild(tr, ns, BAD_CAST "tc", nullptr);
        xmlNodePtr tcw = xmlNewChild(xmlNewChild(tc, ns, BAD_CAST "tcPr", nullptr), ns, BAD_CAST "tcW", nullptr);
        // libxml2 copies the value, so the local string need not outlive this call.
        xmlNewNsProp(tcw, ns, BAD_CAST "w", reinterpret_cast<const xmlChar*>(width.c_str()));
        xmlNewNsProp(tcw, ns, BAD_CAST "type", BAD_CAST "dxa");
        xmlNewChild(tc, ns, BAD_CAST "p", nullptr);
    }
    return Row(doc_, tr);
}

Table& Table::set_style(std::string_view style_name) {
    // w:tblStyle refers to a style by its id, so the given name is translated first.
    std::string id = doc_->style_id_for(style_name, "table");
    xml::set_attr(xml::get_or_add(tblPr(), "w:tblStyle"), "w:val", id);
    return *this;
}

Table& Table::set_autofit(bool on) {
    // A fixed layout keeps the stated widths, while autofit lets content change them.
    xml::set_attr(xml::get_or_add(tblPr(), "w:tblLayout"), "w:type", on ? "autofit" : "fixed");
    return *this;
}

Table& Table::set_width(Emu width) {
    // Truncates, as set_column_widths and Cell::set_width do, so equal lengths give equal twips in
    // table, grid and cells.
    set_width_elem(xml::get_or_add(tblPr(), "w:tblW"), to_twips_truncated(width));
    return *this;
}
Table& Table::set_width_auto() {
    set_width_elem(xml::get_or_add(tblPr(), "w:tblW"), 0, "auto");
    return *this;
}
// 5000 stands for the full available width and 2500 for half of it.
Table& Table::set_width_pct(int fiftieths) {
    set_width_elem(xml::get_or_add(tblPr(), "w:tblW"), fiftieths, "pct");
    return *this;
}
Table& Table::set_alignment(Align a) {
    // Any alignment other than center and right is written as left.
    const char* v = a == Align::center ? "center" : a == Align::right ? "right" : "left";
    xml::set_attr(xml::get_or_add(tblPr(), "w:jc"), "w:val", v);
    return *this;
}

// Updates the grid first and then each cell to the sum of the columns it covers. With widths of
// 1000, 2000 and 1500 twips, a cell at column 1 spanning 2 gets 3500. Extra widths add grid
// columns; when fewer are given, the remaining columns keep theirs.
Table& Table::set_column_widths(const std::vector<Emu>& widths) {
    xmlNodePtr grid = xml::get_or_add(node_, "w:tblGrid");
    auto cols = xml::children(grid, "w:gridCol");
    while (cols.size() < widths.size()) cols.push_back(xml::append(grid, "w:gridCol"));
    std::vector<long long> tw;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        tw.push_back(to_twips_truncated(widths[i]));
        xml::set_attr(cols[i], "w:w", std::to_string(tw.back()));
    }
    for (xmlNodePtr tr : xml::children(node_, "w:tr")) {
        for (const GridCell& g : row_grid(tr)) {
            long long sum = 0;
            for (int k = g.col; k < g.col + g.span && k < static_cast<int>(tw.size()); ++k) sum += tw[static_cast<std::size_t>(k)];
            // A cell that starts beyond the given widths keeps its own width.
            if (g.col >= static_cast<int>(tw.size())) continue;
            set_width_elem(xml::get_or_add(xml::get_or_add(g.tc, "w:tcPr"), "w:tcW"), sum);
        }
    }
    return *this;
}

std::vector<Emu> Table::column_widths() const {
    std::vector<Emu> out;
    for (xmlNodePtr g : xml::children(xml::child(node_, "w:tblGrid"), "w:gridCol")) out.push_back(twips(attr_int(g, "w:w", 0)));
    return out;
}

Table& Table::set_borders(const std::vector<Edge>& edges) {
    set_edges(xml::get_or_add(tblPr(), "w:tblBorders"), edges);
    return *this;
}

Table& Table::set_all_borders(const Border& b) {
    std::vector<Edge> edges;
    // insideH and insideV are the lines between the cells; the other four are the outer frame.
    for (const char* e : {"top", "left", "bottom", "right", "insideH", "insideV"}) edges.push_back({e, b});
    return set_borders(edges);
}

Table& Table::set_cell_margins(int top, int left, int bottom, int right) {
    set_margin_edges(xml::get_or_add(tblPr(), "w:tblCellMar"), top, left, bottom, right);
    return *this;
}

// Merges an inclusive rectangle of grid columns and rows, with its corners given in either order.
// Each row is first reduced to one spanning cell, and then those cells are linked downwards with
// w:vMerge. Cells merged earlier are accepted when they lie wholly inside the range.
Cell Table::merge(int row0, int col0, int row1, int col1) {
    if (row1 < row0) std::swap(row0, row1);
    if (col1 < col0) std::swap(col0, col1);
    auto trs = xml::children(node_, "w:tr");
    if (row0 < 0 || row1 >= static_cast<int>(trs.size()) || col0 < 0 || col1 >= column_count())
        throw base::ValueError("merge range outside the table");
    // Holds the surviving cell of each row, top to bottom, for the vertical step.
    std::vector<xmlNodePtr> firsts;
    for (int r = row0; r <= row1; ++r) {
        auto grid = row_grid(trs[static_cast<std::size_t>(r)]);
        xmlNodePtr first = nullptr;
        int first_col = 0, end_col = 0;
        long long width = 0;
        for (const GridCell& g : grid) {
            if (g.col + g.span <= col0 || g.col > col1) continue;
            if (!first) {
                // The first cell touched must start exactly at col0. With a cell spanning columns
                // 0 and 1, a merge starting at column 1 is refused.
                if (g.col != col0) throw base::ValueError("merge range cuts through a merged cell");
                first = g.tc;
                first_col = g.col;
            } else {
                // Working from left to right keeps the text in reading order.
                move_content(g.tc, first);
            }
            end_col = g.col + g.span;
            width += attr_int(xml::child(xml::child(g.tc, "w:tcPr"), "w:tcW"), "w:w", 0);
        }
        // The last cell touched must likewise end at col1, not reach past it.
        if (!first || end_col != col1 + 1) throw base::ValueError("merge range cuts through a merged cell");
        // Remove the merged-away cells of this row.
        for (const GridCell& g : grid) {
            if (g.tc == first || g.col + g.span <= col0 || g.col > col1) continue;
            xmlUnlinkNode(g.tc);
            xmlFreeNode(g.tc);
        }
        xmlNodePtr pr = xml::get_or_add(first, "w:tcPr");
        int span = end_col - first_col;
        // A span of 1 is the default and is expressed by leaving the element out.
        if (span > 1)
            xml::set_attr(xml::get_or_add(pr, "w:gridSpan"), "w:val", std::to_string(span));
        else
            xml::remove_children(pr, "w:gridSpan");
        // A sum of 0 means the cells stated no widths, so none is made up.
        if (width > 0) set_width_elem(xml::get_or_add(pr, "w:tcW"), width);
        firsts.push_back(first);
    }
    // The lower cells stay in the tree, because each row still needs a cell for these columns.
    // They are marked "continue" and their content goes to the top cell.
    if (row1 > row0) {
        for (std::size_t i = 0; i < firsts.size(); ++i) {
            xmlNodePtr v = xml::get_or_add(xml::get_or_add(firsts[i], "w:tcPr"), "w:vMerge");
            xml::set_attr(v, "w:val", i == 0 ? "restart" : "continue");
            if (i > 0) move_content(firsts[i], firsts[0]);
        }
    }
    return Cell(doc_, firsts.front());
}

// ---- Row ----

xmlNodePtr Row::trPr() const { return xml::get_or_add(node_, "w:trPr"); }

// Includes the "continue" cells of vertical merges.
std::vector<Cell> Row::cells() const {
    std::vector<Cell> out;
    for (xmlNodePtr tc : xml::children(node_, "w:tc")) out.emplace_back(doc_, tc);
    return out;
}

// Counts the cells present in the row, not grid columns. If the first cell spans 2 columns, index
// 1 is the cell at grid column 2, where Table::cell would still give the first one.
Cell Row::cell(int i) const {
    int k = 0;
    for (xmlNodePtr c = node_->children; c; c = c->next)
        if (xml::is(c, "w:tc") && k++ == i) return Cell(doc_, c);
    throw base::ValueError("row cell " + std::to_string(i) + " out of range");
}

Row& Row::set_height(Emu height, RowHeightRule rule) {
    xmlNodePtr h = xml::get_or_add(trPr(), "w:trHeight");
    xml::set_attr(h, "w:val", std::to_string(to_twips(height)));
    // "exact" holds the height even if content is cut off; "atLeast" lets the row grow.
    xml::set_attr(h, "w:hRule", rule == RowHeightRule::exact ? "exact" : "atLeast");
    return *this;
}

// A header row is repeated at the top of each page the table continues on.
Row& Row::set_header(bool on) {
    if (on)
        xml::set_attr(xml::get_or_add(trPr(), "w:tblHeader"), "w:val", "true");
    else
        xml::remove_children(trPr(), "w:tblHeader");
    return *this;
}

// Keeps the row from being divided over two pages.
Row& Row::set_cant_split(bool on) {
    if (on)
        xml::set_attr(xml::get_or_add(trPr(), "w:cantSplit"), "w:val", "true");
    else
        xml::remove_children(trPr(), "w:cantSplit");
    return *this;
}

// ---- Cell ----

xmlNodePtr Cell::tcPr() const { return xml::get_or_add(node_, "w:tcPr"); }

Paragraph Cell::first_paragraph() const {
    xmlNodePtr p = xml::child(node_, "w:p");
    // Although const, this changes the document when the cell has no direct paragraph.
    if (!p) p = xml::append(node_, "w:p");
    return Paragraph(doc_, p);
}

std::string Cell::text() const {
    std::string out;
    bool first = true;
    for (const Paragraph& p : paragraphs()) {
        // A flag is used rather than testing out for emptiness, so an empty first paragraph still
        // yields its line break.
        if (!first) out += '\n';
        out += p.text();
        first = false;
    }
    return out;
}

// clear() leaves one fresh paragraph, which receives the run; an empty text leaves it as it is.
Cell& Cell::set_text(std::string_view text) {
    clear();
    if (!text.empty()) first_paragraph().add_run(text);
    return *this;
}

// Keeps the cell's properties, so width, borders and shading survive. The old blocks are freed, so
// Paragraph objects taken from this cell earlier must not be used afterwards.
Cell& Cell::clear() {
    for (xmlNodePtr c : xml::children(node_))
        if (!xml::is(c, "w:tcPr")) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
    xml::append(node_, "w:p");
    return *this;
}

// Changes this cell only; the grid and the other rows keep their widths.
Cell& Cell::set_width(Emu width) {
    set_width_elem(xml::get_or_add(tcPr(), "w:tcW"), to_twips_truncated(width));
    return *this;
}

Cell& Cell::set_shading(std::string_view fill) {
    detail::set_shading(tcPr(), fill);
    return *this;
}

Cell& Cell::set_borders(const std::vector<Edge>& edges) {
    set_edges(xml::get_or_add(tcPr(), "w:tcBorders"), edges);
    return *this;
}

Cell& Cell::set_vertical_alignment(VAlign v) {
    xml::set_attr(xml::get_or_add(tcPr(), "w:vAlign"), "w:val",
                  v == VAlign::center ? "center" : v == VAlign::bottom ? "bottom" : "top");
    return *this;
}

Cell& Cell::set_text_direction(std::string_view dir) {
    // The text is written unchanged, so it must be a value the format knows, such as "btLr".
    xml::set_attr(xml::get_or_add(tcPr(), "w:textDirection"), "w:val", dir);
    return *this;
}

Cell& Cell::set_margins(int top, int left, int bottom, int right) {
    // These margins take precedence over the table-wide ones from Table::set_cell_margins.
    set_margin_edges(xml::get_or_add(tcPr(), "w:tcMar"), top, left, bottom, right);
    return *this;
}

int Cell::grid_span() const {
    return static_cast<int>(attr_int(xml::child(xml::child(node_, "w:tcPr"), "w:gridSpan"), "w:val", 1));
}

// Gives "restart" for the top cell of a merge, "continue" for those below, and an empty string for
// an unmerged cell.
std::string Cell::vertical_merge() const { return vmerge_of(node_); }

}  // namespace corvane::office::docx
