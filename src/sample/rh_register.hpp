#pragma once
// The reproductive-health register of the Lowmarch sample: the ties a
// maternity register puts between its lines (births follow the deliveries,
// postnatal visits and counselling stay within them, the methods add up to
// the new acceptors, the district hospital takes referred deliveries), and
// the cases planted in it so that every part of the RH reviews has something
// to show. Each planted case names its facility (chosen by rule from the
// tree and the run's seed), its months and its lines, so the reviews'
// findings on the sample are known in advance; `planted_cases` lists them.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sample/catalogue.hpp"

namespace corvane::sample::rh_register {

// Districts and months of the regional cases.
inline constexpr std::string_view LOW_REPORTING_DISTRICT = "Pellham";
inline constexpr std::string_view RED_DISTRICT = "Ravensholt";
inline constexpr std::string_view EMPTY_MONTHS_DISTRICT = "Orrin";
inline constexpr int EMPTY_MONTHS[] = {202511, 202605};
inline constexpr std::string_view AWAITING_REVIEW_DISTRICT = "Brindle";
inline constexpr std::string_view NOT_ON_RMA_DISTRICT = "Calder Moss";
inline constexpr std::string_view SILENT_2025_DISTRICT = "Lanmere";
// The months of the regional cases: REGION 2025 and 2026Q2 (and the months
// before, so a quarter keeps its history).
inline constexpr int FIRST_MONTH = 202501;
inline constexpr int LAST_MONTH = 202606;

// Whether a facility of the low-reporting district leaves the month's forms
// unsent (about half its facilities miss every other month).
bool withheld(std::uint64_t seed, const OrgUnit& f, int month);

// Ties the RH lines of one facility-month (`vals` as the exports draw them:
// element index -> one value per combination, empty when not drawn).
void follow_register(std::vector<std::vector<long>>& vals, const OrgUnit& f, int month, std::uint64_t seed);

// The planted cases of one facility-month (`unit` an index in tree().units);
// may add elements to `elements` (a caesarean line at a health centre).
// Returns the elements touched, which the export writes as they are.
std::set<std::size_t> plant_month(std::vector<std::vector<long>>& vals, std::vector<std::size_t>& elements, int unit,
                                  int month, std::uint64_t seed);

// The planted cases of one facility-week of the weekly death notifications.
// Returns the elements touched.
std::set<std::size_t> plant_week(std::vector<std::vector<long>>& vals, int unit, std::string_view week, int month,
                                 std::uint64_t seed);

// Whether the RH review reads the element: the RH lines and the facility's
// total deaths.
bool read_by_review(std::size_t element);

// One planted case: what it shows, where and when, and the lines it sets.
struct Case {
    std::string what;      // a short key: "red_facility", "silent_register", ...
    std::string district;
    std::string facility;  // empty for a case on a whole district
    std::string orgunit;   // the facility's id (empty for a district)
    int first = 0;         // YYYYMM
    int last = 0;
    std::string lines;     // register codes and what they hold
};

// Every planted case of a run with this seed, in a fixed order.
std::vector<Case> planted_cases(std::uint64_t seed);

}  // namespace corvane::sample::rh_register
