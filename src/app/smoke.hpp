#pragma once
// The packaged program's checks on itself: `AI-Corvane --smoke RESULT_FILE`
// opens no window, checks that the shipped resources are there and load,
// builds one real file of every product from the data on this computer and
// writes one verdict line per check to RESULT_FILE (UTF-8, CR LF, flushed
// line by line so that a crash or a hang still leaves every finished line):
//
//   program /opt/corvane/AI-Corvane  home /data/copy
//   PASS  resources: 9 programme definitions, 64 RH variables
//   FAIL  malaria_review Dunor 202511 docx: ValueError('No facility of Dunor is in the store.')
//           in check malaria_review Dunor 202511 docx
//           in build malaria_review
//           ValueError: No facility of Dunor is in the store.
//   FAILED
//
// Exit status: 0 all passed (skips are no failure), 1 a check failed, 2 no
// file named (the usage goes to standard output, no file is written). A
// result file that cannot be written is an error for the caller.
#include <exception>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions.hpp"

namespace corvane::app::smoke {

inline constexpr std::string_view KNOWN_SCOPE = "Dunor";
inline constexpr std::string_view KNOWN_PERIOD = "202601";
inline constexpr int KNOWN_PENTA1 = 230;

// One product build checked: its name is key, scope, period and format
// joined by blanks.
struct BuildRow {
    std::string key;
    std::string scope;
    std::string period;
    std::string fmt;
    std::optional<std::string> source;  // the population source of a product with sources

    std::string name() const { return key + " " + scope + " " + period + " " + fmt; }
};
const std::vector<BuildRow>& BUILDS();

// A check that cannot run on this computer says why; no failure.
class Skip : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A condition of a check that does not hold.
class CheckFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A check: a name and an operation giving its detail text (or throwing).
struct Check {
    std::string name;
    std::function<std::string()> run;
};
// The checks in their order: resources, window imports, EPI fetch lines,
// known figure, then one per row of BUILDS.
std::vector<Check> checks();

// The whole run: `argv` are the arguments after --smoke. Returns the exit
// status.
int main(const std::vector<std::string>& argv);
// The same run over given checks, the usage printed to `usage_out`.
int run(const std::vector<std::string>& argv, const std::vector<Check>& checks, std::ostream& usage_out);

extern const std::string_view USAGE;

// ---- the checks ----

// The shipped icon, the store's schema, the programme definitions and the
// RH review's rules: "<n> programme definitions, <m> RH variables".
std::string resources();
// The elements the fetch keeps for the EPI report, by the EPI import's own
// rule: "<n> EPI elements read"; none fails with "the EPI tool's element
// rule is missing".
std::string epi_lines();
// The known figure: the EPI model of KNOWN_SCOPE and KNOWN_PERIOD, built
// from the parsed cache under the EPI home (data/parsed, which the EPI
// modules read from then on), totals KNOWN_PENTA1 doses of Penta 1:
// "Dunor Penta 1 January 2026 = 230". Without a cache there it is skipped
// ("no EPI data at <folder>").
std::string known_figure();
// Makes the immunisation report's modules available to the process. They
// are part of this program, so there is nothing to do; the EPI build and
// the known figure still call it first.
void epi_tool();
// Builds `row` through `item` in English, not as a draft (a "halvern" row
// is skipped when the district home holds nothing named after its period:
// "no district data for <period> at <district home>"); the file written
// in the row's format must exist and exceed 10,000 bytes:
// "<file name>, <size / 1024> KB".
std::string build_check(const actions::Product& item, const BuildRow& row);

// ---- failures ----

// Runs `step` and, when it throws, throws again with `where` wrapped around
// the error (std::throw_with_nested), so that the trace names the layers
// the error passed, outermost first.
template <class F>
decltype(auto) traced(std::string_view where, F&& step);

// "Kind('message')": the innermost error's type short name and its message
// quoted as base::quote_text quotes it.
std::string failure_text(const std::exception_ptr& error);
// The layers an error passed, outermost first, then "Kind: message".
std::vector<std::string> trace_lines(const std::exception_ptr& error);

// ---- internals ----

class Layer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class F>
decltype(auto) traced(std::string_view where, F&& step) {
    try {
        return step();
    } catch (...) {
        std::throw_with_nested(Layer(std::string(where)));
    }
}

}  // namespace corvane::app::smoke
