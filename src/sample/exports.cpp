#include "sample/exports.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/csv.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "core/dhis2/fetch_all.hpp"
#include "core/dhis2/reference.hpp"
#include "core/periods.hpp"
#include "sample/catalogue.hpp"
#include "sample/draws.hpp"
#include "sample/malaria_form.hpp"
#include "sample/prng.hpp"
#include "sample/rh_register.hpp"

namespace corvane::sample {

namespace fs = std::filesystem;
namespace ref = corvane::core::dhis2::reference;
using corvane::core::dhis2::fetch_all::legacy_key;
namespace fetch_all = corvane::core::dhis2::fetch_all;
namespace base = corvane::base;

namespace {

// ---- calendar ---------------------------------------------------------

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}


bool valid_month(int ym) { return ym >= 190001 && ym <= 299912 && ym % 100 >= 1 && ym % 100 <= 12; }

std::vector<int> months_of(int first, int last) {
    std::vector<int> out;
    for (int m = first; m <= last; m = next_month(m)) out.push_back(m);
    return out;
}

}  // namespace

int next_month(int ym) { return ym % 100 == 12 ? (ym / 100 + 1) * 100 + 1 : ym + 1; }

std::vector<Week> weeks_of(int first, int last) {
    std::vector<Week> out;
    long day = days_from_civil(first / 100, first % 100, 1);
    // 1970-01-01 was a Thursday: weekday (Monday 0) is (days + 3) mod 7.
    while (((day % 7) + 7 + 3) % 7 != 3) ++day;
    for (;; day += 7) {
        int y, m, d;
        civil_from_days(day, y, m, d);
        if (y * 100 + m > last) break;
        const long jan1 = days_from_civil(y, 1, 1);
        const int week = static_cast<int>((day - jan1) / 7 + 1);
        out.push_back({std::to_string(y) + "W" + std::to_string(week), y * 100 + m});
    }
    return out;
}

namespace {

std::string timestamp(long day, int seconds) {
    int y, m, d;
    civil_from_days(day, y, m, d);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.000", y, m, d, seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buf;
}

}  // namespace

// ---- who reports what -------------------------------------------------

int district_index(std::string_view name) {
    for (std::size_t i = 0; i < ref::DISTRICTS.size(); ++i)
        if (ref::DISTRICTS[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

const int DUNOR = district_index("Dunor");

bool eligible(const OrgUnit& f, std::string_view dataset) {
    if (f.kind == FacilityKind::private_clinic && (dataset == "rma_iii" || dataset == "gas_pev")) return false;
    return true;
}

bool family_fits(const Family& fam, const OrgUnit& f) {
    if (fam.only == "hospital")
        return f.kind == FacilityKind::hospital || f.kind == FacilityKind::medical_centre;
    return eligible(f, fam.dataset);
}

bool expected(const OrgUnit& f, std::string_view dataset, int month) { return open_in(f, month) && eligible(f, dataset); }

}  // namespace

bool open_in(const OrgUnit& f, int month) { return !f.closed || month < *f.closed; }

std::uint64_t seed_of(std::uint64_t seed, std::string_view a, std::string_view b, std::string_view c) {
    return mix(mix(mix(seed, fnv1a(a)), fnv1a(b)), fnv1a(c));
}

namespace {

// One private clinic of the client district (its last) sends no monthly
// report in the first quarter of 2026, so that the district report asks for
// the status of a silent facility.
bool silent_in_first_quarter(const OrgUnit& f, int month) {
    if (f.district != DUNOR || month < 202601 || month > 202603) return false;
    static const OrgUnit* silent = [] {
        const Tree& t = tree();
        const OrgUnit* last = nullptr;
        for (int fi : t.facilities_of_district[static_cast<std::size_t>(DUNOR)])
            if (t.units[static_cast<std::size_t>(fi)].kind == FacilityKind::private_clinic)
                last = &t.units[static_cast<std::size_t>(fi)];
        return last;
    }();
    return &f == silent;
}

}  // namespace

bool reported(std::uint64_t seed, const OrgUnit& f, int month, std::string_view dataset) {
    if (!expected(f, dataset, month)) return false;
    if (silent_in_first_quarter(f, month)) return false;
    const std::string m = std::to_string(month);
    // The client district's hospital never misses the month of the known
    // figure.
    if (f.district == DUNOR && month == KNOWN_MONTH && f.kind == FacilityKind::hospital) return true;
    Rng month_rng(seed_of(seed, f.id, m, "report"));
    if (!month_rng.chance(f.reliability)) return false;
    if (rh_register::withheld(seed, f, month)) return false;
    // The management form is filled at the same sitting as the immunisation
    // form: both are sent, or neither.
    Rng form_rng(seed_of(seed, f.id, m, dataset == "gas_pev" ? std::string_view("rma_iii") : dataset));
    return dataset == "rma_i" || form_rng.chance(0.97);
}

bool weekly_reported(std::uint64_t seed, const OrgUnit& f, std::string_view week, int month) {
    if (!open_in(f, month)) return false;
    Rng rng(seed_of(seed, f.id, week, "weekly"));
    return rng.chance(f.reliability - 0.04);
}

namespace {

bool on_time(std::uint64_t seed, const OrgUnit& f, std::string_view period, std::string_view dataset) {
    Rng rng(seed_of(seed ^ 0x7a11, f.id, period, dataset));
    return rng.chance(f.kind == FacilityKind::private_clinic ? 0.6 : 0.84);
}

// ---- values -----------------------------------------------------------

// Draws one family's values for one facility and period. `vals[e][c]` gets
// the value of element e under its c-th combination.
// One line without a parent line: its combinations drawn around the line's
// rate.
void draw_line(const Element& el, const Family& fam, const Line& line, const OrgUnit& f, std::string_view period,
               double season, double population, std::uint64_t seed, std::vector<long>& out) {
    Rng rng(seed_of(seed, f.id, period, el.uid));
    out.assign(el.combos.size(), 0);
    double mean = (fam.per_facility ? line.rate : population * line.rate / 1000.0) * season;
    // Large figures (money, doses) vary more than a count would.
    if (mean > 500) mean *= std::max(0.3, 1.0 + 0.12 * rng.normal());
    for (std::size_t c = 0; c < el.combos.size(); ++c) out[c] = rng.count(mean * el.shares[c]);
}

void draw_family(const Catalogue& cat, std::size_t first, const Family& fam, const OrgUnit& f, std::string_view period,
                 int calendar_month, double population, std::uint64_t seed, std::vector<std::vector<long>>& vals) {
    const double season = season_factor(fam.season, calendar_month) / 1000.0;
    for (std::size_t i = 0; i < fam.lines.size(); ++i) {
        const std::size_t e = first + i;
        const Element& el = cat.elements[e];
        const Line& line = fam.lines[i];
        auto& out = vals[e];
        if (el.parent < 0) {
            draw_line(el, fam, line, f, period, season, population, seed, out);
        } else {
            Rng rng(seed_of(seed, f.id, period, el.uid));
            out.assign(el.combos.size(), 0);
            const auto& parent = vals[static_cast<std::size_t>(el.parent)];
            for (std::size_t c = 0; c < el.combos.size(); ++c) {
                long v = rng.count(static_cast<double>(parent[c]) * line.ratio);
                if (line.ratio <= 1.0) v = std::min(v, parent[c]);
                out[c] = v;
            }
        }
    }
}

struct Range {
    std::size_t first, last;  // element indices [first, last)
    const Family* family;
};

std::vector<Range> family_ranges() {
    const auto& cat = catalogue();
    std::vector<Range> out;
    for (std::size_t i = 0; i < cat.elements.size();) {
        std::size_t j = i;
        while (j < cat.elements.size() && cat.elements[j].family == cat.elements[i].family) ++j;
        out.push_back({i, j, cat.elements[i].family});
        i = j;
    }
    return out;
}

std::string storedby(const OrgUnit& f) {
    std::string key = base::to_lower(legacy_key(ref::DISTRICTS[f.district].name));
    Rng rng(fnv1a(f.id, 0x5107));
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(rng.between(1, 12)));
    return "lm_" + key + "_" + buf;
}

// Writes one data value row.
void value_row(base::CsvWriter& w, const Element& el, std::string_view period, const OrgUnit& f, const Combo& combo,
               std::string_view value, std::string_view who, std::string_view when, bool deleted) {
    w.field(el.uid).field(period).field(f.id).field(combo.uid).field(DEFAULT_COMBO_UID).field(value).field(who).field(when);
    w.field("").field("false").field(deleted ? "true" : "false");
    w.end_row();
}

// The rows of one facility and period, with the irregularities of real
// exports: zeros that were never stored, a few blank cells, outliers,
// deleted entries and exact repeats. `pinned` elements get none of them.
std::uint64_t emit_values(base::CsvWriter& w, const Catalogue& cat, const std::vector<std::size_t>& elements,
                          const std::vector<std::vector<long>>& vals, const OrgUnit& f, std::string_view period,
                          long entry_day, std::uint64_t seed, const std::set<std::size_t>& pinned) {
    const std::string who = storedby(f);
    std::uint64_t count = 0;
    for (std::size_t e : elements) {
        const Element& el = cat.elements[e];
        Rng rng(seed_of(seed ^ 0xa11, f.id, period, el.uid));
        const std::string when = timestamp(entry_day + rng.between(0, 9), static_cast<int>(rng.between(7 * 3600, 18 * 3600)));
        const bool pin = pinned.count(e) != 0;
        for (std::size_t c = 0; c < el.combos.size(); ++c) {
            long v = c < vals[e].size() ? vals[e][c] : UNWRITTEN;
            const double u = rng.uniform();
            const double u2 = rng.uniform();
            if (v == UNWRITTEN) continue;
            const bool typed_zero = v == STORED_ZERO;
            if (typed_zero) v = 0;
            // Zeros are mostly not stored: DHIS2 keeps a zero only where the
            // element is marked zero-significant or the user typed it.
            if (v == 0 && !typed_zero && (u2 < 0.6 || el.family->zero_not_stored)) continue;
            const Combo& combo = cat.combos[el.combos[c]];
            if (!pin) {
                if (u < 0.003) {  // a blank cell
                    value_row(w, el, period, f, combo, "", who, when, false);
                    ++count;
                    continue;
                }
                if (u < 0.006) v = 0;                           // typed zero
                else if (u < 0.0075 && v > 0) v = v * 10 + 7;   // outlier (a slipped key)
                if (u > 0.998) {  // a deleted entry, then the live one
                    value_row(w, el, period, f, combo, std::to_string(v + 1 + rng.between(0, 5)), who, when, true);
                    ++count;
                }
            }
            if (v == 0 && !typed_zero && el.family->zero_not_stored) continue;  // a slipped zero
            const std::string text = std::to_string(v);
            value_row(w, el, period, f, combo, text, who, when, false);
            ++count;
            if (!pin && u > 0.9992) {  // the export repeats a row exactly
                value_row(w, el, period, f, combo, text, who, when, false);
                ++count;
            }
        }
    }
    return count;
}

bool routine_combo(std::string_view name) {
    return name.find("0-11 mois") != std::string_view::npos && name.find("nomade") == std::string_view::npos;
}

// Brings the routine Penta 1 doses of the client district in the month of
// the known figure to exactly that figure, keeping the facilities' shares.
void pin_known_figure(const Catalogue& cat, std::size_t penta1, std::vector<std::vector<std::vector<long>>*>& facility_vals) {
    std::vector<long*> cells;
    const Element& el = cat.elements[penta1];
    for (auto* vals : facility_vals) {
        auto& row = (*vals)[penta1];
        for (std::size_t c = 0; c < el.combos.size(); ++c)
            if (routine_combo(cat.combos[el.combos[c]].name)) cells.push_back(&row[c]);
    }
    scale_cells(cells, KNOWN_PENTA1);
}

double population_in(const OrgUnit& f, int year) { return catchment(f, year); }

class FileOut {
public:
    FileOut(const fs::path& dir, const std::string& name) : path_(dir / name), temp_(dir / (name + ".part")) {
        out_.open(temp_, std::ios::binary | std::ios::trunc);
        if (!out_) throw std::runtime_error("cannot write " + base::path_text(temp_));
    }
    std::ostream& stream() { return out_; }
    std::uint64_t close() {
        out_.flush();
        const auto size = static_cast<std::uint64_t>(out_.tellp());
        out_.close();
        if (!out_) throw std::runtime_error("cannot write " + base::path_text(temp_));
        fs::rename(temp_, path_);
        return size;
    }

private:
    fs::path path_, temp_;
    std::ofstream out_;
};

std::string rate_text(double v) {
    if (v == static_cast<double>(static_cast<long>(v))) return std::to_string(static_cast<long>(v));
    return base::format_fixed(v, 1);
}

}  // namespace

void scale_cells(const std::vector<long*>& cells, long target) {
    if (cells.empty()) return;
    long total = 0;
    for (long* v : cells) total += *v;
    if (total == 0) {
        *cells.front() = target;
        return;
    }
    std::vector<long> remainder(cells.size());
    long assigned = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const long scaled = *cells[i] * target;
        remainder[i] = scaled % total;
        *cells[i] = scaled / total;
        assigned += *cells[i];
    }
    std::vector<std::size_t> order(cells.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return remainder[a] > remainder[b]; });
    for (std::size_t i = 0; assigned < target; ++i, ++assigned) *cells[order[i % order.size()]] += 1;
}

