#pragma once
// What the sample exports and the reproductive-health register share: who
// sends which form in which month or week, the weeks of a range of months,
// and the seeded draws. Internal to the sample library.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sample/catalogue.hpp"
#include "sample/prng.hpp"

namespace corvane::sample {

// The index of a district in the reference DISTRICTS, or -1.
int district_index(std::string_view name);

std::uint64_t seed_of(std::uint64_t seed, std::string_view a, std::string_view b, std::string_view c);

bool open_in(const OrgUnit& f, int month);
// Whether the facility sends the form (key of the identifiers' DATASETS)
// of the month (YYYYMM).
bool reported(std::uint64_t seed, const OrgUnit& f, int month, std::string_view dataset);
// Whether the facility sends its weekly report of the week (2026W23)
// whose Thursday lies in `month`.
bool weekly_reported(std::uint64_t seed, const OrgUnit& f, std::string_view week, int month);

struct Week {
    std::string code;  // 2025W1
    int month;         // month of its Thursday
};

// ISO weeks whose Thursday lies in the months first..last.
std::vector<Week> weeks_of(int first, int last);

int next_month(int ym);

// A binomial-like share of `whole`, between 0 and `whole`.
long share_of(Rng& rng, long whole, double share);

}  // namespace corvane::sample
