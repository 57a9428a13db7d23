// The district report's outline: sections in order, the hand-filled
// tables, the key coverage rows, the month names, the line prefixes and
// the English/French twins registered when the program loads.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "base/regex.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/report_outline.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"

namespace halvern = corvane::legacy::halvern;
namespace i18n = corvane::legacy::halvern::i18n;
using corvane::base::Regex;

namespace {

// The report language is set through i18n::set_lang and outlasts a single test, so a test that
// switches to "fr" would change what TT and H2 return in whichever test runs next.
class HalvernOutline : public ::testing::Test {
protected:
    // gtest runs this even when an ASSERT has left the test body early, so tests may end in French
    // without resetting the language themselves.
    void TearDown() override { i18n::set_lang("en"); }
};

// The result depends on the last set_lang call: "19. BLOOD SAFETY" gives "## 19. SÉCURITÉ
// TRANSFUSIONNELLE" under "fr" and "## 19. BLOOD SAFETY" under "en".
std::string heading_line(std::string_view en) { return corvane::legacy::halvern::report::H2(en); }

}  // namespace

TEST_F(HalvernOutline, SectionsInReportOrderWithTheirBuilderKeys) {
    const char* keys[] = {"3.",  "4.",  "5.",  "6.",  "6b.", "7.",  "7b.", "8.",  "9.", "10.",
                          "11.", "12.", "13.", "14.", "15.", "16.", "17.", "18.", "19."};
    // Must be an ASSERT, because the loop below uses one index for both lists and a shorter
    // SECTIONS would be read past its end.
    ASSERT_EQ(halvern::SECTIONS.size(), std::size(keys));
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(halvern::section_key(halvern::SECTIONS[i].heading), keys[i]) << i;
        // Building the Regex is the check: a malformed pattern would throw here, under the same
        // flag the other section tests use.
        EXPECT_NO_THROW(Regex(halvern::SECTIONS[i].pattern, Regex::IGNORECASE)) << halvern::SECTIONS[i].heading;
    }
    // Position and section number differ because "6b." and "7b." take slots of their own: "6b."
    // sits at index 4, "7." at 5, and from "8." on the index is the number minus one, so "19." is
    // at 18.
    EXPECT_EQ(halvern::SECTIONS[4].heading, "6b. FAMILY PLANNING & CONTRACEPTION");
    EXPECT_EQ(halvern::SECTIONS[18].heading, "19. BLOOD SAFETY");
}

TEST_F(HalvernOutline, EverySectionHeadingInFrench) {
    const char* french[] = {
        "## 3. SOINS PRÉNATALS (CPN)",
        "## 4. ACCOUCHEMENTS ASSISTÉS",
        "## 5. SOINS POSTNATALS DE LA MÈRE",
        "## 6. SOINS POSTNATALS DU NOUVEAU-NÉ",
        "## 6b. PLANIFICATION FAMILIALE & CONTRACEPTION",
        "## 7. SANTÉ DE L'ENFANT & VACCINATION",
        "## 7b. CAMPAGNES DE SANTÉ SUPPLÉMENTAIRES",
        "## 8. PALUDISME",
        "## 9. VIH/SIDA",
        "## 10. TUBERCULOSE",
        "## 11. SURVEILLANCE ÉPIDÉMIOLOGIQUE HEBDOMADAIRE (MAPE)",
        "## 12. MALADIES NON TRANSMISSIBLES",
        "## 13. ENREGISTREMENT À L'ÉTAT CIVIL",
        "## 14. PRINCIPALES CAUSES DE CONSULTATION",
        "## 15. PRINCIPALES CAUSES D'HOSPITALISATION",
        "## 16. PRINCIPALES CAUSES DE DÉCÈS / MORTALITÉ",
        "## 17. COUVERTURE SANTÉ UNIVERSELLE (CSU)",
        "## 18. MÉDICAMENTS ESSENTIELS & INTRANTS",
        "## 19. SÉCURITÉ TRANSFUSIONNELLE",
    };
    // french[] is paired with SECTIONS by position, so a section added, removed or moved needs the
    // same change in that list.
    i18n::set_lang("fr");
    for (std::size_t i = 0; i < halvern::SECTIONS.size(); ++i)
        EXPECT_EQ(heading_line(halvern::SECTIONS[i].heading), french[i]);
    // A heading without a twin falls back to its English text and still gets the "## " prefix.
    EXPECT_EQ(heading_line("1. INTRODUCTION"), "## 1. INTRODUCTION");
    i18n::set_lang("en");
    for (const auto& s : halvern::SECTIONS) EXPECT_EQ(heading_line(s.heading), "## " + std::string(s.heading));
}

