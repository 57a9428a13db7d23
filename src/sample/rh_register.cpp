#include "sample/rh_register.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

#include "core/dhis2/reference.hpp"
#include "sample/draws.hpp"
#include "sample/exports.hpp"
#include "sample/prng.hpp"

namespace corvane::sample::rh_register {

namespace {

namespace ref = corvane::core::dhis2::reference;

std::size_t at(std::string_view family, std::string_view code) {
    auto found = catalogue().find(family, code);
    if (!found) throw std::logic_error("sample catalogue: no line " + std::string(family) + " " + std::string(code));
    return *found;
}

// The register lines the ties and the cases touch.
struct Lines {
    std::size_t anc1 = at("rma_anc", "1"), anc4 = at("rma_anc", "4"), ipt3 = at("rma_anc", "7"),
                llin = at("rma_anc", "8"), ipt1 = at("rma_anc", "10"), ipt2 = at("rma_anc", "11");
    std::size_t deliveries = at("rma_delivery", "1"), live = at("rma_delivery", "2"), amtsl = at("rma_delivery", "3"),
                complications = at("rma_delivery", "8"), nn_hypoxaemia = at("rma_delivery", "16"),
                nn_hypoxaemia_deaths = at("rma_delivery", "17");
    std::size_t deaths_total = at("rma_attendance", "7");
    std::size_t deliveries_total = at("rma_delivery_total", "4");
    std::size_t caesarean = at("rma_surgery", "1");
    std::size_t ebf = at("rma_postnatal", "1"), pnc610 = at("rma_postnatal", "2"), pnc6w = at("rma_postnatal", "3"),
                nb48 = at("rma_postnatal", "4"), nb610 = at("rma_postnatal", "5");
    std::size_t counselled = at("rma_fp", "1"), accepted = at("rma_fp", "2"), visits = at("rma_fp", "3"),
                first_method = at("rma_fp", "6"), last_method = at("rma_fp", "20");
    std::size_t md_facility = at("rma_deaths", "15"), md_community = at("rma_deaths", "16"),
                md_reviewed = at("rma_deaths", "17"), md_causes = at("rma_deaths", "18"), nn24 = at("rma_deaths", "20"),
                nn1_6 = at("rma_deaths", "21"), nn_pnc = at("rma_deaths", "25");
    std::size_t sb_fresh = at("rma_stillbirths", "26"), sb_macerated = at("rma_stillbirths", "27"),
                sb_reviewed = at("rma_stillbirths", "23"), sb_single = at("rma_stillbirths_2024", "19");
    std::size_t mape_maternal = at("mape_deaths", "25"), mape_perinatal = at("mape_deaths", "26"),
                mape_early_neonatal = at("mape_deaths", "31");
};

const Lines& lines() {
    static const Lines l;
    return l;
}

bool rh_family(const Family& fam) {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const auto& f : rh_families()) out.emplace_back(f.key);
        return out;
    }();
    return std::find(keys.begin(), keys.end(), fam.key) != keys.end();
}

bool death_family(const Family& fam) { return fam.zero_not_stored; }

bool has(const std::vector<std::vector<long>>& vals, std::size_t e) { return !vals[e].empty(); }
// A drawn count (a cell the planting blanked counts 0).
long count_of(const std::vector<std::vector<long>>& vals, std::size_t e) {
    return has(vals, e) && vals[e][0] > 0 ? vals[e][0] : 0;
}

// The facilities that carry the cases of a seed.
struct Picks {
    int hospital = -1;         // Dunor: silent register, December 2025 to June 2026
    int red = -1;              // Dunor: red facility, 2026Q2
    int zero = -1;             // Dunor: zeros only, 2026Q2
    int awaiting = -1;         // Dunor: maternal death awaiting review, June 2026
    int reviewed = -1;         // Dunor: maternal death notified and reviewed, April 2026
    int caesarean_centre = -1; // Dunor: caesareans at a health centre, May 2026
    int not_on_rma = -1;       // Dunor: weekly notification, no RMA, June 2026
    int silent_2025 = -1;      // Lanmere hospital: silent register, June to December 2025
    int awaiting_2025 = -1;    // Brindle: maternal deaths awaiting review, October 2025 and May 2026
    int not_on_rma_q2 = -1, not_on_rma_q2_month = 0;      // Calder Moss
    int not_on_rma_2025 = -1, not_on_rma_2025_month = 0;  // Calder Moss
};

