// The RH review's store read on small fixture stores: windows, facilities
// and their theatre flag, the values by org-unit id, rates, the blank
// policy, readiness and fetch periods.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/error.hpp"
#include "base/files.hpp"
#include "core/dhis2/reference.hpp"
#include "core/dhis2/reference_probe.hpp"
#include "core/store/db.hpp"
#include "products/rh/data.hpp"
#include "support/definitions.hpp"
#include "support/support.hpp"

namespace data = corvane::products::rh::data;
namespace variables = corvane::products::rh::variables;
namespace store = corvane::core::store;
namespace ref = corvane::core::dhis2::reference;
using corvane::base::ValueError;
using corvane::testing::Definitions;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;
using variables::Json;
using variables::Rules;
using Months = std::vector<std::string>;

namespace {

// Every review variable named reads one indicator, matching the element of
// exactly that name; STILLBIRTHS_ALL reads fresh + macerated, the single
// older line as fallback.
const std::vector<std::string> VARIABLES = {
    "ANC1", "ANC4", "LLIN_DISTRIBUTED", "DELIVERIES_HF", "AMTSL", "EBF_COUNSEL_48H", "PNC_6_10_DAYS", "FP_VISITS",
    "FP_NEW_ACCEPTORS", "MAT_DEATHS_NOTIFIED", "ANC1_FIRST_TRIMESTER", "BP_HIGH", "PREMATURE",
    "FP_POSTPARTUM_WOMEN", "ABORTIONS", "AMTSL_CARBETOCIN", "STILLBIRTH_FRESH", "STILLBIRTH_MACERATED"};
// The definition marks these three as required. The tests of absent_from_form() and required()
// name them, so a change here changes what those expect.
const std::vector<std::string> REQUIRED = {"ANC1", "ANC4", "DELIVERIES_HF"};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char may hold.
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Builds the programme file from the two lists. ANC1, for example, becomes the indicator "anc1"
// matching "^ANC1( v2)?$" and the variable ANC1 reading from "anc1", with "required" set to true.
std::string definition() {
    Json indicators = Json::object(), vars = Json::object();
    for (const auto& v : VARIABLES) {
        // The optional " v2" lets two differently named elements answer to one indicator, which
        // the test of pinned elements needs. The anchors keep ANC1 from also matching
        // ANC1_FIRST_TRIMESTER.
        indicators[lower(v)] = {{"match", "^" + v + "( v2)?$"}};
        Json entry = {{"from", {lower(v)}}};
        // The flag is written just for the required variables; the others carry no "required" key,
        // so load() has to cope with its absence.
        if (std::find(REQUIRED.begin(), REQUIRED.end(), v) != REQUIRED.end()) entry["required"] = true;
        vars[v] = entry;
    }
    indicators["stillbirths_old"] = {{"match", "^STILLBIRTHS$"}};
    // Two parts and one fallback: the variable is the sum of the new lines, or the older line when
    // both of those are blank.
    vars["STILLBIRTHS_ALL"] = {{"from", {"stillbirth_fresh", "stillbirth_macerated"}}, {"fallback", {"stillbirths_old"}}};
    vars["MAT_DEATHS_HF"] = Json::object();  // no register line
    return Json{{"name", "rh"}, {"indicators", indicators}, {"review", {{"variables", vars}}}}.dump();
}

// One temporary home with its own definitions, store and environment per test. The helpers write
// rows straight into the tables, so a test decides exactly what the store holds before it calls
// load().
class Fixture {
public:
    // home_env_ takes its value from home_, so home_ has to be built first; the order of the
    // members below ensures it. The definition is written before any test can call rules().
    Fixture() : home_env_("CORVANE_HOME", corvane::base::path_text(home_.path())) {
        defs_.write("rh.json", definition());
        conn_ = store::db::connect(home_.path() / "corvane.db");
        // Drops what the reference probe remembers, here and again in the destructor, so that a
        // probe saved in one test does not change the theatres or the blank policy of the next.
        corvane::core::dhis2::reference_probe::detail::forget();
    }
    ~Fixture() { corvane::core::dhis2::reference_probe::detail::forget(); }

