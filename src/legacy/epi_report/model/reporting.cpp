// A unit's on-time figures, read off one dataset, and the reports the
// completeness counts: facility by facility and month by month, as DHIS2
// expects them.
#include <algorithm>

#include "base/text_hash.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/model/model.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

double count_of(const Counts& counts, std::string_view name) {
    const double* value = counts.find(name);
    return value == nullptr ? 0.0 : *value;
}

// The counts of the first unit, in map order, whose name folds to `unit`'s;
// null when none.
const UnitCounts* first_folded(const base::OrderedMap<UnitCounts>& counts, std::string_view unit) {
    const std::string wanted = base::casefold(unit);
    for (const auto& [name, held] : counts)
        if (base::casefold(name) == wanted) return &held;
    return nullptr;
}

}  // namespace

const base::OrderedMap<Counts>* immunisation_months(const UnitCounts* counts_for_unit) {
    if (counts_for_unit == nullptr) return nullptr;
    for (const std::string_view uid : IMMUNISATION_DATASETS)
        if (const auto* months = counts_for_unit->find(uid)) {
            double expected = 0;
            for (const auto& [month, counts] : *months) expected += count_of(counts, "expected");
            if (expected > 0) return months;
        }
    return nullptr;
}

bool holds_immunisation_dataset(const UnitCounts* counts_for_unit) {
    if (counts_for_unit == nullptr) return false;
    for (const std::string_view uid : IMMUNISATION_DATASETS)
        if (counts_for_unit->find(uid) != nullptr) return true;
    return false;
}

std::pair<std::optional<double>, std::optional<double>> on_time_pair(const UnitCounts* counts_for_unit) {
    // Count, basis and share come from one dataset: summed over datasets, a
    // facility would count once per dataset. Every dataset of a facility
    // expects as many reports, so "the one expecting the most" falls to the
    // first met, a consultation form; the immunisation report's timeliness
    // is the immunisation form's. Counts holding no immunisation form at
    // all keep the rule of the most reports expected.
    if (holds_immunisation_dataset(counts_for_unit)) {
        const auto* months = immunisation_months(counts_for_unit);
        if (months == nullptr) return {std::nullopt, std::nullopt};
        double expected = 0;
        double punctual = 0;
        for (const auto& [month, counts] : *months) {
            expected += count_of(counts, "expected");
            punctual += count_of(counts, "on_time_actual");
        }
        return {punctual, expected};
    }
    double best_expected = 0;
    std::optional<double> on_time;
    if (counts_for_unit != nullptr) {
        for (const auto& [dataset, months] : *counts_for_unit) {
            double expected = 0;
            double punctual = 0;
            for (const auto& [month, counts] : months) {
                expected += count_of(counts, "expected");
                punctual += count_of(counts, "on_time_actual");
            }
            if (expected > best_expected) {
                best_expected = expected;
                on_time = punctual;
            }
        }
    }
    if (best_expected == 0 || !on_time) return {std::nullopt, std::nullopt};
    return {on_time, best_expected};
}

bool expects_immunisation_reports(const UnitCounts* counts_for_unit) {
    return immunisation_months(counts_for_unit) != nullptr;
}

std::optional<double> on_time_counted(const UnitCounts* counts_for_unit) { return on_time_pair(counts_for_unit).first; }

std::optional<double> on_time_basis(const UnitCounts* counts_for_unit) { return on_time_pair(counts_for_unit).second; }

std::optional<double> on_time_share(const UnitCounts* counts_for_unit) {
    const auto [on_time, basis] = on_time_pair(counts_for_unit);
    if (!on_time || !basis || *basis == 0) return std::nullopt;
    return *on_time / *basis * 100.0;
}

std::optional<double> shown_on_time(std::optional<double> on_time, std::optional<double> received) {
    // DHIS2's on-time count and the received count come from different
    // extracts: the first may exceed the second.
    if (!on_time) return std::nullopt;
    if (!received) return on_time;
    return std::min(*on_time, *received);
}

const std::string* home_district(const Model& model, std::string_view facility) {
    if (const std::string* district = model.facility_district.find(facility)) return district;
    return model.facility_rate_district.find(facility);
}

