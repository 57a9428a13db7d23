// The RH reviews of the whole region on the sample data home: the cases the
// sample plants reach the results they were planted for, and the commands
// run on the home.
//
// The home (January 2025 to June 2026, every district, the monthly forms,
// the weekly notifications and the reporting rates) is written and imported
// once by RhRegionHome.Build into build/test-output/rh-region-home/region;
// tests of other folders share it through the CTest fixture rh_region_home.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "base/files.hpp"
#include "core/indicators/compute.hpp"
#include "core/indicators/registry.hpp"
#include "core/store/db.hpp"
#include "core/store/importer.hpp"
#include "products/rh/data.hpp"
#include "products/rh/review.hpp"
#include "sample/exports.hpp"
#include "sample/rh_register.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace review = corvane::products::rh::review;
namespace engine = corvane::products::rh::engine;
namespace variables = corvane::products::rh::variables;
namespace plants = corvane::sample::rh_register;
namespace data = corvane::products::rh::data;
namespace compute = corvane::core::indicators::compute;
namespace registry = corvane::core::indicators::registry;
namespace db = corvane::core::store::db;

namespace {

fs::path home() { return t::output_dir("rh-region-home") / "region"; }

std::string month_clock() { return "202612"; }

review::Results run(const std::string& scope, const std::string& period, bool preview) {
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home()));
    auto rules = variables::load();
    if (preview) rules = rules.with_confirmed();
    return review::run(scope, period, std::move(rules), month_clock);
}

t::CommandResult command(const std::string& program, const std::string& args) {
    auto env = t::home_env(home());
    env.emplace_back("CORVANE_HOME", corvane::base::path_text(home()));
    return t::run_program(t::program_path(program), t::words(args), env);
}

// The planted case of that kind in the district whose months meet the
// review's.
plants::Case planted(const std::string& what, const std::string& district, const review::Results& r) {
    for (auto& c : plants::planted_cases(1)) {
        if (c.what != what || c.district != district) continue;
        for (const auto& m : r.dataset.months)
            if (c.first <= std::stoi(m) && std::stoi(m) <= c.last) return c;
    }
    ADD_FAILURE() << "no planted case " << what << " in " << district << " for " << r.dataset.period;
    return {};
}

// The facility key of an org unit in the review.
std::string key_of(const review::Results& r, const std::string& orgunit) {
    for (const auto& u : r.dataset.units)
        if (u.id == orgunit) return u.name;
    return {};
}

const engine::UnitResult* unit_of(const review::Results& r, const std::string& orgunit) {
    const std::string key = key_of(r, orgunit);
    for (const auto& u : r.units)
        if (u.unit == key) return &u;
    return nullptr;
}

const engine::DistrictResult* district_of(const review::Results& r, const std::string& name) {
    for (const auto& d : r.districts)
        if (d.district == name) return &d;
    return nullptr;
}

std::optional<double> mpdsr(const engine::UnitResult& u, const char* key) {
    const auto* v = u.mpdsr.find(key);
    return v == nullptr ? std::nullopt : *v;
}

std::string check_code(const engine::UnitResult& u, const char* id) {
    const auto* c = u.checks.find(id);
    return c == nullptr ? "" : std::string(c->code);
}

// Received RMA reports over expected ones, in percent, for a district.
double received_pct(const review::Results& r, const std::string& district) {
    long long expected = 0, received = 0;
    for (const auto& u : r.dataset.units) {
        if (u.district != district) continue;
        const auto* rep = r.reporting.find(u.name);
        if (rep == nullptr || !*rep) continue;
        expected += (*rep)->expected;
        received += (*rep)->received;
    }
    return expected ? 100.0 * static_cast<double>(received) / static_cast<double>(expected) : -1;
}

// Whether no facility of the district holds a value in the month other than
// the zeros the blank policy wrote.
bool empty_month(const review::Results& r, const std::string& district, const std::string& month) {
    const auto& layout = *r.dataset.layout;
    for (const auto& u : r.dataset.units) {
        if (u.district != district) continue;
        const auto* per_month = r.dataset.values.find(u.name);
        if (per_month == nullptr) continue;
        auto it = per_month->find(month);
        if (it == per_month->end()) continue;
        for (std::size_t i = 0; i < it->second.size(); ++i) {
            const double x = it->second.at(i);
            if (corvane::products::rh::is_blank(x)) continue;
            if (x == 0 && r.dataset.zero_filled.count({u.name, month, layout.names()[i]})) continue;
            return false;
        }
    }
    return true;
}

bool silent(const review::Results& r, const std::string& key) {
    return std::any_of(r.silent.begin(), r.silent.end(), [&](const auto& s) { return s.first == key; });
}

