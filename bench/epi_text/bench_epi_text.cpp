// bench-epi-text: the EPI report's cell formatting and its largest grids.
//
//   bench-epi-text
//
// Cases, each in English and in French:
//   1. one million cells: num, pct and coverage_cell in turn;
//   2. trend_grid of 998 facilities over 36 months;
//   3. variable_completeness_grid of the same;
//   4. completeness_grid of the 998 facilities.
// Targets: 1 under 0.5 s, 2 to 4 each under 20 ms. The look-ups are plain
// arithmetic on the unit's and month's positions (some figures absent), so
// only the grids and the formatting are timed.
#include <cstdio>
#include <string>
#include <vector>

#include "../support/measure.hpp"
#include "legacy/epi_report/grids/reference_tables.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/text/i18n.hpp"

namespace fmt = corvane::legacy::epi_report::formatting;
namespace ref = corvane::legacy::epi_report::epi_reference_tables;
namespace i18n = corvane::legacy::epi_report::i18n;
using corvane::bench::Clock;
using corvane::bench::seconds_since;
using Value = fmt::Value;

namespace {

constexpr int FACILITIES = 998;
constexpr int MONTHS = 36;

// The position of a facility or month from its name's digits.
int index_of(const std::string& name) {
    int n = 0;
    for (char c : name)
        if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
    return n;
}

Value doses(int unit, int month) {
    const int x = (unit * 7919 + month * 104729) % 1000;
    if (x < 50) return std::nullopt;  // a month the facility did not record
    return static_cast<double>(x % 300) + (x % 7 == 0 ? 0.5 : 0.0);
}

int report(const char* name, double seconds, double target) {
    std::printf("%-44s %9.2f ms  (target %.0f ms)%s\n", name, seconds * 1000, target * 1000,
                seconds < target ? "" : "  OVER");
    return seconds < target ? 0 : 1;
}

}  // namespace

int main() {
    std::vector<std::string> units, months, labels;
    for (int i = 0; i < FACILITIES; ++i) units.push_back("CSI " + std::to_string(i));
    for (int m = 0; m < MONTHS; ++m) {
        months.push_back(std::to_string(202401 + (m / 12) * 100 + m % 12));
        labels.push_back("M" + std::to_string(m));
    }
    int over = 0;
    for (const char* lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        std::printf("-- %s\n", lang);

        std::size_t bytes = 0;
        auto start = Clock::now();
        for (int i = 0; i < 1000000; ++i) {
            const double x = (i % 100000) * 1.37;
            switch (i % 3) {
            case 0: bytes += fmt::num(x).size(); break;
            case 1: bytes += fmt::pct(x / 10).size(); break;
            default: bytes += fmt::coverage_cell(x, 1000.0 + i % 97).size(); break;
            }
        }
        over += report("one million cells", seconds_since(start), 0.5);

        start = Clock::now();
        const auto trend = ref::trend_grid(units, months, labels, [&](const std::string& u, const std::string& m) {
            return doses(index_of(u), index_of(m));
        });
        over += report("trend_grid, 998 facilities x 36 months", seconds_since(start), 0.020);

        start = Clock::now();
        const auto variable = ref::variable_completeness_grid(
            units, months, labels,
            [&](const std::string& u, const std::string& m) { return doses(index_of(u), index_of(m)) ? 1.0 : 0.0; },
            [](const std::string&, const std::string&) { return 1.0; });
        over += report("variable_completeness_grid, 998 x 36", seconds_since(start), 0.020);

        start = Clock::now();
        const auto completeness = ref::completeness_grid(
            units, [](const std::string&) -> Value { return 36.0; },
            [&](const std::string& u) -> Value { return 30.0 + index_of(u) % 7; },
            [&](const std::string& u) -> Value { return index_of(u) % 5 == 0 ? Value() : Value(20.0 + index_of(u) % 11); },
            nullptr, [](const std::string&) -> Value { return 36.0; });
        over += report("completeness_grid, 998 facilities", seconds_since(start), 0.020);
        bytes += trend.rows.size() + variable.rows.size() + completeness.rows.size();
        std::printf("(%zu)\n", bytes);
    }
    i18n::set_lang("en");
    return over == 0 ? 0 : 1;
}