    // Writes a level 5 unit without a parent. An empty district or area is bound as NULL, which is
    // how a test makes a facility that belongs to no district.
    void unit(const std::string& id, const std::string& name, std::optional<std::string> district,
              std::optional<std::string> area = "Centre") {
        auto st = conn_.prepare("INSERT INTO orgunit (id, name, level, parent_id, district, health_area) VALUES (?, ?, 5, NULL, ?, ?)");
        st.bind(1, id).bind(2, name).bind(3, district).bind(4, area);
        st.run();
    }
    // The element id is "e_" plus the name, so repeated calls reuse one element row, and tests can
    // expect ids such as "e_ANC1". A second value for the same element, unit and month replaces
    // the first.
    void value(const std::string& element, const std::string& unit, const std::string& month, double v) {
        auto e = conn_.prepare("INSERT OR REPLACE INTO element (id, name) VALUES (?, ?)");
        e.bind(1, "e_" + element).bind(2, element);
        e.run();
        // The literal 'default' takes the fourth column, so placeholder 4 is the value in the
        // fifth column and placeholder 5 repeats the month in the last.
        auto st = conn_.prepare("INSERT OR REPLACE INTO data_value VALUES (?, ?, ?, 'default', ?, ?)");
        st.bind(1, "e_" + element).bind(2, unit).bind(3, month).bind(4, v).bind(5, month);
        st.run();
    }
    // Form is an index into RMA_DATASETS, 0 to 2 in these tests. Passing nullopt for actual writes
    // no ACTUAL_REPORTS row, which is not the same as a stored 0: the first reads as blank, the
    // second as nothing received.
    void rate(const std::string& unit, const std::string& month, double expected, std::optional<double> actual = 1,
              int form = 0) {
        auto st = conn_.prepare("INSERT OR REPLACE INTO reporting_rate VALUES (?, ?, ?, ?, ?)");
        // Binds the five columns afresh and runs the one prepared statement, once per metric.
        auto put = [&](const char* metric, double v) {
            st.bind(1, ref::RMA_DATASETS[form]).bind(2, metric).bind(3, month).bind(4, unit).bind(5, v);
            st.run();
        };
        put("EXPECTED_REPORTS", expected);
        if (actual) put("ACTUAL_REPORTS", *actual);
    }
    // Gives fresh rules on each call. Tests that load several times with different settings depend
    // on this, because load() changes the rules it is given.
    Rules rules(Json config = Json::object()) { return variables::load("rh", config); }
    // Rules are passed by non-const reference: after a load, absent_from_form(), unused() and
    // required() on the same object answer for the data just read.
    data::Dataset load(const std::string& scope, const std::string& period, Rules& rules, bool context = true) {
        return data::load(conn_, scope, period, rules, context);
    }
    store::Connection& conn() { return conn_; }
    const std::filesystem::path& home() const { return home_.path(); }

private:
    // Order matters. Members are destroyed from the last to the first, so the connection closes
    // before the temporary home that holds its file goes away.
    TempDir home_;
    ScopedEnv home_env_;
    Definitions defs_;
    store::Connection conn_;
};

// Returns nullopt for a blank. An unknown facility or a month that was not read throws from at()
// instead, so an expected blank also proves that the month has an entry.
std::optional<double> at(const data::Dataset& ds, const std::string& unit, const std::string& month,
                         const std::string& var) {
    return ds.values.at(unit).at(month).get(var);
}

// Lists count months from the first one on, so range("202511", 3) gives 202511, 202512 and 202601.
// It leans on data::shift, which the first test checks against literals.
Months range(const std::string& from, int count) {
    Months out;
    for (int i = 0; i < count; ++i) out.push_back(data::shift(from, i));
    return out;
}

}  // namespace

TEST(RhData, MonthArithmetic) {
    struct Shift {
        const char* month;
        int steps;
        const char* result;
    };
    // The steps cross year ends both ways. For 202602 and -25, 24 steps lead back to 202402 and
    // one more to 202401.
    for (auto c : std::vector<Shift>{{"202601", -1, "202512"}, {"202512", 2, "202602"}, {"202601", -12, "202501"},
                                     {"202602", -25, "202401"}, {"202603", 0, "202603"}}) {
        EXPECT_EQ(data::shift(c.month, c.steps), c.result) << c.month << " " << c.steps;
    }
    // before() lists the months oldest first and leaves out the month it starts from; a count of 0
    // gives an empty list.
    EXPECT_EQ(data::before("202602", 3), (Months{"202511", "202512", "202601"}));
    EXPECT_EQ(data::before("202601", 12), range("202501", 12));
    EXPECT_TRUE(data::before("202601", 0).empty());
    EXPECT_THROW(data::shift("20x601", 1), ValueError);
}

TEST(RhData, WorkedWindowsAndSettings) {
    Fixture f;
    struct Case {
        const char* period;
        Json config;
        Months history, window, silent, rate_window;
    };
    // For 202506 by default: history is the 12 months before the period, 202406 to 202505; the
    // silent window is the 6 months ending with it, from 202501; the rate window is the 12 ending
    // with it, from 202407. A single month also draws the month before it into the review window,
    // while a quarter or a year stands alone. A lag of 0 leaves just the month, and 0 silent
    // months give an empty list.
    std::vector<Case> cases = {
        {"202506", Json::object(), range("202406", 12), {"202505", "202506"}, range("202501", 6), range("202407", 12)},
        {"2025Q2", Json::object(), range("202404", 12), range("202504", 3), range("202501", 6), range("202407", 12)},
        {"2025", Json::object(), range("202401", 12), range("202501", 12), range("202507", 6), range("202501", 12)},
        {"202601", Json::object(), range("202501", 12), {"202512", "202601"}, range("202508", 6), range("202502", 12)},
        {"202601", Json{{"mpdsr", {{"silent_months", 0}}}}, range("202501", 12), {"202512", "202601"}, {}, range("202502", 12)},
        {"202601", Json{{"mpdsr", {{"silent_months", 1}, {"review_lag_months", 0}}}}, range("202501", 12), {"202601"}, {"202601"},
         range("202502", 12)},
    };
    for (auto& c : cases) {
        Rules rules = f.rules(c.config);
        // The store is still empty here, so the windows come from the period and the settings
        // alone.
        auto ds = f.load("Dunor", c.period, rules);
        EXPECT_EQ(ds.history_months, c.history) << c.period;
        EXPECT_EQ(ds.window_months, c.window) << c.period;
        EXPECT_EQ(ds.silent_months, c.silent) << c.period;
        EXPECT_EQ(ds.rate_window, c.rate_window) << c.period;
        EXPECT_TRUE(ds.units.empty());
    }
    // History of 3 months with a monthly period: the months read outside the
    // period are the 5 before it (the silent window reaches further back).
    f.unit("u1", "F", "Dunor");
    f.rate("u1", "202606", 1);
    Rules three = f.rules(Json{{"thresholds", {{"outlier", {{"history_months", 3}}}}}});
    auto ds = f.load("Dunor", "202606", three);
    std::vector<std::string> held;
    for (const auto& [m, v] : ds.values.at("F")) held.push_back(m);
    // The months read are the union of the windows: history of 3 reaches back to 202603, the 6
    // silent months to 202601, and the longer reach wins.
    EXPECT_EQ(held, range("202601", 6));
    // With the context off, the period alone, the windows and rates as before.
    auto off = f.load("Dunor", "202606", three, false);
    EXPECT_EQ(off.values.at("F").size(), 1u);
    EXPECT_EQ(off.history_months, ds.history_months);
    EXPECT_EQ(off.rate_window, ds.rate_window);
    // One month, because a rate was stored for 202606 alone; the 12 months of the rate window get
    // no entry without a row.
    EXPECT_EQ(off.rates.at("F").size(), 1u);
    EXPECT_TRUE(off.history_values("F").empty());
    // window_list() still answers for months that were not read, with a blank record in their
    // place.
    EXPECT_TRUE(off.window_list(off.silent_months, "F")[0].all_blank());
}