int district_of(std::string_view name) {
    const int d = district_index(name);
    if (d < 0) throw std::logic_error("sample: no district " + std::string(name));
    return d;
}

bool sends_rh(std::uint64_t seed, const OrgUnit& f, std::initializer_list<int> months) {
    return std::all_of(months.begin(), months.end(), [&](int m) { return reported(seed, f, m, "rma_ii"); });
}

bool sends_no_rma(std::uint64_t seed, const OrgUnit& f, int month) {
    for (std::string_view ds : {"rma_i", "rma_ii", "rma_iii"})
        if (reported(seed, f, month, ds)) return false;
    return open_in(f, month);
}

// The first week of the month the facility sent its weekly report for.
std::string first_week(std::uint64_t seed, const OrgUnit& f, int month) {
    for (const auto& w : weeks_of(month, month))
        if (weekly_reported(seed, f, w.code, month)) return w.code;
    return {};
}

Picks make_picks(std::uint64_t seed) {
    const auto& t = tree();
    Picks p;
    std::vector<int> used;
    auto free = [&](int fi) { return std::find(used.begin(), used.end(), fi) == used.end(); };
    auto pick = [&](int district, auto&& fits) {
        for (int fi : t.facilities_of_district[district]) {
            const OrgUnit& f = t.units[fi];
            if (free(fi) && !f.closed && fits(f)) {
                used.push_back(fi);
                return fi;
            }
        }
        return -1;
    };
    auto kind_is = [](const OrgUnit& f, std::initializer_list<FacilityKind> kinds) {
        return std::find(kinds.begin(), kinds.end(), f.kind) != kinds.end();
    };
    using K = FacilityKind;
    const int dunor = district_of("Dunor");
    const auto q2 = {202604, 202605, 202606};
    p.hospital = pick(dunor, [&](const OrgUnit& f) { return f.kind == K::hospital; });
    p.red = pick(dunor, [&](const OrgUnit& f) {
        return kind_is(f, {K::integrated, K::centre}) && sends_rh(seed, f, q2);
    });
    p.zero = pick(dunor, [&](const OrgUnit& f) {
        return kind_is(f, {K::integrated, K::centre}) && sends_rh(seed, f, q2);
    });
    p.awaiting = pick(dunor, [&](const OrgUnit& f) {
        return f.kind == K::integrated && sends_rh(seed, f, q2) && !first_week(seed, f, 202606).empty();
    });
    p.reviewed = pick(dunor, [&](const OrgUnit& f) {
        return f.kind == K::integrated && sends_rh(seed, f, q2) && !first_week(seed, f, 202604).empty();
    });
    p.caesarean_centre = pick(dunor, [&](const OrgUnit& f) { return f.kind == K::centre && sends_rh(seed, f, {202605}); });
    p.not_on_rma = pick(dunor, [&](const OrgUnit& f) {
        return sends_no_rma(seed, f, 202606) && !first_week(seed, f, 202606).empty();
    });
    p.silent_2025 = pick(district_of(SILENT_2025_DISTRICT), [&](const OrgUnit& f) { return f.kind == K::hospital; });
    p.awaiting_2025 = pick(district_of(AWAITING_REVIEW_DISTRICT), [&](const OrgUnit& f) {
        return f.kind == K::integrated && sends_rh(seed, f, {202510, 202605, 202606}) &&
               !first_week(seed, f, 202605).empty();
    });
    const int calder = district_of(NOT_ON_RMA_DISTRICT);
    auto not_on_rma = [&](int first, int last, int& unit, int& month) {
        for (int m = first; m <= last; m = next_month(m)) {
            for (int fi : t.facilities_of_district[calder]) {
                const OrgUnit& f = t.units[fi];
                if (free(fi) && f.kind != K::private_clinic && sends_no_rma(seed, f, m) && !first_week(seed, f, m).empty()) {
                    unit = fi;
                    month = m;
                    used.push_back(fi);
                    return;
                }
            }
        }
    };
    not_on_rma(202604, 202606, p.not_on_rma_q2, p.not_on_rma_q2_month);
    not_on_rma(202501, 202512, p.not_on_rma_2025, p.not_on_rma_2025_month);
    return p;
}

