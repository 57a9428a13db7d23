// The reading build and build_many make (the elements their indicators can
// match, by element or by month) against a reading of every element: the
// same series, level by level and in the same order, for every shipped
// programme and for register lines, at region and district scope.
//
// The fixture store holds the whole shipped element catalogue (every
// programme's elements, and the morbidity, finance and staff elements no
// programme reads) plus an element outside any definition, one without a
// name, one outside the catalogue, older forms of two register lines,
// weekly values, yearly values without a month, NULL values, a combination
// outside the catalogue, a unit outside the tree and two facilities of one
// name in two districts.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/dhis2/metadata.hpp"
#include "core/indicators/compute.hpp"
#include "core/indicators/registry.hpp"
#include "core/store/db.hpp"
#include "support/support.hpp"

namespace db = corvane::core::store::db;
namespace compute = corvane::core::indicators::compute;
namespace registry = corvane::core::indicators::registry;
namespace metadata = corvane::core::dhis2::metadata;
using compute::Rows;
using compute::Series;
using compute::detail::Access;
using Months = std::vector<std::string>;
using corvane::testing::TempDir;

namespace {

registry::Pattern rx(const std::string& text) {
    return std::make_shared<const corvane::base::Regex>(text, corvane::base::Regex::IGNORECASE);
}

registry::Indicator line_indicator(const std::string& key, const std::string& match,
                                   const std::vector<std::string>& forms) {
    registry::Indicator ind;
    ind.key = key;
    ind.label_en = ind.label_fr = key;
    ind.programme = "lines";
    ind.pattern = rx(match);
    for (const auto& f : forms) ind.same_line.push_back(rx(f));
    return ind;
}

const Months HELD = {"202510", "202511", "202512", "202601", "202602", "202603"};

// A deterministic scatter: which (element, unit, month) cells hold a value.
bool filled(std::size_t e, std::size_t u, std::size_t m) { return (e * 7 + u * 5 + m * 3) % 11 > 2; }

class Reading : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registry::reset();
        dir_ = new TempDir("corvane-reading");
        conn_ = new db::Connection(db::connect(dir_->path() / "corvane.db"));
        db::Connection& conn = *conn_;
        const auto& catalogue = metadata::load();

        // Three facilities of each of three districts, and a fourth unit in
        // the second district that takes the name of the first district's
        // first facility.
        std::vector<db::OrgUnitRow> tree = metadata::orgunit_rows();
        std::vector<db::OrgUnitRow> chosen;
        std::set<std::string> districts;
        for (const auto& u : tree) {
            if (!u.level || *u.level != 5 || !u.district) continue;
            if (!districts.contains(*u.district) && districts.size() == 3) continue;
            districts.insert(*u.district);
            if (std::count_if(chosen.begin(), chosen.end(), [&](const auto& c) { return c.district == u.district; }) < 3)
                chosen.push_back(u);
        }
        ASSERT_EQ(chosen.size(), 9u);
        db::OrgUnitRow twin = chosen[3];
        twin.id = "fTwinOfFirst";
        twin.name = chosen[0].name;
        tree.push_back(twin);
        chosen.push_back(twin);
        first_district_ = *chosen[0].district;
        second_district_ = *chosen[3].district;
        db::put_orgunits(conn, tree);

        db::Catalogue elements;
        for (const auto& [id, name] : catalogue.elements) elements.emplace_back(id, name);
        elements.emplace_back("eUnread", "ZZ_Nombre de lits d'hospitalisation");  // no definition reads it
        elements.emplace_back("eAnc1Old", "RMA2024_3.1.1_1.1.Nombre de femmes enceintes enregistrées en CPN 1");
        elements.emplace_back("eDelivOld", "RMA2024_3.1.2_1.Nombre d'accouchements assistés en FOSA");
        db::put_elements(conn, elements);
        conn.exec("INSERT INTO element (id, name) VALUES ('eNoName', NULL)");
        elements.emplace_back("eNoName", "");
        elements.emplace_back("eGhost", "");  // values only: not in the catalogue
        db::Catalogue combos;
        for (const auto& [id, name] : catalogue.combos) {
            combos.emplace_back(id, name);
            if (combos.size() == 3) break;
        }
        db::put_combos(conn, combos);

