/*
 * Builds a regional review result by hand for the self-test rules, so that tests can read a known
 * region without running a review. Small static helpers make the facility, district, reporting and
 * mpdsr records. region() starts from the self-test results, swaps in its own facilities and
 * districts, then has the engine work out performance and the regional sum from the hand-set
 * totals. Scores, check shares and mpdsr figures are typed in rather than computed, so changing
 * one means changing the figures that go with it.
 */
#pragma once
// A region of four districts on the self-test review's rules, built by hand
// so that every regional section shows its cases:
//   Avel   red (44.5): an urgent maternal death awaiting review and one
//          notified weekly but not on the RMA, a red facility with an
//          impossible value, reports missing, perinatal deaths half
//          reviewed, four checks at 30% or more, two extreme values;
//   Brise  green (100.0): cross-checks only, full reports;
//   Cendre no facility at all;
//   Dorne  unscored (its class word left "red"): a weekly notification
//          only, a report missing, two months with no figure, M2 and X5.
// One facility of no district ("Lone HC") holds an extreme value.
#include <optional>
#include <string>
#include <vector>

#include "core/i18n.hpp"
#include "products/rh/review.hpp"
#include "products/rh/regional.hpp"
#include "products/rh_document/fixture.hpp"

namespace corvane::testing {

namespace rh = corvane::products::rh;

class RegionFixture : public SelfTestReview {
protected:
    using Results = rh::review::Results;
    using UnitResult = rh::engine::UnitResult;
    using DistrictResult = rh::engine::DistrictResult;
    using CheckShare = rh::engine::CheckShare;
    using Var = rh::Var;

    // The months of 2026Q3, shared by the reporting statuses, the dataset's month list and its
    // stored values. The missing months passed to report() must be spelled as they are here, or
    // they match nothing and the month counts as submitted.
    static inline const std::vector<std::string> MONTHS = {"202607", "202608", "202609"};

    static rh::engine::PeriodCheck check(rh::engine::Status s, std::string_view code = "") {
        rh::engine::PeriodCheck c;
        c.status = s;
        c.code = code;
        return c;
    }

    // The class follows from the score under the self-test rules, and a facility without a score
    // is grey. Checks and mpdsr figures are left for the caller to set. The district goes into
    // `extra`, where region() reads it back to fill the dataset's units.
    static UnitResult unit(std::string name, std::string district, std::optional<double> score,
                           std::string_view status, double completeness) {
        UnitResult u;
        u.unit = std::move(name);
        u.score = score;
        u.dq_class = score ? rh::engine::dq_class(score, results().rules) : rh::engine::GREY;
        u.status = status;
        u.completeness_pct = completeness;
        u.totals = results().rules.values();
        u.extra.set("district", std::move(district));
        return u;
    }

    static rh::engine::Mpdsr mpdsr(std::initializer_list<std::pair<const char*, std::optional<double>>> given) {
        rh::engine::Mpdsr m;
        // Each of the eight keys is first set to no value, so a lookup finds the key and then an
        // empty figure. The given pairs overwrite these afterwards; in the other order they would
        // be wiped.
        for (const char* key : {"maternal_deaths", "maternal_deaths_window", "perinatal_deaths",
                                "perinatal_deaths_window", "D7", "D8", "D9", "D9b"})
            m.set(key, std::nullopt);
        for (const auto& [k, v] : given) m.set(k, v);
        return m;
    }

    static rh::Values totals(std::initializer_list<std::pair<Var, double>> given) {
        rh::Values v = results().rules.values();
        for (const auto& [k, x] : given) v.set(k, x);
        return v;
    }

