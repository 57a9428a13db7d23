// The vocabulary the EPI sections share, the title line, and the
// same-contact groups with the search for the widest gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "support/support.hpp"

namespace voc = corvane::legacy::epi_report::epi_vocabulary;
namespace contacts = corvane::legacy::epi_report::epi_contacts;
namespace config = corvane::legacy::epi_report::epi_config;
namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace periods = corvane::legacy::epi_report::periods;
namespace i18n = corvane::legacy::epi_report::i18n;
namespace ctxns = corvane::legacy::epi_report::report_context;

namespace {

using Lang = corvane::testing::epi::ReportLanguage;

// The model, language and context live only for this call. The guard sets English again when the
// function returns, so a caller that compares the result does so with English in force, whatever
// language it asked for.
std::vector<std::string> title(const std::string& scope, const std::string& period, const char* lang) {
    const epi_data::Model model(scope, period, periods::months_for(period));
    // The language is given twice, in the shared i18n setting here and in the context's own field,
    // and both must agree for the title to be in one language.
    Lang active(lang);
    return voc::title_block(corvane::testing::epi::context_of(model, nullptr, lang));
}

}  // namespace

TEST(EpiVocabulary, Labels) {
    EXPECT_EQ(voc::label_of("YF"), "Yellow fever");
    {
        // The one label made of words is French in a French report.
        Lang fr("fr");
        EXPECT_EQ(voc::label_of("YF"), "Fi\u00e8vre jaune");
        EXPECT_EQ(voc::label_of("MR1"), "MR 1");
    }
    // The French guard ended with its block, so the labels from here on are read in English again.
    EXPECT_EQ(voc::label_of("Td3"), "Td 3");
    EXPECT_EQ(voc::label_of("RTSS4"), "Malaria 4");
    EXPECT_EQ(voc::label_of("HPV_girls"), "HPV girls");
    // A code without a label comes back exactly as given, even an empty one, so a caller gets a
    // text to print and not an error.
    EXPECT_EQ(voc::label_of("penta1"), "penta1");
    EXPECT_EQ(voc::label_of("Nope"), "Nope");
    EXPECT_EQ(voc::label_of(""), "");
}

TEST(EpiVocabulary, DoseOrderAndLabels) {
    EXPECT_EQ(voc::DOSE_ORDER.size(), 20u);
    // The last three places are fixed by hand because YF stands between the two MR doses; sorting
    // by name would part them differently.
    EXPECT_EQ(voc::DOSE_ORDER[17], "MR1");
    EXPECT_EQ(voc::DOSE_ORDER[18], "YF");
    EXPECT_EQ(voc::DOSE_ORDER[19], "MR2");
    for (const auto code : voc::DOSE_ORDER) {
        EXPECT_FALSE(code.starts_with("RTSS") || code.starts_with("HPV") || code.starts_with("Td")) << code;
    }
    // The labels hold DOSE_ORDER first, in its order, then every other code.
    for (std::size_t i = 0; i < voc::DOSE_ORDER.size(); ++i) EXPECT_EQ(voc::DOSE_LABELS[i].first, voc::DOSE_ORDER[i]);
    // These codes are kept out of DOSE_ORDER but still need a label. An unknown code comes back
    // unchanged, so a result that differs from the code proves that a label exists.
    for (const char* code : {"RTSS1", "RTSS2", "RTSS3", "RTSS4", "HPV_girls", "HPV_boys", "Td1", "Td5"})
        EXPECT_NE(voc::label_of(code), code);
    EXPECT_EQ(voc::DATASET_LABELS[0].first, "uMHYwNtFfLy");
    EXPECT_EQ(voc::DATASET_LABELS[3], (std::pair<std::string_view, std::string_view>{"ID0UyBC3Cs9", "GAS-PEV"}));
    EXPECT_EQ(voc::OBJECTIVE, 90.0);
    EXPECT_EQ(voc::ACTIVITY_HEADER_EN[3], "Realisation rate");
    EXPECT_EQ(voc::ACTIVITY_HEADER_FR[4], "Personnes sensibilis\u00e9es");
}

