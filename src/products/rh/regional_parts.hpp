#pragma once
// Cells and labels the regional section files share (not part of the
// regional builder's interface).
#include <optional>
#include <string>
#include <string_view>

#include "core/render/markdown.hpp"
#include "products/rh/document.hpp"
#include "products/rh/texts.hpp"

namespace corvane::products::rh::regional::parts {

// A district name in a table cell / in a sentence.
inline std::string cell(std::string_view district) { return core::render::markdown::cell_safe(district); }
inline std::string line(std::string_view district) { return core::render::markdown::line_safe(district); }

// part as a percentage of whole; none when nothing was expected.
inline std::optional<double> rate_of(long long part, long long whole) {
    return engine::pct(static_cast<double>(part), static_cast<double>(whole));
}

// A district percentage: whole percent on its band (never red above 100);
// the dash when blank.
inline std::string pct_cell(std::optional<double> value, const variables::Rules& rules) {
    if (!value) return std::string(document::DASH);
    return document::shade(engine::band(value, rules, false), document::pc(value, 0));
}

// A check's title / fix in the report language.
inline std::string title(std::string_view id) {
    const texts::Pair* pair = texts::find(texts::CHECK_TITLE(), id);
    return pair == nullptr ? std::string(id) : texts::pick(*pair);
}
inline std::string check_fix(std::string_view id) {
    const texts::Pair* pair = texts::find(texts::CHECK_FIX(), id);
    return pair == nullptr ? std::string(id) : texts::pick(*pair);
}
// "C1 ANC4 higher than ANC1".
inline std::string check_label(std::string_view id) { return std::string(id) + " " + title(id); }

}  // namespace corvane::products::rh::regional::parts
