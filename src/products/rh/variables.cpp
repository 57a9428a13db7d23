/*
 * Turns the "review" block of a programme definition and a JSON settings object into a `Rules`,
 * the object that tells the review which variables it can use and which limits apply. `load`
 * checks each variable entry and the indicators it reads, then hands everything to the `Rules`
 * constructor, which fixes the variable order in a `Layout` and calls `refresh_` to derive the
 * flag arrays and position lists. Those derived fields depend on the variables and the absent and
 * unused names, so each setter ends in `refresh_`. Numeric settings take another path: the
 * `SETTINGS` table gives the key path and default, and `number` looks the value up on first use
 * and keeps it.
 */
#include "products/rh/variables.hpp"

#include <array>
#include <stdexcept>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/unicode.hpp"
#include "core/paths.hpp"

namespace corvane::products::rh::variables {

using base::ValueError;

// The order of the tests matters: a variable without parts is NO_RMA_LINE even when it is an
// unconfirmed MPDSR one, and a fallback list alone does not make it usable. `confirmed` counts
// only for MPDSR variables, so a plain variable with parts is mapped whatever that flag says.
std::string_view Variable::status() const {
    if (parts.empty()) return NO_RMA_LINE;
    if (mpdsr && !confirmed) return NOT_CONFIRMED;
    return MAPPED;
}

namespace {

// One numeric setting: where it sits in the settings and the value used when its key is missing.
// Unused key slots are null, and the loops over `keys` stop at the first null.
struct SettingRow {
    const char* block;                 // "thresholds" or "mpdsr"
    std::array<const char*, 3> keys;   // below the block, null-terminated
    double fallback;
};

// Indexed by the enum value, so row k must describe the k-th `Setting`. A setting added or moved
// in the enum needs the same change here, or the lookups read another setting's path and default.
constexpr std::array<SettingRow, static_cast<std::size_t>(Setting::COUNT_)> SETTINGS = {{
    {"thresholds", {"band", "green_from", nullptr}, 80},
    {"thresholds", {"band", "red_below", nullptr}, 50},
    {"thresholds", {"class", "green_from", nullptr}, 80},
    {"thresholds", {"class", "red_below", nullptr}, 50},
    {"thresholds", {"cs_rate", "high", nullptr}, 20},
    {"thresholds", {"cs_rate", "low", nullptr}, 5},
    {"thresholds", {"region_pct_flagged", "green_below", nullptr}, 10},
    {"thresholds", {"region_pct_flagged", "red_from", nullptr}, 30},
    {"thresholds", {"outlier", "z", nullptr}, 3.5},
    {"thresholds", {"outlier", "z_extreme", nullptr}, 5},
    {"thresholds", {"outlier", "small_n", nullptr}, 5},
    {"thresholds", {"outlier", "min_history", nullptr}, 6},
    {"thresholds", {"outlier", "history_months", nullptr}, 12},
    {"thresholds", {"births_excess", "ratio", nullptr}, 1.1},
    {"thresholds", {"births_excess", "min_difference", nullptr}, 2},
    {"mpdsr", {"review_lag_months", nullptr, nullptr}, 1},
    {"mpdsr", {"silent_months", nullptr, nullptr}, 6},
    {"mpdsr", {"reference_pmr", nullptr, nullptr}, 25},
    {"mpdsr", {"maternal_bands", "green", nullptr}, 100},
    {"mpdsr", {"maternal_bands", "red_below", nullptr}, 50},
    {"mpdsr", {"perinatal_review_target", nullptr, nullptr}, 100},
    {"mpdsr", {"min_denominator", nullptr, nullptr}, 1000},
}};

const SettingRow& row_of(Setting s) { return SETTINGS[static_cast<std::size_t>(s)]; }

// A member of the settings' top level; the settings must be an object.
const Json* top_member(const Json& config, std::string_view key) {
    if (!config.is_object()) throw ValueError("The RH review settings must be a JSON object.");
    auto it = config.find(key);
    return it == config.end() ? nullptr : &*it;
}

// `path` serves only the error text. Null is not a number here, so a key present with null stops
// with an error instead of taking the default.
double as_number(const Json& value, const std::string& path) {
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_number()) return value.get<double>();
    throw ValueError(path + " must be a number");
}

// A missing or null list reads as empty, but one item that is not text refuses the whole list.
// `what` opens the error message, so it should name the variable and the key.
std::vector<std::string> text_list(const Json* value, const std::string& what) {
    std::vector<std::string> out;
    if (value == nullptr || value->is_null()) return out;
    if (!value->is_array()) throw ValueError(what + " must be a list of names");
    for (const auto& item : *value) {
        if (!item.is_string()) throw ValueError(what + " must be a list of names");
        out.push_back(item.get<std::string>());
    }
    return out;
}

}  // namespace

