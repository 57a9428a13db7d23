#pragma once
// The small deployment the EPI report's section tests share: two districts,
// five health areas and twelve facilities, a parsed cache made by the import
// from small exports (2025Q1 to 2026Q1), models made by the model build and
// denominators by the microplan loader from a workbook written where the
// program looks for it.
//
//   Dunor   AS Alpha (CSI Alpha, CSI Beta), AS Beta ("CSI Nord | Est", CSI
//           Delta), AS Gamma (CSI Epsilon, CSI Zeta)
//   Hollin  AS Maro (CSB Maro, CSB Rive, CSB Pont), AS Lac (CSI Lac, CSI Sud,
//           CSI Ouest)
//
// What the rows plant, period by period:
//   2026Q1  Dunor as the reference grids show it (its March carries BCG
//           only). Hollin's March is blank; AS Maro gives 18 Penta 1, AS Lac
//           40 Penta 1 and 50 Penta 3.
//   2025Q1  AS Maro 17 Penta 1; AS Lac 40 Penta 1 and 40 Penta 3.
//   2025Q2  AS Maro BCG and 4 Penta 3, no Penta 1; AS Lac 0 Penta 1 and 5
//           Penta 3.
//   2025Q3, 2025Q4: every facility a few doses of each antigen a month.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"
#include "office/xlsx_writer.hpp"

