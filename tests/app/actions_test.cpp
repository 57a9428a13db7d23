// The catalogue, the text twins, the population sources, the period and
// scope checks and the smallest fetch period.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/actions.hpp"
#include "base/error.hpp"
#include "core/dhis2/reference.hpp"
#include "core/paths.hpp"

namespace a = corvane::app::actions;
using corvane::base::ValueError;

namespace {

// Runs the action and returns the message of the ValueError it throws. A normal return gives an
// empty string, so comparing with a real message also fails when nothing was refused. An exception
// that is not a ValueError passes through and fails the test.
template <class F>
std::string refusal(F&& action) {
    try {
        action();
    } catch (const ValueError& e) {
        return e.what();
    }
    return "";
}

// Gives the made-up products something to hold in their build field; the look-ups and checks here
// need a function there but no result from it.
a::BuildResult no_build(const a::BuildRequest&) { return {}; }

// Builds a product whose two labels are fixed, so a test names just the fields it is about.
a::Product make(std::string key, bool regional_only = false, bool district_only = false,
                std::string kind = "any") {
    // The values are placed by position, so this list must follow the order of Product's fields.
    // district_only is set by name afterwards, as it is not among the first six.
    a::Product p{std::move(key), "English", "Fran\u00e7ais", regional_only, std::move(kind), no_build};
    p.district_only = district_only;
    return p;
}

// A catalogue shaped like the full one, for the look-ups.
const std::vector<a::Product>& catalogue() {
    // Built once and kept until the program ends, so references into it stay valid. rh_review must
    // stay first: the fallback cases expect the first entry.
    static const std::vector<a::Product> products = {make("rh_review"), make("malaria_review"), make("epi"),
                                                     make("halvern")};
    return products;
}

}  // namespace

// The test for French is a case-sensitive match on the start of the code: "fr-CM" and even
// "french" count, while "FR", an empty code and no code at all give English.
TEST(Catalogue, TextTwinsFollowTheLowerCaseFr) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"fr", "fr"}, {"fr-CM", "fr"}, {"french", "fr"}, {"FR", "en"}, {"en", "en"}, {"", "en"}, {std::nullopt, "en"},
    };
    for (const auto& [lang, want] : cases) {
        // The view borrows the text held in the case, which outlives the call. Leaving it unset
        // keeps "no language" apart from the empty string, and both are tried.
        std::optional<std::string_view> view;
        if (lang) view = *lang;
        EXPECT_EQ(a::T(view, "en", "fr"), want) << lang.value_or("(none)");
    }
    // An empty French twin is taken as it is.
    EXPECT_EQ(a::T("fr", "en", ""), "");
}

// A saved key must match exactly. " epi" with its leading blank and "EPI" are not repaired; like a
// key no longer in the catalogue, they give the first entry, without an exception.
TEST(Catalogue, SavedProductFallsBackToTheFirstEntry) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {std::nullopt, "rh_review"}, {"epi", "epi"},         {" epi", "rh_review"},
        {"EPI", "rh_review"},        {"", "rh_review"},      {"malaria_review", "malaria_review"},
        {"halvern", "halvern"},      {"retired", "rh_review"},
    };
    for (const auto& [key, want] : cases) {
        std::optional<std::string_view> view;
        if (key) view = *key;
        EXPECT_EQ(a::saved_product(view, catalogue()), want) << key.value_or("(none)");
    }
}

// Unlike saved_product, which falls back, product() throws on a key it does not hold, and the
// exception carries the key as it was asked for.
TEST(Catalogue, UnknownProductIsALookupFailureCarryingTheKey) {
    EXPECT_EQ(a::product("epi", catalogue()).key, "epi");
    try {
        a::product("district_report_2019", catalogue());
        // Reached when product() returned normally; without it the test would pass with no
        // exception thrown.
        FAIL() << "no failure";
    } catch (const a::LookupError& e) {
        EXPECT_EQ(e.key(), "district_report_2019");
    }
    EXPECT_THROW(a::product("EPI", catalogue()), a::LookupError);
}