    // The three counts are taken as given and are not checked against `missing`. Callers keep them
    // in step: 3 expected and 2 received goes with one missing month. A late report shows only in
    // `on_time`, since every month not listed as missing gets ON_TIME: counts of 3, 3, 2 still
    // give three on-time months.
    static rh::engine::Reporting report(long long expected, long long received, long long on_time,
                                        std::vector<std::string> missing = {}) {
        rh::engine::Reporting rep;
        rep.expected = expected;
        rep.received = received;
        rep.on_time = on_time;
        for (const auto& m : MONTHS) {
            bool gone = std::find(missing.begin(), missing.end(), m) != missing.end();
            rep.status.set(m, gone ? std::optional<std::string_view>(rh::engine::NOT_SUBMITTED)
                                   : std::optional<std::string_view>(rh::engine::ON_TIME));
        }
        return rep;
    }

    // Score and class are stored as passed, and neither is derived from the facilities. This is
    // what lets a district have no score and still carry the word "red".
    static DistrictResult district(std::string name, std::vector<UnitResult> facilities, std::optional<double> score,
                                   std::string_view cls) {
        DistrictResult d;
        d.district = std::move(name);
        d.facilities = std::move(facilities);
        d.score = score;
        d.dq_class = cls;
        // All four class words start at 0, so the count below finds its key with at() and a class
        // with no facility still shows as 0.
        for (auto word : {rh::engine::GREEN, rh::engine::YELLOW, rh::engine::RED, rh::engine::GREY})
            d.classes.set(std::string(word), 0);
        for (const auto& u : d.facilities) {
            // A facility that is not scored counts as grey, whatever its own class word says.
            std::string word(u.scored() ? u.dq_class : rh::engine::GREY);
            d.classes.set(word, d.classes.at(word) + 1);
        }
        d.totals = results().rules.values();
        d.mpdsr = mpdsr({});
        return d;
    }

    static rh::engine::Outlier outlier(std::string unit, std::string_view severity) {
        rh::engine::Outlier o;
        o.unit = std::move(unit);
        o.variable = "ANC1";
        o.month = "202609";
        o.severity = severity;
        return o;
    }

