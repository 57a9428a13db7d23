/*
 * Resolves typed district and scope names to the spelling and UID held in DISTRICTS. Names are
 * compared by putting both sides through matching_key, while UIDs are compared as they are.
 * district_name does the matching, and district_id and scope_name build on it, so a change to the
 * key rule reaches all three.
 */
#include "core/dhis2/reference.hpp"

#include <algorithm>

#include "base/unicode.hpp"

#ifndef CORVANE_DHIS_HOST
#define CORVANE_DHIS_HOST "https://dhis2.lowmarch.example.org"
#endif

namespace corvane::core::dhis2::reference {

namespace base = corvane::base;

const std::string DHIS_HOST = CORVANE_DHIS_HOST;
// Must stay below DHIS_HOST: within one source file these strings are initialised in order of
// definition.
const std::string API = DHIS_HOST + "/api";

std::string matching_key(std::string_view name) {
    std::string folded = base::casefold(name);
    std::string key;
    key.reserve(folded.size());
    // Working byte by byte is sound in UTF-8, where neither character occurs inside a longer
    // sequence. "Barrow-Fen" and "barrow fen" both become "barrowfen".
    for (char c : folded)
        if (c != ' ' && c != '-') key.push_back(c);
    return key;
}

std::optional<std::string> district_name(std::optional<std::string_view> name) {
    if (!name) return std::nullopt;
    const std::string key = matching_key(base::strip(*name));
    for (const auto& d : DISTRICTS)
        if (matching_key(d.name) == key) return std::string(d.name);
    return std::nullopt;
}

std::optional<std::string> district_id(std::optional<std::string_view> name) {
    auto found = district_name(name);
    if (!found) return std::nullopt;
    for (const auto& d : DISTRICTS)
        if (d.name == *found) return std::string(d.uid);
    return std::nullopt;
}

std::string scope_name(std::optional<std::string_view> scope) {
    const std::string text = base::strip(scope.value_or(std::string_view{}));
    // The region word is tested before the districts; a missing scope becomes empty text.
    if (base::to_upper(text) == REGION_SCOPE) return std::string(REGION_SCOPE);
    if (auto found = district_name(text)) return *found;
    return text;
}

std::vector<std::string> district_names() {
    std::vector<std::string> names;
    names.reserve(DISTRICTS.size());
    for (const auto& d : DISTRICTS) names.emplace_back(d.name);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return base::compare_code_points(a, b) < 0;
    });
    return names;
}

std::optional<std::string> district_of_uid(std::string_view uid) {
    for (const auto& d : DISTRICTS)
        if (d.uid == uid) return std::string(d.name);
    return std::nullopt;
}

}  // namespace corvane::core::dhis2::reference
