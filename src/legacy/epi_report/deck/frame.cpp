// The deck's frame and its fixed slides: the presentation and its blank
// layout, text boxes, headings and notes, the cover, section dividers, the
// plan and bullet lists.
#include <system_error>

#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/deck/deck.hpp"
#include "legacy/epi_report/text/formatting.hpp"
#include "legacy/epi_report/word/docx.hpp"
#include "office/text_measure.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

namespace {

office::RunStyle deck_run_style(double size, std::string_view font, std::string_view colour) {
    office::RunStyle style;
    style.size = size;
    style.font = std::string(font);
    style.colour = std::string(colour);
    return style;
}

// One paragraph holding one run.
office::TextParagraph deck_paragraph(std::string_view text, const office::RunStyle& style,
                                     office::Align align = office::Align::inherit) {
    office::TextParagraph p;
    p.runs.push_back({std::string(text), style});
    p.align = align;
    return p;
}

constexpr double kEmuPerPoint = 12700;
// A text box's insets, either side and above and below (the writer's defaults).
constexpr double kInsetsAcross = 2 * 91440, kInsetsDown = 2 * 45720;

// The height, in points, of a text set at `size` in a box `width` EMU wide,
// its insets inside.
double set_height(std::string_view text, double size, bool bold, double width) {
    const office::TextMeasurer& measure = office::text_measurer();
    office::TextFont font;
    font.family = std::string(BODY_FONT);
    font.size = size;
    font.bold = bold;
    return static_cast<double>(measure.line_count(text, font, (width - kInsetsAcross) / kEmuPerPoint)) *
               measure.line_height(font) +
           kInsetsDown / kEmuPerPoint;
}

// The size, from 20 pt down to 12 pt, at which a bullet list set in a box
// `width` EMU wide (its insets inside) takes no more than `room` EMU, with
// half a line after each bullet; 12 pt when none does.
double bullet_size(const std::vector<std::string>& items, double width, double room) {
    double size = 20;
    for (; size > 12; size -= 1) {
        double points = kInsetsDown / kEmuPerPoint;
        for (const std::string& item : items)
            points += set_height("\u2022  " + item, size, false, width) - kInsetsDown / kEmuPerPoint + size / 2;
        if (points * kEmuPerPoint <= room) break;
    }
    return size;
}

}  // namespace

const std::vector<std::string>& SERIES_COLOURS() {
    static const std::vector<std::string> colours = [] {
        std::vector<std::string> out;
        for (char grade : {'G', 'B', 'R', 'Y'}) out.emplace_back(formatting::GRADE_FILL.at(grade));
        out.emplace_back("7030A0");
        return out;
    }();
    return colours;
}

Deck::Deck() : prs(SLIDE_W, SLIDE_H), crest(epi_config::folders().ASSETS / epi_docx::kCrestFile) {}

Slide& Deck::_slide() {
    // The cover (the first slide) carries a draft's mark under its period
    // line instead, drawn by title().
    const bool cover = prs.slide_count() == 0;
    Slide& slide = prs.add_slide_writer(blank);
    if (!cover && draft_note && !draft_note->empty())
        _text(slide, *draft_note, office::inches(0.02), 10,
              {.colour = RED, .bold = true, .align = office::Align::center, .height = office::inches(0.33)});
    return slide;
}

void Deck::_text(Slide& slide, std::string_view text, Emu top, double size, const TextLook& look) {
    office::RunStyle style = deck_run_style(size, look.font, look.colour);
    style.bold = look.bold;
    style.italic = look.italic;
    slide.text_box(MARGIN, top, FULL_WIDTH, look.height, {deck_paragraph(text, style, look.align)},
                   office::Anchor::top, true);
}

void Deck::_heading(Slide& slide, std::string_view title) {
    // A title that wraps steps down from 28 pt until its lines end within
    // the heading's band, above what the slide shows under it (20 pt at
    // least).
    const Emu band = office::inches(0.95);
    double size = 28;
    while (size > 20 && set_height(title, size, true, static_cast<double>(FULL_WIDTH)) * kEmuPerPoint > band)
        size -= 2;
    _text(slide, title, office::inches(0.35), size, {.colour = ACCENT, .bold = true, .height = band});
}

