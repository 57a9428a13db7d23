/*
 * Merges the JSON documents that several month folders hold under the same file name into one
 * document in the label's own folder. main gathers the names found in the months' "out" folders,
 * parses each month's copy and hands the documents to merge_docs, which sums their entries by
 * element, element id and category. The sums build up unrounded in Accumulators and are rounded
 * once, when the output entries are made. The small readers before merge_docs turn a missing key
 * or a wrong type into base::ValueError; main adds the file name to it and stops, and the files
 * written before that stay.
 */
#include "legacy/halvern/aggregate_periods.hpp"

#include <algorithm>
#include <iostream>
#include <set>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/ordered_map.hpp"
#include "base/pyjson.hpp"
#include "base/pytext.hpp"
#include "legacy/halvern/apppaths.hpp"
#include "legacy/halvern/tree_files.hpp"

namespace corvane::legacy::halvern::aggregate_periods {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The running sums of one output entry. `parts` holds one sum per name of the breakdown, and
// `total` is summed from the entries' own totals, not from the parts.
struct Accumulator {
    std::string element, element_id, category;
    double total = 0.0;
    base::OrderedMap<double> parts;
};

// The reference returned points into `object`, so the document must outlive it. `what` is used for
// the error text alone.
const Json& member(const Json& object, std::string_view key, std::string_view what) {
    if (!object.is_object()) throw base::ValueError(std::string(what) + " is not an object");
    auto it = object.find(key);
    if (it == object.end()) throw base::ValueError(std::string(what) + " without \"" + std::string(key) + "\"");
    return *it;
}

// A number of a document: JSON numbers, and true/false as 1 and 0.
double number_of(const Json& value, std::string_view what) {
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    throw base::ValueError(std::string(what) + " is not a number: " + value.dump());
}

// Returns a reference into the document, not a copy; merge_docs relies on its input documents
// staying in place while it reads.
const std::string& text_of(const Json& value, std::string_view what) {
    if (!value.is_string()) throw base::ValueError(std::string(what) + " is not a text");
    return value.get_ref<const std::string&>();
}

// Ties go to the even digit: 0.125 becomes 0.12, not 0.13.
double round2(double x) { return base::round_half_even(x, 2); }

}  // namespace