// Joins the block and its keys with dots, stopping at the first unused slot: REVIEW_LAG_MONTHS has
// one key and gives "mpdsr.review_lag_months".
std::string setting_path(Setting s) {
    const auto& row = row_of(s);
    std::string out = row.block;
    for (const char* k : row.keys) {
        if (k == nullptr) break;
        out += '.';
        out += k;
    }
    return out;
}

double setting_default(Setting s) { return row_of(s).fallback; }

bool truthy(const Json& v) {
    if (v.is_null()) return false;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    // Text needs its own branch because the JSON library's `empty()` is false for any string, even
    // "". Only the length counts: "0" and "false" are both true.
    if (v.is_string()) return !v.get_ref<const std::string&>().empty();
    return !v.empty();
}

// ---- Rules -----------------------------------------------------------------

Rules::Rules(VariableMap variables, std::vector<std::string> fp_methods, std::vector<std::string> larc,
             Json config, NameSet absent_from_form, NameSet unused)
    : Rules(std::move(variables), std::move(fp_methods), std::move(larc),
            std::make_shared<const Json>(std::move(config)), std::move(absent_from_form), std::move(unused)) {}

// A null `config` becomes an empty object, so `config_` can always be dereferenced and each
// setting falls back to its default. The layout takes the names in the order of `variables_`, and
// it must exist before `refresh_`, which asks it for positions.
Rules::Rules(VariableMap variables, std::vector<std::string> fp_methods, std::vector<std::string> larc,
             std::shared_ptr<const Json> config, NameSet absent_from_form, NameSet unused)
    : variables_(std::move(variables)),
      fp_methods_(std::move(fp_methods)),
      larc_(std::move(larc)),
      config_(config ? std::move(config) : std::make_shared<const Json>(Json::object())),
      absent_(std::move(absent_from_form)),
      unused_(std::move(unused)) {
    std::vector<std::string> names;
    names.reserve(variables_.size());
    for (const auto& [name, v] : variables_) names.push_back(name);
    layout_ = std::make_shared<const Layout>(std::move(names));
    refresh_();
}

// Recomputes every derived field from scratch, so it can run after any change to `absent_` or
// `unused_`. A fixed variable that the review block does not define ends up as not mapped.
void Rules::refresh_() {
    mapped_.fill(false);
    unused_known_.fill(false);
    for (std::size_t k = 0; k < VAR_COUNT; ++k) {
        std::string_view name = var_name(static_cast<Var>(k));
        const Variable* v = variables_.find(name);
        mapped_[k] = v != nullptr && v->mapped();
        unused_known_[k] = unused_.count(name) > 0;
    }
    required_.clear();
    required_pos_.clear();
    // Counts every variable, not just the required ones, to stay in step with the layout. With
    // ANC1, ANC4 and IPT1 in that order, all required but ANC4 unmapped, `required_pos_` becomes
    // {0, 2}.
    int position = 0;
    for (const auto& [name, v] : variables_) {
        if (v.required && v.mapped() && absent_.count(name) == 0) {
            required_.push_back(name);
            required_pos_.push_back(position);
        }
        ++position;
    }
    auto positions = [&](const std::vector<std::string>& names) {
        std::vector<int> out;
        for (const auto& name : names) {
            // Dropping unmapped names first also keeps -1 out of the list: a mapped name is one of
            // `variables_`, and so has a place in the layout. Names absent from the form are not
            // dropped here; that affects only the required lists.
            if (is_mapped(name)) out.push_back(layout_->position(name));
        }
        return out;
    };
    method_pos_ = positions(fp_methods_);
    larc_pos_ = positions(larc_);
}

// Replaces the whole set instead of adding to it; a name left out of `names` can be required
// again.
void Rules::set_absent_from_form(NameSet names) {
    absent_ = std::move(names);
    refresh_();
}
void Rules::set_unused(NameSet names) {
    unused_ = std::move(names);
    refresh_();
}
void Rules::add_unused(std::string name) {
    unused_.insert(std::move(name));
    refresh_();
}

// Looks the variable up directly instead of reading `mapped_`, so it works for names outside `Var`
// and can be called while `refresh_` is still running. An unknown name is false, not an error.
bool Rules::is_mapped(std::string_view name) const {
    const Variable* v = variables_.find(name);
    return v != nullptr && v->mapped();
}