    // The region as the section tests and goldens read it.
    static Results region() {
        using rh::engine::Status;
        // Works on its own Results object. Whatever is not overwritten below, such as the rules,
        // stays as the self-test review has it.
        Results r = results();
        r.dataset.scope = "REGION";
        r.dataset.period = "2026Q3";
        r.dataset.months = MONTHS;
        r.dataset.rates = {};
        r.silent.clear();
        r.tested = {};

        auto ihc = unit("Avel Integrated Health Centre", "Avel", 30.0, rh::engine::REPORTED, 100);
        ihc.checks.set("C1", check(Status::HARD, "c1_gt"));
        ihc.mpdsr = mpdsr({{"maternal_deaths", 1}, {"maternal_deaths_window", 1}, {"D7", 100}, {"D8", 0}});
        auto nord = unit("Avel | Nord Health Center", "Avel", 59.0, rh::engine::REPORTED, 79.9);
        nord.checks.set("M4", check(Status::HARD, "md_notified_not_on_rma"));
        nord.mpdsr = mpdsr({});
        auto sud = unit("Avel Sud", "Avel", std::nullopt, rh::engine::NO_DATA, 0);
        sud.mpdsr = mpdsr({});
        auto centre = unit("Brise Centre HC", "Brise", 100.0, rh::engine::REPORTED, 100);
        auto ouest = unit("Brise Ouest", "Brise", 100.0, rh::engine::REPORTED, 80);
        auto haut = unit("Dorne Haut", "Dorne", std::nullopt, rh::engine::ZERO_ONLY, 50);
        haut.checks.set("C3", check(Status::HARD, "c3_gt"));
        auto lone = unit("Lone HC", "", std::nullopt, rh::engine::REPORTED, 100);
        // The facilities are copied here, and again into their districts further down, so checks
        // and mpdsr figures have to be set on the local variables before this point. Lone HC is in
        // this list but in no district's facilities.
        r.units = {ihc, nord, sud, centre, ouest, haut, lone};

        r.reporting = {};
        r.reporting.set(ihc.unit, report(3, 3, 3));
        r.reporting.set(nord.unit, report(3, 2, 1, {"202608"}));
        r.reporting.set(sud.unit, report(3, 1, 1, {"202607", "202608"}));
        r.reporting.set(centre.unit, report(3, 3, 3));
        r.reporting.set(ouest.unit, report(3, 3, 2));
        r.reporting.set(haut.unit, report(3, 2, 2, {"202609"}));
        // The key is present but holds no report, so a reader has to test the value as well as the
        // lookup.
        r.reporting.set(lone.unit, std::nullopt);

        // Avel's two extreme values are identical entries (same facility, variable and month), so
        // a count that merged equal outliers would give 1 instead of 2.
        r.outliers = {outlier(ihc.unit, "extreme"), outlier(ihc.unit, "extreme"), outlier(nord.unit, "outlier"),
                      outlier(centre.unit, "extreme"), outlier(ouest.unit, "outlier"),
                      outlier(haut.unit, "extreme"), outlier(lone.unit, "extreme")};

        // 44.5 is the mean of the two scored facilities, (30.0 + 59.0) / 2; Avel Sud has no score
        // and is left out.
        auto avel = district("Avel", {ihc, nord, sud}, 44.5, rh::engine::RED);
        // The third figure is 100 times the first over the second, and has no value where the
        // second is 0, which differs from C2's true 0.0. C1 (33.3), C5, M1 and M2 are the four at
        // 30 or more, with M1 exactly on 30.0; C4 is 200 / 21, about 9.5. The second figures are
        // free choices and need not match the district's three facilities.
        avel.checks.set("C1", CheckShare{1, 3, 100.0 / 3});
        avel.checks.set("C2", CheckShare{0, 3, 0.0});
        avel.checks.set("C3", CheckShare{0, 0, std::nullopt});
        avel.checks.set("C4", CheckShare{2, 21, 200.0 / 21});
        avel.checks.set("C5", CheckShare{1, 2, 50.0});
        avel.checks.set("M1", CheckShare{3, 10, 30.0});
        avel.checks.set("M2", CheckShare{1, 2, 50.0});
        avel.mpdsr = mpdsr({{"maternal_deaths", 1}, {"maternal_deaths_window", 1}, {"perinatal_deaths", 2},
                            {"perinatal_deaths_window", 2}, {"D7", 100}, {"D8", 0}, {"D9", 50}});
        // These agree with the mpdsr figures above: 1 fresh and 1 macerated stillbirth make the 2
        // perinatal deaths, and 1 reviewed of 2 gives D9 its 50. The 2 notified maternal deaths
        // against 1 + 0 on the form leave one notified only.
        avel.totals = totals({{Var::MAT_DEATHS_HF, 1}, {Var::MAT_DEATHS_COMMUNITY, 0}, {Var::MAT_DEATHS_NOTIFIED, 2},
                              {Var::MAT_DEATHS_REVIEWED, 0}, {Var::STILLBIRTH_FRESH, 1},
                              {Var::STILLBIRTH_MACERATED, 1}, {Var::PERINATAL_DEATHS_NOTIFIED, 1},
                              {Var::PERINATAL_DEATHS_REVIEWED, 1}, {Var::ANC1, 100}, {Var::ANC4, 60}});

        auto brise = district("Brise", {centre, ouest}, 100.0, rh::engine::GREEN);
        brise.checks.set("C1", CheckShare{0, 2, 0.0});
        brise.checks.set("X3", CheckShare{1, 2, 50.0});
        brise.checks.set("X10", CheckShare{2, 2, 100.0});
        brise.checks.set("X12", CheckShare{1, 2, 50.0});
        brise.mpdsr = mpdsr({{"maternal_deaths", 0}, {"maternal_deaths_window", 0}, {"perinatal_deaths", 0},
                             {"perinatal_deaths_window", 0}});
        // One perinatal death is notified while the stillbirths and early neonatal deaths are all
        // 0, so the notification has no counterpart in the totals.
        brise.totals = totals({{Var::MAT_DEATHS_HF, 0}, {Var::STILLBIRTH_FRESH, 0}, {Var::STILLBIRTH_MACERATED, 0},
                               {Var::NEONATAL_DEATHS_EARLY, 0}, {Var::PERINATAL_DEATHS_NOTIFIED, 1},
                               {Var::ANC1, 50}, {Var::ANC4, 45}});

        auto cendre = district("Cendre", {}, std::nullopt, rh::engine::GREY);

        auto dorne = district("Dorne", {haut}, std::nullopt, rh::engine::RED);
        dorne.checks.set("C1", CheckShare{0, 0, std::nullopt});
        dorne.checks.set("M2", CheckShare{1, 1, 100.0});
        dorne.checks.set("X5", CheckShare{1, 1, 100.0});
        // `maternal_deaths` is not given and so stays without a value, while its window figure is
        // a real 0.
        dorne.mpdsr = mpdsr({{"maternal_deaths_window", 0}, {"perinatal_deaths", 1}, {"perinatal_deaths_window", 1}});
        dorne.totals = totals({{Var::MAT_DEATHS_NOTIFIED, 1}, {Var::STILLBIRTH_FRESH, 1},
                               {Var::STILLBIRTH_MACERATED, 0}, {Var::NEONATAL_DEATHS_EARLY, 0}});
        r.districts = {avel, brise, cendre, dorne};

        // Performance on each row's own values, as the engine gives it.
        for (auto& u : r.units) {
            u.performance = rh::engine::performance(u.totals, r.rules);
            u.bands = rh::engine::performance_bands(u.performance, u.surgery, r.rules);
        }
        // The districts hold their own copies of the facilities, so the loop over r.units does not
        // reach them and the same two steps are repeated here. The score needs the performance,
        // and the class needs the score, so the order matters.
        for (auto& d : r.districts) {
            for (auto& u : d.facilities) {
                u.performance = rh::engine::performance(u.totals, r.rules);
                u.bands = rh::engine::performance_bands(u.performance, u.surgery, r.rules);
            }
            d.performance = rh::engine::performance(d.totals, r.rules);
            d.bands = rh::engine::performance_bands(d.performance, false, r.rules, true);
            d.performance_score = rh::engine::performance_score(d.performance, false, r.rules);
            d.performance_class = rh::engine::dq_class(d.performance_score, r.rules);
        }

        // The pointers refer to the totals inside r.districts, so that list must not change before
        // the sum is taken. The region is the sum of its districts: Lone HC, in none of them, adds
        // nothing.
        std::vector<const rh::Values*> parts;
        for (const auto& d : r.districts) parts.push_back(&d.totals);
        r.totals = rh::engine::sum_months(parts, r.rules.layout());

        // The dataset's facilities and figures: Dorne holds only a stored 0 in
        // September.
        r.dataset.units.clear();
        r.dataset.values = {};
        // Facilities are entered in the order of r.units, and the values are keyed by the same
        // name as the unit. The monthly figures are not tied to the totals above: Avel's three
        // facilities hold 3 x 3 x 10 = 90 for ANC1 here, against 100 in its district totals.
        for (const auto& u : r.units) {
            rh::data::Unit du;
            du.id = "id-" + u.unit;
            du.name = u.unit;
            // The lookup is dereferenced without a test, which relies on unit() setting "district"
            // for every facility, even to an empty string as for Lone HC.
            du.district = *u.extra.find("district");
            r.dataset.units.push_back(du);
            rh::MonthValues months;
            for (const auto& m : MONTHS) {
                rh::Values v = r.rules.values();
                if (u.unit == "Dorne Haut") {
                    if (m == "202609") v.set(Var::ANC1, 0.0);
                } else {
                    v.set(Var::ANC1, 10.0);
                }
                months[m] = v;
            }
            r.dataset.values.set(u.unit, months);
        }
        return r;
    }
};

}  // namespace corvane::testing