// One planted case and what the review must show for it.
struct Expect {
    const char* what;
    const char* district;
    std::function<void(const review::Results&, const plants::Case&)> holds;
};

void check_cases(const review::Results& r, const std::vector<Expect>& table) {
    for (const auto& e : table) {
        const auto c = planted(e.what, e.district, r);
        SCOPED_TRACE(std::string(e.what) + " " + c.district + " " + c.facility + " " + r.dataset.period);
        if (!c.orgunit.empty()) {
            ASSERT_NE(unit_of(r, c.orgunit), nullptr);
        }
        e.holds(r, c);
    }
}

const Expect RED_FACILITY{"red_facility", "Dunor", [](const review::Results& r, const plants::Case& c) {
                              const auto& u = *unit_of(r, c.orgunit);
                              EXPECT_EQ(u.dq_class, engine::RED);
                              for (const char* id : {"C2", "C3", "C4", "C7", "C8", "C9"})
                                  EXPECT_EQ(u.checks.find(id)->status, engine::Status::HARD) << id;
                              for (const char* id : {"C1", "C6"})
                                  EXPECT_EQ(u.checks.find(id)->status, engine::Status::SOFT) << id;
                          }};
const Expect ZERO_ONLY{"zero_only", "Dunor", [](const review::Results& r, const plants::Case& c) {
                           EXPECT_EQ(unit_of(r, c.orgunit)->status, engine::ZERO_ONLY);
                       }};
const Expect CAESAREAN_AT_CENTRE{"caesarean_at_health_centre", "Dunor",
                                 [](const review::Results& r, const plants::Case& c) {
                                     const auto& u = *unit_of(r, c.orgunit);
                                     EXPECT_FALSE(u.surgery);
                                     EXPECT_EQ(check_code(u, "C5"), "cs_gt_deliveries");
                                 }};
// A maternal death the window holds and no review of it.
Expect awaiting_review(const char* district) {
    return Expect{"maternal_death_awaiting_review", district, [](const review::Results& r, const plants::Case& c) {
                      const auto& u = *unit_of(r, c.orgunit);
                      EXPECT_GE(mpdsr(u, "maternal_deaths_window").value_or(0), 1);
                      EXPECT_EQ(mpdsr(u, "D8"), 0.0);
                  }};
}
Expect notified_not_on_rma(const char* district) {
    return Expect{"notified_not_on_rma", district, [](const review::Results& r, const plants::Case& c) {
                      EXPECT_EQ(check_code(*unit_of(r, c.orgunit), "M4"), "md_notified_not_on_rma");
                  }};
}
Expect silent_register(const char* district) {
    return Expect{"silent_register", district, [](const review::Results& r, const plants::Case& c) {
                      EXPECT_TRUE(silent(r, key_of(r, c.orgunit)));
                  }};
}
const Expect LOW_REPORTING{"low_reporting", "Pellham", [](const review::Results& r, const plants::Case& c) {
                               EXPECT_LT(received_pct(r, c.district), 80.0);
                               EXPECT_GE(received_pct(r, c.district), 0.0);
                           }};
// The red district's row is its own review's mean score and class (its
// form lacks lines other districts fill, which its own review does not
// require); `red` where that review makes it red (over the second quarter
// the preview's death checks, which its facilities pass, lift it to yellow).
Expect red_district(bool preview, bool red) {
    return Expect{"red_district", "Ravensholt", [preview, red](const review::Results& r, const plants::Case& c) {
                      const auto* d = district_of(r, c.district);
                      ASSERT_NE(d, nullptr);
                      ASSERT_TRUE(d->score);
                      const auto own = run(c.district, r.dataset.period, preview);
                      double sum = 0;
                      int scored = 0;
                      for (const auto& u : own.units)
                          if (u.score) sum += *u.score, ++scored;
                      ASSERT_GT(scored, 0);
                      EXPECT_EQ(*d->score, engine::round1(sum / scored));
                      EXPECT_EQ(d->dq_class, engine::dq_class(d->score, r.rules));
                      if (red) EXPECT_EQ(d->dq_class, engine::RED) << *d->score;
                  }};
}
Expect empty_months(const char* month) {
    return Expect{"empty_months", "Orrin", [month](const review::Results& r, const plants::Case& c) {
                      EXPECT_TRUE(empty_month(r, c.district, month));
                      for (const auto& m : r.dataset.months)
                          if (m != month) EXPECT_FALSE(empty_month(r, c.district, m)) << m;
                  }};
}

