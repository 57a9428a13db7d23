// The history the outlier test reads: the months before a period, and every
// facility's doses over the twelve of them, read in place from the one-month
// models that hold them.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/findings/ranking_internal.hpp"

namespace corvane::legacy::epi_report::dq_ranking {

using epi_data::Model;
using epi_data::MonthDoses;

std::vector<std::string> previous_months(std::string_view first, int count) {
    if (first.size() < 6) throw std::invalid_argument("not a month: " + std::string(first));
    for (char c : first.substr(0, 6))
        if (c < '0' || c > '9') throw std::invalid_argument("not a month: " + std::string(first));
    int year = std::stoi(std::string(first.substr(0, 4)));
    int month = std::stoi(std::string(first.substr(4, 2)));
    std::vector<std::string> months;
    for (int i = 0; i < count; ++i) {
        // Stepping back from January crosses into the year before: 202401 gives 202312 first, then
        // 202311.
        if (--month == 0) {
            --year;
            month = 12;
        }
        months.push_back(std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month));
    }
    // The loop gathers the newest month first; with four-digit years, text order is time order, so
    // the sort leaves the oldest first.
    std::sort(months.begin(), months.end());
    return months;
}

Past past_of(const MonthDoses& months) {
    Past past;
    past.reserve(months.size());
    // The binding must stay a reference: the view and the pointer kept in the list point into the
    // map's own entries, and a copy would leave them dangling.
    for (const auto& [month, doses] : months) past.emplace_back(month, &doses);
    return past;
}

const Past& History::of(std::string_view facility) const {
    // Static because it is returned by reference and must outlive the call.
    static const Past none;
    const Past* held = facilities.find(facility);
    return held ? *held : none;
}

// Doses are compared by content, not by address, so histories built from separate models can be
// equal. Facility order does not matter, month order does.
bool History::operator==(const History& other) const {
    if (facilities.size() != other.facilities.size()) return false;
    for (const auto& [facility, past] : facilities) {
        const Past* theirs = other.facilities.find(facility);
        if (!theirs || theirs->size() != past.size()) return false;
        for (std::size_t i = 0; i < past.size(); ++i)
            if (past[i].first != (*theirs)[i].first || !(*past[i].second == *(*theirs)[i].second)) return false;
    }
    return true;
}

History history(report_context::Memo& memo, std::string_view scope, const std::vector<std::string>& months) {
    if (months.empty()) throw std::invalid_argument("a history needs the period's first month");
    History past;
    for (const std::string& month : previous_months(months.front())) {
        // Holding the model here keeps alive the maps that the views and pointers below refer to,
        // even when the history is copied or moved.
        past.models.push_back(memo.shared_model(scope, month));
        for (const auto& [facility, by_month] : past.models.back()->facility_months) {
            Past& entry = epi_data::entry(past.facilities, facility);
            // Months arrive oldest first, so appending keeps each facility's list in month order.
            for (const auto& [code, doses] : by_month) entry.emplace_back(code, &doses);
        }
    }
    return past;
}

History history(const Cache& parsed, std::string_view scope, const std::vector<std::string>& months) {
    // This memo ends with the call; the result stays valid because it shares ownership of its
    // models.
    report_context::Memo own(parsed);
    return history(own, scope, months);
}

History detail::history_of(const Model& model, std::string_view scope, report_context::Memo& memo) {
    // A model without months gets an empty history here, since the call would throw; no value is
    // then tested as an outlier.
    return model.months.empty() ? History{} : history(memo, scope, model.months);
}

}  // namespace corvane::legacy::epi_report::dq_ranking
