/*
 * Checks and converts the values a slide is made of and builds the picture and chart elements as
 * XML text. The functions share no state, and refused input ends in a ValueError. A picture takes
 * three steps in order: load_picture reads and measures the file, picture_size turns pixels into
 * EMU, and picture_xml writes the element with ids the caller has obtained. picture_size divides
 * by the pixel counts, so load_picture's check for a missing size has to come first.
 */
#include "office/pptx_internal.hpp"

#include <cmath>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "office/chart.hpp"
#include "office/xml.hpp"

namespace corvane::office::pptx_detail {

// NaN compares false with both limits, so isfinite has to be tested as well. The way through EMU
// truncates twice: 12.345 points become 156781 EMU, and 156781 / 127 gives 1234. The upper limit
// gives 400000, well within an int.
int centipoints(double pt, const char* what) {
    if (!std::isfinite(pt) || pt < 0 || pt > 4000)
        throw base::ValueError(std::string("Not a ") + what + ": " + base::format_general(pt));
    return static_cast<int>(points(pt) / 127);
}

std::string clean_text(std::string_view text) {
    std::string s = base::is_valid_utf8(text) ? std::string(text) : base::decode_utf8_lossy(text);
    std::string out;
    out.reserve(s.size());
    // Going byte by byte is enough, because the bytes of a multi-byte UTF-8 character are all 0x80
    // or more; the cast keeps them from comparing as negative where char is signed. A carriage
    // return is dropped, so "a\r\nb" becomes "a\nb".
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        // Tested before the general control range, which would drop the vertical tab too.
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
    // A null result tells the caller to leave the attribute out, so test it before using it as a
    // string.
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
    // An image of 800 x 600 pixels with only the height 914400 given gets the width 914400 * 800 /
    // 600 = 1219200, computed in double and rounded.
    if (height)
        return {static_cast<Emu>(std::llround(static_cast<double>(*height) * info.width_px / info.height_px)), *height};
    if (width)
        return {*width, static_cast<Emu>(std::llround(static_cast<double>(*width) * info.height_px / info.width_px))};
    // A resolution of zero or less counts as 72 dpi: 144 pixels are then 2 inches, 1828800 EMU.
    // This result is truncated, not rounded.
    return {static_cast<Emu>(info.width_px / (info.dpi_x > 0 ? info.dpi_x : 72.0) * kEmuPerInch),
            static_cast<Emu>(info.height_px / (info.dpi_y > 0 ? info.dpi_y : 72.0) * kEmuPerInch)};
}

Picture load_picture(const std::filesystem::path& image) {
    Picture out;
    try {
        out.bytes = base::read_file(image);
    } catch (const std::system_error& e) {
        throw base::ValueError("Cannot read the picture " + base::path_text(image) + ": " + e.code().message());
    }
    try {
        out.info = read_image_info(out.bytes);
    } catch (const base::ValueError& e) {
        throw base::ValueError("The picture " + base::path_text(image) + " is no PNG or JPEG image: " + e.what());
    }
    if (out.info.width_px <= 0 || out.info.height_px <= 0)
        throw base::ValueError("The picture " + base::path_text(image) + " has no size");
    return out;
}

namespace {
// Pictures need a:xfrm inside their shape properties, graphic frames p:xfrm, hence the element
// name as a parameter.
std::string xfrm_xml(const char* element, Emu x, Emu y, Emu w, Emu h) {
    return std::string("<") + element + "><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\"/><a:ext cx=\"" + std::to_string(w) + "\" cy=\"" + std::to_string(h) + "\"/></" + element + ">";
}
}  // namespace

std::string picture_xml(int id, std::string_view rel_id, const std::filesystem::path& image, Emu left, Emu top, Emu width,
                        Emu height) {
    // The number in the name is one behind the id, so id 2 is "Picture 1".
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Picture " + std::to_string(id - 1) +
           "\" descr=\"" + xml::escape(clean_text(base::path_text(image.filename()))) +
           "\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>"
           "<p:blipFill><a:blip r:embed=\"" + std::string(rel_id) + "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" +
           xfrm_xml("a:xfrm", left, top, width, height) + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
}

std::string chart_frame_xml(int id, std::string_view rel_id, Emu left, Emu top, Emu width, Emu height) {
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Chart " +
           std::to_string(id - 1) + "\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>" +
           xfrm_xml("p:xfrm", left, top, width, height) + chart_graphic_xml(rel_id) + "</p:graphicFrame>";
}

const char* preset_name(ShapeKind k) {
    switch (k) {
        case ShapeKind::rect: return "rect";
        case ShapeKind::round_rect: return "roundRect";
        case ShapeKind::down_arrow: return "downArrow";
        case ShapeKind::ellipse: return "ellipse";
        case ShapeKind::right_arrow: return "rightArrow";
        case ShapeKind::triangle: return "triangle";
    }
    return "rect";
}

const char* shape_base_name(ShapeKind k) {
    switch (k) {
        case ShapeKind::rect: return "Rectangle";
        case ShapeKind::round_rect: return "Rounded Rectangle";
        case ShapeKind::down_arrow: return "Down Arrow";
        case ShapeKind::ellipse: return "Oval";
        case ShapeKind::right_arrow: return "Right Arrow";
        case ShapeKind::triangle: return "Isosceles Triangle";
    }
    return "Shape";
}

}  // namespace corvane::office::pptx_detail
