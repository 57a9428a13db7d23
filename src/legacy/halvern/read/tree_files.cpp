/*
 * Lists folders of the data tree by prefix and suffix, derives a district's file names, and
 * brackets the writing of a period's documents with two small files in its out folder. The marker
 * goes in before the first document and comes out last; the stamp beside it records the counting
 * rule. Readers ask about the two separately, so a set can be whole and still be of another rule.
 * Time stamps come from one replaceable clock held for the process.
 */
#include "legacy/halvern/read/tree_files.hpp"

#include <algorithm>
#include <system_error>

#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/temporaries.hpp"

namespace corvane::legacy::halvern {

namespace fs = std::filesystem;

std::string file_name(const fs::path& path) { return base::path_text(path.filename()); }

std::vector<fs::path> list_matching(const fs::path& folder, std::string_view prefix, std::string_view suffix) {
    std::vector<std::pair<std::string, fs::path>> found;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return {};
    const std::string head = base::file_name_key(prefix);
    const std::string tail = base::file_name_key(suffix);
    for (const fs::path& entry : base::list_dir(folder)) {
        const std::string name = file_name(entry);
        if (name.starts_with('.') && !prefix.starts_with('.')) continue;
        const std::string key = base::file_name_key(name);
        // The length test keeps prefix and suffix from sharing characters: "a." and ".csv" need
        // six, so "a.csv" with five is refused although it starts and ends right.
        if (key.size() < head.size() + tail.size() || !key.starts_with(head) || !key.ends_with(tail)) continue;
        // An entry that vanished since the listing gives false here through the error code, and is
        // passed over instead of throwing.
        if (!fs::is_regular_file(entry, ec)) continue;
        found.emplace_back(name, entry);
    }
    // Sorted on the UTF-8 text, whose byte order is code-point order; native paths could compare
    // differently on Windows.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<fs::path> out;
    out.reserve(found.size());
    for (auto& [name, path] : found) out.push_back(std::move(path));
    return out;
}

std::string district_stem(std::string_view orgunit_name) {
    std::string stem(orgunit_name);
    std::replace(stem.begin(), stem.end(), ' ', '_');
    return base::safe_file_part(stem);
}

std::string district_document_name(std::string_view orgunit_name) { return district_stem(orgunit_name) + ".json"; }

namespace {
// Not *.json, so that no listing of the documents takes them for one.
constexpr const char* SET_BEING_WRITTEN = ".writing";
constexpr const char* SET_RULE = ".rule";
}  // namespace

void clear_abandoned_temporaries(const fs::path& folder) {
    // No age is waited for: a write that made its temporary and has not yet
    // taken its hold makes another one when this takes it first.
    base::remove_abandoned_temporaries_in(folder, std::chrono::seconds(0));
}

void open_document_set(const fs::path& out_folder) {
    fs::create_directories(out_folder);
    clear_abandoned_temporaries(out_folder);
    base::write_file_replacing(out_folder / SET_BEING_WRITTEN, "");
}

void close_document_set(const fs::path& out_folder, bool of_this_rule) {
    // A folder left without documents (a merge of no month) needs no stamp.
    if (!of_this_rule) fs::remove(out_folder / SET_RULE);
    else if (!list_matching(out_folder, "", ".json").empty())
        base::write_file_replacing(out_folder / SET_RULE, std::string(DOCUMENT_RULE));
    // Last on purpose: if stamping throws, the marker stays and the set still counts as cut short.
    fs::remove(out_folder / SET_BEING_WRITTEN);
}

bool document_set_of_this_rule(const fs::path& out_folder) {
    std::error_code ec;
    if (!fs::is_regular_file(out_folder / SET_RULE, ec)) return false;
    // The whole content must match, so even an added line end makes it another rule.
    return base::read_file(out_folder / SET_RULE) == DOCUMENT_RULE;
}

bool document_set_cut_short(const fs::path& out_folder) {
    std::error_code ec;
    return fs::exists(out_folder / SET_BEING_WRITTEN, ec);
}

namespace {
std::function<std::tm()>& clock_in_force() {
    static std::function<std::tm()> clock;
    return clock;
}
}  // namespace

void set_clock(std::function<std::tm()> clock) { clock_in_force() = std::move(clock); }

std::string local_stamp() {
    const auto& clock = clock_in_force();
    // Calling an empty std::function would throw, hence the test first.
    const std::tm now = clock ? clock() : base::local_time_now();
    return base::format_time(now, "%Y-%m-%dT%H:%M:%S");
}

}  // namespace corvane::legacy::halvern
