/*
 * Sums months of indicator documents into one document per unit file. Each month is first cut down
 * to a DocFields, by read_document() straight from the text or by fields_of() from a parsed value,
 * and both feed the same Merger. Merger::add() takes them in month order and keeps running sums
 * per entry; merged() then rounds, sorts and builds the result, or throws the first fault that
 * add() kept. main() uses a fresh Merger for each unit name, so no sums pass from one unit to the
 * next, and its writes lie between open_document_set() and close_document_set().
 */
#include "legacy/halvern/read/aggregate_periods.hpp"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/json_write.hpp"
#include "base/text_forms.hpp"
#include "base/text_hash.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/tree_files.hpp"

namespace corvane::legacy::halvern::aggregate_periods {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Running sums of one entry key across the months, unrounded until merged() writes them.
// add_values() relies on `parts` being sorted with each name once, and keeps it so.
struct Accumulator {
    std::string element, element_id, category;
    double total = 0.0;
    std::vector<std::pair<std::string, double>> parts;  // in code-point order of the names
};

using Values = std::vector<std::pair<std::string_view, double>>;

// Adds a month's breakdown values (names in order, each once) to the sums.
// Most months name the same units as the ones before: those are added in
// place; any other month's names are merged in.
void add_values(std::vector<std::pair<std::string, double>>& sums, const Values& values) {
    // Walks the leading names both lists share. With sums A=1, B=2, D=4 and values A=10, C=5, D=1,
    // only A matches here and becomes 11; B, C and D are left to the merge below, which gives
    // A=11, B=2, C=5, D=5.
    std::size_t same = 0;
    while (same < sums.size() && same < values.size() && sums[same].first == values[same].first) {
        sums[same].second += values[same].second;
        ++same;
    }
    // Every value has found its place, so sums that name further units stay as they are and no new
    // list is built.
    if (same == values.size()) return;
    std::vector<std::pair<std::string, double>> merged;
    merged.reserve(sums.size() + values.size() - same);
    // The shared names already hold this month's values; they are moved over as they stand, and
    // both lists go on from `same` so that nothing is added twice.
    std::move(sums.begin(), sums.begin() + static_cast<std::ptrdiff_t>(same), std::back_inserter(merged));
    std::size_t i = same, j = same;
    while (i < sums.size() || j < values.size()) {
        // The end of a list is tested before its element is read, here and in the next branch.
        // Once one list has run out, the rest of the other is taken name by name.
        if (j == values.size() || (i < sums.size() && sums[i].first < values[j].first)) {
            merged.push_back(std::move(sums[i++]));
        } else if (i == sums.size() || values[j].first < sums[i].first) {
            // Starting from 0.0 turns a negative zero into a plain zero, as adding it to a fresh
            // sum would.
            merged.emplace_back(std::string(values[j].first), 0.0 + values[j].second);
            ++j;
        } else {
            // Neither name is less than the other, so they are equal and both lists move on.
            merged.push_back({std::move(sums[i].first), sums[i].second + values[j].second});
            ++i;
            ++j;
        }
    }
    sums = std::move(merged);
}

// What the merge takes of one entry of a monthly document: each member it
// reads, when present (of a repeated key, the last value).
struct EntryFields {
    bool object = true;  // false: the entry is not a map
    std::optional<Json> element, category, element_id, total;
    // Absent and of the wrong kind are kept apart because add_entry() gives each its own message;
    // nothing is thrown while the fields are being gathered.
    enum class Breakdown { absent, map, other } breakdown = Breakdown::absent;
    // The breakdown map's members, each key once (a repeated key's last
    // value, in its first place).
    std::vector<std::pair<std::string_view, Json>> parts;
};

// The same of one monthly document.
struct DocFields {
    bool object = true;
    enum class Indicators { absent, list, other } indicators = Indicators::absent;
    std::vector<EntryFields> entries;
    std::optional<Json> orgunit, level;
    // The cells its parse took as no number, as it lists them.
    std::vector<Json> no_numbers;
};

// A number of a document: JSON numbers, and true/false as 1 and 0.
double number_of(const Json& value, std::string_view what) {
    // Integers become doubles as well, so a whole number beyond 2^53 may lose its last digits.
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    throw base::ValueError(std::string(what) + " is not a number: " + value.dump());
}

// Returns a reference into `value`, which must outlive its use.
const std::string& text_of(const Json& value, std::string_view what) {
    if (!value.is_string()) throw base::ValueError(std::string(what) + " is not a text");
    return value.get_ref<const std::string&>();
}

double round2(double x) { return base::round_half_even(x, 2); }

// The sums of one unit file's documents, added in month order. The first
// fault of content is kept and told by merged(), so that a document that
// cannot be read, later in the months, is told first.
class Merger {
public:
    explicit Merger(std::string_view breakdown_key) : breakdown_key_(breakdown_key) {}

