#pragma once
// The RH self-test: a store of fifteen invented facilities of an invented
// district "Sample", twelve history months and September 2026, with planted
// problems for the review's checks, reports and deaths, so that every
// section of the review can be seen before real data is fetched. The build
// is deterministic: two builds give identical tables.
//
// build_store() deletes the self-test store (and only it) and writes it
// afresh, then points CORVANE_HOME at its folder for the rest of the
// process: call it on the main thread only, before any other thread exists.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::products::rh::selftest {

inline constexpr std::string_view SCOPE = "Sample";
inline constexpr std::string_view PERIOD = "202609";

struct Facility {
    std::string_view id;
    std::string_view name;
    std::string_view health_area;
    double anc1, deliveries, visits;
};
extern const std::array<Facility, 15> FACILITIES;

struct Element {
    std::string_view key;
    std::string_view id;
};
// Fixture key -> element id; its order is the order of every value map.
extern const std::array<Element, 46> ELEMENT;
extern const std::array<std::string_view, 15> METHODS;
extern const std::array<double, 15> SHARES;

// One facility-month: the value of each ELEMENT key by position; none blank.
using ValueMap = std::array<std::optional<long long>, 46>;
std::size_t key_index(std::string_view key);

// MT19937 with the reference key-array seeding, its 53-bit real and the
// Gaussian with a spare deviate.
class Generator {
public:
    explicit Generator(std::uint32_t seed);
    std::uint32_t next32();
    double random();
    double gauss(double mu, double sigma);

private:
    std::array<std::uint32_t, 624> mt_{};
    int index_ = 625;
    std::optional<double> spare_;
};

// <user's home>/CORVANE/selftest/rh, whatever CORVANE_HOME says.
std::filesystem::path home();
// The thirteen months, 202509 to 202609.
std::vector<std::string> months();
// One facility-month of the value model: noisy (history) or exact (period).
ValueMap values(double anc1, double deliveries, double visits, Generator& rng, bool noisy);
// The facility's period month with its planted problems.
ValueMap planted(std::string_view name, ValueMap values);
// Builds the store in `target` (default home()) and returns the folder.
std::filesystem::path build_store(const std::optional<std::filesystem::path>& target = std::nullopt);

}  // namespace corvane::products::rh::selftest
