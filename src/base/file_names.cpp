#include "base/file_names.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "base/regex.hpp"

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
    // Windows drops the dots and blanks that end a name, so "a.." is made as
    // "a" and a file then looked for under "a..\" is not found.
    for (std::size_t i = out.size(); i > 0 && (out[i - 1] == '.' || out[i - 1] == ' '); --i) out[i - 1] = '_';
    if (out.size() > kFilePartMaxBytes) {
        // FNV-1a over the bytes: the same on every platform and build.
        std::uint32_t hash = 2166136261u;
        for (char c : out) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        std::size_t keep = kFilePartMaxBytes - 9;
        // Not inside a character: continuation bytes are 10xxxxxx.
        while (keep > 0 && (static_cast<unsigned char>(out[keep]) & 0xC0) == 0x80) --keep;
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash));
        out.resize(keep);
        out += '~';
        out += digits;
    }
    return out;
}

std::string without_copy_number(std::string_view name) {
    static const Regex copy_number(R"(\s*\(\d+\)$)");
    const std::size_t dot = name.rfind('.');
    const bool has_suffix = dot != std::string_view::npos && dot != 0 && dot + 1 != name.size();
    const std::string_view stem = has_suffix ? name.substr(0, dot) : name;
    const std::string_view suffix = has_suffix ? name.substr(dot) : std::string_view{};
    return copy_number.sub("", stem, 1) + std::string(suffix);
}

}  // namespace corvane::base
