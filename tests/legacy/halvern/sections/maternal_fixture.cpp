/*
 * Lays out a small district's documents on disk and checks what the section builders make of them.
 * district() writes the quarter, its months, earlier years and the denominators, which must be in
 * place before a builder reads them. The builders' lines then go to expect_golden_lines for the
 * text and to expect_figures for the pictures, which hands the figure lines to
 * expect_figure_pictures. Picture folders depend on the language in force, so a check must run
 * under the language of its build.
 */
#include "legacy/halvern/sections/maternal_fixture.hpp"

#include "base/files.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "plot/png.hpp"

namespace corvane::testing::maternal {

namespace fs = std::filesystem;

// The percentages noted below come from the sums row4() makes: SYPH 290+200+60+90 = 640 over
// ANC1's 800 is 80.0%, and HB's 820 over 800 is 102.5%.
Json quarter_document() {
    Json doc = document(
        "District Dunor",
        {
            row4(ANC_TOT, 700, 500, 300, 200),
            row4(ANC1, 300, 250, 150, 100),
            row4(ANC4, 150, 100, 60, 40),
            row4(TD2, 150, 120, 80, 50),
            row4(SYPH, 290, 200, 60, 90),  // 80.0% of ANC1; Gamma the lowest, 40%
            row4(HB, 300, 260, 160, 100),  // 102.5%
            row4(HEPB, 200, 180, 100, 80),
            row4(DELIV, 300, 200, 200, 50),
            row4(LIVEB, 295, 196, 199, 4),  // Delta below the ranked five births
            row4(MATD, 1, 0, 0, 0),
            row4(NEOD, 2, 1, 0, 0),
            row4(STILLB, 4, 2, 2, 0),
            row4(CSEC, 30, 0, 30, 0),  // a tie: Alpha first met
            row4(CIV, 250, 120, 150, -1),
            row4(CIVD, 4, 2, 1, -1),
            row4(STAY48, 250, 150, 150, 50),  // 80% of deliveries exactly
            row4(PNC, 200, 120, 100, 30),
            row4(W6, 120, 80, 70, 30),
            row4(EBF_C, 290, 190, 180, 40),
            row4(EBF_I, 285, 185, 180, 40),
            row4(VITA, 200, 150, 100, 50),
            row4(IRON, 210, 150, 110, 50),
            row4(NB48, 240, 150, 120, 10),
            row4(NB610, 160, 100, 80, 7),
            row4(KMC, 5, 4, 3, -1),
            row4(LBW, 12, 10, 8, -1),
            row4(FP_VISITS, 400, 250, 150, 100),
            row4(FP_NEW, 130, 90, 50, 30),
            row4(FP_COUNSEL, 500, 350, 200, 150),
            row4(FP_PP, 20, 15, 10, -1),
            row(method("Implants I"), {{ALPHA, 70}, {BETA, 50}}),
            row(method("DIU"), {{ALPHA, 60}}),
            row(method("Préservatifs masculins"), {{ALPHA, 120}, {GAMMA, 80}}, "Nouvelles"),
            row(method("Préservatifs masculins"), {{BETA, 100}}, "Anciennes"),
            row(method("pilule progestative (Microlut)"), {{DELTA, 50}}),
            row(method("Contraceptifs injectables intramusculaires"), {{GAMMA, 120}}),
            row(method("Méthode Naturelle"), {{GAMMA, 0}}),
        },
        "2026Q1");
    doc["months_included"] = 3;
    return doc;
}

void MaternalTree::denominators(int year, const Json& district_bands) const {
    Json d = Json::object();
    d["District Dunor"] = district_bands;
    // A coverage taken from REGION by mistake would show at once: 700 ANC4 over a quarter of
    // 10,000 is 28%, over a quarter of 999,999 about 0.3%.
    d["REGION"] = bands({{EXPECTED, 999999}});
    write("_metadata/denominators_" + std::to_string(year) + ".json", d.dump(1));
}

void MaternalTree::district() const {
    put_doc("2026Q1", "District_Dunor", quarter_document());
    // All filed under Alpha, yet each series sums to the quarter's district total: 600+500+600 =
    // 1,700 for ANC_TOT, 800 for ANC1, 750 for DELIV. Change both sides together.
    const double month_total[] = {600, 500, 600};
    const double month_anc1[] = {300, 250, 250};
    const double month_deliv[] = {250, 240, 260};
    for (int m = 0; m < 3; ++m)
        put_doc("20260" + std::to_string(m + 1), "District_Dunor",
                document("District Dunor",
                         {row(ANC_TOT, {{ALPHA, month_total[m]}}), row(ANC1, {{ALPHA, month_anc1[m]}}),
                          row(DELIV, {{ALPHA, month_deliv[m]}})}));
    // ANC4 coverage of the first quarter falls every year: 28, 24, 20, 16,
    // then 14% of 2,500 expected pregnancies.
    const double anc4[] = {700, 600, 500, 400};
    for (int y = 2022; y <= 2025; ++y)
        put_doc(std::to_string(y) + "Q1", "District_Dunor",
                document("District Dunor", {row(ANC4, {{ALPHA, anc4[y - 2022] / 2}, {BETA, anc4[y - 2022] / 2}})},
                         std::to_string(y) + "Q1"));
    // Runs one year past the loop above, because 2026's document is quarter_document(): its 350
    // ANC4 over 10,000 / 4 give the 14%.
    for (int y = 2022; y <= 2026; ++y) denominators(y, bands({{EXPECTED, 10000}, {FAP, 40000}}));
    put_doc("2025Q4", "District_Dunor", document("District Dunor", {row(ANC4, {{ALPHA, 400}})}, "2025Q4"));
}

void MaternalTree::expect_golden_lines(const report::Lines& lines, const std::string& name) const {
    write("golden-out/" + name, text_of(lines));
    // Compares a file, not the lines, so the write above has to come first.
    halvern::expect_golden(root() / "golden-out" / name, "sections/" + name);
}

std::map<std::string, std::string> figure_pictures(const fs::path& dir) {
    std::map<std::string, std::string> out;
    // directory_iterator throws on a missing folder.
    if (!fs::exists(dir)) return out;
    for (const auto& e : fs::directory_iterator(dir))
        out[base::path_text(e.path().filename())] = base::read_file(e.path());
    return out;
}

// Gives, for example, District_Dunor_2026Q1_fr. Since the newest build wins, read an earlier
// build's pictures before building again.
fs::path MaternalTree::figure_dir(const std::string& period, const std::string& stem) {
    return halvern::newest_figures(legacy::halvern::apppaths::data("reports") / "figures" /
                                   (stem + "_" + period + (legacy::halvern::i18n::is_fr() ? "_fr" : "")));
}

void MaternalTree::expect_figure_pictures(const std::vector<std::string>& figure_lines,
                                          const std::vector<std::pair<std::string, double>>& kinds,
                                          const std::string& period, const std::string& stem, int max_width) {
    // Stops here on a mismatch, since the loop indexes both vectors by the same i.
    ASSERT_EQ(figure_lines.size(), kinds.size());
    const fs::path dir = figure_dir(period, stem);
    const std::string rel =
        "](figures/" + base::path_text(dir.parent_path().filename()) + "/" + base::path_text(dir.filename()) + "/";
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::string file = report::figure_file_name(static_cast<int>(i) + 1);
        EXPECT_EQ(figure_lines[i].rfind("![Figure " + std::to_string(i + 1) + ": ", 0), 0u) << figure_lines[i];
        EXPECT_TRUE(figure_lines[i].ends_with(rel + file + ")")) << figure_lines[i];
        const auto info = plot::png_info(dir / file);
        ASSERT_TRUE(info.dpi.has_value()) << kinds[i].first;
        // PNG stores whole pixels per metre, so 150 dpi (5,905.5) cannot be held exactly.
        EXPECT_NEAR(*info.dpi, 150, 0.5) << kinds[i].first;
        if (max_width > 0) EXPECT_LE(info.width, max_width) << kinds[i].first;
        // Cropped to the drawing: its kind's height less a few pixels of
        // white margin.
        const double drawn = kinds[i].second * 150;
        EXPECT_LE(info.height, drawn) << kinds[i].first;
        EXPECT_GE(info.height, drawn - 15) << kinds[i].first;
    }
    // Counts every entry in the folder, so a picture no line refers to fails here.
    EXPECT_EQ(figure_pictures(dir).size(), kinds.size());
}

void MaternalTree::expect_figures(const std::vector<std::pair<std::string, report::Lines>>& sections,
                                  const std::vector<std::pair<std::string, double>>& kinds) {
    std::vector<std::string> figure_lines;
    // Figure numbers run on across sections, so these must come in the order they were built.
    for (const auto& [stem, lines] : sections)
        for (const std::string& line : lines)
            if (line.starts_with("![Figure ")) figure_lines.push_back(line);
    expect_figure_pictures(figure_lines, kinds, "2026Q1");
}

}  // namespace corvane::testing::maternal
