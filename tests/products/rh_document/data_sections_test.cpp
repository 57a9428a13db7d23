// Sections 2, 4, 5, 6, 8 and 9 of the review document on small reviews made
// for their rules, against golden Markdown in both languages (one file per
// section, its cases in order, each run twice on a fresh list), and the
// questions behind them: which checks run, the coverage phrase, the review
// window sentences, register codes, the ranking rows.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/i18n.hpp"
#include "products/rh/document.hpp"
#include "products/rh/texts.hpp"
#include "products/rh/variables.hpp"
#include "fixture.hpp"

namespace document = corvane::products::rh::document;
namespace review = corvane::products::rh::review;
namespace engine = corvane::products::rh::engine;
namespace variables = corvane::products::rh::variables;
namespace i18n = corvane::core::i18n;
using document::Builder;
using engine::Status;
using variables::Json;

namespace {

// The states are aligned to the end of the quarter, so the last one given always falls on 202609,
// which is also the month of the one-month reviews. The rates are percentages on the scale of 100
// and stay empty when a facility has none.
engine::Reporting reporting(long long expected, long long received, long long on_time,
                            std::vector<std::optional<std::string_view>> states, std::optional<double> rate,
                            std::optional<double> on_time_rate) {
    engine::Reporting x;
    x.expected = expected;
    x.received = received;
    x.on_time = on_time;
    // These are the months of Quarter 3 2026, the period of the quarter reviews in this suite.
    const char* months[] = {"202607", "202608", "202609"};
    // One state gives 2 and lands on 202609, and three states give 0 and start at 202607. The
    // subtraction is unsigned, so a caller passes three states at most; a fourth would wrap the
    // index.
    std::size_t first = 3 - states.size();
    // An empty state is still set under its month, so "nothing known for 202607" keeps its place
    // ahead of the later months.
    for (std::size_t i = 0; i < states.size(); ++i) x.status.set(months[first + i], states[i]);
    x.rate = rate;
    x.on_time_rate = on_time_rate;
    return x;
}

// Fills the reporting counts and the share of values filled. The coherence, cross, outlier and
// silent counts keep their defaults, and a case that needs them sets them on the returned row.
// Passing 0 for the expected reports and the facilities makes a row that cannot be measured.
engine::QualityRank rank_row(std::string name, long long expected, long long received, long long on_time,
                             double filled, long long facilities = 1) {
    engine::QualityRank q;
    q.name = std::move(name);
    q.expected = expected;
    q.received = received;
    q.on_time = on_time;
    q.filled = filled;
    q.facilities = facilities;
    return q;
}

// A builder whose ranking rows are given, as a wider builder gives its own.
class RankedBuilder : public Builder {
public:
    // The rows are moved in once and kept, so the ranking section reads them in the order the case
    // gave, unsorted.
    RankedBuilder(const review::Results& r, std::string lang, std::vector<engine::QualityRank> rows)
        : Builder(r, std::move(lang), "s"), rows_(std::move(rows)) {}
    // Returns a copy, so a section that sorts or renames its rows leaves rows_ as it was and a
    // second run starts from the same list. The heading word follows the global language, so
    // set_lang must come before the section runs.
    std::pair<std::vector<engine::QualityRank>, std::string> quality_rows() const override {
        return {rows_, i18n::T("Unit", "Unité")};
    }

private:
    std::vector<engine::QualityRank> rows_;
};

}  // namespace

// The helpers derive changed rules and settings from the shared self-test results, always on
// copies, and run one section of a builder to text. A test normally builds a review inside a case,
// passes it to run, and lets expect_cases compare the text in both languages.
class RhDataSections : public corvane::testing::SelfTestReview {
protected:
    using Edit = std::function<void(variables::VariableMap&)>;
    // The self-test rules with variables edited, other settings or lines
    // off the form.
    static variables::Rules rules_with(const Edit& edit, const std::optional<Json>& config = std::nullopt,
                                       variables::NameSet absent = {}) {
        // This refers to the results shared by the tests, so nothing may be written through it;
        // the next line takes the copy that the edit works on.
        const auto& base = results().rules;
        variables::VariableMap vars = base.variables();
        // An empty edit is allowed: cases that change just the settings or the absent lines pass
        // nullptr, and calling it would throw.
        if (edit) edit(vars);
        // Everything that was not overridden comes from the base rules, so a case differs from the
        // self-test by what it names and nothing else.
        return variables::Rules(vars, base.fp_methods(), base.larc(), config ? *config : base.config(),
                                std::move(absent), base.unused());
    }
    // The edit receives a copy of the settings, so a threshold changed for one case does not reach
    // the next.
    static Json config_with(const std::function<void(Json&)>& edit) {
        Json config = results().rules.config();
        edit(config);
        return config;
    }

    // One golden file per section and language: each case under a comment
    // naming it.
    struct Case {
        // The name is written into the golden file as a comment line, so renaming a case changes
        // the expected text in both languages.
        std::string name;
        // Called once per language, and it builds its review inside the call, so nothing a section
        // did in English carries over into the French pass.
        std::function<std::string(const std::string& lang)> text;
    };
    // Joins the cases in the order given and compares them as one text, so reordering cases
    // changes the golden file too. Section "method" gives method_cases_en.md and
    // method_cases_fr.md.
    static void expect_cases(const std::string& section, const std::vector<Case>& cases) {
        for (const std::string lang : {"en", "fr"}) {
            // Texts are chosen by the global language while a section runs, so it has to match the
            // language passed to the case before any case is called.
            i18n::set_lang(lang);
            std::string all;
            for (const auto& c : cases) all += "<!-- " + c.name + " -->\n" + c.text(lang);
            expect_golden(section + "_cases_" + lang + ".md", all);
        }
        // The language is global state: the checks after the golden cases, and other tests, expect
        // English words without setting it themselves.
        i18n::set_lang("en");
    }
    // Runs one section, named by its member pointer, on a new builder. The review is taken as
    // const, so a case makes all its changes to the review before calling this.
    static std::string run(const review::Results& r, const std::string& lang, void (Builder::*section)()) {
        Builder b(r, lang, "s");
        // The clock is fixed so that a text that depends on today's date reads the same on every
        // run.
        b.clock = october_fifth;
        return section_text(b, section);
    }
};

// ---- section 2 -------------------------------------------------------------------