TEST(EpiVocabulary, TitleBlock) {
    // The region keyword is matched in any letter case and replaced by the region's name, which
    // differs by language: LOWMARCH in English, BASMARCHE in French.
    for (const char* region : {"REGION", "region", "rEgIoN"}) {
        EXPECT_EQ(title(region, "202601", "en"),
                  (std::vector<std::string>{"# EPI DATA REVIEW REPORT \u2014 LOWMARCH REGION \u2014 JANUARY 2026", ""}));
        EXPECT_EQ(title(region, "202601", "fr"),
                  (std::vector<std::string>{
                      "# RAPPORT DE REVUE DES DONN\u00c9ES PEV \u2014 R\u00c9GION DU BASMARCHE \u2014 JANVIER 2026",
                      ""}));
    }
    // Any scope used here other than the region keyword is taken as a district name and gets the
    // district wording around it. The empty second string is the blank line that follows the
    // Markdown heading.
    EXPECT_EQ(title("dunor", "202602", "en"),
              (std::vector<std::string>{"# EPI DATA REVIEW REPORT \u2014 DUNOR HEALTH DISTRICT \u2014 FEBRUARY 2026", ""}));
    // Accents upper-cased, in both languages: "février" and "Évreux" ("de"
    // elided before it).
    EXPECT_EQ(title("\u00c9vreux-l\u00e8s-Bains", "202602", "fr"),
              (std::vector<std::string>{"# RAPPORT DE REVUE DES DONN\u00c9ES PEV \u2014 DISTRICT DE SANT\u00c9 D'"
                                        "\u00c9VREUX-L\u00c8S-BAINS \u2014 F\u00c9VRIER 2026",
                                        ""}));
    // A period may be a quarter as well as a month: 2026Q1 reads QUARTER 1 2026, where 202602
    // reads FEBRUARY 2026.
    EXPECT_EQ(title("\u00e9vreux", "2026Q1", "en")[0],
              "# EPI DATA REVIEW REPORT \u2014 \u00c9VREUX HEALTH DISTRICT \u2014 QUARTER 1 2026");
}

TEST(EpiVocabulary, AllDistrictsReadAfresh) {
    corvane::testing::TempDir tmp;
    // The folders are a setting shared by the whole process. They are kept here and put back at
    // the end, since later tests must not look into this test's temporary folder.
    const auto saved = config::folders();
    config::set_folders(config::folders_for(tmp.path() / "program", tmp.path() / "epi"));
    // This path comes from the folders in force, so it must be worked out after set_folders.
    const auto file = config::folders().HERE / "orgunits_2026.json";
    std::filesystem::create_directories(file.parent_path());
    corvane::base::write_file_atomic(file, R"({"REGION": "R0", "Dunor": "D1", "Hollin": "D2"})");
    auto districts = voc::_all_districts();
    // The file holds three entries and two come back: REGION is not a district and is left out.
    ASSERT_EQ(districts.size(), 2u);
    EXPECT_EQ(districts.begin()->first, "Dunor");
    EXPECT_EQ(districts.at("Hollin"), "D2");
    // The same path is written again with other names. A list remembered from the first read would
    // still hold Dunor and Hollin.
    corvane::base::write_file_atomic(file, R"({"REGION": "R0", "Mirebank": "D3"})");
    districts = voc::_all_districts();
    ASSERT_EQ(districts.size(), 1u);
    EXPECT_EQ(districts.at("Mirebank"), "D3");
    config::set_folders(saved);
}

TEST(EpiContacts, Groups) {
    {
        Lang en("en");
        // The groups are built by a call, in the language in force at that moment, so the guard
        // has to stand before it. Guards must not be nested: the end of an inner one sets English,
        // not the outer language.
        const auto groups = contacts::SAME_CONTACT();
        ASSERT_EQ(groups.size(), 5u);
        EXPECT_EQ(groups[0], (contacts::ContactGroup{"At birth", "birth", {"BCG", "OPV0"}}));
        EXPECT_EQ(groups[1].label, "6 weeks");
        // The label stands alone, while the phrase is the form that fits into a sentence, as
        // contact_correction uses it below.
        EXPECT_EQ(groups[1].phrase, "6-week");
        EXPECT_EQ(groups[3].antigens, (std::vector<std::string>{"Penta3", "PCV3", "OPV3", "IPV1"}));
        EXPECT_EQ(groups[4], (contacts::ContactGroup{"9 months", "9-month", {"MR1", "YF"}}));
    }
    // A French report written after an English one reads its own texts.
    Lang fr("fr");
    const auto groups = contacts::SAME_CONTACT();
    EXPECT_EQ(groups[0].label, "\u00c0 la naissance");
    EXPECT_EQ(groups[1].label, "6 semaines");
    EXPECT_EQ(groups[1].phrase, "de 6 semaines");
    EXPECT_EQ(groups[4].phrase, "de 9 mois");
    for (const auto& g : groups)
        for (const char* none : {"HepB0", "Rota3", "IPV2", "MR2"})
            EXPECT_EQ(std::count(g.antigens.begin(), g.antigens.end(), none), 0);
    EXPECT_EQ(contacts::CONSISTENCY_LIMIT, 10.0);
    EXPECT_EQ(contacts::FACILITY_TABLE_LIMIT, 60);
}