// Entries need not stand in the same order, or be present, in each document: they meet through a
// key, and one found in a single document passes through with its own figures. An empty list is
// refused, because the head of the result is taken from the first document.
Json merge_docs(const std::vector<Json>& docs, std::string_view label, std::string_view breakdown_key) {
    if (docs.empty()) throw base::ValueError("no document to merge");
    std::vector<Accumulator> accumulators;
    // Maps a key to a position in `accumulators`. Positions stay right when the vector grows,
    // where pointers or references would not.
    base::TextMap<std::size_t> index;
    std::string key;
    for (const Json& doc : docs) {
        const Json& indicators = member(doc, "indicators", "a document");
        if (!indicators.is_array()) throw base::ValueError("\"indicators\" is not a list");
        for (const Json& entry : indicators) {
            const std::string& element = text_of(member(entry, "element", "an entry"), "an entry's element");
            const std::string& category = text_of(member(entry, "category", "an entry"), "an entry's category");
            std::string element_id;
            // The id is optional: an absent one, or one that is not a string, counts as empty.
            // Entries that differ in their id are kept apart even when element and category agree.
            if (auto it = entry.find("element_id"); it != entry.end() && it->is_string()) element_id = it->get<std::string>();
            const double total = number_of(member(entry, "total", "an entry"), "an entry's total");
            const Json& breakdown = member(entry, breakdown_key, "an entry");
            if (!breakdown.is_object())
                throw base::ValueError("an entry's \"" + std::string(breakdown_key) + "\" is not a map");
            // The separator keeps neighbouring fields from running together: "ab" with "c" and "a"
            // with "bc" give different keys.
            key = element + '\x1f' + element_id + '\x1f' + category;
            std::size_t a;
            if (auto it = index.find(key); it != index.end()) {
                a = it->second;
            } else {
                a = accumulators.size();
                accumulators.push_back({element, element_id, category, 0.0, {}});
                index.emplace(key, a);
            }
            // Taken after the push_back above, which may move the vector's elements.
            Accumulator& acc = accumulators[a];
            acc.total += total;
            for (auto it = breakdown.begin(); it != breakdown.end(); ++it) {
                // A name met again adds to its sum: 3 in one document and 4 in the next give 7. A
                // first value is added to 0.0, so a negative zero is stored as plain zero.
                const double v = number_of(it.value(), "a breakdown value");
                if (double* held = acc.parts.find(it.key())) *held += v;
                else acc.parts.set(it.key(), 0.0 + v);
            }
        }
    }

    std::vector<Json> entries;
    entries.reserve(accumulators.size());
    // Any breakdown key other than "facilities" gets the district counter.
    const std::string reporting = breakdown_key == "facilities" ? "facilities_reporting" : "districts_reporting";
    for (const Accumulator& acc : accumulators) {
        std::vector<std::pair<std::string_view, double>> parts;
        parts.reserve(acc.parts.size());
        for (const auto& [name, v] : acc.parts) parts.emplace_back(name, v);
        std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Names unique and sorted: appended as they come.
        Json map = Json::object();
        // The object is filled through its underlying sequence, since a normal insert into an
        // ordered object first searches the members already there. That is correct only while the
        // names are unique.
        auto& members = map.get_ref<Json::object_t&>();
        members.reserve(parts.size());
        for (const auto& [name, v] : parts) members.emplace_back(std::string(name), round2(v));
        Json e = Json::object();
        e["element"] = acc.element;
        e["category"] = acc.category;
        e["data_period"] = std::string(label);
        e["total"] = round2(acc.total);
        e[std::string(breakdown_key)] = std::move(map);
        // An entry without an id gets no "element_id" member, rather than an empty one.
        if (!acc.element_id.empty()) e["element_id"] = acc.element_id;
        // Counts the names seen in at least one document, also those whose values sum to zero.
        e[reporting] = parts.size();
        entries.push_back(std::move(e));
    }
    // Entries equal in element and category, which differ in id, keep the order in which they were
    // first met.
    std::stable_sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
        const auto& ea = a["element"].get_ref<const std::string&>();
        const auto& eb = b["element"].get_ref<const std::string&>();
        if (ea != eb) return ea < eb;
        return a["category"].get_ref<const std::string&>() < b["category"].get_ref<const std::string&>();
    });

    const Json& first = docs.front();
    Json merged = Json::object();
    merged["period"] = std::string(label);
    // Unit and level come from the first document; those of the others are not compared with them.
    merged["orgunit"] = member(first, "orgunit", "the first document");
    merged["level"] = member(first, "level", "the first document");
    merged["generated"] = local_stamp();
    // The number of documents merged, which is lower than the number of months asked for when a
    // month lacks the file.
    merged["months_included"] = docs.size();
    merged["indicator_count"] = entries.size();
    Json list = Json::array();
    for (Json& e : entries) list.push_back(std::move(e));
    merged["indicators"] = std::move(list);
    return merged;
}

void main(std::string_view label, const std::vector<std::string>& months, std::ostream& out) {
    const fs::path root = apppaths::ROOT();
    const fs::path out_folder = root / base::path_from(label) / "out";
    fs::create_directories(out_folder);
    // The union over the months, so a unit that is present in a single month still gets its merged
    // file.
    std::set<std::string> names;
    for (const std::string& m : months)
        for (const fs::path& file : list_matching(root / base::path_from(m) / "out", "", ".json"))
            names.insert(file_name(file));
    std::size_t written = 0;
    for (const std::string& name : names) {  // code-point order
        std::vector<Json> docs;
        // Documents are read in the caller's order of months, so the first listed month that has
        // the file supplies the unit and level.
        for (const std::string& m : months) {
            const fs::path file = root / base::path_from(m) / "out" / base::path_from(name);
            std::error_code ec;
            // A month without this file is skipped; the error code keeps a failed look-up from
            // throwing.
            if (!fs::is_regular_file(file, ec)) continue;
            docs.push_back(base::parse_json_nan(base::read_file(file), base::path_text(file)));
        }
        if (docs.empty()) continue;
        // The file name alone decides which breakdown map merge_docs demands of the entries.
        const std::string breakdown = name == "REGION.json" ? "districts" : "facilities";
        Json merged;
        try {
            merged = merge_docs(docs, label, breakdown);
        } catch (const base::ValueError& e) {
            throw base::ValueError(name + " of " + std::string(label) + ": " + e.what());
        }
        base::write_file_replacing(out_folder / base::path_from(name), base::data_tree_json(merged));
        ++written;
    }
    out << label << ": merged " << months.size() << " months into " << written << " unit files -> "
        << base::path_text(out_folder) << "\n";
}

void main(std::string_view label, const std::vector<std::string>& months) {
    main(label, months, std::cout);
    std::cout.flush();
}

}  // namespace corvane::legacy::halvern::aggregate_periods
