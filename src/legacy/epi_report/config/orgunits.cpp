// The EPI configuration's look-ups on the shipped org-unit tree: districts,
// health areas, expected facilities, the non-vaccinating list and facility
// ownership.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include <unicode/uchar.h>

#include "base/error.hpp"
#include "base/file_time.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/json_write.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/config/config.hpp"

namespace corvane::legacy::epi_report::epi_config {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The region's org-unit tree, looked for in the METADATA folder; the old district list is looked
// for in HERE instead.
constexpr std::string_view TREE_FILE = "orgunit_tree_LM.json";
constexpr std::string_view OLD_DISTRICT_LIST = "orgunits_2026.json";
// Units visited on a walk up the parents, the starting one included. A facility under an area
// under a district needs three. The limit also ends a walk whose parents form a loop.
constexpr int WALK_LIMIT = 6;

// ---------------------------------------------------------------------------
// Parsed files, kept while a file's path, size and modification time stay
// the same: the look-ups behave as if they read the file at every call, and
// an edit is seen at the next one (modified_time_ns keeps the fractions of a
// second that Windows' last_write_time drops).

struct Stamp {
    std::uintmax_t size = 0;
    std::int64_t mtime = 0;
    bool operator==(const Stamp&) const = default;
};

// None when the size or the time cannot be had. FileMemo::get then leaves its kept value aside and
// lets the read itself report the failure.
std::optional<Stamp> stamp_of(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    const auto mtime = base::modified_time_ns(file);
    if (!mtime) return std::nullopt;
    return Stamp{size, *mtime};
}

// Keeps one value per path. A new stamp overwrites the entry, while callers that still hold the
// old shared_ptr keep their value unchanged. The lock guards the map alone.
template <class T>
class FileMemo {
public:
    // The value `parse` makes of the file's bytes; a failure (of the read or
    // of `parse`) throws and keeps nothing.
    template <class Parse>
    std::shared_ptr<const T> get(const fs::path& file, Parse parse) {
        const auto before = stamp_of(file);
        if (before) {
            std::lock_guard guard(lock_);
            auto found = held_.find(file);
            if (found != held_.end() && found->second.first == *before) return found->second.second;
        }
        // Runs outside the lock, so a slow parse does not hold up look-ups of other files. Two
        // threads that miss together both parse, and each gets the value it made itself.
        auto value = std::make_shared<const T>(parse(base::read_file(file)));
        // A file changed while it was read is read again next time.
        if (before && stamp_of(file) == before) {
            std::lock_guard guard(lock_);
            held_[file] = {*before, value};
        }
        // A value read while the file was changing is still returned; it is only not remembered.
        return value;
    }

private:
    std::mutex lock_;
    std::map<fs::path, std::pair<Stamp, std::shared_ptr<const T>>> held_;
};

Json parse_utf8_json(const std::string& bytes, const fs::path& file) {
    const std::string name = base::path_text(file.filename());
    if (!base::is_valid_utf8(bytes)) throw base::ValueError(name + ": not UTF-8 text");
    return base::parse_json(bytes, name);
}

// ---------------------------------------------------------------------------
// The tree, read once per state of its file into plain records.

struct Unit {
    std::optional<std::string> id;
    // Tells a missing name from one that is not text: closed_or_deleted accepts the first and
    // refuses the second.
    bool has_name = false;
    std::optional<std::string> name;  // when the name is text
    std::string name_as_text;         // the name converted to text ("" when absent)
    std::optional<double> level;      // only a JSON number is a level
    // None when the parent is missing, is not an object, or has a missing or null "id". An upward
    // walk ends at such a unit.
    std::optional<std::string> parent;
};

// Units stay in file order, and by_id holds positions in `units`, so reordering or removing units
// after parsing would send ids to the wrong unit.
struct Tree {
    std::vector<Unit> units;
    std::unordered_map<std::string, std::size_t> by_id;  // a later unit replaces an earlier one
    bool every_unit_has_id = true;
};

// A top level or a unit of the wrong shape refuses the whole file, whereas a missing field only
// leaves its member unset. Each look-up decides later which fields it cannot do without.
Tree parse_tree(const std::string& bytes, const fs::path& file) {
    const Json doc = parse_utf8_json(bytes, file);
    const std::string name = base::path_text(file.filename());
    if (!doc.is_array()) throw base::ValueError(name + ": the top level is not an array");
    Tree tree;
    tree.units.reserve(doc.size());
    for (const auto& item : doc) {
        if (!item.is_object()) throw base::ValueError(name + ": a unit that is not an object");
        Unit u;
        if (auto it = item.find("id"); it != item.end()) u.id = it->is_string() ? it->get<std::string>() : base::value_text(*it);
        if (auto it = item.find("name"); it != item.end()) {
            u.has_name = true;
            if (it->is_string()) u.name = it->get<std::string>();
            u.name_as_text = base::value_text(*it);
        }
        if (auto it = item.find("level"); it != item.end() && it->is_number()) u.level = it->get<double>();
        if (auto it = item.find("parent"); it != item.end() && it->is_object()) {
            if (auto pid = it->find("id"); pid != it->end() && !pid->is_null())
                u.parent = pid->is_string() ? pid->get<std::string>() : base::value_text(*pid);
        }
        // The size before push_back is the position this unit is about to take, 0 for the first.
        // With a repeated id both units stay in `units`, but by_id leads to the later one.
        if (u.id)
            tree.by_id[*u.id] = tree.units.size();
        else
            tree.every_unit_has_id = false;
        tree.units.push_back(std::move(u));
    }
    return tree;
}

// Callers must hold the returned pointer for as long as they use a Unit taken from it, since an
// edit of the file makes the memo drop its own hold on the old tree.
std::shared_ptr<const Tree> read_tree() {
    static FileMemo<Tree> memo;
    const fs::path file = folders().METADATA / TREE_FILE;
    return memo.get(file, [&](const std::string& bytes) { return parse_tree(bytes, file); });
}

[[noreturn]] void missing_member(std::string_view what) {
    throw base::ValueError(std::string(TREE_FILE) + ": " + std::string(what));
}

// A tree whose every unit can be indexed by its "id".
std::shared_ptr<const Tree> read_indexed_tree() {
    auto tree = read_tree();
    // One unit without an id fails the look-up even when it lies in another district. In return,
    // callers may dereference a unit's id unchecked.
    if (!tree->every_unit_has_id) missing_member("a unit without \"id\"");
    return tree;
}

// Compared exactly: 3 and 3.0 are both level 3, and a unit without a level matches none.
bool has_level(const Unit& u, int level) { return u.level && *u.level == level; }

// Erases the matches and puts nothing in their place. The search resumes at the same position
// because the rest of the text has moved there. `what` must not be empty, or the loop would not
// end.
std::string replace_all(std::string text, std::string_view what) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

std::string district_display(std::string_view name) { return base::strip(replace_all(std::string(name), "District ")); }

// The form in which district names are compared: "District Mbanga", "Mbanga" and "MBANGA" all
// become "mbanga". The "District " prefix itself is matched in that exact case.
std::string wanted_district(std::string_view district_name) { return base::casefold(district_display(district_name)); }

// The markers count only with their brackets and in this case: "Old Town (Closed)" is out, "Closed
// Valley" is in. Callers test for level 5 first, so a name that is not text raises the error only
// on a facility.
bool closed_or_deleted(const Unit& u) {
    if (u.has_name && !u.name) missing_member("a facility name that is not text");
    const std::string& n = u.name_as_text;
    return n.find("(Closed)") != std::string::npos || n.find("(del)") != std::string::npos;
}

// The district above a unit (the unit itself when it is one): the first
// level-3 unit met within WALK_LIMIT units, "District " taken out, trimmed.
std::optional<std::string> district_of(const Tree& tree, const std::string& unit_id) {
    // For a level-5 facility whose parent is a level-4 area under a level-3 unit, the third step
    // returns the district. An id the tree does not know, a missing parent or reaching the limit
    // gives none.
    std::optional<std::string> current = unit_id;
    for (int steps = 0; current && steps < WALK_LIMIT; ++steps) {
        auto found = tree.by_id.find(*current);
        if (found == tree.by_id.end()) break;
        const Unit& u = tree.units[found->second];
        if (has_level(u, 3)) {
            if (!u.has_name) missing_member("a district without \"name\"");
            return district_display(u.name_as_text);
        }
        current = u.parent;
    }
    return std::nullopt;
}

// `wanted` must come from wanted_district, and `u` must have an id. An empty district is refused,
// so an empty `wanted` matches no unit; a caller for whom empty means any district must test for
// that first, as facilities_of_area does.
bool in_district(const Tree& tree, const Unit& u, const std::string& wanted) {
    const auto district = district_of(tree, *u.id);
    return district && !district->empty() && base::casefold(*district) == wanted;
}

// ---------------------------------------------------------------------------
// The non-vaccinating list.

std::optional<Json> read_list(const fs::path& file) {
    static FileMemo<Json> memo;
    try {
        return *memo.get(file, [&](const std::string& bytes) {
            // Windows editors save a mark in front; the list is read all the same.
            const std::string text(base::strip_bom(bytes));
            return parse_utf8_json(text, file);
        });
    } catch (const std::system_error&) {
    } catch (const base::ValueError&) {
    }
    // A read or parse that fails with either error counts as no list, which lets non_vaccinating
    // go on to its next candidate.
    return std::nullopt;
}

// Letters of any script, plus characters with a numeric type, so "²" and "½" pass as well as 0 to
// 9. Spaces, hyphens and apostrophes do not.
bool is_alnum(char32_t c) {
    const auto category = U_GET_GC_MASK(static_cast<UChar32>(c));
    if ((category & U_GC_L_MASK) != 0) return true;
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// ---------------------------------------------------------------------------
// Ownership.

const base::Regex& confessional_pattern() {
    // Network names are escaped so that their punctuation is literal, and bounded so that a short
    // one does not match inside a longer word. The fixed stems have no bounds: "cathol" is meant
    // to meet "Catholic" and "Catholique" alike.
    static const base::Regex re = [] {
        std::string alternatives = "baptist|cathol|presbyt|mission";
        for (auto network : CONFESSIONAL_NETWORKS) alternatives += "|\\b" + base::regex_escape(network) + "\\b";
        alternatives += "|islamic|adventist|church|sacred|christ|apostolic|redeemed|salvation";
        return base::Regex(alternatives, base::Regex::IGNORECASE);
    }();
    return re;
}

const base::Regex& private_pattern() {
    // The bounds around "care" let "Hope Care Centre" match but not "Medicare".
    static const base::Regex re(
        "clinic|polyclinic|private|surgery|foundation|nursing home|medical cent|health care|healthcare|"
        "\\bcare\\b|specialist",
        base::Regex::IGNORECASE);
    return re;
}

}  // namespace

// ---------------------------------------------------------------------------

UidMap orgunits() {
    // When the old district list exists it replaces the tree entirely. Its names are used as
    // written: no REGION entry is added and no "District " is taken out.
    const Folders f = folders();
    const fs::path old_list = f.HERE / OLD_DISTRICT_LIST;
    if (fs::exists(old_list)) {
        static FileMemo<UidMap> memo;
        return *memo.get(old_list, [&](const std::string& bytes) {
            const Json doc = parse_utf8_json(bytes, old_list);
            if (!doc.is_object()) throw base::ValueError(std::string(OLD_DISTRICT_LIST) + ": not an object");
            UidMap out;
            for (const auto& [name, uid] : doc.items())
                out.set(name, uid.is_string() ? uid.get<std::string>() : base::value_text(uid));
            return out;
        });
    }
    // REGION shares the map with the districts, so code that wants districts alone goes through
    // districts(). A level-3 unit lacking a name or an id refuses the whole map.
    UidMap out;
    out.set("REGION", std::string(REGION_ID));
    const auto tree = read_tree();
    for (const Unit& u : tree->units) {
        if (!has_level(u, 3)) continue;
        if (!u.has_name || !u.id) missing_member("a district without \"name\" or \"id\"");
        out.set(district_display(u.name_as_text), *u.id);
    }
    return out;
}

UidMap districts() {
    UidMap out;
    for (const auto& [name, uid] : orgunits())
        if (name != "REGION") out.set(name, uid);
    return out;
}

// Takes the district's id, not its name, and compares it with the direct parent only. It does not
// use the id index, so a unit without an id elsewhere in the tree does no harm. An unknown id
// gives an empty map.
UidMap health_areas_of(std::string_view district_id) {
    const auto tree = read_tree();
    UidMap out;
    for (const Unit& u : tree->units) {
        if (!has_level(u, 4) || !u.parent || *u.parent != district_id) continue;
        if (!u.has_name || !u.id) missing_member("a health area without \"name\" or \"id\"");
        std::string name = u.name_as_text;
        if (auto at = name.find("AS "); at != std::string::npos) name.erase(at, 3);
        out.set(base::strip(name), *u.id);
    }
    return out;
}

// Reduces a name to what its spellings share: "AS Bona-Beri 2" loses "AS ", is lowercased and
// keeps letters and numbers, giving "bonaberi2". The prefix has to go before the filter, since
// without its space it could not be told from the start of a name like "Assok".
std::string key_name(std::optional<std::string_view> text) {
    std::string trimmed = base::strip(text.value_or(""));
    if (trimmed.size() >= 3 && (trimmed[0] == 'A' || trimmed[0] == 'a') && (trimmed[1] == 'S' || trimmed[1] == 's') &&
        trimmed[2] == ' ')
        trimmed.erase(0, 3);
    std::string out;
    for (char32_t c : base::to_u32(base::to_lower(trimmed)))
        if (is_alnum(c)) base::append_utf8(out, c);
    return out;
}

// Areas are matched by key_name, and the district tells areas of the same name apart; with an
// empty district name their counts add up. The non-vaccinating list is not applied here, unlike in
// facilities_of.
int facilities_of_area(std::string_view area_name, std::string_view district_name) {
    const auto tree = read_indexed_tree();
    const std::string wanted = key_name(area_name);
    const std::string district = wanted_district(district_name);
    int count = 0;
    for (const Unit& u : tree->units) {
        if (!has_level(u, 5) || closed_or_deleted(u) || !u.parent) continue;
        auto parent = tree->by_id.find(*u.parent);
        if (parent == tree->by_id.end()) continue;
        const Unit& area = tree->units[parent->second];
        if (key_name(area.name_as_text) != wanted) continue;
        if (!district.empty() && !in_district(*tree, area, district)) continue;
        ++count;
    }
    return count;
}

// Gives the first match in tree order. The facility's name must agree in full apart from case and
// outer spaces, and its direct parent must be a level-4 unit of the district. Closed facilities
// are not skipped.
std::optional<std::string> area_of_facility(std::string_view facility_name, std::string_view district_name) {
    const auto tree = read_indexed_tree();
    const std::string wanted = base::casefold(base::strip(facility_name));
    const std::string district = wanted_district(district_name);
    for (const Unit& u : tree->units) {
        if (!has_level(u, 5) || !u.parent || base::casefold(base::strip(u.name_as_text)) != wanted) continue;
        auto parent = tree->by_id.find(*u.parent);
        if (parent == tree->by_id.end()) continue;
        const Unit& area = tree->units[parent->second];
        if (!has_level(area, 4) || !in_district(*tree, area, district)) continue;
        std::string name = area.name_as_text;
        if (auto at = name.find("AS "); at != std::string::npos) name.erase(at, 3);
        return base::strip(name);
    }
    return std::nullopt;
}

// Look-ups in the non-vaccinating set must use this form, because the set is filled with stripped,
// casefolded names.
std::string folded_name(std::string_view name) { return base::casefold(base::strip(name)); }

std::set<std::string> non_vaccinating() {
    const Folders f = folders();
    // The first file that can be read wins, even if it holds no names: an empty list there means
    // no exclusions, and the seed is not consulted.
    std::optional<Json> doc;
    for (const fs::path* candidate : {&f.NON_VACCINATING_FILE, &f.NON_VACCINATING_SEED})
        if ((doc = read_list(*candidate))) break;
    std::set<std::string> out;
    if (!doc || doc->is_null()) return out;
    if (doc->is_object()) {
        auto it = doc->find("facilities");
        // The conditional makes a copy before the assignment, so the element survives the object
        // it was found in.
        doc = it == doc->end() ? Json::array() : *it;
    }
    if (!doc->is_array()) return out;
    for (const auto& entry : *doc) {
        const std::string name = base::strip(entry.is_string() ? entry.get<std::string>() : base::value_text(entry));
        // A blank entry kept in the set would exclude facilities that have no name.
        if (!name.empty()) out.insert(base::casefold(name));
    }
    return out;
}

namespace {

// Calls `take` for every expected facility of a district, in tree order.
template <class Take>
void each_expected_facility(std::string_view district_name, Take take) {
    // The tree and the set are fetched once, before the loop. The district test comes last, so the
    // walk up the parents is made only for units that passed the other tests.
    const auto tree = read_indexed_tree();
    const std::string wanted = wanted_district(district_name);
    const std::set<std::string> excluded = non_vaccinating();
    for (const Unit& u : tree->units) {
        if (!has_level(u, 5) || closed_or_deleted(u)) continue;
        if (excluded.count(folded_name(u.name_as_text)) != 0) continue;
        if (in_district(*tree, u, wanted)) take(u);
    }
}

}  // namespace

// Counts units, not names: two facilities of one name in a district count twice here and appear
// once in facility_names_of.
int facilities_of(std::string_view district_name) {
    int count = 0;
    each_expected_facility(district_name, [&](const Unit&) { ++count; });
    return count;
}

std::vector<std::string> facility_names_of(std::string_view district_name) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    each_expected_facility(district_name, [&](const Unit& u) {
        std::string name = base::strip(u.name_as_text);
        if (seen.insert(name).second) names.push_back(std::move(name));
    });
    return by_folded_name(std::move(names));
}

