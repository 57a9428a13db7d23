// The EPI configuration's classifiers: antigen doses, the routine-dose rule,
// activities, defaulters, the cold chain, adverse events and stock.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "legacy/epi_report/config/config.hpp"

namespace config = corvane::legacy::epi_report::epi_config;
using Opt = std::optional<std::string>;

namespace {

// An absent text stays absent and does not become an empty one, since the classifiers are tested
// with both. The view points into `text`, so the string has to outlive the call that uses it; here
// it lives in the case tables.
std::optional<std::string_view> view(const Opt& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

}  // namespace

TEST(EpiIndicator, EveryKeyInItsOrder) {
    const auto& table = config::INDICATOR_PATTERNS();
    ASSERT_EQ(table.size(), 31u);
    ASSERT_EQ(config::COMPILED_PATTERNS().size(), 31u);
    // Keys are pinned by position, so moving one is noticed even when the size stays at 31.
    EXPECT_EQ(table.front().first, "BCG");
    EXPECT_EQ(table[11].first, "Penta1");
    EXPECT_EQ(table[22].first, "MR2");
    EXPECT_EQ(table.back().first, "Td5");
    // The compiled table must follow the pattern table index by index, not just hold the same
    // keys.
    for (std::size_t i = 0; i < table.size(); ++i) EXPECT_EQ(config::COMPILED_PATTERNS()[i].first, table[i].first);
}

TEST(EpiIndicator, Cases) {
    // The code has to begin the name: a leading space or a lower-case rma gives no key. 34 does
    // not match 340, yet 601 gives HPV_girls, so that code takes a further digit. After RMA2026 a
    // dot passes in place of the underscore, a hyphen does not. The key can differ from the label,
    // as with VAR and YF or RR2 and MR2.
    const std::pair<Opt, Opt> cases[] = {
        {"RMA2024_4.2_34. Penta 1", "Penta1"},
        {"RMA2024_4.2_340. Penta", std::nullopt},
        {" RMA2024_4.2_34. Penta 1", std::nullopt},
        {"rma2024_4.2_34. Penta 1", std::nullopt},
        {"RMA2024_4.2_23. BCG", "BCG"},
        {"RMA2024_4.2_44. VAR", "YF"},
        {"RMA2024_4.3_51. RR2", "MR2"},
        {"RMA2026_4.3_59. RTS,S 4", "RTSS4"},
        {"RMA2026_4.5_64 Td1", "Td1"},
        {"RMA2026.4.5_64 Td1", "Td1"},
        {"RMA2026-4.5_64 Td1", std::nullopt},
        {"RMA2026_4.5_68. Td5", "Td5"},
        {"RMA2026_4.4_601 HPV", "HPV_girls"},
        {"RMA2026_4.4_61. HPV garçons", "HPV_boys"},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"RMA2024_4.1_1. Séances", std::nullopt},
    };
    for (const auto& [name, key] : cases) EXPECT_EQ(config::indicator_for(view(name)), key) << name.value_or("<absent>");
}

TEST(EpiAgeBand, Cases) {
    using Band = std::optional<config::AgeBand>;
    // The band is searched for anywhere in the text and the first one wins. Hyphen, en dash, em
    // dash, à, a and to can separate the bounds, and the unit must be mois, in either case. A
    // bound has at most two digits: in 100-11 mois the match starts after the 1, at 00, and gives
    // {0, 11}. Reversed bounds are returned as written, so 23-12 stays {23, 12}.
    const std::pair<Opt, Band> cases[] = {
        {"0-11 mois", config::AgeBand{0, 11}},
        {"Fixe, 0 à 11 mois", config::AgeBand{0, 11}},
        {"0 to 11 mois", config::AgeBand{0, 11}},
        {"0–11mois", config::AgeBand{0, 11}},
        {"0 — 11 MOIS", config::AgeBand{0, 11}},
        {"0a11 mois", config::AgeBand{0, 11}},
        {"(12-23 mois)", config::AgeBand{12, 23}},
        {"12-23 months", std::nullopt},
        {"0-11 mois et 12-23 mois", config::AgeBand{0, 11}},
        {"23-12 mois", config::AgeBand{23, 12}},
        {"100-11 mois", config::AgeBand{0, 11}},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [text, band] : cases) EXPECT_EQ(config::age_band(view(text)), band) << text.value_or("<absent>");
}

