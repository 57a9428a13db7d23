// The rows of some months through the cache's month index, and the scope
// test applied to each of them; the rate rows of some periods through the
// cache's rate index.
#include <algorithm>

#include "base/unicode.hpp"
#include "legacy/epi_report/model/collect.hpp"
#include "legacy/epi_report/model/model.hpp"

namespace corvane::legacy::epi_report::epi_data {

using detail::region_scope;

namespace {

// The entry of a name's text in a text-keyed map, created empty when
// missing, the text looked up once per name: the cache holds a few dozen
// months and districts for millions of rows. (The map is node-based: the
// entries held stay in place while others are added.)
template <class V>
class EntryOf {
public:
    EntryOf(const ingest::Cache& parsed, base::TextMap<V>& map) : parsed_(parsed), map_(map), at_(parsed.names.size()) {}
    V& operator[](ingest::Name name) {
        V*& held = at_[name];
        if (held == nullptr) {
            const std::string_view text = parsed_.text(name);
            auto found = map_.find(text);
            if (found == map_.end()) found = map_.emplace(std::string(text), V{}).first;
            held = &found->second;
        }
        return *held;
    }

private:
    const ingest::Cache& parsed_;
    base::TextMap<V>& map_;
    std::vector<V*> at_;
};

ingest::Cache::MonthIndex index_of(const ingest::Cache& parsed) {
    ingest::Cache::MonthIndex index;
    index.len = parsed.values.size();
    EntryOf month_rows(parsed, index.months);
    EntryOf month_districts(parsed, index.districts);
    // The rows of a facility's month come together: the lists of the row
    // before serve most rows.
    const ingest::ValueRow* last = nullptr;
    ingest::Cache::Runs* month_list = nullptr;
    ingest::Cache::Runs* district_list = nullptr;
    // A place onto the end of a list: the run it closes grows.
    const auto add = [](ingest::Cache::Runs& runs, std::uint32_t at) {
        if (!runs.empty() && runs.back().end == at) ++runs.back().end;
        else runs.push_back({at, at + 1});
    };
    for (std::size_t i = 0; i < parsed.values.size(); ++i) {
        const ingest::ValueRow& row = parsed.values[i];
        const auto at = static_cast<std::uint32_t>(i);
        const ingest::Name month = parsed.month(row);
        if (month == ingest::ABSENT) {
            index.undated.push_back(at);
            continue;
        }
        if (last == nullptr || row.period_group != last->period_group || row.unit_group != last->unit_group) {
            const ingest::Name district = parsed.district(row);
            if (last == nullptr || month != parsed.month(*last) || district != parsed.district(*last)) {
                month_list = &month_rows[month];
                district_list = &month_districts[month][district];
            }
        }
        last = &row;
        add(*month_list, at);
        add(*district_list, at);
    }
    // The lists stay while the cache lives: no room beyond their runs.
    for (auto& [month, runs] : index.months) runs.shrink_to_fit();
    for (auto& [month, districts] : index.districts)
        for (auto& [district, runs] : districts) runs.shrink_to_fit();
    index.undated.shrink_to_fit();
    return index;
}

ingest::Cache::RateIndex rate_index_of(const ingest::Cache& parsed) {
    ingest::Cache::RateIndex index;
    index.len = parsed.rates.size();
    EntryOf periods(parsed, index.periods);
    for (std::size_t i = 0; i < parsed.rates.size(); ++i) {
        const ingest::RateRow& row = parsed.rates[i];
        periods[row.period][row.district].push_back(static_cast<std::uint32_t>(i));
    }
    return index;
}

const ingest::Cache::MonthIndex& month_index(ingest::Cache& parsed) {
    // Only the count is compared: rows replaced in place by as many others
    // keep the index (it holds places in `values`, never addresses).
    if (!parsed.month_index || parsed.month_index->len != parsed.values.size()) parsed.month_index = index_of(parsed);
    return *parsed.month_index;
}


}  // namespace

std::vector<const ingest::ValueRow*> rows_for(ingest::Cache& parsed, const std::set<std::string>& months) {
    const ingest::Cache::MonthIndex& index = month_index(parsed);
    std::vector<const ingest::Cache::Runs*> lists;
    std::size_t total = 0;
    for (const std::string& month : months) {
        auto found = index.months.find(month);
        if (found == index.months.end()) continue;
        lists.push_back(&found->second);
        for (const ingest::Cache::Run& run : found->second) total += run.end - run.begin;
    }
    std::vector<const ingest::ValueRow*> out;
    out.reserve(total);
    for (const auto* list : lists)
        for (const ingest::Cache::Run& run : *list)
            for (std::uint32_t at = run.begin; at < run.end; ++at) out.push_back(&parsed.values[at]);
    return out;
}

std::vector<const ingest::ValueRow*> rows_for(ingest::Cache& parsed, const std::set<std::string>& months,
                                              std::string_view scope) {
    ScopeTest relevant(scope);
    if (region_scope(scope)) {
        std::vector<const ingest::ValueRow*> out = rows_for(parsed, months);
        std::erase_if(out, [&](const ingest::ValueRow* row) { return !relevant(parsed, *row); });
        return out;
    }
    std::vector<const ingest::ValueRow*> out;
    const ingest::Cache::MonthIndex& index = month_index(parsed);
    ingest::Cache::Runs month_runs;
    for (const std::string& month : months) {
        auto found = index.districts.find(month);
        if (found == index.districts.end()) continue;
        // Two district texts may fold to the scope: their rows are taken
        // together, in cache order (the runs of two districts never overlap).
        month_runs.clear();
        for (const auto& [district, runs] : found->second)
            if (relevant.district(parsed, district)) month_runs.insert(month_runs.end(), runs.begin(), runs.end());
        std::sort(month_runs.begin(), month_runs.end(),
                  [](const ingest::Cache::Run& a, const ingest::Cache::Run& b) { return a.begin < b.begin; });
        for (const ingest::Cache::Run& run : month_runs)
            for (std::uint32_t at = run.begin; at < run.end; ++at) out.push_back(&parsed.values[at]);
    }
    return out;
}

std::vector<const ingest::RateRow*> rate_rows_for(ingest::Cache& parsed, const std::set<std::string>& periods,
                                                  std::string_view scope) {
    if (!parsed.rate_index || parsed.rate_index->len != parsed.rates.size()) parsed.rate_index = rate_index_of(parsed);
    const bool region = region_scope(scope);
    ScopeTest relevant(scope);
    ingest::Cache::Places places;
    for (const std::string& period : periods) {
        auto found = parsed.rate_index->periods.find(period);
        if (found == parsed.rate_index->periods.end()) continue;
        for (const auto& [district, rows] : found->second)
            if (region || relevant.district(parsed, district)) places.insert(places.end(), rows.begin(), rows.end());
    }
    // The rows of every period in cache order, as a scan would meet them.
    std::sort(places.begin(), places.end());
    std::vector<const ingest::RateRow*> out;
    out.reserve(places.size());
    for (std::uint32_t at : places) out.push_back(&parsed.rates[at]);
    return out;
}

bool _relevant(const ingest::Cache& parsed, const ingest::ValueRow& row, std::string_view scope) {
    if (base::to_upper(scope) == "REGION") return parsed.district(row) != ingest::ABSENT;
    return base::casefold(parsed.text(parsed.district(row))) == base::casefold(scope);
}

ScopeTest::ScopeTest(std::string_view scope)
    : region_(base::to_upper(scope) == "REGION"), folded_(region_ ? std::string() : base::casefold(scope)) {}

bool ScopeTest::operator()(const ingest::Cache& parsed, const ingest::ValueRow& row) {
    if (region_) return parsed.district(row) != ingest::ABSENT;
    return district(parsed, parsed.district(row));
}

bool ScopeTest::district(const ingest::Cache& parsed, ingest::Name name) {
    if (region_) return name != ingest::ABSENT;
    if (name >= known_.size()) known_.resize(parsed.names.size(), -1);
    signed char& answer = known_[name];
    if (answer < 0) answer = base::casefold(parsed.text(name)) == folded_ ? 1 : 0;
    return answer == 1;
}

}  // namespace corvane::legacy::epi_report::epi_data
