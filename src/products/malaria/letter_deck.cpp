/*
 * Reduces the letter's block list to what fits on slides, working on JSON blocks and leaving the
 * input untouched. deck_blocks() walks the list once, counting level-one headings to know whether
 * it is still in the summary, and drops, shortens or passes on what it meets. Tables take one of
 * two settings, "fit" or a minimum size of 12, and month-by-month ones first go through
 * merge_months(). The small helpers read optional JSON fields without throwing when a field is
 * absent.
 */
#include "products/malaria/letter_deck.hpp"

#include <map>
#include <tuple>

namespace corvane::products::malaria::document {

namespace {

// An absent or null field, false, an empty string and an empty container count as unset. A number
// counts as set, even 0.
bool truthy(const Block& b, const char* key) {
    auto it = b.find(key);
    if (it == b.end() || it->is_null()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_string()) return !it->get_ref<const std::string&>().empty();
    if (it->is_array() || it->is_object()) return !it->empty();
    return true;
}

std::string text_of(const Block& cell) {
    auto it = cell.find("text");
    return it != cell.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::size_t utf8_length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

Block merge_months(const Block& table) {
    const Block& rows = table.contains("rows") ? table["rows"] : Block::array();
    const Block& header = table.contains("header") ? table["header"] : Block::array();
    if (!rows.is_array() || rows.empty() || !header.is_array() || header.size() != 4) return table;
    Block merged = Block::array();
    // Maps the texts of columns 0, 2 and 3 to the row's position in merged. A position stays valid
    // when push_back reallocates the array, which a pointer to the row would not.
    std::map<std::tuple<std::string, std::string, std::string>, std::size_t> first;
    for (const Block& row : rows) {
        const auto key = std::make_tuple(text_of(row.at(0)), text_of(row.at(2)), text_of(row.at(3)));
        auto it = first.find(key);
        if (it == first.end()) {
            first.emplace(key, merged.size());
            merged.push_back(row);
            continue;
        }
        Block& month = merged[it->second][1];
        // Only the text of the month cell grows; its other fields stay those of the first row.
        // Rows (A, May, F, X) and (A, June, F, X) become (A, "May, June", F, X), at the place of
        // the first.
        month["text"] = text_of(month) + ", " + text_of(row.at(1));
    }
    Block out = table;
    out["rows"] = std::move(merged);
    return out;
}

std::vector<Block> deck_blocks(const std::vector<Block>& blocks) {
    std::vector<Block> out;
    int section = 0;
    for (const Block& b : blocks) {
        // This test comes before the heading count, so a Word-only h1 does not advance section.
        if (truthy(b, "word_only")) continue;
        const std::string kind = b.value("kind", "");
        if (kind == "h1") {
            ++section;
        } else if (kind == "small") {
            continue;
        } else if (kind == "para") {
            const std::string text = b.value("text", "");
            // After the summary only a short paragraph that opens in bold.
            if (section > 1 && !(text.starts_with("**") && utf8_length(text) < 200)) continue;
        } else if (kind == "bullets") {
            const auto items = b.contains("items") && b["items"].is_array() ? b["items"] : Block::array();
            if (items.size() > 6) {
                Block copy = b;
                copy["items"] = Block(items.begin(), items.begin() + 6);
                out.push_back(std::move(copy));
                continue;
            }
        } else if (kind == "table") {
            const Block header = b.contains("header") && b["header"].is_array() ? b["header"] : Block::array();
            bool monthly = false;
            if (header.size() > 1 && header[1].is_string()) {
                const auto& second = header[1].get_ref<const std::string&>();
                for (std::string_view m : MONTH_HEADS) monthly = monthly || second == m;
            }
            const std::size_t rows = b.contains("rows") && b["rows"].is_array() ? b["rows"].size() : 0;
            Block copy;
            // A band goes first, so a banded table is not merged even when its second heading is a
            // month. Without a band, five columns give "fit", a four-column month table is merged,
            // and a plain four-column table gets "fit" up to 8 rows and a minimum size from 9.
            if (truthy(b, "band") || (!monthly && header.size() > 4)) {
                copy = b;
                copy["fit"] = true;
            } else if (monthly) {
                copy = merge_months(b);
                copy["min_size"] = 12;
            } else if (rows > 8) {
                copy = b;
                copy["min_size"] = 12;
            } else {
                copy = b;
                copy["fit"] = true;
            }
            out.push_back(std::move(copy));
            continue;
        }
        out.push_back(b);
    }
    return out;
}

}  // namespace corvane::products::malaria::document
