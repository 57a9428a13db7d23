// Report Markdown read back into deck blocks, and the meeting brief cut
// from those blocks.
#include <algorithm>
#include <memory>

#include "base/files.hpp"
#include "base/json_write.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "core/render/slides.hpp"
#include "core/render/slides_lines.hpp"

namespace corvane::core::render::slides {

namespace fs = std::filesystem;
using base::Regex;
using detail::ends;
using detail::starts;

// Regular expressions in the form the skip argument of brief takes: each is searched for anywhere
// in a heading, ignoring case, so "4. Swot analysis" is caught by "SWOT". Only the first is tied
// to the start of the heading.
const std::vector<std::string> DISTRICT_DECK_SKIP = {
    R"(^1\.\s*INTRODUCTION)", "SWOT", "Action Plan", "Plan d.action", "Administrative", "Geograph",
    "D\u00E9mograph|Demograph", "Human Resources|Ressources humaines",
};

namespace {

const Regex& comment_rx() {
    // DOTALL lets a comment run over several lines, and the lazy .*? ends it at the first "-->",
    // so text between two comments survives.
    static const Regex rx("<!--.*?-->", Regex::DOTALL);
    return rx;
}
const Regex& marker_rx() {
    static const Regex rx(R"(\[\[[A-Z][A-Z_:]*\]\])");
    return rx;
}
const Regex& heading_rx() {
    // Whitespace must follow the hashes, so "#Title" and a run of seven hashes are read as
    // paragraph text.
    static const Regex rx(R"(^(#{1,6})\s+(.*)$)");
    return rx;
}
// The figure line of the report Markdown, the bracketed form first (its
// path ends at the first ">)"); what follows it is ignored.
const Regex& bracketed_image_rx() {
    // The lookahead lets the path hold a ")" of its own: "![Map](<maps/a (1).png>)" gives "maps/a
    // (1).png". The plain form would also match that line but stop at "<maps/a (1", which is why
    // step tries this one first.
    static const Regex rx(R"(^!\[(?P<cap>[^\]]*)\]\(<(?P<path>(?:(?!>\)).)+)>\))");
    return rx;
}
const Regex& image_rx() {
    static const Regex rx(R"(^!\[(?P<cap>[^\]]*)\]\((?P<path>[^)]+)\))");
    return rx;
}
const Regex& caption_rx() {
    // Takes "*Table 1*" and "**Table 1**", starred from end to end. The test runs on a whole
    // joined paragraph, so a sentence that merely opens with bold text is no caption.
    static const Regex rx(R"(^(\*[^*].*\*|\*\*.*\*\*)$)");
    return rx;
}
const Regex& separator_rx() {
    // Looks at the first cell alone and needs two dashes there: "|:---|---:|" is a separator,
    // while a row opening with "| - |" stays data.
    static const Regex rx(R"(^\|?\s*:?-{2,})");
    return rx;
}
const Regex& bullet_rx() {
    // The whitespace after the mark keeps "**bold** text" and "-5 degrees" out of the lists.
    static const Regex rx(R"(^[-*+]\s+(.*)$)");
    return rx;
}
const Regex& numbered_rx() {
    static const Regex rx(R"(^\d+[.)]\s+(.*)$)");
    return rx;
}
const Regex& quote_rx() {
    static const Regex rx(R"(^>!?\s?)");
    return rx;
}
// Passages still to be filled in, and bracketed notes to the writer.
const Regex& placeholder_rx() {
    static const Regex rx(
        R"(\[(?:TO BE|À COMPLÉTER|A COMPLETER|Synthesis|Synthèse|_+)|_{6,}|to be completed|à compléter|to be updated|à mettre à jour)",
        Regex::IGNORECASE);
    return rx;
}
const Regex& bracketed_rx() {
    // Removes a whole bracketed note and the space before it, so "Supply is stable [to be
    // checked]." becomes "Supply is stable.". brief runs it before placeholder_rx, so a paragraph
    // is not lost for a note that can be cut out of it.
    static const Regex rx(R"(\s*\[[^\]]*(?:to be|à compléter|managed in|to be completed)[^\]]*\])", Regex::IGNORECASE);
    return rx;
}
const Regex& italic_line_rx() {
    static const Regex rx("_.*_");
    return rx;
}

// Prefixes are enough here, as nothing on such a line is kept. "---" therefore covers horizontal
// rules of any length.
bool layout_line(std::string_view line) {
    for (std::string_view p : {"<div", "</div", "\\newpage", "<span", "---"})
        if (starts(line, p)) return true;
    return false;
}

// Removes every star at both ends, single or double. Text made of stars alone gives an empty
// string, as the second loop stops where the first one ended.
std::string strip_stars(std::string_view text) {
    std::size_t a = 0;
    std::size_t b = text.size();
    while (a < b && text[a] == '*') ++a;
    while (b > a && text[b - 1] == '*') --b;
    return base::strip(text.substr(a, b - a));
}

// One read of a report's Markdown.
class Reader {
public:
    // Comments go before the text is split, since one that spans lines could not be recognised
    // line by line afterwards.
    Reader(std::string_view text, fs::path base) : base_(std::move(base)) {
        lines_ = markdown::split_lines(comment_rx().sub("", text));
    }

