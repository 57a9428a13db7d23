// Indicator series read from a small fixture store: the levels, the choice
// of element, category filters, scopes, pinned elements and register lines.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include "core/indicators/compute.hpp"
#include "core/store/db.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace db = corvane::core::store::db;
namespace compute = corvane::core::indicators::compute;
namespace registry = corvane::core::indicators::registry;
using compute::Candidate;
using compute::RowInput;
using compute::Rows;
using Months = std::vector<std::string>;
using corvane::testing::TempDir;

namespace {

registry::Pattern rx(const std::string& text) {
    return std::make_shared<const corvane::base::Regex>(text, corvane::base::Regex::IGNORECASE);
}

struct Spec {
    std::string match = {};
    std::string exclude = {};
    std::string category = {};
    std::string category_exclude = {};
    std::vector<std::string> same_line = {};
};

registry::Indicator indicator(const std::string& key, const Spec& spec, const std::string& programme = "rh") {
    registry::Indicator ind;
    ind.key = key;
    ind.label_en = ind.label_fr = key;
    ind.programme = programme;
    ind.pattern = rx(spec.match);
    if (!spec.exclude.empty()) ind.exclude = rx(spec.exclude);
    if (!spec.category.empty()) ind.category = rx(spec.category);
    if (!spec.category_exclude.empty()) ind.category_exclude = rx(spec.category_exclude);
    for (const auto& s : spec.same_line) ind.same_line.push_back(rx(s));
    return ind;
}

// Counts the statements that read the stored values (the catalogues and
// the month range beside them are small look-ups).
int traced(unsigned, void* ctx, void*, void* sql) {
    if (std::string_view(static_cast<const char*>(sql)).find("v.value") != std::string_view::npos) {
        ++*static_cast<int*>(ctx);
    }
    return 0;
}

const std::string ANC1_2026 = "RMA2026_3.1.1_1.1.Nombre de femmes enceintes enregistrées en CPN1 (1er contact)";
const std::string ANC1_2024 = "RMA2024_3.1.1_1.1.Nombre de femmes enceintes enregistrées en CPN1 (1er contact)";
const std::string ANC1_PTME = "Ptme_Nombre de femmes enceintes enregistrées en CPN1";
const std::string DELIV = "RMA2026_3.2_1.Nombre d'accouchements assistés par un personnel qualifié";
const std::string DELIV_OLD = "RMA2024_3.2_1.Nombre d'accouchements eutociques";

// Two districts, three health areas, five facilities; two facilities share
// a name across districts ("CSI Marais") on purpose.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        conn_ = db::connect(dir_.path() / "corvane.db");
        std::vector<db::OrgUnitRow> units = {
            {"ouREG", "Lowmarch", 2, std::nullopt, std::nullopt, std::nullopt},
            {"ouDUN", "Dunor", 3, "ouREG", "Dunor", std::nullopt},
            {"ouKEL", "Kelby", 3, "ouREG", "Kelby", std::nullopt},
            {"fA", "CSI Abel", 5, "haN", "Dunor", "Nord"},
            {"fB", "csi bois", 5, "haN", "Dunor", "Nord"},
            {"fC", "CSI Marais", 5, "haS", "Dunor", "Sud"},
            {"fD", "CSI Marais", 5, "haK", "Kelby", "Kelby Centre"},
            {"fE", "Hôpital de district", 5, "ouKEL", "Kelby", std::nullopt},  // no health area
        };
        db::put_orgunits(conn_, units);
        db::put_elements(conn_, db::Catalogue{{"eA26", ANC1_2026}, {"eA24", ANC1_2024}, {"ePT", ANC1_PTME},
                                              {"eD26", DELIV}, {"eD24", DELIV_OLD}});
        db::put_combos(conn_, db::Catalogue{{"default", "default"}, {"cT", "Total"}, {"cF", "Féminin"}});
    }
    void put(const std::string& element, const std::string& unit, const std::string& period, double value,
             const std::string& combo = "default", std::optional<std::string> month = std::nullopt) {
        db::DataValueRow row{element, unit, period, combo, value, month ? month : std::optional<std::string>(period)};
        db::put_values(conn_, std::span(&row, 1));
    }
    TempDir dir_;
    db::Connection conn_;
    const std::vector<std::string> q1_ = {"202601", "202602", "202603"};
};

}  // namespace

