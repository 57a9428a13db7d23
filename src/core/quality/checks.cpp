/*
 * Checks reported counts for consistency and collects the results in a Review. run_rules reads
 * each JSON rule, finds the series it names and passes them to the function for its kind, while
 * outliers runs without rules and tests each facility against its own earlier months. A check
 * either adds findings, with an English text, a French text and JSON figures, or records through
 * skip why it could not be run. A check that ran and found nothing leaves no entry. Units are
 * visited in name order, so findings do not depend on the order in which values were stored.
 */
#include "core/quality/checks.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

#include "base/error.hpp"
#include "base/json_write.hpp"
#include "base/stats.hpp"
#include "base/text_forms.hpp"
#include "core/i18n.hpp"
#include "core/periods.hpp"

namespace corvane::core::quality::checks {

using base::ValueError;
using i18n::fr_num;
using i18n::fr_pct;

// ---- Findings and review ---------------------------------------------------

const std::string& Finding::describe(std::string_view lang) const {
    // Anything that does not begin with "fr" gets the English text, so "fr-CA" reads French and an
    // unknown language reads English. The reference belongs to the finding.
    return lang.starts_with("fr") ? what_fr : what_en;
}

std::vector<const Finding*> Review::of_severity(std::initializer_list<std::string_view> severities) const {
    // The pointers refer to the review's own findings and keep their order. They must not outlive
    // the review or be kept while findings are added, since growth can move the elements.
    std::vector<const Finding*> out;
    for (const auto& f : findings)
        if (std::find(severities.begin(), severities.end(), f.severity) != severities.end()) out.push_back(&f);
    return out;
}

std::vector<std::pair<std::string, std::vector<const Finding*>>> Review::by_unit() const {
    std::vector<std::pair<std::string, std::vector<const Finding*>>> groups;
    // Maps a unit to its position in groups, so each finding joins its group without a scan. The
    // positions hold only until the sort below, after which the map is no longer consulted.
    std::map<std::string, std::size_t, std::less<>> index;
    for (const auto& f : findings) {
        // emplace changes nothing when the unit is already known. The size passed in is the
        // position a new group is about to take, so it has to be read before the push_back.
        auto [it, fresh] = index.emplace(f.unit, groups.size());
        if (fresh) groups.push_back({f.unit, {}});
        groups[it->second].second.push_back(&f);
    }
    // Largest group first. The sort is stable, so units with equally many findings stay in the
    // order they first appeared: groups of 1, 3 and 1 come out as the second, the first, the
    // third.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    return groups;
}

const base::OrderedMap<double>& unit_values(const Series& series, std::string_view level) {
    // Any level other than these two, a misspelt one included, reads the district values. The
    // reference is to the series' own map, so the series must outlive it.
    if (level == "facility") return series.by_facility;
    if (level == "area") return series.by_area;
    return series.by_district;
}

namespace {

// ---- Number writing --------------------------------------------------------

// ",.0f": whole, thousands grouped with commas.
std::string en_whole(double x) { return base::group_digits(base::format_fixed(x, 0)); }
std::string fixed(double x, int decimals) { return base::format_fixed(x, decimals); }
std::string fr(double x, int decimals) { return fr_num(x, decimals); }
// One number written both ways from one rounding: English whole numbers
// grouped with commas and decimals ungrouped with a point; French through
// the grouping of fr_num (narrow no-break spaces, a decimal comma).
struct Both {
    std::string en, fr;
};
// Digits grouped by threes counted from the right.
void append_grouped(std::string& out, std::string_view digits, std::string_view separator) {
    // A separator goes before a digit when the number of digits left is a multiple of three. For
    // 12345 that happens at i = 2, with three digits left, giving 12,345; i > 0 prevents a leading
    // separator for 123456.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.append(separator);
        out.push_back(digits[i]);
    }
}
Both whole_both(double x) {
    // Most figures are counts: a whole number is written from its digits,
    // with nothing to round (the outlier test writes one or two per finding).
    if (x == std::floor(x) && std::fabs(x) < 0x1p52) {
        // Values here are below 2 to the 52nd, at most 16 digits, so the buffer is large enough
        // and the conversion to an integer is exact.
        char digits[24];
        const auto whole = static_cast<std::int64_t>(std::fabs(x));
        const auto end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
        const std::string_view d(digits, static_cast<std::size_t>(end - digits));
        Both out;
        // The digits were taken from the absolute value, so the sign is put back here, ahead of
        // the grouping, where it cannot be counted as a digit. signbit also gives negative zero
        // its minus.
        if (std::signbit(x)) out.en = out.fr = "-";
        append_grouped(out.en, d, ",");
        append_grouped(out.fr, d, i18n::NNBSP);
        return out;
    }
    // Fractions, very large values, infinities and NaN come here. Both languages are grouped from
    // one rounded text, so they cannot disagree on the last digit.
    const std::string digits = base::format_fixed(x, 0);
    return {base::group_digits(digits), base::group_digits(digits, i18n::NNBSP)};
}
Both decimal_both(double x, int decimals) {
    Both out{base::format_fixed(x, decimals), ""};
    // Below a thousand there is nothing to group: only the decimal point
    // differs.
    const std::size_t point = out.en.find('.');
    // For 3.4 the point is at position 1 and French only swaps it, giving 3,4. For 1234.5 it is at
    // position 4, so the text goes on to be grouped. A text without a point, as with zero
    // decimals, also takes the longer path.
    if (point != std::string::npos && point <= 3 && out.en[0] != '-') {
        out.fr = out.en;
        out.fr[point] = ',';
        return out;
    }
    out.fr = base::group_digits(out.en, i18n::NNBSP);
    std::replace(out.fr.begin(), out.fr.end(), '.', ',');
    return out;
}

// Joins pieces into one text with a single allocation.
std::string join(std::initializer_list<std::string_view> pieces) {
    std::size_t n = 0;
    for (auto p : pieces) n += p.size();
    std::string out;
    out.reserve(n);
    for (auto p : pieces) out += p;
    return out;
}

// Rounded to `decimals` places on the exact value, ties to even.
double rounded(double x, int decimals) { return base::round_half_even(x, decimals); }

// The entries in code-point order of their keys (UTF-8 byte order), into
// `out`. Entries mostly come in order already, and are then not sorted.
template <class V>
void sorted_entries(const base::OrderedMap<V>& map, std::vector<const typename base::OrderedMap<V>::value_type*>& out) {
    // Clearing first lets a caller reuse one vector across many maps without allocating again. The
    // result holds pointers into the map, which must stay unchanged while they are used.
    out.clear();
    out.reserve(map.size());
    for (const auto& entry : map) out.push_back(&entry);
    // std::string compares its characters as unsigned bytes, which is what makes this code-point
    // order for UTF-8 names with accents.
    auto by_key = [](const auto* a, const auto* b) { return a->first < b->first; };
    if (!std::is_sorted(out.begin(), out.end(), by_key)) std::sort(out.begin(), out.end(), by_key);
}
template <class V>
std::vector<const typename base::OrderedMap<V>::value_type*> sorted_entries(const base::OrderedMap<V>& map) {
    std::vector<const typename base::OrderedMap<V>::value_type*> out;
    sorted_entries(map, out);
    return out;
}

std::optional<double> get(const base::OrderedMap<double>& map, std::string_view key) {
    // Keeps a unit that reported nothing apart from one that reported zero; the checks treat the
    // two differently.
    const double* v = map.find(key);
    return v ? std::optional<double>(*v) : std::nullopt;
}

const MonthValues& months_of(const FacilityMonths* map, std::string_view facility) {
    // A missing map and a missing facility both read as a facility without months, so callers can
    // loop over the result without testing. The empty value is static because a reference to it is
    // returned.
    static const MonthValues none;
    if (map == nullptr) return none;
    const MonthValues* m = map->find(facility);
    return m ? *m : none;
}

// ---- Rule entry keys -------------------------------------------------------

const nlohmann::ordered_json* member(const Rule& rule, std::string_view key) {
    // A rule that is not an object is treated as having no keys, so the complaint comes from
    // rule_id as a missing id. A key that is present with a null value still gives a pointer, and
    // each reader below decides what null means.
    if (!rule.is_object()) return nullptr;
    auto it = rule.find(key);
    return it == rule.end() ? nullptr : &*it;
}

std::string rule_id(const Rule& rule) {
    const auto* v = member(rule, "id");
    // The id names the check in every entry a rule produces, so a rule without one is an error and
    // not a skipped check. The message carries the whole rule, as there is no id to point to it
    // by.
    if (v == nullptr) throw ValueError("A rule entry has no 'id' key: " + base::json_line(rule, false));
    if (!v->is_string()) throw ValueError("Rule entry 'id' must be a text, not " + base::json_line(*v, false));
    return v->get<std::string>();
}

[[noreturn]] void wrong_type(const Rule& rule, std::string_view key, std::string_view wanted) {
    std::string id = "?";
    // The id is read leniently here, not through rule_id: a bad id would otherwise raise its own
    // error and hide the one being reported.
    if (const auto* v = member(rule, "id"); v != nullptr) id = v->is_string() ? v->get<std::string>() : v->dump();
    // The value under key is dereferenced without a test, so call this only for a key already
    // found in the rule.
    throw ValueError("Rule " + base::quote_text(id) + ": key '" + std::string(key) + "' must be " + std::string(wanted) +
                     ", not " + base::json_line(*member(rule, key), false) + ".");
}

// A text key; nullopt when missing or null.
std::optional<std::string> text_key(const Rule& rule, std::string_view key) {
    const auto* v = member(rule, key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    if (!v->is_string()) wrong_type(rule, key, "a text");
    return v->get<std::string>();
}

double number_key(const Rule& rule, std::string_view key, double fallback) {
    const auto* v = member(rule, key);
    // The fallback stands in for an absent key only. An explicit null is present and not a number,
    // so it raises an error, unlike in text_key and whole_key.
    if (v == nullptr) return fallback;
    if (!v->is_number()) wrong_type(rule, key, "a number");
    return v->get<double>();
}

// min_months: a whole number, or nullopt.
std::optional<long long> whole_key(const Rule& rule, std::string_view key) {
    const auto* v = member(rule, key);
    if (v == nullptr || v->is_null()) return std::nullopt;
    if (v->is_number_integer()) return v->get<long long>();
    // A whole number written as a decimal is accepted: 3.0 gives 3, while 2.5 falls through to the
    // error. wrong_type does not return, which is why the function can end without a value.
    if (v->is_number_float() && std::nearbyint(v->get<double>()) == v->get<double>())
        return static_cast<long long>(v->get<double>());
    wrong_type(rule, key, "a whole number");
}

std::vector<std::optional<std::string>> text_list_key(const Rule& rule, std::string_view key) {
    std::vector<std::optional<std::string>> out;
    const auto* v = member(rule, key);
    if (v == nullptr || v->is_null()) return out;
    if (!v->is_array()) wrong_type(rule, key, "a list of indicator keys");
    for (const auto& item : *v) {
        // A null item keeps its place as nullopt. lookup then finds no series for it, and the rule
        // is reported as naming an undefined indicator instead of being run with one part fewer.
        if (item.is_null()) out.push_back(std::nullopt);
        else if (item.is_string()) out.push_back(item.get<std::string>());
        else wrong_type(rule, key, "a list of indicator keys");
    }
    return out;
}

// What each check needs to name itself: the id for the entry's check field and one label for each
// language.
struct Labels {
    std::string id, en, fr;
};

Labels labels_of(const Rule& rule) {
    Labels l;
    // The id is read first because it is both required and the fallback for either label. A label
    // that is missing or null shows the id; a label of another type raises an error.
    l.id = rule_id(rule);
    l.en = text_key(rule, "label_en").value_or(l.id);
    l.fr = text_key(rule, "label_fr").value_or(l.id);
    return l;
}

const Series* lookup(const SeriesMap* map, const std::optional<std::string>& key) {
    // No map, no key and an unknown key all give nullptr, so callers need one test for the three.
    // The series stays owned by the map.
    if (map == nullptr || !key) return nullptr;
    return map->find(*key);
}

// ---- Shared pieces of the texts --------------------------------------------

struct Direction {
    // French carries the preposition with the direction, since its sentences go on directly with
    // the possessive, as in "au-dessus de sa propre moyenne"; English needs none.
    const char* en;
    const char* fr;
};
Direction direction(double value, double mean) {
    return value > mean ? Direction{"above", "au-dessus de"} : Direction{"below", "en dessous de"};
}

}  // namespace

// ---- Outlier test ----------------------------------------------------------

namespace {

// Where a month stands among the period's months. Every stored month of
// every facility is placed, so the usual period (consecutive months) places
// a month by arithmetic, and a month outside the period's range is turned
// away by two comparisons; any other list of months is scanned.
class PeriodMonths {
public:
    explicit PeriodMonths(const std::vector<std::string>& months) {
        for (const auto& m : months) {
            const int n = periods::six_digits(m);
            // The number is stored even when it is -1, so positions in numbers_ keep matching
            // positions in the caller's list of months.
            numbers_.push_back(n);
            // Unreadable months stay out of the range. lowest_ is therefore never -1, which the
            // first test in the lookup relies on.
            if (n < 0) continue;
            lowest_ = std::min(lowest_, n);
            highest_ = std::max(highest_, n);
        }
        // Holds only if every month is valid and each follows the one before. An empty period is
        // not consecutive, so numbers_[0] is not read for it.
        consecutive_ = !numbers_.empty();
        for (std::size_t i = 0; i < numbers_.size() && consecutive_; ++i)
            consecutive_ = numbers_[i] >= 0 && numbers_[i] % 100 >= 1 && numbers_[i] % 100 <= 12 &&
                           (i == 0 || ordinal(numbers_[i]) == ordinal(numbers_[i - 1]) + 1);
    }
    // The position, or -1.
    int operator()(std::string_view month) const {
        const int n = periods::six_digits(month);
        // A text that is not six digits gives -1, which is below any lowest_ and is turned away
        // here. With an empty period lowest_ is the largest int, so every month is outside.
        if (n < lowest_ || n > highest_) return -1;
        if (consecutive_) {
            // The distance in months from the first one is the position: in a period starting at
            // 202311, 202401 has position 2.
            const int at = ordinal(n) - ordinal(numbers_[0]);
            // Comparing the number itself turns away impossible months. 202400 has the same
            // ordinal as 202312 and would otherwise be taken for it in a period that runs into
            // 2024.
            return at >= 0 && at < static_cast<int>(numbers_.size()) && numbers_[static_cast<std::size_t>(at)] == n ? at : -1;
        }
        // For a list with gaps, in another order or with unreadable months. If a month is listed
        // twice, the first position is returned.
        for (std::size_t i = 0; i < numbers_.size(); ++i)
            if (numbers_[i] == n) return static_cast<int>(i);
        return -1;
    }

private:
    // Counts months so that neighbours differ by one across a year's end: 202312 gives 24288 and
    // 202401 gives 24289.
    static int ordinal(int month) { return month / 100 * 12 + month % 100; }
    std::vector<int> numbers_;  // -1 for a text that is not six digits
    int lowest_ = std::numeric_limits<int>::max(), highest_ = -1;
    bool consecutive_ = false;
};

// The months of each facility of a series in another window's map, asked in
// the series' order. Two windows of one indicator are read from one element
// in org-unit order, so the entry after the last one found is nearly always
// the one asked for: its name is compared, and only a different name is
// looked up (hashing every name cost a third of the outlier test).
class InStep {
public:
    explicit InStep(const FacilityMonths& map) : map_(map) {}
    // The entry find would try next, some places ahead; nullptr past the end.
    const MonthValues* ahead(std::size_t places) const {
        return next_ + places < map_.size() ? &map_[next_ + places].second : nullptr;
    }
    const MonthValues* find(const std::string& facility) {
        // The guess only saves time: position gives the same entry when the name at next_ is a
        // different one, so the answer does not depend on the order of the two maps.
        const std::size_t at =
            next_ < map_.size() && map_[next_].first == facility ? next_ : map_.position(facility);
        // After a miss next_ stays where it was, so one facility absent from the other window does
        // not put the following ones out of step.
        if (at == map_.size()) return nullptr;
        next_ = at + 1;
        return &map_[at].second;
    }

private:
    // Only a reference is held: the map must outlive this object and must not change while it is
    // in use.
    const FacilityMonths& map_;
    std::size_t next_ = 0;
};

// Asks for a facility's months to be brought into the cache before they are
// read. Each facility's months are one allocation of their own, so reading
// them one facility after another waits on memory at every facility; asked
// a few facilities ahead, the wait overlaps the work on the ones between.
void read_ahead(const MonthValues* months) {
    // The test for empty has to come first, because the address of element 0 is taken below.
    if (months == nullptr || months->empty()) return;
    const char* at = reinterpret_cast<const char*>(&(*months)[0]);
    const char* end = reinterpret_cast<const char*>(&(*months)[0] + months->size());
    // One request for each 64 bytes of the entries. A prefetch is only a hint, so leaving it out
    // would change the speed and not the result.
    for (; at < end; at += 64) __builtin_prefetch(at);
}

// The first eight bytes of a name as a number that orders as the bytes do
// (shorter names padded with zeros): most names differ there, so sorting
// compares numbers, and whole names only on a tie.
std::uint64_t order_prefix(std::string_view name) {
    // "AB" becomes 0x4142000000000000. The cast to unsigned char matters for accented names: a
    // negative char would be widened with ones and overwrite the bytes already placed.
    std::uint64_t out = 0;
    for (std::size_t i = 0; i < 8; ++i)
        out = out << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return out;
}

}  // namespace

namespace {

// The values of one series far from their facility's baseline, facility by
// facility in name order.
struct Scored {
    // One value that stood out. The score is its distance from the mean in standard deviations,
    // and 0 where the baseline is flat and no such distance exists.
    struct Far {
        std::size_t month;  // position in the period
        double value, score;
    };
    // A facility with at least one far value. It refers to far by the half-open range first to
    // end, by position and not by pointer, because far grows during scoring; the ranges also stay
    // valid when the facilities are sorted.
    struct Facility {
        std::uint64_t prefix;    // order_prefix of its name
        std::size_t at;          // position in series.facility_months
        std::size_t first, end;  // its far values
        double mean, deviation;
        long long baseline_months;
    };
    std::vector<Far> far;
    std::vector<Facility> flagged;
    // Facilities with enough baseline months, whether or not a value stood out. write needs it to
    // tell "nothing found" from "nothing could be tested".
    int tested = 0;
};

// First every facility is scored in the order the series holds them (the
// order their months were stored in, so memory is read ahead), keeping only
// the values found far from their mean; then the facilities with any are
// put in name order.
Scored score(const Series& series, const std::vector<std::string>& period, const FacilityMonths& history) {
    Scored out;
    auto& [far, flagged, tested] = out;
    const PeriodMonths position(period);
    const std::size_t months = period.size();
    std::vector<double> baseline;
    // One slot for each month of the period, reused for every facility. An empty slot means the
    // month was not reported, which is not the same as zero.
    std::vector<std::optional<double>> values(months);
    const auto& facilities = series.facility_months;
    InStep past(history);
    for (std::size_t at_facility = 0; at_facility < facilities.size(); ++at_facility) {
        constexpr std::size_t AHEAD = 4;
        // Both windows are asked for the same number of facilities ahead. The second request is a
        // guess from the last match, and a wrong guess merely fetches months that are not needed.
        if (at_facility + AHEAD < facilities.size()) read_ahead(&facilities[at_facility + AHEAD].second);
        read_ahead(past.ahead(AHEAD));
        const auto& [facility, current] = facilities[at_facility];
        const MonthValues* before = past.find(facility);
        // A facility absent from the history, or with too few months below, is left out without an
        // entry of its own; only the lack of any tested facility is reported, by write.
        if (before == nullptr) continue;
        baseline.clear();
        // Months of the period are dropped from the baseline. When the two windows overlap, a
        // value is thus not measured against a mean that it helped to form.
        for (const auto& [month, value] : *before)
            if (position(month) < 0) baseline.push_back(value);
        if (baseline.size() < static_cast<std::size_t>(MIN_HISTORY)) continue;
        ++tested;
        // Without this reset, a month that this facility did not report would keep the value of
        // the facility before it.
        std::fill(values.begin(), values.end(), std::nullopt);
        // Values are placed by month, so they are examined in the order of the period however they
        // were stored. Months outside the period are ignored.
        for (const auto& [month, value] : current)
            if (const int at = position(month); at >= 0) values[static_cast<std::size_t>(at)] = value;
        const auto [mean, deviation] = base::mean_pstdev(baseline);
        const std::size_t first = far.size();
        for (std::size_t i = 0; i < months; ++i) {
            const auto value = values[i];
            if (!value) continue;
            // A deviation of zero cannot be divided by, so a flat baseline has its own rule: any
            // value other than the mean stands out.
            const bool flat = deviation == 0.0;
            const double score = flat ? 0.0 : std::fabs(*value - mean) / deviation;
            // With a mean of 20 and a deviation of 5, a value of 40 has the score 4, as has a
            // value of 0, since the distance counts in both directions. A score equal to
            // MODERATE_SD is kept.
            if (flat ? *value == mean : score < MODERATE_SD) continue;
            far.push_back({i, *value, score});
        }
        // Only facilities that added values are recorded, so every range in flagged has at least
        // one entry.
        if (far.size() > first)
            flagged.push_back({order_prefix(facility), at_facility, first, far.size(), mean, deviation,
                               static_cast<long long>(baseline.size())});
    }
    // Names are keys of one map, so no two are equal.
    std::sort(flagged.begin(), flagged.end(), [&](const Scored::Facility& a, const Scored::Facility& b) {
        // The prefix orders names as their bytes do, so differing prefixes settle the order. Equal
        // prefixes mean names that agree in their first eight bytes, and then the full names
        // decide.
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return facilities[a.at].first < facilities[b.at].first;
    });
    return out;
}

// The findings of the far values, then the test's not-assessed entry when
// no facility had a baseline.
void write(const Scored& scored, const Series& series, const std::vector<std::string>& months, Review& review,
           std::string_view label_en, std::string_view label_fr) {
    // An empty label argument means the indicator's own label, decided for each language
    // separately.
    const std::string en = label_en.empty() ? series.indicator.label_en : std::string(label_en);
    const std::string frl = label_fr.empty() ? series.indicator.label_fr : std::string(label_fr);
    const auto& facilities = series.facility_months;
    const auto& [far, flagged, tested] = scored;
    using namespace std::string_view_literals;
    // Follows flagged, which is in name order, and within a facility the months of the period.
    // This fixes the order of the findings in the review.
    for (const Scored::Facility& facility : flagged) {
        // What every finding of the facility shares: its baseline.
        const double mean = facility.mean;
        const bool flat = facility.deviation == 0.0;
        const std::string count = std::to_string(facility.baseline_months);
        const Both m = whole_both(mean);
        // Rounded once for the facility and used for the figures only; the scores were computed
        // from the unrounded mean and deviation.
        const double mean_1 = rounded(mean, 1), sd_1 = rounded(facility.deviation, 1);
        const std::string& name = facilities[facility.at].first;
        for (std::size_t k = facility.first; k < facility.end; ++k) {
            const Scored::Far& x = far[k];
            const double value = x.value;
            // Made in place; every key is new, so the figures are appended
            // without a look-up.
            Finding& f = review.findings.emplace_back();
            f.dimension.assign("consistency"sv);
            f.unit.assign(name);
            f.unit_level.assign("facility"sv);
            f.period.emplace(months[x.month]);
            // The pointer is used without a test, so a new Finding has to start with values as a
            // JSON object, not as null.
            auto& figures = *f.values.get_ptr<nlohmann::ordered_json::object_t*>();
            figures.reserve(flat ? 3 : 5);
            // Appends past the object's own insertion, which would first search for the key.
            // Nothing catches a repeated key here, so each one may be put only once per finding.
            auto put = [&figures](const char* key, auto figure) { figures.Container::emplace_back(key, figure); };
            const Both v = whole_both(value);
            if (flat) {
                f.check.assign("outlier_flat_baseline"sv);
                f.severity.assign("moderate"sv);
                f.what_en = join({en, ": ", v.en, " in a facility that reported ", m.en, " in every one of the ", count,
                                  " preceding months."});
                f.what_fr = join({frl, " : ", v.fr, " dans une formation ayant déclaré ", m.fr, " chacun des ", count,
                                  " mois précédents."});
                // A flat baseline gives three figures, without sd and score, which have no meaning
                // there. The mean is left unrounded, as it is the very value the facility kept
                // reporting.
                put("value", value);
                put("mean", mean);
                put("baseline_months", facility.baseline_months);
            } else {
                f.check.assign("outlier"sv);
                // A score equal to EXTREME_SD already counts as extreme. Values below MODERATE_SD
                // were dropped in score, so moderate is all that remains.
                f.severity.assign(x.score >= EXTREME_SD ? "extreme"sv : "moderate"sv);
                const Direction d = direction(value, mean);
                const Both sc = decimal_both(x.score, 1);
                f.what_en = join({en, ": ", v.en, ", ", sc.en, " standard deviations ", d.en,
                                  " this facility's own mean of ", m.en, " over ", count, " months."});
                f.what_fr = join({frl, " : ", v.fr, ", soit ", sc.fr, " écarts-types ", d.fr, " sa propre moyenne de ",
                                  m.fr, " sur ", count, " mois."});
                put("value", value);
                put("mean", mean_1);
                put("sd", sd_1);
                put("score", rounded(x.score, 2));
                put("baseline_months", facility.baseline_months);
            }
        }
    }
    // Zero tested facilities is reported as a check not made, because silence would read as a
    // clean result. Tested facilities without far values leave no entry.
    if (tested == 0) {
        const std::string min = std::to_string(MIN_HISTORY);
        review.skip("outlier",
                    en + ": no facility has " + min +
                        " baseline months in the store, so no value could be tested against its own history.",
                    frl + " : aucune formation ne dispose de " + min + " mois de référence, aucun test n'a pu être effectué.");
    }
}

}  // namespace

void outliers(const Series& series, const std::vector<std::string>& months, const FacilityMonths& history,
              Review& review, std::string_view label_en, std::string_view label_fr) {
    // The review grows as findings come: reserving for each series' findings
    // beforehand, or for all series' at once, measured no faster (a fresh
    // reservation is fresh memory to fault in).
    write(score(series, months, history), series, months, review, label_en, label_fr);
}

void outliers(const SeriesMap& series, const std::vector<std::string>& months, const SeriesMap& history,
              Review& review) {
    // A series with no counterpart in the history is passed over with neither a finding nor a skip
    // entry. The labels are left to their defaults.
    for (const auto& [key, s] : series)
        if (const Series* h = history.find(key)) outliers(s, months, h->facility_months, review);
}

// ---- Own-baseline ratio ----------------------------------------------------

void own_baseline(const Rule& rule, const Series& top, const Series& bottom, const Series* top_history,
                  const Series* bottom_history, Review& review) {
    // Compares each facility's ratio for the period with the mean and spread of its own monthly
    // ratios. Every month of the history counts, since the function is not told the period; score,
    // by contrast, removes the period's months itself.
    const Labels l = labels_of(rule);
    const std::string min = std::to_string(MIN_HISTORY);
    // Either side missing means that no past ratio can be formed for any facility, so one entry
    // covers them all.
    if (top_history == nullptr || bottom_history == nullptr) {
        review.skip(l.id, l.en + ": no baseline months in the store.", l.fr + " : aucun mois de référence disponible.");
        return;
    }
    int tested = 0, short_of = 0;
    std::vector<double> history;
    std::vector<const MonthValues::value_type*> in_order;
    for (const auto* entry : sorted_entries(top.by_facility)) {
        const std::string& facility = entry->first;
        const double value = entry->second;
        const auto base = get(bottom.by_facility, facility);
        // A denominator that is absent or zero gives no ratio. Such a facility counts neither as
        // tested nor as short of history.
        if (!base || *base == 0.0) continue;
        const MonthValues& tops = months_of(&top_history->facility_months, facility);
        const MonthValues& bottoms = months_of(&bottom_history->facility_months, facility);
        history.clear();
        // Fills the shared vector again for this facility, so the ratios are gathered in month
        // order.
        sorted_entries(tops, in_order);
        for (std::size_t i = 0; i < in_order.size(); ++i) {
            const auto& [month, top_value] = *in_order[i];
            // The two sides' months mostly come in the same order.
            const double* b = i < bottoms.size() && bottoms[i].first == month ? &bottoms[i].second : bottoms.find(month);
            // A month needs both sides and a denominator other than zero. Twelve months of
            // numerators with four usable denominators are therefore a history of four.
            if (b == nullptr || *b == 0.0) continue;
            history.push_back(top_value / *b);
        }
        if (history.size() < static_cast<std::size_t>(MIN_HISTORY)) {
            // Counted only for facilities that do have a ratio in the period, so the number given
            // at the end is of those that could have been assessed with a longer history.
            ++short_of;
            continue;
        }
        ++tested;
        const double found = value / *base;
        const auto [mean, deviation] = base::mean_pstdev(history);
        // Filled by position: dimension, check, unit, level, severity, the English and French
        // texts, figures, period. A change in the order of Finding's members has to be followed at
        // each of these initialisers.
        Finding f{"ratio", l.id, facility, "facility", "moderate", "", "", nlohmann::ordered_json::object(), std::nullopt};
        f.values["ratio"] = rounded(found, 3);
        f.values["numerator"] = value;
        f.values["denominator"] = *base;
        f.values["usual"] = rounded(mean, 3);
        f.values["sd"] = rounded(deviation, 3);
        f.values["baseline_months"] = static_cast<long long>(history.size());
        std::string score_en, score_fr;
        if (deviation == 0.0) {
            // With no spread there is no score, so the distance is held against a share of the
            // mean instead. The lower bound of 1e-09 keeps that allowance above zero when the mean
            // is zero. Such a finding stays moderate and has no score figure.
            if (std::fabs(found - mean) <= DEFAULT_TOLERANCE * std::max(std::fabs(mean), 1e-09)) continue;
        } else {
            const double score = std::fabs(found - mean) / deviation;
            if (score < MODERATE_SD) continue;
            f.severity = score >= EXTREME_SD ? "extreme" : "moderate";
            f.values["score"] = rounded(score, 2);
            // Stays blank for a flat history, so the sentence below simply ends after the number
            // of months.
            score_en = ", " + fixed(score, 1) + " standard deviations away";
            score_fr = ", soit " + fr(score, 1) + " écarts-types";
        }
        const Direction d = direction(found, mean);
        const std::string months = std::to_string(history.size());
        f.what_en = l.en + ": " + fixed(found, 2) + " (" + en_whole(value) + " against " + en_whole(*base) + "), " + d.en +
                    " this facility's usual " + fixed(mean, 2) + " over " + months + " months" + score_en + ".";
        f.what_fr = l.fr + " : " + fr(found, 2) + " (" + fr(value, 0) + " contre " + fr(*base, 0) + "), " + d.fr +
                    " sa valeur habituelle de " + fr(mean, 2) + " sur " + months + " mois" + score_fr + ".";
        review.add(std::move(f));
    }
    // At most one of the two entries is written: a general one when nobody could be tested,
    // otherwise the number left out. The second can stand beside findings.
    if (tested == 0) {
        review.skip(l.id,
                    l.en + ": no facility has " + min +
                        " baseline months with both sides reported, so none could be compared with itself.",
                    l.fr + " : aucune formation ne dispose de " + min + " mois de référence avec les deux termes rapportés.");
    } else if (short_of > 0) {
        const std::string n = std::to_string(short_of);
        review.skip(l.id,
                    l.en + ": " + n + " facilities have fewer than " + min +
                        " baseline months with both sides reported and were not assessed.",
                    l.fr + " : " + n + " formations ont moins de " + min +
                        " mois de référence avec les deux termes rapportés et n'ont pas été évaluées.");
    }
}

// ---- Never reported --------------------------------------------------------

void never_reported(const Rule& rule, const Series& subject, const Series& against, Review& review,
                    std::string_view scope_label) {
    // Looks at totals for the whole scope, not unit by unit: something is expected to have been
    // recorded because the activity it goes with was.
    const Labels l = labels_of(rule);
    const auto activity = against.total();
    // Without activity an empty subject proves nothing, so the rule is recorded as not run.
    if (!activity || *activity == 0.0) {
        review.skip(l.id, l.en + ": the activity it is measured against was not reported.",
                    l.fr + " : l'activité de référence n'a pas été rapportée.");
        return;
    }
    const auto recorded = subject.total();
    // Any amount above zero passes without an entry, however small it is beside the activity.
    if (recorded && *recorded > 0.0) return;
    // Separates a total that is absent from one that adds up to zero. The texts say which it was,
    // and the recorded figure is null in the first case and the number in the second.
    const bool never = !recorded;
    Finding f{"consistency", l.id, scope_label.empty() ? "scope" : std::string(scope_label), "scope", "moderate",
              "", "", nlohmann::ordered_json::object(), std::nullopt};
    f.what_en = l.en + ": " + (never ? "never recorded" : "recorded as zero throughout") + ", against " +
                en_whole(*activity) + " recorded in the activity it is measured against.";
    f.what_fr = l.fr + " : " + (never ? "jamais enregistré" : "enregistré à zéro sur toute la période") + ", contre " +
                fr(*activity, 0) + " enregistrés pour l'activité de référence.";
    f.values["recorded"] = recorded ? nlohmann::ordered_json(*recorded) : nlohmann::ordered_json();
    f.values["activity"] = *activity;
    review.add(std::move(f));
}

// ---- Stuck at a limit ------------------------------------------------------

void stuck_at_limit(const Rule& rule, const Series& top, const Series& bottom, const Series* top_history,
                    const Series* bottom_history, const std::vector<std::string>& months, Review& review) {
    // Looks for a numerator that is exactly none or all of its denominator month after month.
    // History and period are read as one line of months, so a run may begin long before the period
    // but must still be going on in it.
    const Labels l = labels_of(rule);
    const std::set<std::string, std::less<>> period(months.begin(), months.end());
    // The series own the names for the whole call.
    std::set<std::string_view> facilities;
    // Facilities from either side are taken. One that occurs only in the history is not visited,
    // as it can have no month in the period from this series.
    for (const auto& [name, m] : top.facility_months) facilities.insert(name);
    for (const auto& [name, m] : bottom.facility_months) facilities.insert(name);
    int assessed = 0;
    // A facility's baseline and period months together in month order, the
    // period's value where both hold a month.
    using Months = std::vector<std::pair<std::string_view, double>>;
    auto overlay = [](const FacilityMonths* history, const FacilityMonths& current, std::string_view facility,
                      Months& out) {
        out.clear();
        for (const auto& [month, v] : months_of(history, facility)) out.emplace_back(month, v);
        for (const auto& [month, v] : months_of(&current, facility)) out.emplace_back(month, v);
        // The history was added first and the sort is stable, so where both windows hold a month
        // the period's entry comes second.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::size_t kept = 0;
        for (const auto& entry : out) {
            // The later entry replaces the earlier one of the same month: a 5 from the history
            // followed by a 7 from the period leaves 7. The vector is packed in place, kept being
            // its length so far.
            if (kept > 0 && out[kept - 1].first == entry.first) out[kept - 1] = entry;
            else out[kept++] = entry;
        }
        out.resize(kept);
    };
    Months tops, bottoms;
    for (const auto facility : facilities) {
        overlay(top_history ? &top_history->facility_months : nullptr, top.facility_months, facility, tops);
        overlay(bottom_history ? &bottom_history->facility_months : nullptr, bottom.facility_months, facility, bottoms);
        // The state of the current run. last is blank exactly while no run is held, and limit has
        // no meaning then.
        int length = 0;     // months in a row at the limit; none held while 0
        double limit = 0.0;  // 0 or 1, the limit of the run held
        std::string first, last;
        bool in_period = false;
        std::size_t t = 0;  // tops and bottoms are walked together
        // Both lists are in ascending month order, so t only moves forward and each list is passed
        // through once.
        for (const auto& [month, base] : bottoms) {
            // Noted before the tests that may skip the month, so a facility with a denominator in
            // the period counts as present even if no ratio can be formed.
            if (period.contains(month)) in_period = true;
            while (t < tops.size() && tops[t].first < month) ++t;
            // A month without both sides, or with a zero denominator, is stepped over and does not
            // break the run. This is why the texts speak of reported months in a row.
            if (t == tops.size() || tops[t].first != month || base == 0.0) continue;
            const double q = tops[t].second / base;
            std::optional<double> at;
            // Only the exact limits count: 999 of 1000 is not at the limit. The monthly ratios 1,
            // 1, 0, 0 end with a run of two at 0, as a change of limit starts again at one; a
            // following 0.5 would clear it.
            if (q == 0.0) at = 0.0;
            else if (q == 1.0) at = 1.0;
            if (!at) {
                length = 0;
                first.clear();
                last.clear();
            } else if (length > 0 && limit == *at) {
                ++length;
                last = month;
            } else {
                length = 1;
                limit = *at;
                first = last = month;
            }
        }
        // Only the run still held after the last usable month matters, and it must end inside the
        // period. A facility without one still counts as assessed if it had a denominator there,
        // so the check is not reported as unrun.
        if (last.empty() || !period.contains(last)) {
            if (in_period) ++assessed;
            continue;
        }
        ++assessed;
        // A run has to be as long as the history the other tests ask for; shorter ones pass
        // without an entry.
        if (length < MIN_HISTORY) continue;
        const bool full = limit == 1.0;
        Finding f{"consistency", l.id, std::string(facility), "facility", "moderate", "", "", nlohmann::ordered_json::object(),
                  last};
        const std::string n = std::to_string(length);
        f.what_en = l.en + ": exactly " + (full ? "100%" : "0%") + " in each of " + n + " reported months in a row, " +
                    periods::label(first, "en") + " to " + periods::label(last, "en") + ".";
        f.what_fr = l.fr + " : exactement " + fr_pct(limit * 100, 0) + " chacun des " + n +
                    " mois rapportés consécutifs, de " + periods::label(first, "fr") + " à " + periods::label(last, "fr") + ".";
        f.values["limit"] = limit;
        f.values["months"] = length;
        f.values["from"] = first;
        f.values["to"] = last;
        review.add(std::move(f));
    }
    if (assessed == 0)
        review.skip(l.id, l.en + ": not reported in the period.", l.fr + " : non rapporté sur la période.");
}

// ---- Sum reconciliation ----------------------------------------------------

void sum_reconciles(const Rule& rule, const std::vector<const Series*>& parts, const Series& total, Review& review,
                    std::string_view level) {
    // Compares, for each unit, the sum of the parts with the total that was recorded separately.
    const Labels l = labels_of(rule);
    const double tolerance = number_key(rule, "tolerance", DEFAULT_TOLERANCE);
    const auto& totals = unit_values(total, level);
    int assessed = 0;
    for (const auto* entry : sorted_entries(totals)) {
        const auto& [unit, recorded] = *entry;
        // The gap is a share of the recorded total, so a total of zero cannot be judged and the
        // unit is left out.
        if (recorded == 0.0) continue;
        double sum = 0.0;
        bool complete = true;
        for (const Series* part : parts) {
            const auto piece = get(unit_values(*part, level), unit);
            // One part missing is enough to leave the unit out. A sum without it would fall short
            // and look like a disagreement.
            if (!piece) {
                complete = false;
                break;
            }
            sum += *piece;
        }
        if (!complete) continue;
        ++assessed;
        // Parts of 90 against a recorded 100 give a gap of 0.1, shown as 10%. Too much and too
        // little are treated alike.
        const double gap = std::fabs(sum - recorded) / recorded;
        if (gap <= tolerance) continue;
        // With a tolerance of 0.05, a gap of 0.1 is moderate and a gap of 0.2 is extreme, being
        // more than three times the tolerance.
        Finding f{"ratio", l.id, unit, std::string(level), gap > 3 * tolerance ? "extreme" : "moderate", "", "",
                  nlohmann::ordered_json::object(), std::nullopt};
        f.what_en = l.en + ": the parts total " + en_whole(sum) + " against a recorded " + en_whole(recorded) +
                    ", a difference of " + fixed(gap * 100, 0) + "%.";
        f.what_fr = l.fr + " : la somme des composantes est " + fr(sum, 0) + " contre " + fr(recorded, 0) +
                    " enregistrés, un écart de " + fr_pct(gap * 100, 0) + ".";
        f.values["parts_total"] = sum;
        f.values["recorded"] = recorded;
        f.values["gap"] = rounded(gap, 3);
        review.add(std::move(f));
    }
    if (assessed == 0)
        review.skip(l.id, l.en + ": not every component was reported, so the reconciliation could not be run.",
                    l.fr + " : composantes incomplètes, rapprochement non effectué.");
}

// ---- Ceiling and bands -----------------------------------------------------

void no_greater_than(const Rule& rule, const Series& top, const Series& bottom, Review& review, std::string_view level) {
    // Holds for a figure that cannot exceed another. There is no tolerance: equality passes, and
    // any excess is extreme.
    const Labels l = labels_of(rule);
    const auto& tops = unit_values(top, level);
    const auto& bottoms = unit_values(bottom, level);
    int compared = 0;
    for (const auto* entry : sorted_entries(tops)) {
        const auto& [unit, value] = *entry;
        const auto limit = get(bottoms, unit);
        // Only an absent limit leaves the unit out. A limit of zero is compared like any other,
        // since nothing is divided here, so 5 against 0 is an excess of 5.
        if (!limit) continue;
        ++compared;
        if (value <= *limit) continue;
        const double excess = value - *limit;
        Finding f{"ratio", l.id, unit, std::string(level), "extreme", "", "", nlohmann::ordered_json::object(), std::nullopt};
        f.what_en = l.en + ": " + en_whole(value) + " against " + en_whole(*limit) + ", an excess of " + en_whole(excess) + ".";
        f.what_fr = l.fr + " : " + fr(value, 0) + " contre " + fr(*limit, 0) + ", soit un excédent de " + fr(excess, 0) + ".";
        f.values["numerator"] = value;
        f.values["denominator"] = *limit;
        f.values["excess"] = excess;
        review.add(std::move(f));
    }
    if (compared == 0)
        review.skip(l.id, l.en + ": neither side of this check was reported, so it could not be run.",
                    l.fr + " : aucun des deux termes n'a été rapporté, contrôle non effectué.");
}

void ratio_band(const Rule& rule, const Series& top, const Series& bottom, Review& review, std::string_view level) {
    const Labels l = labels_of(rule);
    // Either bound may be left out of the rule; the band then runs from 0 or up to 99.
    const double low = number_key(rule, "low", 0.0);
    const double high = number_key(rule, "high", 99.0);
    const auto& tops = unit_values(top, level);
    const auto& bottoms = unit_values(bottom, level);
    int compared = 0;
    for (const auto* entry : sorted_entries(tops)) {
        const auto& [unit, value] = *entry;
        const auto base = get(bottoms, unit);
        // A unit without a usable denominator is not compared. If that is so for all of them, the
        // rule ends as not reported.
        if (!base || *base == 0.0) continue;
        ++compared;
        const double ratio = value / *base;
        // Both bounds belong to the band, and the unrounded ratio is tested. One just outside can
        // therefore be shown with the same two decimals as the bound.
        if (low <= ratio && ratio <= high) continue;
        // Extreme means above twice the upper bound or below half the lower one. For a band of 0.8
        // to 1.2, 2.5 and 0.3 are extreme while 1.5 and 0.5 are moderate.
        const bool extreme = ratio > 2 * high || ratio < low / 2;
        Finding f{"ratio", l.id, unit, std::string(level), extreme ? "extreme" : "moderate", "", "",
                  nlohmann::ordered_json::object(), std::nullopt};
        f.what_en = l.en + ": " + fixed(ratio, 2) + " (" + en_whole(value) + " against " + en_whole(*base) +
                    "), outside the expected " + fixed(low, 2) + " to " + fixed(high, 2) + ".";
        f.what_fr = l.fr + " : " + fr(ratio, 2) + " (" + fr(value, 0) + " contre " + fr(*base, 0) +
                    "), hors de la plage attendue " + fr(low, 2) + " à " + fr(high, 2) + ".";
        f.values["numerator"] = value;
        f.values["denominator"] = *base;
        f.values["ratio"] = rounded(ratio, 3);
        f.values["low"] = low;
        f.values["high"] = high;
        review.add(std::move(f));
    }
    if (compared == 0) review.skip(l.id, l.en + ": not reported by any unit.", l.fr + " : non rapporté.");
}

void share_band(const Rule& rule, const Series& top, const Series& bottom, Review& review, std::string_view level) {
    // Same test as ratio_band, under a kind of its own so that rules can name it.
    ratio_band(rule, top, bottom, review, level);
}

// The kinds that need nothing beyond a numerator, a denominator and a level. run_rules handles the
// kinds with other arguments before it looks here, so a new kind of this shape needs only an
// entry.
const std::map<std::string, PairRunner, std::less<>> RUNNERS{
    {"no_greater_than", &no_greater_than},
    {"ratio_band", &ratio_band},
    {"share_band", &share_band},
};

// ---- Rule runner -----------------------------------------------------------

namespace {

// How an unrecognised kind is shown: a text quoted (base::quote_text), an absent or null
// kind as None, anything else as its JSON text.
std::string kind_text(const nlohmann::ordered_json* kind) {
    if (kind == nullptr || kind->is_null()) return "None";
    if (kind->is_string()) return base::quote_text(kind->get<std::string>());
    return base::json_line(*kind, false);
}

void missing_indicator(const Rule& rule, Review& review) {
    // Used both when a rule leaves out an indicator key and when it names one that the series map
    // does not hold; the entry does not tell the two apart.
    const Labels l = labels_of(rule);
    review.skip(l.id, l.en + ": an indicator it names is not defined for this programme.",
                l.fr + " : un indicateur nommé n'est pas défini.");
}

// Every month in which some facility holds a value of the series, ascending.
std::vector<std::string> months_reported(const Series& series) {
    // The set removes months shared by several facilities and puts them in text order, which for
    // six-digit months is the order of time.
    std::set<std::string> months;
    for (const auto& [facility, by_month] : series.facility_months)
        for (const auto& [month, v] : by_month) months.insert(month);
    return {months.begin(), months.end()};
}

}  // namespace

void run_rules(const nlohmann::ordered_json& rules, const SeriesMap& series, Review& review, std::string_view level,
               std::string_view scope_label, const SeriesMap* history, std::optional<int> period_months) {
    // Rules that are not a list, null included, mean that there is nothing to run. A malformed
    // rule inside the list raises an error that is not caught here: later rules are not run, and
    // entries already added stay in the review.
    if (!rules.is_array()) return;
    for (const Rule& rule : rules) {
        const nlohmann::ordered_json* kind_value = member(rule, "kind");
        const std::string kind = kind_value && kind_value->is_string() ? kind_value->get<std::string>() : std::string();
        // Remembers whether the kind was a text at all, so that a number or a null is reported as
        // an unknown kind in its own form.
        const bool text_kind = kind_value && kind_value->is_string();
        const auto min_months = whole_key(rule, "min_months");
        // Tested before the kind is looked at, so it applies to every rule. A rule with min_months
        // 6 is skipped for a period of 3 and run for one of 6. Without a period length, or with
        // min_months absent or 0, there is no such limit.
        if (min_months && *min_months != 0 && period_months && *period_months < *min_months) {
            const Labels l = labels_of(rule);
            const std::string n = std::to_string(*min_months);
            review.skip(l.id,
                        l.en + ": compares counts from different months of the same women or cases, so it needs a period of at least " +
                            n + " months.",
                        l.fr + " : compare des effectifs de mois différents pour les mêmes femmes ou cas ; une période d'au moins " +
                            n + " mois est nécessaire.");
            continue;
        }
        if (text_kind && (kind == "own_baseline" || kind == "stuck_at_limit")) {
            // Called only for its error: a rule without a valid id stops here, before its other
            // keys are read.
            rule_id(rule);
            const Series* top = lookup(&series, text_key(rule, "numerator"));
            const Series* bottom = lookup(&series, text_key(rule, "denominator"));
            if (!top || !bottom) {
                missing_indicator(rule, review);
                continue;
            }
            // Either may be nullptr, when there is no history or the indicator is not in it.
            // own_baseline then records a skip, while stuck_at_limit goes on with the months of
            // the period alone.
            const Series* top_history = lookup(history, text_key(rule, "numerator"));
            const Series* bottom_history = lookup(history, text_key(rule, "denominator"));
            // stuck_at_limit takes as its period the months in which some facility reported the
            // denominator, because run_rules is given only the length of the period and not its
            // months.
            if (kind == "own_baseline") own_baseline(rule, *top, *bottom, top_history, bottom_history, review);
            else stuck_at_limit(rule, *top, *bottom, top_history, bottom_history, months_reported(*bottom), review);
            continue;
        }
        if (text_kind && kind == "sum_reconciles") {
            rule_id(rule);
            std::vector<const Series*> parts;
            bool missing = false;
            for (const auto& key : text_list_key(rule, "parts")) {
                parts.push_back(lookup(&series, key));
                // The loop goes on after a miss, but a list holding a nullptr never reaches
                // sum_reconciles, which reads every part without a test.
                missing = missing || parts.back() == nullptr;
            }
            const Series* total = lookup(&series, text_key(rule, "total"));
            if (missing || !total) {
                missing_indicator(rule, review);
                continue;
            }
            sum_reconciles(rule, parts, *total, review, level);
            continue;
        }
        if (text_kind && kind == "never_reported") {
            rule_id(rule);
            // The subject is read from the numerator key, as in the pair rules, but what it is
            // measured against has a key of its own.
            const Series* subject = lookup(&series, text_key(rule, "numerator"));
            const Series* against = lookup(&series, text_key(rule, "against"));
            if (!subject || !against) {
                missing_indicator(rule, review);
                continue;
            }
            never_reported(rule, *subject, *against, review, scope_label);
            continue;
        }
        auto runner = text_kind ? RUNNERS.find(kind) : RUNNERS.end();
        if (runner == RUNNERS.end()) {
            const auto* id = member(rule, "id");
            std::string check = "?";
            // An unknown kind is reported even for a rule without an id, shown as "?". An id that
            // is present but not a text still raises an error.
            if (id != nullptr) check = rule_id(rule);
            const std::string shown = kind_text(kind_value);
            review.skip(check, "Unknown rule kind " + shown + "; the rule was not run.",
                        "Type de règle inconnu " + shown + " ; règle non exécutée.");
            continue;
        }
        rule_id(rule);
        const Series* top = lookup(&series, text_key(rule, "numerator"));
        const Series* bottom = lookup(&series, text_key(rule, "denominator"));
        if (!top || !bottom) {
            missing_indicator(rule, review);
            continue;
        }
        // Passes the level on, so these rules are judged unit by unit at the level that the caller
        // chose.
        runner->second(rule, *top, *bottom, review, level);
    }
}

}  // namespace corvane::core::quality::checks