// A nomadic category rules a dose out whatever the key. HPV then needs fixe in the element name
// and a category equal to default apart from case, so a trailing space already fails it. Td looks
// for the mode in the category and ignores the band, which is why Fixe, 12-23 mois counts. The
// banded keys need an exact match: {12, 23} for MR2, {24, 35} for RTSS4 and {0, 11} for the others
// tried here.
TEST(EpiRoutine, Cases) {
    struct Case {
        const char* indicator;
        Opt element;
        Opt category;
        bool counts;
        const char* why;
    };
    // The category is read before the element name. Penta1 with 0-11 in the name and 12-23 in the
    // category fails, because {12, 23} is found first; a bare Fixe holds no band, so the name's 0
    // à 11 counts. A catch-up mark in the name, such as (12-59 mois), refuses even a 0-11
    // category, except for MR2 and RTSS4. That mark needs a plain hyphen, whereas age_band also
    // reads an en dash.
    const std::vector<Case> cases{
        {"Penta1", "RMA2024_4.2_34. Penta 1", "Fixe, 0-11 mois", true, "its band in the category"},
        {"Penta1", "RMA2024_4.2_34. Penta 1", "Fixe, 12-23 mois", false, "another band"},
        {"Penta1", "RMA2024_4.2_34. Penta 1 0-11 mois", "12-23 mois", false, "the category is read first"},
        {"Penta1", "RMA2024_4.2_34. Penta 1 0 à 11 mois", "Fixe", true, "the band of the element name"},
        {"Penta1", "RMA2024_4.2_34. Penta 1", "Fixe", false, "no band at all"},
        {"Penta1", "RMA2024_4.2_34. Penta 1", "Nomade, 0-11 mois", false, "nomadic"},
        {"Penta1", "RMA2024_4.2_34. Penta 1 (Vulnérables)", "0-11 mois", false, "vulnerable"},
        {"Penta1", "RMA2024_4.2_34. Penta 1 VULNERAB", "0-11 mois", false, "vulnerable in capitals"},
        {"Penta3", "RMA2024_4.2_36. Penta 3 (12-59 mois)", "0-11 mois", false, "catch-up in the name"},
        {"Penta3", "RMA2024_4.2_36. Penta 3 (12-23 MOIS)", "0-11 mois", false, "catch-up, capitals"},
        {"Penta3", "RMA2024_4.2_36. Penta 3 (12–23 mois)", "0-11 mois", true, "an en dash is no catch-up mark"},
        {"MR2", "RMA2024_4.3_51. RR2 (12-23 mois)", "Fixe", true, "MR2 is exempt and takes 12-23"},
        {"MR2", "RMA2024_4.3_51. RR2", "0-11 mois", false, "MR2 only with 12-23"},
        {"RTSS4", "RMA2026_4.3_59. RTS,S 4 (24-35 mois)", "Fixe", true, "RTSS4 exempt, band 24-35"},
        {"RTSS4", "RMA2026_4.3_59. RTS,S 4", "24-35 mois", true, "RTSS4 in the category"},
        {"RTSS3", "RMA2024_4.2_33. RTS,S 3 (24-35 mois)", "0-11 mois", false, "RTSS3 is not exempt"},
        {"HPV_girls", "RMA2026_4.4_60 HPV filles Fixe", "default", true, "HPV fixed, default"},
        {"HPV_girls", "RMA2026_4.4_60 HPV filles fixe", "DEFAULT", true, "default in capitals"},
        {"HPV_girls", "RMA2026_4.4_60 HPV filles fixe", "default ", false, "anything added to default"},
        {"HPV_girls", "RMA2026_4.4_60 HPV filles fixe", "Fixe", false, "another category"},
        {"HPV_boys", "RMA2026_4.4_61 HPV garçons avancée", "default", false, "no fixe in the name"},
        {"HPV_girls", "RMA2026_4.4_60 HPV filles fixe", std::nullopt, false, "HPV, absent category"},
        {"Td2", "RMA2026_4.5_65 Td2", "Avancée", true, "Td outreach"},
        {"Td2", "RMA2026_4.5_65 Td2", "MOBILE", true, "Td mobile"},
        {"Td2", "RMA2026_4.5_65 Td2", "Fixe, 12-23 mois", true, "Td reads no band"},
        {"Td2", "RMA2026_4.5_65 Td2", "default", false, "Td default"},
        {"Td2", "RMA2026_4.5_65 Td2", "Fixe, nomade", false, "nomadic before the Td rule"},
        {"BCG", "RMA2024_4.2_23. BCG", "0-12 mois", false, "(0, 12) is no routine band"},
        {"BCG", "RMA2024_4.2_23. BCG", "1-11 mois", false, "(1, 11) is no routine band"},
        {"Unknown", "X", "0-11 mois", true, "a key outside the table is held to 0-11"},
        {"Penta1", std::nullopt, std::nullopt, false, "both names absent"},
        {"Td1", "", "", false, "both names empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(config::counts_as_routine(c.indicator, view(c.element), view(c.category)), c.counts) << c.why;
    // Name and category here carry both fixe and a 0-11 band, enough for a key such as Penta1 to
    // count, so its refusal comes from Nomade.
    for (const auto& [key, pattern] : config::INDICATOR_PATTERNS())
        EXPECT_FALSE(config::counts_as_routine(key, "RMA2024_4.2_34. 0-11 mois fixe", "Fixe, Nomade, 0-11 mois"))
            << key;
}

TEST(EpiTables, SizesAndOrder) {
    EXPECT_EQ(config::ACTIVITY_PATTERNS().size(), 10u);
    EXPECT_EQ(config::DEFAULTER_PATTERNS().size(), 12u);
    EXPECT_EQ(config::COLD_CHAIN_PATTERNS().size(), 8u);
    EXPECT_EQ(config::AEFI_PATTERNS().size(), 12u);
    // Each compiled table must be as long as its pattern table, so a new pattern changes two
    // counts in this test.
    EXPECT_EQ(config::COMPILED_ACTIVITY().size(), 10u);
    EXPECT_EQ(config::COMPILED_DEFAULTER().size(), 12u);
    EXPECT_EQ(config::COMPILED_COLD_CHAIN().size(), 8u);
    EXPECT_EQ(config::COMPILED_AEFI().size(), 12u);
    EXPECT_EQ(config::STOCK_VACCINES().size(), 13u);
    EXPECT_EQ(config::STOCK_MEASURES().size(), 7u);
    EXPECT_EQ(config::COLD_CHAIN_PATTERNS()[3].first, "cce_functional");
    // 13 is a gap in the numbering, not its end: stock_for reads 14 as Malaria.
    EXPECT_FALSE(config::STOCK_VACCINES().contains("13"));
}

TEST(EpiClassifiers, ElementCases) {
    using Fn = std::optional<std::string> (*)(std::optional<std::string_view>);
    struct Case {
        Fn fn;
        Opt name;
        Opt key;
    };
    // Where numbers share a beginning, the longer one must not fall to the shorter: 4.8_1 is BCG,
    // 4.8_10 is Td and 4.8_11 has no key. The defaulter code 4.1_6 of RMA2026 is looser and also
    // takes 61. Cold-chain names of the PEV_GAS_DS form carry no number and are told apart by
    // their words, with or without the accent in Température.
    const std::vector<Case> cases{
        {config::activity_for, "RMA2024_4.1_1. Séances fixes", "sessions_fixed"},
        {config::activity_for, "RMA2024_4.1_4. Causeries en avancée", "talks_outreach"},
        {config::activity_for, "RMA2026_4.1_18 Réunions villageoises", "village_meetings"},
        {config::activity_for, "RMA2026_4.1_17 Personnel vaccinateur", "vaccination_staff"},
        {config::activity_for, "RMA2024_4.1_10. x", std::nullopt},
        {config::defaulter_for, "RMA2024_4.1_5. Perdus de vue 0-11 mois", "lost_0_11"},
        {config::defaulter_for, "RMA2026_4.1_6 Récupérés 0-11 mois", "found_0_11"},
        {config::defaulter_for, "RMA2026_4.1_61 Récupérés", "found_0_11"},
        {config::defaulter_for, "RMA2026_4.1_16 Zéro dose récupérés 24-59", "zero_dose_found_24_59"},
        {config::defaulter_for, "RMA2026_4.1_12 Zéro dose récupérés 12-23", "zero_dose_found_12_23"},
        {config::defaulter_for, "RMA2024_4.1_13. Perdus de vue 24-59", "lost_24_59"},
        {config::cold_chain_for, "RMA2024_4.7_71 Nombre total de réfrigérateurs", "cce_total"},
        {config::cold_chain_for, "PEV_GAS_DS.Nombre total d'équipements", "cce_total"},
        {config::cold_chain_for, "PEV_GAS_DS.Nombre d'alarmes Basses", "alarms_low"},
        {config::cold_chain_for, "PEV_GAS_DS.Nombre d'alarmes Temp hautes", "alarms_high"},
        {config::cold_chain_for, "PEV_GAS_DS.Nombre d'équipements fonctionnels", "cce_functional"},
        {config::cold_chain_for, "PEV_GAS_DS.Température minimale", "temp_min"},
        {config::cold_chain_for, "PEV_GAS_DS.Temperature minimale", "temp_min"},
        {config::cold_chain_for, "PEV_GAS_DS.Température maximale", "temp_max"},
        {config::cold_chain_for, "RMA2024_4.7_78 Boîtes de sécurité détruites", "safety_boxes_destroyed"},
        {config::cold_chain_for, "PEV_GAS_DS.Stock", std::nullopt},
        {config::aefi_for, "RMA2024_4.8_1. MAPI BCG", "BCG"},
        {config::aefi_for, "RMA2024_4.8_10. MAPI Td", "Td"},
        {config::aefi_for, "RMA2024_4.8_12. MAPI HPV", "HPV"},
        {config::aefi_for, "RMA2024_4.8_11. MAPI", std::nullopt},
        {config::aefi_for, "RMA2026_4.8_14 MAPI Vitamine A", "VitaminA"},
        {config::aefi_for, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fn(view(c.name)), c.key) << c.name.value_or("<absent>");
}

TEST(EpiClassifiers, NoNameIsTwoKinds) {
    // A dose name, a stock name and the names above are each one kind only.
    const std::vector<std::string> names{
        "RMA2024_4.2_34. Penta 1",      "RMA2026_4.5_64 Td1",          "RMA2026_4.4_60 HPV",
        "RMA2024_7.3_4. Penta",         "RMA2024_7.3_10. MenA",        "RMA2024_4.1_1. Séances",
        "RMA2026_4.1_6 Récupérés",      "RMA2024_4.7_72 Fonctionnels", "RMA2024_4.8_2. MAPI Penta",
        "PEV_GAS_DS.Nombre d'alarmes Basses",
    };
    for (const auto& name : names) {
        // Counts the classifiers that accept the name. Asking for exactly 1 catches an overlap,
        // which gives 2 or more, and also a name that none of them knows, which gives 0.
        int kinds = 0;
        for (auto fn : {config::indicator_for, config::activity_for, config::defaulter_for, config::cold_chain_for,
                        config::aefi_for, config::stock_for})
            kinds += fn(name).has_value() ? 1 : 0;
        EXPECT_EQ(kinds, 1) << name;
    }
}

TEST(EpiClassifiers, CategoryCases) {
    using Fn = std::optional<std::string> (*)(std::optional<std::string_view>);
    struct Case {
        Fn fn;
        Opt category;
        Opt result;
    };
    // Case and accents do not matter, and the word may stand inside a longer text. Precedence
    // matters where meanings overlap: PLANIFIE et réalisé is planned, not done, and Non grave has
    // to be told from Grave, which it contains. The gap in Non grave may be missing or several
    // spaces wide, and a no-break space is accepted in Stock à la fin.
    const std::vector<Case> cases{
        {config::activity_state, "Planifié", "planned"},
        {config::activity_state, "PLANIFIE et réalisé", "planned"},
        {config::activity_state, "Réalisé", "done"},
        {config::activity_state, "realisé", "done"},
        {config::activity_state, "RÉALISÉ", "done"},
        {config::activity_state, "Sensibilisé", "reached"},
        {config::activity_state, "default", std::nullopt},
        {config::activity_state, "", std::nullopt},
        {config::activity_state, std::nullopt, std::nullopt},
        {config::aefi_severity, "Non grave", "mild"},
        {config::aefi_severity, "NON GRAVE", "mild"},
        {config::aefi_severity, "nongrave", "mild"},
        {config::aefi_severity, "Non   grave", "mild"},
        {config::aefi_severity, "Grave", "severe"},
        {config::aefi_severity, "default", std::nullopt},
        {config::aefi_severity, std::nullopt, std::nullopt},
        {config::stock_measure, "Stock au début", "opening"},
        {config::stock_measure, "STOCK AU DÉBUT", "opening"},
        {config::stock_measure, "stock au debut", "opening"},
        {config::stock_measure, "Quantité reçue", "received"},
        {config::stock_measure, "QUANTITE RECUE", "received"},
        {config::stock_measure, "Quantité consommée", "used"},
        {config::stock_measure, "Stock à la\u00a0fin", "closing"},
        {config::stock_measure, "Jours de rupture", "stockout_days"},
        {config::stock_measure, "Stock perdu", "lost"},
        {config::stock_measure, "Besoin mensuel", "ordered"},
        {config::stock_measure, "default", std::nullopt},
        {config::stock_measure, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fn(view(c.category)), c.result) << c.category.value_or("<absent>");
}

TEST(EpiStock, Vaccines) {
    // The number picks the vaccine: 7.3_4 gives Penta with no name after it. Spaces around the
    // number and a missing dot are accepted; a leading zero, a lower-case prefix, the unassigned
    // 13 or no number at all give nothing.
    const std::pair<Opt, Opt> cases[] = {
        {"RMA2024_7.3_4. Penta", "Penta"}, {"RMA2024_7.3_10. MenA", "MenA"}, {"RMA2024_7.3_13. X", std::nullopt},
        {"RMA2024_7.3_04. Penta", std::nullopt}, {"RMA2024_7.3_4", "Penta"}, {"RMA2024_7.3_ 14 .Palu", "Malaria"},
        {"rma2024_7.3_4. Penta", std::nullopt}, {"RMA2024_7.3_", std::nullopt}, {std::nullopt, std::nullopt},
        {"RMA2024_7.3_1. BCG", "BCG"}, {"RMA2024_7.3_12. HPV", "HPV"},
    };
    for (const auto& [name, vaccine] : cases) EXPECT_EQ(config::stock_for(view(name)), vaccine) << name.value_or("<absent>");
}