base::OrderedMap<std::vector<std::string>> facility_names_by_district() {
    // One pass over the tree for the region, rather than one per district.
    const auto tree = read_indexed_tree();
    const std::set<std::string> excluded = non_vaccinating();
    std::unordered_map<std::string, std::vector<std::string>> by_district;  // folded district -> names
    std::set<std::pair<std::string, std::string>> seen;
    for (const Unit& u : tree->units) {
        if (!has_level(u, 5) || closed_or_deleted(u) || !u.id) continue;
        const auto district = district_of(*tree, *u.id);
        if (!district || district->empty()) continue;
        if (excluded.count(folded_name(u.name_as_text)) != 0) continue;
        // Folded to the same form as wanted_district gives, which is how the loop over districts()
        // finds the list again.
        std::string folded = base::casefold(*district);
        std::string name = base::strip(u.name_as_text);
        if (seen.emplace(folded, name).second) by_district[folded].push_back(std::move(name));
    }
    base::OrderedMap<std::vector<std::string>> out;
    // districts() decides which districts appear. One without expected facilities gets an empty
    // list, and names gathered under a district it does not hold are left out.
    for (const auto& [district, uid] : districts()) {
        auto found = by_district.find(wanted_district(district));
        out.set(district, found == by_district.end() ? std::vector<std::string>{} : by_folded_name(found->second));
    }
    return out;
}

