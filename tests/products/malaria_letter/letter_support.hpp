#pragma once
// Small helpers of the letter's tests.
#include <string>
#include <vector>

#include "core/i18n.hpp"
#include "products/malaria/document.hpp"

namespace corvane::testing::malaria_letter {

namespace doc = corvane::products::malaria::document;

// Puts the run back to English and the name lists uncapped when it goes.
struct English {
    ~English() {
        corvane::core::i18n::set_lang("en");
        doc::name_cap().reset();
    }
};

// The texts of one column of a table block.
inline std::vector<std::string> column(const doc::Block& table, std::size_t c) {
    std::vector<std::string> out;
    for (const auto& row : table["rows"]) out.push_back(row[c]["text"]);
    return out;
}

// The last table block the letter recorded, or null.
inline const doc::Block* last_table(const doc::Letter& l) {
    for (auto it = l.w.blocks.rbegin(); it != l.w.blocks.rend(); ++it)
        if ((*it)["kind"] == "table") return &*it;
    return nullptr;
}

}  // namespace corvane::testing::malaria_letter