TEST_F(HalvernOutline, AllSeventyThreeTwinsRegisteredAtLoad) {
    // The set collapses repeated English texts, so the count below is of distinct keys, not of
    // table entries.
    std::set<std::string_view> keys;
    for (const auto& [en, fr] : halvern::HEADING_TWINS) {
        EXPECT_FALSE(en.empty());
        EXPECT_FALSE(fr.empty()) << en;
        keys.insert(en);
    }
    EXPECT_EQ(keys.size(), 73u);
    i18n::set_lang("fr");
    // Looking each entry up also exposes a repeated English text with two different French ones,
    // since TT can return only one of them.
    for (const auto& [en, fr] : halvern::HEADING_TWINS) EXPECT_EQ(i18n::TT(en), fr);
    i18n::set_lang("en");
    for (const auto& [en, fr] : halvern::HEADING_TWINS) EXPECT_EQ(i18n::TT(en), en);
}

TEST_F(HalvernOutline, UnregisteredOrRespelledTextsStayAsWritten) {
    i18n::set_lang("fr");
    // Lookup is by exact text. A change of case, a doubled blank, a trailing blank or a missing
    // blank before the last bar each miss the twin, and TT then hands the text back unchanged.
    for (const char* text : {"BCG", "Penta 3", "8. Malaria", "8.  MALARIA", "8. MALARIA ", "human resources",
                             "| Category | Count | Facilities|"})
        EXPECT_EQ(i18n::TT(text), text);
    // The blank before "%" is an ordinary space; "N°" carries the degree sign.
    EXPECT_EQ(i18n::TT("Below 90% target"), "En deçà de la cible de 90 %");
    EXPECT_EQ(i18n::TT("S/N"), "N°");
    EXPECT_EQ(i18n::TT("Human Resources"), "Ressources humaines");
}

TEST_F(HalvernOutline, ManualTablesAndTheirFrenchTwins) {
    // Guards the fixed indexes 0 and 1 used below.
    ASSERT_EQ(halvern::MANUAL_TABLES.size(), 2u);
    EXPECT_EQ(halvern::MANUAL_TABLES[0].heading, "21. PARTNERS");
    EXPECT_EQ(halvern::MANUAL_TABLES[1].heading, "22. INFRASTRUCTURAL DEVELOPMENT");
    i18n::set_lang("fr");
    for (const auto& table : halvern::MANUAL_TABLES) {
        EXPECT_EQ(table.empty_rows, 8);
        // TT returns its input when no twin exists, so a differing result proves that one is
        // registered. A column spelled the same in both languages would fail this check.
        EXPECT_NE(i18n::TT(table.heading), table.heading);
        EXPECT_NE(i18n::TT(table.intro), table.intro);
        for (auto column : table.columns) EXPECT_NE(i18n::TT(column), column) << column;
    }
    EXPECT_EQ(i18n::TT(halvern::MANUAL_TABLES[1].columns[3]), "État d'avancement");
}

