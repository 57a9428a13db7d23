// Figures of the report Markdown: the picture at the full text width, or
// the editable chart of its chart-data sidecar, with a numbered caption; a
// picture that does not exist leaves a red placeholder line instead.
#include <cmath>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "core/render/docx.hpp"
#include "core/render/docx_charts.hpp"
#include "office/image.hpp"
#include "office/xml.hpp"

namespace corvane::core::render::docx {

namespace fs = std::filesystem;

namespace {

constexpr double kChartHeightRatio = 0.52;
// The height a caption line takes under its picture, with the spacing of
// both paragraphs, kept free on the page.
constexpr double kCaptionRoomMm = 16;

// The width a picture is placed at: the text width, or less for a picture
// that would then stand taller than the page's body less its caption's
// room, so that a tall chart is never cut at the page foot nor parted from
// its caption (keep-with-next cannot help a picture taller than a page).
od::Emu fitted_width(const fs::path& file, const od::Section& section, od::Emu width) {
    const office::ImageInfo info = office::read_image_info_file(file);
    if (info.width_px <= 0 || info.height_px <= 0) return width;
    const double ratio = (info.height_px / info.dpi_y) / (info.width_px / info.dpi_x);
    const double room = static_cast<double>(section.page_height() - section.top_margin() - section.bottom_margin() -
                                            od::mm(kCaptionRoomMm));
    if (room <= 0 || static_cast<double>(width) * ratio <= room) return width;
    return static_cast<od::Emu>(std::floor(room / ratio));
}

// The sidecar's chart, placed in the paragraph; false when there is none
// to draw or anything about it fails (the picture is placed instead).
bool sidecar_chart(od::Document& document, const od::Paragraph& paragraph, const fs::path& picture, od::Emu width,
                   std::string_view caption) {
    fs::path sidecar = picture;
    sidecar.replace_extension(".json");
    docx_charts::ChartOptions options;
    options.width = static_cast<double>(width);
    options.height = std::trunc(static_cast<double>(width) * kChartHeightRatio);
    options.name = caption.empty() ? std::string("Chart") : std::string(caption);
    return docx_charts::add_chart_from_file(document, paragraph, sidecar, options);
}

}  // namespace

void Renderer::figure(std::string_view caption, std::string_view path) {
    fs::path file = base::path_from(path);
    if (!file.is_absolute()) file = base_ / file;

    std::error_code ec;
    if (!fs::exists(file, ec)) {
        const std::string text(caption);
        od::Run r = document_.add_paragraph().add_run(
            i18n::T("[Figure missing: " + text + "]", "[Figure manquante : " + text + "]"));
        r.set_color(RED.hex());
        r.set_italic(true);
        return;
    }

    od::Paragraph p = document_.add_paragraph();
    p.set_alignment(od::Align::center);
    // The picture keeps with its caption below it.
    p.set_keep_with_next(true);
    p.set_keep_together(true);
    // The section being written: the properties that close the body (found
    // directly, without walking every earlier section).
    od::Section section(&document_, office::xml::get_or_add(document_.body(), "w:sectPr"), 0);
    const od::Emu width = section.page_width() - section.left_margin() - section.right_margin();

    if (!sidecar_chart(document_, p, file, width, caption)) p.add_picture(file, fitted_width(file, section, width));
    this->caption(i18n::language(), "Figure", caption);
}

}  // namespace corvane::core::render::docx