// Every scored check and cross-check: OK at some facility and flagged at
// another; the scored ones also not assessable somewhere.
void every_check_both_ways(const review::Results& r) {
    for (auto id : engine::ALL_CHECK_IDS) {
        bool ok = false, flagged = false, nas = false;
        for (const auto& u : r.units) {
            for (const auto& [month, m] : u.monthly) {
                const auto* c = m.checks.find(id);
                if (c == nullptr) continue;
                ok = ok || c->status == engine::Status::OK;
                flagged = flagged || engine::is_flagged(c->status);
                nas = nas || c->status == engine::Status::NAS;
            }
        }
        EXPECT_TRUE(ok) << id;
        EXPECT_TRUE(flagged) << id;
        if (engine::scored(id)) EXPECT_TRUE(nas) << id;
    }
}

}  // namespace

// ---- The shared home ---------------------------------------------------------

TEST(RhRegionHome, Build) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const fs::path h = home();
    fs::remove_all(h);
    fs::create_directories(h);
    t::ScopedEnv env("CORVANE_HOME", h.string());
    corvane::sample::Options o;
    o.scope = "REGION";
    o.first_month = 202501;
    o.last_month = 202606;
    o.gas = false;
    o.population = false;
    o.manifest = false;
    o.rh_lines_only = true;
    const auto summary = corvane::sample::write_exports(o, h / "inbox");
    std::vector<fs::path> files;
    for (const auto& f : summary.files) files.push_back(h / "inbox" / f);
    const auto record = corvane::core::store::importer::import_files(files, false);
    ASSERT_TRUE(record.errors.empty());
    fs::remove_all(h / "inbox");
}

// ---- Planted cases -------------------------------------------------------------

TEST(RhRegion, SecondQuarterWithThePreview) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto r = run("REGION", "2026Q2", true);
    EXPECT_EQ(r.districts.size(), 21u);
    EXPECT_EQ(r.previous_period, "2026Q1");
    check_cases(r, {RED_FACILITY, ZERO_ONLY, CAESAREAN_AT_CENTRE, awaiting_review("Dunor"), awaiting_review("Brindle"),
                    notified_not_on_rma("Dunor"), notified_not_on_rma("Calder Moss"), silent_register("Dunor"), LOW_REPORTING,
                    red_district(true, false)});
    every_check_both_ways(r);
    // A check flagged at 30% or more of the facilities of several districts,
    // perinatal deaths not all reviewed, extreme outliers.
    std::map<std::string, int> wide;
    for (const auto& d : r.districts)
        for (auto e : d.checks)
            if (e.value.share && *e.value.share >= 30) ++wide[std::string(e.id)];
    EXPECT_TRUE(std::any_of(wide.begin(), wide.end(), [](const auto& w) { return w.second >= 3; }));
    EXPECT_TRUE(std::any_of(r.districts.begin(), r.districts.end(), [](const engine::DistrictResult& d) {
        const auto* deaths = d.mpdsr.find("perinatal_deaths");
        const auto* reviewed = d.mpdsr.find("D9");
        return deaths && *deaths && **deaths > 0 && (!*reviewed || **reviewed < 100);
    }));
    EXPECT_TRUE(std::any_of(r.outliers.begin(), r.outliers.end(),
                            [](const engine::Outlier& o) { return o.severity == "extreme"; }));
}

TEST(RhRegion, YearWithThePreview) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto r = run("REGION", "2025", true);
    EXPECT_EQ(r.districts.size(), 21u);
    check_cases(r, {awaiting_review("Brindle"), notified_not_on_rma("Calder Moss"), silent_register("Lanmere"), LOW_REPORTING,
                    red_district(true, true)});
}

TEST(RhRegion, EmptyMonthsWithoutThePreview) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    // Without the preview the death lines are not read, so the blank policy
    // writes no zero and the district's months stay empty.
    check_cases(run("REGION", "2026Q2", false), {empty_months("202605")});
    check_cases(run("REGION", "2025", false), {empty_months("202511")});
}

TEST(RhRegion, DunorQuarterHasALineNoFacilityFilled) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto r = run("Dunor", "2026Q2", false);
    EXPECT_EQ(r.dataset.absent_from_form, (variables::NameSet{"IPT2"}));
    EXPECT_EQ(r.districts.size(), 0u);
}

// ---- The store read ----------------------------------------------------------------