double catchment(const OrgUnit& f, int year) { return f.population * (1.0 + 0.026 * (year - 2026)); }

std::vector<int> areas_of_district(int district) {
    std::vector<int> out;
    const auto& t = tree();
    for (std::size_t i = 0; i < t.units.size(); ++i)
        if (t.units[i].level == ref::LEVEL_HEALTH_AREA && t.units[i].district == district) out.push_back(static_cast<int>(i));
    return out;
}

long area_population(int area, int year) {
    const auto& t = tree();
    double sum = 0;
    for (const auto& u : t.units)
        if (u.level == ref::LEVEL_FACILITY && u.health_area == area) sum += catchment(u, year);
    return static_cast<long>(sum + 0.5);
}

std::size_t total_population_element() {
    const auto& cat = catalogue();
    for (std::size_t i = 0; i < cat.elements.size(); ++i)
        if (cat.elements[i].uid == TOTAL_POPULATION_UID) return i;
    throw std::logic_error("sample catalogue: no total population element");
}


std::string period_code(int first, int last) {
    if (first == last) return std::to_string(first);
    const int y = first / 100, m0 = first % 100, y1 = last / 100, m1 = last % 100;
    if (y == y1) {
        if (m0 == 1 && m1 == 12) return std::to_string(y);
        if ((m0 == 1 && m1 == 6) || (m0 == 7 && m1 == 12)) return std::to_string(y) + "S" + (m0 == 1 ? "1" : "2");
        if ((m0 - 1) % 3 == 0 && m1 == m0 + 2) return std::to_string(y) + "Q" + std::to_string((m0 - 1) / 3 + 1);
    }
    return std::to_string(first) + "-" + std::to_string(last);
}

namespace {

// ---- the immunisation register and its planted faults ----------------
//
// The figures of the immunisation forms follow the register where real
// registers tie them together (Penta 3 a share of Penta 1, doses used the
// doses given and those lost in opened vials, the management form's
// receipts the sum of the
// antigens' receipts, a cold-chain count that holds from month to month),
// and a few facilities carry the faults the data quality review looks for.
// Every planting names its facilities and months here, so the review's
// findings on the sample are known in advance.

std::size_t element_of(std::string_view family, std::size_t line) {
    const auto& cat = catalogue();
    for (std::size_t i = 0; i < cat.elements.size(); ++i)
        if (cat.elements[i].family->key == family) return i + line;
    throw std::logic_error("sample catalogue: no family " + std::string(family));
}

// The position of a combination among an element's combinations.
std::size_t combo_of(std::size_t element, std::string_view name) {
    const auto& cat = catalogue();
    const auto& el = cat.elements[element];
    for (std::size_t c = 0; c < el.combos.size(); ++c)
        if (cat.combos[el.combos[c]].name == name) return c;
    throw std::logic_error("sample catalogue: no combination " + std::string(name));
}

struct Register {
    std::size_t bcg = element_of("rma_epi", 0), hepb0 = element_of("rma_epi", 1);
    std::size_t penta1 = element_of("rma_epi", 11), penta3 = element_of("rma_epi", 13);
    std::size_t sessions_fixed = element_of("rma_epi_activity", 0);
    std::size_t planned = combo_of(sessions_fixed, "Planifiées"), held = combo_of(sessions_fixed, "Réalisées");
    std::size_t fridges = element_of("rma_cold_chain", 0), temp_min = element_of("rma_cold_chain", 1);
    std::size_t boxes_used = element_of("rma_cold_chain", 5), boxes_destroyed = element_of("rma_cold_chain", 6);
    std::size_t aefi_penta = element_of("rma_aefi", 1), serious = combo_of(aefi_penta, "Grave");
    std::size_t aefi_mr = element_of("rma_aefi", 2), mild = combo_of(aefi_mr, "Non grave");
    std::size_t stock_penta = element_of("rma_vaccine_stock", 2);
    std::size_t gas_equipment = element_of("gas_pev", 2), gas_received = element_of("gas_pev", 5);
};

const Register& register_elements() {
    static const Register r;
    return r;
}

enum class Plant { copied_sessions, shifted_penta3, cold_chain_change, boxes_over, doses_used_over, receipts_off, frozen, severe_aefi };

// The Dunor facilities that carry each planting: the most reliable ones
// that fill the immunisation forms, one per planting (the birth-dose
// facilities follow the plantings' picks).
int dunor_reliable(std::size_t k) {
    static const std::vector<int> picks = [] {
        const auto& t = tree();
        std::vector<int> out;
        for (int fi : t.facilities_of_district[DUNOR]) {
            const OrgUnit& f = t.units[fi];
            if (eligible(f, "rma_iii") && !f.closed) out.push_back(fi);
        }
        std::stable_sort(out.begin(), out.end(),
                         [&](int a, int b) { return t.units[a].reliability > t.units[b].reliability; });
        return out;
    }();
    return k < picks.size() ? picks[k] : -1;
}

int dunor_pick(Plant p) { return dunor_reliable(static_cast<std::size_t>(p)); }

// Where the HepB 0 birth dose is recorded for every newborn, as many BCG
// doses as BCG: one whole district, and two Dunor facilities after the
// plantings' own.
bool hepb0_for_every_newborn(const OrgUnit& f) {
    static const int district = district_index("Kestrel Ford");
    static const std::set<std::string> dunor = [] {
        std::set<std::string> out;
        for (std::size_t k = 1; k <= 2; ++k)
            if (const int fi = dunor_reliable(static_cast<std::size_t>(Plant::severe_aefi) + k); fi >= 0)
                out.insert(tree().units[fi].id);
        return out;
    }();
    return f.district == district || dunor.contains(f.id);
}

// Whether a facility carries a planting (its Dunor pick, or about one
// facility in forty elsewhere), and in which month of 2026Q1.
std::optional<int> planted(Plant p, int unit) {
    const auto k = static_cast<std::uint64_t>(p);
    // One fridge of the region froze, once: a minimum below zero.
    // And one child had a serious reaction after measles-rubella, beside a
    // mild one.
    if (p == Plant::frozen || p == Plant::severe_aefi)
        return unit == dunor_pick(p) ? std::optional<int>(202601) : std::nullopt;
    if (unit == dunor_pick(p)) return 202602;
    const OrgUnit& f = tree().units[unit];
    if (f.district == DUNOR) return std::nullopt;
    const std::uint64_t h = fnv1a(f.id, 0x9e3779b97f4a7c15ull * (k + 1));
    if (h % 40 != 0) return std::nullopt;
    return 202601 + static_cast<int>((h >> 8) % 3);
}

}  // namespace

long share_of(Rng& rng, long whole, double share) {
    if (whole <= 0) return 0;
    const double n = static_cast<double>(whole);
    const double v = n * share + std::sqrt(n * share * (1 - share)) * rng.normal();
    return std::clamp(static_cast<long>(std::floor(v + 0.5)), 0L, whole);
}