TEST_F(Store, LevelsMissingAndZero) {
    put("eA26", "fA", "202601", 10);
    put("eA26", "fA", "202602", 12);
    put("eA26", "fB", "202601", 0);   // a reported zero
    put("eA26", "fC", "202603", 5);
    put("eA26", "fD", "202601", 7);
    put("eA26", "fE", "202602", 3);
    put("eA26", "fA", "202604", 99);  // outside the window
    const auto anc1 = indicator("anc1", {.match = "enregistr[ée]es en CPN ?1"});

    auto s = compute::build(conn_, anc1, q1_);
    EXPECT_TRUE(s.reported());
    EXPECT_EQ(s.element_id, "eA26");
    EXPECT_EQ(s.element_name, ANC1_2026);
    EXPECT_EQ(s.total(), 37.0);
    EXPECT_EQ(s.facility("CSI Abel"), 22.0);
    EXPECT_EQ(s.facility("csi bois"), 0.0);           // zero is a figure
    EXPECT_EQ(s.facility("CSI Marais"), std::nullopt);  // one name, two facilities: each keyed by its district
    EXPECT_EQ(s.facility("CSI Marais (Dunor)"), 5.0);
    EXPECT_EQ(s.facility("CSI Marais (Kelby)"), 7.0);
    EXPECT_EQ(s.facility("CSI Nowhere"), std::nullopt);
    EXPECT_EQ(s.area("Nord"), 22.0);
    EXPECT_EQ(s.area("Sud"), 5.0);
    EXPECT_EQ(s.area("Kelby Centre"), 7.0);
    EXPECT_EQ(s.by_area.size(), 3u);                  // the hospital adds to no health area
    EXPECT_EQ(s.district("Dunor"), 27.0);
    EXPECT_EQ(s.district("Kelby"), 10.0);
    EXPECT_EQ(s.month("202601"), 17.0);
    EXPECT_EQ(s.month("202602"), 15.0);
    EXPECT_EQ(s.month("202603"), 5.0);
    EXPECT_EQ(s.month("202604"), std::nullopt);
    EXPECT_EQ(s.facility_month("CSI Abel", "202602"), 12.0);
    EXPECT_EQ(s.facility_month("CSI Abel", "202603"), std::nullopt);
    EXPECT_EQ(s.facility_month("Nobody", "202601"), std::nullopt);
    EXPECT_EQ(s.facility_area.find("Hôpital de district"), nullptr);
    EXPECT_EQ(*s.facility_district.find("Hôpital de district"), "Kelby");
    EXPECT_EQ(s.facility_names(),
              (std::vector<std::string>{"CSI Abel", "csi bois", "CSI Marais (Dunor)", "CSI Marais (Kelby)",
                                        "Hôpital de district"}));
    EXPECT_EQ(s.area_names(), (std::vector<std::string>{"Kelby Centre", "Nord", "Sud"}));
    ASSERT_EQ(s.candidates.size(), 1u);
    EXPECT_EQ(s.candidates[0], (Candidate{"eA26", ANC1_2026, 6, 37.0}));

    // District scope: exact text; "REGION" in any case and none mean every district.
    auto d = compute::build(conn_, anc1, q1_, "Dunor");
    EXPECT_EQ(d.total(), 27.0);
    EXPECT_EQ(d.district("Kelby"), std::nullopt);
    EXPECT_FALSE(compute::build(conn_, anc1, q1_, "dunor").reported());
    for (const char* region : {"REGION", "region", ""}) EXPECT_EQ(compute::build(conn_, anc1, q1_, region).total(), 37.0);

    // Nothing of the indicator in the window: unreported, no zero anywhere.
    auto none = compute::build(conn_, anc1, Months{"202512"});
    EXPECT_FALSE(none.reported());
    EXPECT_EQ(none.total(), std::nullopt);
    EXPECT_TRUE(none.candidates.empty());
    EXPECT_FALSE(none.element_id);
    EXPECT_EQ(none.district("Dunor"), std::nullopt);
    EXPECT_EQ(none.month("202512"), std::nullopt);
    EXPECT_TRUE(none.by_facility.empty() && none.by_month.empty() && none.facility_months.empty());
}

