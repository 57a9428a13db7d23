#pragma once
// Rules built by hand for the engine tests: every variable the rules read
// (mapped unless told otherwise), three family-planning methods of which
// two are long-acting, and the settings given.
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.hpp"
#include "products/rh/engine/engine.hpp"

namespace rh_test {

namespace rh = corvane::products::rh;
namespace engine = corvane::products::rh::engine;
namespace variables = corvane::products::rh::variables;
using engine::Status;
using rh::Values;
using variables::Json;
using variables::Rules;
using variables::Variable;

inline const std::vector<std::string> METHODS = {"FP_PILL", "FP_IMPLANT", "FP_IUD"};

struct RulesSpec {
    std::vector<std::string> required;          // names marked required
    std::set<std::string, std::less<>> unmapped;  // names given no register line
    Json config = Json::object();
    std::vector<std::string> fp_methods = METHODS;
    std::vector<std::string> larc = {"FP_IMPLANT", "FP_IUD"};
};

inline Rules make_rules(const RulesSpec& spec = {}) {
    variables::VariableMap vars;
    auto add = [&](std::string name) {
        Variable v;
        v.name = name;
        if (!spec.unmapped.count(name)) v.parts = {"ind"};
        for (const auto& r : spec.required) v.required = v.required || r == name;
        vars.set(name, std::move(v));
    };
    for (std::size_t k = 0; k < rh::VAR_COUNT; ++k) add(std::string(rh::var_name(static_cast<rh::Var>(k))));
    for (const auto& m : METHODS) add(m);
    for (const auto& r : spec.required) {
        if (!vars.contains(r)) add(r);
    }
    return Rules(std::move(vars), spec.fp_methods, spec.larc, spec.config);
}

// A unit-month from (name, figure) pairs; names left out are blank.
inline Values month(const Rules& rules, std::initializer_list<std::pair<std::string_view, double>> figures) {
    return rules.values(figures);
}

}  // namespace rh_test
