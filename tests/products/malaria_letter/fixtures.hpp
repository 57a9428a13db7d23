#pragma once
// Hand-built malaria reviews for the letter's tests, small enough to read:
//
// - district_month(): Dunor, January 2026, eight facilities: every report
//   status (reported three times: clean, with an impossible value, with a
//   gap; silent; empty; unreceived; unassigned; outside), the combined lines
//   of the old form beside the split lines of the 2026 form, RMA stand-ins,
//   a malaria death, and look-back windows that give the scorecard story all
//   its clauses;
// - district_quarter(): the same facilities over 2026Q1, month by month,
//   with February not held by the store;
// - region_quarter(): REGION over 2026Q1, the districts Dunor and
//   "Mont Elvar", each with a facility named "Central Health Centre": the
//   one in Mont Elvar sent nothing, the one in Dunor reported.
#include "products/malaria/engine.hpp"

namespace corvane::testing::malaria_fixtures {

namespace engine = corvane::products::malaria::engine;

engine::Review district_month();
engine::Review district_quarter();
engine::Review region_quarter();

// Every check "skip", then the given (key, status, a, b).
struct CheckSpec {
    const char* key;
    const char* status;
    std::optional<double> a, b;
};
engine::CheckResults checks(std::initializer_list<CheckSpec> set = {});
// A scorecard row of reports (received, expected), reports on time and
// positive tests over tests.
engine::ScoreRow score_row(const char* name, std::optional<double> comp_num, std::optional<double> comp_den,
                           std::optional<double> prompt_num, std::optional<double> prompt_den,
                           std::optional<double> pos_num = std::nullopt, std::optional<double> pos_den = std::nullopt);

}  // namespace corvane::testing::malaria_fixtures