TEST_F(Store, FacilityAreaFollowsTheLastRowRead) {
    // Rows handed in by a caller: one facility name under two areas.
    const Rows rows = {
        {"e1", ANC1_2026, "default", "CSI X", "Nord", "Dunor", "202601", 1},
        {"e1", ANC1_2026, "default", "CSI X", "Sud", "Dunor", "202602", 2},
        {"e1", ANC1_2026, "default", "CSI X", "", "", "", 4},  // blanks add to the facility only
    };
    auto s = compute::build(conn_, indicator("anc1", {.match = "CPN1"}), q1_, std::nullopt, &rows);
    EXPECT_EQ(*s.facility_area.find("CSI X"), "Sud");
    EXPECT_EQ(s.facility("CSI X"), 7.0);
    EXPECT_EQ(s.area("Nord"), 1.0);
    EXPECT_EQ(s.district("Dunor"), 3.0);
    EXPECT_EQ(s.by_month.size(), 2u);
    EXPECT_EQ(s.candidates[0].facility_months, 3);  // (CSI X, none) is a cell of its own
}

// Facilities are told apart by org unit, never by name: two of one name are
// two keys in every reading of the whole region, "name (district)", and
// "name (org-unit id)" where the district does not part them; a district's
// own reading, which holds one of them, keys it by its name.
TEST_F(Store, OneNameInTwoDistrictsIsTwoFacilities) {
    put("eA26", "fC", "202601", 5);
    put("eA26", "fD", "202601", 7);  // the same month: two facility-months, not one
    put("eA26", "fD", "202602", 1);
    const auto anc1 = indicator("anc1", {.match = "CPN ?1"});
    const auto region = compute::build(conn_, anc1, q1_);
    EXPECT_EQ(region.by_facility.size(), 2u);
    EXPECT_EQ(region.facility("CSI Marais (Dunor)"), 5.0);
    EXPECT_EQ(region.facility("CSI Marais (Kelby)"), 8.0);
    EXPECT_EQ(*region.facility_district.find("CSI Marais (Dunor)"), "Dunor");
    EXPECT_EQ(*region.facility_area.find("CSI Marais (Kelby)"), "Kelby Centre");
    EXPECT_EQ(region.facility_month("CSI Marais (Kelby)", "202601"), 7.0);
    EXPECT_EQ(region.facility_month("CSI Marais (Dunor)", "202602"), std::nullopt);
    EXPECT_EQ(region.candidates[0].facility_months, 3);
    // A month in which only one of them reported keys them alike: the
    // reading holds every facility of the tree, data or none.
    const auto february = compute::build(conn_, anc1, Months{"202602"});
    EXPECT_EQ(february.facility("CSI Marais (Kelby)"), 1.0);
    const Rows rows = compute::rows_for(conn_, q1_);
    const auto window = compute::build(conn_, anc1, Months{"202602"}, std::nullopt, &rows);
    EXPECT_EQ(window.facility("CSI Marais (Kelby)"), 8.0);  // the rows handed in are the quarter's
    const auto dunor = compute::build(conn_, anc1, q1_, "Dunor");
    EXPECT_EQ(dunor.facility("CSI Marais"), 5.0);
    EXPECT_EQ(dunor.by_facility.size(), 1u);

    // Rows without ids: the district parts them; one district's two org
    // units of one name are parted by their ids; a key that is another
    // facility's own name is not taken.
    struct Case {
        const char* what;
        Rows rows;
        std::vector<std::pair<std::string, double>> want;
    };
    const Case cases[] = {
        {"no ids, two districts",
         {{"e1", ANC1_2026, "default", "CSI Y", "A", "North", "202601", 1},
          {"e1", ANC1_2026, "default", "CSI Y", "B", "South", "202601", 2},
          {"e1", ANC1_2026, "default", "CSI Y", "", "", "202602", 4}},  // no district: the name's own key
         {{"CSI Y (North)", 1}, {"CSI Y (South)", 2}, {"CSI Y", 4}}},
        {"two ids, one district",
         {{"e1", ANC1_2026, "default", "CSI Y", "A", "North", "202601", 1, "u1"},
          {"e1", ANC1_2026, "default", "CSI Y", "A", "North", "202601", 2, "u2"},
          {"e1", ANC1_2026, "default", "CSI Y", "B", "South", "202601", 4, "u3"}},
         {{"CSI Y (u1)", 1}, {"CSI Y (u2)", 2}, {"CSI Y (South)", 4}}},
        {"a key that is a name",
         {{"e1", ANC1_2026, "default", "CSI Y", "A", "North", "202601", 1, "u1"},
          {"e1", ANC1_2026, "default", "CSI Y", "B", "South", "202601", 2, "u2"},
          {"e1", ANC1_2026, "default", "CSI Y (South)", "B", "South", "202601", 4, "u3"}},
         {{"CSI Y (North)", 1}, {"CSI Y (u2)", 2}, {"CSI Y (South)", 4}}},
        {"one facility, two areas",
         {{"e1", ANC1_2026, "default", "CSI Y", "A", "North", "202601", 1, "u1"},
          {"e1", ANC1_2026, "default", "CSI Y", "B", "North", "202602", 2, "u1"}},
         {{"CSI Y", 3}}},
    };
    for (const Case& c : cases) {
        const auto s = compute::build(conn_, anc1, q1_, std::nullopt, &c.rows);
        EXPECT_EQ(s.by_facility.size(), c.want.size()) << c.what;
        for (const auto& [key, value] : c.want) EXPECT_EQ(s.facility(key), value) << c.what << ": " << key;
    }
}