TEST_F(RhDataSections, MethodGolden) {
    expect_cases(
        "method",
        {{"a quarter; every check runs, M5 on the review line alone; settings changed; two theatres",
          [](const std::string& lang) {
              // The settings are changed together so that the paragraphs of the method section
              // print the values in force and not fixed numbers; 4.5 also makes a threshold with a
              // decimal go through both languages' number formats.
              Json config = config_with([](Json& c) {
                  c["thresholds"]["band"]["green_from"] = 85;
                  c["thresholds"]["cs_rate"]["high"] = 25;
                  c["thresholds"]["outlier"]["z"] = 3;
                  c["thresholds"]["outlier"]["z_extreme"] = 4.5;
                  c["mpdsr"]["min_denominator"] = 2000;
                  c["zero_not_stored_variables"] = {"MAT_DEATHS_HF", "NOT_A_LINE", "STILLBIRTH_FRESH"};
              });
              // The weekly perinatal line has no RMA line and is not
              // confirmed: that alone asks no confirmation.
              auto rules = rules_with(
                  [](variables::VariableMap& v) {
                      // The notification line loses its parts while PERINATAL_DEATHS_REVIEWED
                      // keeps its own, which is enough for M5 to run. find is dereferenced at
                      // once, so the name must exist in the map.
                      v.find("PERINATAL_DEATHS_NOTIFIED")->parts.clear();
                      v.find("PERINATAL_DEATHS_NOTIFIED")->confirmed = false;
                  },
                  config);
              // The third field marks a facility with a theatre: two have it here and Plain HC
              // does not, which gives the two theatres of the case's name. No facility holds a
              // figure, since the method text depends on rules and settings.
              auto r = mini_review(rules, true,
                                   {{"Kilo Integrated Health Centre", {}, true}, {"North Hospital", {}, true},
                                    {"Plain HC", {}}});
              // The months held have a gap: 202608, in the middle of the quarter, is missing, and
              // 202601 lies before it.
              r.dataset.months_held = {"202601", "202607", "202609"};
              return run(r, lang, &Builder::method);
          }},
         {"a month; C8, M5 and M6 do not run; a line off the form; death mapping not confirmed; no theatre",
          [](const std::string& lang) {
              auto rules = rules_with(
                  [](variables::VariableMap& v) {
                      // Every method line is emptied while the acceptors line stays mapped; C8
                      // then has nothing to compare the acceptors with. The names are read from
                      // the shared rules and the edit is made on the copy.
                      for (const auto& m : results().rules.fp_methods()) v.find(m)->parts.clear();
                      // Both perinatal lines have to go, because M5 still runs when either of them
                      // is mapped.
                      v.find("PERINATAL_DEATHS_NOTIFIED")->parts.clear();
                      v.find("PERINATAL_DEATHS_REVIEWED")->parts.clear();
                      // This line keeps its parts and loses just its confirmation, so the section
                      // has to tell an unconfirmed mapping from an unmapped line.
                      v.find("IDSR_MAT_DEATHS")->confirmed = false;
                  },
                  std::nullopt, {"PNC_6_WEEKS"});
              auto r = mini_review(rules, false, {{"Plain HC", {}}});
              // An empty list is the other end from the first case: no month is held at all.
              r.dataset.months_held = {};
              return run(r, lang, &Builder::method);
          }}});
}

// Each row empties some lines and names the checks that must stop. Every check id is then asked,
// so a check that stops without being listed fails the row just as one that goes on running does.
TEST_F(RhDataSections, WhichChecksRun) {
    struct Row {
        const char* name;
        Edit edit;
        std::vector<std::string_view> off;
    };
    // Makes an edit that unmaps the named lines. The names are captured by value because the
    // argument is gone by the time the edit is called.
    auto clear = [](std::vector<std::string> names) {
        return [names](variables::VariableMap& v) {
            for (const auto& n : names) v.find(n)->parts.clear();
        };
    };
    // The lambda in the table below captures this list by reference, so it has to outlive the
    // rows.
    std::vector<std::string> methods = results().rules.fp_methods();
    // The rows show which lines are alternatives and which are needed together. M5 runs on either
    // perinatal line and stops when both are gone. M6 needs the facility deaths and the IDSR line,
    // so losing either stops it, while M3 and M4 stop with the facility deaths alone.
    std::vector<Row> rows = {
        {"everything mapped", nullptr, {}},
        {"acceptors but no method line",
         [&](variables::VariableMap& v) {
             for (const auto& m : methods) v.find(m)->parts.clear();
         },
         {"C8"}},
        {"neither perinatal notification nor review", clear({"PERINATAL_DEATHS_NOTIFIED", "PERINATAL_DEATHS_REVIEWED"}),
         {"M5"}},
        {"the perinatal review line alone", clear({"PERINATAL_DEATHS_NOTIFIED"}), {}},
        {"the notification line alone", clear({"PERINATAL_DEATHS_REVIEWED"}), {}},
        {"no facility death line", clear({"MAT_DEATHS_HF"}), {"M3", "M4", "M6"}},
        {"no IDSR line", clear({"IDSR_MAT_DEATHS"}), {"M6"}},
        {"no deliveries", clear({"DELIVERIES_HF"}), {"C3", "C4", "C5", "C6", "C9", "M1"}},
    };
    for (const auto& row : rows) {
        // The review has no facility, so the answers rest on the mapping and not on the data.
        auto r = mini_review(rules_with(row.edit), false, {});
        Builder b(r, "en", "s");
        for (auto cid : engine::check_ids()) {
            bool off = std::find(row.off.begin(), row.off.end(), cid) != row.off.end();
            // One comparison covers both directions: a listed check must answer false and an
            // unlisted one true. The id in the message tells which of them broke.
            EXPECT_EQ(b.check_runs_(cid), !off) << row.name << " " << cid;
        }
    }

    // No scored check at all: the completeness and outlier rows alone, and
    // the M6 paragraph.
    auto r = mini_review(rules_with([](variables::VariableMap& v) {
                             // Emptying these six lines is enough to stop every scored check, so
                             // the table of checks is left with its two unscored rows.
                             for (const char* n : {"ANC1", "DELIVERIES_HF", "FP_NEW_ACCEPTORS", "LIVE_BIRTHS",
                                                   "MAT_DEATHS_HF", "STILLBIRTH_FRESH"})
                                 v.find(n)->parts.clear();
                         }),
                         false, {});
    Builder b(r, "en", "s");
    // Called directly and not through method, so the list holds this part alone and its lines can
    // be counted from zero.
    b.method_checks_();
    std::string text = joined(b.lines);
    EXPECT_NE(text.find("| Compl. |"), std::string::npos);
    EXPECT_NE(text.find("| Outl. |"), std::string::npos);
    EXPECT_EQ(std::count(b.lines.begin(), b.lines.end(), std::string()), 3);  // table, two paragraphs
    EXPECT_EQ(b.lines.size(), 10u);  // caption, header, alignment, two rows, blank, two paragraphs
    EXPECT_EQ(b.lines[8].rfind("M6 is not run.", 0), 0u);
}

