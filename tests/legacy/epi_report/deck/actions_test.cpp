// The deck's closing analysis on small hand-made models: the SWOT's counts
// at their bounds (objective, 110, 80, 90, figures never cut before they
// are compared) and its name lists, the priority actions group by group
// and page by page, the data-quality problem pages and the shortened
// figures cell. Each deck is saved and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "legacy/epi_report/config/periods.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/deck/lookups.hpp"
#include "legacy/epi_report/deck/slides.hpp"
#include "legacy/epi_report/district/stocks_to_actions.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/homes/deck_rows.hpp"
#include "legacy/epi_report/import/ingest_support.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/report_support.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text_support.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace epi_data = corvane::legacy::epi_report::epi_data;
namespace pptx = corvane::legacy::epi_report::epi_pptx;
namespace targets = corvane::legacy::epi_report::targets;
namespace periods = corvane::legacy::epi_report::periods;
namespace dq_ranking = corvane::legacy::epi_report::dq_ranking;
namespace sections3 = corvane::legacy::epi_report::epi_sections3;
namespace ingest = corvane::legacy::epi_report::ingest_epi;
namespace ooxml = corvane::testing::ooxml;
using corvane::testing::epi::context_of;
using corvane::testing::epi::deck_headings;
using corvane::testing::epi::ReportLanguage;
using Rows = std::vector<std::vector<std::string>>;
using Texts = std::vector<std::string>;

namespace {

// months_for turns the period into the month list that the helpers below index, so "202601" gives
// one month and "202601-202610" gives ten. That count is also what a facility is expected to
// report.
epi_data::Model actions_model(const std::string& scope, const std::string& period) {
    return epi_data::Model(scope, period, periods::months_for(period));
}

// A vaccinating facility of a district that reported in the first
// `months` months of the period.
void actions_facility(epi_data::Model& m, const std::string& name, const std::string& district, int months) {
    // One Penta 1 dose is enough to make the facility a vaccinating one. Tests that need real dose
    // counts set Penta1 again afterwards and overwrite this 1.
    epi_data::entry(m.facilities, name).set("Penta1", 1);
    m.facility_district.set(name, district);
    // `months` must not exceed the model's own month count, since m.months is indexed without a
    // check. With 0 the loop does not run: the facility exists and belongs to its district but has
    // reported nothing. The reporting sets hold what m.intern returns, so the name goes through
    // the same model first.
    for (int i = 0; i < months; ++i) epi_data::entry(m.reporting_facilities, m.months[i]).insert(m.intern(name));
}

// `count` facilities of a district reporting `received` facility-months in
// all, the first ones every month.
void actions_reporting(epi_data::Model& m, const std::string& district, int count, int received) {
    const int months = static_cast<int>(m.months.size());
    for (int i = 0; i < count; ++i) {
        // Fills the facilities from the first one on. With 10 months and 2249 received, facilities
        // 0 to 223 get 10 each, facility 224 gets 2249 - 2240 = 9, and for facility 225 the
        // remainder is -1, which the outer max turns into 0. Facilities at 0 are still created, so
        // they still count towards the reports expected.
        const int reported = std::max(0, std::min(months, received - i * months));
        // The district's name is part of the facility's name, because facilities are keyed by name
        // in one model and "CSI 0" of two districts would otherwise be one entry.
        actions_facility(m, district + " CSI " + std::to_string(i), district, reported);
    }
}

// A deck written to the test output and its slides read back.
struct SavedDeck {
    // Slides are numbered from 1, as in the package's part names. Each accessor opens the file
    // again, so the answers describe whatever the file holds at that moment, not the deck as it
    // was when this object was made.
    std::filesystem::path file;
    std::size_t slides = 0;
    ooxml::Xml xml(std::size_t number) const {
        return ooxml::Xml(file, "ppt/slides/slide" + std::to_string(number) + ".xml");
    }
    // One string per text run, in document order. The tests lean on that order: the first text of
    // a slide is its title and the last one its closing note.
    Texts texts(std::size_t number) const { return xml(number).strs("//a:t"); }
    Rows rows(std::size_t number) const { return corvane::testing::epi::table_rows(xml(number)); }
};

// The name alone decides the file. Loops that save under one name overwrite the deck of the pass
// before, so a result has to be read before the next save.
SavedDeck save_actions(pptx::Deck& deck, const std::string& name) {
    const auto file = corvane::testing::own_output_dir("epi/deck-actions") / (name + ".pptx");
    deck.save(file);
    return {file, deck.slide_count()};
}

// The SWOT's four texts, in quadrant order.
Texts swot_cells(const SavedDeck& saved) {
    // Row 0 is the table's header and column 0 the quadrant's name, so only column 1 of the later
    // rows is kept. In the result 0 is strengths, 1 weaknesses, 2 opportunities and 3 threats.
    const Rows rows = saved.rows(1);
    Texts out;
    for (std::size_t r = 1; r < rows.size(); ++r) out.push_back(rows[r].at(1));
    return out;
}

// The bullets of every slide (the bullet mark dropped), and the titles.
struct Bullets {
    // titles and items run in parallel: items[0] holds the bullets of slide 1, whose title is
    // titles[0].
    Texts titles;
    std::vector<Texts> items;
};

Bullets read_bullets(const SavedDeck& saved) {
    Bullets out;
    for (std::size_t n = 1; n <= saved.slides; ++n) {
        Texts texts = saved.texts(n);
        // A slide without any text gives an empty title and no items, which keeps both lists as
        // long as the deck.
        out.titles.push_back(texts.empty() ? "" : texts.front());
        Texts items;
        // Starts at 1 to pass over the title. A text without the bullet mark is kept as it is, so
        // a stray text on the slide shows up as an extra item and fails the comparison.
        for (std::size_t i = 1; i < texts.size(); ++i)
            items.push_back(texts[i].starts_with("\u2022  ") ? texts[i].substr(std::string("\u2022  ").size())
                                                             : texts[i]);
        out.items.push_back(std::move(items));
    }
    return out;
}

// An org-unit tree of these districts and their facilities.
std::string actions_tree(const std::vector<std::pair<std::string, Texts>>& districts) {
    // The region is level 2, and below it come one level-3 unit per district, one level-4 area per
    // district and the facilities at level 5. With no districts the tree is the region alone.
    // Names go into the JSON unescaped, so they must hold no double quote or backslash.
    std::string tree = R"J([
 {"id": "BxcwVS7acCS", "name": "Lowmarch", "level": 2})J";
    int n = 0;
    for (const auto& [district, facilities] : districts) {
        // Ids are built from the district's position: the first district is d1, its area ad1 and
        // its facilities fd1_1, fd1_2 and so on. The facility counter restarts in each district,
        // and the district id inside the facility id keeps them distinct.
        const std::string id = "d" + std::to_string(++n);
        // The tree says "District Zed" where the models and the expected bullets say "Zed", so the
        // tests also depend on the look-up matching the two forms.
        tree += ",\n {\"id\": \"" + id + "\", \"name\": \"District " + district +
                "\", \"level\": 3, \"parent\": {\"id\": \"BxcwVS7acCS\"}}";
        tree += ",\n {\"id\": \"a" + id + "\", \"name\": \"AS " + district +
                "\", \"level\": 4, \"parent\": {\"id\": \"" + id + "\"}}";
        int f = 0;
        for (const auto& facility : facilities)
            tree += ",\n {\"id\": \"f" + id + "_" + std::to_string(++f) + "\", \"name\": \"" + facility +
                    "\", \"level\": 5, \"parent\": {\"id\": \"a" + id + "\"}}";
    }
    return tree + "\n]";
}

// Starts each test from a tree with no facilities. A facility then counts as awaiting confirmation
// only where a test names it in use_tree and leaves it out of the model.
class EpiDeckActions : public corvane::testing::epi::IngestDeployment {
protected:
    void write_metadata() override {
        // The base class writes first, so that nothing it writes can replace the region-only tree
        // put down after it.
        IngestDeployment::write_metadata();
        use_tree({});
    }
    // The tree the next look-up reads.
    void use_tree(const std::vector<std::pair<std::string, Texts>>& districts) {
        corvane::testing::epi::put(res() / "metadata" / "orgunit_tree_LM.json", actions_tree(districts));
        // Metadata already read is kept in memory. Without this call a look-up after the file has
        // changed could still answer from the earlier tree.
        ingest::detail::forget_metadata();
    }
};

