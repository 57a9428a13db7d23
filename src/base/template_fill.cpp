/*
 * Walks the template once from left to right, copying bytes to the output and, at each '_',
 * looking for the longest listed token that begins there. The stretches between replacements are
 * also kept as views into the template, and a second pass searches them for the listed tokens
 * before the text is returned.
 */
#include "base/template_fill.hpp"

#include <stdexcept>

#include "base/text_forms.hpp"

namespace corvane::base {

std::string fill(std::string_view template_text, const Tokens& tokens) {
    std::string out;
    out.reserve(template_text.size());
    // The template's own text that stayed, pieces kept apart so that no token
    // can form across an inserted value.
    std::vector<std::string_view> kept;
    std::size_t literal_start = 0;
    std::size_t i = 0;
    while (i < template_text.size()) {
        const Tokens::value_type* hit = nullptr;
        if (template_text[i] == '_') {
            for (const auto& token : tokens) {
                if (!token.first.empty() && template_text.compare(i, token.first.size(), token.first) == 0) {
                    // The strict comparison lets the earlier of two equal tokens win; with __A and
                    // __A__ both listed, the text __A__ takes the longer.
                    if (!hit || token.first.size() > hit->first.size()) hit = &token;
                }
            }
        }
        if (hit) {
            kept.push_back(template_text.substr(literal_start, i - literal_start));
            out += hit->second;
            i += hit->first.size();
            literal_start = i;
        } else {
            out += template_text[i];
            ++i;
        }
    }
    kept.push_back(template_text.substr(literal_start));
    std::vector<std::string> left;
    for (const auto& token : tokens) {
        for (auto piece : kept) {
            // Only a '_' starts a lookup above, so a listed token such as @X@ is not replaced and
            // is reported here.
            if (piece.find(token.first) != std::string_view::npos) {
                left.push_back(token.first);
                break;
            }
        }
    }
    if (!left.empty()) {
        std::string shown = "[";
        for (std::size_t k = 0; k < left.size(); ++k) shown += (k ? ", " : "") + quote_text(left[k]);
        throw std::logic_error("template left unsubstituted tokens: " + shown + "]");
    }
    return out;
}

}  // namespace corvane::base
