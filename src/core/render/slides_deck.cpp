// The deck record and its slides: primitives, the content-slide frame, the
// cover and letterhead, flowed text, dividers, the closing slide, tiles and
// pictures.
#include <algorithm>
#include <system_error>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "core/paths.hpp"
#include "core/render/profiles.hpp"
#include "core/render/slides.hpp"
#include "core/render/slides_lines.hpp"
#include "office/image.hpp"

namespace corvane::core::render::slides {

namespace fs = std::filesystem;
using office::Align;
using office::Anchor;
using Slide = office::SlideWriter;

namespace {

// Flowed kinds are sized by estimated line count and may stand under a table; subheads and lists
// may not.
bool is_flowed(std::string_view kind) { return kind == "para" || kind == "small" || kind == "box"; }

// A section number at the start of a subsection title: "3.1 ", "4b. ", "12 ".
const base::Regex& number_rx() {
    static const base::Regex rx(R"(^\d+[a-z]?\.?\s*)");
    return rx;
}

}  // namespace

Deck::Deck(std::string footer, std::string lang, std::string scope, bool dividers)
    : lang_(std::move(lang)), prs_(SLIDE_W, SLIDE_H), footer_(std::move(footer)), scope_(std::move(scope)),
      dividers_(dividers) {}

Deck::Deck(std::string footer, std::string lang, std::string scope, bool dividers, fs::path crest)
    : Deck(std::move(footer), std::move(lang), std::move(scope), dividers) {
    // Even an empty path counts as set here: crest() then finds no file and the deck goes without
    // a crest, instead of falling back to the bundled picture.
    crest_file_ = std::move(crest);
}

// Only the exact tag "fr" selects French; any other value, "FR" included, gives English.
std::string Deck::T(std::string_view en, std::string_view fr) const { return std::string(lang_ == "fr" ? fr : en); }

std::optional<fs::path> Deck::crest() const {
    fs::path file = crest_file_ ? *crest_file_ : paths::res("assets", "kolvara_logo.png");
    std::error_code ec;
    if (fs::exists(file, ec)) return file;
    return std::nullopt;
}

// Every slide of the deck is opened here, so count_ is also the number of the newest slide. Covers
// and dividers count although they print no number: after a cover, the first content slide shows
// 2.
Slide& Deck::new_slide() {
    Slide& slide = prs_.add_slide_writer(office::Presentation::kBlankLayout);
    ++count_;
    return slide;
}

void Deck::box(Slide& slide, Emu left, Emu top, Emu width, Emu height, std::string_view fill, std::string_view line) {
    slide.rectangle(left, top, width, height, fill, line);
}

void Deck::place_picture(Slide& slide, const fs::path& path, Emu left, Emu top, Emu height) {
    slide.picture(path, left, top, std::nullopt, height);
}

// Each line of the content becomes a paragraph of its own, so callers pass several lines as one
// string joined with '\n'.
void Deck::text(Slide& slide, Emu left, Emu top, Emu width, Emu height, std::string_view content, double size,
                std::string_view colour, bool bold, std::string_view font, Align align, Anchor anchor, bool italic) {
    std::vector<office::TextParagraph> paragraphs;
    detail::each_line(content, [&](std::size_t, std::string_view line) {
        paragraphs.push_back({text_runs(line, size, colour, bold, font, italic), align, std::nullopt, std::nullopt});
    });
    slide.text_box(left, top, width, height, paragraphs, anchor, true);
}

// Draws only the frame; callers fill the body from TOP downwards. The title is anchored to the
// bottom of its box, so a short one still sits just above the orange rule.
Slide& Deck::content_slide(const std::string& title) {
    Slide& slide = new_slide();
    text(slide, LEFT, in(0.3), in(11.3), in(0.7), title, 26, NAVY, true, HEAD_FONT, Align::left, Anchor::bottom);
    if (auto c = crest()) place_picture(slide, *c, in(12.12), in(0.2), in(0.75));
    box(slide, LEFT, in(1.02), BODY_W, 28000, ORANGE);
    if (!footer_.empty()) text(slide, LEFT, in(7.08), in(10.5), in(0.3), footer_, 10, MUTED);
    text(slide, in(11.4), in(7.08), in(1.43), in(0.3), std::to_string(count_), 10, MUTED, false, BODY_FONT, Align::right);
    return slide;
}

// ---------------------------------------------------------------- cover

void Deck::letterhead(Slide& slide, const std::string& scope) {
    // The trimmed, upper-case key serves only the lookup, so " abc " is searched as "ABC".
    std::string key = base::to_upper(base::strip(scope));
    bool regional = std::find(REGIONAL_SCOPES.begin(), REGIONAL_SCOPES.end(), key) != REGIONAL_SCOPES.end();
    std::string upper = base::to_upper(scope);
    std::vector<std::string> fr(profiles::FR_LINES.begin(), profiles::FR_LINES.end());
    std::vector<std::string> en(profiles::EN_LINES.begin(), profiles::EN_LINES.end());
    fr.push_back(regional ? "R\u00C9GION DU BASMARCHE" : "DISTRICT DE SANT\u00C9 DE " + upper);
    en.push_back(regional ? "LOWMARCH REGION" : upper + " HEALTH DISTRICT");
    // The two columns span 0.4 to 4.8 and 8.53 to 12.93 inches; the gap between them holds the
    // crest or, without a file, the name in words.
    for (const auto& [left, column] : {std::pair{in(0.4), &fr}, std::pair{in(8.53), &en}}) {
        std::vector<office::TextParagraph> paragraphs;
        for (std::size_t k = 0; k < column->size(); ++k)
            // The motto is the one italic line.
            paragraphs.push_back({text_runs((*column)[k], 10.5, NAVY, k != 1, BODY_FONT, k == 1), Align::center, 1.0,
                                  std::nullopt});
        slide.text_box(left, in(0.25), in(4.4), in(1.9), paragraphs, Anchor::inherit, true);
    }
    if (auto c = crest()) place_picture(slide, *c, in(5.92), in(0.2), in(1.6));
    else text(slide, in(5.4), in(0.7), in(2.5), in(0.6), "KOLVARA", 16, NAVY, true, BODY_FONT, Align::center);
}

// Waiting text is not flushed here, so anything added before the cover comes out on a slide after
// it. The positions are fixed: a missing kicker or subtitle leaves its place empty and nothing
// moves up.
void Deck::cover(const std::string& kicker, const std::string& title, const std::string& subtitle,
                 const std::string& period, const std::vector<std::pair<std::string, std::string>>& details,
                 const std::string& scope) {
    Slide& slide = new_slide();
    letterhead(slide, scope.empty() ? scope_ : scope);
    box(slide, 0, in(2.25), SLIDE_W, in(3.15), NAVY);
    box(slide, 0, in(2.25), in(0.25), in(3.15), ORANGE);
    const Emu top = in(2.45);
    if (!kicker.empty()) text(slide, in(0.9), top, in(11.5), in(0.45), base::to_upper(kicker), 15, ORANGE, true);
    text(slide, in(0.9), top + in(0.45), in(11.8), in(1.4), title, 36, "FFFFFF", true, HEAD_FONT, Align::left,
         Anchor::middle);
    if (!subtitle.empty()) text(slide, in(0.9), top + in(1.85), in(11.8), in(0.5), subtitle, 17, "D5DEE8");
    if (!period.empty()) text(slide, in(0.9), top + in(2.35), in(11.8), in(0.5), period, 20, "FFFFFF", true);
    if (!details.empty()) {
        std::string lines_text;
        // Only the first three details are shown; further ones are dropped.
        for (std::size_t k = 0; k < details.size() && k < 3; ++k) {
            if (k) lines_text += '\n';
            lines_text += "**" + details[k].first + ":** " + details[k].second;
        }
        text(slide, in(0.9), in(5.65), in(11.8), in(1.4), lines_text, 13, INK);
    }
    period_ = period;
}

// ---------------------------------------------------------------- flowed text

std::size_t block_lines(const Pending& block) {
    // An estimate in text lines, used for budgets and for the height of subheads and flowed text.
    // A titled list of three one-line bullets counts 4.
    if (block.kind == "subhead") return 1;
    if (block.kind == "para" || block.kind == "small") return lines(block.text);
    if (block.kind == "box") return lines(block.text) + 1;
    std::size_t n = 0;
    // Items are counted against a line six characters shorter, which leaves room for the marker.
    for (const auto& item : block.items) n += lines(item, LINE_CHARS - 6);
    if (block.title && !block.title->empty()) n += 1;
    return n;
}

// One line is added per block for the gap below it: a subhead and a three-line paragraph make 2 +
// 4 = 6.
std::size_t Deck::pending_lines() const {
    std::size_t n = 0;
    for (const auto& b : pending_) n += block_lines(b) + 1;
    return n;
}

// For a box the title field is not printed: the value "action" picks the action colours, and
// anything else gives a plain note.
void Deck::note(Slide& slide, Emu top, Emu height, const Pending& block, double size) {
    bool action = block.title && *block.title == "action";
    box(slide, LEFT, top, BODY_W, height, action ? ACTION : NOTE);
    box(slide, LEFT, top, in(0.07), height, action ? ORANGE : "2E6A9A");
    text(slide, LEFT + in(0.2), top + in(0.04), BODY_W - in(0.3), height, block.text, size);
}

// Both the measuring in list_height and the drawing in list use these paragraphs, so a change of
// size or spacing here keeps the two in step.
std::vector<office::TextParagraph> Deck::list_paragraphs(const Pending& block) const {
    std::vector<office::TextParagraph> paragraphs;
    if (block.title && !block.title->empty())
        paragraphs.push_back({text_runs(*block.title, TEXT_SIZE, NAVY, true), Align::inherit, std::nullopt, std::nullopt});
    for (std::size_t k = 0; k < block.items.size(); ++k) {
        // block.first is the 1-based position of this part's first item in the whole list, so a
        // part that starts at the fifth item is numbered from 5.
        std::string marker = block.kind == "numbered" ? std::to_string(block.first + k) + ".  " : "\u2022  ";
        paragraphs.push_back({text_runs(marker + block.items[k], TEXT_SIZE, INK), Align::inherit, 5.0, std::nullopt});
    }
    return paragraphs;
}

Emu Deck::list_height(const Pending& block) const { return text_height(list_paragraphs(block), BODY_W); }

Emu Deck::block_height(const Pending& block) const {
    if (block.kind == "subhead" || is_flowed(block.kind))
        return in(0.3 * static_cast<double>(block_lines(block)) + 0.12);
    return list_height(block);
}

void Deck::list(Slide& slide, Emu top, Emu height, const Pending& block) {
    slide.text_box(LEFT, top, BODY_W, height, list_paragraphs(block), Anchor::inherit, true);
}

// Puts all waiting blocks on one slide and never splits them; keep_budget and add_list see to it
// beforehand that they fit. Afterwards pending_ is either empty or holds only subheads, so callers
// must not take it to be empty.
void Deck::flush() {
    tail_.reset();
    if (pending_.empty()) return;
    std::vector<Pending> blocks = std::move(pending_);
    pending_.clear();
    // Subsection lines that would end the slide wait for their text.
    std::vector<Pending> carry;
    // Taken from the back and inserted at the front, the subheads keep their order: paragraph, A,
    // B leaves the paragraph here and carries A, B.
    while (!blocks.empty() && blocks.back().kind == "subhead") {
        carry.insert(carry.begin(), std::move(blocks.back()));
        blocks.pop_back();
    }
    if (blocks.empty()) {
        pending_ = std::move(carry);
        return;
    }
    // These pointers lead into blocks and are dead once it changes. The erase below comes after
    // the title has been copied, and nothing reads them after it.
    std::vector<const Pending*> subheads;
    for (const auto& b : blocks)
        if (b.kind == "subhead") subheads.push_back(&b);
    std::string title;
    // A single subhead in first place becomes the slide title and leaves the body. The last block
    // is not a subhead at this point, so the erase cannot empty blocks and front() stays valid
    // below.
    if (blocks.front().kind == "subhead" && subheads.size() == 1) {
        title = blocks.front().text;
        blocks.erase(blocks.begin());
    } else if (!subheads.empty()) {
        // With several subheads, or one further down, they all stay in the body as headings. The
        // title is then the section name or, without dividers, up to three of them joined.
        if (dividers_) {
            title = section_;
        } else {
            for (std::size_t k = 0; k < subheads.size() && k < 3; ++k) {
                if (k) title += "  \u00B7  ";
                title += number_rx().sub("", subheads[k]->text, 1);
            }
        }
    } else {
        title = heading_.empty() ? section_ : heading_;
    }
    pending_ = std::move(carry);
    // Only add_list sets first above 1, for the later parts of a split list. The suffix appears
    // when such a part leads the body, not when other text stands above it.
    if (blocks.front().first > 1) title += T("  (continued)", "  (suite)");
    Slide& slide = content_slide(title);
    Emu y = TOP;
    for (const auto& b : blocks) {
        Emu h = block_height(b);
        if (b.kind == "subhead") text(slide, LEFT, y, BODY_W, h, b.text, 18, NAVY, true, HEAD_FONT);
        else if (b.kind == "box") note(slide, y, h, b);
        else if (b.kind == "para") text(slide, LEFT, y, BODY_W, h, b.text, TEXT_SIZE, INK);
        else if (b.kind == "small") text(slide, LEFT, y, BODY_W, h, b.text, 12, MUTED);
        else list(slide, y, h, b);
        // add_list adds up the same height and 0.1 inch gap to find its free room, so the two must
        // change together.
        y += h + in(0.1);
    }
}

void Deck::add_text(const std::string& kind, const std::string& content, const std::vector<std::string>& items,
                    const std::optional<std::string>& title) {
    // This path draws at once and bypasses pending_, so it is open only while nothing waits;
    // otherwise the new text would overtake older text.
    if (tail_ && is_flowed(kind) && pending_.empty()) {
        // Short text may stand under the table that has just ended.
        double size = kind == "small" ? 12 : TEXT_SIZE - 2;
        // Smaller type allows 12 more characters a line and 0.27 inches per line: two lines of a
        // paragraph take 0.59 inches, and a box with the same text 0.86.
        std::size_t n = lines(content, LINE_CHARS + 12) + (kind == "box" ? 1 : 0);
        Emu height = in(0.27 * static_cast<double>(n) + 0.05);
        Emu bottom = tail_->bottom;
        if (bottom + height <= TOP + BODY_H) {
            Slide& slide = *tail_->slide;
            if (kind == "box") note(slide, bottom, height, Pending{"box", content, {}, title}, size);
            else text(slide, LEFT, bottom, BODY_W, height, content, size, kind == "para" ? INK : MUTED);
            // The tail moves down below the text just drawn, so further short blocks can follow
            // until one no longer fits.
            tail_ = Tail{&slide, bottom + height + in(0.08)};
            return;
        }
    }
    // Once a block takes the normal route the tail is closed, or later text could land on a slide
    // before it.
    tail_.reset();
    if ((kind == "bullets" || kind == "numbered") && !items.empty()) {
        add_list(kind, items, title);
        return;
    }
    pending_.push_back(Pending{kind, content, items, title});
    keep_budget();
}

// The newest block is set aside while the older ones go out, then put back. A subhead just before
// it is held back by flush and so stays with its text: A, subhead, B gives a slide with A, then
// subhead and B wait. If that is still over the limit, it is flushed too.
void Deck::keep_budget() {
    if (pending_lines() <= SLIDE_LINES) return;
    Pending last = std::move(pending_.back());
    pending_.pop_back();
    flush();
    pending_.push_back(std::move(last));
    if (pending_lines() > SLIDE_LINES) flush();
}

// Splits a list by measured height into parts that each fill a slide. The items must not be empty,
// since the step for an oversized item reads one without checking; add_text sees to that. The last
// part stays in pending_, so following text can share its slide.
void Deck::add_list(const std::string& kind, const std::vector<std::string>& items,
                    const std::optional<std::string>& title) {
    std::size_t from = 0;
    while (true) {
        // The room under what waits for this slide, as flush stacks it.
        Emu used = 0;
        for (const auto& b : pending_) used += block_height(b) + in(0.1);
        // Subheads alone do not count as waiting: flush would only put them back, and the retry
        // below would repeat for ever.
        const bool waiting = std::any_of(pending_.begin(), pending_.end(), [](const Pending& b) { return b.kind != "subhead"; });
        Pending part{kind, "", {}, from == 0 ? title : std::nullopt, from + 1};
        std::size_t taken = 0;
        // Each item is added on trial and the whole part measured again; the one that overflows is
        // taken out and opens the next part.
        while (from + taken < items.size()) {
            part.items.push_back(items[from + taken]);
            if (used + list_height(part) > BODY_H) {
                part.items.pop_back();
                break;
            }
            ++taken;
        }
        if (taken == 0 && waiting) {
            // Not one item fits under the text waiting: that text goes first.
            flush();
            continue;
        }
        // This also guarantees progress: taken becomes 1, so from advances in every round that
        // reaches this point and the loop ends.
        if (taken == 0) part.items.push_back(items[from + taken++]);  // an item taller than the body stands alone
        from += taken;
        pending_.push_back(std::move(part));
        if (from == items.size()) break;
        flush();
    }
    keep_budget();
}

void Deck::subheading(const std::string& title) {
    tail_.reset();
    // A subsection starts only with at least five lines left, two of which its own title uses.
    // With four left, the waiting text is flushed first.
    if (!pending_.empty() && pending_lines() > SLIDE_LINES - 5) flush();
    // Set after the flush, because text without a subhead of its own takes its slide title from
    // the old heading_.
    heading_ = title;
    pending_.push_back(Pending{"subhead", title, {}, std::nullopt});
}

// Ends the running text before a slide of another kind. Subheads that flush held back are dropped,
// but heading_ keeps the latest name, so a picture right after a subheading still gets it as its
// slide title.
void Deck::clear() {
    flush();
    if (!pending_.empty() &&
        std::all_of(pending_.begin(), pending_.end(), [](const Pending& b) { return b.kind == "subhead"; }))
        pending_.clear();
}

// Hands short waiting text to the caller, who must then draw it, as it is gone from pending_. A
// leading subhead is not returned but left in heading_. Longer text goes onto its own slide and
// the result is empty, as it also is when nothing waited.
std::vector<Pending> Deck::take_intro() {
    std::vector<std::size_t> heads;
    for (std::size_t k = 0; k < pending_.size(); ++k)
        if (pending_[k].kind == "subhead") heads.push_back(k);
    if (heads.size() >= 2) {
        // What stands before the last subsection goes on a slide of its own.
        std::vector<Pending> rest(pending_.begin() + static_cast<std::ptrdiff_t>(heads.back()), pending_.end());
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(heads.back()), pending_.end());
        flush();
        pending_ = std::move(rest);
    }
    // A copy, so that pending_ still has its subhead and full text if the blocks prove too long
    // and are flushed after all.
    std::vector<Pending> copy = pending_;
    if (!copy.empty() && copy.front().kind == "subhead" &&
        std::count_if(copy.begin(), copy.end(), [](const Pending& b) { return b.kind == "subhead"; }) == 1) {
        heading_ = copy.front().text;
        copy.erase(copy.begin());
    }
    // A numbered list fails this test, and so does a subhead that was not in first place and
    // therefore still stands in the copy.
    bool short_kinds = std::all_of(copy.begin(), copy.end(), [](const Pending& b) {
        return b.kind == "para" || b.kind == "small" || b.kind == "box" || b.kind == "bullets";
    });
    std::size_t total = 0;
    for (const auto& b : copy) total += block_lines(b) + 1;
    // A two-line paragraph (3) and an untitled list of three one-line bullets (4) make 7 and are
    // returned; a fourth bullet sends everything to its own slide.
    if (short_kinds && total <= 7) {
        pending_.clear();
        return copy;
    }
    clear();
    return {};
}