// For each unit the spread is the highest count less the lowest, as a percentage of the highest.
// Only non-zero counts take part, and at least two are needed. The gap holds the unit, spread, low
// and high codes, their counts, and the unit's place in the list.
TEST(EpiContacts, WidestUnit) {
    using Counts = std::map<std::string, std::map<std::string, std::optional<double>>>;
    const std::vector<std::string> six = {"Penta1", "PCV1", "OPV1", "Rota1"};
    const auto widest = [&](const std::vector<std::string>& units, const Counts& counts,
                            const std::vector<std::string>& antigens) {
        return contacts::widest_unit(
            units,
            [&](const std::string& unit, const std::string& code) -> std::optional<double> {
                // An unknown unit, a code the unit lacks and a count stored as absent all reach
                // the search as the same empty value.
                const auto u = counts.find(unit);
                if (u == counts.end()) return std::nullopt;
                const auto c = u->second.find(code);
                return c == u->second.end() ? std::nullopt : c->second;
            },
            antigens);
    };
    EXPECT_EQ(widest({}, {}, six), std::nullopt);
    // All absent or zero, or a single non-zero count: no part.
    const Counts thin = {{"A", {{"Penta1", 0.0}, {"PCV1", std::nullopt}}}, {"B", {{"Penta1", 12.0}, {"PCV1", 0.0}}}};
    // B has 12 and 0. Were zero taken as a count, its spread would be 100 and B would win.
    EXPECT_EQ(widest({"A", "B", "C"}, thin, six), std::nullopt);
    // 100, 100, 90: high the first code, low the third, spread 10.
    const Counts one = {{"A", {{"Penta1", 100.0}, {"PCV1", 100.0}, {"OPV1", 90.0}}}};
    // (100 - 90) / 100 gives 10. Rota1 has no count and is passed over.
    EXPECT_EQ(widest({"A"}, one, six),
              (contacts::ContactGap{"A", 10.0, "OPV1", "Penta1", 90.0, 100.0, 0}));
    // Equal lowest counts: the earlier code; equal spreads: the earlier unit.
    const Counts ties = {{"X", {{"Penta1", 50.0}, {"PCV1", 40.0}, {"OPV1", 40.0}}},
                         {"Y", {{"Penta1", 10.0}, {"PCV1", 8.0}}},
                         {"Z", {{"Penta1", 20.0}, {"PCV1", 16.0}, {"Rota1", 20.0}}}};
    // All three spreads are 20: Z (20 - 16) / 20, X (50 - 40) / 50, Y (10 - 8) / 10. Z wins by its
    // place in the list of units, although the map sorts it last.
    EXPECT_EQ(widest({"Z", "X", "Y"}, ties, six),
              (contacts::ContactGap{"Z", 20.0, "PCV1", "Penta1", 16.0, 20.0, 0}));
    EXPECT_EQ(widest({"Y", "Z"}, ties, six), (contacts::ContactGap{"Y", 20.0, "PCV1", "Penta1", 8.0, 10.0, 0}));
    const auto wider = widest({"Y", "X"}, ties, six);
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->unit, "Y");
    EXPECT_EQ(wider->index, 0);
    // All equal: spread 0, both the first code.
    const Counts level = {{"A", {{"MR1", 7.0}, {"YF", 7.0}}}};
    // N has no counts but still takes up place 0, so A's index is 1. A spread of 0 is a result,
    // unlike an empty one.
    EXPECT_EQ(widest({"N", "A"}, level, {"MR1", "YF"}), (contacts::ContactGap{"A", 0.0, "MR1", "MR1", 7.0, 7.0, 1}));
    // A later, wider unit wins and keeps its own index.
    const Counts later = {{"A", {{"MR1", 7.0}, {"YF", 7.0}}}, {"B", {{"MR1", 10.0}, {"YF", 5.0}}}};
    // A's spread is 0 and B's is (10 - 5) / 10, or 50.
    EXPECT_EQ(widest({"A", "B"}, later, {"MR1", "YF"}),
              (contacts::ContactGap{"B", 50.0, "YF", "MR1", 5.0, 10.0, 1}));
}

TEST(EpiContacts, Correction) {
    // The arguments go in as they are, the antigen twice. The text begins in lower case and has no
    // final full stop, which leaves both to the sentence around it.
    const std::string text = contacts::contact_correction("6-week", "PCV 1");
    EXPECT_EQ(text,
              "open the tally and register for the 6-week contact. Where PCV 1 was given and not recorded, enter those "
              "doses. Where PCV 1 was out of stock or not offered, record that and plan the missed doses");
}