TEST(RhData, FacilitiesKeptOrderedAndTheirTheatres) {
    Fixture f;
    f.unit("h", "Dunor District Hospital", "Dunor", "Ville");
    f.unit("c", "CMA Kelby", "Dunor", "Kelby");
    f.unit("a", "alpha Health Centre", "Dunor", "Kelby");
    f.unit("z", "Zed Health Centre", "Aval", "Zed");
    f.unit("n", "No District Centre", std::nullopt);
    f.unit("q", "Quiet Health Centre", "Dunor", "Kelby");  // neither expected nor reporting
    f.unit("o", "Outside Health Centre", "Dunor", "Kelby");  // reports outside the period only
    // "n" gets an expected report like the others, yet has no district, so it must be missing from
    // the region's list as well.
    for (auto id : {"h", "c", "a", "z", "n"}) f.rate(id, "202606", 1);
    f.value("ANC1", "h", "202606", 0);
    f.value("ANC1", "o", "202605", 4);

    // The configuration that load_config() returns is used here, so the theatre flags checked
    // below come from its surgery settings and not from ones made up in the test.
    Json config = variables::load_config();
    Rules rules = f.rules(config);
    for (auto scope : {"REGION", "Region", "region"}) {
        auto ds = f.load(scope, "202606", rules);
        std::vector<std::string> names;
        for (const auto& u : ds.units) names.push_back(u.name);
        // Ordered by district first, which puts Aval's Zed before Dunor's facilities, and then by
        // name without regard to case: in plain byte order "CMA" would come before "alpha".
        EXPECT_EQ(names, (std::vector<std::string>{"Zed Health Centre", "alpha Health Centre", "CMA Kelby",
                                                   "Dunor District Hospital"}))
            << scope;
    }
    auto dunor = f.load("Dunor", "202606", rules);
    ASSERT_EQ(dunor.units.size(), 3u);
    EXPECT_EQ(dunor.unit("CMA Kelby").surgery, true);
    EXPECT_EQ(dunor.unit("Dunor District Hospital").surgery, true);
    EXPECT_EQ(dunor.unit("alpha Health Centre").surgery, false);
    EXPECT_EQ(dunor.unit("alpha Health Centre").health_area, "Kelby");
    // A facility that was not kept is an error in unit(), not an empty record.
    EXPECT_THROW(dunor.unit("Quiet Health Centre"), std::out_of_range);
    // The region's scope is accepted in any of the three spellings above, but a district must be
    // written exactly as stored: "dunor" finds no facility.
    EXPECT_TRUE(f.load("dunor", "202606", rules).units.empty());

    // Without a surgery block nobody has a theatre; include and exclude decide first.
    Rules none = f.rules();
    EXPECT_FALSE(data::surgical("Dunor District Hospital", "h", none));
    // The lists take names and ids alike: "alpha Health Centre" is included by name, "z" by id.
    // "c" stands in both lists and comes out false, so exclude wins. The name pattern minds case,
    // so "Dunor district hospital" does not match "Hospital".
    Rules lists = f.rules(Json{{"surgery", {{"include", {"alpha Health Centre", "z", "c"}},
                                            {"exclude", {"c"}},
                                            {"name_regex", "Hospital"}}}});
    struct Theatre {
        const char* name;
        const char* id;
        bool surgery;
    };
    for (auto c : std::vector<Theatre>{{"alpha Health Centre", "a", true}, {"Zed Health Centre", "z", true},
                                       {"CMA Kelby", "c", false}, {"Dunor District Hospital", "h", true},
                                       {"Dunor district hospital", "h2", false}}) {
        EXPECT_EQ(data::surgical(c.name, c.id, lists), c.surgery) << c.name;
    }
    Rules bad = f.rules(Json{{"surgery", {{"name_regex", "(Hospital"}}}});
    // A malformed pattern surfaces as ValueError, and load() passes it on rather than treating the
    // facility as having no theatre.
    EXPECT_THROW(data::surgical("x", "x", bad), ValueError);
    EXPECT_THROW(f.load("Dunor", "202606", bad), ValueError);
}