// Penta 3 coverage of districts over one month: a yearly target of 1,200
// per 100 doses, so the doses are the coverage in hundredths of a percent.
struct CoverageCase {
    // With a yearly target of 120,000 the month's target is 120,000 / 12 = 10,000, so 7496 doses
    // are 74.96%. This lets a case sit a hundredth of a percent from a bound. Over ten months the
    // target is 100,000 and the doses have to grow with it.
    std::string district;
    std::optional<double> doses;   // of a 10,000 monthly target
    bool target = true;
};

// A case with target = false is left out of the targets altogether, which is different from a
// target of zero: the district then has no denominator.
targets::Targets coverage_targets(const std::vector<CoverageCase>& cases) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    for (const auto& c : cases)
        if (c.target) t.districts.set(c.district, targets::Values{{"surviving_infants", 120000}});
    return t;
}

void coverage_doses(epi_data::Model& m, const std::vector<CoverageCase>& cases) {
    for (const auto& c : cases) {
        // entry creates the district even when it has no Penta 3 figure, which is what makes it
        // count in totals such as "2 of 9 districts".
        auto& doses = epi_data::entry(m.districts, c.district);
        // Tests whether a figure is present, not whether it is above zero. Gard's 0 is therefore
        // stored and gives 0% coverage, while Ivel's missing figure is not stored and gives no
        // coverage at all.
        if (c.doses) doses.set("Penta3", *c.doses);
        else doses.set("Penta1", 1);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// SWOT

TEST_F(EpiDeckActions, TheSwotCountsCoverageAtItsBounds) {
    // The values sit on and just beside the bounds 80, 90 and 110, so that a change from "at
    // least" to "above", or rounding before comparing, moves a district into another list and
    // changes the text expected below.
    const std::vector<CoverageCase> cases = {
        {"Ambel", 9000},            // the objective exactly: strong
        {"Brune", 11000},           // 110.0 exactly: strong, not over
        {"Corra", 8900},            // between 80 and the objective: neither strong nor weak
        {"Delve", 8000},            // 80.0: not weak
        {"Erso", 7496},             // 74.96: not strong, weak
        {"Fenn", 11001},            // above 110: over only
        {"Gard", 0},                // doses 0 against a target: weak
        {"Holm", 5000, false},      // no target: counted, in no list
        {"Ivel", std::nullopt},     // no Penta 3 doses: counted, in no list
    };
    const targets::Targets t = coverage_targets(cases);
    // One month only, so that the doses are read against 10,000. A longer period would lower all
    // the percentages.
    auto m = actions_model("REGION", "202601");
    coverage_doses(m, cases);
    pptx::Deck deck;
    pptx::_swot(deck, context_of(m, &t));
    ASSERT_EQ(deck.slide_count(), 1u);
    const SavedDeck saved = save_actions(deck, "swot-coverage");
    const Rows rows = saved.rows(1);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (Texts{"", "What this period shows"}));
    EXPECT_EQ(rows[1][0], "Strengths");
    EXPECT_EQ(rows[4][0], "Threats");
    const Texts cells = swot_cells(saved);
    // No district expects a report here: nothing is said of reporting.
    EXPECT_EQ(cells[0], "2 of 9 districts had Penta 3 between 90% and 110%: Ambel, Brune.");
    // Holm and Ivel are in neither list here although they are among the 9 districts: a district
    // without a coverage figure is not treated as one at 0%.
    EXPECT_EQ(cells[1],
              "2 districts below 80% coverage: Erso, Gard. 0 districts reported under 80% of expected "
              "reports.");
    EXPECT_EQ(cells[2],
              "The 0 districts with thin reporting are where coverage is most likely understated; completing their "
              "returns may recover doses already given. [For the EPI Unit: confirm.]");
    // Fenn stands at 110.01%, which prints as 110.0%. It is listed because the uncut figure is
    // compared; Brune at exactly 110 prints the same and is not listed.
    EXPECT_EQ(cells[3],
              "1 district exceeds 110% on at least one antigen: Fenn (PENTA 3, 110.0%). Doses and denominators there "
              "do not describe the same children, so planning on those figures carries risk. [For the EPI Unit: "
              "validate.]");
    const Texts texts = saved.texts(1);
    EXPECT_EQ(texts.front(), "SWOT analysis");
    EXPECT_EQ(texts.back(), "Suggested from this run. Replace or extend before release.");
}

// The threats read every antigen of the performance table, not Penta 3
// alone: a district whose MR 1 passes 110% is named with it, and where
// none passes the cell says only what was counted.
TEST_F(EpiDeckActions, TheSwotThreatsReadEveryAntigenOfThePerformanceTable) {
    // `threats` is the whole text of the fourth quadrant, so the choice of antigen, its printed
    // figure and the sentence after it are all fixed.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> doses;  // of a 10,000 monthly target, per antigen
        const char* lang;
        std::string threats;
    };
    const std::string risk = ". Doses and denominators there do not describe the same children, so planning on those "
                             "figures carries risk. [For the EPI Unit: validate.]";
    const std::vector<Case> cases{
        {"Penta 3 within bounds, MR 1 above", {{"Penta3", 9500}, {"MR1", 13280}}, "en",
         "1 district exceeds 110% on at least one antigen: Cresswold (MR 1, 132.8%)" + risk},
        {"the antigen furthest above is named", {{"Penta3", 11200}, {"MR1", 13280}, {"BCG", 12000}}, "en",
         "1 district exceeds 110% on at least one antigen: Cresswold (MR 1, 132.8%)" + risk},
        {"110.0 exactly is not above", {{"Penta3", 9500}, {"MR1", 11000}}, "en",
         "No district exceeds 110% on any antigen of the performance table."},
        {"French", {{"Penta3", 9500}, {"MR1", 13280}}, "fr",
         "1 d\u00e9passe 110 % sur au moins un antig\u00e8ne : Cresswold (MR 1, 132,8\u202f%). Les doses et les "
         "d\u00e9nominateurs n'y d\u00e9crivent pas les m\u00eames enfants. [Pour le Service PEV : valider.]"},
    };
    for (const auto& c : cases) {
        targets::Targets t;
        t.source = std::string(targets::MICROPLAN);
        // Both denominators are 120,000, so an antigen read against either one has the same
        // monthly target of 10,000. MR 1 at 13280 is then 132.8% and BCG at 12000 is 120%, and the
        // second case can compare them directly.
        t.districts.set("Cresswold", targets::Values{{"surviving_infants", 120000}, {"live_births", 120000}});
        auto m = actions_model("REGION", "202601");
        for (const auto& [code, doses] : c.doses) epi_data::entry(m.districts, "Cresswold").set(code, doses);
        // The language holds for as long as this object lives, so it is a named local that
        // outlasts the building of the slide. The context is given the language as well, and the
        // two must agree.
        const ReportLanguage language(c.lang);
        pptx::Deck deck;
        pptx::_swot(deck, context_of(m, &t, c.lang));
        EXPECT_EQ(swot_cells(save_actions(deck, "swot-threats"))[3], c.threats) << c.what;
    }
}