// The same builder class words its texts for a district or a region. Having district names is what
// switches it, so two builders on one review must give different phrases and captions.
TEST_F(RhDataSections, CoverageAndCaptionsOfARegionalBuilder) {
    auto r = mini_review(results().rules, true, {{"A HC", {{"202607", {{"LIVE_BIRTHS", 3}, {"MAT_DEATHS_HF", 0}}}}},
                                                 {"B HC", {}}});
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        Builder district(r, lang, "s");
        Builder regional(r, lang, "s");
        // The count of districts comes from this list and the count of facilities from the review,
        // so three names stand beside two facilities without having to agree.
        regional.district_names = {"Dunor", "Hollin", "Yarrow"};
        // where_ returns the English and the French phrase together, so the expected pair is the
        // same in both passes of the loop.
        EXPECT_EQ(district.where_(), (std::pair<std::string, std::string>{
                                         "the 2 health facilities of Sample Health District",
                                         "les 2 formations sanitaires du district de santé de Sample"}));
        EXPECT_EQ(regional.where_(), (std::pair<std::string, std::string>{
                                         "the 3 districts and 2 health facilities of the Lowmarch Region",
                                         "les 3 districts et les 2 formations sanitaires de la région du Basmarche"}));
        // The builder has written nothing before this call, as where_ adds no line, so the first
        // line is the table's caption.
        regional.mortality_table();
        EXPECT_EQ(regional.lines.front(), lang == "en" ? "*Table: Regional mortality and MPDSR summary, Quarter 3 2026*"
                                                       : "*Table: Synthèse régionale de la mortalité et de la SDMPR, "
                                                         "Trimestre 3 2026*");
    }
}

// With a count of one, both nouns turn singular. English keeps its article, "the 1 district",
// while French drops it, "1 district" and not "les 1 district", and this holds for each half of
// the regional phrase on its own.
TEST_F(RhDataSections, OneFacilityOrOneDistrictIsNamedInTheSingular) {
    auto r = mini_review(results().rules, true, {{"A HC", {{"202607", {{"LIVE_BIRTHS", 3}}}}}});
    Builder district(r, "en", "s");
    Builder regional(r, "en", "s");
    regional.district_names = {"Dunor"};
    EXPECT_EQ(district.where_(), (std::pair<std::string, std::string>{
                                     "the 1 health facility of Sample Health District",
                                     "1 formation sanitaire du district de santé de Sample"}));
    EXPECT_EQ(regional.where_(), (std::pair<std::string, std::string>{
                                     "the 1 district and 1 health facility of the Lowmarch Region",
                                     "1 district et 1 formation sanitaire de la région du Basmarche"}));
}

// The rates of notification and review use the lag month only in a
// one-month review: a quarter (or a month without lag) states the period's
// own months, in section 2.5 and under the table of 4.2.
TEST_F(RhDataSections, ReviewWindowSentenceFollowsTheWindow) {
    // The window field replaces the review's own window, and the lag field says which of the two
    // sentences is expected.
    struct Row {
        const char* name;
        bool quarter;
        std::vector<std::string> window;  // empty: the review's own
        bool lag;
    };
    // The second and third rows are the same one-month review: the second keeps the window with
    // the lag month, the third cuts it to 202609. The sentence must therefore follow the window
    // and not the kind of period.
    std::vector<Row> rows = {{"a quarter", true, {}, false},
                             {"a month with its lag month", false, {}, true},
                             {"a month without lag", false, {"202609"}, false}};
    for (const auto& row : rows) {
        // The maternal death in 202609 lies inside every window of the table and lets section 4
        // get past its early stops to the table that carries the sentence.
        auto r = mini_review(results().rules, row.quarter,
                             {{"A HC", {{"202609", {{"LIVE_BIRTHS", 3}, {"MAT_DEATHS_HF", 1}}}}}});
        // The window is replaced before any section runs, since both sections read it from the
        // review.
        if (!row.window.empty()) r.dataset.window_months = row.window;
        for (const std::string lang : {"en", "fr"}) {
            i18n::set_lang(lang);
            // Both sections are run on the same review, so sections 2.5 and 4.2 cannot disagree
            // about the window without failing here.
            std::string method = run(r, lang, &Builder::method), deaths = run(r, lang, &Builder::deaths);
            // T picks its text by the global language, so these sentences are chosen inside the
            // loop, after set_lang.
            std::string period_2_5 = i18n::T("Notification and review rates use the months of this period.",
                                             "Les taux de notification et de revue utilisent les mois de cette "
                                             "période."),
                        lag_2_5 = i18n::T("Notification and review rates use this period and the previous month, "
                                          "because a review often follows in the next month.",
                                          "Les taux de notification et de revue utilisent cette période et le mois "
                                          "précédent, parce qu'une revue suit souvent le mois d'après."),
                        period_4_2 = i18n::T("The percent uses the months of this period.",
                                             "Le pourcentage utilise les mois de cette période."),
                        lag_4_2 = i18n::T("The percent uses this month and the previous one, because a review often "
                                          "follows in the next month.",
                                          "Le pourcentage utilise ce mois et le précédent, car la revue suit souvent "
                                          "le mois suivant.");
            // For each section the expected sentence must be there and the other one must not, so
            // a text that printed both would fail.
            EXPECT_EQ(method.find(row.lag ? lag_2_5 : period_2_5) != std::string::npos, true) << row.name << lang;
            EXPECT_EQ(method.find(row.lag ? period_2_5 : lag_2_5), std::string::npos) << row.name << lang;
            EXPECT_NE(deaths.find(row.lag ? lag_4_2 : period_4_2), std::string::npos) << row.name << lang;
            EXPECT_EQ(deaths.find(row.lag ? period_4_2 : lag_4_2), std::string::npos) << row.name << lang;
            // The score over several months is completeness averaged over the
            // months and checks judged on the totals of the months holding
            // their lines, not a mean of monthly scores.
            // The percentages printed beside the facilities count every
            // month; the paragraph says so.
            EXPECT_NE(method.find(i18n::T("Over several months, the score's completeness is the mean over the months "
                                          "reported, while the completeness percentages printed beside the "
                                          "facilities (the matrix of section 1 and section 6) count every month of "
                                          "the period, a month not sent with all its values missing; each check is "
                                          "judged on the totals of the months that report every line it compares "
                                          "(the ratios of section 3 take the same months).",
                                          "Sur plusieurs mois, la complétude du score est la moyenne des mois "
                                          "rapportés, tandis que les pourcentages de complétude imprimés pour les "
                                          "formations (la matrice de la section 1 et la section 6) comptent chaque "
                                          "mois de la période, un mois non envoyé ayant toutes ses valeurs "
                                          "manquantes ; chaque contrôle est jugé sur les totaux des mois qui "
                                          "rapportent toutes les lignes qu'il compare (les ratios de la section 3 "
                                          "prennent les mêmes mois).")),
                      std::string::npos);
            // Both languages' phrases are searched for in each pass, so an English sentence left
            // in the French text is caught as well.
            EXPECT_EQ(method.find("mean of the monthly scores"), std::string::npos);
            EXPECT_EQ(method.find("moyenne des scores mensuels"), std::string::npos);
        }
    }
}

