// Cell grade markers and their colours.
#include "core/render/grades.hpp"

#include <cstdio>

namespace corvane::core::render::grades {

std::string Rgb::hex() const {
    char buf[8];
    // The mask keeps each channel to two digits, so the text is always six characters and fits the
    // buffer with its terminator: {55, 65, 81} gives "374151".
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", r & 0xFF, g & 0xFF, b & 0xFF);
    return buf;
}

// This map and GRADE_INK hold the same nine letters that GRADE_PATTERN accepts; a new letter must
// be added in all three places.
const std::map<char, std::string> GRADE_FILL = {
    {'G', "00B050"}, {'Y', "FFFF00"}, {'R', "FF0000"}, {'B', "00B0F0"}, {'g', "BBF7D0"},
    {'y', "FDE68A"}, {'r', "FCA5A5"}, {'n', "E5E7EB"}, {'a', "F3F4F6"},
};

const std::map<char, Rgb> GRADE_INK = {
    {'G', {255, 255, 255}}, {'Y', {0, 0, 0}},     {'R', {255, 255, 255}},
    {'B', {0, 0, 0}},       {'g', {0, 0, 0}},     {'y', {0, 0, 0}},
    {'r', {0, 0, 0}},       {'n', {55, 65, 81}},  {'a', {107, 114, 128}},
};

const std::set<char> GRADE_BOLD = {'B', 'G', 'R', 'Y'};

namespace {

const base::Regex& grade_rx() {
    static const base::Regex rx{GRADE_PATTERN};
    return rx;
}

}  // namespace

std::pair<std::optional<char>, std::optional<std::string>> split_grade(std::optional<std::string_view> text) {
    std::string_view subject = text.value_or(std::string_view{});
    auto m = grade_rx().match(subject);
    if (!m) {
        // An absent text was matched as an empty one, so the two are told apart again here.
        if (!text) return {std::nullopt, std::nullopt};
        return {std::nullopt, std::string(*text)};
    }
    // "{{G}}  42" gives 'G' and "42", since the match also covers the blanks.
    return {m->str(1).front(), std::string(subject.substr(m->end(0)))};
}

}  // namespace corvane::core::render::grades