const UnitCounts* reporting_counts_of(const Model& model, std::string_view facility) {
    if (const UnitCounts* own = model.facility_reporting_counts.find(facility)) return own;
    return first_folded(model.facility_reporting_counts, facility);
}

namespace {

// The reporting counts of a facility's district: the entry of its name,
// else the first whose name folds to it; null when none.
const UnitCounts* district_counts_of(const Model& model, const std::string* district) {
    if (district == nullptr) return nullptr;
    if (const UnitCounts* own = model.district_reporting_counts.find(*district)) return own;
    return first_folded(model.district_reporting_counts, *district);
}

// Whether DHIS2 gave the district's figures (district_counts_of) for the
// month on an immunisation form: then a facility of it without a report
// expected that month was expected none.
bool district_answered(const UnitCounts* counts, std::string_view month) {
    if (counts == nullptr) return false;
    for (const std::string_view uid : IMMUNISATION_DATASETS)
        if (const auto* months = counts->find(uid))
            if (const Counts* record = months->find(month); record != nullptr && record->contains("expected"))
                return true;
    return false;
}

MonthReports month_reports_of(const Model& model, std::string_view facility, const UnitCounts* counts) {
    const base::OrderedMap<Counts>* dhis2 = immunisation_months(counts);
    // The district's counts looked up once for all the months.
    const UnitCounts* district = district_counts_of(model, home_district(model, facility));
    MonthReports out;
    out.reserve(model.months.size());
    for (const std::string& month : model.months) {
        MonthReport report;
        if (const Counts* record = dhis2 != nullptr ? dhis2->find(month) : nullptr)
            report.expected = count_of(*record, "expected") > 0;
        else
            report.expected = !district_answered(district, month);
        const NameSet* reported = model.reporting_facilities.find(month);
        report.received = report.expected && reported != nullptr && reported->contains(facility);
        out.push_back(report);
    }
    return out;
}

}  // namespace

MonthReports month_reports(const Model& model, std::string_view facility) {
    return month_reports_of(model, facility, reporting_counts_of(model, facility));
}

std::vector<MonthReports> month_reports(const Model& model, const std::vector<std::string>& facilities) {
    // The counts looked up by folded name once for all the facilities.
    base::TextMap<const UnitCounts*> folded;
    for (const auto& [name, counts] : model.facility_reporting_counts) folded.emplace(base::casefold(name), &counts);
    std::vector<MonthReports> out;
    out.reserve(facilities.size());
    for (const std::string& facility : facilities) {
        const UnitCounts* counts = model.facility_reporting_counts.find(facility);
        if (counts == nullptr)
            if (const auto found = folded.find(base::casefold(facility)); found != folded.end()) counts = found->second;
        out.push_back(month_reports_of(model, facility, counts));
    }
    return out;
}

std::optional<double> CountedReports::share() const {
    if (expected == 0) return std::nullopt;
    return received / expected * 100.0;
}

CountedReports counted(const MonthReports& months) {
    CountedReports out;
    for (const MonthReport& month : months) {
        out.expected += month.expected ? 1 : 0;
        out.received += month.received ? 1 : 0;
    }
    return out;
}

std::vector<CountedReports> counted_by_month(const Model& model, std::string_view scope) {
    std::vector<CountedReports> out(model.months.size());
    for (const MonthReports& facility : month_reports(model, model.expected_facilities(scope)))
        for (std::size_t m = 0; m < out.size(); ++m) {
            out[m].expected += facility[m].expected ? 1 : 0;
            out[m].received += facility[m].received ? 1 : 0;
        }
    return out;
}

CountedReports counted_reports(const Model& model, std::string_view scope) {
    CountedReports out;
    for (const CountedReports& month : counted_by_month(model, scope)) {
        out.expected += month.expected;
        out.received += month.received;
    }
    return out;
}

std::string facility_area_of(const Model& model, std::string_view facility) {
    if (const std::string* own = model.facility_area.find(facility); own && !own->empty()) return *own;
    const std::string* district = home_district(model, facility);
    if (!district) return {};
    return epi_config::area_of_facility(model.keys.facility_name(facility), *district).value_or(std::string());
}

