// One facility figure, one verdict: section 3's ratio, section 7's check of
// the same two lines and the overview matrix judge a quarter on the months
// that report both lines, and name a month that reports one of them only.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/i18n.hpp"
#include "fixture.hpp"
#include "products/rh/document.hpp"

namespace document = corvane::products::rh::document;
namespace review = corvane::products::rh::review;
namespace i18n = corvane::core::i18n;
using document::Builder;

namespace {

class RhVerdicts : public corvane::testing::SelfTestReview {
protected:
    static std::string run(const review::Results& r, const std::string& lang, void (Builder::*section)()) {
        i18n::set_lang(lang);
        Builder b(r, lang, "RH_DQ_verdicts_" + lang);
        b.clock = october_fifth;
        return section_text(b, section);
    }

    struct Case {
        const char* name;
        std::vector<Month> months;  // of the quarter July to September 2026
        std::string lang;
        std::vector<std::string> performance;  // lines section 3 holds
        std::vector<std::string> checks;       // lines section 7 holds
        std::string matrix;                    // the start of the facility's matrix row
        std::vector<std::string> nowhere{};    // texts neither section holds (the
                                           // district's own row keeps its totals)
    };
};

}  // namespace

TEST_F(RhVerdicts, ARatioAndItsCheckTakeTheSameMonths) {
    const std::vector<Case> cases = {
        {"AMTSL in a month without deliveries (the form's delivery line left blank)",
         {{"202608", {{"AMTSL", 24}}}, {"202609", {{"DELIVERIES_HF", 37}, {"AMTSL", 33}}}},
         "en",
         {"| Alpha HC | 37 | \u2014 | \u2014 (without Sep) | {{g}} \u2714 89% (33/37, without Aug) | \u2014 (without Sep) |",
          "AMTSL / deliveries: Alpha HC (Aug)"},
         {"| Alpha HC | 37 | 33 | -4 | {{g}} \u2714 acceptable | Not assessed: Aug (a line blank) |"},
         "| Alpha HC | ",
         {"AMTSL above deliveries", "| 37 | 57 |"}},
        {"the same in French",
         {{"202608", {{"AMTSL", 24}}}, {"202609", {{"DELIVERIES_HF", 37}, {"AMTSL", 33}}}},
         "fr",
         {"| Alpha HC | 37 | \u2014 | \u2014 (sans sep) | {{g}} \u2714 89\u202F% (33/37, sans ao\u00FB) | \u2014 (sans sep) |",
          "GATPA / accouchements : Alpha HC (ao\u00FB)"},
         {"| Alpha HC | 37 | 33 | -4 | {{g}} \u2714 acceptable | Non évalué : ao\u00FB (une ligne vide) |"},
         "| Alpha HC | ",
         {"GATPA supérieure aux accouchements", "| 37 | 57 |"}},
        {"LLINs in a month without ANC1",
         {{"202607", {{"LLIN_DISTRIBUTED", 48}}}, {"202608", {{"ANC1", 50}, {"ANC4", 20}, {"LLIN_DISTRIBUTED", 45}}}},
         "en",
         // The LLIN column is the quarter's total; the ratio its own counts.
         {"| Alpha HC | 50 | 20 | {{r}} \u2716 40% | 93 | {{g}} \u2714 90% (45/50, without Jul) |",
          "LLIN / ANC1: Alpha HC (Jul)"},
         {"| Alpha HC | 50 | 45 | -5 | {{y}} ! verify | LLIN lower than ANC1 by 5; verify every ANC1 client received an "
          "LLIN (1/3); not assessed: Jul (a line blank) |"},
         "| Alpha HC | ",
         {"LLINs above ANC1", "| 50 | 93 |"}},
        {"more AMTSL than deliveries on the months that hold both",
         {{"202607", {{"DELIVERIES_HF", 10}, {"AMTSL", 12}}},
          {"202608", {{"DELIVERIES_HF", 10}, {"AMTSL", 9}}},
          {"202609", {{"AMTSL", 5}}}},
         "en",
         {"| Alpha HC \u2020 | 20 | \u2014 | \u2014 (without Jul, Aug) | {{r}} \u2716 105% (21/20, without Sep) | "
          "\u2014 (without Jul, Aug) |",
          // The district's coverage over the facility-months holding both
          // lines, as the facility's: September's AMTSL has no deliveries.
          // Marked or not, it prints the counts it takes.
          "| **District** | 20 | \u2014 | \u2014 | {{r}} \u2716 105% (21/20) \u2021 | \u2014 |",
          "\u2021 District AMTSL coverage 105% includes facility values that cannot be (section 7): Alpha HC 21 for 20. "
          "Nothing else is left of it.",
          "AMTSL above deliveries, which is impossible: Alpha HC.", "AMTSL / deliveries: Alpha HC (Sep)"},
         {"| Alpha HC | 20 | 21 | +1 | {{r}} \u2716 impossible | AMTSL greater than deliveries by 1 (1/3); not assessed: "
          "Sep (a line blank) |"},
         "| Alpha HC | ",
         {"| 20 | 26 |"}},
        {"every month holds both lines: no month of the AMTSL named",
         {{"202607", {{"DELIVERIES_HF", 10}, {"AMTSL", 8}}}, {"202608", {{"DELIVERIES_HF", 10}, {"AMTSL", 9}}}},
         "en",
         {"| Alpha HC | 20 | \u2014 | \u2014 (without Jul, Aug) | {{g}} \u2714 85% | \u2014 (without Jul, Aug) |"},
         {"| Alpha HC | 20 | 17 | -3 | {{g}} \u2714 acceptable | \u2014 |"},
         "| Alpha HC | ",
         // The lines no month holds beside the deliveries are named; AMTSL
         // is not among them.
         {"AMTSL / deliveries: ", "85% ("}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = mini_review(results().rules, true, {{"Alpha Health Centre", c.months}});
        const std::string performance = run(r, c.lang, &Builder::performance);
        const std::string checks = run(r, c.lang, &Builder::checks);
        const std::string matrix = run(r, c.lang, &Builder::overview_matrix);
        for (const auto& line : c.performance) EXPECT_NE(performance.find(line), std::string::npos) << line << "\n" << performance;
        for (const auto& line : c.checks) EXPECT_NE(checks.find(line), std::string::npos) << line << "\n" << checks;
        for (const auto& text : c.nowhere) {
            EXPECT_EQ(performance.find(text), std::string::npos) << text;
            EXPECT_EQ(checks.find(text), std::string::npos) << text;
        }
        // The matrix marks C2 and C3 as section 7 grades them.
        const std::size_t row = matrix.find(c.matrix);
        ASSERT_NE(row, std::string::npos) << matrix;
        const std::string cells = matrix.substr(row, matrix.find('\n', row) - row);
        const bool hard = checks.find("impossible |") != std::string::npos;
        EXPECT_EQ(cells.find("{{r}} \u2716 |") != std::string::npos, hard) << cells;
    }
}

// A district figure over a part and its whole that includes a facility
// value called impossible takes one verdict wherever it stands: red and
// marked in section 1's tile and findings and in section 3's sentences,
// with a note naming the value and giving the figure without it; never the
// green tick beside the note.
TEST_F(RhVerdicts, ADistrictFigureOnImpossibleValuesIsMarkedInEveryPlace) {
    struct Mark {
        const char* name;
        std::string lang;
        std::vector<std::pair<std::string, double>> alpha, beta;  // a month's lines of each facility
        std::vector<std::string> summary, performance;           // lines each section holds
        std::vector<std::string> nowhere;                        // in neither
    };
    const std::string note_en =
        "\u2021 District counselling within 48 hours 92% includes facility values that cannot be (section 7): "
        "Alpha HC 6 for 4. Without them: 90 of 100 = 90%.";
    const std::vector<Mark> cases = {
        {"counselling within 48 hours above deliveries in one facility",
         "en",
         {{"DELIVERIES_HF", 4}, {"EBF_COUNSEL_48H", 6}},
         {{"DELIVERIES_HF", 100}, {"EBF_COUNSEL_48H", 90}},
         {"{{r}} \u2716 **92% \u2021**<br>EBF counselling within 48 hours",
          "exclusive breastfeeding counselling within 48 hours covers 92% \u2021 of deliveries", note_en},
         {"counselling within 48 hours covers 92% \u2021 of deliveries", note_en},
         {"\u2714 **92%", "covers 92% of deliveries"}},
        {"the same in French",
         "fr",
         {{"DELIVERIES_HF", 4}, {"EBF_COUNSEL_48H", 6}},
         {{"DELIVERIES_HF", 100}, {"EBF_COUNSEL_48H", 90}},
         {"{{r}} \u2716 **92\u202F% \u2021**<br>Counseling AME dans les 48 h",
          "le counseling AME dans les 48 h couvre 92\u202F% \u2021 des accouchements",
          "\u2021 District counseling dans les 48 h 92\u202F% inclut des valeurs de formation impossibles "
          "(section 7) : Alpha HC 6 pour 4. Sans elles : 90 sur 100 = 90\u202F%."},
         {"dans les 48 h couvre 92\u202F% \u2021 des accouchements"},
         {"\u2714 **92"}},
        {"the mother's visit on days 6 to 10 above deliveries",
         "en",
         {{"DELIVERIES_HF", 4}, {"PNC_6_10_DAYS", 5}},
         {{"DELIVERIES_HF", 100}, {"PNC_6_10_DAYS", 70}},
         {"the mother's postnatal care on days 6 to 10 covers 72% \u2021 of deliveries",
          "\u2021 District mother's postnatal care on days 6 to 10 72% includes facility values that cannot be "
          "(section 7, C9): Alpha HC 5 for 4. Without them: 70 of 100 = 70%."},
         {"day 6 to 10 72% \u2021"},
         {"covers 72% of deliveries"}},
        {"no facility value above its whole: nothing marked",
         "en",
         {{"DELIVERIES_HF", 4}, {"EBF_COUNSEL_48H", 4}},
         {{"DELIVERIES_HF", 100}, {"EBF_COUNSEL_48H", 90}},
         {"{{g}} \u2714 **90%**<br>EBF counselling within 48 hours"},
         {"counselling within 48 hours covers 90% of deliveries"},
         {"\u2021"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = mini_review(results().rules, true,
                             {{"Alpha Health Centre", {{"202607", c.alpha}}}, {"Beta Health Centre", {{"202607", c.beta}}}});
        const std::string summary = run(r, c.lang, &Builder::summary);
        const std::string performance = run(r, c.lang, &Builder::performance);
        for (const auto& line : c.summary) EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
        for (const auto& line : c.performance)
            EXPECT_NE(performance.find(line), std::string::npos) << line << "\n" << performance;
        for (const auto& text : c.nowhere) {
            EXPECT_EQ(summary.find(text), std::string::npos) << text << "\n" << summary;
            EXPECT_EQ(performance.find(text), std::string::npos) << text << "\n" << performance;
        }
    }
}

// A month in which one RMA form did not come while the other forms did:
// section 5, the findings and Annex A name it as not submitted with the
// form, and ask for the report, never for zeros. For RMA II, the form of
// every line, its empty lines are no blanks to fill. A month in which no
// form came at all is named the same way, and its lines are no blanks to
// fill either.
TEST_F(RhVerdicts, AFormNotSentIsNamedNotSent) {
    namespace engine = corvane::products::rh::engine;
    using corvane::products::rh::FormCounts;
    using corvane::products::rh::ReportCounts;
    // Every form expected; `received` per form (RMA I, II, III), all on time.
    auto month = [](std::array<double, 3> received) {
        ReportCounts c{3, received[0] + received[1] + received[2], received[0] + received[1] + received[2]};
        for (std::size_t f = 0; f < 3; ++f) c.forms[f] = FormCounts{1, received[f]};
        return c;
    };
    struct Case {
        const char* name;
        std::string lang;
        ReportCounts august;
        std::vector<std::string> present;  // texts the sections hold
        std::vector<std::string> absent;   // texts none holds
    };
    const ReportCounts sent = month({1, 1, 1});
    const std::vector<Case> cases = {
        {"RMA II alone not sent in August",
         "en",
         month({1, 0, 1}),
         {"{{r}} \u2716 not submitted: RMA II, Aug", "Alpha HC (RMA II, Aug)",
          "| Not submitted: RMA II, Aug | Obtain the RMA II report and enter it in DHIS2 |"},
         {"Blank: ", "enter 0", "{{g}} \u2714 on time", "RMA I,", "RMA III"}},
        {"the same in French",
         "fr",
         month({1, 0, 1}),
         {"{{r}} \u2716 non transmis : RMA II, ao\u00FB", "Alpha HC (RMA II, ao\u00FB)",
          "| Non transmis : RMA II, ao\u00FB | Obtenir le RMA II et le saisir dans DHIS2 |"},
         {"Vides : ", "saisir 0", "{{g}} \u2714 à temps"}},
        {"RMA III alone not sent in August",
         "en",
         month({1, 1, 0}),
         {"{{r}} \u2716 not submitted: RMA III, Aug", "Alpha HC (RMA III, Aug)",
          "| Not submitted: RMA III, Aug | Obtain the report and enter it in DHIS2 |"},
         {"RMA II,", "| RMA not submitted |", "{{g}} \u2714 on time", "late"}},
        {"RMA I and RMA III not sent in August, in French",
         "fr",
         month({0, 1, 0}),
         {"{{r}} \u2716 non transmis : RMA I, ao\u00FB; RMA III, ao\u00FB", "| Non transmis : RMA I, ao\u00FB |",
          "| Non transmis : RMA III, ao\u00FB | Obtenir le rapport et le saisir dans DHIS2 |"},
         {"RMA II,", "| RMA non transmis |", "{{g}} \u2714 à temps"}},
        {"no form sent in August",
         "en",
         month({0, 0, 0}),
         {"{{r}} \u2716 not submitted: Aug", "Alpha HC (Aug)", "| RMA not submitted |"},
         {"RMA II", "Blank: ", "enter 0"}},
        {"no form sent in August, in French",
         "fr",
         month({0, 0, 0}),
         {"{{r}} \u2716 non transmis : ao\u00FB", "Alpha HC (ao\u00FB)", "| RMA non transmis |"},
         {"RMA II", "Vides : ", "saisir 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // July and September hold every line; August none.
        std::vector<std::pair<std::string, double>> full;
        for (const auto& name : results().rules.required()) full.emplace_back(name, 1);
        auto r = mini_review(results().rules, true, {{"Alpha Health Centre", {{"202607", full}, {"202609", full}}}});
        const corvane::products::rh::RateMap rates = {{"202607", sent}, {"202608", c.august}, {"202609", sent}};
        r.reporting.set("Alpha Health Centre", engine::reporting(rates, r.dataset.months, r.dataset.months));
        std::string text;
        for (auto section : {&Builder::reporting_section, &Builder::plan}) text += run(r, c.lang, section);
        i18n::set_lang(c.lang);
        Builder b(r, c.lang, "RH_DQ_form_" + c.lang);
        for (const auto& [item, who] : b.urgent_items()) text += item + "\n";
        for (const auto& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
        for (const auto& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << a << "\n" << text;
    }
}
