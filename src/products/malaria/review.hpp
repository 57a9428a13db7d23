#pragma once
// The malaria review's run from a scope and a period, and its command line.
//
//   Review r = run("Dunor", "202511");             // refuses with base::ValueError
//   int status = main({"Dunor", "202511", "--console"});
//
// A review covers a finished period: its last month may not be later than
// the current calendar month (the current month itself is accepted). The
// store is opened only for the reading. Refusals are base::ValueError with
// an English message; main() prints them behind two spaces and returns 2.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "products/malaria/engine.hpp"

namespace corvane::products::malaria::review {

// The program's description, shown by --help.
extern const std::string DESCRIPTION;

// Refuses a text that is no period (the period parser's own message), a
// period that expands to no month, and a period whose last month is later
// than `current_month` (YYYYMM; the local clock's month when none).
void check_period(std::string_view period, std::optional<std::string> current_month = std::nullopt);

// Checks the period, puts the scope in the store's form, reads the dataset
// from the store of the data home and evaluates it. Refuses a scope of
// which the store holds no facility: "No facility of <scope> is in the
// store."
engine::Review run(std::string_view scope, std::string_view period,
                   std::optional<std::string> current_month = std::nullopt);

// The two summary lines: "  <scope> <period>: <n> facilities." and the
// counts of every status and every "priority:<word>", in code-point order
// of their keys.
std::string summary(const engine::Review& review);

// The letter's writer: (review, language, format) -> written paths by kind
// ("markdown", "docx" or "pptx").
using LetterWriter =
    std::function<std::map<std::string, std::string>(const engine::Review&, std::string_view, std::string_view)>;

// The command line: SCOPE PERIOD [--lang en|fr] [--console]. Returns 0 when
// the review ran (or after --help), 2 for an argument error or a refusal.
// Without --console the letter is written with `write`; a build without a
// writer fails there, as a failed write does (std::runtime_error). Other
// errors pass to the caller.
int main(const std::vector<std::string>& argv, const LetterWriter& write = {});

}  // namespace corvane::products::malaria::review
