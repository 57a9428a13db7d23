#pragma once
// Every English and French text of the RH review: check titles, the lines
// each check compares, rules, flag levels and fixes, finding sentences,
// corrective actions and variable labels, with the functions that turn them
// into words of the active report language.
//
//   texts::message(check.code, check.args);        // "ANC4 higher than ANC1 by 3"
//   texts::extra_message("X5", "x_gt", {7, 5});    // "HepB positive 7 exceeds screened 5"
//
// No sentence is composed: a finding is a stored template filled with the
// check's whole numbers. The tables are constant and keep the catalogue's
// order; the functions read the report language afresh at every call.
#include <optional>
#include <span>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::products::rh::texts {

// The monthly activity report forms as the reports name them in both
// languages, in the order the reporting rates export lists them; the second
// carries every line of the review.
inline constexpr std::array<std::string_view, 3> RMA_FORMS = {"RMA I", "RMA II", "RMA III"};
inline constexpr std::string_view RH_FORM = RMA_FORMS[1];

struct Pair {
    std::string_view en;
    std::string_view fr;  // the same text as en where one text serves both
};
using Entry = std::pair<std::string_view, Pair>;
using LinePair = std::pair<std::string_view, std::string_view>;  // first line key, second line key

struct ExtraRow {
    Pair title;
    Pair part;   // short label of the part line
    Pair total;  // short label of the total line
    Pair rule;
    Pair fix;
};

// Check id -> text, C1..C9, M1..M6, X1..X16 (CHECK_FLAG: the scored 15).
const std::vector<Entry>& CHECK_TITLE();
const std::vector<std::pair<std::string_view, LinePair>>& CHECK_PAIR();
const std::vector<Entry>& CHECK_RULE();
const std::vector<Entry>& CHECK_FLAG();
const std::vector<Entry>& CHECK_FIX();
const std::vector<std::pair<std::string_view, ExtraRow>>& EXTRA();
// Line key -> label.
const std::vector<Entry>& SHORT();
const std::vector<Entry>& GRID();
const std::vector<Entry>& LONG();
// Result code -> template; issue key -> action.
const std::vector<Entry>& MESSAGE();
const std::vector<Entry>& EXTRA_MESSAGE();
const std::vector<Entry>& ACTION();
const std::vector<Entry>& SHORT_ACTION();

// The entry of a key, or null.
const Pair* find(const std::vector<Entry>& table, std::string_view key);

// The member of the active report language.
std::string pick(const Pair& pair);
// The finding sentence of a result code (empty for an OK result); a code no
// table holds is its own sentence; a template that cannot be filled comes
// back as written.
std::string message(std::optional<std::string_view> code, std::span<const long long> args = {});
std::string message(std::optional<std::string_view> code, std::initializer_list<long long> args);
// The same for a cross-check, naming its two lines.
std::string extra_message(std::string_view cid, std::optional<std::string_view> code,
                          std::span<const long long> args = {});
std::string extra_message(std::string_view cid, std::optional<std::string_view> code,
                          std::initializer_list<long long> args);
// (part label, total label) of a cross-check, or none.
std::optional<std::pair<std::string, std::string>> pair_labels(std::string_view cid);
std::string short_label(std::string_view name);
// At most four characters (code points).
std::string grid(std::string_view name);
std::string long_label(std::string_view name);
// "… Integrated Health Centre" -> "… IHC", "… Health Centre" -> "… HC".
std::string facility(std::string_view name);

}  // namespace corvane::products::rh::texts