// Names that fold alike, such as "Alpha" and "ALPHA", keep the order they came in, which is why
// the sort is stable.
std::vector<std::string> by_folded_name(std::vector<std::string> names) {
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    // std::move is only a cast at this point: the key is computed before the pair takes over the
    // text, whichever argument is evaluated first.
    for (auto& n : names) keyed.emplace_back(base::casefold(n), std::move(n));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    out.reserve(keyed.size());
    for (auto& [key, name] : keyed) out.push_back(std::move(name));
    return out;
}

// The order of the tests settles names that fit both patterns: "Catholic Clinic" is confessional
// because that pattern is tried first. What matches neither is public.
std::string facility_ownership(std::optional<std::string_view> name) {
    const std::string_view text = name.value_or("");
    if (confessional_pattern().contains(text)) return "confessional";
    if (private_pattern().contains(text)) return "private";
    return "public";
}

base::OrderedMap<std::vector<std::string>> facilities_by_ownership(std::string_view district_name) {
    const auto tree = read_indexed_tree();
    const std::string wanted = wanted_district(district_name);
    // All three keys exist from the start, so an empty group is still present and the result of
    // find can be used unchecked. They must stay in step with the strings facility_ownership
    // returns.
    base::OrderedMap<std::vector<std::string>> out{{"public", {}}, {"private", {}}, {"confessional", {}}};
    for (const Unit& u : tree->units) {
        if (!has_level(u, 5) || closed_or_deleted(u)) continue;
        if (!in_district(*tree, u, wanted)) continue;
        out.find(facility_ownership(u.name_as_text))->push_back(u.name_as_text);
    }
    return out;
}