// ---------------------------------------------------------------- dividers, closing

void Deck::divider(const std::string& title) {
    // Must come before the names change, so that waiting text is still titled with the old
    // section.
    clear();
    section_ = title;
    heading_ = title;
    // Without dividers the call still renames the section and heading for the slides that follow.
    if (!dividers_) return;
    Slide& slide = new_slide();
    box(slide, 0, 0, SLIDE_W, SLIDE_H, "F4F6F9");
    box(slide, 0, in(2.9), SLIDE_W, in(1.7), NAVY);
    box(slide, 0, in(2.9), in(0.25), in(1.7), ORANGE);
    text(slide, in(0.9), in(2.9), in(11.8), in(1.7), title, 34, "FFFFFF", true, HEAD_FONT, Align::left, Anchor::middle);
    if (auto c = crest()) place_picture(slide, *c, in(12.12), in(0.25), in(0.75));
}

void Deck::closing() {
    flush();
    Slide& slide = new_slide();
    if (auto c = crest()) place_picture(slide, *c, in(5.47), in(0.75), in(2.4));
    text(slide, LEFT, in(3.35), BODY_W, in(1.1), T("Thank you", "Merci"), 54, NAVY, true, HEAD_FONT, Align::center,
         Anchor::middle);
    text(slide, LEFT, in(4.45), BODY_W, in(0.6), T("Questions and discussion", "Questions et discussion"), 22, MUTED,
         false, BODY_FONT, Align::center);
    if (!footer_.empty()) text(slide, LEFT, in(5.35), BODY_W, in(0.5), footer_, 15, INK, false, BODY_FONT, Align::center);
    box(slide, 0, in(7.2), SLIDE_W, in(0.3), NAVY);
    box(slide, 0, in(7.2), in(2.0), in(0.3), ORANGE);
    // Keeps save from adding a second closing slide, also when the deck is saved again.
    closed_ = true;
}

