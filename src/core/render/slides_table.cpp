// Tables of the deck: column weights, row estimates, the native cells, the
// colour keys, and the table that fits one slide (or as few numbered slides
// as hold it) or continues over several.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/unicode.hpp"
#include "core/render/grades.hpp"
#include "core/render/slides.hpp"
#include "core/render/slides_lines.hpp"
#include "office/column_fit.hpp"
#include "office/table_pages.hpp"
#include "office/text_measure.hpp"

namespace corvane::core::render::slides {

using detail::ends;
using detail::starts;
using Slide = office::SlideWriter;

namespace {

std::size_t length(std::string_view text) { return base::length_u32(text); }

// A cell's margins: left and right, top and bottom.
constexpr Emu kCellSide = 45000;
// table_cell sets these margins and drawn_height allows for them, so both must go on reading the
// same constants. At 12700 EMU to the point, 18000 is about 1.4 points.
constexpr Emu kCellEdge = 18000;

// Removes stars in pairs only, so "5 * 3" is untouched and "***a" becomes "*a".
std::string without_stars(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '*') {
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The search goes on after the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, as an empty one is found at every position.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

}  // namespace

// Gives one relative width per column, from its cell lengths, its longest word and its header.
// Deck::table turns these into shares of the slide's width.
std::vector<double> weights(const std::vector<std::string>& header, const std::vector<std::vector<TableCell>>& rows,
                            std::size_t columns) {
    std::vector<double> out;
    out.reserve(columns);
    for (std::size_t col = 0; col < columns; ++col) {
        std::vector<std::size_t> lengths;
        std::size_t word = 0;
        bool any_word = false;
        const auto take_words = [&](std::string_view text) {
            for (const std::string& w : base::split_whitespace(text)) {
                word = std::max(word, length(w));
                any_word = true;
            }
        };
        for (const auto& r : rows) {
            // A short row says nothing about the columns it lacks, so it does not pull their
            // typical length down.
            if (r.size() <= col) continue;
            lengths.push_back(length(r[col].text));
            take_words(r[col].text);
        }
        if (lengths.empty()) lengths.push_back(1);
        std::sort(lengths.begin(), lengths.end());
        // Takes the length about 85% up the sorted list, so a single very long cell does not widen
        // the column. For lengths 5, 8, 12 and 40 the index is 3 * 0.85 = 2.55, cut to 2, which
        // picks 12.
        const auto pick = static_cast<std::size_t>(static_cast<double>(lengths.size() - 1) * 0.85);
        const double typical = static_cast<double>(lengths[pick]);
        double head = 0;
        if (col < header.size()) {
            head = static_cast<double>(length(header[col]));
            take_words(header[col]);
        }
        const double longest = any_word ? static_cast<double>(word) : 3.0;
        const double cap = col == 0 ? 30 : 46;
        // The header counts at a fraction of its length, since it can wrap. With a typical length
        // of 12, a longest word of 9 and a header of 40, the weight is 40 / 2.5 = 16. The cap is
        // applied after the maximum, so even one very long word cannot push a column past it.
        out.push_back(std::max(4.0, std::min(cap, std::max({typical, longest, head / 2.5}))));
    }
    return out;
}

// Both the height reserved in Deck::table and the drawing in swatches come from this layout, so
// they agree on the number of lines.
std::vector<SwatchLine> swatch_layout(const std::vector<KeyGroup>& keys) {
    std::vector<SwatchLine> out;
    SwatchLine line;
    Emu used = 0;
    for (const KeyGroup& group : keys) {
        SwatchLine items;
        // Widths are estimated from the character count: a heading of 10 gets 0.9 + 0.25 = 1.15
        // inches, a label of 12 gets 0.9 + 0.42 = 1.32, which includes the colour square.
        items.push_back({true, group.heading, "", in(0.09 * static_cast<double>(length(group.heading)) + 0.25)});
        for (const auto& [fill, label] : group.pairs)
            items.push_back({false, label, fill, in(0.075 * static_cast<double>(length(label)) + 0.42)});
        // An allowance made once per group when testing the line; it belongs to no item's width. A
        // group wider than the body still gets a line to itself, because an empty line accepts
        // anything.
        Emu width = in(0.25);
        for (const auto& item : items) width += item.width;
        // A group is never divided, so a heading never ends a line.
        if (!line.empty() && used + width > BODY_W) {
            out.push_back(std::move(line));
            line.clear();
            used = 0;
        }
        line.insert(line.end(), items.begin(), items.end());
        used += width;
    }
    if (!line.empty()) out.push_back(std::move(line));
    return out;
}

void Deck::swatches(Slide& slide, Emu top, const std::vector<KeyGroup>& keys) {
    const std::vector<SwatchLine> layout = swatch_layout(keys);
    for (std::size_t n = 0; n < layout.size(); ++n) {
        // The 0.32 inch step is the one Deck::table multiplies by the number of lines to reserve
        // the legend's height, so the two must change together.
        const Emu y = top + in(0.32) * static_cast<Emu>(n);
        Emu left = LEFT;
        for (const SwatchItem& item : layout[n]) {
            if (item.head) {
                text(slide, left, y, item.width, in(0.3), item.text + ":", 11, NAVY, true);
            } else {
                box(slide, left, y + in(0.07), in(0.18), in(0.18), item.fill, RULE);
                text(slide, left + in(0.2), y, item.width - in(0.2), in(0.3), item.text, 11, MUTED);
            }
            left += item.width;
        }
    }
}

// Turns Markdown cell text into text, bold and, for a graded cell, its colours. Each "<br>"
// becomes a line feed, at which table_cell later starts a new paragraph.
Block cell(std::string_view source) {
    auto [grade, rest] = grades::split_grade(base::strip(source));
    std::string shown = base::strip(replace_all(rest.value_or(""), "<br>", "\n"));
    Block out = Block::object();
    out["text"] = without_stars(shown);
    if (grade) {
        out["fill"] = grades::GRADE_FILL.at(*grade);
        out["ink"] = grades::GRADE_INK.at(*grade).hex();
        // Tested on shown, which still has its stars. In a graded cell any bold part makes the
        // whole cell bold; without a grade, "**High** risk" stays regular, as the stars must
        // enclose all of it.
        out["bold"] = shown.find("**") != std::string::npos;
    } else {
        out["bold"] = starts(shown, "**") && ends(shown, "**");
    }
    return out;
}

// Makes one paragraph per line of content. Empty content still gives one empty paragraph, which
// carries the size.
office::TableCellText Deck::table_cell(std::string_view content, double size, std::string_view fill,
                                       std::string_view ink, bool bold, bool center) {
    office::TableCellText cell;
    cell.fill = office::rgb_hex(fill);
    cell.margins = std::array<Emu, 4>{kCellSide, kCellSide, kCellEdge, kCellEdge};
    cell.anchor = office::Anchor::middle;
    cell.word_wrap = true;
    detail::each_line(content, [&](std::size_t, std::string_view line) {
        // The end mark takes the size too, so an empty line keeps the cell's size.
        cell.paragraphs.push_back({text_runs(line, size, ink, bold), center ? office::Align::center : office::Align::inherit,
                                   std::nullopt, size});
    });
    return cell;
}

namespace {

// The estimated heights of one table at one size.
struct Measure {
    // Stays 0 without a header, as group_h does without groups, so the height sums need no special
    // cases.
    Emu header_h = 0;
    Emu group_h = 0;
    // One entry per row of the spec, in the same order and whatever the division into slides.
    std::vector<Emu> heights;
};

// Counts the wrapped lines of each cell from the characters that fit its column and returns the
// largest count, at least 1. A cell beyond the known columns is reckoned at 2 characters a line.
std::size_t lines_of(const std::vector<std::string_view>& texts, const std::vector<long>& chars) {
    std::size_t most = 1;
    for (std::size_t col = 0; col < texts.size(); ++col) {
        std::size_t n = 0;
        detail::each_line(texts[col], [&](std::size_t, std::string_view piece) {
            n += lines(piece, col < chars.size() ? chars[col] : 2);
        });
        most = std::max(most, n);
    }
    return most;
}

// The height a reader draws a row of cells at: each cell's lines as the
// shipped fonts break them in its column (less its side margins), in its
// own weight, the tallest cell's with the top and bottom margins; at most
// `cap` lines a cell. A reader grows a row to its text whatever height the
// table gives it, so a row is never given less than this.
Emu drawn_height(const std::vector<std::string_view>& texts, const std::vector<bool>& bold, const std::vector<Emu>& widths,
                 double size, std::size_t cap) {
    const office::TextMeasurer& measurer = office::text_measurer();
    double tallest = 0;
    for (std::size_t col = 0; col < texts.size() && col < widths.size(); ++col) {
        const office::TextFont font{std::string(BODY_FONT), size, bold[col]};
        // The room is in points: a column of 1,000,000 EMU leaves (1,000,000 - 90,000) / 12700,
        // about 71.7 points, before wrap_room is applied.
        const double room = office::wrap_room(static_cast<double>(widths[col] - 2 * kCellSide) / 12700.0);
        std::size_t n = 0;
        detail::each_line(texts[col], [&](std::size_t, std::string_view piece) {
            n += measurer.line_count(plain(piece), font, room);
        });
        // The cap bounds the lines of each cell before the tallest is chosen; npos leaves them
        // unbounded.
        tallest = std::max(tallest, static_cast<double>(std::min(n, cap)) * measurer.line_height(font));
    }
    return pt(tallest) + 2 * kCellEdge;
}

// The heights at a size. A row estimated taller than the `room` left under
// the header is given that room, or its drawn height when that is more: a
// row is never divided, and one that a reader draws within the room stands
// within it.
Measure measure(const TableSpec& spec, bool headless, const std::vector<Emu>& widths, double size, Emu room) {
    const Emu line_h = pt(size * 1.2);
    const Emu pad = pt(5);
    std::vector<long> chars;
    chars.reserve(widths.size());
    // Takes a character as half the font size wide and 7 points for the side margins. A column of
    // 100 points at size 10 holds (100 - 7) / 5 = 18 characters. The floor of 2 keeps the count
    // positive in very narrow columns.
    for (Emu w : widths)
        chars.push_back(std::max(2L, static_cast<long>((static_cast<double>(w) / 12700.0 - 7) / (size * 0.5))));
    Measure m;
    constexpr std::size_t header_cap = 6;
    if (!headless) {
        std::vector<std::string_view> texts(spec.header.begin(), spec.header.end());
        // Both estimates stop at six lines. The header is not held to the room, so a tall one
        // reduces what is left for the rows.
        m.header_h = std::max(line_h * static_cast<Emu>(std::min(lines_of(texts, chars), header_cap)) + pad,
                              drawn_height(texts, std::vector<bool>(texts.size(), true), widths, size, header_cap));
    }
    if (!spec.groups.empty()) m.group_h = line_h * 2 + pad;
    m.heights.reserve(spec.rows.size());
    std::vector<std::string_view> texts;
    std::vector<bool> bold;
    for (const auto& r : spec.rows) {
        texts.clear();
        bold.clear();
        for (const auto& c : r) {
            texts.push_back(c.text);
            // bold is still empty only at the first cell of a row, which is how first_bold reaches
            // that cell alone. It must match the weight drawn in Deck::table, since bold text
            // wraps sooner.
            bold.push_back(c.bold || (spec.first_bold && bold.empty()));
        }
        const Emu drawn = drawn_height(texts, bold, widths, size, std::string::npos);
        const Emu estimate = line_h * static_cast<Emu>(lines_of(texts, chars)) + pad;
        // In points, with 270 left under the headers, an estimate of 320 is lowered to 270 if the
        // row draws at 250, but a row that draws at 290 keeps 290.
        m.heights.push_back(std::max(drawn, std::min(estimate, room - m.header_h - m.group_h)));
    }
    return m;
}

double size_for_columns(std::size_t columns) {
    if (columns <= 4) return 14;
    if (columns <= 6) return 13;
    if (columns <= 8) return 12;
    if (columns <= 12) return 10;
    return 8;
}

}  // namespace

// Column widths come first, then row heights at a font size, then the number of rows per slide,
// and only then are slides made. With fit the size is searched for; otherwise it follows from the
// number of columns and the rows flow over as many slides as they need.
void Deck::table(const TableSpec& spec) {
    std::vector<Pending> intro = take_intro();
    // The widest row counts too, so a header or row that is too short is filled up with empty
    // cells later.
    std::size_t columns = spec.header.size();
    for (const auto& r : spec.rows) columns = std::max(columns, r.size());
    if (columns == 0) {
        // No table to stand above: the short text taken for it waits again.
        pending_.insert(pending_.begin(), intro.begin(), intro.end());
        return;
    }
    const bool headless = spec.header.empty();
    std::vector<std::string> header = headless ? std::vector<std::string>(columns) : spec.header;
    const std::vector<double> w = weights(header, spec.rows, columns);
    const double total = std::accumulate(w.begin(), w.end(), 0.0);
    std::vector<Emu> widths;
    // Each column gets its share of the body: weights 4, 12 and 24 give 10%, 30% and 60%.
    // Fractions are cut off, so the sum never exceeds BODY_W.
    for (double x : w) widths.push_back(static_cast<Emu>(static_cast<double>(BODY_W) * x / total));

    const bool captioned = spec.caption && !spec.caption->empty();
    const Emu caption_h = captioned ? in(0.4) : 0;
    Emu legend_h = 0;
    if (!spec.legend_keys.empty())
        legend_h = in(0.32) * static_cast<Emu>(swatch_layout(spec.legend_keys).size()) + in(0.04);
    else if (!spec.legend.empty())
        legend_h = in(0.36);
    Emu intro_h = 0;
    if (!intro.empty()) {
        std::size_t n = 0;
        for (const auto& b : intro) n += block_lines(b);
        // Equals what the drawing loop below uses, where each block takes 0.3 inch a line plus
        // 0.05 and a gap of 0.1. If one changes without the other, the table no longer starts
        // where the room was reckoned from.
        intro_h = in(0.3 * static_cast<double>(n) + 0.15 * static_cast<double>(intro.size()));
    }
    // One figure serves every slide. Caption and legend are repeated on each, but the intro stands
    // on the first alone, so later slides have at least this much.
    const Emu room = BODY_H - intro_h - caption_h - legend_h - in(0.05);

    double size = 0;
    Measure m;
    std::vector<std::size_t> chunks;  // rows per slide
    bool numbered = false;  // a dashboard over several slides: each titled with its page
    if (spec.fit) {
        // Measured once a size, as the search asks for it.
        std::array<std::optional<Measure>, FIT_SIZES.size()> at;
        // The returned reference stays valid while other sizes are measured, because the array
        // never moves its elements.
        const auto measured = [&](std::size_t k) -> const Measure& {
            if (!at[k]) at[k] = measure(spec, headless, widths, FIT_SIZES[k], room);
            return *at[k];
        };
        const auto page_fits = [&](std::size_t k, std::size_t first, std::size_t count) {
            const Measure& mk = measured(k);
            Emu h = mk.header_h + mk.group_h;
            for (std::size_t i = first; i < first + count; ++i) h += mk.heights[i];
            return h <= room;
        };
        // The fewest slides on which every part fits at the smallest size,
        // then the largest size at which they all still fit.
        const std::size_t smallest = FIT_SIZES.size() - 1;
        chunks = office::fewest_pages(spec.rows.size(), [&](std::size_t first, std::size_t count) {
            return page_fits(smallest, first, count);
        });
        // No rows, or a row taller than the body at any size: one slide.
        if (chunks.empty()) chunks.push_back(spec.rows.size());
        std::size_t k = 0;
        // The smallest size is not tested here: if no larger one fits, k ends on it, which also
        // covers a row too tall for any slide.
        for (; k < smallest; ++k) {
            std::size_t first = 0;
            bool all = true;
            for (std::size_t count : chunks) {
                all = all && page_fits(k, first, count);
                first += count;
            }
            if (all) break;
        }
        size = FIT_SIZES[k];
        m = measured(k);
        numbered = chunks.size() > 1;
    } else {
        size = size_for_columns(columns);
        // A minimum can only raise the size: ten columns give 10, and a minimum of 11 makes it 11.
        // Zero counts as not set.
        if (spec.min_size && *spec.min_size != 0) size = std::max(size, *spec.min_size);
        m = measure(spec, headless, widths, size, room);
        const Emu space = room - m.header_h - m.group_h;
        std::size_t in_chunk = 0;
        Emu used = 0;
        for (Emu h : m.heights) {
            // A slide is closed only once it has a row, so a row taller than the space gets its
            // own slide and no empty slide is made before it.
            if (in_chunk > 0 && used + h > space) {
                chunks.push_back(in_chunk);
                in_chunk = 0;
                used = 0;
            }
            ++in_chunk;
            used += h;
        }
        // Runs for an empty table too, giving a single slide with no body rows.
        chunks.push_back(in_chunk);
        // A last slide of one or two rows borrows from a full one before it.
        const std::size_t k = chunks.size();
        if (k >= 2 && chunks[k - 1] < 3 && chunks[k - 2] > 6) {
            // Evens out the two slides: 9 rows and 1 row give (9 - 1) / 2 = 4 moved, so 5 and 5.
            // Rows stay in order, since only the counts change and the last slide starts earlier.
            std::size_t moved = (chunks[k - 2] - chunks[k - 1]) / 2;
            // Never more than the last slide holds.
            const auto last_height = [&](std::size_t n) {
                // The last slide always holds the end of the row list, so its height after
                // borrowing n rows is the sum of that many final heights.
                return std::accumulate(m.heights.end() - static_cast<std::ptrdiff_t>(chunks[k - 1] + n), m.heights.end(),
                                       Emu{0});
            };
            while (moved > 0 && last_height(moved) > space) --moved;
            chunks[k - 2] -= moved;
            chunks[k - 1] += moved;
        }
    }

    std::string name = spec.title && !spec.title->empty() ? *spec.title : heading_.empty() ? section_ : heading_;
    const TableCell empty_cell{};
    std::size_t offset = 0;
    Slide* last = nullptr;
    Emu top = 0;
    Emu bottom = 0;
    for (std::size_t idx = 0; idx < chunks.size(); ++idx) {
        // Numbered slides all carry their page, the first included; otherwise the first keeps the
        // plain name and only those after it are marked as continued.
        Slide& slide = content_slide(numbered ? name + office::page_suffix(idx + 1, chunks.size())
                                     : idx == 0 ? name
                                                : name + T("  (continued)", "  (suite)"));
        top = TOP;
        if (idx == 0) {
            for (const Pending& b : intro) {
                const Emu h = in(0.3 * static_cast<double>(block_lines(b)) + 0.05);
                if (b.kind == "box") note(slide, top, h, b);
                else if (b.kind == "bullets") list(slide, top, h, b);  // its title first, as on a text slide
                else text(slide, LEFT, top, BODY_W, h, b.text, TEXT_SIZE);
                top += h + in(0.1);
            }
        }
        if (captioned) {
            text(slide, LEFT, top - in(0.08), BODY_W, in(0.4), *spec.caption, 13, MUTED, true);
            top += caption_h;
        }
        if (!spec.legend_keys.empty()) swatches(slide, top - in(0.05), spec.legend_keys);
        else if (!spec.legend.empty()) text(slide, LEFT, top - in(0.08), BODY_W, in(0.35), spec.legend, 11, MUTED);
        top += legend_h;

        const std::size_t n = chunks[idx];
        std::vector<std::vector<office::TableCellText>> cells;
        std::vector<Emu> heights;
        cells.reserve(n + 2);
        if (!spec.groups.empty()) {
            std::vector<office::TableCellText> group_row(columns);
            group_row[0] = table_cell("", size, spec.header_fill, "FFFFFF", true);
            // Groups start at the second column, as the first stays blank above the row names. In
            // five columns, two groups of span 2 begin at 1 and 3. Columns left after the last
            // group are filled with blank cells in the header's colour.
            std::size_t start = 1;
            for (const auto& [label, span] : spec.groups) {
                // Checked before group_row is indexed, since a group beyond the last column would
                // write outside it.
                if (start + std::max<std::size_t>(span, 1) > columns)
                    throw base::ValueError("The table group " + label + " reaches past the last column.");
                group_row[start] = table_cell(label, size, "2E4F7E", "FFFFFF", true, true);
                group_row[start].span = std::max<std::size_t>(span, 1);
                start += span;
            }
            for (; start < columns; ++start) group_row[start] = table_cell("", size, spec.header_fill, "FFFFFF", true);
            cells.push_back(std::move(group_row));
            heights.push_back(m.group_h);
        }
        if (!headless) {
            std::vector<office::TableCellText>& header_row = cells.emplace_back();
            for (std::size_t c = 0; c < columns; ++c)
                header_row.push_back(table_cell(c < header.size() ? header[c] : "", size, spec.header_fill, "FFFFFF", true));
            heights.push_back(m.header_h);
        }
        Emu body_h = 0;
        // Counts from 1 within the slide, so the striping starts afresh on each slide with a plain
        // row. offset carries the position in the whole table.
        for (std::size_t i = 1; i <= n; ++i) {
            const auto& r = spec.rows[offset + i - 1];
            std::vector<office::TableCellText>& row_cells = cells.emplace_back();
            row_cells.reserve(columns);
            for (std::size_t c = 0; c < columns; ++c) {
                const TableCell& item = c < r.size() ? r[c] : empty_cell;
                const bool lead = spec.first_bold && c == 0;
                // A cell's own colour goes before the stripe, so graded cells keep theirs in every
                // row. The ink below follows the same rule, with the first column's colour ahead
                // of the default.
                std::string_view fill = !item.fill.empty() ? std::string_view(item.fill) : i % 2 == 0 ? STRIPE : "FFFFFF";
                std::string_view ink = !item.ink.empty() ? std::string_view(item.ink) : lead ? "B4532A" : INK;
                row_cells.push_back(table_cell(item.text, size, fill, ink, item.bold || lead));
            }
            // Taken from the measuring that chose the chunks, so the rows drawn fill the height
            // they were counted at.
            heights.push_back(m.heights[offset + i - 1]);
            body_h += m.heights[offset + i - 1];
        }
        slide.table(LEFT, top, widths, heights, cells);
        offset += n;
        bottom = top + m.group_h + m.header_h + body_h + in(0.1);
        last = &slide;
    }
    // The end is set lower by 15% of the table's height, so a table of 4 inches counts as 0.6
    // longer. Text below size 10 outside fit leaves no tail, and the reset clears one left by an
    // earlier table.
    if (size >= 10 || spec.fit) tail_ = Tail{last, bottom + static_cast<Emu>(static_cast<double>(bottom - top) * 0.15)};
    else tail_.reset();
}

}  // namespace corvane::core::render::slides
