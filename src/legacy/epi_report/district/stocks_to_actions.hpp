#pragma once
// The district sections 5 to 10 of the immunisation (EPI) report: the cold
// chain, injection safety, adverse events and vaccine stock (5), the blank
// surveillance and outbreak grids the EPI Unit fills by hand (6 and 7), and
// the conclusion, recommendations and action plan (8 to 10), all three
// written from the one list of findings items the run itself produced.
//
//   auto lines = epi_sections3::stocks(ctx);
//   const auto items = epi_sections3::collect_findings(ctx);
//   for (auto& line : epi_sections3::conclusion(ctx, items)) lines.push_back(std::move(line));
//
// Every builder is a pure function of the context and the EPI report
// language active when it runs (i18n::set_lang); each returns the Markdown
// lines of its section, heading first, ending with an empty line. A value
// that was not reported prints as the dash; no sentence states a cause.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text/context.hpp"
#include "legacy/epi_report/text/formatting.hpp"

namespace corvane::legacy::epi_report::epi_sections3 {

using formatting::Lines;

// One row of the cold-chain table: the model's key and its two labels.
struct ColdChainRow {
    std::string_view key;
    std::string_view en;
    std::string_view fr;
};

// The rows of the cold-chain table, in order. The temperature readings
// (temp_min, temp_max) are not rows: they appear in a sentence only. The
// regional canvas reads the same rows.
inline constexpr std::array<ColdChainRow, 6> COLD_CHAIN_ROWS{{
    {"cce_total", "Approved cold-chain equipment", "\u00c9quipements homologu\u00e9s"},
    {"cce_functional", "Of which functional", "Dont fonctionnels"},
    {"alarms_low", "Low-temperature alarms (below +2 C)", "Alarmes basses temp\u00e9ratures (< +2 C)"},
    {"alarms_high", "High-temperature alarms (above +8 C)", "Alarmes hautes temp\u00e9ratures (> +8 C)"},
    {"safety_boxes_used", "Safety boxes used", "Bo\u00eetes de s\u00e9curit\u00e9 utilis\u00e9es"},
    {"safety_boxes_destroyed", "Safety boxes destroyed", "Bo\u00eetes de s\u00e9curit\u00e9 d\u00e9truites"},
}};

// Whether more units were reported functional than approved: a part past its
// whole, so the two counts do not describe the same equipment and each of
// their cells carries the to-validate mark.
bool functional_past_approved(const epi_data::Model& model);
// The sentence that says so, each count with its form; for a model where
// functional_past_approved holds.
std::string functional_past_approved_text(const epi_data::Model& model);
// The cold-chain table's value cell of one of COLD_CHAIN_ROWS: the figure,
// the dash when not held, and for the two equipment counts of a part past
// its whole the figure with the mark (formatting::marked_to_validate).
std::string cold_chain_cell(const epi_data::Model& model, std::string_view key);
// The forms a cold-chain count was taken from: [0] the monthly activity
// report, [1] the EPI management form (GAS-PEV); each district counts one
// form per key, so a district scope has at most one, the region one per
// district.
std::array<bool, 2> cold_chain_forms(const epi_data::Model& model, std::string_view key);
// The form of cold_chain_forms in words, in the report language: "monthly
// activity report", "EPI management form (GAS-PEV)", or both, district by
// district; "" when the key was not read.
std::string cold_chain_form_name(const epi_data::Model& model, std::string_view key);
// The cold-chain table's source: each figure with the form and period it
// was read from, equipment as a count at each unit's last report.
std::string cold_chain_source_text(const report_context::Context& ctx);

// Adverse-event vaccine key -> row label, one label for both languages; a
// key not held shows as itself (aefi_label). The regional canvas reads it.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 12> AEFI_LABELS{{
    {"BCG", "BCG"},
    {"Penta", "Penta"},
    {"Rota", "Rota"},
    {"OPV", "OPV"},
    {"IPV", "IPV"},
    {"MR", "MR"},
    {"YF", "Yellow fever"},
    {"PCV13", "PCV 13"},
    {"Malaria", "Malaria"},
    {"Td", "Td"},
    {"HPV", "HPV"},
    {"VitaminA", "Vitamin A"},
}};

// The AEFI_LABELS label of a key, or the key itself; the labels made of
// words (yellow fever, vitamin A) in the report language, and in French the
// malaria vaccine under the name the other French tables give it.
std::string aefi_label(std::string_view key);

// The stock vaccines of section 5.2, in table order; a vaccine the model
// holds outside the list is not shown.
inline constexpr std::array<std::string_view, 12> STOCK_VACCINES{
    "BCG", "OPV", "Penta", "PCV", "Rota", "IPV", "MR", "YF", "HepB0", "Td", "HPV", "Malaria"};
// The antigens of the blank stock grid printed when no stock was imported.
inline constexpr std::array<std::string_view, 7> BLANK_STOCK_ANTIGENS{"BCG", "Penta1", "PCV1", "MR1",
                                                                      "YF",  "OPV1",   "Rota1"};

// Section 5: cold chain and injection safety, 5.1 adverse events, 5.2 stock.
Lines stocks(const report_context::Context& ctx);

// Section 6: the target-disease surveillance grid (fourteen lines).
Lines surveillance(const report_context::Context& ctx);
// Section 7: the outbreak grid (eleven lines).
Lines outbreak(const report_context::Context& ctx);

// One observation of the run: the rule that made it (never translated), the
// observation as a clause without a final stop (it may begin in lower
// case), the corrective action it implies and the role the review normally
// gives it to, the three texts in the report language.
struct FindingItem {
    std::string kind;
    std::string problem;
    std::string action;
    std::string who;
    bool operator==(const FindingItem&) const = default;
};

// The reporting share (percent) below which a month is named as incomplete.
inline constexpr double REPORTING_THRESHOLD = 90.0;

// The run's findings items, in the order of their rules: coverage above a
// credible range or below the objective (Penta 1, Penta 3, MR 1, BCG), the
// Penta dropout, reporting completeness, the antigens of each contact,
// health areas without a denominator, implausible areas, missing months;
// then, for a district, its facilities' stock problems (detail::stock_items);
// then the dose cells below zero or of no number, which the rules before
// draw nothing from.
std::vector<FindingItem> collect_findings(const report_context::Context& ctx);

// Section 8: what the period's data shows and the items' observations.
Lines conclusion(const report_context::Context& ctx, const std::vector<FindingItem>& items);
// Section 9: each distinct action once, numbered.
Lines recommendations(const report_context::Context& ctx, const std::vector<FindingItem>& items);
// Section 10: one action-plan row per item (10 + n lines).
Lines action_plan(const report_context::Context& ctx, const std::vector<FindingItem>& items);

namespace detail {
// Appends the lines; a paragraph is its text and one empty line.
void append(Lines& lines, Lines more);
void paragraph(Lines& lines, std::string text);
// The text with its first character in its upper-case (lower-case) form,
// the rest unchanged.
std::string first_upper(std::string_view text);
std::string first_lower(std::string_view text);
// A value brought to the nearest whole number (a half to the even one) and
// printed without separators, the same in both languages.
std::string whole(double value);
// The items of the district's stock problems (findings::stock_problems of
// its vaccinating facilities): a vaccine with more doses given than used, a
// stock card below zero; none for the region.
void stock_items(const report_context::Context& ctx, std::vector<FindingItem>& items);
}  // namespace detail

}  // namespace corvane::legacy::epi_report::epi_sections3