namespace {

// Dunor's measles-rubella catch-up campaign of March 2026, given in the
// routine sessions and written on the routine line: four times the month's
// usual MR1 doses at every facility, so that the quarter's coverage passes
// its target and the month stands out from the two before it. Cresswold's
// round of February 2026 is given the same way; the district keeps no
// campaign export, so its report finds the round in the routine doses.
constexpr int DUNOR_MR1_CAMPAIGN_MONTH = 202603;
const int CRESSWOLD = district_index("Cresswold");
constexpr int CRESSWOLD_MR1_CAMPAIGN_MONTH = 202602;

std::size_t mr1_element() {
    static const std::size_t mr1 = element_of("rma_epi", 20);
    return mr1;
}

bool mr1_campaign(int district, int month) {
    return (district == DUNOR && month == DUNOR_MR1_CAMPAIGN_MONTH) ||
           (district == CRESSWOLD && month == CRESSWOLD_MR1_CAMPAIGN_MONTH);
}

// ---- the doses a vaccine's card gives out
//
// A card's doses used are the doses of its vaccine the facility gave in the
// month, as its immunisation form records them, and those its opened vials
// lost: a share of the doses used drawn each month within the vaccine's
// band, widest for the vials of ten and twenty doses (BCG, measles-rubella,
// yellow fever), narrowest for the single-dose ones. The register's own
// ties count (Penta 3 a share of Penta 1, the birth dose where every
// newborn gets one), and so do the measles-rubella rounds given in routine
// sessions; the planted recording faults do not, so a report still finds
// them against the stock. A line without a dose line of its own (MenA)
// keeps its drawn consumption.
struct CardRule {
    std::string_view family, code;                                    // the stock line
    std::vector<std::pair<std::string_view, std::string_view>> doses;  // its dose lines
    double lost_low, lost_high;  // the share of the doses used lost in opened vials
};

const std::vector<CardRule>& card_rules() {
    static const std::vector<CardRule> rules{
        {"rma_vaccine_stock", "1", {{"rma_epi", "23"}}, 0.30, 0.50},
        {"rma_vaccine_stock", "2", {{"rma_epi", "25"}, {"rma_epi", "26"}, {"rma_epi", "27"}, {"rma_epi", "28"}}, 0.10, 0.25},
        {"rma_vaccine_stock",
         "4",
         {{"rma_epi", "34"}, {"rma_epi", "35"}, {"rma_epi", "36"}, {"rma_epi_catchup", "36"}, {"rma_epi_vulnerable", "34"}},
         0.06, 0.14},
        {"rma_vaccine_stock", "5", {{"rma_epi", "37"}, {"rma_epi", "38"}, {"rma_epi", "39"}}, 0.06, 0.14},
        {"rma_vaccine_stock", "6", {{"rma_epi", "40"}, {"rma_epi", "41"}, {"rma_epi", "42"}}, 0.05, 0.11},
        {"rma_vaccine_stock", "8", {{"rma_epi", "43"}, {"rma_epi_2y", "51"}}, 0.25, 0.40},
        {"rma_vaccine_stock", "9", {{"rma_epi", "44"}}, 0.25, 0.40},
        {"rma_vaccine_stock_more", "3", {{"rma_epi", "24"}}, 0.10, 0.20},
        {"rma_vaccine_stock_more", "7", {{"rma_epi", "29"}, {"rma_epi", "30"}}, 0.10, 0.20},
        {"rma_vaccine_stock_more",
         "11",
         {{"rma_td", "64"}, {"rma_td", "65"}, {"rma_td", "66"}, {"rma_td", "67"}, {"rma_td", "68"}},
         0.10, 0.25},
        {"rma_vaccine_stock_more", "12", {{"rma_hpv", "60"}, {"rma_hpv", "61"}}, 0.05, 0.11},
        {"rma_vaccine_stock_more",
         "14",
         {{"rma_epi", "31"}, {"rma_epi", "32"}, {"rma_epi", "33"}, {"rma_epi_2026", "59"}},
         0.10, 0.20},
    };
    return rules;
}

struct CardDoses {
    std::vector<std::size_t> lines;  // element indices of the dose lines
    double lost_low = 0, lost_high = 0;
};

// The dose lines of a stock element, or none.
const CardDoses* card_doses(std::size_t stock_element) {
    static const std::map<std::size_t, CardDoses> by_element = [] {
        const auto& cat = catalogue();
        std::map<std::size_t, CardDoses> out;
        for (const CardRule& rule : card_rules()) {
            CardDoses d{{}, rule.lost_low, rule.lost_high};
            for (const auto& [family, code] : rule.doses) d.lines.push_back(cat.find(family, code).value());
            out.emplace(cat.find(rule.family, rule.code).value(), std::move(d));
        }
        return out;
    }();
    const auto found = by_element.find(stock_element);
    return found == by_element.end() ? nullptr : &found->second;
}

// One dose line of a facility-month as the register draws it (before the
// register's ties), or nothing when the form does not carry it.
const std::vector<long>& drawn_doses(std::map<std::size_t, std::vector<long>>& drawn, std::size_t e, const OrgUnit& f,
                                     int month, std::uint64_t seed) {
    if (const auto found = drawn.find(e); found != drawn.end()) return found->second;
    const auto& cat = catalogue();
    const Element& el = cat.elements[e];
    const Family& fam = *el.family;
    const std::string period = std::to_string(month);
    std::vector<long> out;
    if (reported(seed, f, month, fam.dataset) && family_fits(fam, f) && carried_in(fam, month)) {
        if (el.parent < 0) {
            draw_line(el, fam, fam.lines[el.line], f, period, season_factor(fam.season, month % 100) / 1000.0,
                      population_in(f, month / 100), seed, out);
        } else {
            const std::vector<long> parent = drawn_doses(drawn, static_cast<std::size_t>(el.parent), f, month, seed);
            const double ratio = fam.lines[el.line].ratio;
            Rng rng(seed_of(seed, f.id, period, el.uid));
            out.assign(el.combos.size(), 0);
            for (std::size_t c = 0; c < el.combos.size() && c < parent.size(); ++c) {
                long v = rng.count(static_cast<double>(parent[c]) * ratio);
                if (ratio <= 1.0) v = std::min(v, parent[c]);
                out[c] = v;
            }
        }
    }
    return drawn.emplace(e, std::move(out)).first->second;
}

// The Penta 1 doses of each Dunor facility in the month of the known
// figure, brought to that figure as pin_known_figure brings them.
const std::vector<long>& known_penta1(const OrgUnit& f, std::uint64_t seed) {
    static std::mutex guard;
    static std::map<std::uint64_t, std::map<std::string, std::vector<long>>> pinned;
    std::lock_guard lock(guard);
    auto& held = pinned[seed];
    if (held.empty()) {
        const auto& cat = catalogue();
        const Register& r = register_elements();
        const Element& el = cat.elements[r.penta1];
        std::vector<long*> cells;
        for (int fi : tree().facilities_of_district[DUNOR]) {
            const OrgUnit& unit = tree().units[fi];
            std::map<std::size_t, std::vector<long>> drawn;
            std::vector<long> v = drawn_doses(drawn, r.penta1, unit, KNOWN_MONTH, seed);
            if (v.empty()) continue;
            held[unit.id] = std::move(v);
        }
        for (int fi : tree().facilities_of_district[DUNOR]) {
            const auto found = held.find(tree().units[fi].id);
            if (found == held.end()) continue;
            for (std::size_t c = 0; c < el.combos.size() && c < found->second.size(); ++c)
                if (routine_combo(cat.combos[el.combos[c]].name)) cells.push_back(&found->second[c]);
        }
        scale_cells(cells, KNOWN_PENTA1);
    }
    static const std::vector<long> none;
    const auto found = held.find(f.id);
    return found == held.end() ? none : found->second;
}

// The doses of a card's vaccine a facility gave in a month, every
// combination of its dose lines.
long doses_given(const CardDoses& card, const OrgUnit& f, int month, std::uint64_t seed) {
    const Register& r = register_elements();
    std::map<std::size_t, std::vector<long>> drawn;
    auto value_of = [&](std::size_t e) {
        std::vector<long> v = drawn_doses(drawn, e, f, month, seed);
        if (e == r.penta1 && f.district == DUNOR && month == KNOWN_MONTH) {
            v = known_penta1(f, seed);
        } else if (e == r.penta3) {
            // The register's tie of follow_register: Penta 3 a share of Penta 1.
            const std::vector<long> first = drawn_doses(drawn, r.penta1, f, month, seed);
            if (!first.empty() && !v.empty()) {
                Rng rng(seed_of(seed, f.id, std::to_string(month), "penta3-share"));
                for (std::size_t c = 0; c < v.size(); ++c) v[c] = share_of(rng, first[c], 0.92);
            }
        } else if (e == r.hepb0 && hepb0_for_every_newborn(f)) {
            const std::vector<long> bcg = drawn_doses(drawn, r.bcg, f, month, seed);
            if (!v.empty() && v.size() == bcg.size()) v = bcg;
        } else if (e == mr1_element() && mr1_campaign(f.district, month)) {
            for (long& n : v)
                if (n > 0) n *= 4;
        }
        return v;
    };
    long total = 0;
    for (std::size_t e : card.lines)
        for (long n : value_of(e)) total += std::max(0L, n);
    return total;
}

// ---- stock cards
//
// A facility's stock of a vaccine runs on from month to month: a month's
// opening is the last month's closing, and its closing is the opening plus
// the doses received, less those used and lost. Each card has a reorder
// level of one to two months' use; the month's delivery is about the usual
// one (give or take a fifth) plus the opening's shortfall against that
// level, or less its excess, so the stock holds near its level year after
// year. The delivery stays within bounds that keep the doses used between
// 0.53 and 1.43 times those received, and covers what the month uses beyond
// the opening, so that every dose given was in stock. A card starts in STOCK_ORIGIN at its
// level; a month without the facility's immunisation form moves nothing,
// and the facility still enters the card's balances that month (they come
// with the management form's export), so that a district's balances,
// summed over its facilities, add up over any period (a facility that
// closes ends its card at zero, the rest written off).
// Every card adds up: the export writes its lines without irregularities,
// and a balance of zero as a typed zero. The planted doses used, five times
// those received, take the card below zero; the deliveries that follow
// bring it back.
constexpr int STOCK_ORIGIN = 202301;

struct StockMonth {
    long opening = 0, received = 0, used = 0, lost = 0, closing = 0;
};

struct StockLines {
    std::vector<std::size_t> elements;  // every line of the two stock families
    std::vector<bool> tied;             // the management form's receipts add them up
    std::size_t opening, received, consumed, closing, lost;
};

const StockLines& stock_lines() {
    static const StockLines lines = [] {
        const auto& cat = catalogue();
        StockLines out;
        for (std::string_view family : {"rma_vaccine_stock", "rma_vaccine_stock_more"}) {
            const std::size_t first = element_of(family, 0);
            for (std::size_t e = first; e < cat.elements.size() && cat.elements[e].family == cat.elements[first].family; ++e) {
                out.elements.push_back(e);
                out.tied.push_back(family == "rma_vaccine_stock");
            }
        }
        const std::size_t e = out.elements.front();
        out.opening = combo_of(e, "Stock au début du mois");
        out.received = combo_of(e, "Quantité reçue");
        out.consumed = combo_of(e, "Quantité consommée");
        out.closing = combo_of(e, "Stock à la fin du mois");
        out.lost = combo_of(e, "Stock perdu");
        return out;
    }();
    return lines;
}

// Whether the facility's Penta card carries the planted doses used in the
// month.
bool overused_penta(const OrgUnit& f, std::size_t element, int month) {
    if (element != register_elements().stock_penta) return false;
    const auto& units = tree().units;
    const auto m = planted(Plant::doses_used_over, static_cast<int>(&f - units.data()));
    return m && *m == month;
}

// The card of one facility and stock line (index into stock_lines()) in a
// month; the cards are kept for the process, each run on as far as asked.
StockMonth stock_month(const OrgUnit& f, std::size_t k, int month, std::uint64_t seed) {
    static std::mutex guard;
    static std::unordered_map<std::string, std::vector<StockMonth>> cards;
    const auto& cat = catalogue();
    const StockLines& sl = stock_lines();
    const std::size_t e = sl.elements[k];
    const Element& el = cat.elements[e];
    const Family& fam = *el.family;
    const Line& line = fam.lines[e - element_of(fam.key, 0)];
    const int origin = std::min(month, STOCK_ORIGIN);
    std::lock_guard lock(guard);
    auto& card = cards[f.id + "|" + el.uid + "|" + std::to_string(seed) + "|" + std::to_string(origin)];
    int at = origin;
    for (std::size_t i = 0; i < card.size(); ++i) at = next_month(at);
    Rng rng(seed_of(seed, f.id, "stock-start", el.uid));
    const double months_held = 1.0 + rng.uniform();
    auto reorder_level = [&](int year) {
        return months_held * population_in(f, year) * line.rate / 1000.0 * el.shares[sl.consumed];
    };
    long level = card.empty() ? rng.count(reorder_level(origin / 100)) : card.back().closing;
    for (; at <= month; at = next_month(at)) {
        StockMonth m{level, 0, 0, 0, level};
        const bool closing_down = f.closed && next_month(at) == *f.closed;
        if (reported(seed, f, at, "rma_iii") && family_fits(fam, f) && carried_in(fam, at)) {
            const std::string period = std::to_string(at);
            std::vector<long> drawn;
            draw_line(el, fam, line, f, period, season_factor(fam.season, at % 100) / 1000.0, population_in(f, at / 100),
                      seed, drawn);
            const long usual = drawn[sl.received];
            long used = drawn[sl.consumed];
            if (const CardDoses* doses = card_doses(e)) {
                const long given = doses_given(*doses, f, at, seed);
                Rng vials(seed_of(seed, f.id, period, el.uid + "-used"));
                const double lost = doses->lost_low + (doses->lost_high - doses->lost_low) * vials.uniform();
                used = static_cast<long>(std::ceil(static_cast<double>(given) / (1.0 - lost)));
            }
            Rng delivery(seed_of(seed, f.id, period, el.uid + "-delivery"));
            const double wanted = usual * (0.8 + 0.4 * delivery.uniform()) + reorder_level(at / 100) - level;
            // The delivery covers at least what the month uses beyond the
            // opening, so the card never gives fewer doses than were given.
            const long in = std::clamp(std::lround(wanted), std::max((used * 7 + 9) / 10, used - std::max(0L, level)),
                                       used * 19 / 10);
            // No card gives more doses than it holds, but for the planted
            // month of five times the doses received, which leaves the card
            // below zero.
            const bool overused = overused_penta(f, e, at);
            const long out = overused ? std::max(20L, in * 5) : std::min(used, std::max(0L, level) + in);
            m.received = in;
            m.used = out;
            m.lost = overused ? 0 : std::clamp(drawn[sl.lost], 0L, std::max(0L, level + in - out));
            m.closing = level + in - out - m.lost;
            // The two balances below zero that the export's cells cannot
            // hold: two more doses came in.
            if (m.closing == UNWRITTEN || m.closing == STORED_ZERO) {
                m.received += 2;
                m.closing += 2;
            }
        }
        // A facility that closes writes off what its card still holds in
        // its last month.
        if (closing_down) {
            m.lost += m.closing;
            m.closing = 0;
        }
        card.push_back(m);
        level = m.closing;
    }
    std::size_t i = 0;
    for (int a = origin; a < month; a = next_month(a)) ++i;
    return card[i];
}

long balance_cell(long level) { return level == 0 ? STORED_ZERO : level; }

// The month's card on the facility's stock lines: openings, receipts, doses
// used, losses and closings. Returns the lines written, which the export
// writes as they stand.
std::set<std::size_t> chain_stock(std::vector<std::vector<long>>& vals, const OrgUnit& f, int month, std::uint64_t seed) {
    const StockLines& sl = stock_lines();
    std::set<std::size_t> written;
    for (std::size_t k = 0; k < sl.elements.size(); ++k) {
        auto& v = vals[sl.elements[k]];
        if (v.empty()) continue;
        const StockMonth m = stock_month(f, k, month, seed);
        v[sl.opening] = balance_cell(m.opening);
        v[sl.received] = m.received;
        v[sl.consumed] = m.used;
        v[sl.lost] = m.lost;
        v[sl.closing] = balance_cell(m.closing);
        written.insert(sl.elements[k]);
    }
    return written;
}

// The card's balances of a month whose immunisation form the facility did
// not send: nothing moved, the opening is the closing (but for the doses
// written off in the month before the facility closes).
std::set<std::size_t> stock_balances(std::vector<std::vector<long>>& vals, std::vector<std::size_t>& elements,
                                     const OrgUnit& f, int month, std::uint64_t seed, bool malaria_vaccine) {
    const auto& cat = catalogue();
    const StockLines& sl = stock_lines();
    static const std::size_t malaria_line = cat.find("rma_vaccine_stock_more", "14").value();
    std::set<std::size_t> written;
    for (std::size_t k = 0; k < sl.elements.size(); ++k) {
        const std::size_t e = sl.elements[k];
        const Family& fam = *cat.elements[e].family;
        if (!family_fits(fam, f) || !carried_in(fam, month) || (e == malaria_line && !malaria_vaccine)) continue;
        const StockMonth m = stock_month(f, k, month, seed);
        vals[e].assign(cat.elements[e].combos.size(), UNWRITTEN);
        vals[e][sl.opening] = balance_cell(m.opening);
        if (m.lost != 0) vals[e][sl.lost] = m.lost;
        vals[e][sl.closing] = balance_cell(m.closing);
        elements.push_back(e);
        written.insert(e);
    }
    return written;
}

// ---- the malaria vaccine
//
// Only the districts that introduced it give RTS,S: its doses, its stock
// line and the adverse events after it.
bool gives_malaria_vaccine(int district) {
    static const std::set<int> introduced{district_index("Dunor"), district_index("Hollin"), district_index("Mirebank")};
    return introduced.contains(district);
}

void drop_malaria_vaccine(std::vector<std::vector<long>>& vals) {
    static const std::vector<std::size_t> lines = [] {
        const auto& cat = catalogue();
        std::vector<std::size_t> out;
        for (auto [family, code] : {std::pair{"rma_epi", "31"}, {"rma_epi", "32"}, {"rma_epi", "33"}, {"rma_epi_2026", "59"},
                                    {"rma_vaccine_stock_more", "14"}, {"rma_aefi_more", "9"}})
            out.push_back(cat.find(family, code).value());
        return out;
    }();
    for (std::size_t e : lines) vals[e].clear();
}

// The register's own ties, for every facility.
void follow_register(std::vector<std::vector<long>>& vals, const OrgUnit& f, std::string_view period, std::uint64_t seed) {
    const Register& r = register_elements();
    if (!vals[r.penta1].empty() && !vals[r.penta3].empty()) {
        Rng rng(seed_of(seed, f.id, period, "penta3-share"));
        for (std::size_t c = 0; c < vals[r.penta3].size(); ++c) vals[r.penta3][c] = share_of(rng, vals[r.penta1][c], 0.92);
    }
    if (hepb0_for_every_newborn(f) && !vals[r.hepb0].empty() && vals[r.hepb0].size() == vals[r.bcg].size())
        vals[r.hepb0] = vals[r.bcg];
    if (!vals[r.aefi_penta].empty()) vals[r.aefi_penta][r.serious] = 0;
    // One to three working fridges, the same every month.
    const long fridges = 1 + static_cast<long>(fnv1a(f.id, 0xf41d6e) % 3);
    if (!vals[r.fridges].empty()) vals[r.fridges][0] = fridges;
    if (!vals[r.gas_equipment].empty()) vals[r.gas_equipment][0] = fridges;
}

// The management form's doses received: the antigens' receipts of the same
// facility-month, read from their stock cards (the two forms are written
// apart).
void sum_receipts(std::vector<std::vector<long>>& vals, const OrgUnit& f, int month, std::uint64_t seed) {
    const Register& r = register_elements();
    if (vals[r.gas_received].empty()) return;
    const StockLines& sl = stock_lines();
    long sum = 0;
    for (std::size_t k = 0; k < sl.elements.size(); ++k)
        if (sl.tied[k]) sum += stock_month(f, k, month, seed).received;
    vals[r.gas_received][0] = sum;
}

// The planted faults of one facility-month; returns the elements they
// touch, which the export then writes without its usual irregularities.
std::set<std::size_t> plant_faults(std::vector<std::vector<long>>& vals, int unit, int month) {
    const Register& r = register_elements();
    std::set<std::size_t> touched;
    auto at = [&](Plant p) { return planted(p, unit); };
    auto has = [&](std::size_t e) { return !vals[e].empty(); };
    // Sessions planned copied into sessions held, July 2025 to June 2026.
    if (at(Plant::copied_sessions) && month >= 202507 && month <= 202606 && has(r.sessions_fixed)) {
        vals[r.sessions_fixed][r.held] = vals[r.sessions_fixed][r.planned];
        touched.insert(r.sessions_fixed);
    }
    // Penta 3 far below its usual share of Penta 1 from January 2026.
    if (at(Plant::shifted_penta3) && month >= 202601 && has(r.penta3)) {
        for (std::size_t c = 0; c < vals[r.penta3].size(); ++c)
            vals[r.penta3][c] = static_cast<long>(std::floor(vals[r.penta1][c] * 0.45 + 0.5));
        touched.insert(r.penta1);
        touched.insert(r.penta3);
    }
    if (auto m = at(Plant::cold_chain_change); m && *m == month) {
        for (std::size_t e : {r.fridges, r.gas_equipment})
            if (has(e)) {
                vals[e][0] = vals[e][0] > 1 ? vals[e][0] - 1 : vals[e][0] + 1;
                touched.insert(e);
            }
    }
    if (auto m = at(Plant::boxes_over); m && *m == month && has(r.boxes_used)) {
        vals[r.boxes_destroyed][0] = vals[r.boxes_used][0] + 6;
        touched.insert(r.boxes_used);
        touched.insert(r.boxes_destroyed);
    }
    // The doses used five times those received: the card carries them.
    if (auto m = at(Plant::doses_used_over); m && *m == month && has(r.stock_penta)) touched.insert(r.stock_penta);
    if (auto m = at(Plant::frozen); m && *m == month && has(r.temp_min)) {
        vals[r.temp_min][0] = -3;
        touched.insert(r.temp_min);
    }
    if (auto m = at(Plant::severe_aefi); m && *m == month && has(r.aefi_mr)) {
        vals[r.aefi_mr][r.serious] = 1;
        vals[r.aefi_mr][r.mild] = std::max(1L, vals[r.aefi_mr][r.mild]);
        touched.insert(r.aefi_mr);
    }
    if (auto m = at(Plant::receipts_off); m && *m == month && has(r.gas_received)) {
        vals[r.gas_received][0] = vals[r.gas_received][0] * 2 + 40;
        touched.insert(r.gas_received);
    }
    return touched;
}

// One Dunor facility never records its fixed-session plan: it gives doses
// and writes the sessions it held, and the report lists it among the
// facilities without a plan. The next reliable facility after the birth-dose
// ones, so no other planting's facility changes.
int dunor_without_fixed_plan() {
    static const int facility = dunor_reliable(static_cast<std::size_t>(Plant::severe_aefi) + 3);
    return facility;
}

void plant_no_fixed_plan(std::vector<std::vector<long>>& vals, int unit) {
    const Register& r = register_elements();
    if (unit != dunor_without_fixed_plan() || vals[r.sessions_fixed].empty()) return;
    vals[r.sessions_fixed][r.planned] = UNWRITTEN;
}

// One Dunor health area records more Penta 3 than Penta 1 over 2026Q1, so
// that the immunisation report has a negative dropout to list: the
// district's third area (or the next one, round the district, that holds
// no facility of the other Penta 3 planting), through its facility of the
// largest catchment, whose Penta 3 is twice its Penta 1 in each month of
// the quarter. One facility keeps the review's Penta 3 rules to the few
// units they flag elsewhere; its share of the area carries the area.
int dunor_penta3_over_facility() {
    static const int facility = [] {
        const auto& t = tree();
        std::vector<int> areas;
        for (std::size_t i = 0; i < t.units.size(); ++i)
            if (t.units[i].level == ref::LEVEL_HEALTH_AREA && t.units[i].district == DUNOR)
                areas.push_back(static_cast<int>(i));
        const int shifted = dunor_pick(Plant::shifted_penta3);
        for (std::size_t k = 0; k < areas.size(); ++k) {
            const int area = areas[(2 + k) % areas.size()];
            if (shifted >= 0 && t.units[shifted].health_area == area) continue;
            int best = -1;
            for (int fi : t.facilities_of_district[DUNOR]) {
                const OrgUnit& f = t.units[fi];
                if (f.health_area != area || !eligible(f, "rma_iii") || f.closed) continue;
                if (best < 0 || f.population > t.units[best].population) best = fi;
            }
            if (best >= 0) return best;
        }
        throw std::logic_error("sample tree: Dunor without a facility for the Penta 3 planting");
    }();
    return facility;
}

// The planting on one facility-month (after the known figure is pinned, so
// that the excess holds over the quarter); returns whether it applies.
bool plant_penta3_over(std::vector<std::vector<long>>& vals, int unit, int month) {
    const Register& r = register_elements();
    if (month < 202601 || month > 202603 || unit != dunor_penta3_over_facility()) return false;
    if (vals[r.penta1].empty() || vals[r.penta3].empty()) return false;
    for (std::size_t c = 0; c < vals[r.penta3].size() && c < vals[r.penta1].size(); ++c) {
        const long first = vals[r.penta1][c];
        if (first > 0) vals[r.penta3][c] = 2 * first;
    }
    return true;
}

// The measles-rubella rounds of Dunor and Cresswold (mr1_campaign) on the
// routine line.
bool plant_mr1_campaign(std::vector<std::vector<long>>& vals, int unit, int month) {
    const std::size_t mr1 = mr1_element();
    if (!mr1_campaign(tree().units[unit].district, month) || vals[mr1].empty()) return false;
    for (long& v : vals[mr1])
        if (v > 0) v *= 4;
    return true;
}

// ---- Dunor's 2026Q1 for the closing sections of the immunisation report
//
// Three plantings of the quarter, each on facilities named here, so that
// the report's later sections have known content:
//   - one facility records its Rota 1 at a sixth of its Penta 1 (the widest
//     gap of the 6-week contact, Rota 1 the lower count);
//   - two reporting facilities leave antigen columns blank: yellow fever and
//     IPV 2 at the first, Rota 3 at the second;
//   - the HPV vaccine is held at one facility alone, whose card runs below
//     zero: 150 doses used against 40 held and 75 received, the closing
//     balances 15, -15 and -35 (receipts missing from the return).
constexpr int QUARTER_PLANT_FIRST = 202601;
constexpr int QUARTER_PLANT_LAST = 202603;

bool in_planted_quarter(int unit, int month) {
    return month >= QUARTER_PLANT_FIRST && month <= QUARTER_PLANT_LAST && tree().units[unit].district == DUNOR;
}

// The facilities of the first two plantings: the reliable Dunor facilities
// after the birth-dose picks.
int dunor_rota_laggard() { return dunor_reliable(static_cast<std::size_t>(Plant::severe_aefi) + 3); }
int dunor_blank_columns(std::size_t n) { return dunor_reliable(static_cast<std::size_t>(Plant::severe_aefi) + 4 + n); }

// The HPV holder: the Dunor facility of the largest catchment that reports
// the immunisation form in each month of the quarter.
int dunor_hpv_holder(std::uint64_t seed) {
    static std::mutex guard;
    static std::map<std::uint64_t, int> held;
    std::lock_guard lock(guard);
    const auto found = held.find(seed);
    if (found != held.end()) return found->second;
    const auto& t = tree();
    int best = -1;
    for (int fi : t.facilities_of_district[DUNOR]) {
        const OrgUnit& f = t.units[fi];
        if (!eligible(f, "rma_iii") || f.closed) continue;
        bool every_month = true;
        for (int m = QUARTER_PLANT_FIRST; m <= QUARTER_PLANT_LAST; m = next_month(m))
            every_month = every_month && reported(seed, f, m, "rma_iii");
        if (every_month && (best < 0 || f.population > t.units[best].population)) best = fi;
    }
    held.emplace(seed, best);
    return best;
}

std::size_t hpv_stock_element() {
    static const std::size_t e = catalogue().find("rma_vaccine_stock_more", "12").value();
    return e;
}

// The three plantings on one facility-month; returns the elements they
// write, which the export then writes as they stand.
std::set<std::size_t> plant_dunor_quarter(std::vector<std::vector<long>>& vals, std::vector<std::size_t>& elements,
                                          int unit, int month, std::uint64_t seed) {
    std::set<std::size_t> touched;
    // The HPV card of the quarter is the district's only one that year: its
    // balances, summed over the district, add up over any period.
    if (tree().units[unit].district == DUNOR && month > QUARTER_PLANT_LAST && month / 100 == QUARTER_PLANT_LAST / 100)
        vals[hpv_stock_element()].clear();
    if (!in_planted_quarter(unit, month)) return touched;
    const auto& cat = catalogue();
    const Register& r = register_elements();
    static const std::size_t rota1 = *cat.find("rma_epi", "40"), rota3 = *cat.find("rma_epi", "42");
    static const std::size_t yf = *cat.find("rma_epi", "44"), ipv2 = *cat.find("rma_epi", "30");
    if (unit == dunor_rota_laggard() && !vals[rota1].empty() && !vals[r.penta1].empty()) {
        for (std::size_t c = 0; c < vals[rota1].size() && c < vals[r.penta1].size(); ++c)
            if (vals[r.penta1][c] > 0) vals[rota1][c] = (vals[r.penta1][c] + 3) / 6;
        touched.insert(rota1);
        touched.insert(r.penta1);
    }
    if (unit == dunor_blank_columns(0)) {
        vals[yf].clear();
        vals[ipv2].clear();
    }
    if (unit == dunor_blank_columns(1)) vals[rota3].clear();
    const std::size_t hpv = hpv_stock_element();
    if (unit != dunor_hpv_holder(seed)) {
        vals[hpv].clear();
        return touched;
    }
    // opening, received, used, closing of each month; nothing lost.
    static const long card[3][4] = {{40, 30, 55, 15}, {15, 20, 50, -15}, {-15, 25, 45, -35}};
    const long* m = card[month - QUARTER_PLANT_FIRST];
    const StockLines& sl = stock_lines();
    std::vector<long> v(cat.elements[hpv].combos.size(), UNWRITTEN);
    v[sl.opening] = m[0];
    v[sl.received] = m[1];
    v[sl.consumed] = m[2];
    v[sl.closing] = m[3];
    v[combo_of(hpv, "Nombre de jours de rupture")] = STORED_ZERO;
    vals[hpv] = std::move(v);
    if (std::find(elements.begin(), elements.end(), hpv) == elements.end()) elements.push_back(hpv);
    touched.insert(hpv);
    return touched;
}

}  // namespace

