#pragma once
// A set kept as one sorted vector: the members in ascending order, each
// once, as std::set keeps them, without a node per member. For the many
// small sets a report model holds (the facilities of one month, of one
// antigen), filled mostly in ascending order: a member that sorts after
// the last is appended, any other moves the members after it.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace corvane::base {

template <class T, class Less = std::less<>>
class FlatSet {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;
    using iterator = const_iterator;

    FlatSet() = default;

    // Adds a member not held; returns where it stands and whether it was added.
    template <class K>
    std::pair<const_iterator, bool> insert(K&& member) {
        if (members_.capacity() == 0) members_.reserve(kFirstRoom);
        if (members_.empty() || Less{}(members_.back(), member)) {
            members_.emplace_back(std::forward<K>(member));
            return {members_.end() - 1, true};
        }
        auto at = std::lower_bound(members_.begin(), members_.end(), member, Less{});
        if (at != members_.end() && !Less{}(member, *at)) return {at, false};
        at = members_.emplace(at, std::forward<K>(member));
        return {at, true};
    }

    template <class K>
    const_iterator find(const K& member) const {
        const auto at = std::lower_bound(members_.begin(), members_.end(), member, Less{});
        return at != members_.end() && !Less{}(member, *at) ? at : members_.end();
    }
    template <class K>
    bool contains(const K& member) const {
        return find(member) != members_.end();
    }
    template <class K>
    std::size_t count(const K& member) const {
        return contains(member) ? 1 : 0;
    }

    std::size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }
    void clear() { members_.clear(); }
    const_iterator begin() const { return members_.begin(); }
    const_iterator end() const { return members_.end(); }

    bool operator==(const FlatSet& other) const { return members_ == other.members_; }

private:
    // The room the first member makes: most sets hold a handful.
    static constexpr std::size_t kFirstRoom = 8;
    std::vector<T> members_;  // ascending, each once
};

}  // namespace corvane::base
