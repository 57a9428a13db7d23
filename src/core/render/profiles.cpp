// The three report profiles and the renderer's fixed tables.
#include "core/render/profiles.hpp"

#include "base/error.hpp"

namespace corvane::core::render::profiles {

// Holds the fixed look of each report kind as constant data, next to two lookups on it: the
// level-1 heading colour and the compiled grade pattern. The profiles and the box fills are built
// during static initialisation, so a static object in another source file must not read them while
// it is itself being built. The heading lookup throws when key 1 is absent, so a profile without
// it cannot silently give black.
Rgb Profile::heading_colour() const {
    auto it = headings.find(1);
    if (it == headings.end()) throw base::ValueError("profile '" + name + "' has no level-1 heading");
    return it->second.colour;
}

// Designated initialisers must keep the field order of Profile, and a field left out takes its
// default without an error. The margins run left, right, top, bottom: a landscape section here
// gets 1.0 left and right, 0.39 top and 1.18 bottom.
const Profile DISTRICT_PROFILE{
    .name = "district",
    .body_font = "Calibri",
    .body_size = 10,
    .heading_font = "Aptos Display",
    .headings = {{1, {20, {15, 71, 97}, false}},
                 {2, {16, {15, 71, 97}, false}},
                 {3, {14, {15, 71, 97}, false}},
                 {4, {12, {15, 71, 97}, false}}},
    .caption_size = 9,
    .caption_colour = {14, 40, 65},
    .table_style = "Table Grid",
    .table_font = "Calibri",
    .table_size = 8,
    .table_size_wide = 6,
    .margins = {0.39, 1.18, 1.0, 1.0},
    .letterhead_size = 9,
    .header_fill = "F2F2F2",
    .header_ink = {0, 0, 0},
};

// Levels 3 and 4 look the same here, so only the heading style tells them apart.
const Profile REGIONAL_PROFILE{
    .name = "regional",
    .body_font = "Gill Sans MT",
    .body_size = 12,
    .heading_font = "Tw Cen MT",
    .headings = {{1, {16, {55, 76, 128}, false}},
                 {2, {13, {74, 102, 172}, true}},
                 {3, {11, {74, 102, 172}, true}},
                 {4, {11, {74, 102, 172}, true}}},
    .caption_size = 9,
    .caption_colour = {36, 40, 82},
    .table_style = "Table Grid",
    .table_font = "Arial",
    .table_size = 10,
    .table_size_wide = 8,
    .margins = {0.59, 0.79, 0.47, 0.57},
    .letterhead_size = 9,
    .header_fill = "4F81BD",
    .header_ink = {255, 255, 255},
};

// The header fill is the heading colour in hex (1F, 3B, 57 are 31, 59, 87), so a change of colour
// has to be made in both forms.
const Profile ACTION_PROFILE{
    .name = "action",
    .body_font = "Calibri",
    .body_size = 10,
    .heading_font = "Calibri",
    .headings = {{1, {15, {31, 59, 87}, true}},
                 {2, {12, {31, 59, 87}, true}},
                 {3, {11, {31, 59, 87}, true}},
                 {4, {10, {31, 59, 87}, true}}},
    .caption_size = 9,
    .caption_colour = {31, 59, 87},
    .table_style = "Table Grid",
    .table_font = "Calibri",
    .table_size = 8,
    .table_size_wide = 7,
    .margins = {0.6, 0.6, 0.7, 0.7},
    .letterhead_size = 8,
    .header_fill = "1F3B57",
    .header_ink = {255, 255, 255},
};

// std::less<> lets a string_view be looked up without building a string. The map itself has no
// fallback: a reader that finds no entry takes "note", so that key must stay.
const std::map<std::string, std::string, std::less<>> BOX_FILL = {
    {"note", "EEF2F7"},
    {"action", "FFF4D6"},
};

// Compiled on the first call, which C++ makes thread-safe; later calls return the same object.
const base::Regex& GRADE_RX() {
    static const base::Regex rx{grades::GRADE_PATTERN};
    return rx;
}

}  // namespace corvane::core::render::profiles