TEST_F(EpiDeckActions, TheSwotCountsReportingAtItsBounds) {
    // Ten months: a district expects ten reports per vaccinating facility.
    use_tree({{"Ria", {"CSI Quiet"}}});
    auto m = actions_model("REGION", "202601-202610");
    // 250 facilities over 10 months make 2500 expected reports, and 2249 / 2500 = 89.96%. At one
    // decimal this would read 90.0, so the large facility count is there to show that the uncut
    // rate is compared.
    actions_reporting(m, "Ria", 250, 2249);  // 89.96: not 90 or better
    actions_reporting(m, "Sol", 10, 90);     // 90.0: reporting
    actions_reporting(m, "Tam", 10, 80);     // 80.0: neither
    actions_reporting(m, "Uto", 10, 79);     // 79: thin
    // The facilities alone do not put a district among those the SWOT counts. These entries do,
    // and make the "of 4 districts" in the text.
    for (const char* district : {"Ria", "Sol", "Tam", "Uto"}) epi_data::entry(m.districts, district).set("Penta1", 1);
    // Read directly as well, so that a wrong rate can be told apart from a wrong comparison or
    // sentence in the SWOT.
    const auto rates = pptx::_reporting_completeness(context_of(m, nullptr));
    ASSERT_EQ(rates.size(), 4u);
    EXPECT_NEAR(*rates.find("Ria"), 89.96, 1e-9);
    {
        pptx::Deck deck;
        pptx::_swot(deck, context_of(m, nullptr));
        const Texts cells = swot_cells(save_actions(deck, "swot-reporting"));
        // No district between the bounds is no strength: it is a weakness.
        EXPECT_EQ(cells[0], "1 of 4 districts reported at 90% or better.");
        EXPECT_EQ(cells[1],
                  "No district had Penta 3 between 90% and 110%. 0 districts below 80% coverage: none. 1 district "
                  "reported under 80% of expected reports. 1 facility carries no EPI data and awaits confirmation: "
                  "CSI Quiet.");
        // The first 38 characters run as far as the verb, which is where the singular shows: "The
        // 1 district ... is" against "The 0 districts ... are" in the coverage test.
        EXPECT_EQ(cells[2].substr(0, 38), "The 1 district with thin reporting is ");
    }
    // Declared only after the English block has closed. From here to the end of the test the
    // report language is French.
    const ReportLanguage french("fr");
    pptx::Deck deck;
    pptx::_swot(deck, context_of(m, nullptr, "fr"));
    const SavedDeck saved = save_actions(deck, "swot-reporting-fr");
    const Texts cells = swot_cells(saved);
    EXPECT_EQ(cells[0], "1 sur 4 rapportent \u00e0 90 % ou mieux.");
    EXPECT_EQ(cells[1],
              "Aucun Penta 3 entre 90 % et 110 %. 0 en de\u00e7\u00e0 de 80 % de couverture : aucun. 1 sous 80 % des "
              "rapports attendus. 1 formation sans donn\u00e9e PEV \u00e0 confirmer : CSI Quiet.");
    EXPECT_EQ(cells[2],
              "L'unit\u00e9 \u00e0 faible compl\u00e9tude est celle o\u00f9 la couverture est probablement "
              "sous-estim\u00e9e ; compl\u00e9ter ses rapports peut r\u00e9cup\u00e9rer des doses d\u00e9j\u00e0 "
              "administr\u00e9es. [Pour le Service PEV : confirmer.]");
    // None above: what was counted, and no claim that doses and
    // denominators agree.
    EXPECT_EQ(cells[3], "Aucune unit\u00e9 ne d\u00e9passe 110 % sur un antig\u00e8ne du tableau de performance.");
    EXPECT_EQ(saved.rows(1)[0], (Texts{"", "Ce que montre cette p\u00e9riode"}));
    EXPECT_EQ(saved.rows(1)[2][0], "Faiblesses");
}

TEST_F(EpiDeckActions, TheSwotNamesFourAndCountsTheRest) {
    struct ListCase {
        int strong;
        const char* lang;
        const char* names;
    };
    // Four names are the most that are written out. At 5 and 6 the remainder is 1 and 2, which
    // covers both the singular and the plural that French needs: "1 autre", "2 autres".
    const std::vector<ListCase> lists = {
        {4, "en", "A1, A2, A3, A4."},
        {5, "en", "A1, A2, A3, A4 and 1 more."},
        {6, "en", "A1, A2, A3, A4 and 2 more."},
        {5, "fr", "A1, A2, A3, A4 et 1 autre."},
        {6, "fr", "A1, A2, A3, A4 et 2 autres."},
    };
    for (const auto& c : lists) {
        std::vector<CoverageCase> cases;
        // 9000 doses are 90%, the lowest figure that counts as strong, so all the districts made
        // here land in the strengths list.
        for (int i = 1; i <= c.strong; ++i) cases.push_back({"A" + std::to_string(i), 9000});
        const targets::Targets t = coverage_targets(cases);
        auto m = actions_model("REGION", "202601");
        coverage_doses(m, cases);
        const ReportLanguage language(c.lang);
        pptx::Deck deck;
        pptx::_swot(deck, context_of(m, &t, c.lang));
        const std::string strengths = swot_cells(save_actions(deck, "swot-list"))[0];
        const std::string shown = std::string(c.names);
        // The search begins with ": " and the names end with a full stop, so the list has to match
        // from its first name to its end. For four names this also rules out an "and 0 more".
        EXPECT_NE(strengths.find(": " + shown), std::string::npos) << c.strong << c.lang << ": " << strengths;
    }
}

TEST_F(EpiDeckActions, ADistrictSwotSpeaksOfHealthAreasAndFacilities) {
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    // A scope other than REGION is a district's own report. Coverage is then counted per health
    // area and reporting per facility, which is why the model fills health_areas and a facility
    // instead of districts.
    auto m = actions_model("Dunor", "202601");
    // The targets hold no area, so AS Nord has doses but no coverage. It is neither strong nor
    // weak, and the weaknesses say "No health area" and "0 h...".
    epi_data::entry(m.health_areas, "AS Nord").set("Penta3", 5);
    // One report in a period of one month is 100%, hence "1 of 1 health facility" in the
    // strengths.
    actions_facility(m, "CSI Nord", "Dunor", 1);
    pptx::Deck deck;
    pptx::_swot(deck, context_of(m, &t));
    const Texts cells = swot_cells(save_actions(deck, "swot-district"));
    EXPECT_EQ(cells[0], "1 of 1 health facility reported at 90% or better.");
    EXPECT_EQ(cells[1].substr(0, 52), "No health area had Penta 3 between 90% and 110%. 0 h");
    EXPECT_EQ(cells[2].substr(0, 40), "The 0 health facilities with thin report");
}

// ---------------------------------------------------------------------------
// Priority actions

TEST_F(EpiDeckActions, NothingToCorrectIsOneSlideSayingSo) {
    for (const char* lang : {"en", "fr"}) {
        const ReportLanguage language(lang);
        // The model is left empty. Even a single district would give an action here, since the
        // null targets mean no denominator.
        auto m = actions_model("REGION", "202601");
        pptx::Deck deck;
        pptx::_priority_actions(deck, context_of(m, nullptr, lang));
        const Bullets b = read_bullets(save_actions(deck, std::string("actions-none-") + lang));
        ASSERT_EQ(b.titles.size(), 1u);
        // lang is a plain char pointer, so one side is made a std::string to compare the
        // characters and not the addresses.
        if (lang == std::string("en")) {
            EXPECT_EQ(b.titles[0], "Priority actions");
            EXPECT_EQ(b.items[0], (Texts{"No correction was identified from this period's figures."}));
        } else {
            EXPECT_EQ(b.titles[0], "Actions prioritaires");
            EXPECT_EQ(b.items[0], (Texts{"Aucune correction identifi\u00e9e \u00e0 partir des chiffres de la p\u00e9riode."}));
        }
    }
}

TEST_F(EpiDeckActions, SevenActionsToASlide) {
    for (int count : {7, 8}) {
        auto m = actions_model("REGION", "202601");
        // A district with doses but no target gives exactly one action, the missing denominator.
        // The number of districts is therefore the number of bullets, and 7 and 8 lie on either
        // side of the page break.
        for (int i = 1; i <= count; ++i) epi_data::entry(m.districts, "D" + std::to_string(i)).set("Penta1", 1);
        pptx::Deck deck;
        pptx::_priority_actions(deck, context_of(m, nullptr));
        const Bullets b = read_bullets(save_actions(deck, "actions-pages"));
        if (count == 7) {
            // A single page carries no page number. "(1/2)" appears in the title only once there
            // is a second slide.
            ASSERT_EQ(b.titles, (Texts{"Priority actions"}));
            EXPECT_EQ(b.items[0].size(), 7u);
        } else {
            ASSERT_EQ(b.titles, (Texts{"Priority actions (1/2)", "Priority actions (2/2)"}));
            EXPECT_EQ(b.items[0].size(), 7u);
            // The eighth action alone moves to the second slide, complete and still in order.
            EXPECT_EQ(b.items[1], (Texts{"D8: no denominator, so no coverage can be calculated. Confirm the target "
                                         "with the microplan."}));
        }
    }
}

