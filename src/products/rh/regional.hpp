#pragma once
// The RH review of the whole region: the district document one level up,
// every table row a district. `RegionalBuilder` keeps the district builder's
// abbreviations, method (with one regional paragraph) and ranking sections
// and writes every other section from the engine's district rows.
//
//   regional::RegionalBuilder b(results, "en", "RH_DQ_REGION_2025_en");
//   const auto& lines = b.build();
//
// The look-ups (district_reporting, top_check, urgent_units, district_class,
// district_priority, worst_districts, empty_months) only read the builder
// and write nothing; every section recomputes what it shows, so the deck may
// run a section again on an empty line list. Districts and check ids
// compare as plain text, code point by code point; a blank is never 0.
// District and facility names reach the Markdown only through cell_safe /
// line_safe (`names` is safe for a cell and for a sentence alike).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ordered_map.hpp"
#include "products/rh/document.hpp"

namespace corvane::products::rh::regional {

using document::Results;

// The facility names a short list writes before it counts the rest.
inline constexpr int MAX_NAMES = 6;
// A check is a problem of a district from this share of its assessed
// facilities flagged, in percent (inclusive).
inline constexpr int FLAGGED_ALERT = 30;
// The most problem checks the action plan lists for one district.
inline constexpr int MAX_PLAN_CHECKS = 3;

// "A, B, C, D, E, F and 2 more" ("… et 2 autres"): the first `limit`
// names, shortened for display and made safe for a table cell, in the order
// given (neither sorted nor stripped of repeats).
// With notes, each name shown is followed by its note in parentheses when
// it has one.
std::string names(const std::vector<std::string>& items, int limit = MAX_NAMES,
                  const std::vector<std::string>* notes = nullptr);

// A district's reports, summed over its facilities with a reporting record.
struct DistrictReports {
    long long expected = 0;
    long long received = 0;
    long long on_time = 0;
    std::vector<std::string> missing;  // facilities with a month not submitted, unshortened
    // For each of them, the months missing as its status names them, with
    // each form not sent while another was ("Feb; RMA III, Jan"); empty when
    // every month missing had no form at all.
    std::vector<std::string> form_missing;
};

// The check flagged at the largest share of a district's facilities.
struct TopCheck {
    std::string_view id;
    double share = 0.0;
};

using UnitList = std::vector<const engine::UnitResult*>;

class RegionalBuilder : public document::Builder {
public:
    RegionalBuilder(const Results& results, std::string lang, std::string stem);
    RegionalBuilder(const Results&& results, std::string lang, std::string stem) = delete;

    // The review's district rows (ascending name), and each district's
    // facility results in the order of `units`, keyed by the facility's
    // "district" entry (in the order of each district's first facility).
    const std::vector<engine::DistrictResult>& districts;
    base::OrderedMap<UnitList> by_district;
    // Per regional ratio, the districts whose facilities leave months out of
    // it (`district_perf` holds the ratios, over the facility-months that
    // report both their lines).
    base::OrderedMap<std::vector<std::string>> left_out;

    bool regional() const override { return true; }

    // ---- look-ups ----
    DistrictReports district_reporting(std::string_view name) const;
    // The period's months in which no facility of the district (in the
    // dataset's own facility list) holds any value; a stored 0 is a value.
    std::vector<std::string> empty_months(std::string_view name) const;
    // None when no check has a share above 0; equal shares go to the id
    // that sorts last.
    std::optional<TopCheck> top_check(const engine::DistrictResult& district) const;
    UnitList urgent_units(std::string_view name) const;
    std::string_view district_class(const engine::DistrictResult& district) const;
    std::string_view district_priority(const engine::DistrictResult& district) const;
    // Scored districts lowest score first, then the unscored; ties by name.
    std::vector<const engine::DistrictResult*> worst_districts() const;
    // The completeness of each facility of the district's own grid, in the
    // order of its facilities: one that sent no RH figure is left out there
    // (its district's report names it), so every regional figure of a
    // district's completeness is the mean of these.
    std::vector<double> completeness_shares(const engine::DistrictResult& district) const;

    // ---- the outline and its sections ----
    std::vector<std::string>& build() override;
    void summary() override;
    void method() override;
    void performance() override;
    void deaths() override;
    void completeness() override;
    void unusual() override;
    void conclusions() override;
    void plan() override;
    // Section 1's district table (called by summary).
    void ranking();
    // Section 1.2: (text, who), the five groups in order.
    std::vector<std::pair<std::string, std::string>> region_items() const;
    // Section 5, report submission by district.
    void reports() override;
    // Section 7 and its table of cross-checks outside the score.
    void checks_by_district() override;
    void extra_by_district();
    // The paragraph naming the districts a regional ratio leaves out;
    // empty when none is.
    std::string left_out_note() const;
    // Section 9's rows, one per district (its facilities' counts added, its
    // completeness that of section 6), in ascending name, and the heading of
    // their name column.
    std::pair<std::vector<engine::QualityRank>, std::string> quality_rows() const;
};

}  // namespace corvane::products::rh::regional