// ---- section 4 -------------------------------------------------------------------

TEST_F(RhDataSections, DeathsGolden) {
    auto deaths = [](const review::Results& r, const std::string& lang) { return run(r, lang, &Builder::deaths); };
    expect_cases(
        "deaths",
        {{"the death lines are not confirmed: the first stop",
          [&](const std::string& lang) {
              // The facility holds a weekly figure of 2, so the section stops because of the
              // unconfirmed mapping and not for want of data.
              auto rules = rules_with([](variables::VariableMap& v) { v.find("MAT_DEATHS_HF")->confirmed = false; });
              return deaths(mini_review(rules, false, {{"A HC", {{"202609", {{"MAT_DEATHS_NOTIFIED", 2}}}}}}), lang);
          }},
         {"no death line holds a figure: the second stop",
          [&](const std::string& lang) {
              // The mapping is confirmed here and the facility reported live births, but no death
              // line has a value, which leads to the second stop.
              return deaths(mini_review(results().rules, false, {{"A HC", {{"202609", {{"LIVE_BIRTHS", 10}}}}}}),
                            lang);
          }},
         {"a quarter: ratios given, the previous period (17 rows), a weekly extra, silent registers; facilities by "
          "window maternal deaths, perinatal deaths, notified, name; bold; two left out",
          [&](const std::string& lang) {
              // Live births add up to 1600, enough for the ratios. Zulu leads with 2 maternal
              // deaths and 4 perinatal ones (2 fresh, 1 macerated, 1 early neonatal). Bravo and
              // charlie have one perinatal death each, so the later sort keys decide between them.
              // Delta holds zeros alone and Echo no death line, and these are the two left out.
              auto r = mini_review(
                  results().rules, true,
                  {{"Zulu Health Centre",
                    {{"202607",
                      {{"LIVE_BIRTHS", 500}, {"MAT_DEATHS_HF", 2}, {"MAT_DEATHS_COMMUNITY", 0},
                       {"MAT_DEATHS_NOTIFIED", 2}, {"MAT_DEATHS_REVIEWED", 1}, {"STILLBIRTH_FRESH", 2},
                       {"STILLBIRTH_MACERATED", 1}, {"NEONATAL_DEATHS_EARLY", 1}, {"PERINATAL_DEATHS_REVIEWED", 2},
                       {"PERINATAL_DEATHS_NOTIFIED", 4}, {"MAPE_EARLY_NEONATAL_DEATHS", 1}}}}},
                   {"alpha Health Centre",
                    {{"202608",
                      {{"LIVE_BIRTHS", 400}, {"MAT_DEATHS_NOTIFIED", 2}, {"STILLBIRTH_FRESH", 0},
                       {"STILLBIRTH_MACERATED", 0}, {"NEONATAL_DEATHS_EARLY", 0}}}}},
                   {"charlie HC",
                    {{"202609",
                      {{"LIVE_BIRTHS", 300}, {"STILLBIRTH_FRESH", 0}, {"STILLBIRTH_MACERATED", 1},
                       {"NEONATAL_DEATHS_EARLY", 0}, {"PERINATAL_DEATHS_REVIEWED", 1}}}}},
                   {"Bravo HC",
                    {{"202609",
                      {{"LIVE_BIRTHS", 300}, {"STILLBIRTH_FRESH", 1}, {"STILLBIRTH_MACERATED", 0},
                       {"NEONATAL_DEATHS_EARLY", 0}, {"MAT_DEATHS_HF", 0}, {"MAT_DEATHS_NOTIFIED", 0}}}}},
                   {"Delta HC",
                    {{"202609",
                      {{"LIVE_BIRTHS", 100}, {"STILLBIRTH_FRESH", 0}, {"STILLBIRTH_MACERATED", 0},
                       {"NEONATAL_DEATHS_EARLY", 0}, {"MAT_DEATHS_HF", 0}, {"MAT_DEATHS_NOTIFIED", 0}}}}},
                   {"Echo HC", {{"202609", {{"ANC1", 10}}}}}});
              // The period and its totals are set together: the name heads the comparison and the
              // totals fill it. The totals go through the rules' own values, so they have the same
              // form as the review's.
              r.previous_period = "2026Q2";
              r.previous_totals = r.rules.values({{"MAT_DEATHS_HF", 1}});
              // The silent list and the flag go together. Across the cases the section meets a
              // test that ran and found two, one that did not run, and one that ran with no entry
              // added, and the last two must not read alike.
              r.silent = {{"Kilo Integrated Health Centre", 120}, {"Lima Integrated Health Center", 95}};
              r.silent_ran = true;
              return deaths(r, lang);
          }},
         {"a month: small numbers, 16 rows, blanks told apart, deaths of the lag month only, the silent test did "
          "not run, every facility listed",
          [&](const std::string& lang) {
              // Foxtrot's death falls in 202608, the lag month, while its own month holds a
              // notified zero, so the death counts in the window and not in the month's figures.
              // Golf has a community death and no facility figure. Live births are 40 + 20 = 60,
              // which brings the small-numbers wording.
              auto r = mini_review(
                  results().rules, false,
                  {{"Foxtrot HC",
                    {{"202608", {{"MAT_DEATHS_HF", 1}, {"MAT_DEATHS_NOTIFIED", 1}, {"MAT_DEATHS_REVIEWED", 0}}},
                     {"202609",
                      {{"LIVE_BIRTHS", 40}, {"STILLBIRTH_FRESH", 1}, {"NEONATAL_DEATHS_EARLY", 0},
                       {"MAT_DEATHS_NOTIFIED", 0}}}}},
                   {"Golf HC", {{"202609", {{"LIVE_BIRTHS", 20}, {"MAT_DEATHS_COMMUNITY", 1}}}}}});
              r.silent_ran = false;
              return deaths(r, lang);
          }},
         {"only the weekly line holds a figure, a stored zero: assessed, no facility to list",
          [&](const std::string& lang) {
              // A stored zero is a figure, so the section goes past the second stop, where a blank
              // in the same place would have ended it. With no death there is still no facility to
              // list.
              auto r = mini_review(results().rules, false, {{"A HC", {{"202609", {{"MAT_DEATHS_NOTIFIED", 0}}}}}});
              r.silent_ran = true;
              return deaths(r, lang);
          }}});
}

