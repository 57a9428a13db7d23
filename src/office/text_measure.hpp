#pragma once
// Text measurement for slide layout: the width of a run of text and the
// lines a text breaks into at a given width, laid out by pango on a font set
// of our own (the shipped DejaVu families and Carlito, which has the metrics
// of Calibri), so that the same text measures the same on every machine
// that has those font files, whatever else is installed.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::office {

struct TextFont {
    std::string family = "Calibri";  // Calibri is measured with Carlito
    double size = 11;                // points, fractions allowed
    bool bold = false;
    bool italic = false;
};

class TextMeasurer {
public:
    // Loads the font files of these folders and nothing else. ValueError
    // when no font file is found in them.
    explicit TextMeasurer(const std::vector<std::filesystem::path>& font_dirs = default_font_dirs());
    ~TextMeasurer();
    TextMeasurer(const TextMeasurer&) = delete;
    TextMeasurer& operator=(const TextMeasurer&) = delete;

    // The folder of the shipped fonts (DejaVu and Carlito) beside the
    // program.
    static std::vector<std::filesystem::path> default_font_dirs();

    // Advance width, in points, of the text set on one line (line feeds
    // are set as blanks).
    double width(std::string_view text, const TextFont& font) const;
    // The lines of the text when it is wrapped at `width_pt` points: broken
    // between words, and inside a word only when the word alone is wider
    // than the line; every line feed starts a new line. An empty text gives
    // one empty line. The lines carry no trailing blanks or line feeds.
    std::vector<std::string> break_lines(std::string_view text, const TextFont& font, double width_pt) const;
    // Number of lines of break_lines.
    std::size_t line_count(std::string_view text, const TextFont& font, double width_pt) const;
    // The distance between two baselines of the font, in points, as the
    // office programs set single-spaced lines: the widest line spacing the
    // font's tables declare (DejaVu Sans 1.2 em, Carlito 1.22 em), never
    // less than pango's own.
    double line_height(const TextFont& font) const;
    // The family that actually serves a requested family ("Calibri" ->
    // "Carlito").
    std::string resolved_family(const TextFont& font) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    mutable std::mutex mutex_;
};

// One measurer on the default fonts for the whole program, made on first use.
const TextMeasurer& text_measurer();

}  // namespace corvane::office