TEST_F(Store, ChoosingTheElement) {
    struct Case {
        const char* what;
        std::vector<RowInput> rows;
        std::string expected;
    };
    auto row = [](const char* id, const char* fac, const char* month, double v, const char* cat = "default") {
        return RowInput{id, "Nombre d'accouchements " + std::string(id), cat, fac, "Nord", "Dunor", month, v};
    };
    const Case cases[] = {
        {"more facility-months wins over a larger total",
         {row("eB", "F1", "202601", 100), row("eA", "F1", "202601", 1), row("eA", "F2", "202601", 1)}, "eA"},
        {"equal facility-months: larger total",
         {row("eA", "F1", "202601", 1), row("eB", "F1", "202601", 2)}, "eB"},
        {"equal totals: smaller id",
         {row("eB", "F1", "202601", 2), row("eA", "F2", "202601", 2)}, "eA"},
        {"many rows in few facility-months rank below",
         {row("eA", "F1", "202601", 5, "c1"), row("eA", "F1", "202601", 5, "c2"), row("eA", "F1", "202601", 5, "c3"),
          row("eB", "F1", "202601", 1), row("eB", "F2", "202601", 1)},
         "eB"},
    };
    const auto ind = indicator("deliveries", {.match = "accouchements"});
    for (const auto& c : cases) {
        Rows rows;
        for (const auto& r : c.rows) rows.add(r);
        auto s = compute::build(conn_, ind, q1_, std::nullopt, &rows);
        EXPECT_EQ(s.element_id, c.expected) << c.what;
        EXPECT_EQ(s.candidates.front().element_id, c.expected) << c.what;
        EXPECT_EQ(s.candidates.size(), 2u) << c.what;
    }
}

TEST_F(Store, WeeksOfOneMonthAddIntoOneFacilityMonth) {
    put("eD26", "fA", "2026W2", 3, "default", "202601");
    put("eD26", "fA", "2026W3", 4, "default", "202601");
    put("eD26", "fA", "2026W6", 5, "default", "202602");
    put("eD24", "fA", "202601", 9);
    put("eD24", "fB", "202602", 1);
    auto s = compute::build(conn_, indicator("deliveries", {.match = "accouchements"}), q1_);
    // eD26: one facility, 2 facility-months, total 12; eD24: 2 facility-months, total 10.
    EXPECT_EQ(s.element_id, "eD26");
    EXPECT_EQ(s.facility_month("CSI Abel", "202601"), 7.0);
    ASSERT_EQ(s.candidates.size(), 2u);
    EXPECT_EQ(s.candidates[0], (Candidate{"eD26", DELIV, 2, 12.0}));
    EXPECT_EQ(s.candidates[1], (Candidate{"eD24", DELIV_OLD, 2, 10.0}));
}