        std::vector<db::DataValueRow> rows;
        for (std::size_t e = 0; e < elements.size(); ++e) {
            const std::string& element = elements[e].first;
            const bool yearly = elements[e].second.rfind("Population_", 0) == 0;
            for (std::size_t u = 0; u < chosen.size(); ++u) {
                for (std::size_t m = 0; m < HELD.size(); ++m) {
                    if (!filled(e, u, m)) continue;
                    const double value = static_cast<double>((e * 13 + u * 3 + m) % 17);  // zeros among them
                    if (yearly) {
                        if (m == 0) rows.push_back({element, chosen[u].id, "2026", combos[0].first, value, std::nullopt});
                        continue;
                    }
                    rows.push_back({element, chosen[u].id, HELD[m], combos[0].first, value, HELD[m]});
                    if (e % 3 == 0) rows.push_back({element, chosen[u].id, HELD[m], combos[1].first, value + 1, HELD[m]});
                    if (e % 5 == 0) rows.push_back({element, chosen[u].id, HELD[m], "cNotCatalogued", 2, HELD[m]});
                    if (e % 4 == 0 && m == 3) {
                        // Two weeks of January beside the monthly value.
                        rows.push_back({element, chosen[u].id, "2026W2", combos[0].first, 1, "202601"});
                        rows.push_back({element, chosen[u].id, "2026W3", combos[0].first, 2, "202601"});
                    }
                }
            }
            rows.push_back({element, "ouNotInTree", HELD[0], combos[0].first, 50, HELD[0]});
        }
        db::put_values(conn, rows);
        // Blanks written outside the importer.
        conn.exec(
            "UPDATE data_value SET value = NULL WHERE (unicode(substr(element_id, 2, 1)) + "
            "unicode(substr(orgunit_id, 3, 1)) + CAST(substr(period, 5, 2) AS INTEGER)) % 13 = 0");
    }
    static void TearDownTestSuite() {
        delete conn_;
        delete dir_;
        conn_ = nullptr;
        dir_ = nullptr;
    }

    static TempDir* dir_;
    static db::Connection* conn_;
    static std::string first_district_, second_district_;
};

TempDir* Reading::dir_ = nullptr;
db::Connection* Reading::conn_ = nullptr;
std::string Reading::first_district_, Reading::second_district_;

}  // namespace

namespace {

// The reading as plainly as SQL says it: the joins done by the database,
// blanks left out, rows in key order.
Rows reference_rows(db::Connection& conn, const Months& months, const std::optional<std::string>& district) {
    std::string sql =
        "SELECT v.element_id, e.name, c.name, o.name, o.health_area, o.district, v.month, v.value "
        "FROM data_value v JOIN element e ON e.id = v.element_id LEFT JOIN combo c ON c.id = v.combo_id "
        "JOIN orgunit o ON o.id = v.orgunit_id WHERE v.value IS NOT NULL AND v.month IN (";
    for (std::size_t i = 0; i < months.size(); ++i) sql += i ? ",?" : "?";
    sql += ")";
    const bool one = district && !district->empty() && *district != "REGION";
    if (one) sql += " AND o.district = ?";
    sql += " ORDER BY v.element_id, v.orgunit_id, v.period, v.combo_id";
    auto st = conn.prepare(sql);
    int at = 1;
    for (const auto& m : months) st.bind(at++, m);
    if (one) st.bind(at, *district);
    Rows rows;
    while (st.step()) {
        rows.add({st.text(0), st.optional_text(1), st.optional_text(2), st.optional_text(3), st.optional_text(4),
                  st.optional_text(5), st.optional_text(6), st.real(7)});
    }
    return rows;
}

void expect_same(const Series& got, const Series& want, const std::string& where) {
    SCOPED_TRACE(where + " " + want.indicator.programme + "." + want.indicator.key);
    EXPECT_EQ(got.element_id, want.element_id);
    EXPECT_EQ(got.element_name, want.element_name);
    EXPECT_EQ(got.candidates, want.candidates);
    EXPECT_EQ(got.by_facility, want.by_facility);
    EXPECT_EQ(got.by_area, want.by_area);
    EXPECT_EQ(got.by_district, want.by_district);
    EXPECT_EQ(got.by_month, want.by_month);
    EXPECT_EQ(got.facility_months, want.facility_months);
    EXPECT_EQ(got.facility_area, want.facility_area);
    EXPECT_EQ(got.facility_district, want.facility_district);
}

// The element ids of a reading.
std::set<std::string> element_ids(const Rows& rows) {
    std::set<std::string> out;
    for (const auto& e : rows.elements()) {
        if (!e.rows.empty()) out.insert(rows.text(e.id));
    }
    return out;
}

}  // namespace

