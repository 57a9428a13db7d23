#pragma once
// The malaria register lines and stock lines, and the rule that tells from
// a DHIS2 element name alone which line the element belongs to.
//
// Two rules shape the catalogue: the 2026 edition of the malaria form split
// suspects, tests, confirmation and treatment into separate elements, and
// the older combined elements still come in the extract, so the combined
// and the split lines are different lines, never added together; and lines
// that share a code number on different forms are different registers, so
// a line is found by the wording of the name, not by its code.
//
// Every search is case-insensitive with Unicode case folding ([ée] also
// takes "É" and "E") and unanchored unless the pattern anchors itself; the
// name is searched exactly as stored. Tables are built once and read from
// any thread without locks.
//
// Line keys are interned: each line has a fixed id, its position in
// CATALOGUE (0-70), and the derived key "consultations" takes id 71, so the
// value maps of the malaria review are arrays indexed by key id.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/regex.hpp"

namespace corvane::products::malaria::lines {

// One catalogue line. Immutable.
struct Line {
    std::string key;
    std::string label_en;
    std::string label_fr;
    std::string pattern;
    std::string source_en;
    std::string source_fr;
    std::optional<std::string> exclude;

    // False when the exclude is found in the name, else whether the pattern
    // is found in it.
    bool matches(std::string_view name) const;

    const base::Regex* pattern_rx = nullptr;
    const base::Regex* exclude_rx = nullptr;
};

inline constexpr std::size_t STOCK_COUNT = 15;
inline constexpr std::size_t REGISTER_COUNT = 56;
inline constexpr std::size_t LINE_COUNT = STOCK_COUNT + REGISTER_COUNT;  // 71
// Line ids 0..70, plus the derived consultations figure.
inline constexpr std::size_t KEY_COUNT = LINE_COUNT + 1;
inline constexpr int CONSULTATIONS = static_cast<int>(LINE_COUNT);

// Every line in matching order: the 15 stock lines, then the 56 register
// lines.
const std::vector<Line>& CATALOGUE();
// The 15 stock lines (the first 15 of CATALOGUE).
const std::vector<const Line*>& LOGISTICS();
const std::vector<std::string>& LOGISTICS_KEYS();

// The key id of a line key, or of "consultations"; -1 for any other text.
int key_id(std::string_view key);
// The key text of an id (0 .. KEY_COUNT-1).
std::string_view key_name(int id);
// The line of a key; std::out_of_range for a key no line has.
const Line& BY_KEY(std::string_view key);

// The line an element name belongs to, or null: none when NOT_MONTHLY is
// found, else the first line of CATALOGUE whose matches() is true.
const Line* match_line(std::string_view name);
// The same as a key id, -1 for none.
int match_id(std::string_view name);

// The short label of a line in an interface language: French when lang
// begins with "fr" (lower case), else English. std::out_of_range for an
// unknown key.
const std::string& label(std::string_view key, std::string_view lang = "en");

// The form code at the front of an element name: the text before the first
// full stop followed (after any white space) by a letter A-Z, a-z or À-ÿ;
// the whole name when there is none.
std::string short_code(std::string_view element_name);

struct ClinicalColumn {
    std::string_view label_en;
    std::string_view label_fr;
    std::vector<std::string_view> keys;
};
struct LogisticsColumn {
    std::string_view label_en;
    std::string_view label_fr;
    std::string_view key;
    std::optional<std::string_view> pattern;
};
const std::vector<ClinicalColumn>& CLINICAL_COLUMNS();
const std::vector<LogisticsColumn>& LOGISTICS_COLUMNS();

inline constexpr std::array<std::string_view, 5> COMBINED_CASE{
    "suspects_combined", "tested_combined", "act_combined", "severe_confirmed", "severe_treated"};
inline constexpr std::array<std::string_view, 19> SPLIT_CASE{
    "simple_clinical", "severe_suspect", "tested_rdt",     "tested_micro",   "simple_rdt",
    "simple_micro",    "severe_rdt",     "severe_micro",   "act_al",         "act_asaq",
    "act_dhap",        "act_other",      "inj_artesunate", "inj_artemether", "inj_quinine",
    "species_pf",      "species_mixed",  "species_other",  "rdt_done"};
// COMBINED_CASE, then SPLIT_CASE, then "simple_confirmed".
const std::vector<std::string_view>& CASE_KEYS();
inline constexpr std::array<std::string_view, 1> SHARED{"consultations"};
inline constexpr std::array<std::string_view, 4> PREVENTION{"tpi1", "tpi2", "tpi3", "milda"};

inline constexpr std::array<std::string_view, 3> AGE_PARENTS{
    "<5ans", ">=5ans (sans femmes enceintes)", "PALU_Femmes enceintes"};

inline constexpr std::string_view STOCK_PATTERN =
    "(ASAQ|art[ée]mether|art[ée]sunate|quinine|MILDA|sulfadoxine|TDR|RDT).{0,50}(stock|rupture)"
    "|(stock|rupture).{0,50}(ASAQ|MILDA|TDR|quinine|sulfadoxine)";
inline constexpr std::string_view NOT_MONTHLY_PATTERN =
    "^(VURU_Supervision|VURU_MRDQA|VURU_EUV|VURU_LABO|CM HNQIS|PBF_)";
// Compiled once, case-insensitive.
const base::Regex& STOCK_RX();
const base::Regex& NOT_MONTHLY();

}  // namespace corvane::products::malaria::lines