// ---- section 5 -------------------------------------------------------------------

TEST_F(RhDataSections, ReportingGolden) {
    auto section = [](const review::Results& r, const std::string& lang) {
        return run(r, lang, &Builder::reporting_section);
    };
    expect_cases(
        "reporting",
        {{"no facility has a reporting record: the note alone",
          [&](const std::string& lang) {
              // The unit is in the review but has no entry among the reporting records, so there
              // is no table to draw.
              auto r = no_facility(true);
              r.units.push_back(unit("A HC", std::nullopt, engine::GREY));
              return section(r, lang);
          }},
         {"a quarter: missing or no record first, then late, then on time; by 12-month rate (blank as 101); names "
          "folded",
          [&](const std::string& lang) {
              // The rows are given out of order, so the section has to sort them by state, by rate
              // and by name.
              auto r = no_facility(true);
              // The 12-month records are emptied first, so Xeno, added below with 9 of 10 reports
              // received and 8 on time, is the sole facility holding one.
              r.dataset.rates = {};
              corvane::products::rh::ReportCounts counts;
              counts.expected = 10;
              counts.actual = 9;
              counts.on_time = 8;
              r.dataset.rates.set("Xeno HC", {{"202609", counts}});
              using engine::LATE, engine::NOT_SUBMITTED, engine::ON_TIME;
              // An empty record stands for a facility that is known but has no reporting record,
              // and it sorts with the missing reports.
              struct Row {
                  const char* name;
                  std::optional<engine::Reporting> rep;
              };
              // Zed and Kilo make the group with a missing report or no record, Yan is late and
              // the rest are on time. Nu's blank rate sorts as 101, between the 80s and Omega's
              // 104. alpha, Beta and gamma tie at 80 and go by folded name; by raw character codes
              // Beta would come before alpha.
              for (const Row& row : std::vector<Row>{
                       {"Xeno HC", reporting(3, 3, 3, {ON_TIME, ON_TIME, ON_TIME}, 70, 60)},
                       {"Yan HC", reporting(3, 3, 2, {ON_TIME, LATE, ON_TIME}, 90, 40)},
                       {"Zed HC", reporting(3, 2, 2, {NOT_SUBMITTED, ON_TIME, ON_TIME}, 95, 95)},
                       {"Kilo HC", std::nullopt},
                       {"Omega HC", reporting(3, 3, 3, {ON_TIME, ON_TIME, ON_TIME}, 104, 100)},
                       {"Nu HC", reporting(2, 2, 2, {std::nullopt, ON_TIME, ON_TIME}, std::nullopt, std::nullopt)},
                       {"gamma HC", reporting(3, 3, 3, {ON_TIME, ON_TIME, ON_TIME}, 80, 49.5)},
                       {"Beta HC", reporting(3, 3, 3, {ON_TIME, ON_TIME, ON_TIME}, 80, 50)},
                       {"alpha HC", reporting(3, 3, 3, {ON_TIME, ON_TIME, ON_TIME}, 80, 79.6)},
                   }) {
                  r.units.push_back(unit(row.name, std::nullopt, engine::GREY,
                                         row.rep ? engine::REPORTED : engine::NO_DATA));
                  // The record is set even when empty, so Kilo has an entry without a value,
                  // unlike the first case where the facility has no entry at all.
                  r.reporting.set(row.name, row.rep);
              }
              return section(r, lang);
          }},
         {"a month: 1234 of 1300 in the number format; no report expected in the 12-month window",
          [&](const std::string& lang) {
              auto r = no_facility();
              r.dataset.rates = {};
              r.units.push_back(unit("Big HC", std::nullopt, engine::GREY));
              // The single state falls on 202609, the month under review. Counts above a thousand
              // show how each language groups digits, and the emptied 12-month records give the
              // "no report expected" wording.
              r.reporting.set("Big HC", reporting(1300, 1234, 1200, {engine::LATE}, 95, 92));
              return section(r, lang);
          }}});
}

// ---- section 6 -------------------------------------------------------------------