TEST_F(Store, CategoriesExclusionsAndCatalogueGaps) {
    put("eA26", "fA", "202601", 10, "cT");
    put("eA26", "fA", "202601", 4, "cF");
    put("eA26", "fB", "202601", 2, "cUnknown");  // combination missing from the catalogue
    put("ePT", "fA", "202601", 50);               // excluded by name
    put("eGhost", "fA", "202601", 70);            // element missing from the catalogue
    put("eA26", "ouGhost", "202601", 80);         // org unit missing from the tree
    struct Case {
        Spec spec;
        std::optional<double> total;
    };
    const Case cases[] = {
        {{.match = "CPN ?1", .exclude = "Ptme_"}, 16.0},
        {{.match = "CPN ?1", .exclude = "Ptme_", .category = "Total"}, 10.0},
        {{.match = "CPN ?1", .exclude = "Ptme_", .category = "default"}, 2.0},  // unknown combo reads as default
        {{.match = "CPN ?1", .exclude = "Ptme_", .category_exclude = "default|Féminin"}, 10.0},
        {{.match = "CPN ?1", .exclude = "Ptme_", .category = "Masculin"}, std::nullopt},
        {{.match = "Ptme_", .exclude = "Ptme_"}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto s = compute::build(conn_, indicator("anc1", c.spec), q1_);
        EXPECT_EQ(s.total(), c.total) << c.spec.match << " / " << c.spec.category << c.spec.category_exclude;
        if (c.total) {
            ASSERT_EQ(s.candidates.size(), 1u);
        }
    }
    // The raw rows: the ghost element and ghost unit are not read at all.
    const Rows rows = compute::rows_for(conn_, q1_);
    EXPECT_EQ(rows.size(), 4u);
    bool unknown_combo_seen = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto r = rows[i];
        EXPECT_NE(r.element_id, "eGhost");
        if (r.value == 2) unknown_combo_seen = !r.category.has_value();
    }
    EXPECT_TRUE(unknown_combo_seen);
}

TEST_F(Store, PinnedElementsAndBuildMany) {
    put("eA26", "fA", "202601", 10);
    put("eA24", "fA", "202601", 3);
    put("eA24", "fB", "202601", 3);
    put("eD26", "fA", "202601", 8);
    const auto anc1 = indicator("anc1", {.match = "CPN ?1"});
    const auto deliv = indicator("deliveries", {.match = "accouchements"});
    const auto tpi = indicator("tpi1", {.match = "TPI ?1"});

    auto pinned = compute::build(conn_, anc1, q1_, std::nullopt, nullptr, std::string("eA26"));
    EXPECT_EQ(pinned.element_id, "eA26");
    EXPECT_EQ(pinned.total(), 10.0);
    EXPECT_EQ(pinned.candidates.front().element_id, "eA24");  // the ranking itself is unchanged
    // A pinned element without rows in the window: unreported, nothing read in its place.
    auto gone = compute::build(conn_, anc1, q1_, std::nullopt, nullptr, std::string("eOld"));
    EXPECT_FALSE(gone.reported());
    EXPECT_FALSE(gone.element_id);
    EXPECT_EQ(gone.candidates.size(), 2u);

    int statements = 0;
    sqlite3_trace_v2(conn_.handle(), SQLITE_TRACE_STMT, traced, &statements);
    const std::vector<registry::Indicator> list = {anc1, deliv, tpi};
    auto all = compute::build_many(conn_, list, q1_, "Dunor");
    EXPECT_EQ(statements, 1);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].first, "anc1");
    EXPECT_EQ(all.at("anc1").element_id, "eA24");
    EXPECT_EQ(all.at("deliveries").total(), 8.0);
    EXPECT_FALSE(all.at("tpi1").reported());

    statements = 0;
    const compute::ElementPins pins = {{"anc1", "eA26"}, {"deliveries", std::nullopt}, {"tpi1", ""}};
    auto window = compute::build_many(conn_, list, q1_, std::nullopt, &pins);
    EXPECT_EQ(statements, 1);
    ASSERT_EQ(window.size(), 1u);
    EXPECT_EQ(window.at("anc1").total(), 10.0);
    sqlite3_trace_v2(conn_.handle(), 0, nullptr, nullptr);

    // No months: no query at all (a closed connection is never touched).
    db::Connection closed;
    auto empty = compute::build_many(closed, list, Months{});
    ASSERT_EQ(empty.size(), 3u);
    for (const auto& [key, s] : empty) {
        EXPECT_FALSE(s.reported()) << key;
        EXPECT_TRUE(s.candidates.empty()) << key;
    }
    EXPECT_EQ(compute::build_many(closed, list, Months{}, std::nullopt, &pins).size(), 1u);
    Rows given = {{"e1", ANC1_2026, "default", "F", "A", "D", "202601", 1}};
    EXPECT_FALSE(compute::build(closed, anc1, Months{}, std::nullopt, &given).reported());
}

