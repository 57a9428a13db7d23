/*
 * Attributes deaths and other morbidity counts to named causes, facility by facility, and tests
 * the deaths so attributed against the deaths recorded. Morbidity lines are gathered first; for
 * deaths, a fixed table of programme blocks is then merged in. `causes_by_facility` is the base:
 * its counts are summed into the deaths given a cause, and `deaths_past_recorded` compares those
 * with the recorded ones. The PairOver it returns is what the doubt tests, the notes and the
 * marking of lines work from. Going from a line back to its cause uses the same table and naming,
 * so a change to either affects both directions.
 */
#include "legacy/halvern/toolkit/death_causes.hpp"

#include <algorithm>

#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/patterns.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace {

// Holds plain function pointers, so the lambdas in the table cannot capture anything.
// `morbidity_line` may be null and must be tested before it is called; `line` is set in every row
// and is called without a test.
struct DirectDeathCause {
    const char* en;
    const char* fr;
    FacilityMap (*deaths)(const Entries&);
    // The morbidity block's own line of the same deaths, when it has one:
    // the cause then shows the one figure its programme section shows, in
    // the morbidity line's place, rather than the two readings added.
    const base::Regex& (*morbidity_line)();
    // The programme block's lines of these deaths.
    const base::Regex& (*line)();
};
// The programme blocks' deaths, in the order they join the ranking.
const DirectDeathCause DIRECT_DEATH_CAUSES[] = {
    {"Malaria", "Paludisme", malaria_deaths, MAL_DEATH_CAUSE_RX, MAL_DEATH_RX},
    {"Maternal", "Maternel", [](const Entries& ind) { return totals_rx_all(ind, MATDEATH_RX()); }, nullptr,
     MATDEATH_RX},
    {"Neonatal (first 24h)", "Néonatal (24 premières heures)",
     [](const Entries& ind) { return totals_rx_all(ind, NEODEATH24_RX()); }, nullptr, NEODEATH24_RX},
    {"Tuberculosis", "Tuberculose", tb_deaths, TB_DEATH_CAUSE_RX, TB_DEATH_RX},
    {"Hypertensive disease", "Maladie hypertensive",
     [](const Entries& ind) {
         // Both lines record the same deaths, so the larger is taken instead of the sum: a
         // facility with 3 on one and 2 on the other counts 3, not 5.
         return fac_max(totals_rx_all(ind, HTADEATH_RX()), totals_rx_all(ind, HTA_DEATH_CAUSE_RX()));
     },
     HTA_DEATH_CAUSE_RX, HTADEATH_RX},
    {"Heart failure", "Insuffisance cardiaque",
     [](const Entries& ind) { return totals_rx_all(ind, CARDIACDEATH_RX()); }, nullptr, CARDIACDEATH_RX},
    {"Diabetes", "Diabète", diabetes_deaths, DIAB_DEATH_CAUSE_RX, DIAB_DEATH_LINE_RX},
};

// The cause a morbidity line of `kind` records, by the name the ranking
// gives it; empty for any other line.
std::string morbidity_cause(const std::string& element, std::string_view kind) {
    const auto m = MORBIDITY_RX().match(element);
    if (!m || m->group(1) != kind) return {};
    const std::string cause = base::strip(m->str(2));
    // The name is the map key under which lines are merged, so it has to be formed the same way
    // everywhere. Trailing asterisks are cut, which makes "Malaria*" and "Malaria" one cause.
    // Callers read an empty name as no cause.
    std::string key = i18n::is_fr() ? labels::cause_fr(cause) : labels::en(cause);
    while (!key.empty() && key.back() == '*') key.pop_back();
    return key;
}

// Adds facility by facility and appends the places not yet held: {A: 2} with {A: 1, B: 4} becomes
// {A: 3, B: 4}.
void add_into(FacilityMap& to, const FacilityMap& from) {
    for (const auto& [place, v] : from)
        if (double* held = to.find(place)) *held += v;
        else to.set(place, v);
}

}  // namespace

std::string cause_of_line(const std::string& element, std::string_view kind) { return morbidity_cause(element, kind); }

