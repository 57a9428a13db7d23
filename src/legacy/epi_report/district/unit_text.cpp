// What the builders of sections 4.1.4 to 4.1.11 share: moving lines, the
// request to the EPI Unit, the facility order and a picture's path.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "legacy/epi_report/district/areas_and_facilities.hpp"
#include "legacy/epi_report/text/formatting.hpp"

namespace corvane::legacy::epi_report::epi_sections2::detail {

// Turns every backslash of the path text into a forward slash, so a\b.png becomes a/b.png; a path
// that has none comes back unchanged.
std::string figure_path(const std::filesystem::path& picture) {
    std::string text = base::path_text(picture);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// `from` is taken by value, so its strings can be moved out without touching the caller's own
// list, and passing the same list twice works too. New lines go after those already held.
void append(Lines& to, Lines from) {
    to.reserve(to.size() + from.size());
    for (auto& line : from) to.push_back(std::move(line));
}

// Adds two entries, the formatted note and then an empty line that separates it from what follows.
void request(Lines& to, std::string_view note_en, std::string_view note_fr) {
    to.push_back(formatting::for_the_unit(note_en, note_fr));
    to.emplace_back();
}

// Folds each name once, before the sort, instead of at every comparison. The stable sort leaves
// names that fold alike in the model's own order.
std::vector<std::string> by_folded_name(const epi_data::Model& model) {
    std::vector<std::pair<std::string, std::string>> keyed;
    for (auto& name : model.facility_names()) keyed.emplace_back(base::casefold(name), std::move(name));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    names.reserve(keyed.size());
    for (auto& [folded, name] : keyed) names.push_back(std::move(name));
    return names;
}

}  // namespace corvane::legacy::epi_report::epi_sections2::detail
