// The scored rows of the ranking: one facility's counts of the period
// (months reported, reports on time, antigens recorded, coherence checks
// passed, values tested against its history), the five shares built on them,
// and the rows of a scope (a district's facilities, or the region's
// districts as the sums of theirs).
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_hash.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/findings/ranking_internal.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::dq_ranking {

using detail::history_of;
using detail::is_region;
using detail::Places;
using detail::Slots;
using detail::Usual;
using detail::usual_levels;
using epi_data::Model;
using epi_data::MonthDoses;
using epi_vocabulary::DOSE_ORDER;
using i18n::T;

Value Row::share(Value part, Value whole) {
    if (!part || !whole || *whole == 0) return std::nullopt;
    return 100.0 * *part / *whole;
}
Value Row::received_pct() const { return share(received, months); }
Value Row::on_time_pct() const { return share(on_time, on_time_basis); }
Value Row::recorded_pct() const { return share(recorded, antigens); }
Value Row::coherence_pct() const { return share(passed, checks); }
// The share of tested values that were not outliers: 40 tested with 2 outliers gives 38 of 40, or
// 95.0. With nothing tested the whole is zero and the share is missing.
Value Row::outlier_free() const { return share(tested - outliers, tested); }

// A missing share keeps its place as an empty value, so a position in the list stands for the same
// share in every row.
std::vector<Value> Row::parts() const {
    return {received_pct(), on_time_pct(), recorded_pct(), coherence_pct(), outlier_free()};
}

// The plain mean of the shares that exist, each with the same weight. A missing share is skipped
// and not counted as zero: 100, 80, none, 90, none gives 270 / 3 = 90. A share of 0 is present and
// does pull the mean down. With no share at all there is no overall score.
Value Row::overall() const {
    double sum = 0;
    int count = 0;
    for (const Value& part : parts())
        if (part) {
            sum += *part;
            ++count;
        }
    return count ? Value(sum / count) : std::nullopt;
}

namespace {

// A facility's reporting counts: the first entry whose name folds to the
// facility's, or none.
const epi_data::UnitCounts* counts_of(const Model& model, std::string_view name) {
    // This lookup must pick the same entry as counts_by_folded_name, or a facility scored alone
    // would differ from its row in a full ranking. Both keep the first entry of a folded name.
    const std::string folded = base::casefold(name);
    for (const auto& [facility, its] : model.facility_reporting_counts)
        if (base::casefold(facility) == folded) return &its;
    return nullptr;
}

// The reporting counts of a model by folded facility name, the first entry
// of each folded name kept.
base::TextMap<const epi_data::UnitCounts*> counts_by_folded_name(const Model& model) {
    base::TextMap<const epi_data::UnitCounts*> index;
    // emplace leaves an existing key alone, which is what keeps the first entry. The pointers
    // refer to the model's own entries, so the index must not outlive the model.
    for (const auto& [facility, its] : model.facility_reporting_counts) index.emplace(base::casefold(facility), &its);
    return index;
}

// counts is null for a facility with no reporting entry. The contact groups come from the caller
// so that a ranking of many facilities builds them once.
Row scored_row(const Model& model, std::string_view name, const Past& past, const epi_data::UnitCounts* counts,
               const std::vector<epi_contacts::ContactGroup>& groups) {
    Row row{.name = std::string(name)};
    // The reports DHIS2 expected of it and those it sent, as its district's
    // completeness counts them.
    const epi_data::CountedReports reports = epi_data::counted(epi_data::month_reports(model, name));
    row.months = static_cast<int>(reports.expected);
    row.received = static_cast<int>(reports.received);
    row.antigens = static_cast<int>(DOSE_ORDER.size());

    const auto [on_time, basis] = epi_data::on_time_pair(counts);
    const Value capped = epi_data::shown_on_time(on_time, static_cast<double>(row.received));
    // Without an on-time figure or a usable basis, both fields stay as the row was created. The
    // minimum then holds the share to 100 at most: 13 on time over a basis of 12 is kept as 12.
    if (capped && basis && *basis != 0) {
        row.on_time = std::min(*capped, *basis);
        row.on_time_basis = *basis;
    }

    // The facility's totals of the period (Model::facility), looked up once.
    const Slots totals(model.facilities.find(name));
    // The test is for presence, so an antigen with a recorded total of zero still counts as
    // recorded.
    for (std::size_t i = 0; i < DOSE_ORDER.size(); ++i)
        if (totals[i]) ++row.recorded;

    const Places places(groups);
    for (const auto& [first, last] : places.pairs) {
        const Value& started = totals[first];
        const Value& finished = totals[last];
        // A pair is checked only when its first dose is present and not zero and its last is
        // present. A last dose of zero is therefore checked, and equal counts pass; 120 started
        // and 130 finished is a check that fails.
        if (started && *started != 0 && finished) {
            ++row.checks;
            if (*finished <= *started) ++row.passed;
        }
    }
    for (const auto& group : places.groups) {
        std::vector<double> given;
        for (std::size_t i : group)
            if (const Value& v = totals[i]; v && *v != 0) given.push_back(*v);
        // Zeros were dropped above, so the largest count can't be a zero divisor. With fewer than
        // two counts left there is nothing to compare, and no check is added.
        if (given.size() < 2) continue;
        ++row.checks;
        const auto [low, high] = std::minmax_element(given.begin(), given.end());
        // The spread is taken against the largest count: 100 and 80 give 20.0. A spread equal to
        // the limit passes.
        if ((*high - *low) / *high * 100.0 <= epi_contacts::CONSISTENCY_LIMIT) ++row.passed;
    }

    const MonthDoses* current = model.facility_months.find(name);
    const std::vector<std::optional<Usual>> levels = usual_levels(past);
    // With no usual level for any antigen, nothing can be tested, and the row leaves without an
    // outlier share.
    if (std::none_of(levels.begin(), levels.end(), [](const auto& level) { return level.has_value(); })) return row;
    for (const std::string& month : model.months) {
        const Slots values(current ? current->find(month) : nullptr);
        for (std::size_t i = 0; i < DOSE_ORDER.size(); ++i) {
            // Each month and antigen is one test, made only where both a usual level and a value
            // exist.
            if (!levels[i] || !values[i]) continue;
            ++row.tested;
            if (levels[i]->outlier(*values[i])) ++row.outliers;
        }
    }
    return row;
}

}  // namespace

Row facility_row(const Model& model, std::string_view name, const Past& past) {
    return scored_row(model, name, past, counts_of(model, name), epi_contacts::SAME_CONTACT());
}

// Counts are summed and the shares follow from the sums, so larger members weigh more: 1 of 2 and
// 9 of 10 give 10 of 12, about 83.3, where the mean of the two shares would be 70.
Row combine(std::string name, const std::vector<Row>& rows) {
    Row sum{.name = std::move(name)};
    for (const Row& row : rows) {
        sum.months += row.months;
        sum.received += row.received;
        sum.on_time += row.on_time;
        sum.on_time_basis += row.on_time_basis;
        sum.recorded += row.recorded;
        sum.antigens += row.antigens;
        sum.passed += row.passed;
        sum.checks += row.checks;
        sum.outliers += row.outliers;
        sum.tested += row.tested;
    }
    return sum;
}

std::pair<std::vector<Row>, std::string> rows_for(const Model& model, std::string_view scope,
                                                  report_context::Memo& memo) {
    const std::vector<std::string> facilities = model.vaccinating_facilities(scope);
    const History past = history_of(model, scope, memo);
    std::vector<Row> rows;
    rows.reserve(facilities.size());
    const auto counts = counts_by_folded_name(model);
    const auto contacts = epi_contacts::SAME_CONTACT();
    for (const std::string& facility : facilities) {
        const auto found = counts.find(base::casefold(facility));
        rows.push_back(scored_row(model, facility, past.of(facility), found == counts.end() ? nullptr : found->second,
                                  contacts));
    }
    if (!is_region(scope)) return {std::move(rows), T("Health facility", "Formation sanitaire")};

    std::map<std::string, std::vector<Row>> by_district;  // ordered by code point (UTF-8 bytes)
    for (Row& row : rows) {
        const std::string* district = model.facility_district.find(row.name);
        // The group name is copied before the row is moved on the next line. Facilities with no
        // district, or an empty one, gather under the dash.
        const std::string group = district && !district->empty() ? *district : std::string(formatting::DASH);
        by_district[group].push_back(std::move(row));
    }
    std::vector<Row> districts;
    districts.reserve(by_district.size());
    for (const auto& [name, members] : by_district) {
        Row district = combine(name, members);
        // A district's reports received and on time are the ones every other
        // place of the regional documents shows: its silent facilities count
        // in them, though they carry no dose to rank.
        if (name != formatting::DASH) {
            const epi_data::DistrictReporting reporting = epi_data::district_reporting(model, name);
            district.months = static_cast<int>(reporting.counted.expected);
            district.received = static_cast<int>(reporting.counted.received);
            // Cleared first so that the members' sums do not remain when the district has no
            // on-time basis; its on-time share is then missing. The dash group is no district and
            // keeps its sums throughout.
            district.on_time = 0.0;
            district.on_time_basis = 0.0;
            if (reporting.on_time && reporting.basis && *reporting.basis != 0) {
                district.on_time = std::min(*reporting.on_time, *reporting.basis);
                district.on_time_basis = *reporting.basis;
            }
        }
        districts.push_back(std::move(district));
    }
    return {std::move(districts), T("District", "District")};
}

std::pair<std::vector<Row>, std::string> rows_for(const Model& model, std::string_view scope, const Cache& parsed) {
    // The memo is built from the parsed cache and lasts for this one call. A caller that ranks
    // several scopes can pass its own memo to the other overload.
    report_context::Memo own(parsed);
    return rows_for(model, scope, own);
}

}  // namespace corvane::legacy::epi_report::dq_ranking