TEST(RhData, TheatreByGroupsOfTheProbe) {
    Fixture f;
    // Saved before the first call to surgical(), which reads the groups by org-unit id. "e" is
    // left out on purpose, to reach the name pattern.
    corvane::core::dhis2::reference_probe::save(R"({"corvane_reference": "rh", "orgUnits": [
        {"id": "a", "organisationUnitGroups": [{"name": "Public"}, {"name": "Category 2"}, {"name": "Category 5"}]},
        {"id": "b", "organisationUnitGroups": [{"name": "Category 4"}, {"name": "Surgical unit"}]},
        {"id": "c", "organisationUnitGroups": [{"name": "Surgical unit"}]},
        {"id": "d", "organisationUnitGroups": [{"name": "Category X"}]}]})");
    // Three settings are tried in turn: the category captured from a group's name, then the group
    // pattern, then the facility's name. The accepted categories mix the number 2 with the text
    // "4" to show that just the number counts.
    Rules rules = f.rules(Json{{"surgery", {{"category_regex", "Category (\\w+)"},
                                            {"surgical_categories", {2, "4"}},
                                            {"group_regex", "Surgical"},
                                            {"name_regex", "Hospital"}}}});
    EXPECT_TRUE(data::surgical("A Health Centre", "a", rules));     // first category 2
    // A category once found settles the matter: neither the group "Surgical unit" nor "Hospital"
    // in the name can turn the refusal round.
    EXPECT_FALSE(data::surgical("B Hospital", "b", rules));         // category 4 given as text: no match
    EXPECT_TRUE(data::surgical("C Health Centre", "c", rules));     // no category, the group decides
    EXPECT_TRUE(data::surgical("E Hospital", "e", rules));          // no groups: the name decides
    EXPECT_FALSE(data::surgical("E Health Centre", "e", rules));
    EXPECT_THROW(data::surgical("D Health Centre", "d", rules), ValueError);  // no whole number
}

TEST(RhData, ValuesPinnedLooseComposedAndKeyedById) {
    Fixture f;
    f.unit("u1", "Alpha", "Dunor");
    f.rate("u1", "202606", 1);
    // The period reads "ANC1"; its history on "ANC1 v2" alone stays blank.
    f.value("ANC1", "u1", "202606", 10);
    f.value("ANC1 v2", "u1", "202605", 99);
    f.value("ANC1", "u1", "202604", 8);
    // ANC4 is not read in the period: outside it, the engine's own choice.
    f.value("ANC4 v2", "u1", "202605", 7);
    // Stillbirths: fresh + macerated, the older single line as fallback.
    f.value("STILLBIRTH_FRESH", "u1", "202606", 0);
    f.value("STILLBIRTHS", "u1", "202606", 5);
    f.value("STILLBIRTHS", "u1", "202605", 3);
    Rules rules = f.rules();
    auto ds = f.load("Dunor", "202606", rules);
    EXPECT_EQ(at(ds, "Alpha", "202606", "ANC1"), 10.0);
    // The period pins ANC1 to the element e_ANC1, so the 99 that May holds under "ANC1 v2" is not
    // mixed into its history.
    EXPECT_FALSE(at(ds, "Alpha", "202605", "ANC1"));
    EXPECT_EQ(at(ds, "Alpha", "202604", "ANC1"), 8.0);
    EXPECT_EQ(at(ds, "Alpha", "202605", "ANC4"), 7.0);
    // A reported 0 is a value, not a blank: fresh 0 with macerated blank gives 0, and the older
    // line's 5 is not consulted.
    EXPECT_EQ(at(ds, "Alpha", "202606", "STILLBIRTHS_ALL"), 0.0);
    // In May both parts are blank, so the fallback's 3 is taken.
    EXPECT_EQ(at(ds, "Alpha", "202605", "STILLBIRTHS_ALL"), 3.0);
    EXPECT_EQ(ds.elements.at("anc1"), (data::ElementRead{"e_ANC1", "ANC1"}));
    // An indicator with no element in the period keeps an entry with neither id nor name, even
    // though May's value was found above.
    EXPECT_EQ(ds.elements.at("anc4"), (data::ElementRead{std::nullopt, std::nullopt}));
    EXPECT_EQ(ds.values.at("Alpha").size(), 13u);  // the period and 12 history months
    EXPECT_EQ(ds.months_held, (Months{"202604", "202605", "202606"}));

    struct Compose {
        std::vector<double> parts, fallback;
        std::optional<double> result;
    };
    const double B = corvane::products::rh::BLANK;
    // Blank parts are left out of the sum, so 3 and blank give 3. The fallback counts when no part
    // has a value, which includes an empty list of parts; when that is blank too, so is the
    // result.
    for (const auto& c : std::vector<Compose>{{{B, B}, {7}, 7.0},
                                              {{3, B}, {7}, 3.0},
                                              {{0}, {7}, 0.0},
                                              {{2, 5}, {}, 7.0},
                                              {{B}, {B}, std::nullopt},
                                              {{}, {4}, 4.0}}) {
        double got = data::compose(c.parts, c.fallback);
        if (c.result) {
            EXPECT_EQ(got, *c.result);
        } else {
            EXPECT_TRUE(corvane::products::rh::is_blank(got));
        }
    }
}