const Picks& picks(std::uint64_t seed) {
    static std::mutex lock;
    static std::map<std::uint64_t, Picks> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto found = cache.find(seed);
    if (found == cache.end()) found = cache.emplace(seed, make_picks(seed)).first;
    return found->second;
}

bool in(int month, int first, int last) { return month >= first && month <= last; }

bool silent_month(const Picks& p, int unit, int month) {
    return (unit == p.hospital && in(month, 202512, 202606)) || (unit == p.silent_2025 && in(month, 202506, 202512));
}

// Redraws the lines of a family that are shares of another line, in line
// order (a line's parent comes before it).
void redraw_shares(std::vector<std::vector<long>>& vals, std::string_view family, Rng& rng) {
    const auto& cat = catalogue();
    for (std::size_t e = 0; e < cat.elements.size(); ++e) {
        const Element& el = cat.elements[e];
        if (el.family->key != family || el.parent < 0 || !has(vals, e)) continue;
        const auto parent = static_cast<std::size_t>(el.parent);
        if (!has(vals, parent)) continue;
        const double ratio = el.family->lines[el.line].ratio;
        for (std::size_t c = 0; c < vals[e].size(); ++c) {
            long v = rng.count(static_cast<double>(vals[parent][c]) * ratio);
            if (ratio <= 1.0) v = std::min(v, vals[parent][c]);
            vals[e][c] = v;
        }
    }
}

void scale_methods(std::vector<std::vector<long>>& vals, long target) {
    const Lines& l = lines();
    std::vector<long*> cells;
    for (std::size_t e = l.first_method; e <= l.last_method; ++e)
        if (has(vals, e)) cells.push_back(&vals[e][0]);
    scale_cells(cells, std::max(0L, target));
}

}  // namespace

bool read_by_review(std::size_t element) {
    return element == lines().deaths_total || rh_family(*catalogue().elements[element].family);
}

bool withheld(std::uint64_t seed, const OrgUnit& f, int month) {
    static const int district = district_of(LOW_REPORTING_DISTRICT);
    if (f.district != district || !in(month, FIRST_MONTH, LAST_MONTH)) return false;
    if (fnv1a(f.id, 0x5e1d0) % 2 != 0) return false;
    Rng rng(seed_of(seed, f.id, std::to_string(month), "withheld"));
    return rng.chance(0.5);
}

void follow_register(std::vector<std::vector<long>>& vals, const OrgUnit& f, int month, std::uint64_t seed) {
    const Lines& l = lines();
    if (!has(vals, l.deliveries)) return;
    Rng rng(seed_of(seed, f.id, std::to_string(month), "rh-register"));
    long& deliveries = vals[l.deliveries][0];
    // The district hospital takes the deliveries referred by the health
    // centres: about twice its own catchment's.
    if (f.kind == FacilityKind::hospital) {
        deliveries = rng.count(static_cast<double>(deliveries) * 2.2);
        redraw_shares(vals, "rma_delivery", rng);
    }
    const long d = deliveries;
    if (has(vals, l.deliveries_total)) vals[l.deliveries_total][0] = d;
    // Every delivery ends in a live birth or a stillbirth; a few are twins.
    const long stillbirths = count_of(vals, l.sb_fresh) + count_of(vals, l.sb_macerated) + count_of(vals, l.sb_single);
    if (has(vals, l.live)) vals[l.live][0] = d - std::min(stillbirths, d) + share_of(rng, d, 0.015);
    // Counselling and postnatal visits are for the women who delivered here.
    if (has(vals, l.ebf)) {
        vals[l.ebf][0] = share_of(rng, d, 0.88);
        vals[l.pnc610][0] = share_of(rng, d, 0.66);
        vals[l.pnc6w][0] = share_of(rng, vals[l.pnc610][0], 0.72);
        vals[l.nb48][0] = share_of(rng, d, 0.9);
        vals[l.nb610][0] = share_of(rng, vals[l.nb48][0], 0.7);
    }
    if (has(vals, l.caesarean)) vals[l.caesarean][0] = share_of(rng, d, 0.14);
    // Each new acceptor leaves with one method.
    if (has(vals, l.accepted)) scale_methods(vals, vals[l.accepted][0]);
}