    void add(const DocFields& doc) {
        // A document that fails part way may already have added some of its entries. That does not
        // show, because merged() throws on a kept fault before it looks at the sums, and no later
        // document is added.
        if (fault_) return;
        try {
            add_document(doc);
        } catch (const base::ValueError& e) {
            fault_ = e.what();
        }
    }

    // Leaves the sums untouched. A kept fault comes first, then the case of no documents; a
    // missing orgunit or level is told only after these, and is asked of the first document alone.
    Json merged(std::string_view label) const {
        if (fault_) throw base::ValueError(*fault_);
        if (documents_ == 0) throw base::ValueError("no document to merge");
        const auto first = [](const std::optional<Json>& v, const char* key) -> const Json& {
            if (!v) throw base::ValueError(std::string("the first document without \"") + key + "\"");
            return *v;
        };
        std::vector<Json> entries;
        entries.reserve(accumulators_.size());
        const std::string reporting = breakdown_key_ == "facilities" ? "facilities_reporting" : "districts_reporting";
        for (const Accumulator& acc : accumulators_) {
            // Names unique and sorted: appended as they come.
            Json map = Json::object();
            // In nlohmann's ordered_json an object is a vector of pairs, and its usual insertion
            // searches the earlier keys each time. Appending directly skips that search, which is
            // right only because the names in `parts` are unique.
            auto& members = map.get_ref<Json::object_t&>();
            members.reserve(acc.parts.size());
            for (const auto& [name, v] : acc.parts) members.emplace_back(name, round2(v));
            Json e = Json::object();
            e["element"] = acc.element;
            e["category"] = acc.category;
            e["data_period"] = std::string(label);
            // Rounded once, after the last month: 0.004 and 0.004 give 0.008 and so 0.01, where
            // rounding each month first would give 0.
            e["total"] = round2(acc.total);
            e[breakdown_key_] = std::move(map);
            if (!acc.element_id.empty()) e["element_id"] = acc.element_id;
            // Counts the units named in at least one month, each once however many months name it,
            // including those whose sum is zero.
            e[reporting] = acc.parts.size();
            entries.push_back(std::move(e));
        }
        // Entries alike in element and category but with different element ids compare as equal
        // here; the stable sort leaves them in the order the months first brought them.
        std::stable_sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
            const auto& ea = a["element"].get_ref<const std::string&>();
            const auto& eb = b["element"].get_ref<const std::string&>();
            if (ea != eb) return ea < eb;
            return a["category"].get_ref<const std::string&>() < b["category"].get_ref<const std::string&>();
        });

        Json merged = Json::object();
        merged["period"] = std::string(label);
        merged["orgunit"] = first(orgunit_, "orgunit");
        merged["level"] = first(level_, "level");
        merged["generated"] = local_stamp();
        // Counts the documents added for this unit, not the months asked for: a unit with a file
        // in two of a quarter's three months gets 2.
        merged["months_included"] = documents_;
        merged["indicator_count"] = entries.size();
        Json list = Json::array();
        for (Json& e : entries) list.push_back(std::move(e));
        merged["indicators"] = std::move(list);
        // The key is written only when there are cells to list, so a merge without them has no
        // such member.
        if (!no_numbers_.empty()) {
            Json cells = Json::array();
            for (const Json& cell : no_numbers_) cells.push_back(cell);
            merged[std::string(parse::NO_NUMBER_CELLS)] = std::move(cells);
        }
        return merged;
    }