// ---------------------------------------------------------------- tiles, pictures

void Deck::tiles(const std::vector<TileSpec>& items) { tilegrid(std::vector<std::vector<TileSpec>>{items}); }

void Deck::tilegrid(const std::vector<std::vector<TileSpec>>& rows) {
    // Used by column for tiles without a fill of their own; a fifth tile in a row starts again
    // with the first colour.
    static constexpr std::array<std::string_view, 4> kAccents = {"2E5E8C", NAVY, ORANGE, "D9622B"};
    clear();
    Slide& slide = content_slide(heading_.empty() ? section_ : heading_);
    std::vector<const std::vector<TileSpec>*> kept;
    // Empty rows are left out, so the division by the tile count of a row never meets zero.
    for (const auto& r : rows)
        if (!r.empty()) kept.push_back(&r);
    if (kept.empty()) return;
    const auto n = static_cast<Emu>(kept.size());
    const Emu gap = in(0.22);
    const Emu room = BODY_H - in(0.1);
    // n rows share the room less the n - 1 gaps between them; the cap stops a single row from
    // growing into very tall tiles.
    const Emu tile_h = std::min((room - gap * (n - 1)) / n, in(2.6));
    const double scale = static_cast<double>(tile_h) / static_cast<double>(in(2.6));
    const double big = n == 1 ? 40 : n == 2 ? 30 : 24;
    const double label_size = n < 3 ? 15 : 13;
    const double sub_size = n < 3 ? 12 : 10.5;
    for (Emu r = 0; r < n; ++r) {
        const auto& tiles_row = *kept[static_cast<std::size_t>(r)];
        const auto c = static_cast<Emu>(tiles_row.size());
        // The width is worked out per row, so rows with different tile counts each fill the body
        // width.
        const Emu tile_w = (BODY_W - gap * (c - 1)) / c;
        const Emu top = TOP + in(0.05) + r * (tile_h + gap);
        for (Emu i = 0; i < c; ++i) {
            const TileSpec& tile = tiles_row[static_cast<std::size_t>(i)];
            const Emu left = LEFT + i * (tile_w + gap);
            const bool has_fill = !tile.fill.empty();
            const std::string_view ink = tile.ink.empty() ? NAVY : std::string_view(tile.ink);
            box(slide, left, top, tile_w, tile_h, has_fill ? std::string_view(tile.fill) : TILE);
            // The accent stripe runs across the tile's top edge.
            box(slide, left, top, tile_w, in(0.07), has_fill ? ink : kAccents[static_cast<std::size_t>(i % 4)]);
            // Figures longer than 7 are set at 65 percent, cut to a whole size: 30 becomes 19 and
            // 24 becomes 15.
            double fig_size = base::length_u32(tile.figure) <= 7 ? big : static_cast<double>(static_cast<int>(0.65 * big));
            const Emu inner_w = tile_w - in(0.25);
            // Positions are shares of the tile height, so they shrink with the rows: in a 2.6 inch
            // tile the label starts at 1.3 inches, in a 1.3 inch tile at 0.65.
            const auto part = [&](double share) { return static_cast<Emu>(share * static_cast<double>(tile_h)); };
            text(slide, left + in(0.15), top + in(0.15 * scale + 0.05), inner_w, part(0.42), tile.figure, fig_size, ink, true,
                 HEAD_FONT);
            text(slide, left + in(0.15), top + part(0.5), inner_w, part(0.3), tile.label, label_size, ink, true);
            if (!tile.sub.empty())
                text(slide, left + in(0.15), top + part(0.74), inner_w, part(0.24), tile.sub, sub_size,
                     has_fill ? ink : MUTED);
        }
    }
}

