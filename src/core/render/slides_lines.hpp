#pragma once
// Small text helpers shared by the files of the slide deck writer.
#include <string_view>

namespace corvane::core::render::slides::detail {

inline bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
inline bool ends(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Calls fn(index, line) for every line of a text split at line feeds (an
// empty text is one empty line).
template <class Fn>
void each_line(std::string_view text, Fn&& fn) {
    std::size_t start = 0;
    for (std::size_t k = 0;; ++k) {
        std::size_t lf = text.find('\n', start);
        fn(k, text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
        if (lf == std::string_view::npos) return;
        start = lf + 1;
    }
}

}  // namespace corvane::core::render::slides::detail