private:
    // The document's kind is checked before its entries. The cells and the document count follow
    // only after every entry has gone in, and the first document counted gives orgunit and level,
    // even if they are absent there.
    void add_document(const DocFields& doc) {
        if (!doc.object) throw base::ValueError("a document is not an object");
        if (doc.indicators == DocFields::Indicators::absent)
            throw base::ValueError("a document without \"indicators\"");
        if (doc.indicators == DocFields::Indicators::other) throw base::ValueError("\"indicators\" is not a list");
        for (const EntryFields& entry : doc.entries) add_entry(entry);
        no_numbers_.insert(no_numbers_.end(), doc.no_numbers.begin(), doc.no_numbers.end());
        if (documents_++ == 0) {
            orgunit_ = doc.orgunit;
            level_ = doc.level;
        }
    }

    void add_entry(const EntryFields& entry) {
        // The check that the entry is a map sits in here, so such an entry is reported at the
        // first member asked for, before anything is added.
        const auto member = [&](const std::optional<Json>& v, std::string_view key) -> const Json& {
            if (!entry.object) throw base::ValueError("an entry is not an object");
            if (!v) throw base::ValueError("an entry without \"" + std::string(key) + "\"");
            return *v;
        };
        const std::string& element = text_of(member(entry.element, "element"), "an entry's element");
        const std::string& category = text_of(member(entry.category, "category"), "an entry's category");
        // An id that is absent or not a text counts as empty and is no fault; such entries share
        // one sum with those whose id is an empty text.
        std::string element_id;
        if (entry.element_id && entry.element_id->is_string()) element_id = entry.element_id->get<std::string>();
        const double total = number_of(member(entry.total, "total"), "an entry's total");
        if (entry.breakdown == EntryFields::Breakdown::absent)
            throw base::ValueError("an entry without \"" + breakdown_key_ + "\"");
        if (entry.breakdown == EntryFields::Breakdown::other)
            throw base::ValueError("an entry's \"" + breakdown_key_ + "\" is not a map");
        // The separator keeps the three texts apart: without it, element "ab" with id "c" and
        // element "a" with id "bc" would run together into one key.
        key_ = element + '\x1f' + element_id + '\x1f' + category;
        std::size_t a;
        if (auto it = index_.find(key_); it != index_.end()) {
            a = it->second;
        } else {
            // The index holds positions, not pointers, since push_back may move the accumulators.
            // For the same reason the reference below is taken only after a new one has been
            // appended.
            a = accumulators_.size();
            accumulators_.push_back({element, element_id, category, 0.0, {}});
            index_.emplace(key_, a);
        }
        Accumulator& acc = accumulators_[a];
        acc.total += total;
        values_.clear();
        for (const auto& [name, value] : entry.parts) values_.emplace_back(name, number_of(value, "a breakdown value"));
        const auto by_name = [](const auto& x, const auto& y) { return x.first < y.first; };
        // add_values() needs the names in order. The check spares a sort for maps already written
        // that way, and as names are unique here an unstable sort loses nothing.
        if (!std::is_sorted(values_.begin(), values_.end(), by_name)) std::sort(values_.begin(), values_.end(), by_name);
        add_values(acc.parts, values_);
    }

    std::string breakdown_key_;
    std::vector<Accumulator> accumulators_;
    base::TextMap<std::size_t> index_;
    std::string key_;
    // Scratch list reused from entry to entry. Its names are views into the document last added
    // and are stale once add() has returned, so the list is cleared before each filling; the sums
    // hold copies of their own.
    Values values_;
    std::size_t documents_ = 0;
    std::optional<Json> orgunit_, level_;
    std::vector<Json> no_numbers_;  // the months' cells no number, in month order
    std::optional<std::string> fault_;
};

// A member that is present but null comes back as a held null, not as nullopt. A null total is
// thus told as "not a number" rather than as missing, and a null orgunit is accepted.
std::optional<Json> member_of(const Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    return *it;
}

