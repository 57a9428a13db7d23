// The rows of some months through the cache's month index, and the scope
// test applied to each of them.
#include "base/unicode.hpp"
#include "legacy/epi_report/epi_data.hpp"

namespace corvane::legacy::epi_report::epi_data {

namespace {

// Walks the rows once, so the places listed under a month ascend and keep cache order. Rows
// without a month go to `undated`, where no look-up by month finds them.
ingest::Cache::MonthIndex index_of(const ingest::Cache& parsed) {
    ingest::Cache::MonthIndex index;
    index.len = parsed.values.size();
    for (std::size_t i = 0; i < parsed.values.size(); ++i) {
        const ingest::Name month = parsed.values[i].month;
        const auto at = static_cast<std::uint32_t>(i);
        if (month == ingest::ABSENT) {
            index.undated.push_back(at);
            continue;
        }
        const std::string_view text = parsed.text(month);
        auto found = index.months.find(text);
        if (found == index.months.end()) found = index.months.emplace(std::string(text), std::vector<std::uint32_t>{}).first;
        found->second.push_back(at);
    }
    return index;
}

}  // namespace

// Takes the cache as non-const because it may build the month index on the way. The pointers
// returned lead into `parsed.values` and hold until that vector is changed.
std::vector<const ingest::ValueRow*> rows_for(ingest::Cache& parsed, const std::set<std::string>& months) {
    // Only the count is compared: rows replaced in place by as many others
    // keep the index (it holds places in `values`, never addresses).
    if (!parsed.month_index || parsed.month_index->len != parsed.values.size()) parsed.month_index = index_of(parsed);
    // The lists are gathered first so that the result is reserved once at its full size. Months
    // without rows are skipped.
    std::vector<const std::vector<std::uint32_t>*> lists;
    std::size_t total = 0;
    for (const std::string& month : months) {
        auto found = parsed.month_index->months.find(month);
        if (found == parsed.month_index->months.end()) continue;
        lists.push_back(&found->second);
        total += found->second.size();
    }
    std::vector<const ingest::ValueRow*> out;
    out.reserve(total);
    for (const auto* list : lists)
        for (std::uint32_t at : *list) out.push_back(&parsed.values[at]);
    return out;
}

// Folds both texts at every call, which suits a single question; ScopeTest gives the same answer
// for long runs of rows.
bool _relevant(const ingest::Cache& parsed, const ingest::ValueRow& row, std::string_view scope) {
    if (base::to_upper(scope) == "REGION") return row.district != ingest::ABSENT;
    return base::casefold(parsed.text(row.district)) == base::casefold(scope);
}

// `folded_` is computed from `region_`, so `region_` has to stay declared before it in the class:
// members are initialised in declaration order.
ScopeTest::ScopeTest(std::string_view scope)
    : region_(base::to_upper(scope) == "REGION"), folded_(region_ ? std::string() : base::casefold(scope)) {}

bool ScopeTest::operator()(const ingest::Cache& parsed, const ingest::ValueRow& row) {
    if (region_) return row.district != ingest::ABSENT;
    // `known_` is indexed by the district's name number: -1 not asked yet, 0 outside the scope, 1
    // inside. One object must therefore serve one cache, as the same number can mean another name
    // elsewhere.
    if (row.district >= known_.size()) known_.resize(parsed.names.size(), -1);
    // The type is explicitly signed because plain char may be unsigned, and then -1 would never
    // test below 0.
    signed char& answer = known_[row.district];
    if (answer < 0) answer = base::casefold(parsed.text(row.district)) == folded_ ? 1 : 0;
    return answer == 1;
}

}  // namespace corvane::legacy::epi_report::epi_data
