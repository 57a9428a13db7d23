// Writes a Word document of about 200 pages of tables (40 rows of 6
// columns a page, a header row repeated, shaded and bordered cells) and
// reports how long building and saving took.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "office/docx.hpp"

using namespace corvane::office::docx;

int main(int argc, char** argv) {
    // std::stoi throws on text that isn't a number, which ends the program before anything is
    // written.
    const int pages = argc > 1 ? std::stoi(argv[1]) : 200;
    // The header row is one of the 40, so each table carries 39 rows of data.
    const int rows_per_page = 40;
    const int cols = 6;
    std::filesystem::path out = argc > 2 ? std::filesystem::path(argv[2])
                                         : std::filesystem::temp_directory_path() / "bench-office-docx.docx";
    auto t0 = std::chrono::steady_clock::now();
    Document doc;
    doc.require_style("Normal").set_font("Calibri").set_size(9);
    for (int page = 0; page < pages; ++page) {
        Paragraph caption = doc.add_paragraph({}, "Caption");
        // Ties the caption to the table that follows, so that Word doesn't leave it alone at the
        // foot of a page.
        caption.set_keep_with_next();
        caption.add_run("Table ");
        // A complex field has to be written in this order: begin, instruction, separator, result,
        // end. The result text is what a reader shows until the fields are updated, so it is set
        // to the number SEQ would give: page 0 gets "1".
        caption.add_run()
            .add_field_begin()
            .add_instr_text(" SEQ Table \\* ARABIC ")
            .add_field_separate()
            .add_result_text(std::to_string(page + 1))
            .add_field_end();
        caption.add_run(": District indicators, page " + std::to_string(page + 1));
        Table t = doc.add_table(rows_per_page, cols);
        t.set_style("Table Grid");
        t.set_autofit(false);
        // One width per column, so the list must grow or shrink with cols. The widths add up to 50
        // + 4 * 25 + 20 = 170 mm.
        t.set_column_widths({mm(50), mm(25), mm(25), mm(25), mm(25), mm(20)});
        t.set_cell_margins(20, 60, 20, 60);
        std::vector<Row> rows = t.rows();
        // Row 0 repeats at the top of each page the table reaches, and isn't split between two
        // pages.
        rows[0].set_header().set_cant_split();
        for (int r = 0; r < rows_per_page; ++r) {
            std::vector<Cell> cells = rows[static_cast<std::size_t>(r)].cells();
            for (int c = 0; c < cols; ++c) {
                Cell& cell = cells[static_cast<std::size_t>(c)];
                Paragraph p = cell.first_paragraph();
                p.set_space_after(0).set_alignment(c == 0 ? Align::left : Align::right);
                if (r == 0) {
                    cell.set_shading("4F81BD");
                    p.add_run(c == 0 ? "Facility" : "Month " + std::to_string(c)).set_bold(true).set_color("FFFFFF");
                } else {
                    // The numbering runs on through the tables: row 1 of page 1 is "Health centre
                    // 41", while 40 is skipped because row 0 is the header. The figures are made
                    // from the row and column, so each build gets the same text: row 3, column 2
                    // gives (111 + 22) % 100 = 33, written "33.2".
                    Run run = p.add_run(c == 0 ? "Health centre " + std::to_string(page * rows_per_page + r)
                                               : std::to_string((r * 37 + c * 11) % 100) + "." + std::to_string(c));
                    // Shades the cells on every seventh diagonal, such as row 5, column 2. The
                    // name column is left out.
                    if (c > 0 && (r + c) % 7 == 0) cell.set_shading("FCE4D6");
                    // Overrides the 9 points of the Normal style on data runs only; header runs
                    // keep the style's size.
                    run.set_size(8.5);
                }
            }
        }
        // No break after the last table, which would add an empty page.
        if (page + 1 < pages) doc.add_page_break();
    }
    auto t1 = std::chrono::steady_clock::now();
    doc.save(out);
    auto t2 = std::chrono::steady_clock::now();
    // The package bytes alone, without the file write and its flush.
    std::string bytes = doc.to_bytes();
    auto t3 = std::chrono::steady_clock::now();
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    // The row and cell counts include the header rows. The total covers building and saving, but
    // not the second packaging done by to_bytes.
    std::printf("pages=%d rows=%d cells=%d build=%.1f ms save=%.1f ms total=%.1f ms (package bytes alone %.1f ms) "
                "size=%ju bytes file=%s\n",
                pages, pages * rows_per_page, pages * rows_per_page * cols, ms(t0, t1), ms(t1, t2), ms(t0, t2), ms(t2, t3),
                static_cast<std::uintmax_t>(std::filesystem::file_size(out)), out.c_str());
    return 0;
}