TEST_F(EpiDeckActions, CoverageActionsAtTheirBounds) {
    // Only Penta 3 is set for the districts with a target. Ambel's 11040 doses thus raise the
    // coverage action but not the one about more Penta 3 than Penta 1, which has no Penta 1 to
    // compare with.
    const std::vector<CoverageCase> cases = {
        {"Ambel", 11040},  // 110.4: implausible, printed 110
        {"Brune", 10999},  // just under 110: nothing
        {"Bryn", 11000},   // 110.0 exactly: nothing (the share is scaled before it is divided)
        {"Corra", 4960},   // 49.6: below half, printed 50
        {"Delve", 5000},   // 50.0: nothing
        {"Erso", 7000, false},
    };
    const targets::Targets t = coverage_targets(cases);
    auto m = actions_model("REGION", "202601");
    coverage_doses(m, cases);
    pptx::Deck deck;
    pptx::_priority_actions(deck, context_of(m, &t));
    const Bullets b = read_bullets(save_actions(deck, "actions-coverage"));
    ASSERT_EQ(b.items.size(), 1u);
    // The printed figures are rounded and the decisions are not. Corra at 49.6% is listed as below
    // half although it prints 50%, and Delve at exactly 50% has no bullet.
    EXPECT_EQ(b.items[0],
              (Texts{"Ambel: Penta 3 at 110%. Doses and denominator do not describe the same children; validate both.",
                     "Corra: Penta 3 at 50%, below half the objective. Agree a catch-up plan.",
                     "Erso: no denominator, so no coverage can be calculated. Confirm the target with the microplan."}));
    const ReportLanguage french("fr");
    pptx::Deck fr_deck;
    pptx::_priority_actions(fr_deck, context_of(m, &t, "fr"));
    const Bullets fr = read_bullets(save_actions(fr_deck, "actions-coverage-fr"));
    // French puts a narrow no-break space before the percent sign in these bullets. A plain space
    // in its place would fail the comparison.
    EXPECT_EQ(fr.items[0][0],
              "Ambel : Penta 3 \u00e0 110\u202f%. Doses et d\u00e9nominateur ne d\u00e9crivent pas les m\u00eames enfants ; valider les deux.");
    EXPECT_EQ(fr.items[0][1], "Corra : Penta 3 \u00e0 50\u202f%, sous la moiti\u00e9 de l'objectif. Convenir d'un plan de rattrapage.");
}

TEST_F(EpiDeckActions, ReportingActionsBelowEighty) {
    auto m = actions_model("REGION", "202601-202610");
    // 25 facilities over 10 months expect 250 reports, and 199 / 250 = 79.6%. It is below 80 and
    // listed, although the bullet prints it as 80%.
    actions_reporting(m, "Ria", 25, 199);  // 79.6: listed as 80
    actions_reporting(m, "Sol", 10, 80);   // 80.0: not listed
    actions_reporting(m, "Tam", 10, 0);    // 0: not listed
    actions_reporting(m, "alder", 10, 50); // lower case: after every capital
    actions_reporting(m, "Zed", 10, 50);
    // 75% of ten months' target.
    const std::vector<CoverageCase> cases = {{"Ria", 75000}, {"Sol", 75000}, {"Tam", 75000}, {"alder", 75000},
                                             {"Zed", 75000}};
    targets::Targets t = coverage_targets(cases);
    coverage_doses(m, cases);
    pptx::Deck deck;
    pptx::_priority_actions(deck, context_of(m, &t));
    const Bullets b = read_bullets(save_actions(deck, "actions-reporting"));
    ASSERT_EQ(b.items.size(), 1u) << ::testing::PrintToString(b.items);
    // The order follows the names and not the rates: Ria at 79.6% comes before Zed at 50%. Zed
    // precedes alder because capitals sort before lower-case letters when compared by character
    // code.
    EXPECT_EQ(b.items[0],
              (Texts{"Ria: 80% of expected reports received. Trace the missing returns before the next review.",
                     "Zed: 50% of expected reports received. Trace the missing returns before the next review.",
                     "alder: 50% of expected reports received. Trace the missing returns before the next review."}));
}

TEST_F(EpiDeckActions, FacilitiesWithoutDataComeFirst) {
    // The districts are given out of order, and Brune would sort first by name. The expected list
    // can only begin with Zed and alder if the actions about facilities without data are gathered
    // ahead of the others.
    use_tree({{"Zed", {"CSI Z1"}}, {"alder", {"CSI A1", "CSI A2", "CSI A3"}}, {"Brune", {"CSI B1"}}});
    auto m = actions_model("REGION", "202601");
    // CSI B1 is in the tree and in the model, so it has data and does not wait for confirmation.
    // Brune appears further down for its missing denominator and its Penta doses only.
    actions_facility(m, "CSI B1", "Brune", 1);
    epi_data::entry(m.districts, "Brune").set("Penta1", 10);
    epi_data::entry(m.districts, "Brune").set("Penta3", 12);  // above Penta 1
    pptx::Deck deck;
    pptx::_priority_actions(deck, context_of(m, nullptr));
    const Bullets b = read_bullets(save_actions(deck, "actions-waiting"));
    ASSERT_EQ(b.items.size(), 1u);
    // Zed has one such facility and alder three, which exercises the singular and plural wording.
    // Neither is in the model's districts, so neither gets a line about its denominator, while
    // Brune gets two bullets, one for each finding.
    EXPECT_EQ(b.items[0],
              (Texts{"Zed: 1 facility carries no EPI data and is excluded from its figures. Confirm whether it "
                     "vaccinates; the district's own report names it.",
                     "alder: 3 facilities carry no EPI data and are excluded from its figures. Confirm which of them "
                     "vaccinate; the district's own report names them.",
                     "Brune: no denominator, so no coverage can be calculated. Confirm the target with the microplan.",
                     "Brune: more Penta 3 than Penta 1 recorded. Check the register against the tally sheet."}));
    const ReportLanguage french("fr");
    pptx::Deck fr_deck;
    pptx::_priority_actions(fr_deck, context_of(m, nullptr, "fr"));
    const Bullets fr = read_bullets(save_actions(fr_deck, "actions-waiting-fr"));
    EXPECT_EQ(fr.items[0][0],
              "Zed : 1 formation sans donn\u00e9e PEV, exclue de ses chiffres. Confirmer si elle vaccine ; le rapport "
              "du district la nomme.");
    EXPECT_EQ(fr.items[0][1],
              "alder : 3 formations sans donn\u00e9e PEV, exclues de ses chiffres. Confirmer lesquelles vaccinent ; le "
              "rapport du district les nomme.");
    EXPECT_EQ(fr.items[0][1].substr(0, 46), "alder : 3 formations sans donn\u00e9e PEV, exclues");
}