namespace {

struct DistrictMonth {
    std::string text;
    std::uint64_t values = 0;
};

DistrictMonth district_month(int district, int month, std::uint64_t seed, const std::vector<std::string>& datasets,
                             bool rh_lines_only = false) {
    const auto& cat = catalogue();
    const auto& t = tree();
    static const std::vector<Range> ranges = family_ranges();
    static const std::size_t penta1 = *cat.find("rma_epi", "34");
    const std::string period = std::to_string(month);
    const bool known = district == DUNOR && month == KNOWN_MONTH &&
                       std::find(datasets.begin(), datasets.end(), "rma_iii") != datasets.end();
    const bool draws_malaria = std::find(datasets.begin(), datasets.end(), "rma_i") != datasets.end();
    const bool enters_cards = std::find(datasets.begin(), datasets.end(), "gas_pev") != datasets.end();
    const bool known_malaria = draws_malaria && district == DUNOR && month == malaria_form::KNOWN_MONTH;

    struct FacilityDraw {
        int unit;
        std::vector<std::vector<long>> vals;
        std::vector<std::size_t> elements;
        std::set<std::size_t> pinned;
    };
    std::vector<FacilityDraw> draws;
    for (int fi : t.facilities_of_district[district]) {
        const OrgUnit& f = t.units[fi];
        FacilityDraw d{fi, std::vector<std::vector<long>>(cat.elements.size()), {}, {}};
        // A facility that did not send its immunisation form enters its
        // stock card's balances on the management form's export.
        const bool card_only = enters_cards && expected(f, "rma_iii", month) && !silent_in_first_quarter(f, month) &&
                               !reported(seed, f, month, "rma_iii");
        for (const auto& ds : datasets) {
            if (!reported(seed, f, month, ds)) continue;
            for (const auto& r : ranges) {
                if (r.family->dataset != ds || r.family->frequency != Frequency::monthly || !family_fits(*r.family, f) ||
                    r.family->malaria_form || !carried_in(*r.family, month))
                    continue;
                draw_family(cat, r.first, *r.family, f, period, month % 100, population_in(f, month / 100), seed, d.vals);
                for (std::size_t e = r.first; e < r.last; ++e) d.elements.push_back(e);
            }
        }
        if (draws_malaria && !silent_in_first_quarter(f, month) &&
            malaria_form::writes(f, month, seed, reported(seed, f, month, "rma_i"), known_malaria))
            malaria_form::draw(cat, f, month, population_in(f, month / 100), seed, d.vals, d.elements);
        if (d.elements.empty() && !card_only) continue;
        if (!gives_malaria_vaccine(district)) drop_malaria_vaccine(d.vals);
        follow_register(d.vals, f, period, seed);
        std::set<std::size_t> cards = chain_stock(d.vals, f, month, seed);
        sum_receipts(d.vals, f, month, seed);
        d.pinned = plant_faults(d.vals, fi, month);
        d.pinned.merge(cards);
        plant_no_fixed_plan(d.vals, fi);
        if (plant_mr1_campaign(d.vals, fi, month)) d.pinned.insert(mr1_element());
        rh_register::follow_register(d.vals, f, month, seed);
        d.pinned.merge(rh_register::plant_month(d.vals, d.elements, fi, month, seed));
        if (card_only)
            d.pinned.merge(stock_balances(d.vals, d.elements, f, month, seed, gives_malaria_vaccine(district)));
        draws.push_back(std::move(d));
    }
    std::set<std::size_t> pinned;
    if (known_malaria) {
        std::vector<std::vector<std::vector<long>>*> all;
        for (auto& d : draws) all.push_back(&d.vals);
        for (std::size_t e : malaria_form::pin_known(cat, all)) pinned.insert(e);
    }
    if (known) {
        std::vector<std::vector<std::vector<long>>*> with_penta;
        for (auto& d : draws)
            if (std::find(d.elements.begin(), d.elements.end(), penta1) != d.elements.end()) with_penta.push_back(&d.vals);
        pin_known_figure(cat, penta1, with_penta);
        pinned.insert(penta1);
    }
    for (auto& d : draws)
        if (plant_penta3_over(d.vals, d.unit, month)) {
            d.pinned.insert(register_elements().penta1);
            d.pinned.insert(register_elements().penta3);
        }
    for (auto& d : draws) d.pinned.merge(plant_dunor_quarter(d.vals, d.elements, d.unit, month, seed));

    DistrictMonth out;
    base::CsvWriter w(out.text, base::Quoting::minimal, "\n");
    out.text.append(DATA_VALUE_HEADER);
    out.text.push_back('\n');
    // Entries are made in the first days of the following month.
    const int nm = next_month(month);
    const long entry_day = days_from_civil(nm / 100, nm % 100, 1);
    for (auto& d : draws) {
        if (rh_lines_only) std::erase_if(d.elements, [](std::size_t e) { return !rh_register::read_by_review(e); });
        d.pinned.insert(pinned.begin(), pinned.end());
        out.values += emit_values(w, cat, d.elements, d.vals, t.units[d.unit], period, entry_day, seed, d.pinned);
    }
    return out;
}

// The one district-month of the region whose reporting rates the server
// did not give: no district row and no facility row, for any monthly form.
bool rates_withheld(int district, int month) {
    static const int yarrow = district_index("Yarrow");
    return district == yarrow && month == 202508;
}

std::vector<int> districts_of_scope(const std::string& scope) {
    std::vector<int> out;
    if (ref::scope_name(scope) == "REGION") {
        for (std::size_t i = 0; i < ref::DISTRICTS.size(); ++i) out.push_back(static_cast<int>(i));
        return out;
    }
    auto name = ref::district_name(scope);
    if (!name) throw base::ValueError("not a district of the region: " + base::quote_text(scope));
    out.push_back(district_index(*name));
    return out;
}

}  // namespace

