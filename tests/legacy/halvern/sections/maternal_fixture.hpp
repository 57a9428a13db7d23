#pragma once
// The maternal, newborn and reproductive-health sections' tests: their
// DHIS2 element names, documents made of per-facility values, a small
// district (four facilities) with a quarter, its three months, the same
// quarter of the four years before and their denominators, and the lines of
// a builder against a golden file.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/report_tools_fixture.hpp"

namespace corvane::testing::maternal {

namespace report = legacy::halvern::report;
using halvern::figures_as_any_build;
using Values = std::vector<std::pair<std::string, double>>;

inline const std::string ALPHA = "CSI Alpha";
inline const std::string BETA = "CSI Beta";
inline const std::string GAMMA = "CS Gamma";
inline const std::string DELTA = "CMA Delta";

inline const std::string ANC_TOT = "RMA2026_2.1_0.Nombre total de femmes enceintes reçues en CPN";
inline const std::string ANC1 = "RMA2026_2.1_1.Nombre de femmes enceintes enregistrées en CPN1";
inline const std::string ANC4 = "RMA2026_2.1_4.Nombre de femmes enceintes vues en CPN4";
inline const std::string TD2 = "RMA2026_2.1_5.Nombre de femmes enceintes ayant reçu la 2nde dose de Tétanos Diphterie";
inline const std::string SYPH = "RMA2026_2.1_6.Nombre total de femmes en CPN ayant effectue un test de syphilis";
inline const std::string HB =
    "RMA2026_2.1_7.Nombre de femmes enceintes ayant eu une mesure du taux d'hémoglobine en CPN";
inline const std::string HEPB = "RMA2026_2.1_8.Nombre de femmes enceintes dépistées à l'hépatite B en CPN";
inline const std::string DELIV = "RMA2026_3.1_2.Nombre total d'accouchements effectues dans la formation sanitaire";
inline const std::string LIVEB = "RMA2026_3.1_3.Naissances vivantes enregistrees dans la formation";
inline const std::string MATD = "RMA2026_3.1_4.Nombre de deces maternels enregistres dans la formation";
inline const std::string NEOD = "RMA2026_3.1_5.Décès Néonataux survenus au cours des 24 premières heures";
inline const std::string STILLB = "RMA2026_3.1_6.Mort-nés enregistrés dans la formation";
inline const std::string CSEC = "RMA2026_3.1_7.Nombre de cesariennes realisees";
inline const std::string CIV = "RMA2026_3.1_8.Nombre de déclarations de naissances transmises à l'état civil";
inline const std::string CIVD = "RMA2026_3.1_9.Nombre de déclarations de décès transmises à l'état civil";
inline const std::string STAY48 =
    "RMA2026_3.2_1.Nombre de femmes ayant accouché et ayant passé au moins 48h dans la formation";
inline const std::string PNC = "RMA2026_3.2_2.Nombre de femmes ayant bénéficié d'une consultation post natale";
inline const std::string W6 =
    "RMA2026_3.2_3.Nombre de femmes en post partum ayant bénéficié d'une consultation post natale à la 6ème semaine";
inline const std::string EBF_C =
    "RMA2026_3.2_4.Nombre de mères ayant reçu un counseling sur l'allaitement maternel exclusif dans les 48 heures";
inline const std::string EBF_I =
    "RMA2026_3.2_5.Nombre de mères ayant initié un allaitement maternel en postpartum immédiat";
inline const std::string VITA = "RMA2026_3.2_6.Nombre de femmes ayant reçu la vitamine A en post partum";
inline const std::string IRON = "RMA2026_3.2_7.Nombre de femmes ayant reçu le Fer/Acide Folique en post partum";
inline const std::string NB48 =
    "RMA2026_3.3_1.Nombre de nouveau-nés ayant bénéficié d'au moins une consultation post natale dans les 48h";
inline const std::string NB610 =
    "RMA2026_3.3_2.Nombre de nouveau-né ayant bénéficié d'une consultation post natale entre le sixième et le "
    "dixième jour";
inline const std::string KMC = "RMA2026_3.3_3.Nombre de nouveau-nés pris en charge par la méthode kangourou";
inline const std::string LBW = "RMA2026_3.3_4.Naissances vivantes de petit poids (< 2500 g)";
inline const std::string FP_VISITS = "RMA2026_3.1.4_1.Nombre de visite (consultation) de Planification Familiale";
inline const std::string FP_NEW = "RMA2026_3.1.4_2.Nombre de nouvelles acceptatrices de planification familiale";
inline const std::string FP_COUNSEL = "RMA2026_3.1.4_3.Nombre de clients conseillés en planification familiale";
inline const std::string FP_PP =
    "RMA2026_3.1.4_4.Nombre de femmes ayant débuté une méthode de planning familial en post partum";
inline std::string method(const std::string& name) { return "RMA2026_3.1.4_5.Méthode de contraception_" + name; }

inline const std::string EXPECTED = "Population_Femmes enceintes attendues";
inline const std::string FAP = "Population_Femmes en Age de Procreer (FAP 15-49 ans)";

// One entry of these facility values, its total their sum.
inline Json row(const std::string& element, const Values& values, const std::string& category = "default") {
    double total = 0;
    for (const auto& [name, v] : values) total += v;
    return entry(element, category, total, values);
}
// The four facilities' values, in the order Alpha, Beta, Gamma, Delta; a
// negative value leaves the facility out.
inline Json row4(const std::string& element, double a, double b, double g, double d) {
    Values values;
    const std::pair<const std::string*, double> given[] = {{&ALPHA, a}, {&BETA, b}, {&GAMMA, g}, {&DELTA, d}};
    for (const auto& [name, v] : given)
        if (v >= 0) values.emplace_back(*name, v);
    return row(element, values);
}

// A band map.
inline Json bands(const std::vector<std::pair<std::string, double>>& values) {
    Json out = Json::object();
    for (const auto& [band, v] : values) out[band] = v;
    return out;
}

// The quarter's document: every section's lines over the four facilities.
Json quarter_document();

// The lines with their line ends, as a report file holds them.
inline std::string text_of(const report::Lines& lines) { return base::text_file_lines(lines); }

class MaternalTree : public ReportTree {
protected:
    // 2026Q1 (and its months 202601 to 202603), Q1 of 2022 to 2025 and the
    // denominators of 2022 to 2026, 2025Q4 as the previous quarter.
    void district() const;
    // The district's band map in denominators_<year>.json.
    void denominators(int year, const Json& district_bands) const;