TEST_F(EpiDeckActions, SameContactGapsAboveTheLimit) {
    // 75% Penta 3 coverage keeps the coverage actions silent, and its 7500 doses stay below the
    // 10000 of Penta 1, so only a contact gap can give a bullet.
    const std::vector<CoverageCase> cases = {{"Dunor", 7500}};
    targets::Targets t = coverage_targets(cases);
    auto m = actions_model("REGION", "202601");
    coverage_doses(m, cases);
    auto& doses = epi_data::entry(m.districts, "Dunor");
    // The gap is the shortfall against the Penta dose of the same contact. PCV 1 gives (10000 -
    // 8980) / 10000 = 10.2%, above the limit and printed as 10%; PCV 2 gives 1000 / 10000 = 10.0%,
    // which is on the limit and not listed.
    doses.set("Penta1", 10000);
    doses.set("PCV1", 8980);   // 10.2 at the 6-week contact
    doses.set("Penta2", 10000);
    doses.set("PCV2", 9000);   // 10.0 at the 10-week contact: not listed
    pptx::Deck deck;
    pptx::_priority_actions(deck, context_of(m, &t));
    const Bullets b = read_bullets(save_actions(deck, "actions-contact"));
    ASSERT_EQ(b.items.size(), 1u);
    ASSERT_EQ(b.items[0].size(), 1u) << ::testing::PrintToString(b.items);
    // The expected text comes from the correction wording itself, so the two stay in step when it
    // is reworded. That wording has to begin with the letter o and carry no final full stop, since
    // the capital is set and the stop added here. The French expectation below is written out in
    // full instead.
    std::string instruction = corvane::legacy::epi_report::epi_contacts::contact_correction("6-week", "PCV 1");
    instruction.front() = 'O';
    EXPECT_EQ(b.items[0][0], "Dunor: 10% gap at the 6-week contact. " + instruction + ".");

    const ReportLanguage french("fr");
    pptx::Deck fr_deck;
    pptx::_priority_actions(fr_deck, context_of(m, &t, "fr"));
    EXPECT_EQ(read_bullets(save_actions(fr_deck, "actions-contact-fr")).items[0][0],
              "Dunor : \u00e9cart de 10\u202f% au contact de 6 semaines. Ouvrir le pointage et le registre de ce contact. L\u00e0 o\u00f9 "
              "PCV 1 a \u00e9t\u00e9 administr\u00e9 sans \u00eatre enregistr\u00e9, saisir ces doses. L\u00e0 o\u00f9 PCV 1 \u00e9tait en rupture ou n'a "
              "pas \u00e9t\u00e9 propos\u00e9, consigner le manque et planifier les doses manquantes.");
}

// Every Penta dose given counts against the quantity used, whatever its dose
// number: each vaccine of a facility that gave more than it used is listed.
TEST_F(EpiDeckActions, DosesGivenAgainstTheQuantityUsedPerFacility) {
    use_tree({{"Dunor", {"CSI Alpha", "CSI Beta", "CSI Gamma", "CSI Quiet"}}});
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    // Areas are stored under their join key and not their plain name, so a look-up by "AS Nord"
    // goes through the same function. The yearly 1200 gives 100 for the month, and the 75 doses
    // below are 75%, which raises no coverage action.
    t.areas.set(targets::join_key("AS Nord"),
                targets::Area{.values = {{"surviving_infants", 1200}}, .name = "AS Nord", .district = "Dunor"});
    auto m = actions_model("Dunor", "202601");
    epi_data::entry(m.health_areas, "AS Nord").set("Penta3", 75);
    // Makes a facility that reported its one month, then sets its doses and its stock card. The
    // Penta 1 figure replaces the 1 left by actions_facility, which would otherwise stand in the
    // doses given.
    const auto facility = [&](const std::string& name, double penta1, double penta2, double used) {
        actions_facility(m, name, "Dunor", 1);
        epi_data::entry(m.facilities, name).set("Penta1", penta1);
        epi_data::entry(m.facilities, name).set("Penta2", penta2);
        epi_data::entry(epi_data::entry(m.facility_stock, name), "Penta").flows.set("used", used);
    };
    // The three cases: 120 + 0 against 100 is listed, 100 + 0 against 100 is not because only more
    // than the quantity used counts, and 50 + 90 = 140 against 60 is listed although Penta 1 alone
    // stays below 60.
    facility("CSI Alpha", 120, 0, 100);   // Penta 1 above used: listed
    facility("CSI Beta", 100, 0, 100);    // equal: not listed
    facility("CSI Gamma", 50, 90, 60);    // 140 given: listed
    pptx::Deck deck;
    pptx::_priority_actions(deck, context_of(m, &t));
    const Bullets b = read_bullets(save_actions(deck, "actions-stock"));
    ASSERT_EQ(b.items.size(), 1u);
    // In a district's own report the facility without data is named, where the regional deck gives
    // only a number per district. It again comes ahead of the other actions.
    EXPECT_EQ(b.items[0],
              (Texts{"CSI Quiet: no EPI data for the period, and excluded from the figures. Confirm whether it "
                     "vaccinates; if it does not, add it to the non-vaccinating list.",
                     "CSI Alpha: Penta doses given exceed doses consumed (120 given, 100 used). Reconcile the stock card "
                     "with the register.",
                     "CSI Gamma: Penta doses given exceed doses consumed (140 given, 60 used). Reconcile the stock card "
                     "with the register."}));
    const ReportLanguage french("fr");
    pptx::Deck fr_deck;
    pptx::_priority_actions(fr_deck, context_of(m, &t, "fr"));
    // Index 1, because the first bullet is the one about CSI Quiet.
    EXPECT_EQ(read_bullets(save_actions(fr_deck, "actions-stock-fr")).items[0][1],
              "CSI Alpha : doses Penta administr\u00e9es sup\u00e9rieures aux doses consomm\u00e9es (120 administr\u00e9es, 100 "
              "utilis\u00e9es). Rapprocher la fiche de stock du registre.");
}