TEST_F(RhDataSections, CompletenessGolden) {
    auto section = [](const review::Results& r, const std::string& lang) {
        return run(r, lang, &Builder::completeness);
    };
    expect_cases(
        "completeness",
        {{"a quarter: ticks, dashes, fractions; a line off the form; grades on the unrounded share; ties by folded "
          "name; zeros only kept, three that sent nothing left out",
          [&](const std::string& lang) {
              auto r = no_facility(true);
              // The rules are replaced before the facilities are made, because the loop below asks
              // r.rules which lines are required.
              r.rules = rules_with(nullptr, std::nullopt, {"PNC_6_WEEKS"});
              // Missing maps a line to the number of months without a value, and a line not named
              // there has none missing. The status decides whether the facility is shown.
              struct Row {
                  const char* name;
                  double pct;
                  std::vector<std::pair<const char*, int>> missing;
                  std::string_view status;
              };
              // 79.6 and 49.9 would print as 80 and 50 when rounded, so next to the exact 80 and
              // 50 they show whether the grade is taken before rounding. Beta and alpha share 62.5
              // and go by folded name, alpha first. In a quarter, ANC4 missing 1 month gives a
              // fraction and ANC1 missing 3 a dash.
              for (const Row& row : std::vector<Row>{
                       {"Beta HC", 62.5, {{"ANC4", 1}, {"ANC1", 3}}, engine::REPORTED},
                       {"alpha HC", 62.5, {{"ANC4", 2}}, engine::REPORTED},
                       {"Round HC", 79.6, {{"FP_VISITS", 1}}, engine::REPORTED},
                       {"Eighty HC", 80, {}, engine::REPORTED},
                       {"Fifty HC", 50, {}, engine::REPORTED},
                       {"Low HC", 49.9, {}, engine::REPORTED},
                       {"Zero HC", 100, {}, engine::ZERO_ONLY},
                       {"Silent one HC", 0, {}, engine::NO_DATA},
                       {"Silent two HC", 0, {}, engine::NO_DATA},
                       {"Silent three HC", 0, {}, engine::NO_DATA},
                   }) {
                  auto u = unit(row.name, std::nullopt, engine::GREY, row.status);
                  u.completeness_pct = row.pct;
                  // Every required line starts at zero months missing and the next loop overwrites
                  // the exceptions. The other way round, the zeros would wipe them out.
                  for (const auto& name : r.rules.required()) u.missing_months.set(name, 0);
                  for (const auto& [name, months] : row.missing) u.missing_months.set(name, months);
                  // A facility that sent zeros alone has a stored total of 0, while one that sent
                  // nothing has no total; the section keeps the first and leaves out the second.
                  if (row.status == engine::ZERO_ONLY) u.totals.set("ANC1", 0.0);
                  r.units.push_back(std::move(u));
              }
              return section(r, lang);
          }},
         {"no line required and one facility that sent nothing: the empty grid and its legend",
          [&](const std::string& lang) {
              auto r = no_facility();
              r.rules = rules_with([](variables::VariableMap& v) {
                  // The loop walks a copy of the map while find changes the real one. With no line
                  // required, the grid has no columns left to fill.
                  for (const auto& [name, var] : variables::VariableMap(v)) v.find(name)->required = false;
              });
              r.units.push_back(unit("Silent HC", std::nullopt, engine::GREY, engine::NO_DATA));
              return section(r, lang);
          }}});

    // A month cannot give a fraction.
    auto r = no_facility();
    // One missing month is the whole of a one-month review, so ANC4 gets the dash, where a quarter
    // would print a fraction. ANC1 has no entry at all, which counts as nothing missing and gets
    // the tick.
    auto u = unit("A HC", std::nullopt, engine::GREY);
    u.missing_months.set("ANC4", 1);
    r.units.push_back(u);
    Builder b(r, "en", "s");
    EXPECT_EQ(b.filled_mark(r.units[0], "ANC4"), "{{n}} \u2013");
    EXPECT_EQ(b.filled_mark(r.units[0], "ANC1"), "{{g}} \u2714");
}

// ---- section 8 -------------------------------------------------------------------

TEST_F(RhDataSections, OutliersGolden) {
    // Makes one outlier record. The score may be empty, for a value flagged without one, and may
    // be negative when the value lies under the median.
    auto outlier = [](const char* unit, const char* variable, const char* month, double value, double median,
                      std::optional<double> z, std::string_view severity) {
        engine::Outlier o;
        o.unit = unit;
        o.variable = variable;
        o.month = month;
        o.value = value;
        o.median = median;
        o.z = z;
        o.severity = severity;
        return o;
    };
    expect_cases(
        "unusual",
        {{"outliers only at a facility that did not report: the one sentence",
          [&](const std::string& lang) {
              // The list of outliers is not empty, but its one entry belongs to a facility with
              // zeros alone. The section must drop it and then write the sentence for no outliers,
              // not an empty table.
              auto r = no_facility(true);
              r.units.push_back(unit("Zero HC", std::nullopt, engine::GREY, engine::ZERO_ONLY));
              r.outliers.push_back(outlier("Zero HC", "ANC1", "202609", 40, 10, 5.0, "extreme"));
              return run(r, lang, &Builder::unusual);
          }},
         {"a quarter, thresholds changed in the settings: extreme first, then the full name in code-point order, "
          "then the month; equal keys keep the review's order",
          [&](const std::string& lang) {
              auto r = no_facility(true);
              // The changed threshold has to appear in the section's text; it does not filter the
              // list, whose severities are already decided.
              r.rules = rules_with(nullptr, config_with([](Json& c) { c["thresholds"]["outlier"]["z"] = 3; }));
              // The section looks at the facility behind each outlier, so every name used below
              // needs its unit.
              for (const char* name : {"alpha HC", "Zulu Health Centre", "Mid HC"})
                  r.units.push_back(unit(name, std::nullopt, engine::GREY));
              // Extreme values come first: Mid, Zulu, alpha, as capitals precede small letters in
              // code-point order, unlike the folded names of section 5. Then Mid's 202607, and
              // Zulu's AMTSL and LIVE_BIRTHS of 202607 before its FP_VISITS of 202608. AMTSL and
              // LIVE_BIRTHS tie on every key and keep the order given, so the sort must be stable.
              r.outliers = {outlier("Mid HC", "ANC1", "202607", 30, 10, 4.1, "outlier"),
                            outlier("Mid HC", "ANC4", "202609", 60, 10, 8.0, "extreme"),
                            outlier("alpha HC", "DELIVERIES_HF", "202608", 1500, 12, 6.3, "extreme"),
                            outlier("Zulu Health Centre", "ANC1", "202609", 250, 12, 25.3, "extreme"),
                            outlier("Zulu Health Centre", "FP_VISITS", "202608", 9, 12, std::nullopt, "outlier"),
                            outlier("Zulu Health Centre", "AMTSL", "202607", 2, 12, -4.2, "outlier"),
                            outlier("Zulu Health Centre", "LIVE_BIRTHS", "202607", 3, 12, -3.9, "outlier")};
              return run(r, lang, &Builder::unusual);
          }}});
}

