// The monthly checks C1..C9, the death checks M1..M6, the cross-checks
// X1..X16, and their judgement on a period's totals.
#include <algorithm>

#include "products/rh/engine/engine.hpp"

namespace corvane::products::rh::engine {

namespace {

using enum Var;

// Judges one set of figures, a month or a period, against the catalogue. run_check takes a
// catalogue position and sends it to the C, M or X rules; it returns no value when the form does
// not carry the check, and NOT_ASSESSABLE when a needed figure is blank. run_checks and
// extra_checks collect the results, while period_check first sums the usable months and then puts
// the totals through the same run_check. Within a rule the tests for blank, excess and zero stand
// in a set order, and that order decides which code is reported.
Check ok() { return Check{Status::OK, "", {}}; }
Check nas(std::string_view code) { return Check{Status::NAS, code, {}}; }
Check nap(std::string_view code) { return Check{Status::NAP, code, {}}; }

bool active(std::size_t index, const Rules& rules) {
    std::string_view id = ALL_CHECK_IDS[index];
    // The method columns come from the rules, so CHECK_NEEDS cannot list them. Without any, the
    // method sum would be 0 and any new acceptor would be flagged.
    if (id == "C8" && rules.method_positions().empty()) return false;
    // One of the two lines is enough for M5, while a row of CHECK_NEEDS demands all of its
    // variables.
    if (id == "M5" && !rules.is_mapped(PERINATAL_DEATHS_NOTIFIED) && !rules.is_mapped(PERINATAL_DEATHS_REVIEWED)) {
        return false;
    }
    for (Var v : CHECK_NEEDS()[index].needs) {
        if (!rules.is_mapped(v)) return false;
    }
    return true;
}

// A part against the line that should hold it: blank -> missing, part above
// the total -> the given flag with (part - total).
Check excess(double part, double total, Status flag, std::string_view code) {
    if (blank(part) || blank(total)) return nas("missing");
    // Equal figures pass, 0 against 0 included: 12 against 12 is OK, and 15 against 12 is flagged
    // with the figure 3.
    if (part > total) return Check{flag, code, {to_int(part - total)}};
    return ok();
}

// The default case takes whatever is not listed, so the caller must keep the index below 9.
Check c_check(std::size_t index, const Values& v, const Rules& rules) {
    const double deliveries = v[DELIVERIES_HF];
    switch (index) {
        case 0: return excess(v[ANC4], v[ANC1], Status::SOFT, "anc4_gt_anc1");
        case 1: {
            double anc1 = v[ANC1], llin = v[LLIN_DISTRIBUTED];
            if (blank(anc1) || blank(llin)) return nas("missing");
            // Only equality passes C2, and the side decides the severity: 105 against 100 is HARD
            // with 5, 90 against 100 is SOFT with 10.
            if (llin > anc1) return Check{Status::HARD, "llin_gt_anc1", {to_int(llin - anc1)}};
            if (llin < anc1) return Check{Status::SOFT, "llin_lt_anc1", {to_int(anc1 - llin)}};
            return ok();
        }
        case 2: {
            double amtsl = v[AMTSL];
            // The excess is tested before the zero case below, so 2 against 0 deliveries is a HARD
            // flag and not NOT_APPLICABLE. When both lines are blank the code is
            // deliveries_missing, because amtsl_missing is given only for deliveries above zero.
            if (!blank(deliveries) && !blank(amtsl) && amtsl > deliveries) {
                return Check{Status::HARD, "amtsl_gt_deliveries", {to_int(amtsl - deliveries)}};
            }
            if (!blank(deliveries) && deliveries > 0 && blank(amtsl)) return nas("amtsl_missing");
            if (blank(deliveries)) return nas("deliveries_missing");
            if (deliveries == 0 && n(amtsl) == 0) return nap("no_deliveries");
            return ok();
        }
        case 3: {
            double ebf = v[EBF_COUNSEL_48H];
            if (!blank(deliveries) && deliveries > 0 && blank(ebf)) return nas("pnc48_missing");
            if (!blank(deliveries) && !blank(ebf) && ebf > deliveries) {
                return Check{Status::HARD, "pnc48_gt_deliveries", {to_int(ebf - deliveries)}};
            }
            if (blank(deliveries)) return nas("deliveries_missing");
            // ebf needs no look here, since a figure above zero deliveries was flagged further up.
            if (deliveries == 0) return nap("no_deliveries");
            return ok();
        }
        case 4: return excess(v[CAESAREAN], deliveries, Status::HARD, "cs_gt_deliveries");
        case 5: return excess(v[OBST_COMPLICATIONS], deliveries, Status::SOFT, "complications_gt_deliveries");
        case 6: return excess(v[FP_NEW_ACCEPTORS], v[FP_COUNSELLED], Status::HARD, "new_gt_counselled");
        case 7: {
            double methods = method_sum(v, rules);
            double accepted = v[FP_NEW_ACCEPTORS];
            if (blank(accepted)) return nas("missing");
            // Only an excess is flagged: 20 accepted against a method sum of 30 passes. The
            // arguments are the two figures themselves, not their difference as in excess().
            if (accepted > methods) return Check{Status::HARD, "new_gt_method_sum", {to_int(accepted), to_int(methods)}};
            return ok();
        }
        default: return excess(v[PNC_6_10_DAYS], deliveries, Status::HARD, "pnc610_gt_deliveries");
    }
}

// Serves M3 (reviewed) and M4 (notified), which differ in the line counted, in the codes and in
// what a blank facility line means.
Check maternal_check(bool m4, const Values& v) {
    const double hf = v[MAT_DEATHS_HF];
    const double counted = m4 ? v[MAT_DEATHS_NOTIFIED] : v[MAT_DEATHS_REVIEWED];
    if (blank(hf)) {
        // A death notified while the monthly line is blank is itself a finding for M4; M3 stays
        // not assessable in the same case.
        if (m4 && !blank(counted) && counted > 0) return Check{Status::SOFT, "md_notified_not_on_rma", {to_int(counted)}};
        return nas("missing");
    }
    // The community line is optional: it is neither in CHECK_NEEDS nor tested for blank, so
    // leaving it empty does not stop the check.
    double deaths = hf + n(v[MAT_DEATHS_COMMUNITY]);
    // Comes before the zero test, so 1 notified against 0 deaths is flagged and not put aside as
    // NOT_APPLICABLE. Fewer counted than deaths passes: 1 of 3 is OK.
    if (n(counted) > deaths) {
        return Check{Status::SOFT, m4 ? "md_notified_gt_deaths" : "md_reviewed_gt_deaths",
                     {to_int(n(counted)), to_int(deaths)}};
    }
    if (deaths == 0) return nap("no_maternal_death");
    // A blank count matters only once there is a death to count; with zero deaths the line above
    // has already returned.
    if (blank(counted)) return nas("missing");
    return ok();
}

Check m_check(std::size_t index, const Values& v, const Rules& rules) {
    switch (index) {
        case 9: {
            double deliveries = v[DELIVERIES_HF], live = v[LIVE_BIRTHS];
            double fresh = v[STILLBIRTH_FRESH], macerated = v[STILLBIRTH_MACERATED];
            if (blank(deliveries) || blank(live) || blank(fresh) || blank(macerated)) return nas("missing");
            double births = live + fresh + macerated;
            double ratio = rules.number(variables::Setting::BIRTHS_RATIO);
            double gap = rules.number(variables::Setting::BIRTHS_MIN_DIFFERENCE);
            // Without this line, zeros throughout would fall past both comparisons and earn an OK.
            if (deliveries == 0 && births == 0) return nap("no_deliveries");
            if (births < deliveries) return Check{Status::HARD, "births_lt_deliveries", {to_int(births), to_int(deliveries)}};
            // Both limits must be met, so a small unit is not flagged over a few births. Were the
            // ratio 1.1 and the difference 5, 23 births for 20 deliveries would pass (above 22,
            // but only 3 more), while 112 for 100 would be flagged with 12. One birth fewer than
            // deliveries is already HARD above, with no tolerance.
            if (births > deliveries * ratio && births - deliveries >= gap) {
                return Check{Status::SOFT, "births_gt_deliveries",
                             {to_int(births), to_int(deliveries), to_int(births - deliveries)}};
            }
            return ok();
        }
        case 10: {
            double live = v[LIVE_BIRTHS], enn = v[NEONATAL_DEATHS_EARLY];
            if (blank(live) || blank(enn)) return nas("missing");
            if (enn > live) return Check{Status::HARD, "enn_gt_live_births", {to_int(enn), to_int(live)}};
            return ok();
        }
        case 11: return maternal_check(false, v);
        case 12: return maternal_check(true, v);
        case 13: {
            double fresh = v[STILLBIRTH_FRESH], macerated = v[STILLBIRTH_MACERATED], enn = v[NEONATAL_DEATHS_EARLY];
            if (blank(fresh) || blank(macerated) || blank(enn)) return nas("missing");
            double perinatal = fresh + macerated + enn;
            double reviewed_line = v[PERINATAL_DEATHS_REVIEWED], notified_line = v[PERINATAL_DEATHS_NOTIFIED];
            double reviewed = n(reviewed_line), notified = n(notified_line);
            // Either count above the deaths is enough, and it is tested ahead of the zero case.
            // All three figures are carried, so the reader can see which count is too high.
            if (reviewed > perinatal || notified > perinatal) {
                return Check{Status::SOFT, "perinatal_counts_gt_deaths",
                             {to_int(reviewed), to_int(notified), to_int(perinatal)}};
            }
            if (perinatal == 0) return nap("no_perinatal_death");
            // One filled line is enough to judge; the check is missing only when deaths exist and
            // both lines are blank.
            if (blank(reviewed_line) && blank(notified_line)) return nas("missing");
            return ok();
        }
        default: {
            double hf = v[MAT_DEATHS_HF], idsr = v[IDSR_MAT_DEATHS];
            if (blank(hf) || blank(idsr)) return nas("missing");
            double deaths = hf + n(v[MAT_DEATHS_COMMUNITY]);
            // Compares in both directions, unlike the other death checks. Zero on both sides is OK
            // here, not NOT_APPLICABLE.
            if (deaths == idsr) return ok();
            return Check{Status::SOFT, "rma_vs_idsr", {to_int(deaths), to_int(idsr)}};
        }
    }
}

std::optional<Check> x_check(const ExtraCheck& row, const Values& v, const Rules& rules) {
    for (Var p : row.parts) {
        if (!rules.is_mapped(p)) return std::nullopt;
    }
    // Later totals may be unmapped: sum_of below receives the rules and leaves them out. X12 then
    // compares its causes with MAT_DEATHS_HF alone.
    if (!rules.is_mapped(row.totals.front())) return std::nullopt;
    bool all_parts_unused = true;
    for (Var p : row.parts) all_parts_unused = all_parts_unused && rules.is_unused(p);
    // For the parts, all have to be unused before the row is dropped; for the totals, the first
    // one decides.
    if (all_parts_unused || rules.is_unused(row.totals.front())) return std::nullopt;

    double part = sum_of(v, row.parts);
    double total = sum_of(v, row.totals, &rules);
    switch (row.kind) {
        case ExtraKind::WEEKLY:
            if (blank(part)) return nas("missing");
            // A blank total is not simply missing here: a weekly figure above zero with nothing on
            // the monthly line is flagged by itself.
            if (blank(total)) {
                if (part > 0) return Check{Status::SOFT, "x_not_on_rma", {to_int(part)}};
                return nas("missing");
            }
            if (part > total) return Check{Status::SOFT, "x_gt", {to_int(part), to_int(total)}};
            return ok();
        case ExtraKind::EQ:
            if (blank(total)) return nas("missing");
            if (blank(part)) {
                // With a total of 2 and a blank part, a row that asks for it gets x_part_missing
                // with 2; with a total of 0 the same blank is only missing.
                if (row.blank_part_flag && total > 0) return Check{Status::SOFT, "x_part_missing", {to_int(total)}};
                return nas("missing");
            }
            // Must precede the comparison, which would otherwise pass two zeros as OK.
            if (part == 0 && total == 0) return nap("none");
            if (part != total) return Check{Status::SOFT, "x_ne", {to_int(part), to_int(total)}};
            return ok();
        case ExtraKind::LE:
            if (blank(part)) return nas("missing");
            // A part of zero passes before the total is looked at, so a blank total is missing
            // only when there is something to hold against it.
            if (part == 0) return ok();
            if (blank(total)) return nas("missing");
            if (part > total) return Check{row.severity, "x_gt", {to_int(part), to_int(total)}};
            return ok();
    }
    return ok();
}

}  // namespace

double sum_of(const Values& values, std::span<const Var> names, const Rules* mapped_only) {
    // Starts blank so that "nothing filled" stays apart from zero: blank and 3 give 3, two blanks
    // give blank. With no rules passed, unmapped names are read as well.
    double sum = BLANK;
    for (Var name : names) {
        if (mapped_only != nullptr && !mapped_only->is_mapped(name)) continue;
        double x = values[name];
        if (blank(x)) continue;
        sum = blank(sum) ? x : sum + x;
    }
    return sum;
}

std::optional<Check> run_check(std::size_t index, const Values& values, const Rules& rules) {
    // Cross-checks branch off first, because active() reads CHECK_NEEDS, which has rows for the
    // scored checks only. The index is not tested against CHECK_COUNT, so the caller must keep it
    // below that.
    if (index >= SCORED_COUNT) return x_check(EXTRA_CHECKS()[index - SCORED_COUNT], values, rules);
    if (!active(index, rules)) return std::nullopt;
    return index < 9 ? c_check(index, values, rules) : m_check(index, values, rules);
}

CheckMap run_checks(const Values& values, const Rules& rules) {
    CheckMap out;
    for (std::size_t i = 0; i < CHECK_COUNT; ++i) {
        // A check without a result is not entered at all, which keeps it distinct from one stored
        // as NOT_ASSESSABLE.
        if (auto c = run_check(i, values, rules)) out.set(i, *c);
    }
    return out;
}

CheckMap extra_checks(const Values& values, const Rules& rules) {
    CheckMap out;
    for (std::size_t i = SCORED_COUNT; i < CHECK_COUNT; ++i) {
        if (auto c = run_check(i, values, rules)) out.set(i, *c);
    }
    return out;
}

// One figure above zero from either source is enough. A key can be absent, present without a
// value, or hold a blank, and the tests run in that order so that nothing empty is dereferenced.
bool reported_death(const Values& totals, const Mpdsr& mpdsr) {
    for (const char* key : {"maternal_deaths_window", "perinatal_deaths", "perinatal_deaths_window"}) {
        const auto* v = mpdsr.find(key);
        if (v != nullptr && *v && !blank(**v) && **v > 0) return true;
    }
    for (Var v : DEATH_ROW_KEYS) {
        double x = totals[v];
        if (!blank(x) && x > 0) return true;
    }
    return false;
}

// ---- period -----------------------------------------------------------------

Values sum_months(std::span<const Values* const> months, const std::shared_ptr<const Layout>& layout) {
    // Month by month, each variable's sum in month order.
    Values out(layout);
    const std::size_t n = out.size();
    for (const Values* m : months) {
        // A month that holds fewer values, or none, adds what it has. Figures are added by
        // position, so the months must follow the order of the given layout.
        const std::size_t held = std::min(n, m->size());
        for (std::size_t i = 0; i < held; ++i) {
            const double x = m->at(i);
            if (blank(x)) continue;
            const double sum = out.at(i);
            // The first figure replaces the blank instead of being added to it: 4, blank and 6
            // give 10.
            out.set_at(i, blank(sum) ? x : sum + x);
        }
    }
    return out;
}

// The pointers refer to the caller's vector and are used only during this call; the sum returned
// is a separate object.
Values sum_months(const std::vector<Values>& months, const std::shared_ptr<const Layout>& layout) {
    std::vector<const Values*> ptrs;
    ptrs.reserve(months.size());
    for (const auto& m : months) ptrs.push_back(&m);
    return sum_months(ptrs, layout);
}

// Only the first total of a cross-check is listed, matching what x_check requires. An unknown id
// gives an empty list, which no month could fail, so period_check turns such ids away beforehand.
std::vector<Var> check_inputs(std::string_view id) {
    for (const auto& row : CHECK_NEEDS()) {
        if (row.id == id) return row.needs;
    }
    for (const auto& row : EXTRA_CHECKS()) {
        if (row.id == id) {
            std::vector<Var> out = row.parts;
            out.push_back(row.totals.front());
            return out;
        }
    }
    return {};
}

std::optional<Check> period_check(std::string_view id, std::span<const Values* const> months, const Rules& rules) {
    if (monthly_only(id)) return std::nullopt;
    int index = check_index(id);
    if (index < 0) return std::nullopt;
    auto inputs = check_inputs(id);
    std::vector<const Values*> usable;
    for (const Values* m : months) {
        bool all = true;
        // A month counts only when all inputs are filled, so both sides are summed over the same
        // months. For C1, with ANC1 at 50 then blank and ANC4 at 40 then 30, the second month is
        // dropped and 40 against 50 passes; summing everything would flag 70 against 50. Lines
        // outside check_inputs, such as the method columns of C8, do not exclude a month.
        for (Var v : inputs) all = all && !blank((*m)[v]);
        if (all) usable.push_back(m);
    }
    // No usable month gives no result at all, rather than a NOT_ASSESSABLE drawn from empty
    // totals.
    if (usable.empty()) return std::nullopt;
    Values totals = sum_months(usable, rules.layout());
    return run_check(static_cast<std::size_t>(index), totals, rules);
}

}  // namespace corvane::products::rh::engine