TEST(RhData, TwoFacilitiesOfOneNameStayApart) {
    Fixture f;
    f.unit("u1", "Kelby Health Centre", "Dunor", "Kelby");
    f.unit("u2", "Kelby Health Centre", "Aval", "Kelby");
    f.unit("u3", "Kelby Health Centre", "Aval", "Other");
    f.unit("u4", "Mill Health Centre", "Aval", "Mill");
    f.unit("u5", "Mill Health Centre", "Aval", "Mill");
    // u2 and u3 (20 and 30) are given 0 reports received and the others 1, so that rates filed
    // under the wrong namesake would show as well as values.
    for (auto [id, anc1] : std::vector<std::pair<std::string, double>>{{"u1", 10}, {"u2", 20}, {"u3", 30}, {"u4", 1}, {"u5", 2}}) {
        f.value("ANC1", id, "202606", anc1);
        f.rate(id, "202606", 1, anc1 > 15 ? 0 : 1);
    }
    Rules rules = f.rules();
    auto region = f.load("REGION", "202606", rules);
    std::vector<std::string> keys;
    for (const auto& u : region.units) keys.push_back(u.name);
    // A shared name gets the district as suffix when that sets the facility apart, as for u1,
    // alone in Dunor; u2 and u3 are both in Aval and fall back to their ids. Within Aval the name
    // orders before the health area, or u3 in "Other" would follow the Mill facilities.
    EXPECT_EQ(keys, (std::vector<std::string>{"Kelby Health Centre (u2)", "Kelby Health Centre (u3)",
                                              "Mill Health Centre (u4)", "Mill Health Centre (u5)",
                                              "Kelby Health Centre (Dunor)"}));
    EXPECT_EQ(at(region, "Kelby Health Centre (Dunor)", "202606", "ANC1"), 10.0);
    EXPECT_EQ(at(region, "Kelby Health Centre (u2)", "202606", "ANC1"), 20.0);
    EXPECT_EQ(at(region, "Kelby Health Centre (u3)", "202606", "ANC1"), 30.0);
    EXPECT_EQ(region.rates.at("Kelby Health Centre (u2)").at("202606").actual, 0.0);
    EXPECT_EQ(region.rates.at("Kelby Health Centre (Dunor)").at("202606").actual, 1.0);

    auto aval = f.load("Aval", "202606", rules);
    keys.clear();
    for (const auto& u : aval.units) keys.push_back(u.name);
    // Within one district the health area takes the district's place as suffix: it separates Kelby
    // from Other, but not the two centres in Mill, which keep their ids. A facility's key
    // therefore depends on the scope loaded.
    EXPECT_EQ(keys, (std::vector<std::string>{"Kelby Health Centre (Kelby)", "Kelby Health Centre (Other)",
                                              "Mill Health Centre (u4)", "Mill Health Centre (u5)"}));
    EXPECT_EQ(at(aval, "Mill Health Centre (u5)", "202606", "ANC1"), 2.0);
}

TEST(RhData, RatesSummedOverFormsInChunks) {
    Fixture f;
    f.rate("a", "202606", 1, 1, 0);
    f.rate("a", "202606", 2, std::nullopt, 1);
    f.rate("b", "202606", 1, std::nullopt, 2);
    // A row from another dataset, which must not enter the sum: expected stays at 1 + 2 = 3 and
    // does not become 8.
    auto st = f.conn().prepare("INSERT INTO reporting_rate VALUES ('other', 'EXPECTED_REPORTS', '202606', 'a', 5)");
    st.run();
    Months months = {"202606"};
    std::vector<std::string> ids = {"a", "b"};
    auto rates = data::read_rates(f.conn(), ids, months);
    EXPECT_EQ(rates.at("a").at("202606").expected, 3.0);
    // The second form has no row for reports received, and that gap does not blank the sum. For
    // "b" no form has one, so its total is blank and not 0.
    EXPECT_EQ(rates.at("a").at("202606").actual, 1.0);
    EXPECT_TRUE(corvane::products::rh::is_blank(rates.at("b").at("202606").actual));
    EXPECT_TRUE(data::read_rates(f.conn(), ids, Months{"202605"}).empty());
    // An empty list of ids has to give an empty result, not an error from the query.
    EXPECT_TRUE(data::read_rates(f.conn(), {}, months).empty());

    std::vector<std::string> many;
    // One id more than 400, so the last one stands alone past that mark. Received alternates 0 and
    // 1, which makes u399 and u400 differ and shows a row that was lost or misplaced around it.
    for (int i = 0; i < 401; ++i) {
        many.push_back("u" + std::to_string(i));
        f.rate(many.back(), "202606", 1, i % 2);
    }
    auto all = data::read_rates(f.conn(), many, months);
    EXPECT_EQ(all.size(), 401u);
    EXPECT_EQ(all.at("u400").at("202606").actual, 0.0);
    EXPECT_EQ(all.at("u399").at("202606").actual, 1.0);
    std::vector<std::string> first400(many.begin(), many.begin() + 400);
    EXPECT_EQ(data::read_rates(f.conn(), first400, months).size(), 400u);
}

