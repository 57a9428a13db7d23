#pragma once
// Helpers the presentation writer's two ways of writing slides share: the
// DOM handles (pptx.cpp) and the slides written as text (pptx_stream.cpp).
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
// A picture's size: both given, one given and the other by the image's
// proportions, or neither and the image's own size at its resolution.
std::pair<Emu, Emu> picture_size(const ImageInfo& info, std::optional<Emu> width, std::optional<Emu> height);

}  // namespace corvane::office::pptx_detail