TEST(Catalogue, SourcesByKeyAndLabel) {
    // Both labels and the bare key lead back to "cis". Other text, even "cis " with a blank or
    // "CIS", ends as "microplan", so a misspelt source is not reported but changes the population
    // used.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"Population CIS (DHIS2)", "cis"}, {"CIS population (DHIS2)", "cis"}, {"cis", "cis"},
        {"Microplan 2026", "microplan"},  {"", "microplan"},                  {"cis ", "microplan"},
        {"CIS", "microplan"},
    };
    for (const auto& [label, want] : keys) EXPECT_EQ(a::source_key(label), want) << label;
    EXPECT_EQ(a::source_label("cis", "fr"), "Population CIS (DHIS2)");
    EXPECT_EQ(a::source_label("cis"), "CIS population (DHIS2)");
    EXPECT_EQ(a::source_label("cis", "FR"), "CIS population (DHIS2)");
    EXPECT_EQ(a::source_label("microplan", "fr"), "Microplan 2026");
    // A key without a label comes back as its own label instead of failing.
    EXPECT_EQ(a::source_label("census", "fr"), "census");
}

TEST(Catalogue, ScopesByKindOfProduct) {
    const auto districts = corvane::core::dhis2::reference::district_names();
    // Stops the test here if the reference list changes size, since the expected scopes below are
    // built from that list.
    ASSERT_EQ(districts.size(), 21u);
    // The vectors are compared in order, so REGION has to come first and the districts must keep
    // the order of the reference.
    std::vector<std::string> all{"REGION"};
    all.insert(all.end(), districts.begin(), districts.end());

    EXPECT_EQ(make("x").scopes(), all);
    EXPECT_EQ(make("x", true).scopes(), std::vector<std::string>{"REGION"});
    EXPECT_EQ(make("x", false, true).scopes(), districts);
    for (const auto& p : a::PRODUCTS()) EXPECT_EQ(p.scopes(), all) << p.key;
}

TEST(Catalogue, ProductDefaultsAndShippedEntries) {
    // Six values are given; the fields checked next hold the defaults an entry gets when it leaves
    // them out.
    const a::Product p{"k", "en", "fr", false, "any", no_build};
    EXPECT_FALSE(p.district_only);
    EXPECT_EQ(p.formats, (std::vector<std::string>{"docx", "pptx"}));
    EXPECT_FALSE(p.ranges);
    EXPECT_TRUE(p.sources.empty());
    EXPECT_EQ(p.label("fr-CM"), "fr");
    EXPECT_EQ(p.label("FR"), "en");
    // Equality goes by value: two entries made separately with the same fields are equal, and one
    // changed flag, here regional_only, makes them differ.
    EXPECT_EQ(p, (a::Product{"k", "en", "fr", false, "any", no_build}));
    EXPECT_NE(p, (a::Product{"k", "en", "fr", true, "any", no_build}));

    // Every shipped product can be built and offers both formats; all but
    // the district program's report read runs of months; the first is the
    // fallback of the settings.
    for (const auto& entry : a::PRODUCTS()) {
        EXPECT_NE(entry.build, nullptr) << entry.key;
        EXPECT_EQ(entry.ranges, entry.key != "halvern") << entry.key;
        EXPECT_FALSE(entry.regional_only || entry.district_only) << entry.key;
        EXPECT_EQ(entry.period_kind, "any") << entry.key;
        EXPECT_EQ(entry.formats, (std::vector<std::string>{"docx", "pptx"})) << entry.key;
        // The order counts as well: microplan comes before cis in the one entry that offers a
        // choice of population.
        const std::vector<std::string> sources =
            entry.key == "epi" ? std::vector<std::string>{"microplan", "cis"} : std::vector<std::string>{};
        EXPECT_EQ(entry.sources, sources) << entry.key;
    }
    // An assertion, not an expectation, because the lines below index the list and would read past
    // its end if it were shorter.
    ASSERT_EQ(a::PRODUCTS().size(), 4u);
    EXPECT_EQ(a::PRODUCTS()[0].key, "rh_review");
    EXPECT_EQ(a::PRODUCTS()[0].label("en"), "Reproductive health: performance and data quality review");
    EXPECT_EQ(a::PRODUCTS()[0].label("fr"),
              "Sant\u00e9 de la reproduction : revue de la performance et de la qualit\u00e9 des donn\u00e9es");
    EXPECT_EQ(a::PRODUCTS()[1].key, "malaria_review");
    EXPECT_EQ(a::PRODUCTS()[1].label("fr"), "Revue des donn\u00e9es de paludisme");
    EXPECT_EQ(a::PRODUCTS()[2].key, "epi");
    EXPECT_EQ(a::PRODUCTS().back().key, "halvern");
    EXPECT_EQ(a::PRODUCTS().back().label("en"), "Full district health report");
    EXPECT_EQ(a::PRODUCTS().back().label("fr"), "Rapport sanitaire complet du district");
    // Without a second argument the look-up uses the shipped catalogue, so these cases also tie
    // the default to its first entry.
    EXPECT_EQ(a::saved_product("halvern"), "halvern");
    EXPECT_EQ(a::saved_product(std::nullopt), "rh_review");
    EXPECT_EQ(a::saved_product("malaria_review"), "malaria_review");
    EXPECT_EQ(a::saved_product("EPI"), "rh_review");
}

