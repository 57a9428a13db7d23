#include "legacy/halvern/read/value_keys.hpp"

namespace corvane::legacy::halvern {

namespace {

// A text's length as four bytes, so that joined texts are told apart
// whatever characters they hold.
void append_length(std::string& to, std::size_t size) {
    for (int shift = 0; shift < 32; shift += 8) to.push_back(static_cast<char>((size >> shift) & 0xff));
}

}  // namespace

CountedKeys::Line CountedKeys::line(std::string_view element, std::string_view category, std::string_view period) {
    joined_.clear();
    append_length(joined_, element.size());
    joined_.append(element);
    append_length(joined_, category.size());
    joined_.append(category).append(period);
    return id_of(0, joined_);
}

bool CountedKeys::first(Line line, std::string_view org_unit, std::string_view attribute) {
    return counted_.insert({line, id_of(1, org_unit), id_of(2, attribute)}).second;
}

std::size_t CountedKeys::IdsHash::operator()(const Ids& ids) const {
    // Not mixed: the keys of one org unit, met one after the other, land in
    // neighbouring buckets, which keeps a month's few hundred thousand
    // values in the cache as they are counted.
    const std::uint64_t unit_and_line = (std::uint64_t{ids[1]} << 32) | ids[0];
    return static_cast<std::size_t>(unit_and_line ^ (std::uint64_t{ids[2]} * 0x9e3779b97f4a7c15ULL));
}

std::uint32_t CountedKeys::id_of(std::size_t part, std::string_view text) {
    if (has_last_[part] && last_text_[part] == text) return last_id_[part];
    base::TextMap<std::uint32_t>& texts = texts_[part];
    std::uint32_t id;
    if (const auto held = texts.find(text); held != texts.end()) {
        id = held->second;
    } else {
        id = static_cast<std::uint32_t>(texts.size());
        texts.emplace(std::string(text), id);
    }
    last_text_[part].assign(text);
    last_id_[part] = id;
    has_last_[part] = true;
    return id;
}

}  // namespace corvane::legacy::halvern