// 2025 holds the one stillbirth line of the older form: nothing is read for
// the fresh and macerated lines of 2026: no form of the year carried them,
// so they stay blank (the blank policy fills no zero into them) and are in
// `unused`; every stillbirth figure of the year is the older line's.
TEST(RhRegion, YearBeforeTheFormChangeReadsTheSingleStillbirthLine) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    using corvane::products::rh::Var;
    using corvane::products::rh::is_blank;
    db::Connection conn = db::connect(home() / "corvane.db");
    auto rules = variables::load().with_confirmed();
    const auto ds = data::load(conn, "REGION", "2025", rules);
    for (const char* key : {"stillbirths_fresh", "stillbirths_macerated"}) {
        ASSERT_NE(ds.elements.find(key), nullptr) << key;
        EXPECT_FALSE(ds.elements.find(key)->first) << key;
    }
    ASSERT_NE(ds.elements.find("stillbirths_2024"), nullptr);
    ASSERT_TRUE(ds.elements.find("stillbirths_2024")->first);
    EXPECT_FALSE(rules.unused().count("STILLBIRTHS_ALL"));
    EXPECT_TRUE(rules.unused().count("STILLBIRTH_FRESH"));
    EXPECT_TRUE(rules.unused().count("STILLBIRTH_MACERATED"));

    // The older line as the store holds it, by org-unit id and month.
    const auto& older = *registry::programme("rh").get("stillbirths_2024");
    const compute::Rows rows = compute::rows_read_by(conn, {&older}, ds.months);
    const compute::Selection line = compute::selection(older, rows);
    ASSERT_TRUE(line.reported());
    std::map<std::pair<std::string, std::string>, double> stored_values;
    for (std::uint32_t i : line.rows) {
        const auto row = rows[i];
        stored_values[{std::string(*row.orgunit_id), std::string(*row.month)}] += row.value;
    }
    std::size_t read = 0;
    for (const auto& u : ds.units) {
        for (const auto& [month, v] : ds.period_values(u.name)) {
            const auto held = stored_values.find({u.id, month});
            const std::optional<double> stored =
                held == stored_values.end() ? std::nullopt : std::optional<double>(held->second);
            const double all = v[Var::STILLBIRTHS_ALL];
            EXPECT_EQ(is_blank(all), !stored) << u.name << " " << month;
            if (stored) {
                EXPECT_EQ(all, *stored) << u.name << " " << month;
                ++read;
            }
            for (const char* name : {"STILLBIRTH_FRESH", "STILLBIRTH_MACERATED"}) {
                EXPECT_TRUE(is_blank(v.get(name).value_or(corvane::products::rh::BLANK)))
                    << u.name << " " << month << " " << name;
                EXPECT_FALSE(ds.zero_filled.count({u.name, month, name})) << u.name << " " << month << " " << name;
            }
        }
    }
    EXPECT_GT(read, 1000u);
    // The death lines of the 2025 form still get their zeros.
    EXPECT_FALSE(ds.zero_filled.empty());
}

// The home begins in January 2025: a review of that month finds none of
// the twelve months before it that the outliers compare with, and asks for
// the year 2024.
TEST(RhRegion, FirstMonthOfTheHomeAsksForTheYearBefore) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    db::Connection conn = db::connect(home() / "corvane.db");
    auto rules = variables::load();
    const auto ds = data::load(conn, "REGION", "202501", rules);
    EXPECT_EQ(ds.history_months.front(), "202401");
    EXPECT_EQ(ds.history_months.back(), "202412");
    const auto rows = data::readiness(ds, rules);
    std::vector<std::string> groups, missing;
    for (const auto& row : rows) {
        groups.push_back(row.group);
        EXPECT_EQ(row.missing, ds.history_months) << row.group;
        EXPECT_EQ(row.needed, 13) << row.group;
        missing.insert(missing.end(), row.missing.begin(), row.missing.end());
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"anc", "deliveries", "postnatal", "family_planning"}));
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    EXPECT_EQ(data::fetch_periods(missing), (std::vector<std::string>{"2024"}));
}

// ---- The commands on the home ----------------------------------------------------

TEST(RhRegion, Commands) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    auto r = command("corvane-rh", "Dunor 202606 --console");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.substr(0, r.output.find('\n')),
              "  Dunor 202606: 30 facilities; 15 required variables (1 absent from the form: IPT2).");
    // Refusals on a real store.
    r = command("corvane-rh", "Dunor 203001 --console");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "  203001 is not over yet; a review covers a finished period.\n");
    r = command("corvane-rh", "Nowhere 202606 --console");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "  No facility of Nowhere was expected to report in 202606 or reported anything in it.\n");
    r = command("corvane-rh", "REGION 2026Q2 --preview-mpdsr --console");
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
    EXPECT_EQ(r.output.rfind("  REGION 2026Q2: ", 0), 0u) << r.output.substr(0, 200);
    EXPECT_NE(r.output.find("; silent reporting: "), std::string::npos);
    // The variable listing with the home's store counts, against its golden
    // text (CORVANE_UPDATE_GOLDEN=1 writes it again; read the diff).
    r = command("corvane-rh-map", "--check");
    EXPECT_EQ(r.status, 0) << r.output;
    const fs::path golden = t::source_dir() / "tests/products/rh_region/mapping_check_region.txt";
    if (std::getenv("CORVANE_UPDATE_GOLDEN")) corvane::base::write_file_atomic(golden, r.output);
    EXPECT_EQ(r.output, corvane::base::read_file(golden));
}
