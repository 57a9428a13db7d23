#include "legacy/halvern/read/value_keys.hpp"

#include <string>

namespace corvane::legacy::halvern {

bool CountedKeys::first(const ValueKey& key) {
    const Ids ids{id_of(0, key.element), id_of(1, key.period), id_of(2, key.org_unit), id_of(3, key.category),
                  id_of(4, key.attribute)};
    return counted_.insert(ids).second;
}

std::size_t CountedKeys::IdsHash::operator()(const Ids& ids) const {
    std::uint64_t seed = 0;
    for (const std::uint32_t id : ids) seed = (seed ^ id) * 0x9e3779b97f4a7c15ULL + (seed >> 29);
    return static_cast<std::size_t>(seed ^ (seed >> 32));
}

std::uint32_t CountedKeys::id_of(std::size_t part, std::string_view text) {
    base::TextMap<std::uint32_t>& texts = texts_[part];
    if (const auto held = texts.find(text); held != texts.end()) return held->second;
    const auto next = static_cast<std::uint32_t>(texts.size());
    texts.emplace(std::string(text), next);
    return next;
}

}  // namespace corvane::legacy::halvern