// Works in three steps whose order matters: morbidity lines are summed by cause name, programme
// deaths then replace or join them, and the zero causes are filtered last. Filtering earlier would
// miss causes that the second step empties.
CauseFacilities causes_by_facility(const Entries& period, std::string_view kind, const MonthEntries& months,
                                   bool every_count) {
    CauseFacilities all;
    // A morbidity line whose total is not above zero is no cause.
    const auto counted = [&](const Json* entry) { return every_count || entry->at("total").get<double>() > 0; };
    for (const Json* entry : period) {
        const std::string cause = morbidity_cause(entry->at("element").get_ref<const std::string&>(), kind);
        if (cause.empty() || !counted(entry)) continue;
        // Several lines can translate to one name, and their facilities are then added under it.
        // The pointer is looked up again for each entry and not kept across insertions into `all`.
        FacilityMap* at = all.find(cause);
        if (at == nullptr) at = &all.set(cause, {});
        // An entry without a facility object still registers its cause, with an empty map. Such a
        // cause sums to zero and survives the last filter only with `every_count`. Cells that are
        // not numbers are passed over.
        if (const auto facilities = entry->find("facilities"); facilities != entry->end() && facilities->is_object())
            for (const auto& item : facilities->items())
                if (item.value().is_number()) add_into(*at, FacilityMap{{item.key(), item.value().get<double>()}});
    }
    if (kind == "Deces")
        for (const DirectDeathCause& cause : DIRECT_DEATH_CAUSES) {
            // The larger of two lines of the same deaths: per facility and month.
            const FacilityMap v = month_by_month(period, months, cause.deaths);
            // The names the morbidity line of these deaths goes by: its value
            // is already within v.
            std::vector<std::string> own;
            // Collects each distinct name once, in order of appearance, and only from lines that
            // passed the same `counted` test as the first loop. A line ignored there must not
            // claim the programme's deaths here.
            if (cause.morbidity_line)
                for (const Json* entry : period) {
                    const std::string& element = entry->at("element").get_ref<const std::string&>();
                    if (!cause.morbidity_line().contains(element) || !counted(entry)) continue;
                    if (std::string name = morbidity_cause(element, kind);
                        !name.empty() && std::find(own.begin(), own.end(), name) == own.end())
                        own.push_back(std::move(name));
                }
            if (!own.empty()) {
                // `set` replaces what the first loop gathered. The first name takes the whole of v
                // and the others are emptied, so the deaths are counted once: two names holding 3
                // and 2, with v summing to 5, end as 5 and 0, not 10.
                for (std::size_t i = 0; i < own.size(); ++i) all.set(own[i], i == 0 ? v : FacilityMap{});
                continue;
            }
            // A block with no deaths adds no cause, even with `every_count`. A sum below zero does
            // go on, and is kept or dropped by the filter at the end.
            if (sum(v) == 0) continue;
            const std::string name = i18n::T(cause.en, cause.fr);
            // Another morbidity line may already go by the block's name without matching its
            // `morbidity_line` pattern. Its deaths are separate ones, so they are added, not
            // replaced.
            if (FacilityMap* held = all.find(name)) add_into(*held, v);
            else all.set(name, v);
        }
    CauseFacilities out;
    for (const auto& [name, facilities] : all)
        if (every_count || sum(facilities) > 0) out.set(name, facilities);
    return out;
}

// Goes from lines to cause names. Totals are not looked at, so a name returned here may be absent
// from `causes_by_facility` when its count is zero.
std::set<std::string> causes_counted_from(const Entries& period, std::string_view kind,
                                          const std::function<bool(const std::string& element)>& line) {
    std::set<std::string> out;
    for (const Json* entry : period) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        if (std::string cause = morbidity_cause(element, kind); !cause.empty() && line(element))
            out.insert(std::move(cause));
    }
    if (kind != "Deces") return out;
    for (const DirectDeathCause& cause : DIRECT_DEATH_CAUSES) {
        // A block counts as touched when `line` accepts either its programme line or the morbidity
        // line of the same deaths, because both can feed the one figure shown.
        const bool counted = std::any_of(period.begin(), period.end(), [&](const Json* entry) {
            const std::string& element = entry->at("element").get_ref<const std::string&>();
            return (cause.line().contains(element) ||
                    (cause.morbidity_line && cause.morbidity_line().contains(element))) &&
                   line(element);
        });
        if (!counted) continue;
        // Where the morbidity block holds the same deaths, the ranking names
        // them by that line.
        bool named = false;
        if (cause.morbidity_line)
            for (const Json* entry : period) {
                const std::string& element = entry->at("element").get_ref<const std::string&>();
                if (!cause.morbidity_line().contains(element)) continue;
                if (std::string name = morbidity_cause(element, kind); !name.empty()) {
                    out.insert(std::move(name));
                    named = true;
                }
            }
        // The block's own name is the fallback, used when no morbidity line in the period gives
        // one. This follows the naming in `causes_by_facility`, so the two sets of names can be
        // compared.
        if (!named) out.insert(i18n::T(cause.en, cause.fr));
    }
    return out;
}

