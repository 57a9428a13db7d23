#include "base/file_names.hpp"

#include <algorithm>

namespace corvane::base {

namespace {

bool unsafe(unsigned char c) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
        case '/': case '\\': case '<': case '>': case ':': case '"': case '|': case '?': case '*':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string safe_file_part(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (unsafe(static_cast<unsigned char>(c))) c = '_';
    // "." and ".." name the folder itself and its parent.
    if (!out.empty() && std::all_of(out.begin(), out.end(), [](char c) { return c == '.'; }))
        std::fill(out.begin(), out.end(), '_');
    return out;
}

}  // namespace corvane::base