std::set<std::size_t> plant_month(std::vector<std::vector<long>>& vals, std::vector<std::size_t>& elements, int unit,
                                  int month, std::uint64_t seed) {
    std::set<std::size_t> touched;
    const Lines& l = lines();
    if (!has(vals, l.deliveries) && !has(vals, l.anc1) && !has(vals, l.deaths_total)) return touched;
    const auto& cat = catalogue();
    const OrgUnit& f = tree().units[unit];
    const Picks& p = picks(seed);
    static const int dunor = district_of("Dunor");
    static const int red_district = district_of(RED_DISTRICT);
    static const int empty_district = district_of(EMPTY_MONTHS_DISTRICT);
    const bool q2 = in(month, 202604, 202606);
    auto set = [&](std::size_t e, long v) {
        if (!has(vals, e)) return;
        vals[e][0] = v;
        touched.insert(e);
    };
    auto value = [&](std::size_t e) { return count_of(vals, e); };

    // Registers that record no stillbirth and no early neonatal death for
    // seven months while 20 or more women deliver each month.
    if (silent_month(p, unit, month)) {
        for (std::size_t e : {l.sb_fresh, l.sb_macerated, l.sb_reviewed, l.sb_single, l.nn24, l.nn1_6, l.nn_pnc})
            set(e, UNWRITTEN);
        set(l.live, std::max(value(l.live), value(l.deliveries)));
    }

    // A red facility (Dunor, 2026Q2) and a red district (every facility,
    // every month): counts typed into the wrong lines and half the required
    // lines left blank.
    if ((unit == p.red && q2) || (f.district == red_district && in(month, FIRST_MONTH, LAST_MONTH))) {
        const long anc1 = value(l.anc1);
        set(l.anc4, anc1 + 2);   // ANC4 above ANC1
        set(l.llin, anc1 + 3);   // LLIN above ANC1
        const long d = std::max(value(l.deliveries), 4L);
        set(l.deliveries, d);
        set(l.amtsl, d + 2);          // AMTSL above the deliveries
        set(l.ebf, d + 2);            // counselling above the deliveries
        set(l.pnc610, d + 1);         // postnatal visits above the deliveries
        set(l.complications, d + 1);  // complications above the deliveries
        const long accepted = value(l.counselled) + 3;
        set(l.accepted, accepted);  // new acceptors above the counselled
        scale_methods(vals, accepted - 2);  // and above their methods
        for (std::size_t e = l.first_method; e <= l.last_method; ++e)
            if (has(vals, e)) touched.insert(e);
        for (std::size_t e : {l.ipt1, l.ipt2, l.ipt3, l.pnc6w, l.visits}) set(e, UNWRITTEN);
        if (unit == p.red && month == 202604) {  // fewer births than deliveries
            const long stillbirths = value(l.sb_fresh) + value(l.sb_macerated);
            set(l.live, std::max(0L, d - 2 - stillbirths));
        }
        if (unit == p.red && month == 202605) set(l.nn24, value(l.live) + 1);  // more early deaths than births
        if (f.district == red_district) set(l.nn_hypoxaemia_deaths, value(l.nn_hypoxaemia) + 1);
    }

    // Zeros only (Dunor, 2026Q2): every RH line typed 0, the death lines
    // (whose zeros DHIS2 does not keep) left empty.
    if (unit == p.zero && q2) {
        for (std::size_t e = 0; e < vals.size(); ++e) {
            if (!has(vals, e) || !rh_family(*cat.elements[e].family)) continue;
            set(e, death_family(*cat.elements[e].family) ? UNWRITTEN : STORED_ZERO);
        }
    }

    // Maternal deaths. Dunor: one in the facility and one in the community
    // in June 2026, neither reviewed; one in April 2026, notified and
    // reviewed. Brindle: one in October 2025 and one in May 2026, never
    // reviewed.
    if (unit == p.awaiting && q2) {
        set(l.md_reviewed, UNWRITTEN);
        if (month == 202606) {
            set(l.md_facility, 1);
            set(l.md_community, 1);
            set(l.md_causes, 2);
        }
    }
    if (unit == p.reviewed && month == 202604) {
        set(l.md_facility, 1);
        set(l.md_reviewed, 1);
        set(l.md_causes, 1);
    }
    if (unit == p.awaiting_2025 && in(month, FIRST_MONTH, LAST_MONTH)) {
        set(l.md_reviewed, UNWRITTEN);
        if (month == 202510 || month == 202605) {
            set(l.md_facility, 1);
            set(l.md_causes, 1);
        }
    }

    // Caesareans at a health centre without a theatre (Dunor, May 2026),
    // more than its deliveries.
    if (unit == p.caesarean_centre && month == 202605) {
        const long d = std::max(value(l.deliveries), 1L);
        set(l.deliveries, d);
        vals[l.caesarean].assign(1, d + 1);
        elements.push_back(l.caesarean);
        touched.insert(l.caesarean);
    }

    // The second IPTp line is not on Dunor's form in 2026Q2: nobody fills it.
    if (f.district == dunor && q2) set(l.ipt2, UNWRITTEN);

    // A district whose RH sections are left empty in two months while its
    // forms are sent.
    if (f.district == empty_district && std::find(std::begin(EMPTY_MONTHS), std::end(EMPTY_MONTHS), month) !=
                                            std::end(EMPTY_MONTHS)) {
        for (std::size_t e = 0; e < vals.size(); ++e)
            if (has(vals, e) && rh_family(*cat.elements[e].family)) set(e, UNWRITTEN);
        // The deaths line of the attendance section, which the review reads
        // too, stays empty as well.
        if (has(vals, l.deaths_total)) {
            std::fill(vals[l.deaths_total].begin(), vals[l.deaths_total].end(), UNWRITTEN);
            touched.insert(l.deaths_total);
        }
    }
    return touched;
}

