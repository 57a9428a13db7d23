// The outlier test where the store holds too little history: a review run
// through the engine on a small dataset whose facilities have a full
// history, a short one and none, and what the district section, the
// regional section and the deck say of it: how many facilities were
// tested, why the others were not, which months to fetch; never the
// sentence that no value is unusual.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/i18n.hpp"
#include "products/rh/data.hpp"
#include "products/rh/deck.hpp"
#include "products/rh/document.hpp"
#include "products/rh/regional.hpp"
#include "fixture.hpp"

namespace rh = corvane::products::rh;
namespace document = rh::document;
namespace review = rh::review;
namespace data = rh::data;
namespace i18n = corvane::core::i18n;
using document::Builder;

namespace {

// Months held by a facility: its history months and the period month.
struct Held {
    // The name is also the key under which run() stores the facility's months, so names must
    // differ within one list.
    std::string name;
    std::string district;
    // Months as YYYYMM, all before September 2026; an empty list makes a facility that reports for
    // the first time in the period month.
    std::vector<std::string> history;  // the history months it holds figures for
    // The default equals the usual history figure, so a facility is unremarkable unless a test
    // changes this.
    double september = 20;            // its September figures
};

// Expected on its own when every facility was tested, and checked to be absent as soon as one was
// not.
const std::string CLEAN = "No value is far from its facility's usual level.";

// The paragraphs of a section's Markdown: no heading, table or caption.
std::vector<std::string> paragraphs(const std::string& text) {
    // Cuts the text at each newline and keeps the lines that remain after dropping blanks,
    // headings (#), table rows (|) and captions.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then passes the size
        // and the loop ends.
        if (end == std::string::npos) end = text.size();
        std::string l = text.substr(start, end - start);
        start = end + 1;
        // A caption opens with one asterisk. Two asterisks open bold text, as in "**Not
        // assessed.**", which is a paragraph the tests need to see.
        const bool caption = l.rfind("*", 0) == 0 && l.rfind("**", 0) != 0;
        if (!l.empty() && l.front() != '#' && l.front() != '|' && !caption) out.push_back(l);
    }
    return out;
}

}  // namespace

// Feeds small made-up facility lists through the same evaluation as a real review, borrowing the
// rules and the dataset's other settings from the shared self-test results.
class RhOutlierHistory : public corvane::testing::SelfTestReview {
protected:
    // September 2026 of the facilities, through the engine as a run takes it.
    static review::Results run(const std::string& scope, const std::vector<Held>& facilities) {
        // A copy, because the suite's results are shared by all its tests and the fields below are
        // overwritten.
        data::Dataset ds = results().dataset;
        const auto& rules = results().rules;
        ds.scope = scope;
        ds.period = "202609";
        ds.months = {"202609"};
        // The twelve months before the period, 202509 to 202608: the span the outlier test looks
        // back over.
        ds.history_months = data::before("202609", 12);
        ds.window_months = {"202608", "202609"};
        ds.silent_months = {};
        // The self-test facilities, values and rates go, so that only the given list is evaluated.
        ds.units.clear();
        ds.values = {};
        ds.rates = {};
        int id = 0;
        for (const auto& f : facilities) {
            ds.units.push_back({"ou" + std::to_string(++id), f.name, f.district, std::nullopt, false});
            rh::MonthValues months;
            // Gives every required variable the same figure x for month m, starting from an empty
            // set of values laid out by the rules.
            auto month = [&](const std::string& m, double x) {
                rh::Values v = rules.values();
                for (const auto& name : rules.required()) v.set(name, x);
                months[m] = std::move(v);
            };
            double k = 0;
            // The first history month gets 21 and the later ones 20, since k is compared before it
            // is incremented; a history of two months or more is therefore not perfectly flat.
            for (const auto& m : f.history) month(m, 20 + (k++ == 0 ? 1 : 0));
            // Written for every facility, even one with no history, so all of them count as having
            // reported.
            month("202609", f.september);
            ds.values.set(f.name, std::move(months));
        }
        return review::evaluate(std::move(ds), rules);
    }

    // Both ends are included. Comparing the strings works because YYYYMM has a fixed width, and
    // shift carries over the year: 202512 is followed by 202601.
    static std::vector<std::string> months(const std::string& first, const std::string& last) {
        std::vector<std::string> out;
        for (std::string m = first; m <= last; m = data::shift(m, 1)) out.push_back(m);
        return out;
    }

