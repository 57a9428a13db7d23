#pragma once
// A small malaria review Dataset built by hand, the shared fixture of the
// malaria engine, command and letter tests.
//
//   Builder b("Dunor", "202511");
//   b.unit("u1", "Alpha IHC", "Dunor", "a1", "AS Alpha").value("u1", "202511", "simple_confirmed", 5);
//   Dataset d = b.build();
//
// build() derives consultations and the RMA fallbacks the way the store
// reader does, and marks every month it was given as held.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "products/malaria/data.hpp"

namespace corvane::testing::malaria {

using products::malaria::data::Dataset;

class Builder {
public:
    Builder(std::string scope, std::string period);
    Builder& unit(std::string id, std::string name, std::optional<std::string> district,
                  std::optional<std::string> area_id = std::nullopt, std::optional<std::string> area = std::nullopt);
    // One line of one facility-month: its all-ages total, its under-five
    // part when given, and the fields it was stored under.
    Builder& value(const std::string& unit, const std::string& month, std::string_view key, double total,
                   std::optional<double> u5 = std::nullopt, std::initializer_list<std::string_view> fields = {"default"});
    Builder& rate(const std::string& unit, const std::string& month, std::optional<double> expected,
                  std::optional<double> actual, std::optional<double> on_time);
    // The usual full report: expected 1, actual 1, on time 1.
    Builder& reported(const std::string& unit, const std::string& month) { return rate(unit, month, 1, 1, 1); }
    Builder& population(const std::string& area_id, double people, std::string source = "dhis2");
    // Months held besides those given values or rates.
    Builder& held(std::initializer_list<std::string> months);
    Dataset build() const;

private:
    Dataset d_;
    std::vector<std::string> held_;
};

// The shared fixture: six facilities of one district, 2025 (older form)
// and 2026 (split form) values, one facility of each report status, an
// impossible value, a gap, under-five lines, look-back months, fields and
// population. Periods "202511" (one month, look-back 202509-202510) and
// "2026Q1" (202601-202603, look-back 202510-202512) are filled.
Dataset sample(const std::string& period = "202511");
// Two districts, with a facility name and an area name in both.
Dataset regional(const std::string& period = "202511");

}  // namespace corvane::testing::malaria