TEST_F(Reading, OnlyTheElementsTheIndicatorsCanMatchAreRead) {
    const auto& programmes = registry::load_all();
    std::vector<const registry::Indicator*> every;
    for (const auto& [name, prog] : programmes)
        for (const auto& [key, ind] : prog.indicators) every.push_back(&ind);
    const Rows all = compute::rows_for(*conn_, HELD);
    const std::set<std::string> all_ids = element_ids(all);
    EXPECT_TRUE(all_ids.contains("eUnread"));
    EXPECT_TRUE(all_ids.contains("eNoName"));  // the full form keeps it, without a name
    EXPECT_FALSE(all_ids.contains("eGhost"));
    const std::set<std::string> read = element_ids(compute::rows_read_by(*conn_, every, HELD));
    EXPECT_FALSE(read.contains("eUnread"));
    EXPECT_FALSE(read.contains("eNoName"));
    EXPECT_LT(read.size(), all_ids.size());
    for (const auto& [name, prog] : programmes) {
        std::vector<const registry::Indicator*> list;
        for (const auto& [key, ind] : prog.indicators) list.push_back(&ind);
        for (Access access : {Access::by_element, Access::by_month}) {
            const Rows rows = compute::detail::read_values(*conn_, HELD, std::nullopt, &list, access);
            for (const auto& id : element_ids(rows)) {
                const auto* e = &rows.elements()[0];
                for (const auto& el : rows.elements())
                    if (rows.text(el.id) == id) e = &el;
                const std::string& element_name = rows.text(e->name);
                EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](auto* ind) { return ind->matches(element_name); }))
                    << name << " read " << element_name;
            }
            EXPECT_LT(rows.size(), all.size()) << name;
        }
    }
    // A copy of a registry indicator with a pattern of its own is asked
    // itself, not answered from the registry's classification.
    registry::Indicator changed = programmes.at("malaria").indicators.begin()->second;
    changed.pattern = rx("Nombre de lits");
    EXPECT_EQ(element_ids(compute::rows_read_by(*conn_, {&changed}, HELD)), std::set<std::string>{"eUnread"});
    // Nothing to read: no rows.
    registry::Indicator none = changed;
    none.pattern = rx("no element is named so");
    EXPECT_TRUE(compute::rows_read_by(*conn_, {&none}, HELD).empty());
}