// Every vaccine with a stock card is read against its doses given (IPV
// here, which the vaccine-management slides do not show), and each stock
// figure below zero, a closing or another cell, is named; a card with a
// cell below zero other than a closing gives neither its quantity used nor
// a wastage on the slides. The conclusion's findings carry the same.
TEST_F(EpiDeckActions, EveryStockCardAndEveryStockFigureBelowZero) {
    use_tree({{"Dunor", {"CSI Alpha", "CSI Beta", "CSI Gamma"}}});
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    auto m = actions_model("Dunor", "202601");
    for (const char* name : {"CSI Alpha", "CSI Beta", "CSI Gamma"}) actions_facility(m, name, "Dunor", 1);
    // IPV 1 and IPV 2 are added up: 30 + 20 = 50 given against 40 used. Neither dose alone exceeds
    // 40, so a check dose by dose would miss it.
    epi_data::entry(m.facilities, "CSI Alpha").set("IPV1", 30);
    epi_data::entry(m.facilities, "CSI Alpha").set("IPV2", 20);
    epi_data::entry(epi_data::entry(m.facility_stock, "CSI Alpha"), "IPV").flows.set("used", 40);
    // 50 given stays below 60 used, so CSI Beta's only bullet is the one for its opening stock of
    // -46.
    epi_data::entry(m.facilities, "CSI Beta").set("Penta1", 50);
    epi_data::entry(epi_data::entry(m.facility_stock, "CSI Beta"), "Penta").flows.set("used", 60);
    m.stock_cells_to_validate.push_back({"CSI Beta", "Penta", "opening", "202601", -46, {}});
    auto& gamma = epi_data::entry(epi_data::entry(m.facility_stock, "CSI Gamma"), "BCG");
    gamma.flows.set("used", 20);
    // A closing stock below zero is kept on the card itself, unlike CSI Beta's opening cell, which
    // is kept in the model's list of cells to validate. With 10 doses given and 20 used, CSI Gamma
    // has no other finding.
    gamma.months_below_zero.push_back({"", "202601", -12});
    epi_data::entry(m.facilities, "CSI Gamma").set("BCG", 10);

    struct Case {
        const char* lang;
        Texts actions;
    };
    const std::vector<Case> cases{
        {"en",
         {"CSI Alpha: IPV doses given exceed doses consumed (50 given, 40 used). Reconcile the stock card with the "
          "register.",
          "CSI Beta: stock below zero on the stock card (Penta (opening stock) -46 in January 2026), which reads \"To validate\". Check "
          "the doses "
          "used and received against the stock card.",
          "CSI Gamma: stock below zero on the stock card (BCG -12 in January 2026), which reads \"To validate\". "
          "Check the doses used and received against the stock card."}},
        {"fr",
         {"CSI Alpha : doses IPV administr\u00e9es sup\u00e9rieures aux doses consomm\u00e9es (50 administr\u00e9es, "
          "40 utilis\u00e9es). Rapprocher la fiche de stock du registre.",
          "CSI Beta : stock n\u00e9gatif sur la fiche de stock (Penta (stock initial) -46 en janvier 2026), qui est \"\u00c0 valider\". "
          "V\u00e9rifier les doses utilis\u00e9es et re\u00e7ues sur la fiche de stock.",
          "CSI Gamma : stock n\u00e9gatif sur la fiche de stock (BCG -12 en janvier 2026), qui est \"\u00c0 valider\". V\u00e9rifier les doses "
          "utilis\u00e9es et re\u00e7ues sur la fiche de stock."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const ReportLanguage language(c.lang);
        const auto ctx = context_of(m, &t, c.lang);
        pptx::Deck deck;
        pptx::_priority_actions(deck, ctx);
        const Bullets b = read_bullets(save_actions(deck, std::string("actions-stock-cards-") + c.lang));
        ASSERT_EQ(b.items.size(), 1u);
        EXPECT_EQ(b.items[0], c.actions);
        // The findings items: the same observations, each facility's
        // correction naming it.
        const auto items = sections3::collect_findings(ctx);
        Texts problems, expected;
        for (const auto& item : items)
            if (item.kind == "given_above_used" || item.kind == "stock_below_zero") problems.push_back(item.problem);
        // An action is the problem, a full stop and the correction. Cutting at the last ". "
        // leaves "CSI Alpha: IPV doses given exceed doses consumed (50 given, 40 used)". This
        // needs the correction to be a single sentence, otherwise part of it would stay in the
        // expected problem.
        for (const std::string& action : c.actions) expected.push_back(action.substr(0, action.rfind(". ")));
        EXPECT_EQ(problems, expected);
    }

    // The slides' cells: CSI Beta's Penta reads "To validate" for its
    // quantity used and wastage, CSI Gamma's BCG for its wastage, and the
    // total row's likewise.
    namespace ref = corvane::legacy::epi_report::epi_reference_tables;
    const auto lookups = ref::wastage_lookups(m, false);
    // Rows follow the order of the names passed in, with the total row last, hence four rows for
    // three facilities. Column 0 is the name. On this page BCG takes columns 1 to 3 and Penta 7 to
    // 9, in the order used, given, wastage.
    const auto grid = ref::vaccine_management_grid({"CSI Alpha", "CSI Beta", "CSI Gamma"}, lookups.stock_of,
                                                   lookups.doses_of, ref::MANAGEMENT_PAGES().front().groups);
    const std::string mark = corvane::legacy::epi_report::formatting::to_validate_cell();
    ASSERT_EQ(grid.rows.size(), 4u);
    EXPECT_EQ(grid.rows[1][7], mark);  // CSI Beta, Penta used
    // The doses given do not come from the stock card, so this figure stays a number between two
    // marked cells.
    EXPECT_EQ(grid.rows[1][8], "50");
    EXPECT_EQ(grid.rows[1][9], mark);
    // A closing below zero leaves the quantity used readable and withholds only the wastage,
    // whereas CSI Beta's opening stock withholds both.
    EXPECT_EQ(grid.rows[2][1], "20");  // CSI Gamma, BCG used
    EXPECT_EQ(grid.rows[2][3], mark);
    // One facility whose quantity used is unknown makes the total unknown too. A sum of the
    // remaining facilities would pass for the whole.
    EXPECT_EQ(grid.rows[3][7], mark);  // total, Penta
    EXPECT_EQ(grid.rows[3][9], mark);
}

// ---------------------------------------------------------------------------
// Data-quality problems

namespace {

// Rows are numbered from 1, so the last row of a table of `count` rows is "CSI count". The paging
// test uses this to check that the last row of the last page is the right one.
dq_ranking::ProblemTable district_problems(int count) {
    dq_ranking::ProblemTable table;
    table.header = {"Health facility", "Month", "Problem", "Figures", "Correction"};
    for (int i = 1; i <= count; ++i)
        table.rows.push_back({"CSI " + std::to_string(i), "January 2026", "Outlier", "Penta 1 9 (usual 3)", "Check"});
    table.caption = "unused";
    return table;
}

}  // namespace

TEST_F(EpiDeckActions, ProblemsEightRowsToASlide) {
    struct PageCase {
        int rows;
        Texts titles;
        std::vector<std::size_t> body_rows;
    };
    const std::string title = "Priority actions: data quality problems by facility and month";
    // One full page, one row more than a page, and two pages plus one row: 17 rows split as 8 + 8
    // + 1. As with the actions, a single page has no number in its title.
    const std::vector<PageCase> cases = {
        {1, {title}, {1}},
        {8, {title}, {8}},
        {9, {title + " (1/2)", title + " (2/2)"}, {8, 1}},
        {17, {title + " (1/3)", title + " (2/3)", title + " (3/3)"}, {8, 8, 1}},
    };
    auto m = actions_model("Dunor", "202601");
    const std::string note = "The full list, with every figure, is in the report.";
    for (const auto& c : cases) {
        pptx::Deck deck;
        pptx::_problem_slides(deck, context_of(m, nullptr), district_problems(c.rows));
        const SavedDeck saved = save_actions(deck, "problems-" + std::to_string(c.rows));
        ASSERT_EQ(saved.slides, c.titles.size()) << c.rows;
        for (std::size_t n = 1; n <= saved.slides; ++n) {
            const Texts texts = saved.texts(n);
            EXPECT_EQ(texts.front(), c.titles[n - 1]);
            const Rows rows = saved.rows(n);
            // The header comes on top of the body rows and is repeated on every page, as the next
            // check shows.
            EXPECT_EQ(rows.size(), c.body_rows[n - 1] + 1) << c.rows << " " << n;
            EXPECT_EQ(rows[0], (Texts{"Health facility", "Month", "Problem", "Figures", "Correction"}));
            // Compares two yes-or-no answers, so it fails both when the note is missing from the
            // last slide and when it appears on an earlier one.
            EXPECT_EQ(texts.back() == note, n == saved.slides) << c.rows << " " << n;
        }
        // Rows keep their order across the pages (a one-digit number kept to
        // its label by a no-break space).
        EXPECT_EQ(saved.rows(saved.slides).back()[0], (c.rows < 10 ? "CSI\u00a0" : "CSI ") + std::to_string(c.rows));
    }
}

TEST_F(EpiDeckActions, NoProblemNoSlide) {
    auto m = actions_model("Dunor", "202601");
    pptx::Deck deck;
    // The two calls use different overloads: a ready table without rows, and an import cache with
    // nothing in it from which the problems would have to be found. Both must leave the deck
    // without a slide, not with an empty table.
    pptx::_problem_slides(deck, context_of(m, nullptr), district_problems(0));
    pptx::_problem_slides(deck, context_of(m, nullptr), std::make_shared<ingest::Cache>());
    EXPECT_EQ(deck.slide_count(), 0u);
}

TEST_F(EpiDeckActions, TheRegionalProblemsKeepTheirCounts) {
    dq_ranking::ProblemTable table;
    table.header = {"District", "January", "Total"};
    // 95 characters are five more than the length at which a figures cell is shortened on a
    // district's slide, so a shortening applied to the region by mistake would show.
    const std::string long_count(95, '1');  // never shortened on the regional deck
    table.rows = {{"Dunor", long_count, "3"}, {"\u2014", "1", "1"}};
    const ReportLanguage french("fr");
    auto m = actions_model("REGION", "202601");
    pptx::Deck deck;
    pptx::_problem_slides(deck, context_of(m, nullptr, "fr"), table);
    const SavedDeck saved = save_actions(deck, "problems-region-fr");
    ASSERT_EQ(saved.slides, 1u);
    EXPECT_EQ(saved.texts(1).front(), "Actions prioritaires : probl\u00e8mes de qualit\u00e9 par district et par mois");
    EXPECT_EQ(saved.rows(1)[1], (Texts{"Dunor", long_count, "3"}));
    EXPECT_EQ(saved.texts(1).back(), "La liste compl\u00e8te, avec tous les chiffres, est dans le rapport.");
}

TEST_F(EpiDeckActions, ADistrictSlideShortensOnlyTheFiguresCell) {
    const std::string part(40, 'p');
    const std::string long_text(120, 'c');
    dq_ranking::ProblemTable table = district_problems(1);
    table.rows[0][2] = long_text;
    // Three parts of 40 make 40 + 2 + 40 + 2 + 40 = 124 characters, over 90. Two parts take 82 and
    // are kept, and the third becomes ", and 1 more". That ending is not held to the limit: the
    // result is 94 characters long.
    table.rows[0][3] = part + "; " + part + "; " + part;
    table.rows[0][4] = long_text;
    auto m = actions_model("Dunor", "202601");
    pptx::Deck deck;
    pptx::_problem_slides(deck, context_of(m, nullptr), table);
    // The texts of 120 characters on either side come through whole. The no-break spaces in "CSI
    // 1" and "and 1" are added when the cell is written, since _short_figures itself returns a
    // plain space.
    EXPECT_EQ(save_actions(deck, "problems-short").rows(1)[1],
              (Texts{"CSI\u00a01", "January 2026", long_text, part + "; " + part + ", and\u00a01 more", long_text}));
}

TEST(EpiDeckShortFigures, CutAtAPartBoundary) {
    const std::string p40(40, 'a');
    const std::string p44(44, 'b');
    const std::string p45(45, 'c');
    const std::string p95(95, 'd');
    struct Case {
        std::string text, en, fr;
    };
    // 44 + 2 + 44 is exactly 90, the longest text returned untouched, with its spaces and empty
    // parts as they are. One character more and the text is split at its semicolons.
    const std::string ninety = p44 + "; " + p44;  // 90 characters
    // Past 90 characters the parts are trimmed and empty ones are neither kept nor counted, as the
    // case with " ;; ;" shows. The first part stays even when it is too long alone, and the others
    // are kept while the joined text fits. If no part has any text, as in the last case, the first
    // 90 characters are returned. An empty `fr` means that the French is not checked.
    const std::vector<Case> cases = {
        {ninety, ninety, ninety},
        {"  " + p40 + ";;" + p40 + " ", "  " + p40 + ";;" + p40 + " ", ""},  // 86: never touched
        {p44 + "; " + p45, p44 + ", and 1 more", p44 + ", et 1 autre"},   // 91
        {p40 + "; " + p40 + "; " + p40 + "; " + p40, p40 + "; " + p40 + ", and 2 more", p40 + "; " + p40 + ", et 2 autres"},
        {"  " + p95 + " ", p95, p95},                                        // no semicolon
        {p95 + "; " + p40 + "; x", p95 + ", and 2 more", p95 + ", et 2 autres"},  // a first part over 90
        {" " + p40 + " ;; ;" + p40 + " ; " + p40, p40 + "; " + p40 + ", and 1 more", ""},
        {std::string(50, ';') + std::string(50, ' '), std::string(50, ';') + std::string(40, ' '), ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(pptx::_short_figures(c.text), c.en) << i;
        if (!c.fr.empty()) {
            // Ends with this block, so the next pass and the checks after the loop are in English
            // again.
            const ReportLanguage french("fr");
            EXPECT_EQ(pptx::_short_figures(c.text), c.fr) << i;
        }
    }
    // Characters, not bytes: 90 accented letters stay whole.
    std::string accented;
    // Each of these letters takes two bytes in UTF-8, so the text is 180 bytes long. A limit
    // counted in bytes would cut it, possibly in the middle of a letter.
    for (int i = 0; i < 90; ++i) accented += "\u00e9";
    EXPECT_EQ(pptx::_short_figures(accented), accented);
    EXPECT_EQ(pptx::_short_figures(accented + "; x"), accented + ", and 1 more");
}

// ---------------------------------------------------------------------------
// The whole deck

namespace {

class EpiDeckBuild : public corvane::testing::epi::report::EpiReportDeployment {
protected:
    // The order matters: the base class sets up the deployment, the workbook is put into it, and
    // the import comes last because it needs both. This runs anew for each test, so no cache is
    // shared between tests.
    void SetUp() override {
        EpiReportDeployment::SetUp();
        usual_workbook();
        cache_ = import_all();
    }
    std::shared_ptr<ingest::Cache> cache_;
};

// One deck of the small deployment for 2026Q1: the path and the result.
struct BuiltDeck {
    std::filesystem::path file;
    pptx::BuildResult result;
};

BuiltDeck build_deck(const std::shared_ptr<ingest::Cache>& cache, const std::string& scope, const std::string& lang,
                     const std::string& name, bool with_cache = true,
                     std::optional<std::string_view> draft_note = std::nullopt) {
    const ReportLanguage language(lang.c_str());
    // The model is a reference obtained from the memo, and the context holds the addresses of the
    // memo and the targets. All three must live until build returns; only the path and the result
    // leave this function.
    corvane::legacy::epi_report::report_context::Memo memo(cache);
    const epi_data::Model& model = memo.model(scope, "2026Q1");
    const targets::Targets t = targets::load(targets::MICROPLAN, scope, "2026");
    auto ctx = context_of(model, &t, lang);
    ctx.memo = &memo;
    const auto file = corvane::testing::own_output_dir("epi/deck-build") / (name + ".pptx");
    const std::string source = lang == "en" ? "2026 microplan" : "microplan 2026";
    // Without the cache the build gets a null pointer, although the memo still holds the cache and
    // supplies the model. An absent draft note and an empty one are passed on as different values.
    pptx::BuildResult result = pptx::build(ctx, source, file, with_cache ? cache : nullptr, draft_note);
    return {file, std::move(result)};
}

// The XML parts of the saved file whose names begin so.
std::size_t deck_parts(const std::filesystem::path& file, const std::string& prefix) {
    std::size_t parts = 0;
    // Relationship parts lie in a _rels folder and end in .rels, so neither the prefix nor the
    // ending matches them, and the count is that of the slides or charts themselves.
    for (const auto& name : ooxml::zip_names(file))
        if (name.starts_with(prefix) && name.ends_with(".xml")) ++parts;
    return parts;
}

}  // namespace

TEST_F(EpiDeckBuild, TheDeckInTheReferenceOrder) {
    struct OrderCase {
        const char* scope;
        const char* lang;
        bool with_cache;
    };
    // The last case builds without the cache, and the expected order is told so too, because the
    // slides that need the cache are then not there.
    for (const OrderCase& c : {OrderCase{"REGION", "en", true}, OrderCase{"Dunor", "en", true},
                               OrderCase{"REGION", "fr", true}, OrderCase{"Dunor", "fr", false}}) {
        const std::string name = std::string("order-") + c.scope + "-" + c.lang;
        const BuiltDeck built = build_deck(cache_, c.scope, c.lang, name, c.with_cache);
        const SavedDeck saved{built.file, built.result.slides};
        EXPECT_EQ(built.result.pptx, corvane::base::path_text(built.file));
        // The counts reported by the build are held against the parts found in the saved package,
        // so a slide or chart counted but not written, or the reverse, is caught.
        EXPECT_EQ(built.result.slides, deck_parts(built.file, "ppt/slides/slide")) << name;
        EXPECT_EQ(static_cast<std::size_t>(built.result.charts), deck_parts(built.file, "ppt/charts/chart")) << name;
        EXPECT_GE(built.result.gaps, 1u);
        const bool regional = c.scope == std::string("REGION");
        const bool en = c.lang == std::string("en");
        const Texts headings = deck_headings(saved.file, saved.slides, false);
        corvane::testing::epi::expect_deck_order(headings, corvane::testing::epi::deck_order(regional, en, c.with_cache));

        // The cover, the plan and the closing slide.
        const Texts cover = saved.texts(1);
        const std::string region = regional ? (en ? "LOWMARCH REGION" : "R\u00c9GION DU BASMARCHE")
                                            : (en ? "DUNOR HEALTH DISTRICT" : "DISTRICT DE SANT\u00c9 DE DUNOR");
        ASSERT_EQ(cover.size(), 4u) << name;
        EXPECT_EQ(cover[1], region);
        EXPECT_EQ(cover[3], en ? "Denominator source: 2026 microplan. Generated from the DHIS2 import."
                               : "Source des d\u00e9nominateurs : microplan 2026. G\u00e9n\u00e9r\u00e9 depuis l'import DHIS2.");
        const Texts closing = saved.texts(saved.slides);
        EXPECT_EQ(closing, (Texts{en ? "THANK YOU" : "MERCI", region, cover[2]}));
        const Texts plan = saved.texts(2);
        ASSERT_EQ(plan.size(), 17u);
        EXPECT_EQ(plan[1], en ? "I. CONTEXT" : "I. CONTEXTE");
        EXPECT_EQ(plan[15], en ? "VI. ANALYSIS OF ROUTINE DATA FROM OTHER VACCINATION ACTIVITIES (FPP, PAVIR)"
                               : "VI. ANALYSE DES DONN\u00c9ES DE ROUTINE DES AUTRES ACTIVIT\u00c9S (FPP, PAVIR)");
        EXPECT_EQ(plan[16], en ? "VII. SWOT ANALYSIS" : "VII. ANALYSE SWOT");
        const ooxml::Xml plan_xml = saved.xml(2);
        // The lvl attribute counts from 0, so "2" is the third level of the plan's outline.
        EXPECT_EQ(plan_xml.str("string(//a:p[a:r/a:t='" + std::string(en ? "Equity PENTA 1" : "\u00c9quit\u00e9 PENTA 1") +
                               "']/a:pPr/@lvl)"),
                  "2");
        // The dividers: the number, then the title.
        const auto at = [&](const char* number) {
            // A divider's heading is its number, and headings count from 0 where slides count from
            // 1, hence the + 1. A missing divider gives an empty list, which fails the comparison
            // instead of reading some other slide.
            const auto found = std::find(headings.begin(), headings.end(), number);
            return found == headings.end() ? Texts{} : saved.texts(static_cast<std::size_t>(found - headings.begin()) + 1);
        };
        EXPECT_EQ(at("II"), (Texts{"II", en ? "Vaccination service offer" : "Offre de service de vaccination"}));
        EXPECT_EQ(at("VI"), (Texts{"VI", en ? "Other vaccination activities" : "Autres activit\u00e9s de vaccination"}));
    }
}

namespace {

// A text as an XPath literal: in double quotes when it holds an apostrophe.
std::string xpath_text(const std::string& text) {
    // XPath 1.0 has no escape inside a literal, so the quotes are chosen to suit the text. A text
    // that holds both kinds of quote cannot be written this way.
    return text.find('\'') == std::string::npos ? "'" + text + "'" : "\"" + text + "\"";
}

// The top of the shape holding this text.
double shape_top(const ooxml::Xml& xml, const std::string& text) {
    // Offsets grow downwards, so a smaller value is higher on the slide. If no shape holds the
    // text, XPath's number() gives NaN, and each comparison with it is false, so the test fails.
    return xml.number("number(//p:sp[.//a:t=" + xpath_text(text) + "]/p:spPr/a:xfrm/a:off/@y)");
}

}  // namespace

TEST_F(EpiDeckBuild, ADraftCarriesItsLineOnEverySlide) {
    struct DraftCase {
        const char* scope;
        const char* lang;
        const char* note;
    };
    for (const DraftCase& c :
         {DraftCase{"Dunor", "en", "DRAFT \u2014 no data for March 2026. Percentages understate the period."},
          DraftCase{"REGION", "fr",
                    "PROJET \u2014 aucune donn\u00e9e pour mars 2026. Les pourcentages sous-estiment la "
                    "p\u00e9riode."}}) {
        const std::string name = std::string(c.scope) + "-" + c.lang;
        // The three decks differ only in the note: none, an empty one and a real one. Each has its
        // own file name, because all three are read side by side below.
        const BuiltDeck plain = build_deck(cache_, c.scope, c.lang, "plain-" + name);
        const BuiltDeck empty = build_deck(cache_, c.scope, c.lang, "empty-" + name, true, "");
        const BuiltDeck draft = build_deck(cache_, c.scope, c.lang, "draft-" + name, true, c.note);
        ASSERT_EQ(draft.result.slides, plain.result.slides);
        ASSERT_EQ(empty.result.slides, plain.result.slides);
        EXPECT_EQ(draft.result.charts, plain.result.charts);
        const SavedDeck plain_deck{plain.file, plain.result.slides};
        const SavedDeck empty_deck{empty.file, empty.result.slides};
        const SavedDeck draft_deck{draft.file, draft.result.slides};
        // Without a note (or with an empty one) the deck is unchanged.
        for (std::size_t n = 1; n <= plain_deck.slides; ++n)
            EXPECT_EQ(empty_deck.xml(n).text(), plain_deck.xml(n).text()) << n;
        // On a draft the line comes ahead of the heading on all slides but the cover, so the
        // headings are read with the flag for a draft. They must then equal those of the plain
        // deck.
        EXPECT_EQ(deck_headings(draft_deck.file, draft_deck.slides, true),
                  deck_headings(plain_deck.file, plain_deck.slides, false));

        const std::string note(c.note);
        // The note is placed between single quotes here without xpath_text, so the notes above
        // must not contain an apostrophe.
        const std::string run = "//a:r[a:t='" + note + "']";
        for (std::size_t n = 1; n <= draft_deck.slides; ++n) {
            const ooxml::Xml xml = draft_deck.xml(n);
            EXPECT_EQ(plain_deck.xml(n).count(run), 0) << n;
            // Exactly one run must hold the whole note. A missing line, a doubled one or a note
            // split over several runs all fail, and the format checks that follow depend on there
            // being just one.
            ASSERT_EQ(xml.count(run), 1) << name << " slide " << n;
            EXPECT_EQ(xml.str("string(" + run + "/a:rPr/@b)"), "1");
            // Font sizes are in hundredths of a point, so 1000 is 10 points.
            EXPECT_EQ(xml.str("string(" + run + "/a:rPr/@sz)"), "1000");
            EXPECT_EQ(xml.str("string(" + run + "/a:rPr/a:solidFill/a:srgbClr/@val)"), "C00000");
            EXPECT_EQ(xml.str("string(//a:p[a:r/a:t='" + note + "']/a:pPr/@algn)"), "ctr");
            const Texts texts = draft_deck.texts(n);
            const double y = shape_top(xml, note);
            if (n == 1) {
                // Under the period line, above the source line.
                const Texts plain_cover = plain_deck.texts(1);
                EXPECT_GT(y, shape_top(xml, plain_cover[2])) << name;
                EXPECT_LT(y, shape_top(xml, plain_cover[3])) << name;
            } else {
                // Above the heading (a divider's number, the closing title).
                ASSERT_GE(texts.size(), 2u) << n;
                EXPECT_EQ(texts.front(), note) << n;
                EXPECT_LT(y, shape_top(xml, texts[1])) << n;
            }
        }
    }
}

TEST_F(EpiDeckActions, AFailedBuildLeavesTheFileAsItWas) {
    // No microplan workbook here: the tracer slides cannot load the years'
    // denominators, and the build stops there.
    targets::Targets t;
    t.source = std::string(targets::MICROPLAN);
    auto m = actions_model("Dunor", "202601");
    actions_facility(m, "CSI Nord", "Dunor", 1);
    const auto file = corvane::testing::own_output_dir("epi/deck-actions") / "failed.pptx";
    // An earlier deck is stood in for by a short text, so that any write to the file before the
    // build has succeeded would show in the comparison after it.
    corvane::testing::epi::put(file, "the deck before");
    // What is thrown is left open, as the test is about the file. A build must not touch its
    // destination until the whole deck is ready.
    EXPECT_ANY_THROW(pptx::build(context_of(m, &t), "2026 microplan", file, nullptr));
    EXPECT_EQ(corvane::base::read_file(file), "the deck before");
    // The stand-in is no package: it does not stay among the decks the
    // tests leave for a reader to check.
    std::filesystem::remove(file);
}