// A reading of many stored months walks the table, a reading of few uses
// the month index; both give the same rows.
TEST_F(Store, WalkAndIndexReadingsAgree) {
    for (int m = 1; m <= 12; ++m) {
        const std::string month = "2025" + std::string(m < 10 ? "0" : "") + std::to_string(m);
        put("eA26", "fA", month, m);
        put("eA26", "fD", month, 100 + m, "cF");
        put("eD24", "fE", month, 0);
    }
    const auto anc1 = indicator("anc1", {.match = "CPN ?1"});
    Months year;
    for (int m = 1; m <= 12; ++m) year.push_back("2025" + std::string(m < 10 ? "0" : "") + std::to_string(m));
    const auto whole = compute::build(conn_, anc1, year);
    for (const auto& month : year) {
        const auto one = compute::build(conn_, anc1, Months{month});
        EXPECT_EQ(one.total(), whole.month(month)) << month;
        EXPECT_EQ(one.facility_month("CSI Marais (Kelby)", month), whole.facility_month("CSI Marais (Kelby)", month))
            << month;
        EXPECT_EQ(whole.facility_month("CSI Marais (Kelby)", month), 100 + std::stoi(month.substr(4))) << month;
        EXPECT_EQ(compute::rows_for(conn_, Months{month}).size(), 3u) << month;
        EXPECT_EQ(compute::rows_for(conn_, Months{month}, "Kelby").size(), 2u) << month;
    }
    EXPECT_EQ(compute::rows_for(conn_, year).size(), 36u);
    EXPECT_EQ(compute::rows_for(conn_, year, "Kelby").size(), 24u);
    EXPECT_EQ(compute::rows_for(conn_, year, "Atlantis").size(), 0u);
}

TEST(Ratio, AbsentSidesAndZeroDenominators) {
    struct Case {
        std::optional<double> n, d, r, c;
    };
    const Case cases[] = {
        {5, 0, std::nullopt, std::nullopt},
        {std::nullopt, 4, std::nullopt, std::nullopt},
        {3, std::nullopt, std::nullopt, std::nullopt},
        {0, 4, 0.0, 0.0},
        {45, 50, 0.9, 90.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compute::ratio(c.n, c.d), c.r);
        EXPECT_EQ(compute::coverage(c.n, c.d), c.c);
    }
}

// ---- Register lines across forms -------------------------------------------

namespace {
// Rows handed in: the engine never touches the connection.
db::Connection& no_store() {
    static db::Connection closed;
    return closed;
}
RowInput line_row(const char* id, const std::string& name, const char* facility, const char* month, double value) {
    return {id, name, "default", facility, "Nord", "Dunor", month, value};
}
const std::string L26 = "RMA2026_3.2_1.Nombre d'accouchements assistés";
const std::string L24 = "RMA2024_3.2_1.Nombre d'accouchements assistés";
const std::string L24B = "RMA2024_3.2_1b.Nombre d'accouchements assistés";
const std::string LOTHER = "CRVS_Nombre d'accouchements déclarés";
const auto LINE = indicator("deliveries", {.match = "accouchements", .same_line = {"RMA2026_", "RMA2024_", "_3\\.2_1"}});
}  // namespace