TEST(Catalogue, FixedTablesAndPaths) {
    EXPECT_EQ(std::size(a::READINESS_LABELS), 7u);
    EXPECT_EQ(std::size(a::DISTRICT_DECK_SKIP), 8u);
    // The dot matches any one character, so the pattern also finds a heading written "Plan
    // d'action", apostrophe included.
    EXPECT_EQ(a::DISTRICT_DECK_SKIP[3], "Plan d.action");
    // The program's name as the build writes it: halvern.exe on Windows,
    // halvern elsewhere, in district/ beside the resource root.
#ifdef _WIN32
    EXPECT_EQ(a::DISTRICT_EXE().filename(), "halvern.exe");
#else
    EXPECT_EQ(a::DISTRICT_EXE().filename(), "halvern");
#endif
    EXPECT_EQ(a::DISTRICT_EXE().parent_path(), a::DISTRICT_TOOL());
    EXPECT_EQ(a::DISTRICT_TOOL().filename(), "district");
    EXPECT_EQ(a::DISTRICT_TOOL().parent_path(), corvane::core::paths::RES().parent_path());
}

// ---- period and scope ----

TEST(Checks, PeriodFromJoinsTheTwoBoxes) {
    // Blanks around the text are dropped and letters raised, with the second box absent here and
    // left to its default on the next line.
    EXPECT_EQ(a::period_from(" 2026q1 ", std::nullopt), "2026Q1");
    EXPECT_EQ(a::period_from(" 2026q1 "), "2026Q1");
    // The same month in both boxes is one month, not a run; two different months are joined by a
    // hyphen, each trimmed first.
    EXPECT_EQ(a::period_from("202601", "202601"), "202601");
    EXPECT_EQ(a::period_from("202511", " 202602"), "202511-202602");
    // The empty first box leaves its hyphen in place, so the half-filled pair is not taken for the
    // single month 202602. check_period then refuses "-202602", as the refusal cases show.
    EXPECT_EQ(a::period_from("", "202602"), "-202602");
    EXPECT_EQ(a::period_from(std::nullopt, std::nullopt), "");
}

namespace {

const std::string HINT_EN =
    "Type a month, quarter, semester or year (202601, 2026Q1, 2026S1, 2026), or a first and a last month "
    "(202511 to 202602).";
const std::string HINT_FR =
    "Tapez un mois, un trimestre, un semestre ou une ann\u00e9e (202601, 2026Q1, 2026S1, 2026), ou un premier et "
    "un dernier mois (202511 \u00e0 202602).";
const std::string YEAR_EN = "This product reviews one whole year: type e.g. 2025.";
const std::string YEAR_FR = "Ce produit porte sur une ann\u00e9e enti\u00e8re : tapez p. ex. 2025.";
// Used whole or as the start of a longer message: where one standard period holds the months, a
// sentence naming it is appended.
const std::string RUN_EN =
    "This report is built by the shipped tool, which reads a month, quarter, semester or year, not a run of months.";
const std::string RUN_FR =
    "Ce rapport est produit par l'outil livr\u00e9, qui lit un mois, un trimestre, un semestre ou une ann\u00e9e, "
    "pas une suite de mois.";

}  // namespace

