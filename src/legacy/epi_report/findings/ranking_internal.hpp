#pragma once
// What the files of the data-quality ranking share and no caller needs: an
// antigen -> doses map read into DOSE_ORDER's places, the places of the
// coherence checks' antigens, whether a facility reported in a month, and a
// facility's usual level of an antigen against which its values are tested
// (defined with the test in ranking_outliers.cpp).
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "legacy/epi_report/findings/ranking.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/model/contacts.hpp"
#include "legacy/epi_report/text/vocabulary.hpp"

namespace corvane::legacy::epi_report::dq_ranking::detail {

inline bool is_region(std::string_view scope) { return base::to_upper(scope) == "REGION"; }

// Where a code stands in DOSE_ORDER (its size for another code).
constexpr std::size_t slot_of(std::string_view code) {
    using epi_vocabulary::DOSE_ORDER;
    for (std::size_t i = 0; i < DOSE_ORDER.size(); ++i)
        if (DOSE_ORDER[i] == code) return i;
    return DOSE_ORDER.size();
}

// An antigen -> doses map read once into DOSE_ORDER's places.
struct Slots {
    std::array<Value, epi_vocabulary::DOSE_ORDER.size()> at{};
    explicit Slots(const epi_data::Doses* doses) {
        if (!doses) return;
        for (const auto& [code, value] : *doses)
            if (const std::size_t i = slot_of(code); i < at.size()) at[i] = value;
    }
    // A place past DOSE_ORDER (a code outside it) holds nothing.
    const Value& operator[](std::size_t i) const {
        static const Value none;
        return i < at.size() ? at[i] : none;
    }
};

// The places of the dropout pairs' antigens, and of each contact group's.
struct Places {
    std::array<std::pair<std::size_t, std::size_t>, epi_reference_tables::DROPOUTS.size()> pairs{};
    std::vector<std::vector<std::size_t>> groups;
    explicit Places(const std::vector<epi_contacts::ContactGroup>& contacts) {
        using epi_reference_tables::DROPOUTS;
        for (std::size_t p = 0; p < DROPOUTS.size(); ++p) pairs[p] = {slot_of(DROPOUTS[p].first), slot_of(DROPOUTS[p].last)};
        for (const auto& group : contacts) {
            std::vector<std::size_t>& places = groups.emplace_back();
            for (const auto& code : group.antigens) places.push_back(slot_of(code));
        }
    }
};

// Whether the facility reported in the month.
inline bool reported(const epi_data::Model& model, const std::string& month, std::string_view name) {
    const epi_data::NameSet* facilities = model.reporting_facilities.find(month);
    return facilities && facilities->contains(name);
}

// The history of the scope for the model's months, or none without months.
History history_of(const epi_data::Model& model, std::string_view scope, report_context::Memo& memo);

// A series' median and median absolute deviation, taken once for all the
// values judged against it.
struct Usual {
    double median;
    double mad;
    explicit Usual(const std::vector<double>& past);
    // Whether the value is an outlier against the series (is_outlier).
    bool outlier(double value) const;
};
// The usual level of each antigen of DOSE_ORDER that has at least
// MIN_HISTORY earlier values at the facility (none for the others).
std::vector<std::optional<Usual>> usual_levels(const Past& past);

}  // namespace corvane::legacy::epi_report::dq_ranking::detail