std::string monthly_export(int district, int month, std::uint64_t seed, const std::vector<std::string>& datasets) {
    return district_month(district, month, seed, datasets).text;
}

namespace {

// The expected count per 1,000 inhabitants of a line drawn as a share of
// its parent line.
double line_rate(const Catalogue& cat, const Element& el) {
    const Line& line = el.family->lines[el.line];
    if (el.parent < 0) return line.rate;
    return line_rate(cat, cat.elements[static_cast<std::size_t>(el.parent)]) * line.ratio;
}

}  // namespace

std::string history_export(int district, int month, std::uint64_t seed) {
    const auto& cat = catalogue();
    const auto& t = tree();
    static const std::vector<std::size_t> lines = [&] {
        std::vector<std::size_t> out;
        for (const auto& [family, code] : {std::pair<std::string_view, std::string_view>{"rma_anc", "4"},
                                           {"rma_epi", "23"},
                                           {"rma_epi", "36"},
                                           {"rma_epi", "43"},
                                           {"rma_tb_treatment", "1"}}) {
            const auto e = cat.find(family, code);
            if (!e) throw std::logic_error("sample catalogue: no line " + std::string(family) + " " + std::string(code));
            out.push_back(*e);
        }
        return out;
    }();
    if (month < HISTORY_FIRST_MONTH || month > HISTORY_LAST_MONTH || !valid_month(month))
        throw base::ValueError("not a history month: " + std::to_string(month));
    if (district < 0 || static_cast<std::size_t>(district) >= t.facilities_of_district.size())
        throw base::ValueError("no district " + std::to_string(district));
    const std::string period = std::to_string(month);
    const int year = month / 100;
    const double uptake = 1.0 - 0.04 * (2025 - year);
    std::string text(DATA_VALUE_HEADER);
    text.push_back('\n');
    base::CsvWriter w(text, base::Quoting::minimal, "\n");
    const int nm = next_month(month);
    const long entry_day = days_from_civil(nm / 100, nm % 100, 1);
    for (int fi : t.facilities_of_district[static_cast<std::size_t>(district)]) {
        const OrgUnit& f = t.units[static_cast<std::size_t>(fi)];
        std::vector<std::vector<long>> vals(cat.elements.size());
        std::vector<std::size_t> written;
        for (std::size_t e : lines) {
            const Element& el = cat.elements[e];
            if (!family_fits(*el.family, f) || !reported(seed, f, month, el.family->dataset)) continue;
            Rng rng(seed_of(seed, f.id, period, el.uid));
            const double mean = population_in(f, year) * line_rate(cat, el) / 1000.0 * uptake;
            vals[e].assign(el.combos.size(), 0);
            for (std::size_t c = 0; c < el.combos.size(); ++c) vals[e][c] = rng.count(mean * el.shares[c]);
            written.push_back(e);
        }
        emit_values(w, cat, written, vals, f, period, entry_day, seed, {});
    }
    w.flush();
    return text;
}

