#include "office/pptx_internal.hpp"

#include <cmath>

#include "base/error.hpp"
#include "base/pytext.hpp"
#include "base/unicode.hpp"

namespace corvane::office::pptx_detail {

int centipoints(double pt, const char* what) {
    if (!std::isfinite(pt) || pt < 0 || pt > 4000)
        throw base::ValueError(std::string("Not a ") + what + ": " + base::format_general(pt));
    return static_cast<int>(points(pt) / 127);
}

std::string clean_text(std::string_view text) {
    std::string s = base::is_valid_utf8(text) ? std::string(text) : base::decode_utf8_lossy(text);
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u == '\v') out += '\n';
        else if (u == '\r') continue;
        else if (u < 0x20 && u != '\t' && u != '\n') continue;
        else out += c;
    }
    return out;
}

const char* anchor_value(Anchor a) {
    switch (a) {
        case Anchor::top: return "t";
        case Anchor::middle: return "ctr";
        case Anchor::bottom: return "b";
        case Anchor::inherit: break;
    }
    return nullptr;
}

const char* align_value(Align a) {
    switch (a) {
        case Align::left: return "l";
        case Align::center: return "ctr";
        case Align::right: return "r";
        case Align::justify: return "just";
        case Align::inherit: break;
    }
    return nullptr;
}

std::pair<Emu, Emu> picture_size(const ImageInfo& info, std::optional<Emu> width, std::optional<Emu> height) {
    if (width && height) return {*width, *height};
    if (height)
        return {static_cast<Emu>(std::llround(static_cast<double>(*height) * info.width_px / info.height_px)), *height};
    if (width)
        return {*width, static_cast<Emu>(std::llround(static_cast<double>(*width) * info.height_px / info.width_px))};
    return {static_cast<Emu>(info.width_px / (info.dpi_x > 0 ? info.dpi_x : 72.0) * kEmuPerInch),
            static_cast<Emu>(info.height_px / (info.dpi_y > 0 ? info.dpi_y : 72.0) * kEmuPerInch)};
}

}  // namespace corvane::office::pptx_detail