// The fields of a document already read whole.
DocFields fields_of(const Json& doc, std::string_view breakdown_key) {
    DocFields d;
    if (!doc.is_object()) {
        d.object = false;
        return d;
    }
    d.orgunit = member_of(doc, "orgunit");
    d.level = member_of(doc, "level");
    if (auto cells = doc.find(std::string(parse::NO_NUMBER_CELLS)); cells != doc.end() && cells->is_array())
        d.no_numbers.assign(cells->begin(), cells->end());
    auto indicators = doc.find("indicators");
    if (indicators == doc.end()) return d;
    if (!indicators->is_array()) {
        d.indicators = DocFields::Indicators::other;
        return d;
    }
    d.indicators = DocFields::Indicators::list;
    for (const Json& entry : *indicators) {
        EntryFields& e = d.entries.emplace_back();
        if (!entry.is_object()) {
            e.object = false;
            continue;
        }
        e.element = member_of(entry, "element");
        e.category = member_of(entry, "category");
        e.element_id = member_of(entry, "element_id");
        e.total = member_of(entry, "total");
        auto breakdown = entry.find(breakdown_key);
        if (breakdown == entry.end()) continue;
        if (!breakdown->is_object()) {
            e.breakdown = EntryFields::Breakdown::other;
            continue;
        }
        e.breakdown = EntryFields::Breakdown::map;
        // The names are views of the keys inside `doc`, which must outlive the returned fields;
        // the values are copied.
        for (auto it = breakdown->begin(); it != breakdown->end(); ++it) e.parts.emplace_back(it.key(), it.value());
    }
    return d;
}

// The members of a breakdown map, the cursor before it. This tool writes
// the keys in order, so a key after the last one is new; once one is not,
// every key is looked up, a repeated one's later value taking the earlier's
// place.
void read_parts(base::JsonCursor& cursor, std::vector<std::pair<std::string_view, Json>>& parts) {
    // Drops what an earlier map under the same repeated key left, so that the last map counts
    // whole.
    parts.clear();
    base::TextMap<std::size_t> index;
    cursor.enter();
    for (std::string_view key; cursor.next_key(key);) {
        Json value = cursor.value();
        if (index.empty() && (parts.empty() || parts.back().first < key)) {
            parts.emplace_back(key, std::move(value));
            continue;
        }
        // An empty index means that all keys so far came in order. For A, C, B, A the first two
        // are appended, B starts the index with A at 0 and C at 1 and lands at 2, and the second A
        // replaces the value at 0.
        if (index.empty())
            for (std::size_t i = 0; i < parts.size(); ++i) index.emplace(std::string(parts[i].first), i);
        const auto [at, added] = index.try_emplace(std::string(key), parts.size());
        if (added) parts.emplace_back(key, std::move(value));
        else parts[at->second].second = std::move(value);
    }
}

// The cursor stands before the entry and is left after it. Every branch must consume its key's
// value, wanted or not, or the next read would start in the wrong place. A repeated key overwrites
// the earlier value.
EntryFields read_entry(base::JsonCursor& cursor, std::string_view breakdown_key) {
    EntryFields e;
    if (cursor.next_kind() != '{') {
        e.object = false;
        cursor.value();
        return e;
    }
    cursor.enter();
    for (std::string_view key; cursor.next_key(key);) {
        if (key == breakdown_key) {
            if (cursor.next_kind() == '{') {
                e.breakdown = EntryFields::Breakdown::map;
                read_parts(cursor, e.parts);
            } else {
                e.breakdown = EntryFields::Breakdown::other;
                // A repeated breakdown key can follow a real map; its parts must not outlast the
                // value that replaces it.
                e.parts.clear();
                cursor.value();
            }
        } else if (key == "element") {
            e.element = cursor.value();
        } else if (key == "category") {
            e.category = cursor.value();
        } else if (key == "element_id") {
            e.element_id = cursor.value();
        } else if (key == "total") {
            e.total = cursor.value();
        } else {
            cursor.value();
        }
    }
    return e;
}