// ---- section 9 -------------------------------------------------------------------

TEST_F(RhDataSections, RankingGolden) {
    // Uses its own builder in place of run, since the rows are handed in and the review supplies
    // little more than the settings.
    auto ranked = [](const review::Results& r, const std::string& lang, std::vector<engine::QualityRank> rows) {
        RankedBuilder b(r, lang, std::move(rows));
        return section_text(b, &Builder::dq_ranking);
    };
    expect_cases(
        "ranking",
        {{"no row to rank", [&](const std::string& lang) { return ranked(no_facility(), lang, {}); }},
         {"rows, none measurable", [&](const std::string& lang) {
              // There is a row, but no report was expected and no facility stands behind it, so
              // the section has nothing to divide by. This must read differently from having no
              // row.
              return ranked(no_facility(), lang, {rank_row("A HC", 0, 0, 0, 0, 0)});
          }},
         {"shares 87.54 and 87.46 both print 87.5 and share rank 1, the next is 3; no D10 column; a row that "
          "cannot be measured comes last",
          [&](const std::string& lang) {
              // Beta's share is the mean of 100 (4 of 4 received), 75 (3 of 4 on time) and 87.62
              // filled, which is 87.54; alpha's is (100 + 75 + 87.38) / 3 = 87.46. The rank must
              // compare the shares as printed, or the two would be ranked 1 and 2.
              auto beta = rank_row("Beta HC", 4, 4, 3, 87.62), alpha = rank_row("alpha HC", 4, 4, 3, 87.38);
              auto gamma = rank_row("Gamma HC", 4, 3, 2, 49.6);
              // Gamma is the one row with coherence, cross and outlier counts. For the others
              // these parts have a count of zero and must be left out of the mean, not taken as 0
              // percent.
              gamma.coherence = 9;
              gamma.coherence_n = 10;
              gamma.cross = 1.5;
              gamma.cross_n = 2;
              gamma.tested = 20;
              auto delta = rank_row("Delta HC", 0, 0, 0, 0, 0);
              // The rows go in roughly backwards, with the unmeasurable one in front, so the
              // printed order comes from the section's sort.
              return ranked(no_facility(), lang, {delta, gamma, alpha, beta});
          }},
         {"green from 90 in the settings; D10 shown; outliers in brackets",
          [&](const std::string& lang) {
              auto r = no_facility();
              // With the limit at 90, the colours and the note have to follow the settings and not
              // a fixed limit.
              r.rules = rules_with(nullptr, config_with([](Json& c) { c["thresholds"]["band"]["green_from"] = 90; }));
              auto hotel = rank_row("Hotel HC", 2, 2, 2, 85);
              // A count above zero in silent_n brings the D10 column; no row of the case before
              // sets it, and the column stays away there. Hotel is 0 of 1 silent and India 1 of 1.
              hotel.silent_n = 1;
              hotel.tested = 50;
              hotel.outliers = 2;
              auto india = rank_row("India HC", 2, 2, 1, 100);
              india.silent_n = 1;
              india.silent = 1;
              return ranked(r, lang, {hotel, india});
          }}});

    // The district's rows: every facility but those that sent nothing, names
    // shortened; the records are fresh, so the results keep the full name.
    auto r = no_facility();
    // This facility has a score, a total and a completeness, while Lima sent nothing, so a single
    // row is expected from the two units.
    auto kilo = unit("Kilo Integrated Health Centre", 90.0, engine::GREEN);
    kilo.totals.set("ANC1", 10.0);
    kilo.completeness_pct = 75;
    r.units = {kilo, unit("Lima HC", std::nullopt, engine::GREY, engine::NO_DATA)};
    Builder b(r, "en", "s");
    // This is the plain builder, so the rows come from the review and not from a given list. The
    // word is English because expect_cases has set the language back.
    auto [rows, word] = b.quality_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "Kilo IHC");
    EXPECT_EQ(word, "Facility");
    // Looked up by the full name after the builder has shortened its own rows: had the short name
    // been written into the results, the lookup itself would fail.
    EXPECT_EQ(r.quality_ranks().find("Kilo Integrated Health Centre")->name, "Kilo Integrated Health Centre");
}

// The code ends at a point followed by text, with or without spaces between. A point followed by a
// digit belongs to the code, even across a space, as in "RMA_1.2 . 3 doses". Leading spaces are
// dropped and a space before the final point is kept. Without such a point the first 30 characters
// are taken, counted as characters and not bytes, so accented letters are never split.
TEST(RhElementCode, RegisterCodeAtTheFront) {
    struct Row {
        const char* name;
        const char* code;
    };
    for (const Row& row : std::vector<Row>{
             {"RMA2024_3.1.1_1.1. Women seen", "RMA2024_3.1.1_1.1"},
             {"  RMA2026_5.8.3_15.Stillbirths reviewed", "RMA2026_5.8.3_15"},
             {"MAPE16_H_25 .  Maternal deaths", "MAPE16_H_25 "},
             {"RMA_1.2 . 3 doses. Given", "RMA_1.2 . 3 doses"},
             {"No code in this element name at all here", "No code in this element name a"},
             {"Ends with a point.", "Ends with a point."},
             {"Décès maternels à l'hôpital de district Nord", "Décès maternels à l'hôpital de"},
         })
        EXPECT_EQ(corvane::products::rh::document::element_code(row.name), row.code) << row.name;
}

// ---- sentences that name what the document did -------------------------------