    // The loop ends because each path through step moves index_ on: table, list and box are
    // entered only on a line that their own loop accepts. The last close_paragraph keeps a
    // paragraph that runs to the end of the text. blocks_ is moved out, so a Reader serves one
    // read.
    Blocks read() {
        while (index_ < lines_.size()) step(base::strip(lines_[index_]));
        close_paragraph();
        return std::move(blocks_);
    }

private:
    // Joins the gathered lines with single spaces into one para block. Whatever starts another
    // block calls this first, which keeps blocks_ in the order of the text.
    void close_paragraph() {
        if (paragraph_.empty()) return;
        std::string joined;
        for (std::size_t k = 0; k < paragraph_.size(); ++k) {
            if (k) joined += ' ';
            joined += base::strip(paragraph_[k]);
        }
        joined = base::strip(joined);
        if (!joined.empty()) blocks_.push_back(Block{{"kind", "para"}, {"text", joined}});
        paragraph_.clear();
    }

    void step(const std::string& line) {
        if (line.empty() || layout_line(line) || marker_rx().fullmatch(line)) {
            close_paragraph();
            ++index_;
            return;
        }
        if (auto m = heading_rx().match(line)) {
            close_paragraph();
            std::size_t level = m->str(1).size();
            std::string title = base::strip(m->str(2));
            // The first level 1 heading becomes the cover and later ones become h1. So "# Report",
            // "## Health", "### Water", "# Annex" give cover, h1, h2, h1.
            if (level == 1 && !covered_) {
                blocks_.push_back(Block{{"kind", "cover"}, {"title", title}});
                covered_ = true;
            } else {
                blocks_.push_back(Block{{"kind", level <= 2 ? "h1" : "h2"}, {"text", title}});
            }
            ++index_;
            return;
        }
        auto m = bracketed_image_rx().match(line);
        if (!m) m = image_rx().match(line);
        if (m) {
            close_paragraph();
            fs::path path = base::path_from(m->str("path"));
            // Relative picture paths are taken from the report's folder, not from the directory
            // the program runs in.
            if (!path.is_absolute()) path = base_ / path;
            blocks_.push_back(Block{{"kind", "picture"}, {"path", base::path_text(path)}, {"caption", m->str("cap")}});
            ++index_;
            return;
        }
        if (starts(line, "|")) return table();
        const bool bullet = bullet_rx().match(line).has_value();
        // The kind found here fixes the pattern for the whole list, so a numbered line directly
        // after bullets ends that block and starts another.
        if (bullet || numbered_rx().match(line)) return list(bullet);
        if (starts(line, ">")) return box();
        paragraph_.push_back(line);
        ++index_;
    }

