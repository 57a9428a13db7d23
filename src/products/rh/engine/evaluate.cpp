// One facility-month, one facility over the period, one district row, and a
// unit's monthly reports.
#include <algorithm>
#include <map>
#include <memory>

#include "products/rh/engine/engine.hpp"

namespace corvane::products::rh::engine {

// The checks and completeness are worked out whatever the status; the status only decides whether
// they become a score. Outside REPORTED the score stays empty, and the class is then taken from
// that empty score.
MonthResult evaluate_month(const Values& values, const Rules& rules) {
    MonthResult out;
    out.status = reporting_status(values, rules);
    auto comp = completeness(values, rules);
    out.completeness_pct = comp.share;
    out.completeness_points = comp.points;
    out.missing = std::move(comp.missing);
    out.checks = run_checks(values, rules);
    auto [points, assessable] = coherence_points(out.checks);
    out.coherence_points = points;
    out.assessable = assessable;
    if (out.status == REPORTED) out.score = round1(out.completeness_points + out.coherence_points);
    out.dq_class = dq_class(out.score, rules);
    // A single hard flag lowers green to yellow when the rules ask for it; the other classes are
    // left as they are.
    if (out.dq_class == GREEN && rules.hard_flag_caps_class()) {
        for (auto e : out.checks) {
            if (e.value.status == Status::HARD) {
                out.dq_class = YELLOW;
                break;
            }
        }
    }
    out.method_sum = method_sum(values, rules);
    return out;
}

namespace {

// A check judged on the months that hold all of its inputs.
struct Judged {
    Check check;
    std::vector<std::size_t> left_out;     // the months holding some inputs only
    // Shared with the cache of UsableTotals, so a result can keep these totals after the cache is
    // gone.
    std::shared_ptr<const Values> totals;  // the totals judged
};

// The period totals of the months that hold all of a check's inputs. Many
// checks keep the same months, so the totals are worked out once per set.
class UsableTotals {
public:
    // Keeps references only: the month list and the rules must outlive this object, and the list
    // must not change, since cached totals are keyed by position in it.
    UsableTotals(const std::vector<const Values*>& months, const Rules& rules) : months_(months), rules_(rules) {}