namespace corvane::testing::epi::report {

inline constexpr const char* PENTA3 = "elPenta3001";
inline constexpr const char* RTSS1 = "elRtss10001";
inline constexpr const char* RTSS2 = "elRtss20001";
inline constexpr const char* RTSS4 = "elRtss40001";
inline constexpr const char* SESS_FIX = "elSessFix01";
inline constexpr const char* SESS_OUT = "elSessOut01";
inline constexpr const char* TALK_FIX = "elTalkFix01";
inline constexpr const char* TALK_OUT = "elTalkOut01";
inline constexpr const char* PLANNED = "coPlanif001";
inline constexpr const char* DONE = "coRealis001";
inline constexpr const char* REACHED = "coSensib001";
// Dunor's six facilities: AS Alpha (F1, F2), AS Beta (F3, F4), AS Gamma (F5, F6).
inline constexpr const char* F1 = "fAlpha00001";
inline constexpr const char* F2 = "fBeta000001";
inline constexpr const char* F3 = "fBar0000001";  // "CSI Nord | Est"
inline constexpr const char* F4 = "fDelta00001";
inline constexpr const char* F5 = "fEps0000001";
inline constexpr const char* F6 = "fZeta000001";
// Hollin's six: AS Maro (F7, F8, F9), AS Lac (F10, F11, F12).
inline constexpr const char* F7 = "fMaro000001";
inline constexpr const char* F8 = "fRive000001";
inline constexpr const char* F9 = "fPont000001";
inline constexpr const char* F10 = "fLac0000001";
inline constexpr const char* F11 = "fSud0000001";
inline constexpr const char* F12 = "fOuest00001";

inline std::string value_line(const char* element, const std::string& month, const char* unit, const char* combo,
                              int value) {
    return std::string(element) + "," + month + "," + unit + "," + combo + ",," + std::to_string(value) +
           ",,,,false,false\n";
}
inline std::string rate_line(const std::string& metric, const std::string& month, const char* unit, int value) {
    return "dsRMA." + metric + "," + month + "," + unit + ",," + std::to_string(value) + "\n";
}

// Compares a text with the golden file of that name in this folder's
// golden/; CORVANE_UPDATE_GOLDEN=1 rewrites the file instead.
inline void expect_golden(const std::string& text, const std::string& name) {
    const std::filesystem::path file = source_dir() / "tests/legacy/epi_report/golden" / name;
    if (base::env_text("CORVANE_UPDATE_GOLDEN") == "1") base::write_file_atomic(file, text);
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(base::read_file(file), text) << name;
}

// A row of a workbook sheet.
using office::XlsxRow;
inline office::XlsxValue text_cell(const char* text) { return std::string(text); }
inline office::XlsxValue number_cell(double v) { return v; }

class EpiReportDeployment : public IngestDeployment {
protected:
    void write_metadata() override {
        const auto m = res() / "metadata";
        put(m / "all_dataelements.json", R"J([
 {"id": "elPenta1001", "name": "RMA2024_4.2_34. Penta 1 (0-11 mois)"},
 {"id": "elPenta3001", "name": "RMA2024_4.2_36. Penta 3 (0-11 mois)"},
 {"id": "elBCG000001", "name": "RMA2024_4.2_23. BCG (0-11 mois)"},
 {"id": "elRtss10001", "name": "RMA2024_4.2_31. Vaccin antipaludique 1 (0-11 mois)"},
 {"id": "elRtss20001", "name": "RMA2024_4.2_32. Vaccin antipaludique 2 (0-11 mois)"},
 {"id": "elRtss40001", "name": "RMA2026_4.3_59. Vaccin antipaludique 4 (24-35 mois)"},
 {"id": "elSessFix01", "name": "RMA2024_4.1_1. Nombre de s\u00e9ances de vaccination en strat\u00e9gie fixe"},
 {"id": "elSessOut01", "name": "RMA2024_4.1_2. Nombre de s\u00e9ances de vaccination en strat\u00e9gie avanc\u00e9e"},
 {"id": "elTalkFix01", "name": "RMA2024_4.1_3. Nombre de causeries en strat\u00e9gie fixe"},
 {"id": "elTalkOut01", "name": "RMA2024_4.1_4. Nombre de causeries en strat\u00e9gie avanc\u00e9e"}
])J");
        put(m / "meta_bundle.json", R"J({"categoryOptionCombos": [
 {"id": "coFixe00001", "name": "Fixe"}, {"id": "coPlanif001", "name": "Planifi\u00e9es"},
 {"id": "coRealis001", "name": "R\u00e9alis\u00e9es"}, {"id": "coSensib001", "name": "Personnes sensibilis\u00e9es"}
]})J");
        put(m / "orgunit_tree_LM.json", R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2},
 {"id": "dDunor00001", "name": "District Dunor", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "dHollin0001", "name": "District Hollin", "level": 3, "parent": {"id": "BxcwVS7acCS"}},
 {"id": "aAlpha00001", "name": "AS Alpha", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aBeta000001", "name": "AS Beta", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aGamma00001", "name": "AS Gamma", "level": 4, "parent": {"id": "dDunor00001"}},
 {"id": "aMaro000001", "name": "AS Maro", "level": 4, "parent": {"id": "dHollin0001"}},
 {"id": "aLac0000001", "name": "AS Lac", "level": 4, "parent": {"id": "dHollin0001"}},
 {"id": "fAlpha00001", "name": "CSI Alpha", "level": 5, "parent": {"id": "aAlpha00001"}},
 {"id": "fBeta000001", "name": "CSI Beta", "level": 5, "parent": {"id": "aAlpha00001"}},
 {"id": "fBar0000001", "name": "CSI Nord | Est", "level": 5, "parent": {"id": "aBeta000001"}},
 {"id": "fDelta00001", "name": "CSI Delta", "level": 5, "parent": {"id": "aBeta000001"}},
 {"id": "fEps0000001", "name": "CSI Epsilon", "level": 5, "parent": {"id": "aGamma00001"}},
 {"id": "fZeta000001", "name": "CSI Zeta", "level": 5, "parent": {"id": "aGamma00001"}},
 {"id": "fMaro000001", "name": "CSB Maro", "level": 5, "parent": {"id": "aMaro000001"}},
 {"id": "fRive000001", "name": "CSB Rive", "level": 5, "parent": {"id": "aMaro000001"}},
 {"id": "fPont000001", "name": "CSB Pont", "level": 5, "parent": {"id": "aMaro000001"}},
 {"id": "fLac0000001", "name": "CSI Lac", "level": 5, "parent": {"id": "aLac0000001"}},
 {"id": "fSud0000001", "name": "CSI Sud", "level": 5, "parent": {"id": "aLac0000001"}},
 {"id": "fOuest00001", "name": "CSI Ouest", "level": 5, "parent": {"id": "aLac0000001"}}
])J");
    }

    // Dunor's 2026Q1 value rows: January and February carry Penta 1; in
    // March only BCG and activities were recorded. CSI Zeta reported in
    // January alone.
    static std::string dunor_quarter_values() {
        std::string values;
        const char* facilities[] = {F1, F2, F3, F4, F5, F6};
        const int penta1[6][2] = {{40, 42}, {20, 8}, {15, 16}, {0, 0}, {30, 31}, {12, -1}};
        for (int f = 0; f < 6; ++f)
            for (int m = 0; m < 2; ++m)
                if (penta1[f][m] >= 0)
                    values += value_line(PENTA1, m == 0 ? "202601" : "202602", facilities[f], FIXE, penta1[f][m]);
        for (int f = 0; f < 5; ++f) values += value_line(BCG, "202603", facilities[f], FIXE, 10 + f);
        values += value_line(PENTA3, "202601", F1, FIXE, 35) + value_line(PENTA3, "202602", F5, FIXE, 25);
        values += value_line(RTSS1, "202601", F1, FIXE, 9) + value_line(RTSS1, "202602", F3, FIXE, 6) +
                  value_line(RTSS2, "202602", F3, FIXE, 5) + value_line(RTSS4, "202603", F5, FIXE, 3);
        values += value_line(SESS_FIX, "202601", F1, PLANNED, 4) + value_line(SESS_FIX, "202601", F1, DONE, 4) +
                  value_line(SESS_FIX, "202602", F1, PLANNED, 4) + value_line(SESS_FIX, "202602", F1, DONE, 3) +
                  value_line(SESS_OUT, "202601", F1, PLANNED, 2) + value_line(SESS_OUT, "202601", F1, DONE, 1) +
                  value_line(SESS_FIX, "202603", F3, PLANNED, 10) + value_line(SESS_FIX, "202603", F3, DONE, 9) +
                  value_line(SESS_OUT, "202603", F5, DONE, 2);
        values += value_line(TALK_FIX, "202601", F1, DONE, 3) + value_line(TALK_FIX, "202601", F1, REACHED, 60) +
                  value_line(TALK_OUT, "202602", F3, DONE, 2) + value_line(TALK_OUT, "202602", F3, REACHED, 1234);
        return values;
    }
    // Dunor's 2026Q1 reporting rates.
    static std::string dunor_quarter_rates() {
        std::string rates;
        for (const char* f : {F1, F2, F3, F4, F5, F6})
            for (const char* month : {"202601", "202602", "202603"}) rates += rate_line("EXPECTED_REPORTS", month, f, 1);
        rates += rate_line("ACTUAL_REPORTS_ON_TIME", "202601", F1, 1) +
                 rate_line("ACTUAL_REPORTS_ON_TIME", "202602", F1, 1) +
                 rate_line("ACTUAL_REPORTS_ON_TIME", "202603", F1, 1) +
                 rate_line("ACTUAL_REPORTS_ON_TIME", "202601", F3, 1) +
                 rate_line("ACTUAL_REPORTS_ON_TIME", "202601", F6, 1);
        return rates;
    }
    // The rows of the other periods and of Hollin (see the header).
    static std::string earlier_and_hollin_values() {
        std::string values;
        const auto put_month = [&](const char* element, const char* month, const char* unit, int value) {
            values += value_line(element, month, unit, FIXE, value);
        };
        // 2026Q1: Hollin's March blank.
        put_month(PENTA1, "202601", F7, 6);
        put_month(PENTA1, "202602", F7, 6);
        put_month(PENTA1, "202601", F8, 6);
        put_month(PENTA1, "202601", F10, 20);
        put_month(PENTA1, "202602", F10, 20);
        put_month(PENTA3, "202601", F10, 25);
        put_month(PENTA3, "202602", F10, 25);
        put_month(BCG, "202602", F11, 4);
        // 2025Q1.
        for (const auto& [month, maro] : {std::pair{"202501", 6}, {"202502", 6}, {"202503", 5}})
            put_month(PENTA1, month, F7, maro);
        for (const auto& [month, p1, p3] : {std::tuple{"202501", 20, 15}, {"202502", 20, 15}, {"202503", 0, 10}}) {
            put_month(PENTA1, month, F10, p1);
            put_month(PENTA3, month, F10, p3);
        }
        // 2025Q2.
        for (const char* month : {"202504", "202505", "202506"}) {
            put_month(BCG, month, F7, 10);
            put_month(BCG, month, F10, 8);
        }
        put_month(PENTA3, "202505", F7, 4);
        put_month(PENTA1, "202504", F10, 0);
        put_month(PENTA3, "202504", F10, 5);
        // 2025Q1 to 2025Q4 in Dunor, and the second half of 2025 in Hollin.
        const char* dunor[] = {F1, F2, F3, F4, F5, F6};
        const char* hollin[] = {F7, F8, F9, F10, F11, F12};
        for (int m = 1; m <= 12; ++m) {
            const std::string month = "2025" + std::string(m < 10 ? "0" : "") + std::to_string(m);
            for (int f = 0; f < 6; ++f) {
                put_month(PENTA1, month.c_str(), dunor[f], 10 + f);
                put_month(PENTA3, month.c_str(), dunor[f], 9 + f);
                put_month(BCG, month.c_str(), dunor[f], 11 + f);
                if (m >= 7) {
                    put_month(PENTA1, month.c_str(), hollin[f], 5 + f);
                    put_month(PENTA3, month.c_str(), hollin[f], 4 + f);
                    put_month(BCG, month.c_str(), hollin[f], 6 + f);
                }
            }
        }
        return values;
    }

    // The cache of an import of these value and rate rows alone.
    std::shared_ptr<ingest::Cache> import(const std::string& values, const std::string& rates) {
        std::filesystem::remove(cache());
        std::vector<std::filesystem::path> files{file("LM_rows.csv", export_of(values))};
        if (!rates.empty()) files.push_back(file("rates_rows.csv", "dx,period,orgunit,district,value\n" + rates));
        ingest::import_paths(files, false);
        return std::make_shared<ingest::Cache>(ingest::load_parsed());
    }
    // Dunor's 2026Q1 alone, as the reference grids read it.
    std::shared_ptr<ingest::Cache> import_quarter() { return import(dunor_quarter_values(), dunor_quarter_rates()); }
    // Every period and both districts.
    std::shared_ptr<ingest::Cache> import_all() {
        return import(dunor_quarter_values() + earlier_and_hollin_values(), dunor_quarter_rates());
    }

    // The microplan workbook (sheets "HD TARGETS" and "HA TARGETS") where the
    // loader looks for it; each area row is (district label, area label,
    // surviving infants or an empty cell).
    void workbook(const std::vector<XlsxRow>& areas) {
        office::XlsxWorkbook book;
        auto& hd = book.active();
        hd.set_title("HD TARGETS");
        hd.append({text_cell("Region"), text_cell("District sanitaire"), text_cell("Population totale estimee"),
                   text_cell("0_11_mois estimees")});
        hd.append({text_cell("LM"), text_cell("District Dunor"), number_cell(30000), number_cell(1080)});
        hd.append({text_cell("LM"), text_cell("District Hollin"), number_cell(20000), number_cell(760)});
        auto& ha = book.add_sheet("HA TARGETS");
        ha.append({text_cell("Region"), text_cell("District"), text_cell("Aire"), text_cell("0_11_mois estimees")});
        for (const auto& row : areas) {
            XlsxRow full{text_cell("LM")};
            full.insert(full.end(), row.begin(), row.end());
            ha.append(full);
        }
        const auto where = res() / "references" / "microplan_targets_2026.xlsx";
        std::filesystem::create_directories(where.parent_path());
        book.save(where);
    }
    // The usual workbook: every area of the tree with an annual target, AS
    // Gamma spelt otherwise, and one Dunor area the tree does not hold.
    void usual_workbook() {
        workbook({{text_cell("District Dunor"), text_cell("AS Alpha"), number_cell(480)},
                  {text_cell("District Dunor"), text_cell("AS Beta"), number_cell(240)},
                  {text_cell("District Dunor"), text_cell("AS GAMMA-"), number_cell(360)},
                  {text_cell("District Dunor"), text_cell("AS Dunor Nord"), number_cell(120)},
                  {text_cell("District Hollin"), text_cell("AS Maro"), number_cell(48)},
                  {text_cell("District Hollin"), text_cell("AS Lac"), number_cell(600)}});
    }
};

}  // namespace corvane::testing::epi::report