TEST(RhData, BlankPoliciesAbsentAndUnused) {
    Fixture f;
    f.unit("u1", "Alpha", "Dunor");
    f.unit("u2", "Bravo", "Dunor");
    f.value("ANC1", "u1", "202606", 5);
    f.value("AMTSL", "u1", "202606", 0);
    f.rate("u1", "202606", 1, 1);
    f.rate("u2", "202606", 1, 0);
    f.rate("u1", "202605", 1, 1);
    // MAT_DEATHS_HF is listed too, but has no register line to read, so it adds nothing to the
    // filled zeros counted below.
    Json policy = {{"blank_policy", "submitted_form_zero"},
                   {"zero_not_stored_variables", {"MAT_DEATHS_NOTIFIED", "PREMATURE", "MAT_DEATHS_HF"}}};
    Rules rules = f.rules(policy);
    auto ds = f.load("Dunor", "202606", rules);
    // Filled because the line is listed, blank in the store, and the facility's report for that
    // month was received.
    EXPECT_EQ(at(ds, "Alpha", "202606", "MAT_DEATHS_NOTIFIED"), 0.0);
    EXPECT_EQ(at(ds, "Alpha", "202605", "PREMATURE"), 0.0);
    EXPECT_FALSE(at(ds, "Bravo", "202606", "MAT_DEATHS_NOTIFIED"));  // nothing received
    EXPECT_FALSE(at(ds, "Alpha", "202604", "PREMATURE"));            // no rate row
    EXPECT_FALSE(at(ds, "Alpha", "202506", "PREMATURE"));            // older than the rate window
    EXPECT_FALSE(at(ds, "Alpha", "202606", "ANC4"));                 // not listed
    EXPECT_TRUE(ds.zero_filled.count({"Alpha", "202606", "MAT_DEATHS_NOTIFIED"}));
    EXPECT_FALSE(ds.zero_filled.count({"Alpha", "202606", "ANC1"}));
    EXPECT_EQ(ds.zero_filled.size(), 4u);  // two lines, two months
    // The filled zeros count as reported; ANC4 and DELIVERIES_HF are required and blank.
    EXPECT_EQ(ds.absent_from_form, (variables::NameSet{"ANC4", "DELIVERIES_HF"}));
    // The load leaves its finding in the rules as well, so later steps that see just the rules
    // agree with the dataset.
    EXPECT_EQ(rules.absent_from_form(), ds.absent_from_form);
    // Unused means blank in the data read. AMTSL's stored 0 and PREMATURE's filled 0 both count as
    // use.
    EXPECT_TRUE(rules.unused().count("LLIN_DISTRIBUTED"));
    EXPECT_FALSE(rules.unused().count("AMTSL"));
    EXPECT_FALSE(rules.unused().count("PREMATURE"));
    // After the load the required list has shrunk: ANC4 and DELIVERIES_HF went over to
    // absent_from_form, leaving ANC1.
    EXPECT_EQ(rules.required(), std::vector<std::string>{"ANC1"});

    // Four settings that fill nothing: the policy in other letter case, the policy without a list,
    // reference_zero without a probe, and no policy. This loop has to run before the probe is
    // saved below, or the third case would fill AMTSL.
    for (Json other : {Json{{"blank_policy", "Submitted_Form_Zero"}, {"zero_not_stored_variables", {"PREMATURE"}}},
                       Json{{"blank_policy", "submitted_form_zero"}}, Json{{"blank_policy", "reference_zero"}},
                       Json::object()}) {
        Rules r = f.rules(other);
        auto d = f.load("Dunor", "202606", r);
        EXPECT_TRUE(d.zero_filled.empty()) << other.dump();
        EXPECT_FALSE(at(d, "Alpha", "202606", "PREMATURE")) << other.dump();
    }

    // reference_zero with a probe: variables all of whose parts read a flagged element.
    corvane::core::dhis2::reference_probe::save(R"({"corvane_reference": "rh", "dataElements": [
        {"id": "e_AMTSL", "zeroIsSignificant": false}, {"id": "e_ANC1", "zeroIsSignificant": true}]})");
    Rules ref_rules = f.rules(Json{{"blank_policy", "reference_zero"}});
    auto r = f.load("Dunor", "202606", ref_rules);
    // The probe marks zeros of e_AMTSL as not significant and those of e_ANC1 as significant, so
    // AMTSL is the one variable that qualifies, with no list in the configuration.
    EXPECT_EQ(data::zero_not_stored(r, ref_rules), variables::NameSet{"AMTSL"});
    // June's AMTSL was stored as 0; May's blank, with its report received, is filled.
    EXPECT_EQ(r.zero_filled, (std::set<std::tuple<std::string, std::string, std::string>>{{"Alpha", "202605", "AMTSL"}}));
}

// A listed line that replaced an older form's line (fresh and macerated
// stillbirths, read as the single older line before 2026) is zero-filled
// only from the first month the store holds a value of it, at any facility;
// never when it holds none. Other listed lines are filled as before, even
// when no value of theirs is stored (DHIS2 keeps no zero).
TEST(RhData, BlankPolicyFillsOnlyLinesOnTheForm) {
    Fixture f;
    f.unit("u1", "Alpha", "Dunor");
    f.unit("u2", "Bravo", "Dunor");
    // Reports received from 202510 to 202603 cover each month asked about below, so a blank there
    // cannot be put down to a missing report.
    for (const auto& m : range("202510", 6)) f.rate("u1", m, 1, 1);
    f.value("STILLBIRTHS", "u1", "202511", 2);
    // Bravo has no rates, but its value still marks 202601 as the month from which the line is on
    // the form, for Alpha too.
    f.value("STILLBIRTH_FRESH", "u2", "202601", 1);  // another facility
    f.value("PREMATURE", "u2", "202401", 3);          // on the form long before
    f.value("ANC1", "u1", "202512", 9);
    Json policy = {{"blank_policy", "submitted_form_zero"},
                   {"zero_not_stored_variables",
                    {"STILLBIRTH_FRESH", "STILLBIRTH_MACERATED", "PREMATURE", "MAT_DEATHS_NOTIFIED"}}};
    struct Case {
        std::string period, month, variable;
        bool filled;
    };
    for (const auto& c : std::vector<Case>{
             {"202512", "202512", "STILLBIRTH_FRESH", false},      // before the form carried it
             {"202512", "202511", "STILLBIRTH_FRESH", false},
             {"202601", "202601", "STILLBIRTH_FRESH", true},       // from the first month held on
             {"202603", "202603", "STILLBIRTH_FRESH", true},
             {"202603", "202512", "STILLBIRTH_FRESH", false},      // a history month before it
             {"202603", "202603", "STILLBIRTH_MACERATED", false},  // the store never held it
             {"202512", "202512", "PREMATURE", true},
             {"202512", "202512", "MAT_DEATHS_NOTIFIED", true},    // never stored, not a replacing line
         }) {
        const std::string where = c.period + " " + c.month + " " + c.variable;
        // Loaded anew per case, as a load leaves its mark on the rules.
        Rules rules = f.rules(policy);
        auto ds = f.load("Dunor", c.period, rules);
        // The value and the zero_filled record are checked together: a filled 0 has to be
        // traceable as filled, and a blank must not be listed.
        EXPECT_EQ(at(ds, "Alpha", c.month, c.variable), c.filled ? std::optional<double>(0.0) : std::nullopt) << where;
        EXPECT_EQ(ds.zero_filled.count({"Alpha", c.month, c.variable}) == 1, c.filled) << where;
    }

    // December 2025 on the older form: the new lines blank everywhere, so
    // unused; the stillbirths read from the single line.
    Rules rules = f.rules(policy);
    auto ds = f.load("Dunor", "2025Q4", rules);
    EXPECT_TRUE(rules.unused().count("STILLBIRTH_FRESH"));
    EXPECT_TRUE(rules.unused().count("STILLBIRTH_MACERATED"));
    // PREMATURE has no stored value in the quarter, but its filled zeros keep it in use.
    EXPECT_FALSE(rules.unused().count("PREMATURE"));
    EXPECT_FALSE(rules.unused().count("STILLBIRTHS_ALL"));
    EXPECT_EQ(at(ds, "Alpha", "202511", "STILLBIRTHS_ALL"), 2.0);
    // December holds no value on the older line either, and the new lines are not filled that
    // early, so the sum stays blank and does not turn into 0.
    EXPECT_FALSE(at(ds, "Alpha", "202512", "STILLBIRTHS_ALL"));

    // The first month held for each replacing line; none for one never held.
    EXPECT_EQ(data::lines_since(f.conn(), rules, {"STILLBIRTH_FRESH", "STILLBIRTH_MACERATED", "PREMATURE", "ANC4"}),
              (data::LineSince{{"STILLBIRTH_FRESH", "202601"}, {"STILLBIRTH_MACERATED", std::nullopt}}));
}