    // Reads the run of lines starting with "|". The paragraph must be closed first, because the
    // caption is looked for in the last finished block; blank lines between caption and table do
    // not matter, as they leave no block.
    void table() {
        close_paragraph();
        Block caption = nullptr;
        if (!blocks_.empty() && blocks_.back()["kind"] == "para") {
            const std::string& t = blocks_.back()["text"].get_ref<const std::string&>();
            if (caption_rx().match(t)) {
                // The text is copied before pop_back, which destroys the string that t refers to.
                caption = strip_stars(t);
                blocks_.pop_back();
            }
        }
        std::vector<std::vector<std::string>> cells;
        for (; index_ < lines_.size(); ++index_) {
            std::string t = base::strip(lines_[index_]);
            if (!starts(t, "|")) break;
            if (separator_rx().match(t)) continue;
            cells.push_back(row(t));
        }
        if (cells.empty()) return;
        // A line break in the first row means that the row holds content, not column names. All
        // rows then go to rows and header stays null.
        const bool tiles = std::any_of(cells.front().begin(), cells.front().end(),
                                       [](const std::string& c) { return c.find("<br>") != std::string::npos; });
        Block header = nullptr;
        Block rows = Block::array();
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (k == 0 && !tiles) {
                header = Block::array();
                for (const auto& c : cells[k]) header.push_back(cell(c)["text"]);
                continue;
            }
            Block r = Block::array();
            for (const auto& c : cells[k]) r.push_back(cell(c));
            rows.push_back(std::move(r));
        }
        blocks_.push_back(Block{{"kind", "table"}, {"caption", caption}, {"header", header}, {"rows", rows}, {"tiles", tiles}});
    }

    // Lines are stripped before the test, so indented sub-items join the same flat list. The first
    // line that fails the pattern ends it, a blank one included.
    void list(bool bullet) {
        close_paragraph();
        const Regex& rx = bullet ? bullet_rx() : numbered_rx();
        Block items = Block::array();
        for (; index_ < lines_.size(); ++index_) {
            std::string t = base::strip(lines_[index_]);
            auto found = rx.match(t);
            if (!found) break;
            items.push_back(found->str(1));
        }
        blocks_.push_back(Block{{"kind", bullet ? "bullets" : "numbered"}, {"items", items}});
    }

    void box() {
        close_paragraph();
        std::string text;
        bool first = true;
        for (; index_ < lines_.size(); ++index_) {
            std::string t = base::strip(lines_[index_]);
            if (!starts(t, ">")) break;
            if (!first) text += ' ';
            first = false;
            text += quote_rx().sub("", t, 1);
        }
        blocks_.push_back(Block{{"kind", "box"}, {"text", text}});
    }

    std::vector<std::string> lines_;
    fs::path base_;
    // The next line not yet read; table, list and box leave it on the line after their block.
    std::size_t index_ = 0;
    std::vector<std::string> paragraph_;
    bool covered_ = false;
    Blocks blocks_;
};

}  // namespace

// The outer bars go first, so they make no empty cells at the ends, while empty inner cells are
// kept to hold the columns in place: "| A | | B |" gives "A", "", "B". A bar after a backslash
// does not divide.
std::vector<std::string> row(std::string_view line) {
    std::string inner = base::strip(line);
    if (starts(inner, "|")) inner.erase(0, 1);
    if (ends(inner, "|")) inner.pop_back();
    std::vector<std::string> out;
    std::string piece;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '|' && !(i > 0 && inner[i - 1] == '\\')) {
            out.push_back(base::strip(piece));
            piece.clear();
        } else {
            piece += inner[i];
        }
    }
    out.push_back(base::strip(piece));
    return out;
}

// Only the text of body cells counts, so a table with a header and empty rows is blank, as is one
// without rows. The search stops at the first cell with text.
bool blank_table(const Block& block) {
    auto rows = block.find("rows");
    if (rows == block.end() || !rows->is_array()) return true;
    for (const auto& r : *rows) {
        if (!r.is_array()) continue;
        for (const auto& c : r) {
            if (!c.is_object()) continue;
            auto t = c.find("text");
            if (t == c.end()) continue;
            if (!base::strip(base::value_text(*t)).empty()) return false;
        }
    }
    return true;
}

Blocks blocks_from_markdown(std::string_view text, const std::optional<fs::path>& base) {
    fs::path folder = base && !base->empty() ? *base : fs::current_path();
    return Reader(text, std::move(folder)).read();
}

namespace {

// What brief gathers between one h1 and the next; said holds the opening of each paragraph kept.
struct Section {
    std::string title;
    std::vector<std::string> said;
    Blocks tables;
    Blocks lists;
    bool skip = false;
};

std::string block_text(const Block& block) {
    auto t = block.find("text");
    return t == block.end() ? std::string() : base::value_text(*t);
}

}  // namespace