    // Full history (the twelve months less September to December 2025), three
    // months, none.
    static std::vector<Held> three() {
        // Against the minimum of 6 months with a value, Alder has 8 and is tested; Birch has 3 and
        // Cedar 0, so they are not.
        return {{"Alder HC", "North", months("202601", "202608")},
                {"Birch HC", "North", months("202606", "202608")},
                {"Cedar HC", "South", {}}};
    }
};

TEST_F(RhOutlierHistory, EngineCountsTheFacilitiesAndTheMonthsToFetch) {
    const auto r = run("Testville", three());
    EXPECT_EQ(r.without_history, (std::set<std::string>{"Birch HC", "Cedar HC"}));
    // Only months that no facility holds are listed. Birch and Cedar also lack 202601 to 202605,
    // but Alder has them, so the gap stops at 202512.
    EXPECT_EQ(r.history_gaps, (std::vector<std::string>{"202509", "202510", "202511", "202512"}));
    EXPECT_TRUE(r.outliers.empty());
    // Every facility with a full history: nothing to fetch, no one left out.
    const auto full = run("Testville", {{"Alder HC", "North", months("202509", "202608")}});
    // Alder now holds all twelve history months, so both lists stay empty.
    EXPECT_TRUE(full.without_history.empty());
    EXPECT_TRUE(full.history_gaps.empty());
}