std::set<std::size_t> plant_week(std::vector<std::vector<long>>& vals, int unit, std::string_view week, int month,
                                 std::uint64_t seed) {
    std::set<std::size_t> touched;
    const Lines& l = lines();
    if (!has(vals, l.mape_maternal)) return touched;
    const Picks& p = picks(seed);
    auto set = [&](std::size_t e, long v) {
        if (!has(vals, e)) return;
        vals[e][0] = v;
        touched.insert(e);
    };
    // The silent registers notify no perinatal death either.
    if (silent_month(p, unit, month)) {
        set(l.mape_perinatal, UNWRITTEN);
        set(l.mape_early_neonatal, UNWRITTEN);
    }
    // One maternal death notified in the first week the facility reported.
    const OrgUnit& f = tree().units[unit];
    auto notify = [&](int who, int when) {
        if (unit == who && month == when && first_week(seed, f, month) == week) set(l.mape_maternal, 1);
    };
    notify(p.awaiting, 202606);
    notify(p.reviewed, 202604);
    notify(p.not_on_rma, 202606);
    notify(p.awaiting_2025, 202605);
    notify(p.not_on_rma_q2, p.not_on_rma_q2_month);
    notify(p.not_on_rma_2025, p.not_on_rma_2025_month);
    return touched;
}

