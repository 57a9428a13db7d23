// The doses the district tool sets against an antigen's target are the
// immunisation report's routine doses of that antigen, wherever the line
// names an age band: one Penta 3 count for one district in both reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "legacy/epi_report/config/config.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace report = corvane::legacy::halvern::report;
namespace epi_config = corvane::legacy::epi_report::epi_config;

TEST(HalvernAgreement, DosesOfTheTargetAreTheImmunisationReportsRoutineDoses) {
    struct Antigen {
        const char* epi;   // the immunisation report's antigen
        const char* band;  // the district tool's target
        std::vector<const char*> elements;
    };
    const Antigen antigens[] = {
        {"Penta3", "Population_0-11 mois",
         {"RMA2024_4.2_36.Nombre d'enfants vaccin\u00E9s (Penta 3)",
          "RMA2024_4.2_36.Nombre d'enfants rattrap\u00E9s (Penta 3) (12-23 mois)"}},
        {"Penta1", "Population_0-11 mois",
         {"RMA2024_4.2_34.Nombre d'enfants vaccin\u00E9s (Penta 1)",
          "RMA2024_4.2_34.Nombre d'enfants vaccin\u00E9s (Penta 1) - populations vuln\u00E9rables"}},
        {"BCG", "Population_LiveBirths (Naissance vivante)",
         {"RMA2024_4.2_23.Nombre d'enfants ayant re\u00E7u le vaccin BCG (BCG)"}},
        {"MR1", "Population_0-11 mois",
         {"RMA2024_4.2_43.Nombre d'enfants ayant re\u00E7u la 1\u00E8re dose de vaccin contre la Rougeole-Rub\u00E9ole "
          "(RR1)"}},
        {"MR2", "Population_enfants 12-23 mois",
         {"RMA2024_4.3_51.Nombre d'enfants ayant re\u00E7u la 2\u00E8me dose de vaccin contre la Rougeole-Rub\u00E9ole "
          "(RR2)"}},
    };
    // The form's strategy-and-age combinations, and the strategies alone
    // (whose band, on the catch-up line, its name gives).
    const char* categories[] = {
        "Strat\u00E9gie fixe, 0-11 mois",    "Strat\u00E9gie avanc\u00E9e, 0-11 mois",
        "Strat\u00E9gie fixe, 12-23 mois",   "Strat\u00E9gie avanc\u00E9e, 12-23 mois",
        "Strat\u00E9gie fixe, 24-35 mois",   "Populations nomades, 0-11 mois",
        "Fixe",                              "Mobile",
    };
    int counted = 0, compared = 0;
    for (const Antigen& a : antigens)
        for (const char* element : a.elements)
            for (const char* category : categories) {
                const report::Json entry = {{"element", element},
                                            {"category", category},
                                            {"total", 1.0},
                                            {"facilities", report::Json::object()}};
                const bool named = std::string(category).find("mois") != std::string::npos ||
                                   std::string(element).find("mois") != std::string::npos;
                if (!named) continue;
                const bool district = !report::target_rows(report::Json::array({entry}), a.band).empty();
                EXPECT_EQ(district, epi_config::counts_as_routine(a.epi, element, category))
                    << a.epi << " | " << element << " | " << category;
                counted += district;
                ++compared;
            }
    EXPECT_EQ(compared, 44);  // the catch-up line with all eight, every other line with its six bands
    EXPECT_EQ(counted, 2 * 5);  // fixed and outreach of the antigen's band, its routine line only
}