    // The builder's lines written under the tree and held against
    // golden/sections/<name>.
    void expect_golden_lines(const report::Lines& lines, const std::string& name) const;

    // The newest build's figure folder of District_Dunor (or another report
    // stem) and this period in the language in force.
    static std::filesystem::path figure_dir(const std::string& period, const std::string& stem = "District_Dunor");

    // The lines holding `text`.
    static std::size_t holding(const report::Lines& lines, const std::string& text) {
        std::size_t n = 0;
        for (const auto& line : lines) n += line.find(text) != std::string::npos;
        return n;
    }

    // The figure lines of District_Dunor's period, in order: numbered from
    // 1, each naming its picture, which is 150 dpi, at most 990 px wide and
    // as high as its kind draws (`kinds`: a name and the height in inches)
    // less a few pixels of white margin; the folder holds no other picture.
    // `max_width` 0 leaves the width unchecked (a title longer than the
    // plot widens its picture).
    static void expect_figure_pictures(const std::vector<std::string>& figure_lines,
                                       const std::vector<std::pair<std::string, double>>& kinds,
                                       const std::string& period, const std::string& stem = "District_Dunor",
                                       int max_width = 990);

    // expect_figure_pictures over the figure lines of several sections of
    // 2026Q1, in order.
    static void expect_figures(const std::vector<std::pair<std::string, report::Lines>>& sections,
                               const std::vector<std::pair<std::string, double>>& kinds);
};

// The PNG files of a folder by name, their bytes (none for a missing folder).
std::map<std::string, std::string> figure_pictures(const std::filesystem::path& dir);

}  // namespace corvane::testing::maternal
