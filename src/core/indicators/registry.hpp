#pragma once
// The programme definitions: one JSON file per health programme in the
// resource folder core/indicators/definitions, each listing its indicators
// (a name pattern that finds the indicator among DHIS2 element names, with
// optional exclusion and category patterns and register-line patterns, and
// how its months make its value over a period) and carrying the programme's
// rules, performance measures and review settings for the modules that run
// them.
//
// Every file is read once per process (until reset()) and every pattern is
// compiled once, when its file is read (case-insensitive, accents folded
// with their letters, searched anywhere in the name).
//
// On top of the loaded programmes:
// - classify(name): the "programme.key" names of the indicators an element
//   name satisfies, memoised per distinct name;
// - readable_ids(catalogue): the element ids some indicator reads (the
//   store importer's keep filter);
// - fingerprint(): 16 hex digits over every indicator's main pattern; it
//   changes when a definition edit may call for a new import;
// - resolve("programme.key"): one indicator.
//
// Records are immutable once loaded and shared freely between threads; the
// memos are guarded so two threads asking at once get equal answers.
// References handed out stay valid for the life of the process, across
// reset().
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ordered_map.hpp"
#include "base/regex.hpp"

namespace corvane::core::indicators::registry {

// A name that no definition file defines (a programme, or an indicator key
// of a programme).
class LookupError : public std::out_of_range {
public:
    explicit LookupError(const std::string& message) : std::out_of_range(message) {}
};

using Pattern = std::shared_ptr<const base::Regex>;

// How an indicator's monthly values make its value over a period, as the
// definition file's "period_value" declares it from what the indicator
// measures: a count of events adds up over the months ("sum", the default);
// a reading at one moment does not: the highest of the months' readings
// ("max", a highest temperature), the lowest ("min"), or that of the last
// month held ("last": equipment working, stock at month end).
enum class PeriodValue { sum, max, min, last };
// The word a definition file writes for it.
std::string_view period_value_name(PeriodValue rule);

// How the facilities' values make an indicator's value over a health area,
// a district or the whole scope, as the definition file's "total_value"
// declares it: counts, equipment and stocks add up over the facilities
// ("sum", the default); a reading is one facility's, the highest ("max":
// the highest temperature recorded anywhere) or the lowest ("min").
enum class TotalValue { sum, max, min };
std::string_view total_value_name(TotalValue rule);

// One indicator of one programme.
struct Indicator {
    std::string key;
    std::string label_en;
    std::string label_fr;
    Pattern pattern;                          // from "match"; never null in a loaded record
    std::string programme;                    // the defining programme's name
    std::optional<std::string> denominator;   // carried as text, not interpreted here
    Pattern category;                         // null: absent
    Pattern category_exclude;                 // null: absent
    Pattern exclude;                          // null: absent
    std::vector<Pattern> same_line;           // register-line forms, most preferred first
    std::string unit = "count";
    std::string notes;
    PeriodValue period_value = PeriodValue::sum;  // from "period_value"
    TotalValue total_value = TotalValue::sum;     // from "total_value"

    // Whether this indicator reads an element of that name: false when the
    // exclusion is found in it, else whether the main pattern is.
    bool matches(std::string_view element_name) const;
    // Whether a value stored under that category option combination counts;
    // an absent or empty name is tested as "default".
    bool accepts_category(std::optional<std::string_view> category_name) const;
    // label_fr when lang begins with "fr" (case-sensitive), else label_en.
    const std::string& label(std::string_view lang = "en") const;
    // The text of "match" as the file gives it.
    const std::string& match_text() const { return pattern->pattern(); }
};

using IndicatorMap = base::OrderedMap<Indicator>;

struct Programme {
    std::string name;
    std::string label_en;
    std::string label_fr;
    IndicatorMap indicators;                                  // file order
    nlohmann::ordered_json rules = nlohmann::ordered_json::array();
    nlohmann::ordered_json performance = nlohmann::ordered_json::array();
    nlohmann::ordered_json review = nlohmann::ordered_json::object();

    // The indicator of that key, or null.
    const Indicator* get(std::string_view key) const { return indicators.find(key); }
};

// Programme name -> programme, in order of first appearance in the files.
using Programmes = base::OrderedMap<Programme>;

// The folder the definition files are read from: core/indicators/definitions
// under the resource root, unless set_definitions() pointed it elsewhere.
std::filesystem::path DEFINITIONS();
// Points the registry at another folder (tests); takes effect at the next
// load, so call reset() after it.
void set_definitions(const std::filesystem::path& folder);

// The optional-pattern rule: null, a missing value or the empty text give
// no pattern; any other text is compiled case-insensitive.
Pattern compile_optional(const nlohmann::ordered_json* value);

// Reads one definition file (nothing memoised). Errors: std::system_error
// for an unreadable file; base::ValueError for text that is not UTF-8 JSON
// (a leading byte-order mark included), a top-level value that is not an
// object, "indicators" / "defaults" / an indicator that is not an object,
// a pattern that does not compile, a field of the wrong type or a
// "period_value" that is not one of sum, max, min, last or a "total_value"
// that is not one of sum, max, min;
// LookupError "'match'" for an indicator without "match".
Programme load_file(const std::filesystem::path& path);

// Every definition file of DEFINITIONS(), memoised: "*.json" in any letter
// case, no subfolders, in order of the lower-cased file name; a later file
// that repeats a name replaces the programme in its first place. A missing
// folder gives an empty map. A failure of any file fails the whole load and
// leaves no memo.
const Programmes& load_all();

// One programme; LookupError "No indicator definitions named 'x'. Loaded:
// a, b." (or "none") when no file defines it.
const Programme& programme(std::string_view name);

// Forgets the loaded programmes, the flat index and the classification
// memo: the next call reads the definition folder again.
void reset();

// ---- Classification, import filter, fingerprint ----------------------------

struct IndexEntry {
    std::string qualified;  // "programme.key"
    const Indicator* indicator;
};
// Every indicator of every programme: programmes in load_all() order, then
// indicators in file order. Memoised.
const std::vector<IndexEntry>& index();

// The qualified names whose indicator matches the element name, in index
// order (empty when none); memoised per name.
std::vector<std::string> classify(std::string_view element_name);

// The ids of the catalogue (id -> element name) whose name classifies under
// at least one indicator.
template <class Catalogue>
std::set<std::string> readable_ids(const Catalogue& element_names) {
    std::set<std::string> out;
    for (const auto& [id, name] : element_names) {
        if (!classify(name).empty()) out.insert(std::string(id));
    }
    return out;
}

// The first 16 lower-case hex digits of the SHA-256 of the lines
// "programme.key=<match>" (programmes by name, indicators by key, code-point
// order; joined by "\n"). Computed afresh on every call.
std::string fingerprint();
// The text fingerprint() digests.
std::string fingerprint_text();

// The indicator named "programme.key" (split at the first point; no point:
// all programme, empty key). LookupError from programme(), or "'p' has no
// indicator 'k'.".
const Indicator& resolve(std::string_view name);

}  // namespace corvane::core::indicators::registry
