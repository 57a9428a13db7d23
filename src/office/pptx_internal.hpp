#pragma once
// Helpers the presentation writer's two ways of writing slides share: the
// DOM handles (pptx.cpp) and the slides written as text (pptx_stream.cpp).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "office/image.hpp"
#include "office/pptx.hpp"

namespace corvane::office::pptx_detail {

// Hundredths of a point, as the office programs derive them from EMU;
// ValueError outside 0..4000 points.
int centipoints(double pt, const char* what);
// Text fit for XML: broken UTF-8 mended, control characters other than tab
// and line feed dropped (a vertical tab becomes a line feed).
std::string clean_text(std::string_view text);
// The DrawingML value of an anchor or an alignment; nullptr for inherit.
const char* anchor_value(Anchor a);
const char* align_value(Align a);
// A preset shape's DrawingML geometry ("downArrow") and the name the
// office programs give its shapes ("Down Arrow").
const char* preset_name(ShapeKind kind);
const char* shape_base_name(ShapeKind kind);
// A picture's size: both given, one given and the other by the image's
// proportions, or neither and the image's own size at its resolution.
std::pair<Emu, Emu> picture_size(const ImageInfo& info, std::optional<Emu> width, std::optional<Emu> height);

// A picture file read and measured; ValueError when it cannot be read, is
// no PNG or JPEG image or has no size.
struct Picture {
    std::string bytes;
    ImageInfo info;
};
Picture load_picture(const std::filesystem::path& image);
// The p:pic element of shape `id` showing the image related as `rel_id`.
std::string picture_xml(int id, std::string_view rel_id, const std::filesystem::path& image, Emu left, Emu top, Emu width,
                        Emu height);
// The p:graphicFrame element of shape `id` showing the chart related as `rel_id`.
std::string chart_frame_xml(int id, std::string_view rel_id, Emu left, Emu top, Emu width, Emu height);

}  // namespace corvane::office::pptx_detail