TEST(RhData, EmptyStoreAndNoProgramme) {
    Fixture f;
    f.unit("u1", "Alpha", "Dunor");
    f.rate("u1", "202606", 1, 0);
    Rules rules = f.rules();
    auto ds = f.load("Dunor", "202606", rules);
    // Alpha is kept on its expected report alone, although it sent nothing.
    ASSERT_EQ(ds.units.size(), 1u);
    EXPECT_TRUE(ds.elements.empty());
    // The month still has an entry for the facility, so readers of the dataset meet a blank record
    // and not a missing key.
    EXPECT_TRUE(ds.values.at("Alpha").at("202606").all_blank());
    EXPECT_EQ(rules.absent_from_form(), (variables::NameSet{"ANC1", "ANC4", "DELIVERIES_HF"}));
    // With no values at all, the unused variables are exactly the mapped ones.
    EXPECT_EQ(rules.unused(), rules.mapped());
    EXPECT_THROW(f.load("Dunor", "2026Q9", rules), ValueError);
}

TEST(RhData, ReadinessRowsAndFetchPeriods) {
    Fixture f;
    f.unit("u1", "Alpha", "Dunor");
    // A stored 0 counts as a report: it keeps Alpha in the dataset although its expected count
    // below is 0.
    f.value("ANC1", "u1", "202606", 0);
    f.rate("u1", "202606", 0, 0);
    Rules rules = f.rules();
    auto month = f.load("Dunor", "202606", rules);
    ASSERT_EQ(month.units.size(), 1u);
    auto rows = data::readiness(month, rules);
    std::vector<std::pair<std::string, int>> shape;
    for (const auto& r : rows) shape.emplace_back(r.group, r.needed);
    // Trends need the 12 history months plus the period, hence 13; cross_checks needs the period's
    // single month. No reporting_rates row appears, since a rate row for June is held, even one of
    // 0 and 0.
    EXPECT_EQ(shape, (std::vector<std::pair<std::string, int>>{{"anc", 13}, {"deliveries", 13}, {"postnatal", 13},
                                                               {"family_planning", 13}, {"weekly_notifications", 13},
                                                               {"cross_checks", 1}}));
    EXPECT_EQ(rows[0].missing, range("202506", 12));  // the zero of June holds the group
    // No line of the deliveries group has a value, so the list runs over the full 13 months, June
    // included.
    EXPECT_EQ(rows[1].missing, range("202506", 13));

    // Nothing at all, nor rates: six groups and the rates row.
    data::Dataset empty;
    // Filled in by hand without a load, to reach the case in which a facility is present but
    // neither values nor rates are.
    empty.months = {"202605"};
    empty.history_months = range("202405", 12);
    empty.units = {data::Unit{"u2", "Bravo", "Aval", "Bravo", false}};
    empty.layout = rules.layout();
    auto all = data::readiness(empty, rules);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0].group, "anc");
    EXPECT_EQ(all[5], (data::ReadinessRow{"cross_checks", {"202605"}, 1}));
    EXPECT_EQ(all[6].group, "reporting_rates");
    EXPECT_EQ(all[6].needed, 1);
    EXPECT_EQ(all[0].missing.size(), 13u);
    // Rates held for one facility in one period month are enough.
    empty.rates.set("Bravo", corvane::products::rh::RateMap{{"202605", {1, 0, 0}}});
    EXPECT_EQ(data::readiness(empty, rules).back().group, "cross_checks");
    // Setting Bravo's rates again replaces the earlier map. 202604 lies outside the period, so the
    // reporting_rates row comes back.
    empty.rates.set("Bravo", corvane::products::rh::RateMap{{"202604", {1, 0, 0}}});
    EXPECT_EQ(data::readiness(empty, rules).back().group, "reporting_rates");

    f.unit("u2", "Bravo", "Aval");
    f.rate("u2", "202605", 1, 0);
    Rules q = f.rules();
    auto quarter = f.load("Aval", "2026Q2", q);
    auto qrows = data::readiness(quarter, q);
    // A quarter has three period months: 12 + 3 = 15 for the groups with history, and 3 for
    // cross_checks.
    EXPECT_EQ(qrows[0].needed, 15);
    EXPECT_EQ(qrows[5].needed, 3);

    // A group none of whose lines is mapped gives no row.
    EXPECT_EQ(data::READINESS_GROUPS().size(), 6u);

    struct Fetch {
        Months months;
        std::vector<std::string> periods;
    };
    // Months are grouped by year, and each year asks for the smallest single period that covers
    // them: the month, the quarter, the half-year or the year. March and April 2026 straddle two
    // quarters and give 2026S1, while December and January share no year and stay two months. The
    // result is sorted whatever the order given.
    for (const auto& c : std::vector<Fetch>{{{"202603"}, {"202603"}},
                                            {{"202601", "202603"}, {"2026Q1"}},
                                            {{"202603", "202604"}, {"2026S1"}},
                                            {{"202606", "202607"}, {"2026"}},
                                            {{"202601", "202512"}, {"202512", "202601"}},
                                            {range("202503", 13), {"2025", "2026Q1"}},
                                            {{}, {}}}) {
        EXPECT_EQ(data::fetch_periods(c.months), c.periods);
    }
}