namespace {

// ---- the weekly surveillance signals of Dunor's first quarter of 2026

// Dunor's weekly district-summary lines in 2026Q1 carry a signal for each
// epidemic-pattern rule of the district activity report beside the drawn
// counts (typhoid fever and the diarrhoeas are above their triggers already):
// a malaria surge in week 7 (every facility four times its drawn count and
// one), cholera clustering and a cholera death, measles, acute flaccid
// paralysis and meningitis cases. The single-disease cases stand in
// the first week of their month that the district's first open facility
// reported. Returns the elements touched.
std::set<std::size_t> plant_surveillance_week(std::vector<std::vector<long>>& vals, int unit, std::string_view week,
                                              int month, std::uint64_t seed) {
    std::set<std::size_t> touched;
    static const int dunor = district_index("Dunor");
    const auto& t = tree();
    const OrgUnit& f = t.units[static_cast<std::size_t>(unit)];
    if (f.district != dunor || month < 202601 || month > 202603) return touched;
    static const auto element = [](std::string_view name) {
        const auto& cat = catalogue();
        for (std::size_t e = 0; e < cat.elements.size(); ++e)
            if (cat.elements[e].name == name) return e;
        throw std::logic_error("sample catalogue: no element " + std::string(name));
    };
    static const std::size_t malaria = element("MAPE16_DS_Cas_Paludisme"),
                             cholera = element("MAPE16_DS_Cas_Choléra"),
                             cholera_deaths = element("MAPE16_DS_Décès_Choléra"),
                             measles = element("MAPE16_DS_Cas_Rougeole"), afp = element("MAPE16_DS_Cas_PFA"),
                             meningitis = element("MAPE16_DS_Cas_Méningite");
    auto set = [&](std::size_t e, long v) {
        if (vals[e].empty()) return;
        vals[e][0] = v;
        touched.insert(e);
    };
    if (week == "2026W7" && !vals[malaria].empty()) set(malaria, std::max(0L, vals[malaria][0]) * 4 + 1);
    static const int first_open = [&] {
        for (int fi : t.facilities_of_district[static_cast<std::size_t>(dunor)])
            if (open_in(t.units[static_cast<std::size_t>(fi)], 202601) &&
                open_in(t.units[static_cast<std::size_t>(fi)], 202603))
                return fi;
        return -1;
    }();
    if (unit != first_open) return touched;
    std::string first_week;
    for (const auto& w : weeks_of(month, month))
        if (weekly_reported(seed, f, w.code, month)) {
            first_week = w.code;
            break;
        }
    if (week != first_week) return touched;
    if (month == 202601) {
        set(cholera, 6);
        set(cholera_deaths, 1);
    } else if (month == 202602) {
        set(measles, 3);
        set(afp, 1);
    } else {
        set(meningitis, 2);
    }
    return touched;
}

// One district's rows of the weekly forms for one week, from the facilities
// that sent them (with `month_export`, as the month's export holds them:
// without the clinic that sends nothing in the quarter it is silent). `vals`
// is scratch space of one row per element.
std::uint64_t week_rows(base::CsvWriter& w, int district, const Week& wk, std::uint64_t seed,
                        std::vector<std::vector<long>>& vals, bool month_export) {
    const auto& cat = catalogue();
    const auto& t = tree();
    static const std::vector<Range> ranges = family_ranges();
    const int y = wk.month / 100, mo = wk.month % 100;
    const long entry_day = days_from_civil(y, mo, 1) + 25;
    std::uint64_t n = 0;
    for (int fi : t.facilities_of_district[district]) {
        const OrgUnit& f = t.units[fi];
        if (!weekly_reported(seed, f, wk.code, wk.month) || (month_export && silent_in_first_quarter(f, wk.month)))
            continue;
        std::vector<std::size_t> elements;
        for (const auto& r : ranges) {
            if (r.family->frequency != Frequency::weekly || !carried_in(*r.family, wk.month)) continue;
            draw_family(cat, r.first, *r.family, f, wk.code, mo, population_in(f, y), seed, vals);
            for (std::size_t e = r.first; e < r.last; ++e) elements.push_back(e);
        }
        auto planted = rh_register::plant_week(vals, fi, wk.code, wk.month, seed);
        planted.merge(plant_surveillance_week(vals, fi, wk.code, wk.month, seed));
        n += emit_values(w, cat, elements, vals, f, wk.code, entry_day, seed, planted);
    }
    return n;
}

}  // namespace

std::string weekly_month_export(int district, int month, std::uint64_t seed) {
    if (district < 0 || static_cast<std::size_t>(district) >= tree().facilities_of_district.size())
        throw base::ValueError("no district " + std::to_string(district));
    std::string text(DATA_VALUE_HEADER);
    text.push_back('\n');
    base::CsvWriter w(text, base::Quoting::minimal, "\n");
    std::vector<std::vector<long>> vals(catalogue().elements.size());
    for (const auto& wk : weeks_of(month, month)) week_rows(w, district, wk, seed, vals, true);
    w.flush();
    return text;
}