// The fields of a document read from its text, checked as a whole
// document is (parse_json_nan), without building the rest of it.
DocFields read_document(base::JsonCursor& cursor, std::string_view breakdown_key) {
    DocFields d;
    if (cursor.next_kind() != '{') {
        d.object = false;
        cursor.value();
        cursor.finish();
        return d;
    }
    cursor.enter();
    for (std::string_view key; cursor.next_key(key);) {
        if (key == "indicators") {
            // Of a repeated "indicators" key the last one counts, so entries of an earlier list
            // are dropped.
            d.entries.clear();
            if (cursor.next_kind() == '[') {
                d.indicators = DocFields::Indicators::list;
                cursor.enter();
                while (cursor.next_item()) d.entries.push_back(read_entry(cursor, breakdown_key));
            } else {
                d.indicators = DocFields::Indicators::other;
                cursor.value();
            }
        } else if (key == parse::NO_NUMBER_CELLS) {
            if (Json cells = cursor.value(); cells.is_array()) d.no_numbers.assign(cells.begin(), cells.end());
        } else if (key == "orgunit") {
            d.orgunit = cursor.value();
        } else if (key == "level") {
            d.level = cursor.value();
        } else {
            cursor.value();
        }
    }
    cursor.finish();
    return d;
}

}  // namespace

// Works on documents already in memory. The fields hold views into `docs`, which outlives each
// add().
Json merge_docs(const std::vector<Json>& docs, std::string_view label, std::string_view breakdown_key) {
    Merger merger(breakdown_key);
    for (const Json& doc : docs) merger.add(fields_of(doc, breakdown_key));
    return merger.merged(label);
}

void main(std::string_view label, const std::vector<std::string>& months, std::ostream& out) {
    const fs::path root = apppaths::ROOT();
    const fs::path out_folder = root / base::path_from(label) / "out";
    open_document_set(out_folder);
    std::set<std::string> names;
    // The merge is of this rule when every month it takes documents from is.
    bool of_this_rule = true;
    for (const std::string& m : months) {
        const fs::path month_out = root / base::path_from(m) / "out";
        const std::vector<fs::path> files = list_matching(month_out, "", ".json");
        // A month without documents has no say in the flag, as it adds nothing to the merge.
        if (!files.empty() && !document_set_of_this_rule(month_out)) of_this_rule = false;
        for (const fs::path& file : files) names.insert(file_name(file));
    }
    std::size_t written = 0;
    for (const std::string& name : names) {  // code-point order
        // Each month's document is read and taken in before the next is
        // read: only the sums are held.
        const std::string breakdown = name == "REGION.json" ? "districts" : "facilities";
        Merger merger(breakdown);
        std::size_t found = 0;
        for (const std::string& m : months) {
            const fs::path file = root / base::path_from(m) / "out" / base::path_from(name);
            std::error_code ec;
            // A unit need not have a file in every month; with the error code a missing one is
            // passed over instead of throwing.
            if (!fs::is_regular_file(file, ec)) continue;
            const std::string text = base::read_file(file);
            const std::string file_text = base::path_text(file);
            base::JsonCursor cursor(text, file_text);
            merger.add(read_document(cursor, breakdown));
            ++found;
        }
        // A listed name may be no regular file in any month, such as a folder ending in .json. It
        // is passed over, since merged() would throw with nothing added.
        if (found == 0) continue;
        Json merged;
        try {
            merged = merger.merged(label);
        } catch (const base::ValueError& e) {
            throw base::ValueError(name + " of " + std::string(label) + ": " + e.what());
        }
        base::write_file_replacing(out_folder / base::path_from(name), base::data_tree_json(merged));
        ++written;
    }
    // Reached only when every unit was merged and written; an exception on the way leaves the set
    // opened but not closed.
    close_document_set(out_folder, of_this_rule);
    out << label << ": merged " << months.size() << " months into " << written << " unit files -> "
        << base::path_text(out_folder) << "\n";
}

void main(std::string_view label, const std::vector<std::string>& months) {
    main(label, months, std::cout);
    std::cout.flush();
}

}  // namespace corvane::legacy::halvern::aggregate_periods