NameSet Rules::mapped() const {
    NameSet out;
    for (const auto& [name, v] : variables_) {
        if (v.mapped()) out.insert(name);
    }
    return out;
}

// Keeps the order of `fp_methods_` and applies the same filter as `refresh_`, so entry i here is
// the variable at entry i of `method_positions()`. `larc_methods` and `larc_positions()` pair up
// in the same way.
std::vector<std::string> Rules::methods() const {
    std::vector<std::string> out;
    for (const auto& m : fp_methods_) {
        if (is_mapped(m)) out.push_back(m);
    }
    return out;
}

std::vector<std::string> Rules::larc_methods() const {
    std::vector<std::string> out;
    for (const auto& m : larc_) {
        if (is_mapped(m)) out.push_back(m);
    }
    return out;
}

// Starts from an all-blank month, so a variable not named in `figures` stays blank and does not
// become 0.
Values Rules::values(std::initializer_list<std::pair<std::string_view, double>> figures) const {
    Values out(layout_);
    for (const auto& [name, x] : figures) out.set(name, x);
    return out;
}

// Lenient on shape: a missing key or a step into something that is not an object gives `fallback`.
// A null at the end of the path is returned as null, not replaced.
Json Rules::threshold(std::initializer_list<std::string_view> path, const Json& fallback) const {
    const Json* block = top_member(*config_, "thresholds");
    const Json empty = Json::object();
    const Json* node = block ? block : &empty;
    for (std::string_view key : path) {
        if (!node->is_object()) return fallback;
        auto it = node->find(key);
        if (it == node->end()) return fallback;
        node = &*it;
    }
    return *node;
}

// Stricter than `threshold`: a block that is present but not an object, null included, is an error
// and not a reason to use the fallback.
Json Rules::mpdsr(std::string_view key, const Json& fallback) const {
    const Json* block = top_member(*config_, "mpdsr");
    if (block == nullptr) return fallback;
    if (!block->is_object()) throw ValueError("mpdsr must be an object");
    auto it = block->find(key);
    return it == block->end() ? fallback : *it;
}

// The result is kept in `numbers_` only on success, so a faulty setting throws again on each call.
// With {"thresholds": {"outlier": {"z": 4}}}, OUTLIER_Z gives 4; without "z" it gives 3.5.
double Rules::number(Setting s) const {
    auto& held = numbers_[static_cast<std::size_t>(s)];
    if (held) return *held;
    const auto& row = row_of(s);
    const Json* node = nullptr;
    std::string path = row.block;
    if (std::string_view(row.block) == "thresholds") {
        const Json* block = top_member(*config_, "thresholds");
        node = block;
        for (const char* k : row.keys) {
            if (k == nullptr) break;
            path += std::string(".") + k;
            // A value of the wrong shape on the way to a threshold counts as missing and leads to
            // the default, as in `threshold`.
            if (node == nullptr || !node->is_object()) {
                node = nullptr;
                continue;
            }
            auto it = node->find(k);
            node = it == node->end() ? nullptr : &*it;
        }
    } else {
        const Json* block = top_member(*config_, "mpdsr");
        if (block != nullptr && !block->is_object()) throw ValueError("mpdsr must be an object");
        node = block;
        for (std::size_t i = 0; i < row.keys.size() && row.keys[i] != nullptr; ++i) {
            path += std::string(".") + row.keys[i];
            if (node == nullptr) continue;
            // `path` already ends in the key about to be read, so the last part is cut off to name
            // the parent. If "maternal_bands" holds 5, the message says "mpdsr.maternal_bands must
            // be an object".
            if (!node->is_object()) throw ValueError(path.substr(0, path.rfind('.')) + " must be an object");
            auto it = node->find(row.keys[i]);
            node = it == node->end() ? nullptr : &*it;
        }
    }
    double value = node == nullptr ? row.fallback : as_number(*node, path);
    held = value;
    return value;
}

// The truth test comes before the number test, so null and "" give 100 instead of an error. A
// non-empty text such as "80" passes the first test and then fails as not a number.
double Rules::larc_target() const {
    const Json* v = top_member(*config_, "larc_target");
    if (v == nullptr || !truthy(*v)) return 100.0;
    return as_number(*v, "larc_target");
}

bool Rules::hard_flag_caps_class() const {
    const Json* v = top_member(*config_, "hard_flag_caps_class");
    return v != nullptr && truthy(*v);
}