FacilityMap deaths_given_a_cause(const Entries& period, const MonthEntries& months) {
    FacilityMap out;
    // Adding across causes is sound only because `causes_by_facility` has already merged the lines
    // that record the same deaths. Causes summing to zero or less are not in that map, so a
    // negative one does not lower the total of a facility.
    for (const auto& [cause, facilities] : causes_by_facility(period, "Deces", months)) add_into(out, facilities);
    return out;
}

// Judges the element by its text alone, without a period, so a line qualifies even if it holds no
// deaths. Morbidity lines are recognised by their "Deces" kind, which is why only the programme
// `line` patterns are tried after that.
bool death_cause_line(std::string_view element) {
    const auto m = MORBIDITY_RX().match(element);
    if (m && m->str(1) == "Deces") return true;
    return std::any_of(std::begin(DIRECT_DEATH_CAUSES), std::end(DIRECT_DEATH_CAUSES),
                       [&](const DirectDeathCause& cause) { return cause.line().contains(element); });
}

PairOver deaths_past_recorded(const Entries& period, const MonthEntries& months, std::string_view within) {
    const DeclaredPair& pair = declared_pair("deaths_by_cause");
    const FacilityMap given = deaths_given_a_cause(period, months);
    // The recorded deaths go through the same month-by-month reading as the programme deaths, so
    // that choices between lines are made at the same grain on both sides.
    const FacilityMap recorded = month_by_month(period, months, recorded_deaths);
    PairOver over = pair_over(pair, given, recorded, period, within);
    // The sums are compared only when some deaths were recorded; otherwise 5 given against no form
    // at all would read as an excess. Equality is no excess: 7 of 7 passes, 8 of 7 is over.
    over.total_over = !recorded.empty() && sum(given) > sum(recorded);
    over.part_sum = sum(given);
    over.whole_sum = sum(recorded);
    return over;
}

bool deaths_doubted_by(const PairOver& over, const FacilityMap& counted) {
    // Named facilities settle the question, and the sums are then not consulted. With A past its
    // deaths, a section counting {A: 0, B: 4} carries no doubt, while {A: 1} does.
    if (!over.facilities.empty())
        return std::any_of(over.facilities.begin(), over.facilities.end(), [&](const std::string& place) {
            const double* v = counted.find(place);
            return v && *v != 0;
        });
    return over.total_over && std::any_of(counted.begin(), counted.end(), [](const auto& f) { return f.second != 0; });
}

bool deaths_doubted_by(const PairOver& over, const FacilityMap& counted, const Json& doc) {
    if (deaths_doubted_by(over, counted)) return true;
    const auto nonzero = [](const double* v) { return v && *v != 0; };
    // If nothing was counted there is no figure to doubt, so the search through the document's
    // lines is skipped.
    if (std::none_of(counted.begin(), counted.end(), [&](const auto& f) { return nonzero(&f.second); })) return false;
    std::vector<base::Regex> own;
    for (const Json* entry : Entries(indicators(doc))) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        if (death_cause_line(element) || TOTALDEATH_OLD_RX().contains(element) || TOTALDEATH_NEW_RX().contains(element))
            own.push_back(one_line_rx(element));
    }
    std::vector<const base::Regex*> lines;
    // The pointers are taken in a second pass, once `own` is complete, because growing the vector
    // could move the patterns and leave earlier pointers dangling.
    for (const base::Regex& rx : own) lines.push_back(&rx);
    // A cause line whose total such a cell takes below zero leaves every
    // facility's deaths given a cause, not only its own: which facility
    // passes its deaths recorded is open for all.
    return !lines.empty() && !places_to_validate(doc, lines).empty();
}

