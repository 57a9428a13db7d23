// The page flow of the report body: how far down its page each block ends,
// from the lines its text breaks into in the document's own fonts and
// spacing, so that a picture can take the room left on a page.
#include <algorithm>

#include "legacy/halvern/word/make_docx.hpp"
#include "office/text_measure.hpp"

namespace corvane::legacy::halvern::make_docx {

namespace {

// The default template's spacing: Normal text at 10 pt on lines of 259/240
// of the font's height with 8 pt after each paragraph; headings 16, 13 and
// 12 pt with 12 pt (level 1) or 2 pt before and none after; captions at
// 8 pt on single lines with 10 pt after; table cells on single lines.
constexpr double NORMAL_SIZE = 10;
constexpr double LINE_FACTOR = 259.0 / 240.0;
constexpr double PARAGRAPH_AFTER = 8;
constexpr double BULLET_INDENT = 36;
constexpr double CAPTION_SIZE_PT = 8;
constexpr double CAPTION_AFTER = 10;
constexpr double ROW_RULES = 1.5;        // a row's borders
constexpr double CELL_MARGINS = 2 * 5.4;  // the table style's left and right cell margins
// Below a picture: the rest of its line and the paragraph's space after.
constexpr double PICTURE_EXTRA = 12;
// Left free when a picture takes the room left, for what the estimate
// cannot see (rounding, a word processor's own line heights).
constexpr double SAFETY = 24;

double line_of(double size, bool bold = false, double factor = LINE_FACTOR) {
    return office::text_measurer().line_height({"Calibri", size, bold}) * factor;
}

std::size_t lines_of(std::string_view text, double size, double width, bool bold = false) {
    std::string shown(text);
    for (std::size_t at; (at = shown.find("**")) != std::string::npos;) shown.erase(at, 2);
    return office::text_measurer().line_count(shown, {"Calibri", size, bold}, std::max(width, 1.0));
}

double caption_height() { return line_of(CAPTION_SIZE_PT, false, 1.0) + CAPTION_AFTER; }

}  // namespace

PageFlow::PageFlow(double text_height, double text_width) : text_height_(text_height), text_width_(text_width) {}

void PageFlow::new_page() {
    used_ = 0;
    kept_ = 0;
    in_list_ = false;
}

// A block whose first part does not fit below what precedes it begins the
// next page, taking the blocks kept with it along.
void PageFlow::start_block(double first_part) {
    if (used_ + first_part > text_height_ && used_ > kept_) used_ = kept_;
}

// Text that runs on: a paragraph breaks across pages.
void PageFlow::advance(double height) {
    used_ += height;
    while (used_ > text_height_) used_ -= text_height_;
}

void PageFlow::end_list() {
    if (in_list_) used_ = std::min(used_ + PARAGRAPH_AFTER, text_height_);
    in_list_ = false;
}

void PageFlow::heading(std::string_view text, int level) {
    last_kept_ = 0;
    end_list();
    const double size = level == 1 ? 16 : level == 2 ? 13 : 12;
    const double before = level == 1 ? 12 : 2;
    const double height = before + double(lines_of(text, size, text_width_)) * line_of(size);
    start_block(height);
    used_ += height;
    kept_ += height;
}

void PageFlow::paragraph(std::string_view text, bool bullet) {
    if (!bullet) end_list();
    const double width = text_width_ - (bullet ? BULLET_INDENT : 0);
    const std::size_t lines = lines_of(text, NORMAL_SIZE, width);
    const double line = line_of(NORMAL_SIZE);
    start_block(double(std::min<std::size_t>(lines, 2)) * line);
    const double kept_above = kept_;
    const double height = double(lines) * line + (bullet ? 0 : PARAGRAPH_AFTER);
    advance(height);
    in_list_ = bullet;
    kept_ = 0;
    // What moves with the next block should this paragraph keep with it:
    // the paragraph and the headings above it, as far as its page holds.
    last_kept_ = std::min(used_, kept_above + height);
}

void PageFlow::keep_last_paragraph() { kept_ = last_kept_; }

void PageFlow::table(const TableShape& shape, bool captioned) {
    end_list();
    if (shape.cells.empty()) return;
    if (captioned) {
        start_block(caption_height());
        used_ += caption_height();
        kept_ += caption_height();
    }
    std::vector<double> rows;
    const double line = line_of(shape.size, false, 1.0);
    for (std::size_t r = 0; r < shape.cells.size(); ++r) {
        std::size_t most = 1;
        for (std::size_t c = 0; c < shape.cells[r].size() && c < shape.widths.size(); ++c)
            most = std::max(most, lines_of(shape.cells[r][c], shape.size, shape.widths[c] - CELL_MARGINS, r == 0));
        rows.push_back(double(most) * line + ROW_RULES);
    }
    // The header row keeps with the first row below it and repeats on
    // every page the table reaches; no row breaks.
    start_block(rows[0] + (rows.size() > 1 ? rows[1] : 0));
    used_ += rows[0];
    for (std::size_t r = 1; r < rows.size(); ++r) {
        if (used_ + rows[r] > text_height_) used_ = rows[0];
        used_ += rows[r];
    }
    used_ = std::min(used_, text_height_);
    kept_ = 0;
}

double PageFlow::figure(double natural, double minimum) {
    end_list();
    const double below = PICTURE_EXTRA + caption_height();
    // Blocks kept with the picture that leave it less than its minimum on
    // a page of their own cannot go along with it (a paragraph that ends
    // near the foot of a page breaks where it stands): the picture follows
    // them as it follows any text.
    if (text_height_ - kept_ - below < std::min(natural, minimum)) kept_ = 0;
    // On a page of its own with the blocks kept with it, the picture is
    // never taller than what that page holds beside them and its caption.
    const double whole = std::max(0.0, std::min(natural, text_height_ - kept_ - below));
    const double room = text_height_ - used_ - below - SAFETY;
    double height = whole;
    if (whole <= room) {
        used_ += whole + below;
    } else if (room >= std::min(minimum, whole)) {
        // Smaller, to end the page it stands on.
        height = room;
        used_ = text_height_;
    } else {
        used_ = kept_ + whole + below;
    }
    used_ = std::min(used_, text_height_);
    kept_ = 0;
    return height;
}

}  // namespace corvane::legacy::halvern::make_docx