// Works in two passes: the blocks are first sorted into sections, then each section with content
// is written as a heading, its sentences as bullets, its tables and its lists. That order holds
// whatever the order in the report.
Blocks brief(const Blocks& blocks, const std::vector<std::string>& skip, std::size_t max_rows,
             std::size_t bullets_per_section) {
    std::vector<std::unique_ptr<Regex>> patterns;
    const auto skipped = [&](const std::string& text) {
        // Compiled at the first heading tested, so a bad pattern fails there.
        if (patterns.empty() && !skip.empty())
            for (const auto& p : skip) patterns.push_back(std::make_unique<Regex>(p, Regex::IGNORECASE));
        return std::any_of(patterns.begin(), patterns.end(), [&](const auto& rx) { return rx->contains(text); });
    };
    std::optional<Block> cover;
    std::vector<Section> sections;
    // The section being gathered: the last of `sections`, or a marked one
    // left out of them after a skipped subsection.
    std::optional<Section> dropped;
    Section* current = nullptr;
    for (const Block& block : blocks) {
        if (!block.is_object()) continue;
        auto k = block.find("kind");
        const std::string kind = k != block.end() && k->is_string() ? k->get<std::string>() : std::string();
        if (kind == "cover") {
            cover = block;
            continue;
        }
        if (kind == "h1") {
            std::string title = block_text(block);
            sections.push_back(Section{title, {}, {}, {}, skipped(title)});
            dropped.reset();
            // Taken again after each push_back, which may move the sections and leave an older
            // pointer dangling.
            current = &sections.back();
            continue;
        }
        // Blocks before the first h1 belong to no section and are passed over, apart from the
        // cover.
        if (!current || current->skip) continue;
        if (kind == "h2" && skipped(block_text(block))) {
            // Everything up to the next h1 now meets the skip test above, later subsections
            // included. What the section gathered before this heading stays in the brief.
            dropped = Section{current->title, {}, {}, {}, true};
            current = &*dropped;
            continue;
        }
        if (kind == "h2" || kind == "picture") continue;
        if (kind == "para" || kind == "box" || kind == "small") {
            std::string text = base::strip(bracketed_rx().sub("", block_text(block)));
            if (kind == "small" || text.empty() || placeholder_rx().contains(text) || italic_line_rx().fullmatch(text))
                continue;
            // A short paragraph in bold from end to end serves as a label, so it would say nothing
            // as a bullet.
            if (starts(text, "**") && ends(text, "**") && base::length_u32(text) < 90) continue;
            current->said.push_back(sentences(text, 1));
        } else if (kind == "table") {
            auto rows = block.find("rows");
            std::size_t n = rows != block.end() && rows->is_array() ? rows->size() : 0;
            // A table over the limit is left out whole, not cut: with max_rows at 12, one of 13
            // rows disappears.
            if (blank_table(block) || n > max_rows) continue;
            Block copy = block;
            copy["fit"] = true;
            current->tables.push_back(std::move(copy));
        } else if (kind == "bullets" || kind == "numbered") {
            // Unfinished items are dropped one by one, and the list goes only when none is left.
            Block items = Block::array();
            if (auto it = block.find("items"); it != block.end() && it->is_array())
                for (const auto& item : *it)
                    if (!placeholder_rx().contains(base::value_text(item))) items.push_back(item);
            if (items.empty()) continue;
            Block copy = block;
            copy["items"] = std::move(items);
            current->lists.push_back(std::move(copy));
        }
    }
    Blocks out;
    if (cover) out.push_back(*cover);
    for (const Section& s : sections) {
        if (s.skip || (s.said.empty() && s.tables.empty() && s.lists.empty())) continue;
        out.push_back(Block{{"kind", "h2"}, {"text", s.title}});
        if (!s.said.empty()) {
            Block items = Block::array();
            for (std::size_t i = 0; i < s.said.size() && i < bullets_per_section; ++i) items.push_back(s.said[i]);
            out.push_back(Block{{"kind", "bullets"}, {"items", std::move(items)}});
        }
        // At most two tables a section are written, in report order; the lists after them have no
        // such limit.
        for (std::size_t i = 0; i < s.tables.size() && i < 2; ++i) out.push_back(s.tables[i]);
        for (const auto& l : s.lists) out.push_back(l);
    }
    return out;
}

}  // namespace corvane::core::render::slides
