/*
 * Gives each combination name a small number in order of first use and keeps sets of those numbers
 * as sorted vectors. Lookups and merges rely on that order, so sets should be changed only through
 * insert_field and merge_fields. Ids depend on the order of first use, so field_names sorts by
 * text for a stable listing.
 */
#include "products/malaria/values.hpp"

#include <algorithm>
#include <deque>
#include <mutex>

#include "base/text_hash.hpp"

namespace corvane::products::malaria {

namespace {
struct Interner {
    std::mutex lock;
    std::deque<std::string> names;  // a deque never moves what it holds
    std::unordered_map<std::string_view, FieldId> ids;
};
Interner& interner() {
    static Interner i;
    return i;
}
}  // namespace

FieldId field_id(std::string_view name) {
    Interner& in = interner();
    std::lock_guard<std::mutex> guard(in.lock);
    auto it = in.ids.find(name);
    if (it != in.ids.end()) return it->second;
    in.names.emplace_back(name);
    const auto id = static_cast<FieldId>(in.names.size() - 1);
    // The key must view the stored copy, not `name`, whose text may be gone after the call.
    in.ids.emplace(in.names.back(), id);
    return id;
}

std::string_view field_name(FieldId id) {
    Interner& in = interner();
    std::lock_guard<std::mutex> guard(in.lock);
    // An id that was never given out throws std::out_of_range.
    return in.names.at(id);
}

void insert_field(FieldSet& set, FieldId id) {
    auto it = std::lower_bound(set.begin(), set.end(), id);
    if (it == set.end() || *it != id) set.insert(it, id);
}

FieldSet make_fields(std::initializer_list<std::string_view> names) {
    FieldSet out;
    for (auto n : names) insert_field(out, field_id(n));
    return out;
}

void merge_fields(FieldSet& into, const FieldSet& more) {
    // Most merges add nothing new (the same boxes month after month).
    if (more.empty() || std::includes(into.begin(), into.end(), more.begin(), more.end())) return;
    if (into.empty()) {
        into.assign(more.begin(), more.end());
        return;
    }
    // An index survives the reallocation that insert may cause. {1,4} with {2,4} becomes
    // {1,4,2,4}, then {1,2,4,4}, then {1,2,4}.
    const std::size_t middle = into.size();
    into.insert(into.end(), more.begin(), more.end());
    std::inplace_merge(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(middle), into.end());
    into.erase(std::unique(into.begin(), into.end()), into.end());
}

bool has_field(const FieldSet& set, FieldId id) { return std::binary_search(set.begin(), set.end(), id); }

std::vector<std::string> field_names(const FieldSet& set) {
    std::vector<std::string> out;
    for (FieldId id : set) out.emplace_back(field_name(id));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace corvane::products::malaria
