#pragma once
// What the Dunor quarter report must hold, section by section, read from its
// Markdown lines (the report's "## N. " sections). Each group of sections has
// its checks in a file of its own; the quarter test calls them all.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The body lines of a report section: after its "## " heading, up to the
// next one (its closing empty line left out).
inline std::vector<std::string> section_body(const std::vector<std::string>& lines, std::string_view key) {
    std::vector<std::string> body;
    auto at = std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.starts_with("## " + std::string(key) + " "); });
    if (at == lines.end()) return body;
    for (++at; at != lines.end() && !at->starts_with("## "); ++at)
        if (!at->empty()) body.push_back(*at);
    return body;
}

inline std::size_t count_starting(const std::vector<std::string>& lines, std::string_view prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

// Section 8 (malaria).
void check_malaria_section(const std::vector<std::string>& lines, bool fr);
// Sections 9 (HIV) and 12 (non-communicable diseases).
void check_hiv_and_ncd_sections(const std::vector<std::string>& lines, bool fr);
// Sections 10 (tuberculosis) and 14 to 16 (principal causes).
void check_tb_and_causes_sections(const std::vector<std::string>& lines, bool fr);
// Section 11 (weekly surveillance).
void check_surveillance_section(const std::vector<std::string>& lines, bool fr);
// Sections 7b (supplementary campaigns), 17 (universal health coverage), 18
// (essential drugs) and 19 (blood safety).
void check_resource_sections(const std::vector<std::string>& lines, bool fr);
// Section 20 (health financing) and the recommendations.
void check_finance_and_recommendations(const std::vector<std::string>& lines, bool fr);
// Section 7's wastage table: every wastage over a facility's stock card that
// closed a month below zero (opening + received - used, recomputed from the
// district's month exports under `tree`, one value per DHIS2 key) reads to
// validate, and the note under the table names the card: the facility, the
// vaccine, each such month and its closing.
void check_wastage_over_cards_below_zero(const std::vector<std::string>& lines, const std::filesystem::path& tree,
                                         const std::string& district_file, const std::vector<std::string>& months,
                                         bool fr);