// An empty set confirms nothing, while no set at all confirms every MPDSR variable. Variables
// confirmed earlier stay so, and names that are not MPDSR variables are ignored. The copy builds
// its own layout and works out its numbers afresh.
Rules Rules::with_confirmed(const std::optional<NameSet>& names) const {
    VariableMap out;
    for (const auto& [name, v] : variables_) {
        if (v.mpdsr && (!names || names->count(name) > 0)) {
            Variable c = v;
            c.confirmed = true;
            out.set(name, std::move(c));
        } else {
            out.set(name, v);
        }
    }
    return Rules(std::move(out), fp_methods_, larc_, config_, absent_, unused_);
}

// ---- reading ---------------------------------------------------------------

const std::filesystem::path& CONFIG() {
    static const std::filesystem::path path = [] {
        auto p = core::paths::res("products", "rh", "config.json");
        std::error_code ec;
        auto resolved = std::filesystem::weakly_canonical(p, ec);
        // If the links cannot be resolved, the plain absolute path is used, so the function still
        // returns a path and a missing file shows up only when it is read.
        return ec ? std::filesystem::absolute(p) : resolved;
    }();
    return path;
}

Json load_config(const std::optional<std::filesystem::path>& path) {
    const std::filesystem::path& file = path ? *path : CONFIG();
    std::string text = base::read_file(file);
    // Checked before parsing so that the error names the file and the encoding as the cause.
    if (!base::is_valid_utf8(text)) {
        throw ValueError(base::path_text(file) + " is not UTF-8 text");
    }
    return base::parse_json(text, base::path_text(file));
}

Rules load(std::string_view programme_name, const std::optional<Json>& config) {
    const auto& programme = core::indicators::registry::programme(programme_name);
    const Json& review = programme.review;
    const std::string quoted = "'" + std::string(programme_name) + "'";
    if (!review.is_object()) throw ValueError("The " + quoted + " review block must be a JSON object.");
    auto vars_it = review.find("variables");
    // An empty "variables" object is treated like a missing one, because `truthy` is false for
    // both. A non-empty value of another type passes here and is refused by the shape check below.
    if (vars_it == review.end() || !truthy(*vars_it)) {
        throw LookupError("The " + quoted + " definition file has no review block.");
    }
    if (!vars_it->is_object()) throw ValueError("The " + quoted + " review variables must be a JSON object.");

    VariableMap variables;
    for (const auto& [name, entry] : vars_it->items()) {
        if (!entry.is_object()) throw ValueError("Review variable " + name + " must be a JSON object.");
        Variable v;
        v.name = name;
        auto member = [&](const char* key) -> const Json* {
            auto it = entry.find(key);
            return it == entry.end() ? nullptr : &*it;
        };
        v.parts = text_list(member("from"), "Review variable " + name + " 'from'");
        v.fallback = text_list(member("fallback"), "Review variable " + name + " 'fallback'");
        // Fallback keys are checked as strictly as parts, so a misspelt indicator stops the load
        // instead of surfacing later in a review.
        for (const auto* keys : {&v.parts, &v.fallback}) {
            for (const auto& key : *keys) {
                if (programme.get(key) == nullptr) {
                    throw LookupError("Review variable " + name + " reads '" + key + "', which the " + quoted +
                                      " definition file does not define.");
                }
            }
        }
        const Json* required = member("required");
        const Json* mpdsr = member("mpdsr");
        const Json* confirmed = member("confirmed");
        const Json* notes = member("notes");
        v.required = required && truthy(*required);
        v.mpdsr = mpdsr && truthy(*mpdsr);
        // Without a "confirmed" key, an MPDSR variable starts unconfirmed and any other starts
        // confirmed. A key present with null counts as false.
        v.confirmed = confirmed ? truthy(*confirmed) : !v.mpdsr;
        if (notes && !notes->is_null()) {
            if (!notes->is_string()) throw ValueError("Review variable " + name + " 'notes' must be text");
            v.notes = notes->get<std::string>();
        }
        variables.set(name, std::move(v));
    }
    auto block_member = [&](const char* key) -> const Json* {
        auto it = review.find(key);
        return it == review.end() ? nullptr : &*it;
    };
    // Names in these two lists are not checked against the variables: one that is unknown or
    // unmapped is left out when `Rules` derives its method lists.
    auto fp_methods = text_list(block_member("fp_methods"), "The review block's 'fp_methods'");
    auto larc = text_list(block_member("larc"), "The review block's 'larc'");
    // The settings come last, so a fault in the definition file is reported
    // before a missing settings file.
    Json settings = config ? *config : load_config();
    return Rules(std::move(variables), std::move(fp_methods), std::move(larc), std::move(settings));
}

}  // namespace corvane::products::rh::variables