TEST(Checks, PeriodAcceptedInStandardForm) {
    struct Case {
        std::string text;
        std::string kind;
        bool ranges;
        std::string want;
    };
    // With ranges off, a run passes when it fills a standard period exactly: 202604-202606 becomes
    // 2026Q2 and 202603-202603 becomes 202603. 202511-202602 crosses a year and fills none, so it
    // needs ranges on. The longest run here, 202401-202612, is 36 months.
    const std::vector<Case> cases = {
        {"2026q2", "any", true, "2026Q2"},
        {"202604-202606", "any", false, "2026Q2"},
        {"202601-202606", "any", false, "2026S1"},
        {"202601-202612", "any", false, "2026"},
        {"202603-202603", "any", false, "202603"},
        {"202511-202602", "any", true, "202511-202602"},
        {" 202401-202612 ", "any", true, "202401-202612"},
        {"2025", "year", false, "2025"},
        {" 2025 ", "year", true, "2025"},
        {"202511", "any", false, "202511"},
    };
    for (const auto& c : cases) EXPECT_EQ(a::check_period(c.text, c.kind, "en", c.ranges), c.want) << c.text;
    EXPECT_EQ(a::check_period("2026s1"), "2026S1");
}

TEST(Checks, PeriodRefusalsInBothLanguages) {
    struct Case {
        std::optional<std::string> text;
        std::string kind;
        bool ranges;
        std::string en;
        std::string fr;
    };
    // The suggestion is the smallest period holding the run: 202601-202602 lies in Q1,
    // 202602-202604 crosses into Q2 and gives S1, 202606-202607 crosses the semesters and gives
    // the year. 202511-202602 spans two years, so nothing is suggested. 202401-202701 is 37
    // months, one more than the longest accepted case. For a "year" product even 202501-202512 is
    // refused.
    const std::vector<Case> cases = {
        {"202511-202602", "any", false, RUN_EN, RUN_FR},
        {"202602-202604", "any", false, RUN_EN + " Use 2026S1, which holds these months.",
         RUN_FR + " Utilisez 2026S1, qui contient ces mois."},
        {"202601-202602", "any", false, RUN_EN + " Use 2026Q1, which holds these months.",
         RUN_FR + " Utilisez 2026Q1, qui contient ces mois."},
        {"202606-202607", "any", false, RUN_EN + " Use 2026, which holds these months.",
         RUN_FR + " Utilisez 2026, qui contient ces mois."},
        {"202401-202701", "any", true, HINT_EN, HINT_FR},
        {"202602-202511", "any", true, HINT_EN, HINT_FR},
        {"202613", "any", true, HINT_EN, HINT_FR},
        {"2026Q5", "any", true, HINT_EN, HINT_FR},
        {"2026S3", "any", true, HINT_EN, HINT_FR},
        {"", "any", true, HINT_EN, HINT_FR},
        {std::nullopt, "any", true, HINT_EN, HINT_FR},
        {"-202602", "any", true, HINT_EN, HINT_FR},
        {"2025Q1", "year", true, YEAR_EN, YEAR_FR},
        {"202501-202512", "year", true, YEAR_EN, YEAR_FR},
        {"25", "year", true, YEAR_EN, YEAR_FR},
        {"", "year", true, YEAR_EN, YEAR_FR},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> text;
        if (c.text) text = *c.text;
        const auto label = c.text.value_or("(none)");
        // Each case runs under four language codes, so the messages follow the same rule as the
        // text twins: "fr-CM" reads French, "FR" English.
        EXPECT_EQ(refusal([&] { a::check_period(text, c.kind, "en", c.ranges); }), c.en) << label;
        EXPECT_EQ(refusal([&] { a::check_period(text, c.kind, "fr", c.ranges); }), c.fr) << label;
        EXPECT_EQ(refusal([&] { a::check_period(text, c.kind, "fr-CM", c.ranges); }), c.fr) << label;
        EXPECT_EQ(refusal([&] { a::check_period(text, c.kind, "FR", c.ranges); }), c.en) << label;
    }
}