TEST_F(HalvernOutline, CoverageRowsShareTheElementPatterns) {
    const auto& rows = halvern::COVERAGE_PAIRS;
    // Coverage rows and element regexes must hold the same pattern text, so that both pick the
    // same elements. Row 2 is the exception and is checked separately below.
    EXPECT_EQ(rows[0].pattern, halvern::ANC1_RX().pattern());
    EXPECT_EQ(rows[1].pattern, halvern::ANC4_RX().pattern());
    EXPECT_EQ(rows[3].pattern, halvern::BCG_RX().pattern());
    EXPECT_EQ(rows[4].pattern, halvern::PENTA3_RX().pattern());
    EXPECT_EQ(rows[5].pattern, halvern::MR1_RX().pattern());
    const std::string deliveries(rows[2].pattern);
    // Takes the last alternative of the deliveries pattern: "a|bc" would give "bc". Without a bar,
    // rfind returns npos, adding 1 wraps to 0, and the whole pattern is used.
    const std::string second = deliveries.substr(deliveries.rfind('|') + 1);
    // rfind with position 0 can only match at the start, so this is a "starts with" test: the
    // facility deliveries regex may go on after the shared text.
    EXPECT_EQ(halvern::DELIV_FAC_RX().pattern().rfind(second, 0), 0u) << second;
    EXPECT_EQ(rows[2].band, "Population_LiveBirths (Naissance vivante)");
    EXPECT_EQ(rows[5].band, "Population_0-11 mois");

    // Labels: four French twins, "BCG" and "Penta 3" stay.
    i18n::set_lang("fr");
    const char* french[] = {"CPN1 (1er contact)", "CPN4 (4e contact)", "Accouchements réalisés en formation", "BCG", "Penta 3",
                            "Rougeole/RR1"};
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(i18n::TT(rows[i].label), french[i]);
}

TEST_F(HalvernOutline, CoveragePatternsFindTheirLines) {
    struct Case {
        std::size_t row;
        const char* element;
        bool found;
    };
    // The wording around the indicator matters, not just its name: "vaccinés (Penta3)" is found by
    // row 4, while "vaccinés (BCG)" and "vaccinés (RR1)" are not found by rows 3 and 5. Row 2
    // takes "effectués" with or without accents and either form of apostrophe.
    const Case cases[] = {
        {0, "Nombre de femmes enceintes enregistrees en CPN1 (1er contact) au cours du mois", true},
        {0, "PALU_Nombre de femmes enceintes vues en CPN1 (1er contact) au cours du mois", true},
        {0, "Nombre de femmes enceintes vues en CPN4", false},
        {1, "Nombre de femmes enceintes vues en CPN 4", true},
        {2, "Nombre d'accouchements effectués dans la formation sanitaire", true},
        {2, "Nombre d'accouchements enregistres dans la formation sanitaire", true},
        {2, "Nombre total d’accouchements effectues dans la formation sanitaire", true},
        {2, "Nombre d'accouchements assistés en FOSA", false},
        {3, "Nombre d'enfants ayant reçu le vaccin BCG", true},
        {3, "Nombre d'enfants vaccinés (BCG)", false},
        {4, "Nombre d'enfants vaccinés (Penta3)", true},
        {5, "Nombre d'enfants ayant reçu la 1ère dose de vaccin contre la Rougeole-Rubéole (RR1)", true},
        {5, "Nombre d'enfants vaccinés (RR1)", false},
    };
    for (const auto& c : cases) {
        // contains searches anywhere in the name, which is why the "PALU_" prefix does not stop
        // row 0 from matching.
        const Regex rx(halvern::COVERAGE_PAIRS[c.row].pattern, Regex::IGNORECASE);
        EXPECT_EQ(rx.contains(c.element), c.found) << c.element;
    }
}

TEST_F(HalvernOutline, MonthTables) {
    // Slot 0 is an empty filler, so a month number from 1 to 12 indexes the tables directly.
    for (const auto* table : {&halvern::MONTH_ABBR, &halvern::MONTH_ABBR_FR, &halvern::MONTH_NAME_FR})
        EXPECT_EQ((*table)[0], "");
    // June and July need four letters in French, as both begin with "Jui"; code must not assume a
    // width of three.
    EXPECT_EQ(halvern::MONTH_ABBR_FR[6], "Juin");
    EXPECT_EQ(halvern::MONTH_ABBR_FR[7], "Juil");
    EXPECT_EQ(halvern::MONTH_ABBR_FR[8], "Aoû");
    EXPECT_EQ(halvern::MONTH_ABBR_FR[12], "Déc");
    EXPECT_EQ(halvern::MONTH_ABBR[9], "Sep");
    EXPECT_EQ(halvern::MONTH_NAME_FR[2], "février");
    EXPECT_EQ(halvern::MONTH_NAME_FR[8], "août");
    EXPECT_EQ(halvern::MONTH_NAME_FR[12], "décembre");
}