// One pass gathers for all districts what the free functions of the same names work out for one.
// The object keeps what it read, so later edits of the files do not reach it.
TreeFacilities::TreeFacilities() {
    const auto tree = read_indexed_tree();
    const std::set<std::string> excluded = non_vaccinating();
    for (const Unit& u : tree->units) {
        if (!has_level(u, 5) || closed_or_deleted(u) || !u.id) continue;
        const auto district = district_of(*tree, *u.id);
        if (!district || district->empty()) continue;
        District& held = by_district_[base::casefold(*district)];
        held.by_ownership.find(facility_ownership(u.name_as_text))->push_back(u.name_as_text);
        // The ownership lists include the non-vaccinating facilities and `expected` does not, so
        // the lists can hold more names than the count.
        if (excluded.count(folded_name(u.name_as_text)) == 0) ++held.expected;
    }
}

int TreeFacilities::facilities_of(std::string_view district_name) const {
    const auto found = by_district_.find(wanted_district(district_name));
    return found == by_district_.end() ? 0 : found->second.expected;
}

// An unknown district gets the lists of a fresh District, so the caller sees the same type of
// result either way.
base::OrderedMap<std::vector<std::string>> TreeFacilities::facilities_by_ownership(std::string_view district_name) const {
    const auto found = by_district_.find(wanted_district(district_name));
    return found == by_district_.end() ? District{}.by_ownership : found->second.by_ownership;
}

}  // namespace corvane::legacy::epi_report::epi_config