TEST_F(RhOutlierHistory, SectionsSayWhatCouldNotBeTested) {
    struct Case {
        std::string name;
        std::string scope;
        std::vector<Held> facilities;
        std::string lang;
        std::vector<std::string> said;  // the section's paragraphs
    };
    // The closing words of the first paragraph, the same in each English case whatever the counts.
    const std::string rule_en =
        "the test compares each value with the same facility's previous 12 months and needs at least 6 of them "
        "with a value.";
    const std::string rule_fr =
        "le test compare chaque valeur aux 12 mois précédents de la même formation et demande au moins 6 de ces "
        "mois renseignés.";
    auto alder_spike = three();
    // Index 0 is Alder, the one facility with enough history; 400 against a usual 20 or 21 must
    // come out as an outlier.
    alder_spike[0].september = 400;
    // The periods to fetch follow from the gaps: September to December 2025 lie in the second
    // half-year, 2025S2, and a gap running on to August 2026 adds 2026. With no gap, the text says
    // the facility reported too few months instead. The REGION scope leaves out the facility
    // names.
    const std::vector<Case> cases = {
        {"one of three tested, no outlier: the counts, the months to fetch, the tested facility's sentence",
         "Testville", three(), "en",
         {"**Assessed for 1 of the 3 facilities that reported.** The other 2 (Birch HC, Cedar HC) could not be "
          "tested: " + rule_en,
          "The store holds no value of these facilities for 4 of those months (September 2025 \u2013 December 2025). "
          "Fetch Testville for 2025S2, then import and generate again.",
          "No value of the facility tested is far from its usual level."}},
        {"the same in French", "Testville", three(), "fr",
         {"**Évalué pour 1 des 3 formations ayant rapporté.** Les 2 autres (Birch HC, Cedar HC) n'ont pas pu être "
          "testées : " + rule_fr,
          "La base ne contient aucune valeur de ces formations pour 4 de ces mois (septembre 2025 \u2013 décembre "
          "2025). Téléchargez Testville pour 2025S2, puis importez et relancez.",
          "Aucune valeur de la formation testée n'est éloignée de son niveau habituel."}},
        {"no history at all: not assessed, the whole year to fetch", "Testville",
         {{"Birch HC", "North", {}}, {"Cedar HC", "South", {}}}, "en",
         {"**Not assessed.** None of the 2 facilities that reported could be tested: " + rule_en,
          "The store holds no value of these facilities for 12 of those months (September 2025 \u2013 August "
          "2026). Fetch Testville for 2025S2, 2026, then import and generate again."}},
        {"history months all held, one facility too new", "Testville",
         {{"Alder HC", "North", months("202509", "202608")}, {"Birch HC", "North", months("202606", "202608")}}, "en",
         {"**Assessed for 1 of the 2 facilities that reported.** The other one (Birch HC) could not be tested: " +
              rule_en,
          "The store holds every one of those months: that facility reported too few of them.",
          "No value of the facility tested is far from its usual level."}},
        {"the regional section: the same counts, the whole region to fetch", "REGION", three(), "en",
         {"**Assessed for 1 of the 3 facilities that reported.** The other 2 could not be tested: " + rule_en,
          "The store holds no value of these facilities for 4 of those months (September 2025 \u2013 December 2025). "
          "Fetch the whole region for 2025S2, then import and generate again.",
          "No value of the facility tested is far from its usual level."}},
        {"the regional section in French", "REGION", three(), "fr",
         {"**Évalué pour 1 des 3 formations ayant rapporté.** Les 2 autres n'ont pas pu être testées : " + rule_fr,
          "La base ne contient aucune valeur de ces formations pour 4 de ces mois (septembre 2025 \u2013 décembre "
          "2025). Téléchargez toute la région pour 2025S2, puis importez et relancez.",
          "Aucune valeur de la formation testée n'est éloignée de son niveau habituel."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, as the cases alternate between languages; the last one is
        // French, hence the return to English after the loop.
        i18n::set_lang(c.lang);
        const auto r = run(c.scope, c.facilities);
        auto b = document::make_builder(r, c.lang, "s");
        // Whole lists are compared, so an extra, missing or reordered paragraph fails too.
        EXPECT_EQ(paragraphs(section_text(*b, &Builder::unusual)), c.said);
    }

    // An outlier at the tested facility: the counts first, then the note and
    // the table as ever.
    i18n::set_lang("en");
    const auto r = run("Testville", alder_spike);
    // Stops here if nothing was flagged, since the text checks below presume an outlier.
    ASSERT_FALSE(r.outliers.empty());
    auto b = document::make_builder(r, "en", "s");
    const std::string text = section_text(*b, &Builder::unusual);
    EXPECT_EQ(text.find(CLEAN), std::string::npos);
    EXPECT_NE(text.find("**Assessed for 1 of the 3 facilities that reported.**"), std::string::npos);
    EXPECT_LT(text.find("**Assessed for"), text.find("| Alder HC |"));
}

TEST_F(RhOutlierHistory, DeckSaysItOnTheOutlierSlide) {
    for (const std::string scope : {"Testville", "REGION"}) {
        SCOPED_TRACE(scope);
        i18n::set_lang("en");
        const auto r = run(scope, three());
        auto b = document::make_builder(r, "en", "s");
        // The sections have to be written first, because the deck's blocks are taken from the
        // builder.
        b->build();
        const auto blocks = rh::deck::blocks(*b);
        std::vector<std::string> texts;
        std::string title;
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            const std::string text = blocks[k].value("text", "");
            if (blocks[k].value("kind", "") == "h2" && text.find("Outliers") != std::string::npos) {
                title = text;
                // Gathers the paragraphs directly under the heading and stops at the first block
                // of another kind or at the end of the deck.
                for (std::size_t n = k + 1; n < blocks.size() && blocks[n].value("kind", "") == "para"; ++n)
                    texts.push_back(blocks[n].value("text", ""));
            }
            // Checked on every block, not just the outlier slide.
            EXPECT_EQ(text.find(CLEAN), std::string::npos) << text;
        }
        EXPECT_EQ(title, scope == "REGION" ? "Outliers by district" : "Outliers against each facility's own history");
        // An assertion rather than an expectation, because the next lines index both elements.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].rfind("**Assessed for 1 of the 3 facilities that reported.**", 0), 0u) << texts[0];
        // Just the period is matched, as the words before it name either Testville or the whole
        // region.
        EXPECT_NE(texts[1].find("for 2025S2"), std::string::npos) << texts[1];
    }
}

// Every facility tested and no outlier: the one sentence, as before.
TEST_F(RhOutlierHistory, EveryFacilityTestedKeepsTheOneSentence) {
    for (const std::string scope : {"Testville", "REGION"}) {
        i18n::set_lang("en");
        // One facility with all twelve months, so nobody is left untested and no counts are due
        // before the sentence.
        const auto r = run(scope, {{"Alder HC", "North", months("202509", "202608")}});
        auto b = document::make_builder(r, "en", "s");
        EXPECT_EQ(paragraphs(section_text(*b, &Builder::unusual)),
                  (std::vector<std::string>{CLEAN}))
            << scope;
    }
}