TEST(Checks, ScopeAcceptedAsTheReferenceSpellsIt) {
    const auto any = make("x");
    // Letter case, outer blanks, and the choice of blank, hyphen or nothing between words do not
    // matter; the result is always the reference's spelling, which later steps can compare
    // exactly.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"region", "REGION"},    {"Region", "REGION"},           {" REGION ", "REGION"},
        {"dunor", "Dunor"},      {"  DUNOR ", "Dunor"},          {"barrow fen", "Barrow-Fen"},
        {"BarrowFen", "Barrow-Fen"}, {"ash-vale", "Ash Vale"},
    };
    for (const auto& [typed, want] : cases) EXPECT_EQ(a::check_scope(any, typed), want) << typed;

    const auto regional = make("r", true);
    // A regional product ignores what was typed, so even the unknown "nowhere" gives REGION and
    // not a refusal.
    for (const char* typed : {"", "Dunor", "nowhere", "region"}) EXPECT_EQ(a::check_scope(regional, typed), "REGION");
    EXPECT_EQ(a::check_scope(regional, std::nullopt), "REGION");

    const auto district = make("d", false, true);
    EXPECT_EQ(a::check_scope(district, "dunor"), "Dunor");
}

TEST(Checks, ScopeRefusalsInBothLanguages) {
    const auto any = make("x");
    const auto district = make("d", false, true);
    struct Case {
        // Points at the products declared above, which must outlive the cases.
        const a::Product* item;
        std::optional<std::string> scope;
        std::string en;
        std::string fr;
    };
    const std::string only_en = "This review is built for one district: choose a district.";
    const std::string only_fr = "Cette revue se fait par district : choisissez un district.";
    // An unknown name is quoted trimmed, but in the letter case typed. An empty and a missing
    // scope read the same. A district-only product asks for a choice when the scope is empty or
    // the region, yet a wrong name still gets the "unknown" message.
    const std::vector<Case> cases = {
        {&any, " Nowhere Vale ", "Unknown district: Nowhere Vale.", "District inconnu : Nowhere Vale."},
        {&any, "", "Unknown district: .", "District inconnu : ."},
        {&any, std::nullopt, "Unknown district: .", "District inconnu : ."},
        {&district, "", only_en, only_fr},
        {&district, " Region", only_en, only_fr},
        {&district, "Atlantis", "Unknown district: Atlantis.", "District inconnu : Atlantis."},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> scope;
        if (c.scope) scope = *c.scope;
        const auto label = c.scope.value_or("(none)");
        EXPECT_EQ(refusal([&] { a::check_scope(*c.item, scope, "en"); }), c.en) << label;
        EXPECT_EQ(refusal([&] { a::check_scope(*c.item, scope, "fr"); }), c.fr) << label;
        EXPECT_EQ(refusal([&] { a::check_scope(*c.item, scope, "FR"); }), c.en) << label;
    }
}

TEST(Checks, SmallestPeriodOfMonths) {
    using Months = std::vector<std::string>;
    // Order, repeats and gaps do not matter, since the result is the smallest single period that
    // holds the months: 202507 with 202512 gives 2025S2, 202503 with 202504 gives 2025S1. No
    // months, months of two years, or a month 13 give no period.
    const std::vector<std::pair<Months, std::optional<std::string>>> cases = {
        {{}, std::nullopt},
        {{"202503"}, "202503"},
        {{"202503", "202503"}, "202503"},
        {{"202503", "202501", "202502"}, "2025Q1"},
        {{"202502", "202503"}, "2025Q1"},
        {{"202503", "202504"}, "2025S1"},
        {{"202506", "202507"}, "2025"},
        {{"202510", "202512", "202511", "202510"}, "2025Q4"},
        {{"202507", "202512"}, "2025S2"},
        {{"202512", "202601"}, std::nullopt},
        {{"202501", "202513"}, std::nullopt},
    };
    for (const auto& [months, want] : cases) {
        std::string label;
        for (const auto& m : months) label += m + " ";
        EXPECT_EQ(a::smallest_period(months), want) << label;
    }
}