TEST_F(Reading, EveryProgrammeGivesTheSameSeriesAsAFullReading) {
    const auto& programmes = registry::load_all();
    ASSERT_GE(programmes.size(), 3u);
    const std::vector<registry::Indicator> lines = {
        line_indicator("anc1", "enregistr[ée]es en CPN ?1", {"RMA2026_", "RMA2024_"}),
        line_indicator("deliveries", "accouchements assistés", {"RMA2026_", "RMA2024_"}),
        line_indicator("older_first", "accouchements assistés|CPN ?1$", {"RMA2024_", "_3\\.1\\.2_1\\."}),
    };
    struct Group {
        std::string name;
        std::vector<const registry::Indicator*> indicators;
    };
    std::vector<Group> groups;
    for (const auto& [name, prog] : programmes) {
        Group g{name, {}};
        for (const auto& [key, ind] : prog.indicators) g.indicators.push_back(&ind);
        groups.push_back(std::move(g));
    }
    groups.push_back({"lines", {&lines[0], &lines[1], &lines[2]}});

    const std::vector<Months> windows = {HELD, {"202601"}, {"202603", "202510", "202705"}};
    const std::vector<std::optional<std::string>> scopes = {std::nullopt, "REGION", first_district_,
                                                             second_district_, "Nowhere"};
    std::size_t reported = 0, line_reported = 0;
    for (const auto& window : windows) {
        for (const auto& scope : scopes) {
            const Rows reference = reference_rows(*conn_, window, scope);
            const Rows full = compute::rows_for(*conn_, window, scope);
            for (const Group& g : groups) {
                const std::string where = g.name + " " + window.front() + "+" + std::to_string(window.size() - 1) +
                                          " " + scope.value_or("none");
                const Rows by_element = compute::detail::read_values(*conn_, window, scope, &g.indicators, Access::by_element);
                const Rows by_month = compute::detail::read_values(*conn_, window, scope, &g.indicators, Access::by_month);
                const auto many = compute::build_many(*conn_, g.indicators, window, scope);
                ASSERT_EQ(many.size(), g.indicators.size()) << where;
                compute::ElementPins pins;
                for (const registry::Indicator* ind : g.indicators) {
                    const Series want = compute::build(*conn_, *ind, window, scope, &reference);
                    reported += want.reported() ? 1 : 0;
                    line_reported += want.reported() && g.name == "lines" ? 1 : 0;
                    expect_same(compute::build(*conn_, *ind, window, scope, &full), want, where + " full");
                    expect_same(compute::build(*conn_, *ind, window, scope, &by_element), want, where + " by element");
                    expect_same(compute::build(*conn_, *ind, window, scope, &by_month), want, where + " by month");
                    expect_same(many.at(ind->key), want, where + " build_many");
                    if (want.element_id) pins[ind->key] = want.element_id;
                }
                // A comparison window read on the elements chosen here.
                const Months earlier = {"202512", "202511"};
                const Rows earlier_rows = reference_rows(*conn_, earlier, scope);
                const auto pinned = compute::build_many(*conn_, g.indicators, earlier, scope, &pins);
                EXPECT_EQ(pinned.size(), pins.size()) << where;
                for (const auto& [key, element] : pins) {
                    const registry::Indicator* ind = *std::find_if(g.indicators.begin(), g.indicators.end(),
                                                                   [&](auto* i) { return i->key == key; });
                    expect_same(pinned.at(key), compute::build(*conn_, *ind, earlier, scope, &earlier_rows, element),
                                where + " pinned");
                }
            }
        }
    }
    // The comparison means something: most series are reported, the
    // register lines among them.
    EXPECT_GT(reported, 300u);
    EXPECT_GT(line_reported, 10u);
}

// A reading in two halves at once, the second on a connection of its own,
// gives the rows of a reading in one, in the same order; so does one of a
// single element (the first half then reads nothing). Inside a transaction
// (the fixture's rows not yet committed) the store is read in one go, which
// sees them.
TEST_F(Reading, TwoHalvesAtOnceGiveTheRowsOfOneReading) {
    auto expect_same_rows = [&](const std::vector<const registry::Indicator*>& list,
                                const std::optional<std::string>& scope, const std::string& where) -> std::size_t {
        const Rows one = compute::detail::read_values(*conn_, HELD, scope, &list, Access::by_element);
        const Rows halves = compute::rows_read_by_halves(*conn_, list, HELD, scope);
        EXPECT_EQ(halves.size(), one.size()) << where;
        if (halves.size() != one.size()) return 0;
        for (std::size_t i = 0; i < one.size(); ++i) {
            const compute::RowView a = halves[i], b = one[i];
            const bool same = a.element_id == b.element_id && a.element == b.element && a.category == b.category &&
                              a.facility == b.facility && a.health_area == b.health_area &&
                              a.district == b.district && a.month == b.month && a.value == b.value &&
                              a.orgunit_id == b.orgunit_id;
            EXPECT_TRUE(same) << where << " row " << i;
            if (!same) return 0;
        }
        return one.size();
    };
    std::vector<const registry::Indicator*> epi;
    for (const auto& [key, ind] : registry::programme("epi").indicators) epi.push_back(&ind);
    EXPECT_GT(expect_same_rows(epi, std::nullopt, "epi before the commit"), 1000u);
    conn_->commit();
    std::size_t compared = 0;
    for (const auto& scope : {std::optional<std::string>(), std::optional<std::string>(first_district_)}) {
        for (const auto& [name, prog] : registry::load_all()) {
            std::vector<const registry::Indicator*> every;
            for (const auto& [key, ind] : prog.indicators) every.push_back(&ind);
            for (const auto& list : {every, std::vector<const registry::Indicator*>{every.front()}})
                compared += expect_same_rows(list, scope,
                                             name + " " + std::to_string(list.size()) + " " + scope.value_or("region"));
        }
    }
    EXPECT_GT(compared, 1000u);
}

TEST_F(Reading, OneIndicatorReadsItsOwnElements) {
    const auto& malaria = registry::programme("malaria");
    for (const auto& scope : {std::optional<std::string>(), std::optional<std::string>(first_district_)}) {
        const Rows reference = reference_rows(*conn_, HELD, scope);
        for (const auto& [key, ind] : malaria.indicators) {
            expect_same(compute::build(*conn_, ind, HELD, scope), compute::build(*conn_, ind, HELD, scope, &reference),
                        "build alone");
        }
    }
}


