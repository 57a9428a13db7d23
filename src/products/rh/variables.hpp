#pragma once
// The review's variables and its settings: everything the RH rules know
// beyond the numbers.
//
//   Rules rules = variables::load();          // programme "rh", config.json
//   rules.required();                         // required and usable, in order
//   rules.number(Setting::OUTLIER_Z);         // 3.5 unless config.json says
//
// A variable reads one or more indicators of the programme; it can be used
// (`mapped`) unless it has no register line, or is a maternal or perinatal
// death variable whose mapping the District Medical Officer has not
// confirmed. `load` refuses a definition file without a review block, or a
// variable reading an indicator the file does not define, with the
// registry's LookupError; a value of the wrong JSON shape is a ValueError.
//
// Settings are looked up one key at a time, with the default given where the
// rule reads them; a key present with null stays null. A setting a rule reads
// as a number that holds anything else stops with a ValueError naming its
// key path. The settings object is never changed after load, so each number
// is worked out once per `Rules`.
//
// A `Rules` belongs to one review run; the store loader sets
// `absent_from_form` and `unused` through their setters, and every derived
// list follows at once.
#include <array>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ordered_map.hpp"
#include "core/indicators/registry.hpp"
#include "products/rh/values.hpp"

namespace corvane::products::rh::variables {

using Json = nlohmann::ordered_json;
using LookupError = core::indicators::registry::LookupError;
using NameSet = std::set<std::string, std::less<>>;

inline constexpr std::string_view MAPPED = "mapped";
inline constexpr std::string_view NOT_CONFIRMED = "not_confirmed";
inline constexpr std::string_view NO_RMA_LINE = "no_rma_line";

struct Variable {
    std::string name;
    std::vector<std::string> parts;     // indicator keys; the variable is their sum
    std::vector<std::string> fallback;  // read only when no part has a value
    bool required = false;
    bool mpdsr = false;
    bool confirmed = true;
    std::string notes;

    std::string_view status() const;
    bool mapped() const { return status() == MAPPED; }
    bool operator==(const Variable&) const = default;
};

using VariableMap = base::OrderedMap<Variable>;

// The numeric settings the rules read, with their key paths and defaults.
enum class Setting : std::uint8_t {
    BAND_GREEN_FROM, BAND_RED_BELOW, CLASS_GREEN_FROM, CLASS_RED_BELOW, CS_RATE_HIGH, CS_RATE_LOW,
    REGION_PCT_GREEN_BELOW, REGION_PCT_RED_FROM, OUTLIER_Z, OUTLIER_Z_EXTREME, OUTLIER_SMALL_N,
    OUTLIER_MIN_HISTORY, OUTLIER_HISTORY_MONTHS, BIRTHS_RATIO, BIRTHS_MIN_DIFFERENCE,
    REVIEW_LAG_MONTHS, SILENT_MONTHS, REFERENCE_PMR, MATERNAL_GREEN, MATERNAL_RED_BELOW,
    PERINATAL_REVIEW_TARGET, MIN_DENOMINATOR, COUNT_
};
// "thresholds.outlier.z"
std::string setting_path(Setting s);
double setting_default(Setting s);

// The truth of a JSON value as the settings read it: false, null, 0, "" and
// empty arrays and objects are false.
bool truthy(const Json& value);

class Rules {
public:
    Rules(VariableMap variables, std::vector<std::string> fp_methods, std::vector<std::string> larc,
          Json config, NameSet absent_from_form = {}, NameSet unused = {});
    Rules(VariableMap variables, std::vector<std::string> fp_methods, std::vector<std::string> larc,
          std::shared_ptr<const Json> config, NameSet absent_from_form = {}, NameSet unused = {});

    const VariableMap& variables() const { return variables_; }
    const std::vector<std::string>& fp_methods() const { return fp_methods_; }
    const std::vector<std::string>& larc() const { return larc_; }
    const Json& config() const { return *config_; }
    const std::shared_ptr<const Json>& shared_config() const { return config_; }
    const NameSet& absent_from_form() const { return absent_; }
    const NameSet& unused() const { return unused_; }
    void set_absent_from_form(NameSet names);
    void set_unused(NameSet names);
    void add_unused(std::string name);

    // Derived lists, following the current fields.
    NameSet mapped() const;
    const std::vector<std::string>& required() const { return required_; }
    std::vector<std::string> methods() const;
    std::vector<std::string> larc_methods() const;

    // Raw look-ups: the JSON value found, or the default.
    Json threshold(std::initializer_list<std::string_view> path, const Json& fallback = nullptr) const;
    Json mpdsr(std::string_view key, const Json& fallback = nullptr) const;
    // A numeric setting; ValueError "<path> must be a number" when the key
    // holds anything but a number (true and false read as 1 and 0).
    double number(Setting s) const;
    // `larc_target`: 0, null, false, "" or an empty array/object read as 100.
    double larc_target() const;
    // `hard_flag_caps_class`, taken by its truth; absent: off.
    bool hard_flag_caps_class() const;

    // A copy with the named MPDSR variables (all of them without names)
    // confirmed; the settings object stays shared.
    Rules with_confirmed(const std::optional<NameSet>& names = std::nullopt) const;

    // ---- for the rules: positions, no text look-ups ----
    const std::shared_ptr<const Layout>& layout() const { return layout_; }
    Values values() const { return Values(layout_); }
    // A unit-month from (name, figure) pairs; names outside the variables
    // are refused (std::out_of_range).
    Values values(std::initializer_list<std::pair<std::string_view, double>> figures) const;
    bool is_mapped(Var v) const { return mapped_[static_cast<std::size_t>(v)]; }
    bool is_mapped(std::string_view name) const;
    bool is_unused(Var v) const { return unused_known_[static_cast<std::size_t>(v)]; }
    const std::vector<int>& required_positions() const { return required_pos_; }
    const std::vector<int>& method_positions() const { return method_pos_; }
    const std::vector<int>& larc_positions() const { return larc_pos_; }

private:
    void refresh_();

    VariableMap variables_;
    std::vector<std::string> fp_methods_;
    std::vector<std::string> larc_;
    std::shared_ptr<const Json> config_;
    NameSet absent_;
    NameSet unused_;

    std::shared_ptr<const Layout> layout_;
    std::array<bool, VAR_COUNT> mapped_{};
    std::array<bool, VAR_COUNT> unused_known_{};
    std::vector<std::string> required_;
    std::vector<int> required_pos_, method_pos_, larc_pos_;
    mutable std::array<std::optional<double>, static_cast<std::size_t>(Setting::COUNT_)> numbers_{};
};

// The absolute path of the shipped settings file,
// <resource root>/products/rh/config.json, links resolved; fixed at first use.
const std::filesystem::path& CONFIG();

// The parsed settings file (CONFIG() when no path is given). The file
// error, or ValueError for text that is not UTF-8 JSON.
Json load_config(const std::optional<std::filesystem::path>& path = std::nullopt);

// The Rules of the programme's review block, with `config` as given or the
// settings file read after the whole block passed.
Rules load(std::string_view programme_name = "rh", const std::optional<Json>& config = std::nullopt);

}  // namespace corvane::products::rh::variables
