// A French report names an antigen, a vitamin, a district and a count in
// French: the labels made of words have their French twin, "de" elides
// before a vowel, and a count of one takes the singular verb.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace voc = corvane::legacy::epi_report::epi_vocabulary;
namespace s3 = corvane::legacy::epi_report::epi_sections3;
namespace findings = corvane::legacy::epi_report::findings;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace epi_data = corvane::legacy::epi_report::epi_data;
using Lang = corvane::testing::epi::ReportLanguage;

namespace {

// The model is built straight from a scope, a period and its three months, with no parsed import
// behind it, so the label can only come from the scope's name and the language handed to the
// context.
std::string scope_label(const char* scope, const char* lang) {
    const epi_data::Model model(scope, "2026Q1", {"202601", "202602", "202603"});
    return corvane::testing::epi::context_of(model, nullptr, lang).scope_label();
}

// This follows the same path as scope_label, but for the phrase that goes inside a sentence:
// French contracts "de le" into "du" and lowers the capital, giving "du district de santé
// d'Elmsworth" where the label has "District de santé d'Elmsworth".
std::string of_scope(const char* scope, const char* lang) {
    const epi_data::Model model(scope, "2026Q1", {"202601", "202602", "202603"});
    return corvane::testing::epi::context_of(model, nullptr, lang).of_scope();
}

// Calling front() on an empty vector is undefined, so a finding that returns no lines becomes an
// empty string and shows up as a failed comparison instead.
std::string first_line(const std::vector<std::string>& lines) { return lines.empty() ? std::string() : lines.front(); }

// The malaria vaccine's column of the deck's vaccine-management page.
std::string malaria_header() {
    // Page and group are picked by position, so reordering the reference table makes this read
    // another vaccine's column.
    const auto& group = ref::MANAGEMENT_PAGES()[1].groups[2];
    // Both lookups answer with nothing for whatever they are asked: only the headers are read, and
    // they must not depend on stock being present.
    const ref::Grid grid = ref::vaccine_management_grid(
        {}, [](const std::string&, const std::string&) { return std::optional<ref::StockRecord>(); },
        [](const std::string&, const std::string&) { return std::optional<double>(); }, {group});
    return grid.headers.at(1);
}

// The english and french texts are expected openings, not whole sentences, so a case may stop
// before the part it does not care about.
struct Case {
    const char* what;
    // Cases that build a context pass lang on to it. Those that leave the parameter unnamed get
    // their language from the active report language, which the loop sets before calling.
    std::function<std::string(const char* lang)> text;
    std::string english;
    std::string french;
};

}  // namespace

TEST(EpiFrenchWords, WordsOfAFrenchReportAreFrench) {
    const std::vector<Case> cases{
        {"yellow fever's label", [](const char*) { return voc::label_of("YF"); }, "Yellow fever", "Fi\u00e8vre jaune"},
        {"a dose number's label", [](const char*) { return voc::label_of("MR1"); }, "MR 1", "MR 1"},
        {"yellow fever's adverse events", [](const char*) { return s3::aefi_label("YF"); }, "Yellow fever",
         "Fi\u00e8vre jaune"},
        {"vitamin A's adverse events", [](const char*) { return s3::aefi_label("VitaminA"); }, "Vitamin A",
         "Vitamine A"},
        {"the malaria vaccine's stock column", [](const char*) { return malaria_header(); },
         "Malaria Vaccine (VAP) Qty used", "Vaccin antipaludique (VAP) Qty used"},
        {"a district opening with a vowel", [](const char* lang) { return scope_label("Elmsworth", lang); },
         "Elmsworth Health District", "District de sant\u00e9 d'Elmsworth"},
        {"a district opening with an accented vowel", [](const char* lang) { return scope_label("\u00c9tang", lang); },
         "\u00c9tang Health District", "District de sant\u00e9 d'\u00c9tang"},
        {"a district opening with a consonant", [](const char* lang) { return scope_label("Dunor", lang); },
         "Dunor Health District", "District de sant\u00e9 de Dunor"},
        {"of a district opening with a vowel", [](const char* lang) { return of_scope("Elmsworth", lang); },
         "of Elmsworth Health District", "du district de sant\u00e9 d'Elmsworth"},
        {"the title of a district opening with a vowel",
         [](const char* lang) {
             // The title is upper-cased after the words are chosen, so the elided "d'" becomes
             // "D'" and accented letters must be raised too: "santé" gives "SANTÉ". The period
             // "2026Q1" is spelled out as quarter 1 of 2026.
             const epi_data::Model model("Elmsworth", "2026Q1", {"202601", "202602", "202603"});
             return voc::title_block(corvane::testing::epi::context_of(model, nullptr, lang)).front();
         },
         "# EPI DATA REVIEW REPORT \u2014 ELMSWORTH HEALTH DISTRICT \u2014 QUARTER 1 2026",
         "# RAPPORT DE REVUE DES DONN\u00c9ES PEV \u2014 DISTRICT DE SANT\u00c9 D'ELMSWORTH \u2014 TRIMESTRE 1 2026"},
        {"one negative dropout rate",
         [](const char*) { return first_line(findings::dropout({{"Balla", "SDOR", -12.8}})); },
         "1 dropout rate is negative: Balla (SDOR", "1 taux d'abandon est n\u00e9gatif : Balla"},
        {"two negative dropout rates",
         [](const char*) {
             // Two rows below zero move the count to 2, and the verb must follow it: "is" becomes
             // "are" and "est" becomes "sont".
             return first_line(findings::dropout({{"Balla", "SDOR", -12.8}, {"Lamto", "SDOR", -1.0}}));
         },
         "2 dropout rates are negative: ", "2 taux d'abandon sont n\u00e9g"},
        {"one dropout rate above its limit",
         [](const char*) { return first_line(findings::dropout({{"Lamto", "SDOR", 13.0}}, {{"SDOR", 7.0}})); },
         "1 dropout rate is above the limit: ", "1 taux d'abandon d\u00e9passe la limite"},
    };
    for (const Case& c : cases)
        for (const char* lang : {"en", "fr"}) {
            // This has to exist before c.text runs, since label_of, aefi_label and the findings
            // take no language argument.
            const Lang active(lang);
            // A sentence is read for its opening words.
            const std::string& expected = std::string(lang) == "fr" ? c.french : c.english;
            // Only as many bytes as the expected text has are compared. A shorter result is taken
            // whole and fails, while an empty expectation would match anything, so no case should
            // leave one blank.
            EXPECT_EQ(c.text(lang).substr(0, expected.size()), expected) << c.what << " (" << lang << ")";
        }
}