std::vector<Case> planted_cases(std::uint64_t seed) {
    const Picks& p = picks(seed);
    const auto& t = tree();
    std::vector<Case> out;
    auto facility = [&](std::string what, int unit, int first, int last, std::string lines) {
        if (unit < 0) return;
        const OrgUnit& f = t.units[unit];
        out.push_back({std::move(what), std::string(ref::DISTRICTS[f.district].name), f.name, f.id, first, last,
                       std::move(lines)});
    };
    auto district = [&](std::string what, std::string_view name, int first, int last, std::string lines) {
        out.push_back({std::move(what), std::string(name), "", "", first, last, std::move(lines)});
    };
    facility("silent_register", p.hospital, 202512, 202606,
             "RMA2026_3.1.2_1 deliveries about twice the catchment's; no stillbirth (5.8.3_26/27, 2024 5.8.3_19), no "
             "neonatal death 5.8.3_20/21, no MAPE16_H_26/31");
    facility("red_facility", p.red, 202604, 202606,
             "ANC4 = ANC1 + 2, LLIN = ANC1 + 3, AMTSL = deliveries + 2, 3.1.4_1 = deliveries + 2, 3.1.4_2 = deliveries "
             "+ 1, complications = deliveries + 1, new acceptors = counselled + 3 and methods = new acceptors - 2; IPTp1-3, "
             "3.1.4_3, 3.2_3 blank; 202604 live births = deliveries - 2 - stillbirths; 202605 5.8.3_20 = live births + 1");
    facility("zero_only", p.zero, 202604, 202606, "every RH line typed 0, death lines empty");
    facility("maternal_death_awaiting_review", p.awaiting, 202606, 202606,
             "5.8.3_15 = 1, 5.8.3_16 = 1, 5.8.3_18 = 2, 5.8.3_17 empty 202604-202606; MAPE16_H_25 = 1 in the first week "
             "of June it reported");
    facility("maternal_death_reviewed", p.reviewed, 202604, 202604,
             "5.8.3_15 = 1, 5.8.3_17 = 1, 5.8.3_18 = 1; MAPE16_H_25 = 1 in the first week of April it reported");
    facility("caesarean_at_health_centre", p.caesarean_centre, 202605, 202605,
             "RMA2026_3.1.3_1 = deliveries + 1 (the centre has no theatre)");
    facility("notified_not_on_rma", p.not_on_rma, 202606, 202606,
             "no RMA form sent; MAPE16_H_25 = 1 in the first week of June it reported");
    district("absent_from_form", "Dunor", 202604, 202606, "RMA2026_3.1.1_11 (IPTp2) filled by no facility");
    facility("silent_register", p.silent_2025, 202506, 202512,
             "no stillbirth, no neonatal death 5.8.3_20/21, no MAPE16_H_26/31");
    facility("maternal_death_awaiting_review", p.awaiting_2025, 202510, 202605,
             "5.8.3_15 = 1 in 202510 and 202605, 5.8.3_17 always empty; MAPE16_H_25 = 1 in May 2026 only");
    facility("notified_not_on_rma", p.not_on_rma_q2, p.not_on_rma_q2_month, p.not_on_rma_q2_month,
             "no RMA form sent; MAPE16_H_25 = 1 in the first week of the month it reported");
    facility("notified_not_on_rma", p.not_on_rma_2025, p.not_on_rma_2025_month, p.not_on_rma_2025_month,
             "no RMA form sent; MAPE16_H_25 = 1 in the first week of the month it reported");
    district("low_reporting", LOW_REPORTING_DISTRICT, FIRST_MONTH, LAST_MONTH,
             "about half the facilities send no form in about half the months");
    district("red_district", RED_DISTRICT, FIRST_MONTH, LAST_MONTH,
             "every facility as the red facility above (without its birth and death lines), and newborn hypoxaemia "
             "deaths 3.1.2_17 = 3.1.2_16 + 1");
    district("empty_months", EMPTY_MONTHS_DISTRICT, EMPTY_MONTHS[0], EMPTY_MONTHS[1],
             "no RH line and no RMA2026_2.1_7 deaths line filled in 202511 and 202605 (forms sent)");
    return out;
}

}  // namespace corvane::sample::rh_register
