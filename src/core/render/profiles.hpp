#pragma once
// The looks of a Word report and what its cover says: the three page and
// style profiles (district, regional, action plan), the cover record, and
// the renderer's fixed colours, letterhead lines, box fills and regional
// scope names. Everything here is made once and never changes.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/regex.hpp"
#include "core/render/grades.hpp"

namespace corvane::core::render::profiles {

using Rgb = grades::Rgb;

// Size in points, colour and bold flag of one heading level.
struct HeadingLook {
    double size = 0;
    Rgb colour;
    bool bold = false;
};

// The look of one Word report. Every field is given by whoever makes one;
// the system makes only the three below.
struct Profile {
    std::string name;          // "district", "regional" or "action"
    std::string body_font;     // the Normal and Caption styles
    double body_size = 0;      // Normal style, and the text of note and action boxes
    std::string heading_font;  // Heading 1 to Heading 4
    std::map<int, HeadingLook> headings;  // level 1..4
    double caption_size = 0;
    Rgb caption_colour;
    std::string table_style;   // every table and every box
    std::string table_font;    // table cells, tiles included
    double table_size = 0;     // tables of at most 8 columns
    double table_size_wide = 0;  // tables of more than 8 columns
    // Portrait margins in inches: left, right, top, bottom. A landscape
    // section takes top and bottom as its left and right, left and right as
    // its top and bottom.
    std::array<double, 4> margins{};
    double letterhead_size = 0;
    std::string header_fill;   // header-row fill, six hex digits; empty: none
    Rgb header_ink;            // header-row text colour

    // The level-1 heading colour (the cover title and the list headings).
    // base::ValueError when the profile has no level 1.
    Rgb heading_colour() const;
};

extern const Profile DISTRICT_PROFILE;
extern const Profile REGIONAL_PROFILE;
extern const Profile ACTION_PROFILE;

// What the cover says beyond the title; every product names its own
// programme and signatory. Make one with designated initializers:
// Cover{.programme_en = "...", .contents = false}.
struct Cover {
    std::string programme_en{};
    std::string programme_fr{};
    std::string signatory_en{};
    std::string signatory_fr{};
    std::string fallback_title_en = "REPORT";
    std::string fallback_title_fr = "RAPPORT";
    bool contents = true;  // the three list pages after the cover
    std::vector<std::pair<std::string, std::string>> details{};  // (label, value), in the report language
};

// Box fill by kind; any other kind takes the note fill.
extern const std::map<std::string, std::string, std::less<>> BOX_FILL;

// Letterhead lines: republic, motto, ministry, regional delegation.
inline constexpr std::array<std::string_view, 4> FR_LINES = {
    "RAZORUVAVU RA RUZIRARE",
    "Daru \u2013 Zivadud \u2013 Ezidev",
    "VURORURUZ UR ED AROZI DADIZOVI",
    "D\u00C9L\u00C9GATION R\u00C9GIONALE DE LA SANT\u00C9 PUBLIQUE DU BASMARCHE",
};
inline constexpr std::array<std::string_view, 4> EN_LINES = {
    "DAZARURE RI RIVAZIRI",
    "Reruz \u2013 Ovov \u2013 Uduruzazed",
    "RAREVEZI DO ZEROZI RUZURA",
    "LOWMARCH REGIONAL DELEGATION FOR PUBLIC HEALTH",
};

// Scope names (upper case) that mean the whole region.
inline constexpr std::array<std::string_view, 3> REGIONAL_SCOPES = {"REGION", "LOWMARCH", "BASMARCHE"};

// Banner of a report built from invented self-test data (one text in both
// languages).
inline constexpr std::string_view SELF_TEST_WATERMARK =
    "SELF-TEST FIXTURE DATA. These figures are invented. Not a report.";

// Gaps, missing figures, the banner and other warnings.
inline constexpr Rgb RED{192, 0, 0};
// The running line, the footer, the letterhead rules and other secondary text.
inline constexpr Rgb GREY{82, 81, 78};

// The grade tables as the renderer uses them.
using grades::GRADE_BOLD;
using grades::GRADE_FILL;
using grades::GRADE_INK;
// The grade marker pattern, compiled once.
const base::Regex& GRADE_RX();

}  // namespace corvane::core::render::profiles
