#pragma once
// The parts of the presentation writer's default template, written by us:
// slide master, layouts, theme, table styles and the presentation's own
// properties. Used by the presentation writer only.
#include <cstdint>
#include <string>
#include <vector>

namespace corvane::office::pptx_template {

inline constexpr const char* kPresentationNs =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

struct Layout {
    std::string name;  // "Blank"
    std::string type;  // ST_SlideLayoutType: "blank"
};

// The eleven layouts in the order of the office suites' default; index 6
// is "Blank".
const std::vector<Layout>& layouts();
// A layout part; its placeholders are placed for a slide of this size.
std::string layout_xml(std::size_t index, std::int64_t slide_w, std::int64_t slide_h);
// The slide master; layout_rel_ids[i] relates it to layout i.
std::string master_xml(const std::vector<std::string>& layout_rel_ids, std::int64_t slide_w, std::int64_t slide_h);
std::string theme_xml();
std::string table_styles_xml();
std::string pres_props_xml();
std::string view_props_xml();
// The default text style of the presentation: outline levels 0..8 indented
// by half an inch each.
std::string default_text_style_xml();
// An empty slide.
std::string slide_xml();

}  // namespace corvane::office::pptx_template