// A missing file adds no slide and raises no error, though the text waiting before it is still
// flushed.
void Deck::picture(const fs::path& path, const std::string& caption) {
    clear();
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    Slide& slide = content_slide(heading_.empty() ? section_ : heading_);
    office::ImageInfo info = office::read_image_info_file(path);
    // Both sizes are divisors below, so zero has to be refused here.
    if (info.width_px <= 0 || info.height_px <= 0)
        throw base::ValueError("The picture " + base::path_text(path) + " has no size.");
    // The half inch kept for a caption is the 0.05 gap plus its 0.45 box.
    const Emu room_h = caption.empty() ? BODY_H - in(0.1) : BODY_H - in(0.5);
    // EMU per pixel; the smaller ratio fits both directions and keeps the proportions. There is no
    // upper limit, so a small picture is enlarged to fill the room.
    const double scale = std::min(static_cast<double>(BODY_W) / info.width_px, static_cast<double>(room_h) / info.height_px);
    const auto w = static_cast<Emu>(info.width_px * scale);
    const auto h = static_cast<Emu>(info.height_px * scale);
    slide.picture(path, LEFT + (BODY_W - w) / 2, TOP, w, h);
    if (!caption.empty())
        text(slide, LEFT, TOP + h + in(0.05), BODY_W, in(0.45), caption, 12, MUTED, false, BODY_FONT, Align::center);
}

// ---------------------------------------------------------------- saving

fs::path Deck::save(const fs::path& path) {
    // closing() flushes as well, but is skipped once the deck is closed; text added since then is
    // written by this call, behind the closing slide.
    flush();
    if (!closed_) closing();
    // A bare file name has no parent, and there is then no directory to create.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    prs_.save(path);
    return path;
}

}  // namespace corvane::core::render::slides
