// The letter's shared state and the facility predicates every section uses.
#include <algorithm>
#include <cmath>

#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using i18n::T;

// Sets the shared state in dependency order: the language first, because T() is used from here on,
// and shown last, because it filters listed through nothing. A code that does not start with "fr"
// falls back to English, so "fr-CA" gives "fr" and "de" gives "en".
Letter::Letter(const Review& review, std::string_view lang_code)
    : r(review), lang(lang_code.starts_with("fr") ? "fr" : "en") {
    i18n::set_lang(lang);
    const bool regional = r.regional();
    name_cap() = regional ? std::optional<int>(8) : std::nullopt;
    w.unit_label = T("Unit", "Unit\u00E9");
    month = span(r.months);
    where_en = regional ? "Lowmarch Region" : r.scope + " Health District";
    where_fr = regional ? "R\u00E9gion du Basmarche" : "District de sant\u00E9 " + i18n::de_name(r.scope);
    area = regional ? T("region", "r\u00E9gion") : "district";
    of_area_fr = regional ? "de la r\u00E9gion" : "du district";
    // The lists built here hold pointers into r.units, so that vector must not be resized or
    // reordered while the letter is in use. A blank or zero expected count keeps a facility out.
    for (const UnitResult& u : r.units)
        if (u.expected && *u.expected > 0) expected.push_back(&u);
    std::vector<std::pair<std::string, const UnitResult*>> by_name;
    for (const UnitResult& u : r.units)
        if (u.listed()) by_name.emplace_back(base::casefold(u.name), &u);
    // The comparison looks at the folded names alone; being stable, the sort leaves namesakes in
    // their r.units order.
    std::stable_sort(by_name.begin(), by_name.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [folded, u] : by_name) listed.push_back(u);
    traced = !regional && r.months.size() > 1;
    // By org-unit id: a facility whose namesake elsewhere sent nothing still
    // counts.
    for (const UnitResult& u : r.units)
        if (sent_nothing(u)) nothing.insert(u.id);
    for (const UnitResult* u : listed)
        if (!nothing.contains(u->id)) shown.push_back(u);
}

std::string Letter::label(const UnitResult& unit) const {
    const std::string name = short_name(unit.name);
    if (r.regional() && unit.district && !unit.district->empty()) return *unit.district + ": " + name;
    return name;
}

std::string Letter::label_names(const std::vector<const UnitResult*>& units) const {
    std::vector<std::string> labels;
    for (const UnitResult* u : units) labels.push_back(label(*u));
    return names(labels);
}

std::vector<const UnitResult*> Letter::past_whole(std::string_view key, const std::vector<const UnitResult*>& units) const {
    std::vector<const UnitResult*> out;
    for (const UnitResult* u : units)
        if (u->check(key).shown_impossible()) out.push_back(u);
    return out;
}

// Three statuses settle it at once; otherwise the stored values are scanned, with blanks passed
// over and anything under 1e-9 in size taken as zero. A facility without a single value therefore
// counts as having sent nothing.
bool Letter::sent_nothing(const UnitResult& unit) {
    if (unit.status == "silent" || unit.status == "empty" || unit.status == "outside") return true;
    bool all_zero = true;
    unit.values.for_each([&](int, std::optional<double> v) {
        if (v && std::fabs(*v) >= 1e-9) all_zero = false;
    });
    return all_zero;
}

bool Letter::clean(const UnitResult& unit) const {
    if (unit.status != "reported") return false;
    for (const auto& c : unit.checks)
        if (c.failed()) return false;
    // A blank share is skipped here and does not disqualify the facility, whereas problem_months()
    // reads a blank clinical share as 0. The limit just under 1 absorbs rounding in the shares.
    for (const auto* shares : {&unit.clinical, &unit.logistics})
        for (const auto& s : *shares)
            if (s && *s < 0.999999999) return false;
    return true;
}

std::vector<std::string> Letter::problem_months(const UnitResult& unit) const {
    // Positions of the clinical lines that are stored; shares at other positions are ignored
    // below. With clinical_stored {true, false, true} this is {0, 2}, so month shares {1, blank,
    // 0.5} flag the month through position 2 alone.
    std::vector<std::size_t> stored;
    for (std::size_t i = 0; i < r.clinical_stored.size(); ++i)
        if (r.clinical_stored[i]) stored.push_back(i);
    std::vector<std::string> out;
    for (std::size_t m = 0; m < r.months.size(); ++m) {
        // A month beyond the end of month_status reads as "", which is no problem by itself, but a
        // failed check in that month still flags it.
        const std::string status = m < unit.month_status.size() ? unit.month_status[m] : "";
        bool problem = status == "silent" || status == "empty" || status == "unreceived";
        if (!problem && m < unit.by_month.size())
            for (const auto& c : unit.by_month[m]) problem = problem || c.failed();
        if (!problem && status == "reported" && m < unit.month_clinical.size()) {
            const auto& shares = unit.month_clinical[m];
            for (std::size_t i : stored)
                if (i < shares.size() && shares[i].value_or(0.0) < 0.999999999) problem = true;
        }
        if (problem) out.push_back(month_label(r.months[m]));
    }
    return out;
}

}  // namespace corvane::products::malaria::document