Summary write_exports(const Options& o, const fs::path& dir, const std::function<void(const std::string&)>& progress) {
    if (!valid_month(o.first_month) || !valid_month(o.last_month) || o.first_month > o.last_month)
        throw base::ValueError("bad month range " + std::to_string(o.first_month) + "-" + std::to_string(o.last_month));
    const std::vector<int> districts = districts_of_scope(o.scope);
    const bool region = districts.size() > 1;
    const std::string scope_key = region ? "REGION" : legacy_key(ref::DISTRICTS[districts[0]].name);
    const std::string period = period_code(o.first_month, o.last_month);
    if (o.bundles && period.find('-') != std::string::npos)
        throw base::ValueError("fetch bundles need a month, quarter, semester or year, not " + period);
    const auto months = months_of(o.first_month, o.last_month);
    const auto& cat = catalogue();
    const auto& t = tree();
    fs::create_directories(dir);

    Summary s;
    auto done = [&](const std::string& name, std::uint64_t bytes) {
        s.files.push_back(name);
        s.bytes += bytes;
        if (progress) progress(name);
    };
    auto write_text = [&](const std::string& name, const std::string& text) {
        base::write_file_atomic(dir / name, text);
        done(name, text.size());
    };

    const std::vector<std::string> full{"rma_i", "rma_ii", "rma_iii"};
    const std::vector<std::string> gas{"gas_pev"};

    // The reporting rates: facility and district rows of the monthly forms,
    // district rows of the weekly forms.
    auto write_rates = [&](std::ostream& os) {
        base::CsvWriter w(os, base::Quoting::minimal, "\n");
        os << RATES_HEADER << '\n';
        std::uint64_t rows = 0;
        auto metric_rows = [&](std::string_view ds_uid, const std::string& pe, const std::string& ou,
                               std::string_view district, long actual, long on_time_n, long expected_n) {
            const double rate = expected_n ? 100.0 * actual / expected_n : 0.0;
            const double rate_on_time = expected_n ? 100.0 * on_time_n / expected_n : 0.0;
            const std::pair<std::string_view, std::string> cells[] = {
                {"REPORTING_RATE", rate_text(std::round(rate * 10) / 10)},
                {"REPORTING_RATE_ON_TIME", rate_text(std::round(rate_on_time * 10) / 10)},
                {"ACTUAL_REPORTS", std::to_string(actual)},
                {"ACTUAL_REPORTS_ON_TIME", std::to_string(on_time_n)},
                {"EXPECTED_REPORTS", std::to_string(expected_n)}};
            for (const auto& [metric, value] : cells) {
                w.row({std::string(ds_uid) + "." + std::string(metric), pe, ou, district, value});
                ++rows;
            }
        };
        for (int m : months) {
            const std::string pe = std::to_string(m);
            for (std::size_t k = 0; k < ref::RATE_DATASETS.size(); ++k) {
                const std::string_view ds_uid = ref::RATE_DATASETS[k];
                std::string ds_key;
                for (const auto& d : ref::DATASETS)
                    if (d.uid == ds_uid) ds_key = std::string(d.key);
                for (int di : districts) {
                    if (rates_withheld(di, m)) continue;
                    long a = 0, on = 0, ex = 0;
                    for (int fi : t.facilities_of_district[di]) {
                        const OrgUnit& f = t.units[fi];
                        if (!expected(f, ds_key, m)) continue;
                        const long fa = reported(o.seed, f, m, ds_key) ? 1 : 0;
                        const long fo = fa && on_time(o.seed, f, pe, ds_key) ? 1 : 0;
                        metric_rows(ds_uid, pe, f.id, "", fa, fo, 1);
                        a += fa, on += fo, ++ex;
                    }
                    metric_rows(ds_uid, pe, std::string(ref::DISTRICTS[di].uid), ref::DISTRICTS[di].name, a, on, ex);
                }
            }
        }
        for (const auto& wk : weeks_of(o.first_month, o.last_month)) {
            for (std::string_view ds_uid : ref::WEEKLY_DATASETS) {
                for (int di : districts) {
                    long a = 0, on = 0, ex = 0;
                    for (int fi : t.facilities_of_district[di]) {
                        const OrgUnit& f = t.units[fi];
                        if (!open_in(f, wk.month)) continue;
                        const long fa = weekly_reported(o.seed, f, wk.code, wk.month) ? 1 : 0;
                        a += fa;
                        on += fa && on_time(o.seed, f, wk.code, ds_uid) ? 1 : 0;
                        ++ex;
                    }
                    metric_rows(ds_uid, wk.code, std::string(ref::DISTRICTS[di].uid), ref::DISTRICTS[di].name, a, on, ex);
                }
            }
        }
        w.flush();
        return rows;
    };

    if (o.bundles) {
        const std::string label = region ? "REGION" : [&] {
            std::string l(ref::DISTRICTS[districts[0]].name);
            std::replace(l.begin(), l.end(), ' ', '_');
            std::replace(l.begin(), l.end(), '-', '_');
            return l;
        }();
        const std::size_t batch = static_cast<std::size_t>(ref::FETCH_BATCH_SIZE);
        for (std::size_t start = 0, part = 1; start < districts.size(); start += batch, ++part) {
            const std::string name = "CORVANE_" + period + "_" + label + "_part" + std::to_string(part) + ".csv";
            FileOut out(dir, name);
            auto& os = out.stream();
            os << "#### LM-EPI-BUNDLE scope=" << scope_key << " period=" << period << '\n';
            for (std::size_t i = start; i < std::min(districts.size(), start + batch); ++i) {
                const int di = districts[i];
                for (int m : months) {
                    auto dm = district_month(di, m, o.seed, full);
                    while (!dm.text.empty() && dm.text.back() == '\n') dm.text.pop_back();
                    os << "#### FILE: LM_" << m << "_" << legacy_key(ref::DISTRICTS[di].name) << ".csv\n" << dm.text << '\n';
                    s.values += dm.values;
                }
            }
            if (part == 1 && o.rates) {
                os << "#### FILE: rates_" << period << "_" << scope_key << ".csv\n";
                s.rate_rows += write_rates(os);
            }
            done(name, out.close());
        }
    } else if (o.monthly) {
        for (int m : months)
            for (int di : districts) {
                auto dm = district_month(di, m, o.seed, full, o.rh_lines_only);
                if (dm.values == 0) continue;  // a file with no content is not written
                s.values += dm.values;
                write_text("LM_" + std::to_string(m) + "_" + legacy_key(ref::DISTRICTS[di].name) + ".csv", dm.text);
            }
    }

    if (o.gas)
        for (int m : months)
            for (int di : districts) {
                auto dm = district_month(di, m, o.seed, gas);
                if (dm.values == 0) continue;
                s.values += dm.values;
                write_text("CORVANE_GAS_" + std::to_string(m) + "_" + legacy_key(ref::DISTRICTS[di].name) + ".csv", dm.text);
            }

    if (o.weekly) {
        const auto weeks = weeks_of(o.first_month, o.last_month);
        for (int di : districts) {
            const std::string name = "MAPEWK_" + legacy_key(ref::DISTRICTS[di].name) + "_" + period + ".csv";
            FileOut out(dir, name);
            base::CsvWriter w(out.stream(), base::Quoting::minimal, "\n");
            out.stream() << DATA_VALUE_HEADER << '\n';
            std::uint64_t n = 0;
            std::vector<std::vector<long>> vals(cat.elements.size());
            for (const auto& wk : weeks) n += week_rows(w, di, wk, o.seed, vals, false);
            w.flush();
            s.values += n;
            done(name, out.close());
        }
    }

    // The campaign and TB cohort exports of each district, as the district
    // tool's fetch saves them: a year's campaign datasets in one answer, and
    // the cohort answers of the year's quarters that the run covers joined
    // under one header.
    if (o.campaigns || o.tb) {
        std::set<int> years;
        for (int m : months) years.insert(m / 100);
        const std::vector<std::string> camp(fetch_all::CAMPAIGN_DATASETS.begin(), fetch_all::CAMPAIGN_DATASETS.end());
        const std::vector<std::string> tb(fetch_all::PNLT_DATASETS.begin(), fetch_all::PNLT_DATASETS.end());
        auto rows_of = [](const std::string& answer) {
            return static_cast<std::uint64_t>(std::count(answer.begin(), answer.end(), '\n')) - 1;
        };
        for (int y : years)
            for (int di : districts) {
                const std::string unit(ref::DISTRICTS[di].uid);
                const std::string tail = std::to_string(y) + "_" + legacy_key(ref::DISTRICTS[di].name) + ".csv";
                // Cresswold's teams enter no campaign dataset.
                if (o.campaigns && di != CRESSWOLD) {
                    const std::string text = values_answer(camp, std::to_string(y), unit, o.seed);
                    s.values += rows_of(text);
                    write_text("CAMP_" + tail, text);
                }
                if (o.tb) {
                    std::string text(DATA_VALUE_HEADER);
                    text.push_back('\n');
                    for (int q = 1; q <= 4; ++q) {
                        const int first = y * 100 + 3 * q - 2;
                        if (first + 2 < o.first_month || first > o.last_month) continue;
                        const std::string answer = values_answer(tb, std::to_string(y) + "Q" + std::to_string(q), unit, o.seed);
                        text += answer.substr(answer.find('\n') + 1);
                    }
                    s.values += rows_of(text);
                    write_text("PNLT_" + tail, text);
                }
            }
    }

    if (o.rates && !o.bundles) {
        const std::string name = "CORVANE_rates_" + period + "_" + scope_key + ".csv";
        FileOut out(dir, name);
        s.rate_rows += write_rates(out.stream());
        done(name, out.close());
    }

    if (o.population) {
        static const std::vector<Range> ranges = family_ranges();
        std::set<int> years;
        for (int m : months) years.insert(m / 100);
        for (int y : years) {
            const std::string name = "POPULATION_" + std::to_string(y) + "_" + (region ? std::string("LM") : scope_key) + ".csv";
            std::string text(DATA_VALUE_HEADER);
            text.push_back('\n');
            base::CsvWriter w(text, base::Quoting::minimal, "\n");
            std::vector<std::vector<long>> vals(cat.elements.size());
            const std::string pe = std::to_string(y);
            for (int di : districts)
                for (int fi : t.facilities_of_district[di]) {
                    const OrgUnit& f = t.units[fi];
                    for (const auto& r : ranges) {
                        if (r.family->dataset != "population") continue;
                        for (std::size_t e = r.first; e < r.last; ++e) {
                            const Element& el = cat.elements[e];
                            if (el.uid == TOTAL_POPULATION_UID) continue;  // by health area, below
                            const double v = population_in(f, y) * r.family->lines[el.line].rate / 1000.0;
                            const std::string when = timestamp(days_from_civil(y, 1, 15), 9 * 3600);
                            value_row(w, el, pe, f, cat.combos[el.combos[0]], std::to_string(static_cast<long>(v + 0.5)),
                                      "lm_admin", when, false);
                            ++s.values;
                        }
                    }
                }
            // The total population, one row a health area.
            const Element& total = cat.elements[total_population_element()];
            for (int di : districts)
                for (int ai : areas_of_district(di)) {
                    const std::string when = timestamp(days_from_civil(y, 1, 15), 9 * 3600);
                    value_row(w, total, pe, t.units[ai], cat.combos[total.combos[0]],
                              std::to_string(area_population(ai, y)), "lm_admin", when, false);
                    ++s.values;
                }
            write_text(name, text);
            date_population_export(dir / name, y);
        }
    }

    if (o.manifest) {
        nlohmann::ordered_json m;
        m["period"] = period;
        m["scope"] = scope_key;
        auto ms = nlohmann::ordered_json::array();
        for (int mo : months) ms.push_back(std::to_string(mo));
        m["months"] = ms;
        m["reports"] = nlohmann::ordered_json::array({"district", "malaria", "rh", "epi"});
        m["full"] = o.monthly || o.bundles;
        m["files"] = s.files;
        m["missing"] = nlohmann::ordered_json::array();
        const int nm = next_month(o.last_month);
        m["finished"] = timestamp(days_from_civil(nm / 100, nm % 100, 2), 6 * 3600 + 1800) + "Z";
        std::string text = m.dump(1);
        write_text("CORVANE_fetch_" + period + "_" + scope_key + ".json", text);
    }
    return s;
}

// ---- answers of a DHIS2 fake ------------------------------------------

namespace {

const std::unordered_map<std::string, int>& unit_index() {
    static const std::unordered_map<std::string, int> index = [] {
        std::unordered_map<std::string, int> out;
        const auto& units = tree().units;
        for (std::size_t i = 0; i < units.size(); ++i) out.emplace(units[i].id, static_cast<int>(i));
        return out;
    }();
    return index;
}

// The facilities at or under a unit, in tree order.
std::vector<int> facilities_under(int unit) {
    const auto& t = tree();
    const OrgUnit& u = t.units[unit];
    std::vector<int> out;
    for (std::size_t i = 0; i < t.units.size(); ++i) {
        const OrgUnit& f = t.units[i];
        if (f.level != 5) continue;
        const bool under = u.level == 2 || (u.level == 3 && f.district == u.district) ||
                           (u.level == 4 && f.health_area == unit) || (u.level == 5 && static_cast<int>(i) == unit);
        if (under) out.push_back(static_cast<int>(i));
    }
    return out;
}

// The quarter of a period code YYYYQn as its first and last months, or none.
std::optional<std::pair<int, int>> quarter_months(const std::string& period) {
    if (period.size() != 6 || period[4] != 'Q' || period[5] < '1' || period[5] > '4' ||
        period.substr(0, 4).find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int first = std::stoi(period.substr(0, 4)) * 100 + (period[5] - '1') * 3 + 1;
    return std::make_pair(first, first + 2);
}

}  // namespace

std::string values_answer(const std::vector<std::string>& dataset_uids, const std::string& period,
                          const std::string& orgunit, std::uint64_t seed) {
    std::string out(DATA_VALUE_HEADER);
    out.push_back('\n');
    auto found = unit_index().find(orgunit);
    if (found == unit_index().end()) return out;
    const int unit = found->second;
    const auto& cat = catalogue();
    const auto& t = tree();
    static const std::vector<Range> ranges = family_ranges();
    std::vector<std::string> keys;
    for (const auto& uid : dataset_uids)
        if (auto key = dataset_key(uid); !key.empty()) keys.emplace_back(key);
    const auto has = [&](std::string_view k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); };
    base::CsvWriter w(out, base::Quoting::minimal, "\n");
    const bool digits = !period.empty() && period.find_first_not_of("0123456789") == std::string::npos;
    if (digits && period.size() == 6) {
        const int month = std::stoi(period);
        if (!valid_month(month)) return out;
        if (t.units[unit].level == 3) return district_month(t.units[unit].district, month, seed, keys).text;
        const int nm = next_month(month);
        const long entry_day = days_from_civil(nm / 100, nm % 100, 1);
        std::vector<std::vector<long>> vals(cat.elements.size());
        for (int fi : facilities_under(unit)) {
            const OrgUnit& f = t.units[fi];
            std::vector<std::size_t> elements;
            for (const auto& ds : keys) {
                if (!reported(seed, f, month, ds)) continue;
                for (const auto& r : ranges) {
                    if (r.family->dataset != ds || r.family->frequency != Frequency::monthly || !family_fits(*r.family, f))
                        continue;
                    draw_family(cat, r.first, *r.family, f, period, month % 100, population_in(f, month / 100), seed, vals);
                    for (std::size_t e = r.first; e < r.last; ++e) elements.push_back(e);
                }
            }
            rh_register::follow_register(vals, f, month, seed);
            const auto planted = rh_register::plant_month(vals, elements, fi, month, seed);
            emit_values(w, cat, elements, vals, f, period, entry_day, seed, planted);
        }
    } else if (auto week_month = core::periods::month_of_week(period)) {
        if (!has("mape_weekly") && !has("mape_confirmation")) return out;
        const int wm = std::stoi(*week_month);
        const int y = wm / 100, mo = wm % 100;
        const long entry_day = days_from_civil(y, mo, 1) + 25;
        std::vector<std::vector<long>> vals(cat.elements.size());
        for (int fi : facilities_under(unit)) {
            const OrgUnit& f = t.units[fi];
            if (!weekly_reported(seed, f, period, wm)) continue;
            std::vector<std::size_t> elements;
            for (const auto& r : ranges) {
                if (r.family->frequency != Frequency::weekly || !has(r.family->dataset)) continue;
                draw_family(cat, r.first, *r.family, f, period, mo, population_in(f, y), seed, vals);
                for (std::size_t e = r.first; e < r.last; ++e) elements.push_back(e);
            }
            auto planted = rh_register::plant_week(vals, fi, period, wm, seed);
            planted.merge(plant_surveillance_week(vals, fi, period, wm, seed));
            emit_values(w, cat, elements, vals, f, period, entry_day, seed, planted);
        }
    } else if (digits && period.size() == 4) {
        const int y = std::stoi(period);
        std::vector<std::vector<long>> vals(cat.elements.size());
        for (int fi : facilities_under(unit)) {
            const OrgUnit& f = t.units[fi];
            for (const auto& r : ranges) {
                if (r.family->frequency != Frequency::yearly || !has(r.family->dataset)) continue;
                if (r.family->dataset != "population") {
                    // A campaign report, entered after the distribution in
                    // December, by the points open then.
                    if (!open_in(f, y * 100 + 12) || !family_fits(*r.family, f)) continue;
                    draw_family(cat, r.first, *r.family, f, period, 12, population_in(f, y), seed, vals);
                    std::vector<std::size_t> elements;
                    for (std::size_t e = r.first; e < r.last; ++e) elements.push_back(e);
                    emit_values(w, cat, elements, vals, f, period, days_from_civil(y, 12, 1), seed, {});
                    continue;
                }
                for (std::size_t e = r.first; e < r.last; ++e) {
                    const Element& el = cat.elements[e];
                    const double v = population_in(f, y) * r.family->lines[el.line].rate / 1000.0;
                    value_row(w, el, period, f, cat.combos[el.combos[0]], std::to_string(static_cast<long>(v + 0.5)),
                              "lm_admin", timestamp(days_from_civil(y, 1, 15), 9 * 3600), false);
                }
            }
        }
    } else if (auto quarter = quarter_months(period)) {
        // The quarterly cohort reports, entered in the month after the
        // quarter by the centres open in its last month.
        const auto [first, last] = *quarter;
        const int after = next_month(last);
        std::vector<std::vector<long>> vals(cat.elements.size());
        for (int fi : facilities_under(unit)) {
            const OrgUnit& f = t.units[fi];
            if (!open_in(f, last)) continue;
            for (const auto& r : ranges) {
                if (r.family->frequency != Frequency::quarterly || !has(r.family->dataset) || !family_fits(*r.family, f) ||
                    !carried_in(*r.family, first))
                    continue;
                draw_family(cat, r.first, *r.family, f, period, first % 100, population_in(f, first / 100), seed, vals);
                std::vector<std::size_t> elements;
                for (std::size_t e = r.first; e < r.last; ++e) elements.push_back(e);
                emit_values(w, cat, elements, vals, f, period, days_from_civil(after / 100, after % 100, 5), seed, {});
            }
        }
    }
    return out;
}