TEST(RhData, DatasetAccessors) {
    Fixture f;
    f.unit("u1", "Alpha", "Dunor");
    f.rate("u1", "202606", 1);
    f.value("ANC1", "u1", "202601", 3);
    Rules rules = f.rules(Json{{"thresholds", {{"outlier", {{"history_months", 6}}}}}});
    auto ds = f.load("Dunor", "202606", rules);
    // An unknown facility does not throw here: the period and window lists keep their full length
    // with blank records, and the history is empty.
    EXPECT_EQ(ds.period_values("Nobody").size(), 1u);
    EXPECT_TRUE(ds.history_values("Nobody").empty());
    EXPECT_EQ(ds.window_list(ds.window_months, "Nobody").size(), 2u);
    // Every history month read has an entry, blank or not.
    EXPECT_EQ(ds.history_values("Alpha").size(), 6u);
    EXPECT_EQ(ds.history_values("Alpha").at("202601").get("ANC1"), 3.0);
    // 202412 lies before the months read and gives a blank record. The answers follow the order of
    // the months asked, not that of the store.
    Months asked = {"202412", "202601"};
    auto listed = ds.window_list(asked, "Alpha");
    EXPECT_TRUE(listed[0].all_blank());
    EXPECT_EQ(listed[1].get("ANC1"), 3.0);
}

// RMA II, the form of every line of the review, is counted on its own
// beside the sums of the three forms; without it a blank stays a blank,
// whatever the other forms of the month brought.
TEST(RhData, TheFormOfTheLinesCountedApart) {
    Fixture f;
    f.unit("u1", "Alpha", "Dunor");
    f.unit("u2", "Bravo", "Dunor");
    f.unit("u3", "Charlie", "Dunor");
    f.value("ANC1", "u1", "202606", 4);
    f.value("ANC1", "u2", "202606", 5);
    f.value("ANC1", "u3", "202606", 6);
    struct Form {
        int form;
        double expected;
        std::optional<double> actual;
    };
    // The plain counts are the sums over the forms; the rh_ pair is what RMA II alone should give,
    // or nothing when it has no row.
    struct Case {
        const char* unit;
        const char* name;
        std::vector<Form> forms;  // RMA I, II, III as 0, 1, 2
        double expected, actual;
        std::optional<double> rh_expected, rh_actual;  // none: blank
        bool filled;  // the blank listed line of June filled with 0
    };
    const std::vector<Case> cases = {
        {"u1", "Alpha", {{0, 1, 1}, {1, 1, 0}, {2, 1, 1}}, 3, 2, 1, 0, false},
        {"u2", "Bravo", {{0, 1, 1}}, 1, 1, std::nullopt, std::nullopt, true},
        {"u3", "Charlie", {{0, 1, 0}, {1, 1, 1}}, 2, 1, 1, 1, true},
    };
    for (const auto& c : cases)
        for (const auto& form : c.forms) f.rate(c.unit, "202606", form.expected, form.actual, form.form);
    Rules rules = f.rules({{"blank_policy", "submitted_form_zero"}, {"zero_not_stored_variables", {"PREMATURE"}}});
    auto ds = f.load("Dunor", "202606", rules);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& counts = ds.rates.at(c.name).at("202606");
        EXPECT_EQ(counts.expected, c.expected);
        EXPECT_EQ(counts.actual, c.actual);
        // A blank is tested with is_blank() and a number by equality, so an expected blank cannot
        // pass as 0.
        auto same = [](double x, std::optional<double> want) {
            return want ? x == *want : corvane::products::rh::is_blank(x);
        };
        EXPECT_TRUE(same(counts.rh_form().expected, c.rh_expected)) << counts.rh_form().expected;
        EXPECT_TRUE(same(counts.rh_form().actual, c.rh_actual)) << counts.rh_form().actual;
        // Each form counted on its own, as the rows of the export give it.
        for (std::size_t form = 0; form < counts.forms.size(); ++form) {
            // Both stay empty when the case lists no row for this form, so the check demands a
            // blank there and not a 0.
            std::optional<double> expected, actual;
            for (const auto& given : c.forms) {
                if (static_cast<std::size_t>(given.form) != form) continue;
                expected = given.expected;
                actual = given.actual;
            }
            EXPECT_TRUE(same(counts.forms[form].expected, expected)) << form;
            EXPECT_TRUE(same(counts.forms[form].actual, actual)) << form;
        }
        // Ties the counts to their effect: whether PREMATURE is filled follows RMA II where a row
        // of it is held.
        EXPECT_EQ(ds.zero_filled.count({c.name, "202606", "PREMATURE"}) == 1, c.filled);
    }
}