bool deaths_past_recorded_reach(const Json& doc, const MonthEntries& months, const FacilityMap& counted) {
    return deaths_doubted_by(deaths_past_recorded(Entries(indicators(doc)), months), counted, doc);
}

// Tries the causes of doubt in a fixed order: facilities past their recorded deaths, then the
// sums, then cells that cannot be. The first that applies to the deaths counted is the one
// explained.
std::string deaths_doubt_reason(const Json& doc, const MonthEntries& months, const FacilityMap& counted) {
    const Entries period(indicators(doc));
    const auto counts = [&](const std::string& place) {
        const double* v = counted.find(place);
        return v != nullptr && *v != 0;
    };
    if (std::none_of(counted.begin(), counted.end(), [&](const auto& f) { return counts(f.first); })) return {};
    const DeclaredPair& pair = declared_pair("deaths_by_cause");
    const PairOver over = deaths_past_recorded(period, months);
    if (!over.facilities.empty()) {
        // Those of the facilities past it that count some of the deaths.
        FacilityMap given;
        for (const auto& [place, v] : deaths_given_a_cause(period, months))
            if (counts(place) && std::find(over.facilities.begin(), over.facilities.end(), place) != over.facilities.end())
                given.set(place, v);
        // The pair is computed again from the narrowed map, so the reason names only facilities
        // whose deaths this section counts. If A and B are both past but only A is counted, B is
        // not mentioned. When none of them is counted, control falls through to the check of the
        // cells.
        if (!given.empty())
            return pair_reason(pair, pair_over(pair, given, month_by_month(period, months, recorded_deaths), period));
    } else if (over.total_over) {
        return pair_reason(pair, over);
    }
    Rows rows;
    for (const Json* entry : period) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        if (death_cause_line(element) || TOTALDEATH_OLD_RX().contains(element) || TOTALDEATH_NEW_RX().contains(element))
            rows.push_back(entry);
    }
    // Reached when the comparison explains nothing for these deaths. The rows are the cause lines
    // and both forms of the total-deaths line, the same choice as in `deaths_doubted_by` with a
    // document; keep the two in step, or a figure could be marked with no reason given.
    return lines_doubt(doc, rows);
}

std::string deaths_doubt_note(const Json& doc, const MonthEntries& months, const FacilityMap& counted,
                              const std::string& what) {
    const std::string why = deaths_doubt_reason(doc, months, counted);
    // An empty reason gives an empty note, so a caller can use the result without first testing
    // for doubt.
    return why.empty() ? std::string() : figure_to_validate(what + " \u2014 " + why);
}

// Works in two steps: find the causes in doubt, then the lines that feed them. It uses the test
// without a document, so only an excess over the recorded deaths marks a line here, not a cell
// that cannot be.
std::set<std::string> death_lines_past_recorded(const Entries& period, const MonthEntries& months,
                                                const PairOver& over) {
    std::set<std::string> out;
    if (!over.any()) return out;
    std::set<std::string> doubted;
    for (const auto& [cause, facilities] : causes_by_facility(period, "Deces", months))
        if (deaths_doubted_by(over, facilities)) doubted.insert(cause);
    if (doubted.empty()) return out;
    for (const Json* entry : period) {
        const std::string& element = entry->at("element").get_ref<const std::string&>();
        // An element may occur in several entries; once marked it is not worked out again. The
        // cause-line test comes before the costlier walk through the whole period below.
        if (out.contains(element) || !death_cause_line(element)) continue;
        // Asks for the causes fed by this one element. A programme line is answered with the name
        // of the morbidity line that takes its deaths, so it is marked along with that cause
        // although its own text does not carry the name.
        const std::set<std::string> causes =
            causes_counted_from(period, "Deces", [&](const std::string& other) { return other == element; });
        if (std::any_of(causes.begin(), causes.end(), [&](const std::string& c) { return doubted.contains(c); }))
            out.insert(element);
    }
    return out;
}

}  // namespace corvane::legacy::halvern::report