std::string rates_answer(const std::vector<std::string>& items, const std::vector<std::string>& periods,
                         const std::vector<std::string>& orgunits, std::uint64_t seed) {
    const auto& t = tree();
    std::string out = "Data,Period,Organisation unit,Value\n";
    base::CsvWriter w(out, base::Quoting::minimal, "\n");
    std::vector<int> units;
    bool facilities = false;
    for (const auto& ou : orgunits) {
        if (ou == "LEVEL-5") facilities = true;
        else if (auto it = unit_index().find(ou); it != unit_index().end()) units.push_back(it->second);
    }
    std::vector<int> targets = units;
    if (facilities) {
        targets.clear();
        for (int u : units)
            for (int fi : facilities_under(u)) targets.push_back(fi);
    }
    for (const auto& item : items) {
        const auto dot = item.find('.');
        if (dot == std::string::npos) continue;
        const std::string uid = item.substr(0, dot), metric = item.substr(dot + 1);
        const std::string key(dataset_key(uid));
        const bool weekly_set = std::find(ref::WEEKLY_DATASETS.begin(), ref::WEEKLY_DATASETS.end(), uid) !=
                                ref::WEEKLY_DATASETS.end();
        for (const auto& pe : periods) {
            std::optional<std::string> week_month = core::periods::month_of_week(pe);
            const bool is_week = week_month.has_value();
            if (is_week != weekly_set) continue;
            const int month = is_week ? std::stoi(*week_month) : (pe.size() == 6 ? std::stoi(pe) : 0);
            if (!valid_month(month)) continue;
            for (int target : targets) {
                long actual = 0, timely = 0, expected_n = 0;
                for (int fi : facilities_under(target)) {
                    const OrgUnit& f = t.units[fi];
                    if (is_week) {
                        if (!open_in(f, month)) continue;
                        const long fa = weekly_reported(seed, f, pe, month) ? 1 : 0;
                        actual += fa;
                        timely += fa && on_time(seed, f, pe, uid) ? 1 : 0;
                    } else {
                        if (!expected(f, key, month)) continue;
                        const long fa = reported(seed, f, month, key) ? 1 : 0;
                        actual += fa;
                        timely += fa && on_time(seed, f, pe, key) ? 1 : 0;
                    }
                    ++expected_n;
                }
                if (expected_n == 0) continue;
                std::string value;
                if (metric == "REPORTING_RATE") value = rate_text(std::round(1000.0 * actual / expected_n) / 10);
                else if (metric == "REPORTING_RATE_ON_TIME") value = rate_text(std::round(1000.0 * timely / expected_n) / 10);
                else if (metric == "ACTUAL_REPORTS") value = std::to_string(actual);
                else if (metric == "ACTUAL_REPORTS_ON_TIME") value = std::to_string(timely);
                else if (metric == "EXPECTED_REPORTS") value = std::to_string(expected_n);
                else continue;
                w.row({item, pe, t.units[target].id, value});
            }
        }
    }
    return out;
}

std::string totals_answer(const std::vector<std::string>& elements, const std::vector<std::string>& periods,
                          const std::vector<std::string>& orgunits, bool by_combo, std::uint64_t seed) {
    const auto& cat = catalogue();
    const auto& t = tree();
    std::string out = by_combo ? "Data,Period,Organisation unit,Category option combo,Value\n"
                               : "Data,Period,Organisation unit,Value\n";
    std::unordered_map<std::string, std::size_t> by_uid;
    for (std::size_t i = 0; i < cat.elements.size(); ++i) by_uid.emplace(cat.elements[i].uid, i);
    // The elements asked for that the catalogue knows, in the order asked,
    // and the datasets whose district export carries them.
    std::vector<std::size_t> asked;
    std::vector<std::string> keys;
    for (const auto& uid : elements) {
        auto it = by_uid.find(uid);
        if (it == by_uid.end() || std::find(asked.begin(), asked.end(), it->second) != asked.end()) continue;
        asked.push_back(it->second);
        const std::string key(cat.elements[it->second].family->dataset);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    std::unordered_map<std::string, std::size_t> wanted;
    for (std::size_t k = 0; k < asked.size(); ++k) wanted.emplace(cat.elements[asked[k]].uid, k);
    std::unordered_map<std::string, std::size_t> combo_index;
    for (std::size_t c = 0; c < cat.combos.size(); ++c) combo_index.emplace(cat.combos[c].uid, c);
    base::CsvWriter w(out, base::Quoting::minimal, "\n");
    for (const auto& ou : orgunits) {
        auto found = unit_index().find(ou);
        if (found == unit_index().end() || t.units[found->second].level != 3) continue;
        const int district = t.units[found->second].district;
        for (const auto& pe : periods) {
            if (pe.size() != 6 || pe.find_first_not_of("0123456789") != std::string::npos) continue;
            const int month = std::stoi(pe);
            if (!valid_month(month) || keys.empty()) continue;
            const std::string text = district_month(district, month, seed, keys).text;
            // Live rows with a number, a row repeated for the same key once.
            std::set<std::string> seen;
            std::vector<std::map<std::size_t, long>> sums(asked.size());
            base::CsvReader r(text);
            r.next();  // the header
            while (r.next()) {
                if (r.size() < 11 || r[10] == "true" || r[5].empty()) continue;
                auto e = wanted.find(std::string(r[0]));
                auto c = combo_index.find(std::string(r[3]));
                if (e == wanted.end() || c == combo_index.end() ||
                    !seen.insert(std::string(r[0]) + ',' + std::string(r[2]) + ',' + std::string(r[3])).second)
                    continue;
                sums[e->second][by_combo ? c->second : 0] += std::stol(std::string(r[5]));
            }
            for (std::size_t k = 0; k < asked.size(); ++k)
                for (const auto& [combo, value] : sums[k]) {
                    w.field(cat.elements[asked[k]].uid).field(pe).field(ou);
                    if (by_combo) w.field(cat.combos[combo].uid);
                    w.field(std::to_string(value));
                    w.end_row();
                }
        }
    }
    w.flush();
    return out;
}

namespace {

// What the server says of an element beyond the shipped catalogue: DHIS2
// keeps no typed zero of the delivery and surgery lines (zeroIsSignificant
// false), every other element keeps its zeros.
bool zero_is_significant(const Element& el) {
    return !(el.family && (el.family->key == "rma_delivery" || el.family->key == "rma_surgery"));
}

// The organisation-unit groups of a facility: its type, and for hospitals
// the theatre group.
std::vector<std::pair<std::string, std::string>> facility_groups(const OrgUnit& f) {
    switch (f.kind) {
        case FacilityKind::integrated: return {{"gpIntegHC01", "Integrated Health Centre"}};
        case FacilityKind::centre: return {{"gpHealthC01", "Health Centre"}};
        case FacilityKind::hospital: return {{"gpHospital1", "Hospital"}, {"gpTheatre01", "Operating theatre"}};
        case FacilityKind::medical_centre: return {{"gpMedCentr1", "Medical Centre"}};
        case FacilityKind::confessional: return {{"gpConfess01", "Confessional facility"}};
        case FacilityKind::private_clinic: return {{"gpPrivate01", "Private clinic"}};
    }
    return {};
}

}  // namespace

std::string elements_answer(const std::vector<std::string>& ids) {
    const auto& cat = catalogue();
    std::unordered_map<std::string, std::size_t> by_uid;
    for (std::size_t i = 0; i < cat.elements.size(); ++i) by_uid.emplace(cat.elements[i].uid, i);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& id : ids) {
        auto it = by_uid.find(id);
        if (it == by_uid.end()) continue;
        const Element& el = cat.elements[it->second];
        list.push_back({{"id", el.uid}, {"name", el.name}, {"zeroIsSignificant", zero_is_significant(el)},
                        {"aggregationType", "SUM"}, {"valueType", "INTEGER_ZERO_OR_POSITIVE"}});
    }
    return nlohmann::ordered_json{{"dataElements", list}}.dump();
}

std::string facilities_answer() {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& f : tree().units) {
        if (f.level != 5) continue;
        nlohmann::ordered_json groups = nlohmann::ordered_json::array();
        for (const auto& [id, name] : facility_groups(f)) groups.push_back({{"id", id}, {"name", name}});
        list.push_back({{"id", f.id}, {"name", f.name}, {"level", 5}, {"organisationUnitGroups", groups}});
    }
    return nlohmann::ordered_json{{"organisationUnits", list}}.dump();
}

}  // namespace corvane::sample