TEST(RhCheckSpan, RunsFamiliesAndLanguages) {
    // The across flag says whether a run may go on from C9 to M1 or must stop at the end of each
    // family.
    struct Row {
        std::vector<std::string_view> ids;
        bool across;
        const char* en;
        const char* fr;
    };
    const std::vector<std::string_view> scored = engine::check_ids();
    // Takes the first nine ids as C1 to C9, which relies on check_ids giving the C family first
    // and in order.
    const std::vector<std::string_view> coherence(scored.begin(), scored.begin() + 9);
    // Three or more neighbours become a span and two are listed. So C1, C2, C3, C5 gives "C1 to C3
    // and C5", but C1, C2, C4, M4 stays a list. C9, M1, M2 is a run of three when it may cross
    // families; otherwise it is C9 alone and a pair, and all three are listed. No ids give an
    // empty text.
    const std::vector<Row> rows = {
        {scored, false, "C1 to C9 and M1 to M6", "C1 à C9 et M1 à M6"},
        {scored, true, "C1 to M6", "C1 à M6"},
        {coherence, false, "C1 to C9", "C1 à C9"},
        {coherence, true, "C1 to C9", "C1 à C9"},
        {{"C1", "C2", "C3", "C5"}, false, "C1 to C3 and C5", "C1 à C3 et C5"},
        {{"C1", "C2", "C4", "M4"}, false, "C1, C2, C4 and M4", "C1, C2, C4 et M4"},
        {{"C9", "M1", "M2"}, true, "C9 to M2", "C9 à M2"},
        {{"C9", "M1", "M2"}, false, "C9, M1 and M2", "C9, M1 et M2"},
        {{"M4"}, false, "M4", "M4"},
        {{}, false, "", ""},
    };
    for (const auto& row : rows) {
        // check_span takes no language and reads the global one, so it is set before each call.
        i18n::set_lang("en");
        EXPECT_EQ(document::check_span(row.ids, row.across), row.en) << row.en;
        i18n::set_lang("fr");
        EXPECT_EQ(document::check_span(row.ids, row.across), row.fr) << row.fr;
    }
    i18n::set_lang("en");
}

// With the death lines not confirmed no M check runs: the matrix legend,
// the methodology, section 7 and the ranking note name C1 to C9 only, and
// no sentence says the weekly notifications were compared (M4).
TEST_F(RhDataSections, SentencesNameTheChecksThatRan) {
    // Takes the confirmation from every line marked as a death line, found by its mark and not by
    // name, so a death line added to the rules later is covered too. The names are gathered first
    // and the map is changed after the walk.
    auto deaths_off = rules_with([](variables::VariableMap& v) {
        std::vector<std::string> deaths;
        for (const auto& [name, var] : v)
            if (var.mpdsr) deaths.push_back(name);
        for (const auto& name : deaths) v.find(name)->confirmed = false;
    });
    // The phrases may stand in any of the four sections, as the search runs over their joined
    // text.
    struct Row {
        const char* name;
        variables::Rules rules;
        std::vector<std::string> present, absent;
    };
    const std::vector<Row> rows = {
        {"every check", results().rules,
         {"C1 to C9 are the coherence checks and M1 to M6 are the death checks.",
          "C1 to C9 and M1 to M6 are in the score.", "coherence checks C1 to M6 passed"},
         {}},
        {"death checks off", deaths_off,
         {"C1 to C9 are the coherence checks.", "C1 to C9 are in the score.", "coherence checks C1 to C9 passed"},
         {"M1 to M6", "C1 to M6", "(M4)"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both rows use the same figures, so a difference in the text comes from the confirmation
        // of the lines alone.
        auto r = mini_review(row.rules, false,
                             {{"Plain HC", {{"202609", {{"ANC1", 10}, {"ANC4", 5}, {"DELIVERIES_HF", 8}}}}}});
        std::string text;
        // These are the four sections that name the checks; joined, they let one search prove that
        // a phrase such as "M1 to M6" appears in none of them.
        for (auto section : {&Builder::summary, &Builder::method, &Builder::checks, &Builder::dq_ranking})
            text += run(r, "en", section);
        for (const auto& s : row.present) EXPECT_NE(text.find(s), std::string::npos) << s;
        for (const auto& s : row.absent) EXPECT_EQ(text.find(s), std::string::npos) << s;
    }
}

// The paragraph on the lines DHIS2 keeps no typed zero for says what the
// blank policy does with their blanks.
TEST_F(RhDataSections, BlankParagraphSaysWhatThePolicyPrints) {
    // The two texts are fragments to be found in the method section, so the paragraph around them
    // may change without touching this table.
    struct Row {
        const char* policy;
        const char* en;
        const char* fr;
    };
    const std::vector<Row> rows = {
        {"submitted_form_zero",
         "A blank on one of them in a month whose report was received is taken as the zero the facility entered, and "
         "printed 0. Without a received report it stays a dash.",
         "Une case vide sur l'une d'elles un mois dont le rapport a été reçu est prise pour le zéro saisi par la "
         "formation, et imprimée 0. Sans rapport reçu, elle reste un tiret."},
        {"none", "so an empty cell on one of them is not a zero: ", "donc une case vide sur l'une d'elles n'est pas un zéro : "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.policy);
        // The policy and the list are set together, because the paragraph is about the listed
        // lines and one line is enough to bring it.
        Json config = config_with([&](Json& c) {
            c["blank_policy"] = row.policy;
            c["zero_not_stored_variables"] = {"MAT_DEATHS_HF"};
        });
        auto r = mini_review(rules_with(nullptr, config), false, {{"Plain HC", {}}});
        for (const std::string lang : {"en", "fr"}) {
            i18n::set_lang(lang);
            const std::string text = run(r, lang, &Builder::method);
            EXPECT_NE(text.find(lang == "en" ? row.en : row.fr), std::string::npos) << text;
            const bool filled = std::string(row.policy) == "submitted_form_zero";
            // With submitted_form_zero the phrase "is not a zero" must be missing, and with none
            // it must be present. Comparing the two truth values checks both rows in one
            // statement.
            EXPECT_EQ(text.find(lang == "en" ? "is not a zero" : "n'est pas un zéro") == std::string::npos, filled);
        }
        i18n::set_lang("en");
    }
}

// Every required line heads its own grid column: no two codes alike.
TEST_F(RhDataSections, GridCodesOfTheRequiredLinesAreDistinct) {
    for (const char* lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        // A new map for each language, since the same code may well serve in English and in
        // French; a clash counts within one grid.
        std::map<std::string, std::string> seen;
        for (const auto& name : results().rules.required()) {
            const std::string code = corvane::products::rh::texts::grid(name);
            // emplace does not replace an entry, so on a clash the iterator points to the line
            // that took the code first, and the message can name both.
            const auto [it, fresh] = seen.emplace(code, name);
            EXPECT_TRUE(fresh) << lang << ": " << code << " heads " << it->second << " and " << name;
        }
    }
    i18n::set_lang("en");
}
