/*
 * Keeps one reference object on disk and at most one parsed copy of it in memory. save() checks
 * the text, writes the file and drops the copy; the next load() parses the file again. The two
 * queries at the end go through load() and skip entries of the wrong shape instead of failing. A
 * reference obtained from load() is dead after the next save() or forget(), because both destroy
 * the object behind it.
 */
#include "core/dhis2/reference_probe.hpp"

#include <memory>
#include <system_error>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/json_write.hpp"
#include "core/paths.hpp"

namespace corvane::core::dhis2::reference_probe {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr std::size_t MARKER_WINDOW = 400;  // characters

// The held copy of the reference, read once until the next save().
std::unique_ptr<Json>& held() {
    // Null means not read yet. An empty object means the file was looked for and gave nothing
    // usable, so it is not tried again until the copy is dropped.
    static std::unique_ptr<Json> copy;
    return copy;
}

// false, null, 0, "", [] and {} are false-like; anything else true-like.
bool true_like(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null: return false;
    case Json::value_t::boolean: return v.get<bool>();
    case Json::value_t::number_integer: return v.get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned: return v.get<std::uint64_t>() != 0;
    case Json::value_t::number_float: return v.get<double>() != 0.0;
    case Json::value_t::string: return !v.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object: return !v.empty();
    default: return false;
    }
}

// Containers count their entries and a string its bytes; a number, boolean, null or absent key
// counts 0. A dataElements array of three objects gives 3.
std::int64_t count_of(const Json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end()) return 0;
    if (it->is_array() || it->is_object()) return static_cast<std::int64_t>(it->size());
    if (it->is_string()) return static_cast<std::int64_t>(it->get_ref<const std::string&>().size());
    return 0;
}

// An id that is not a string becomes its JSON text, so the number 12 reads as "12".
std::string id_text(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

}  // namespace

namespace detail {
void forget() { held().reset(); }
}  // namespace detail

fs::path stored_path() { return paths::home() / "reference" / FILE_NAME; }

bool is_reference_file(std::string_view text) {
    // Byte length of the first MARKER_WINDOW characters of the UTF-8 text.
    std::size_t chars = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        // UTF-8 continuation bytes (10xxxxxx) add to the length but not to the count. The loop
        // stops at the first byte of character 401, so no character is split: 401 two-byte
        // characters give an end of 800.
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) {
            if (chars == MARKER_WINDOW) break;
            ++chars;
        }
        ++end;
    }
    return text.substr(0, end).find(MARKER) != std::string_view::npos;
}

Summary save(std::string_view text, std::string_view file) {
    const Json record = base::parse_json(text, file);
    // Both refusals come before anything is written, so a rejected text leaves the stored file and
    // the held copy untouched.
    if (!record.is_object()) throw base::ValueError(std::string(NOT_REFERENCE));
    const auto marker = record.find(MARKER);
    if (marker == record.end() || !true_like(*marker)) throw base::ValueError(std::string(NOT_REFERENCE));

    const fs::path target = stored_path();
    fs::create_directories(target.parent_path());
    base::write_file_atomic(target, base::json_line(record, false));
    // Dropped only after the write has succeeded; the next load() then sees the new file.
    held().reset();
    return Summary{count_of(record, "dataElements"), count_of(record, "orgUnits")};
}

const Json& load() {
    std::unique_ptr<Json>& copy = held();
    if (copy) return *copy;
    // Starts as an empty object, which is what stays when a step below fails.
    auto result = std::make_unique<Json>(Json::object());
    const fs::path path = stored_path();
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as absent instead of throwing.
    if (fs::exists(path, ec)) {
        try {
            const std::string bytes = base::read_file(path);
            // Read as plain UTF-8: a byte-order mark makes the file unparsable.
            if (bytes.rfind("\xEF\xBB\xBF", 0) != 0) {
                Json parsed = base::parse_json(bytes, base::path_text(path));
                if (parsed.is_object()) *result = std::move(parsed);
            }
        } catch (const std::exception&) {
            // Unreadable or unparsable: no reference held.
        }
    }
    copy = std::move(result);
    return *copy;
}

std::optional<std::set<std::string>> zero_not_significant() {
    const Json& ref = load();
    const auto elements = ref.find("dataElements");
    // None means no element metadata is held; an empty set means there is some, but it flags no
    // element.
    if (elements == ref.end() || !true_like(*elements)) return std::nullopt;
    std::set<std::string> out;
    if (!elements->is_array()) return out;
    for (const Json& element : *elements) {
        if (!element.is_object()) continue;
        const auto flag = element.find("zeroIsSignificant");
        // Only a boolean false passes: a missing flag, null, 0 or the text "false" leaves the
        // element out.
        if (flag == element.end() || !flag->is_boolean() || flag->get<bool>()) continue;
        const auto id = element.find("id");
        if (id != element.end()) out.insert(id_text(*id));
    }
    return out;
}

std::map<std::string, std::vector<std::string>> facility_groups() {
    const Json& ref = load();
    std::map<std::string, std::vector<std::string>> out;
    const auto units = ref.find("orgUnits");
    if (units == ref.end() || !units->is_array()) return out;
    for (const Json& unit : *units) {
        if (!unit.is_object()) continue;
        const auto id = unit.find("id");
        if (id == unit.end()) continue;
        std::vector<std::string> names;
        const auto groups = unit.find("organisationUnitGroups");
        if (groups != unit.end() && groups->is_array()) {
            for (const Json& group : *groups) {
                // find on a JSON value that is not an object gives end(), so such a group still
                // adds an empty name and the positions match the file.
                const auto name = group.find("name");
                names.push_back(name != group.end() && !name->is_null() ? id_text(*name) : std::string());
            }
        }
        // When an id occurs twice, the later unit replaces the earlier one. A unit without a group
        // list is still entered, with no names.
        out[id_text(*id)] = std::move(names);
    }
    return out;
}

}  // namespace corvane::core::dhis2::reference_probe