void Deck::_note(Slide& slide, std::string_view text, Emu top, std::string_view colour, double size) {
    _text(slide, text, top, size, {.colour = colour, .height = office::inches(0.8), .italic = true});
}

const std::filesystem::path& Deck::save(const std::filesystem::path& path) {
    prs.save(path);
    return path;
}

// ---------------------------------------------------------------------------
// Fixed slides

void Deck::title(std::string_view title, std::string_view region, std::string_view period,
                 std::optional<std::string_view> generated) {
    const bool cover = prs.slide_count() == 0;
    Slide& slide = _slide();
    std::error_code ec;
    if (std::filesystem::is_regular_file(crest, ec))
        slide.picture(crest, MARGIN, office::inches(0.45), std::nullopt, office::inches(1.05));
    const office::Align centre = office::Align::center;
    _text(slide, title, office::inches(1.9), 48,
          {.font = TITLE_FONT, .colour = ACCENT, .bold = true, .align = centre, .height = office::inches(2.4)});
    _text(slide, region, office::inches(4.3), 32, {.colour = INK, .bold = true, .align = centre});
    _text(slide, period, office::inches(5.2), 24, {.colour = MUTED, .align = centre});
    if (cover && draft_note && !draft_note->empty())
        _text(slide, *draft_note, office::inches(5.75), 10,
              {.colour = RED, .bold = true, .align = centre, .height = office::inches(0.4)});
    if (generated && !generated->empty())
        _text(slide, *generated, office::inches(6.2), 12, {.colour = MUTED, .align = centre, .italic = true});
}

void Deck::section(std::string_view number, std::string_view title) {
    Slide& slide = _slide();
    const office::Align centre = office::Align::center;
    _text(slide, number, office::inches(2.6), 24, {.colour = MUTED, .bold = true, .align = centre});
    _text(slide, title, office::inches(3.2), 36,
          {.colour = ACCENT, .bold = true, .align = centre, .height = office::inches(1.6)});
}

void Deck::outline(std::string_view title, const std::vector<std::pair<int, std::string>>& entries) {
    Slide& slide = _slide();
    _heading(slide, title);
    // Indents come from the outline level alone, as the default text style
    // indents each level: no bullets, margins or leading spaces.
    std::vector<office::TextParagraph> paragraphs;
    paragraphs.reserve(entries.size());
    for (const auto& [level, text] : entries) {
        const double size = level == 0 ? 20 : level == 1 ? 16 : 14;
        office::RunStyle style = deck_run_style(size, BODY_FONT, level == 0 ? ACCENT : INK);
        style.bold = level == 0;
        office::TextParagraph p = deck_paragraph(text, style);
        p.level = level;
        p.space_after = level == 0 ? 6.0 : 2.0;
        paragraphs.push_back(std::move(p));
    }
    slide.text_box(MARGIN, office::inches(1.25), FULL_WIDTH, office::inches(5.6), paragraphs, office::Anchor::top,
                   true);
}

void Deck::bullets(std::string_view title, const std::vector<std::string>& items) {
    Slide& slide = _slide();
    _heading(slide, title);
    // The bullet is part of each line's text; a long list is the caller's
    // to split over slides. Long lines step the text down from 20 pt until
    // the list ends on the slide.
    const Emu top = office::inches(1.5);
    const double size = bullet_size(items, static_cast<double>(FULL_WIDTH), static_cast<double>(SLIDE_H - top - office::inches(0.2)));
    std::vector<office::TextParagraph> paragraphs;
    paragraphs.reserve(items.size());
    for (const std::string& item : items) {
        office::TextParagraph p = deck_paragraph("\u2022  " + item, deck_run_style(size, BODY_FONT, INK));
        p.space_after = size / 2;
        paragraphs.push_back(std::move(p));
    }
    slide.text_box(MARGIN, top, FULL_WIDTH, office::inches(5.2), paragraphs, office::Anchor::top, true);
}

}  // namespace corvane::legacy::epi_report::epi_pptx