namespace {

// An area's place in AreaReports: its name's join key and its district.
std::pair<std::string, std::string> area_place(std::string_view area_name, std::string_view district) {
    return {epi_config::key_name(area_name), base::casefold(district)};
}

}  // namespace

namespace {

// The place of the area a facility's reports count under, as AreaReports
// keys it; none when no area is known for it.
std::optional<std::pair<std::string, std::string>> report_place(const Model& model, std::string_view facility) {
    const std::string area = facility_area_of(model, facility);
    if (area.empty()) return std::nullopt;
    // An area of the facility's dose rows is a key of the model's, named
    // and placed as its rows give it; the tree's is a name in the
    // facility's district.
    const std::string* rows_area = model.facility_area.find(facility);
    const bool keyed = rows_area && !rows_area->empty();
    const std::string* home = home_district(model, facility);
    const std::string district = keyed ? model.area_district(area) : (home ? *home : std::string());
    return area_place(keyed ? model.keys.area_name(area) : area, district);
}

MissingReports missing_of(const Model& model, std::string_view facility, const MonthReports& reports) {
    MissingReports out{std::string(facility), {}};
    for (std::size_t m = 0; m < reports.size() && m < model.months.size(); ++m)
        if (reports[m].expected && !reports[m].received) out.months.push_back(model.months[m]);
    return out;
}

}  // namespace

bool AreaMissing::mostly_missing() const { return counted.expected > 0 && counted.received * 2 < counted.expected; }

AreaMissingReports missing_by_area(const Model& model, std::string_view scope) {
    AreaMissingReports out;
    const std::vector<std::string> facilities = model.expected_facilities(scope);
    const std::vector<MonthReports> reports = month_reports(model, facilities);
    for (std::size_t i = 0; i < facilities.size(); ++i) {
        const auto place = report_place(model, facilities[i]);
        if (!place) continue;
        AreaMissing& area = out[*place];
        const CountedReports own = epi_data::counted(reports[i]);
        area.counted.expected += own.expected;
        area.counted.received += own.received;
        if (MissingReports missed = missing_of(model, facilities[i], reports[i]); !missed.months.empty())
            area.facilities.push_back(std::move(missed));
    }
    return out;
}

AreaReports counted_by_area(const Model& model, std::string_view scope) {
    // The reports counted as the months missed are: one walk over them.
    AreaReports out;
    for (const auto& [place, area] : missing_by_area(model, scope)) out.emplace(place, area.counted);
    return out;
}

const AreaMissing* area_missing(const Model& model, const AreaMissingReports& missing, std::string_view area_key) {
    const auto found = missing.find(area_place(model.keys.area_name(area_key), model.area_district(area_key)));
    return found == missing.end() ? nullptr : &found->second;
}

MissingReports facility_missing(const Model& model, std::string_view facility) {
    return missing_of(model, facility, month_reports(model, facility));
}

std::optional<CountedReports> area_reports(const Model& model, const AreaReports& counted, std::string_view area_key) {
    const auto found = counted.find(area_place(model.keys.area_name(area_key), model.area_district(area_key)));
    if (found == counted.end()) return std::nullopt;
    return found->second;
}

std::vector<std::pair<std::string, double>> facility_month_rates(const Model& model, std::string_view scope) {
    std::vector<std::pair<std::string, double>> out;
    const std::vector<CountedReports> months = counted_by_month(model, scope);
    for (std::size_t m = 0; m < months.size(); ++m)
        if (const std::optional<double> share = months[m].share()) out.emplace_back(model.months[m], *share);
    return out;
}

std::optional<double> DistrictReporting::received() const {
    if (counted.received == 0) return std::nullopt;
    return counted.received;
}

std::optional<double> DistrictReporting::on_time_share() const {
    if (!on_time || !basis || *basis == 0) return std::nullopt;
    return *on_time / *basis * 100.0;
}

DistrictReporting district_reporting(const Model& model, std::string_view district) {
    DistrictReporting out;
    out.counted = counted_reports(model, district);
    const UnitCounts* held = first_folded(model.district_reporting_counts, district);
    out.on_time = shown_on_time(on_time_counted(held), out.received());
    out.basis = on_time_basis(held);
    return out;
}

}  // namespace corvane::legacy::epi_report::epi_data
