// Text runs, line estimates, plain text and first sentences of the deck.
#include <algorithm>

#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "core/render/slides.hpp"
#include "office/text_measure.hpp"
#include "core/render/slides_lines.hpp"

namespace corvane::core::render::slides {

using detail::ends;
using detail::starts;

namespace {

const base::Regex& span_rx() {
    // Bold first at each position, shortest first; "." stops at a line feed.
    static const base::Regex rx(R"((\*\*.+?\*\*|(?<![\w])_[^_]+?_(?![\w])))");
    return rx;
}

const base::Regex& emphasis_rx() {
    static const base::Regex rx(R"(\*\*|(?<![\w])_|_(?![\w]))");
    return rx;
}

const base::Regex& sentence_rx() {
    static const base::Regex rx(R"((?<=[.!?])\s+(?=[A-Z0-9*À-Ý]))");
    return rx;
}

}  // namespace

std::vector<office::TextRun> text_runs(std::string_view text, double size, std::string_view colour, bool bold,
                                       std::string_view font, bool italic) {
    // The pieces between the spans and the spans themselves, in order.
    std::vector<std::string_view> pieces;
    std::size_t at = 0;
    for (const base::Match& m : span_rx().find_all(text)) {
        pieces.push_back(text.substr(at, m.start() - at));
        pieces.push_back(text.substr(m.start(), m.end() - m.start()));
        at = m.end();
    }
    pieces.push_back(text.substr(at));
    office::RunStyle style;
    style.size = size;
    style.colour = office::rgb_hex(colour);
    style.font = std::string(font);
    std::vector<office::TextRun> out;
    for (std::string_view piece : pieces) {
        if (piece.empty()) continue;
        // A piece that begins and ends with the markers is styled whether or
        // not the pattern took it (a bold span broken by a line feed).
        bool is_bold = starts(piece, "**") && ends(piece, "**");
        bool is_italic = !is_bold && piece.size() > 2 && starts(piece, "_") && ends(piece, "_");
        std::string_view shown = piece;
        if (is_bold) shown = piece.size() >= 4 ? piece.substr(2, piece.size() - 4) : std::string_view{};
        else if (is_italic) shown = piece.substr(1, piece.size() - 2);
        style.bold = bold || is_bold;
        style.italic = italic || is_italic;
        out.push_back({std::string(shown), style});
    }
    return out;
}

void runs(office::PptxParagraph paragraph, std::string_view text, double size, std::string_view colour, bool bold,
          std::string_view font, bool italic) {
    for (const office::TextRun& r : text_runs(text, size, colour, bold, font, italic)) paragraph.add_run(r.text, r.style);
}

std::size_t lines(std::string_view text, long chars) {
    auto n = static_cast<long>(base::length_u32(text));
    long c = std::max(1L, chars);
    return static_cast<std::size_t>(std::max(1L, (n + c - 1) / c));
}

std::string plain(std::string_view text) { return emphasis_rx().sub("", text); }

Emu text_height(const std::vector<office::TextParagraph>& paragraphs, Emu width) {
    // The insets a text box has when none is set: 0.1 in left and right,
    // 0.05 in top and bottom.
    constexpr double side = 7.2, edge = 3.6;
    const office::TextMeasurer& measurer = office::text_measurer();
    const double inner = std::max(1.0, static_cast<double>(width) / 12700.0 - 2 * side);
    double height = 2 * edge;
    for (const auto& p : paragraphs) {
        office::TextFont font{std::string(BODY_FONT), 0, false, false};
        std::string text;
        bool sized = false;
        for (const auto& r : p.runs) {
            text += r.text;
            if (r.style.size && (!sized || *r.style.size > font.size)) font.size = *r.style.size;
            sized = sized || r.style.size;
            font.bold = font.bold || r.style.bold.value_or(false);
            if (r.style.font) font.family = *r.style.font;
        }
        if (!sized) font.size = p.end_size.value_or(18);
        height += static_cast<double>(measurer.line_count(text, font, inner)) * measurer.line_height(font) +
                  p.space_after.value_or(0);
    }
    return pt(height);
}

std::string sentences(std::string_view text, std::size_t count) {
    std::vector<std::string> pieces = sentence_rx().split(base::strip(text));
    std::string out;
    for (std::size_t i = 0; i < pieces.size() && i < count; ++i) {
        if (i) out += ' ';
        out += pieces[i];
    }
    return base::strip(out);
}

}  // namespace corvane::core::render::slides