TEST_F(HalvernOutline, StaffAndFinancePrefixesCountCaseAndStartTheName) {
    struct Case {
        const Regex* rx;
        const char* element;
        bool found;
    };
    // Bound to references so that the cases can hold their addresses for the whole test.
    const Regex& staff = halvern::STAFF_RX();
    const Regex& finance = halvern::FINANCE_RX();
    // After the year, staff names need exactly section 9.1, so "9.10" is refused, whereas finance
    // names only need to begin with 8.4, so "8.41" is accepted. The year takes four digits:
    // "RMA26" fails.
    const Case cases[] = {
        {&staff, "RMA2026_9.1_1.Medecin generaliste", true},
        {&staff, "RMA2025_9.1_12.Agent Technique Medico Sanitaire (ATMS)", true},
        {&staff, "rma2026_9.1_1.Medecin generaliste", false},
        {&staff, "RMA2026_9.10_1.Medecin generaliste", false},
        {&staff, "RMA26_9.1_1.Medecin generaliste", false},
        {&staff, "Effectif RMA2026_9.1_1.Medecin generaliste", false},
        {&finance, "RMA2026_8.4.1_1.Recettes", true},
        {&finance, "RMA2026_8.4.2_3.Depenses", true},
        {&finance, "RMA2026_8.4_Solde mois precedent", true},
        {&finance, "RMA2026_8.41", true},
        {&finance, "rma2026_8.4.1_1.Recettes", false},
        {&finance, "Total RMA2026_8.4.1_1.Recettes", false},
    };
    // match is anchored at the start of the name, unlike contains, so a leading "Effectif " or
    // "Total " yields no value. No IGNORECASE applies here, hence the refusal of "rma2026".
    for (const auto& c : cases) EXPECT_EQ(c.rx->match(c.element).has_value(), c.found) << c.element;
}

TEST_F(HalvernOutline, CampaignsRowFindsNoElement) {
    // Index 6 is section "7b.", whose pattern is a placeholder meant to pick no ordinary element,
    // not even "__campaigns__".
    const Regex rx(halvern::SECTIONS[6].pattern, Regex::IGNORECASE);
    for (const char* element : {"Campagne de vaccination", "campaigns", "__campaigns__", "Nombre de MILDA distribuees"})
        EXPECT_FALSE(rx.contains(element)) << element;
    // Shows that the pattern does work, so the misses above are not due to one that can never
    // match.
    EXPECT_TRUE(rx.contains("__campaigns_placeholder__"));
}

TEST_F(HalvernOutline, SectionPatternsPickTheirEntries) {
    struct Case {
        const char* key;
        const char* element;
        bool found;
    };
    // Short codes count only as whole words: "TDR" is found but "TDRs" is not, and "TB" is found
    // but "TBC" is not.
    const Case cases[] = {
        {"3.", "Nombre de consultations PRÉNATALES", true},
        {"7.", "Doses RR1 administrees", false},  // RR only as a word of its own
        {"7.", "Nombre de doses RR administrees", true},
        {"7.", "Td2 femmes enceintes", false},
        {"7.", "Nombre de femmes ayant reçu Td 2", true},
        {"8.", "Nombre de TDR realises", true},
        {"8.", "Nombre de TDRs realises", false},
        {"10.", "Cas de TB confirmés", true},
        {"10.", "TBC", false},
        {"12.", "Cas de DRÉPANOCYTOSE", true},
        {"16.", "Nombre de mort-nés", true},
        {"18.", "RMA2026_7.5_3.Amoxicilline", true},
        {"18.", "rma2026_7.5_3.Amoxicilline", true},  // the regional report searches ignoring case
    };
    for (const auto& c : cases) {
        // Sections are found by key, so the cases don't depend on positions. An unknown key leaves
        // the pointer null, and the ASSERT stops before it is dereferenced.
        const halvern::Section* section = nullptr;
        for (const auto& s : halvern::SECTIONS)
            if (halvern::section_key(s.heading) == c.key) section = &s;
        ASSERT_NE(section, nullptr) << c.key;
        EXPECT_EQ(Regex(section->pattern, Regex::IGNORECASE).contains(c.element), c.found) << c.element;
    }
}

// Exact comparison of doubles is fine here, as one million has an exact binary representation.
TEST_F(HalvernOutline, ImplausibleCountBound) { EXPECT_EQ(halvern::SUSPECT_VALUE, 1000000.0); }
