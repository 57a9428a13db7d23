#pragma once
// The data-quality problems of one immunisation (EPI) report run, named by
// class rather than lumped together: a health area reporting doses with no
// denominator, a denominator with no doses, a coverage too high to be
// credible, months without data, more third than first pentavalent doses,
// and names that do not join between the denominator source and the DHIS2
// facility tree. Three of them look alike on a coverage chart and need three
// different corrections, hence the separate lists. An assessment says what
// was observed, never why.
//
//   const quality::Findings found = quality::assess(model, targets);
//   quality::Numbering numbering;                     // one per report build
//   lines = quality::section(model, targets, found, numbering);
//   const std::string ranking = quality::next_heading("Data quality ranking by health facility",
//                                                     "...", numbering);  // "### 11.<n> ..."
//
// assess reads its two arguments only; every figure in the record is
// unrounded, and an absent value is never taken as 0. Section 11 and the
// subsections the report driver appends after it share one numbering, held
// by the build that writes them, so two reports built at once never disturb
// each other's numbers.
#include <string>
#include <string_view>
#include <vector>

#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/targets/targets.hpp"
#include "legacy/epi_report/text/formatting.hpp"

namespace corvane::legacy::epi_report::quality {

// A Penta 1 coverage (percent) from which a health area is implausible: the
// class's own threshold, apart from the colour bands' ceiling of 110.
inline constexpr double IMPLAUSIBLE_COVERAGE = 150.0;

// A health area whose Penta 1 coverage reaches IMPLAUSIBLE_COVERAGE, with the
// prorated surviving-infants target it was computed against.
struct Implausible {
    std::string area;
    double coverage = 0.0;
    double target = 0.0;
    bool operator==(const Implausible&) const = default;
};

// A health area that recorded more Penta 3 than Penta 1: (Penta 1 - Penta 3)
// / Penta 1 * 100, below zero.
struct NegativeDropout {
    std::string area;
    double dropout = 0.0;
    bool operator==(const NegativeDropout&) const = default;
};

// The findings of one run: seven lists, each empty until assess fills it.
struct Findings {
    std::vector<std::string> no_denominator{};       // reporting areas without a target, ascending
    std::vector<std::string> no_data{};              // source areas no reporting area joins, ascending
    std::vector<Implausible> implausible{};          // ascending by area
    std::vector<std::string> missing_months{};       // YYYYMM codes, period order
    std::vector<NegativeDropout> negative_dropout{}; // ascending by area
    std::vector<std::string> unmatched_workbook{};   // as the denominators hold it
    std::vector<std::string> unmatched_tree{};       // as the denominators hold it

    // At least one of the seven lists holds something.
    bool any() const;
    bool operator==(const Findings&) const = default;
};

// The health areas (code-point order, each once) whose sum of the antigen
// holds a counted dose cell below zero or of no number: no coverage of
// theirs is read against a limit.
std::vector<std::string> areas_to_validate(const epi_data::Model& model, std::string_view antigen);

// The model's reporting health areas against the denominators of the run's
// source. Names join through targets::join_key within each area's district
// (report_context::area_entry); every target is the surviving-infants
// figure prorated over the whole period (one month for a model without
// months). An area whose Penta 1 is to validate (areas_to_validate) is
// never implausible.
Findings assess(const epi_data::Model& model, const targets::Targets& target_set);

// ---------------------------------------------------------------------------
// Section 11

// The numbering of section 11 within one report build: the number the next
// heading of the driver takes. A fresh one stands at 1; section() resets it.
struct Numbering {
    int next = 1;
};

// The lines of section 11 "Data quality" from the findings alone (the model
// and denominators do not shape the text); leaves `numbering` at the
// number after its last subsection, 1 when it wrote none.
formatting::Lines section(const epi_data::Model& model, const targets::Targets& target_set, const Findings& found,
                          Numbering& numbering);

// "### 11.<n> <title>" in the report language with the numbering's next
// number, which it then advances.
std::string next_heading(std::string_view english, std::string_view french, Numbering& numbering);

}  // namespace corvane::legacy::epi_report::quality