TEST(RegisterLine, PreferredFormPerFacilityMonth) {
    const Rows rows = {
        line_row("e24", L24, "F1", "202601", 7),   // F1 Jan: both forms, the 2026 one wins
        line_row("e26", L26, "F1", "202601", 5),
        line_row("e24", L24, "F2", "202601", 4),   // F2 Jan: only the older form
        line_row("e26", L26, "F3", "202601", 0),   // F3 Jan: 0 on the preferred form wins
        line_row("e24", L24, "F3", "202601", 6),
        line_row("e24", L24, "F1", "202602", 2),   // F1 Feb: older form, e24 and e24b both read
        line_row("e24b", L24B, "F1", "202602", 1),
        line_row("eX", LOTHER, "F1", "202601", 100),  // off the line: listed, never read
        line_row("eX", LOTHER, "F2", "202601", 100),
        line_row("eX", LOTHER, "F3", "202601", 100),
        line_row("eX", LOTHER, "F4", "202601", 100),
        line_row("eX", LOTHER, "F5", "202601", 100),
    };
    auto s = compute::build(no_store(), LINE, Months{"202601", "202602"}, std::nullopt, &rows);
    EXPECT_EQ(s.element_id, "line:rh.deliveries");
    EXPECT_EQ(s.element_name, L26 + " / " + L24 + " / " + L24B);  // preference order, not row order
    EXPECT_EQ(s.facility_month("F1", "202601"), 5.0);
    EXPECT_EQ(s.facility_month("F2", "202601"), 4.0);
    EXPECT_EQ(s.facility_month("F3", "202601"), 0.0);
    EXPECT_EQ(s.facility_month("F1", "202602"), 3.0);
    EXPECT_EQ(s.facility("F4"), std::nullopt);
    EXPECT_EQ(s.total(), 12.0);
    ASSERT_EQ(s.candidates.size(), 2u);
    EXPECT_EQ(s.candidates[0], (Candidate{"line:rh.deliveries", *s.element_name, 4, 12.0}));
    EXPECT_EQ(s.candidates[1].element_id, "eX");
}

TEST(RegisterLine, PositionsNoMatchAndPinning) {
    // A name that the second and third patterns both find takes the second.
    const Rows both = {
        line_row("e24b", L24B, "F1", "202601", 1),  // second pattern (RMA2024_) though "_3.2_1" also matches
        line_row("e3", "Z_3.2_1.Nombre d'accouchements", "F1", "202601", 9),  // third pattern only
    };
    auto s = compute::build(no_store(), LINE, Months{"202601"}, std::nullopt, &both);
    EXPECT_EQ(s.total(), 1.0);
    EXPECT_EQ(s.element_name, L24B + " / Z_3.2_1.Nombre d'accouchements");

    // No element on the line: unreported, plain ranked candidates.
    const Rows off = {line_row("eX", LOTHER, "F1", "202601", 3), line_row("eY", LOTHER + " (2)", "F1", "202601", 4)};
    auto none = compute::build(no_store(), LINE, Months{"202601"}, std::nullopt, &off);
    EXPECT_FALSE(none.reported());
    EXPECT_FALSE(none.element_id);
    ASSERT_EQ(none.candidates.size(), 2u);
    EXPECT_EQ(none.candidates[0].element_id, "eY");

    // Pinning the line id reads the line again in another window; pinning a
    // member's own id gives an unreported series with the line's candidates.
    const Rows later = {line_row("e24", L24, "F1", "202501", 8), line_row("eX", LOTHER, "F1", "202501", 1)};
    auto again = compute::build(no_store(), LINE, Months{"202501"}, std::nullopt, &later, std::string("line:rh.deliveries"));
    EXPECT_EQ(again.total(), 8.0);
    EXPECT_EQ(again.candidates[0], (Candidate{"line:rh.deliveries", L24, 1, 8.0}));
    auto member = compute::build(no_store(), LINE, Months{"202501"}, std::nullopt, &later, std::string("e24"));
    EXPECT_FALSE(member.reported());
    EXPECT_FALSE(member.element_id);
    ASSERT_EQ(member.candidates.size(), 2u);
    EXPECT_EQ(member.candidates[0].element_id, "line:rh.deliveries");
}

// ---- A period value that is not a sum ------------------------------------------