namespace {

// (district, facility name, month) -> value: a facility is told apart by
// its district, as the whole region holds one name in two districts.
using FacilityMonths = std::map<std::tuple<std::string, std::string, std::string>, double>;

FacilityMonths sums_of(const Rows& rows, const compute::Selection& chosen) {
    FacilityMonths out;
    for (std::uint32_t i : chosen.rows) {
        const auto row = rows[i];
        out[{std::string(row.district.value_or("")), std::string(row.facility.value_or("")), std::string(*row.month)}] +=
            row.value;
    }
    return out;
}

// A series' facility keys back to (district, name): a key made unique ends
// with its district in brackets.
FacilityMonths by_facility_month(const Series& series) {
    FacilityMonths out;
    for (const auto& [facility, months] : series.facility_months) {
        const std::string* found = series.facility_district.find(facility);
        const std::string district = found ? *found : "";
        std::string name = facility;
        if (const std::string tail = " (" + district + ")"; found && name.size() > tail.size() && name.ends_with(tail))
            name.resize(name.size() - tail.size());
        for (const auto& [month, value] : months) out[{district, name, month}] = value;
    }
    return out;
}

}  // namespace

// One reading of every month, split by month afterwards, gives what a
// reading of those months gives; a selection names the element a series
// reads and the very rows it adds up (by facility and month).
TEST_F(Reading, MonthsPickedFromOneReadingAndSelectionsMatchTheirOwnReading) {
    const auto& programmes = registry::load_all();
    std::vector<std::vector<const registry::Indicator*>> groups;
    for (const auto& [name, prog] : programmes) {
        groups.emplace_back();
        for (const auto& [key, ind] : prog.indicators) groups.back().push_back(&ind);
    }
    const std::vector<registry::Indicator> lines = {
        line_indicator("anc1", "enregistr[ée]es en CPN ?1", {"RMA2026_", "RMA2024_"}),
        line_indicator("deliveries", "accouchements assistés", {"RMA2026_", "RMA2024_"}),
    };
    groups.push_back({&lines[0], &lines[1]});
    const Months later = {"202601", "202602", "202603", "202705"}, earlier = {"202510", "202511", "202512"};
    std::size_t compared = 0;
    for (const auto& scope : {std::optional<std::string>(), std::optional<std::string>(first_district_)}) {
        for (const auto& indicators : groups) {
            const Rows all = compute::rows_read_by(*conn_, indicators, HELD, scope);
            EXPECT_EQ(all.only_months({}).size(), 0u);
            EXPECT_EQ(all.only_months(HELD).size(), all.size());
            const Rows picked_later = all.only_months(later), picked_earlier = all.only_months(earlier);
            EXPECT_EQ(picked_later.size() + picked_earlier.size(), all.size());
            for (const registry::Indicator* ind : indicators) {
                const Series want = compute::build(*conn_, *ind, later, scope);
                const std::string where = ind->programme + "." + ind->key + " " + scope.value_or("region");
                expect_same(compute::build(*conn_, *ind, later, scope, &picked_later), want, where + " picked");
                const compute::Selection chosen = compute::selection(*ind, picked_later);
                EXPECT_EQ(chosen.element_id, want.element_id) << where;
                EXPECT_EQ(chosen.element_name, want.element_name) << where;
                EXPECT_EQ(chosen.candidates, want.candidates) << where;
                EXPECT_EQ(chosen.reported(), want.reported()) << where;
                EXPECT_EQ(sums_of(picked_later, chosen), by_facility_month(want)) << where;
                compared += want.reported() ? 1 : 0;

                // The earlier months on the element chosen here.
                const Series pinned = compute::build(*conn_, *ind, earlier, scope, nullptr, want.element_id);
                const compute::Selection again = compute::selection(*ind, picked_earlier, want.element_id);
                EXPECT_EQ(again.element_id, pinned.element_id) << where;
                EXPECT_EQ(again.candidates, pinned.candidates) << where;
                EXPECT_EQ(sums_of(picked_earlier, again), by_facility_month(pinned)) << where;
            }
        }
    }
    EXPECT_GT(compared, 100u);
}