    // Picks the months that hold every input, sums them and runs the check on that sum. None when
    // the check is judged by month only, when no month is complete, or when the check is not
    // active; the caller then keeps the worst month's result.
    std::optional<Judged> judge(std::size_t index) {
        std::string_view id = ALL_CHECK_IDS[index];
        if (monthly_only(id)) return std::nullopt;
        auto inputs = check_inputs(id);
        std::vector<bool> usable(months_.size());
        Judged out;
        for (std::size_t m = 0; m < months_.size(); ++m) {
            // With two inputs, a month of 5 and blank is unusable and named in `left_out`; a month
            // of 0 and blank is just as unusable but goes unnamed.
            bool all = true, held = false;
            for (Var v : inputs) {
                const double x = (*months_[m])[v];
                all = all && !blank(x);
                held = held || (!blank(x) && x != 0);
            }
            usable[m] = all;
            // A month of blanks and zeros only changes no total.
            if (!all && held) out.left_out.push_back(m);
        }
        if (std::find(usable.begin(), usable.end(), true) == usable.end()) return std::nullopt;
        // The usable flags are the key: checks that keep the same months share one set of totals.
        // A new key yields a null pointer, which the next step fills.
        auto& totals = cache_[usable];
        if (!totals) {
            std::vector<const Values*> kept;
            for (std::size_t m = 0; m < months_.size(); ++m)
                if (usable[m]) kept.push_back(months_[m]);
            totals = std::make_shared<const Values>(sum_months(kept, rules_.layout()));
        }
        auto check = run_check(index, *totals, rules_);
        if (!check) return std::nullopt;
        out.check = *check;
        out.totals = totals;
        return out;
    }

private:
    const std::vector<const Values*>& months_;
    const Rules& rules_;
    std::map<std::vector<bool>, std::shared_ptr<const Values>> cache_;
};

}  // namespace

// The steps depend on each other: months are evaluated first, the period checks start from their
// results, the score needs the period checks, and the performance score needs the mortality
// component.
UnitResult evaluate_unit(std::string unit, const MonthValues& months, const Rules& rules, bool surgery,
                         const std::optional<std::vector<Values>>& window) {
    UnitResult out;
    out.unit = std::move(unit);
    out.surgery = surgery;
    // Both lists follow the order of `months`, so a position returned by `judge` finds its month's
    // name in `names`.
    std::vector<const Values*> ordered;
    std::vector<const std::string*> names;
    ordered.reserve(months.size());
    for (const auto& [month, values] : months) {
        ordered.push_back(&values);
        names.push_back(&month);
        out.monthly.emplace(month, evaluate_month(values, rules));
    }
    out.totals = sum_months(ordered, rules.layout());

    const auto& required = rules.required();
    const auto& positions = rules.required_positions();
    for (std::size_t k = 0; k < required.size(); ++k) {
        int missing = 0;
        for (const Values* m : ordered) {
            // A month whose values are too short to hold this position counts as missing the line
            // rather than being read past its end.
            auto p = static_cast<std::size_t>(positions[k]);
            missing += blank(p < m->size() ? m->at(p) : BLANK);
        }
        out.missing_months.set(required[k], missing);
    }

    bool any_reported = false, any_zero = false;
    for (const auto& [month, r] : out.monthly) {
        any_reported = any_reported || r.status == REPORTED;
        any_zero = any_zero || r.status == ZERO_ONLY;
    }
    // The best month decides: one REPORTED month makes the period REPORTED. With no months at all
    // the status is NO_DATA.
    out.status = any_reported ? REPORTED : any_zero ? ZERO_ONLY : NO_DATA;

    // Made once, outside the loop, so that its cache serves all the checks.
    UsableTotals period(ordered, rules);
    // Each check is settled in two passes: the worst month gives a provisional result, then the
    // period totals replace it where they can be judged. The counts of months run and flagged stay
    // those of the single months either way.
    for (std::size_t index = 0; index < CHECK_COUNT; ++index) {
        const Check* worst = nullptr;
        const std::string* worst_month = nullptr;
        int ran = 0, flagged = 0;
        for (const auto& [month, r] : out.monthly) {
            const Check* c = r.checks.find(index);
            if (c == nullptr) continue;
            ++ran;
            flagged += c->flagged();
            // Strictly worse only: among equal results the earliest month stands.
            if (worst == nullptr || severity(c->status) > severity(worst->status)) {
                worst = c;
                worst_month = &month;
            }
        }
        // A check that ran in no month gets no entry, rather than an entry that looks passed.
        if (worst == nullptr) continue;
        PeriodCheck pc{worst->status, worst->code, worst->args, flagged, ran, *worst_month};
        // With a single month the totals would only repeat it, so its own result and month name
        // stand.
        if (out.monthly.size() > 1) {
            if (auto judged = period.judge(index)) {
                pc.status = judged->check.status;
                pc.code = judged->check.code;
                pc.args = judged->check.args;
                // The verdict now belongs to the period, so no single month may be named as its
                // source.
                pc.month.reset();
                for (std::size_t m : judged->left_out) pc.left_out.push_back(*names[m]);
                // The judged totals are attached only when a month was left out; otherwise they
                // agree with the unit's own totals on the check's inputs.
                if (!pc.left_out.empty()) pc.judged = std::move(judged->totals);
            }
        }
        out.checks.set(index, std::move(pc));
    }

    std::vector<double> points;
    std::optional<double> single;
    for (const auto& [month, r] : out.monthly) {
        if (r.score) {
            points.push_back(r.completeness_points);
            single = r.score;
        }
    }
    // A single month keeps its own score. Over several, the completeness points of the scored
    // months are averaged and the coherence of the period checks is added once: 18 and 12 average
    // 15, and with 70 coherence points the score is 85. The choice goes by months held, not months
    // scored, so two months of which one is scored take the second path.
    if (!points.empty()) {
        if (out.monthly.size() == 1) {
            out.score = single;
        } else {
            double sum = 0.0;
            for (double p : points) sum += p;
            double completeness_part = sum / static_cast<double>(points.size());
            out.score = round1(completeness_part + coherence_points(out.checks).first);
        }
    }
    out.dq_class = dq_class(out.score, rules);
    // Same cap as for a month, but on the flags of the period checks, which must therefore be set
    // by now.
    if (out.dq_class == GREEN && rules.hard_flag_caps_class() && !out.hard_flags().empty()) out.dq_class = YELLOW;

    auto paired = paired_performance(months, out.totals, rules);
    out.performance = std::move(paired.performance);
    out.left_out = std::move(paired.left_out);
    // A facility without a theatre leaves its caesarean line blank by what
    // it is: with no month holding caesareans, its deliveries leave nothing
    // out of a rate it is not meant to give.
    if (auto* cs = out.left_out.find("P6"); cs != nullptr && !surgery && blank(*out.performance.find("P6")))
        cs->clear();
    for (const auto& [key, taken] : paired.counts) out.left_out_counts.set(key, {taken.first, taken.second});
    // Without a window the period's own totals stand in for it.
    Values window_totals = window ? sum_months(*window, rules.layout()) : out.totals;
    out.mpdsr = mpdsr_unit(out.totals, window_totals, rules);
    if (out.status == REPORTED) {
        // The component can be read without a null test because `mpdsr_unit` sets that key even
        // when its value is empty.
        out.performance_score = performance_score(out.performance, surgery, rules, *out.mpdsr.find("component"));
    }
    if (!out.monthly.empty()) {
        double sum = 0.0;
        // This mean runs over all the months, those without a score included, unlike the
        // completeness points averaged for the score.
        for (const auto& [month, r] : out.monthly) sum += r.completeness_pct;
        out.completeness_pct = sum / static_cast<double>(out.monthly.size());
    }
    out.bands = performance_bands(out.performance, surgery, rules);
    out.performance_class = dq_class(out.performance_score, rules);
    return out;
}

DistrictResult evaluate_district(std::string district, std::vector<UnitResult> facilities, const Rules& rules,
                                 const std::optional<Values>& window_totals) {
    DistrictResult out;
    out.district = std::move(district);
    out.facilities = std::move(facilities);
    // The argument has been moved from, so everything below must read the facilities through this
    // reference.
    const auto& units = out.facilities;

    std::vector<double> scores;
    for (const auto& u : units) {
        if (u.score) scores.push_back(*u.score);
    }
    // Each scored facility weighs the same whatever its size, and those without a score are left
    // out: 80, 90 and none give 85.
    if (!scores.empty()) {
        double sum = 0.0;
        for (double s : scores) sum += s;
        out.score = round1(sum / static_cast<double>(scores.size()));
    }
    out.dq_class = dq_class(out.score, rules);

    // Starting all four at 0 gives a count even to a class no facility falls in, and fixes their
    // order.
    for (auto word : {GREEN, YELLOW, RED, GREY}) out.classes.set(std::string(word), 0);
    for (const auto& u : units) {
        std::string word(u.scored() ? u.dq_class : GREY);
        out.classes.set(word, out.classes.at(word) + 1);
    }

    if (!units.empty()) {
        int reported = 0;
        // Only REPORTED counts, so a facility that sent zeros alone lowers the share: 3 of 4 give
        // 75.
        for (const auto& u : units) reported += u.status == REPORTED;
        out.pct_reporting = 100.0 * reported / static_cast<double>(units.size());
    }

    for (std::size_t index = 0; index < CHECK_COUNT; ++index) {
        // Tells a check no facility holds, which gets no entry, from one that is held but
        // assessable nowhere, which gets an entry with no share because its denominator is 0.
        bool held = false;
        CheckShare share;
        for (const auto& u : units) {
            const PeriodCheck* c = u.checks.find(index);
            if (c == nullptr) continue;
            held = true;
            if (is_assessable(c->status)) {
                ++share.assessed;
                share.flagged += c->flagged();
            }
        }
        if (!held) continue;
        share.share = pct(static_cast<double>(share.flagged), static_cast<double>(share.assessed));
        out.checks.set(index, share);
    }

    std::vector<const Values*> totals;
    for (const auto& u : units) totals.push_back(&u.totals);
    out.totals = sum_months(totals, rules.layout());
    std::vector<const UnitResult*> members;
    for (const auto& u : units) members.push_back(&u);
    auto pooled = facility_months_performance(members, out.totals, rules);
    out.performance = std::move(pooled.performance);
    out.left_out = std::move(pooled.left_out);
    for (const auto& [key, taken] : pooled.counts) out.ratio_counts.set(key, {taken.first, taken.second});
    out.bands = performance_bands(out.performance, false, rules, true);
    // A window that is absent or holds no values falls back to the district's totals.
    bool window_given = window_totals && window_totals->size() > 0;
    out.mpdsr = mpdsr_unit(out.totals, window_given ? *window_totals : out.totals, rules);
    // Unlike a facility's, this score does not depend on a reporting status.
    out.performance_score = performance_score(out.performance, false, rules, *out.mpdsr.find("component"));
    out.performance_class = dq_class(out.performance_score, rules);
    return out;
}

bool Reporting::form_missing(std::size_t form, std::string_view month) const {
    // A form position beyond the list answers false rather than reading past the end.
    if (form >= forms_missing.size()) return false;
    const auto& months = forms_missing[form];
    return std::find(months.begin(), months.end(), month) != months.end();
}

bool Reporting::some_form_missing(std::string_view month) const {
    for (std::size_t f = 0; f < forms_missing.size(); ++f)
        if (form_missing(f, month)) return true;
    return false;
}

std::optional<Reporting> reporting(const RateMap& rates, std::span<const std::string> period_months,
                                   std::span<const std::string> window) {
    auto counts = [&](const std::string& month) {
        auto it = rates.find(month);
        return it == rates.end() ? ReportCounts{} : it->second;
    };
    double expected = 0.0, received = 0.0, on_time = 0.0;
    for (const auto& m : period_months) {
        auto c = counts(m);
        expected += n(c.expected);
        received += n(c.actual);
        on_time += n(c.on_time);
    }
    // With nothing expected over the period there is no result at all, even if the window has
    // expected reports.
    if (expected == 0) return std::nullopt;
    Reporting out;
    out.expected = to_int(expected);
    out.received = to_int(received);
    out.on_time = to_int(on_time);
    for (const auto& m : period_months) {
        auto c = counts(m);
        // Stays empty for a month that expected nothing; the month still gets its entry in
        // `status`.
        std::optional<std::string_view> word;
        if (n(c.expected) != 0) {
            // Tested first, so a month with nothing received is NOT_SUBMITTED without any form
            // being listed as missing.
            if (n(c.actual) == 0) {
                word = NOT_SUBMITTED;
            } else if (std::any_of(c.forms.begin(), c.forms.end(), [](const FormCounts& f) {
                           return n(f.expected) > 0 && n(f.actual) == 0;
                       })) {
                // Some forms came, one that was expected did not: the
                // month is not submitted, the forms it lacks named.
                word = NOT_SUBMITTED;
                for (std::size_t f = 0; f < c.forms.size(); ++f)
                    if (n(c.forms[f].expected) > 0 && n(c.forms[f].actual) == 0) out.forms_missing[f].push_back(m);
            } else if (n(c.on_time) >= n(c.actual)) {
                // One late report is enough to make the month late: 4 received and 4 on time is
                // ON_TIME, 4 and 3 is LATE.
                word = ON_TIME;
            } else {
                word = LATE;
            }
        }
        out.status.set(m, word);
    }
    double denominator = 0.0, actual = 0.0, timely = 0.0;
    for (const auto& m : window) {
        auto c = counts(m);
        // Months that expected nothing are skipped whole, so a report received in one cannot raise
        // the rate without adding to its denominator.
        if (n(c.expected) > 0) {
            ++out.window_months;
            denominator += n(c.expected);
            actual += n(c.actual);
            timely += n(c.on_time);
        }
    }
    // Both rates pool the window instead of averaging months, and both divide by the reports
    // expected. Months with 4 of 4 and 1 of 2 received give 5 of 6, about 83.3, not 75; with 3 of
    // those on time, the second rate is 50.
    out.rate = pct(actual, denominator);
    out.on_time_rate = pct(timely, denominator);
    return out;
}

}  // namespace corvane::products::rh::engine