TEST(PeriodValue, EachRuleOverTheMonthsHeld) {
    using PV = registry::PeriodValue;
    using Map = corvane::base::OrderedMap<double>;
    struct Case {
        const char* what;
        Map months;
        std::optional<double> sum, max, min, last;
    };
    const Case cases[] = {
        {"three months", {{"202501", 7}, {"202502", 4}, {"202503", 8}}, 19, 8, 4, 8},
        {"one month", {{"202506", 3}}, 3, 3, 3, 3},
        // A month that holds no value is not a 0: the lowest of 5 and 2 is 2.
        {"a month missing between", {{"202501", 5}, {"202503", 2}}, 7, 5, 2, 2},
        // "last" is the last month held, not the period's last month.
        {"the last months missing", {{"202501", 1}, {"202502", 3}}, 4, 3, 1, 3},
        {"a reported zero is a reading", {{"202501", 0}, {"202502", 6}}, 6, 6, 0, 6},
        // The latest month code, whatever order the months were read in.
        {"months read out of order", {{"202512", 9}, {"202501", 2}, {"202506", 5}}, 16, 9, 2, 9},
        // Below zero, the highest is not 0 and the lowest not the first.
        {"readings below zero", {{"202501", -5}, {"202502", -1}, {"202503", -7}}, -13, -1, -7, -7},
        // Readings of no month come before every month.
        {"a reading of no month", {{"", 12}, {"202502", 4}}, 16, 12, 4, 4},
        {"only a reading of no month", {{"", 12}}, 12, 12, 12, 12},
        {"no month at all", {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compute::period_value(PV::sum, c.months), c.sum) << c.what;
        EXPECT_EQ(compute::period_value(PV::max, c.months), c.max) << c.what;
        EXPECT_EQ(compute::period_value(PV::min, c.months), c.min) << c.what;
        EXPECT_EQ(compute::period_value(PV::last, c.months), c.last) << c.what;
    }
}

// Each facility's value follows its indicator's rule over its own months; a
// health area, a district and the total add the facilities' values; each
// month keeps its own value.
TEST(PeriodValue, EveryLevelOfASeries) {
    using PV = registry::PeriodValue;
    // F1 and F2 in Nord, F3 in Sud, all of Dunor; F2's March reading is two
    // combinations of one element (one reading of 3); F3 held only January.
    const Rows rows = {
        {"eT", "Température maximale", "c1", "F1", "Nord", "Dunor", "202601", 7},
        {"eT", "Température maximale", "c1", "F1", "Nord", "Dunor", "202602", 11},
        {"eT", "Température maximale", "c1", "F2", "Nord", "Dunor", "202601", 4},
        {"eT", "Température maximale", "c1", "F2", "Nord", "Dunor", "202603", 2},
        {"eT", "Température maximale", "c2", "F2", "Nord", "Dunor", "202603", 1},
        {"eT", "Température maximale", "c1", "F3", "Sud", "Dunor", "202601", 0},
    };
    struct Case {
        PV rule;
        double f1, f2, f3;
    };
    const Case cases[] = {
        {PV::sum, 18, 7, 0},
        {PV::max, 11, 4, 0},
        {PV::min, 7, 3, 0},
        {PV::last, 11, 3, 0},  // F1: February, its last month held; March holds nothing, not a 0
    };
    for (const auto& c : cases) {
        auto ind = indicator("temperature", {.match = "Temp"});
        ind.period_value = c.rule;
        const auto s = compute::build(no_store(), ind, Months{"202601", "202602", "202603"}, std::nullopt, &rows);
        const std::string what(registry::period_value_name(c.rule));
        EXPECT_EQ(s.facility("F1"), c.f1) << what;
        EXPECT_EQ(s.facility("F2"), c.f2) << what;
        EXPECT_EQ(s.facility("F3"), c.f3) << what;
        EXPECT_EQ(s.area("Nord"), c.f1 + c.f2) << what;
        EXPECT_EQ(s.area("Sud"), c.f3) << what;
        EXPECT_EQ(s.district("Dunor"), c.f1 + c.f2 + c.f3) << what;
        EXPECT_EQ(s.total(), c.f1 + c.f2 + c.f3) << what;
        EXPECT_EQ(s.by_facility.size(), 3u) << what;
        // The months are what each month holds, whatever the rule.
        EXPECT_EQ(s.month("202601"), 11.0) << what;
        EXPECT_EQ(s.month("202603"), 3.0) << what;
        EXPECT_EQ(s.facility_month("F2", "202603"), 3.0) << what;
        EXPECT_EQ(s.facility_month("F1", "202603"), std::nullopt) << what;
        EXPECT_EQ(s.candidates[0], (Candidate{"eT", "Température maximale", 5, 25.0})) << what;
    }
    // Nothing reported: nothing at any level, whatever the rule.
    auto ind = indicator("temperature", {.match = "Temp"});
    ind.period_value = PV::max;
    const Rows nothing;
    const auto none = compute::build(no_store(), ind, Months{"202512"}, std::nullopt, &nothing);
    EXPECT_FALSE(none.reported());
    EXPECT_EQ(none.total(), std::nullopt);
}
