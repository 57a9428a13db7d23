#pragma once
// Section 3 of the review, "Programme performance", for the district
// document (a row per reporting facility) and the regional one (a row per
// district) alike: seven subsections, each a table or a chart and an
// interpretation box, written through the builder's line writers only.
//
//   performance_section::write(builder, rows, "District", r.totals, builder.district_perf, 3,
//                              {"facility", "formation"}, {"facilities", "formations"});
//
// A blank prints as the dash and is neither drawn nor counted; a reported
// zero is a value. Sentences state what the figures show (pointing to
// section 7 for an impossible one), never a cause. Nothing is caught: an
// error of a step (a chart that cannot be written) ends the section there
// and reaches the caller, the lines already appended staying.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "products/rh/document.hpp"

namespace corvane::products::rh::performance_section {

// A facility value called impossible (a part above its whole: LLIN above
// ANC1, AMTSL, caesareans, counselling or postnatal visits above
// deliveries) that a district's or the region's figure
// includes: the facility and its two lines over the period.
struct Inside {
    std::string name;
    double first = 0.0;
    double second = 0.0;
};

// One row of the section: a facility or a district. The maps are the
// engine's, copied.
struct PerfRow {
    std::string name;
    engine::Indicators performance;
    engine::Bands bands;
    Values totals;
    std::optional<double> score;
    std::string_view score_class;
    bool flagged = false;  // an impossible value in the period (section 7)
    bool surgery = false;  // an operating theatre
    // Per ratio that leaves months out: the months, and its two lines over
    // the months it takes, printed beside it instead of the totals.
    base::OrderedMap<std::vector<std::string>> left_out{};
    base::OrderedMap<std::pair<double, double>> counts{};
    // A district's row: per ratio, the facility values called impossible
    // its figure includes.
    base::OrderedMap<std::vector<Inside>> within{};
};

// Whether a unit's ratio is a part above its whole, which its cell calls
// impossible (above 100 % and red: LLIN/ANC1, AMTSL, caesarean rate,
// counselling within 48 hours, the mother's postnatal shares).
bool impossible(const engine::Indicators& performance, const engine::Bands& bands, std::string_view key);
// The ratios whose facility values a district or regional figure is
// checked for, each with its two lines.
struct BuiltOn {
    std::string_view key;
    Var first, second;
    std::string_view en, fr;  // the ratio's name in the tables
    int dec = 0;              // the decimals its figure is printed with
    // Where the review calls such a facility value impossible: the
    // checks, or section 3.4's postnatal sentence for the line no check
    // covers.
    std::string_view where_en = "section 7", where_fr = "section 7";
};
const std::vector<BuiltOn>& BUILT_ON();
// The entry of `key`, or null when its figures are not checked.
const BuiltOn* built_on_entry(std::string_view key);
// A facility's value inside a figure: its two lines over the months its
// ratio takes.
Inside inside_of(const engine::UnitResult& unit, const BuiltOn& on);
// The facility values called impossible among `units` for `key`'s ratio.
std::vector<Inside> impossible_within(const std::vector<engine::UnitResult>& units, std::string_view key);
// The note under a figure of `who` that includes the facility values
// `inside`: the values named and the figure without them; empty when the
// figure is blank, includes none, or its ratio is not checked. The figure's
// two lines are `counts` when given (the facility-months it takes), else
// `totals`.
std::string built_on_note(const std::string& who, std::string_view key, std::optional<double> value,
                          const Values& totals, const std::vector<Inside>& inside,
                          const engine::RatioCounts* counts = nullptr);

// (English, French).
using Twin = std::pair<std::string_view, std::string_view>;

// How the aggregate's ratios were taken (over the facility-months holding
// both lines): per ratio its two lines over those months, and the
// facilities that leave a month out. Without them the aggregate's ratios
// are read as taken on `totals`.
struct Pooling {
    const base::OrderedMap<engine::RatioCounts>* counts = nullptr;
    const base::OrderedMap<std::vector<std::string>>* left_out = nullptr;
};

// A pooled ratio's own two lines, " (part/whole)" to print after its figure,
// where some facility-months are left out of it: the count columns and the
// period's totals then hold more than the ratio takes. Empty for a blank
// figure, or one that leaves no month out.
std::string taken_counts(std::string_view key, std::optional<double> value, const Pooling& pooling);
// " (part/whole)" of a ratio's two lines `counts`.
std::string counts_text(std::string_view key, const engine::RatioCounts& counts);
// A district's row: the counts of each ratio its facilities leave months out
// of (its other ratios stand as its totals give them).
base::OrderedMap<std::pair<double, double>> district_counts(const engine::DistrictResult& district);

// The section: heading, the reading note when a row is flagged, then 3.1 to
// 3.7 in order.
// `lead`, when given, is a paragraph written under the heading (the
// regional document's note on the districts its ratios leave out).
void write(document::Builder& builder, const std::vector<PerfRow>& rows, std::string_view aggregate,
           const Values& totals, const engine::Indicators& perf, int number, Twin unit_word, Twin plural,
           std::string_view lead = {}, Pooling pooling = {});

// A whole percent (or `dec` decimals) / a whole number in the report
// language; the dash for a blank.
std::string pc(std::optional<double> value, int dec = 0);
std::string num(std::optional<double> value);
// A rate cell: the dash for a blank; with `verify_over_100` a rate above 100
// is the yellow cell to verify whatever its band; else the band's cell, or
// the plain percent without a band.
std::string cell(std::optional<double> value, std::optional<std::string_view> band, bool verify_over_100 = false);
// Every row, worst first on one indicator: the rows with a value by (value,
// case-folded name) (both descending with `reverse`), then the others by
// case-folded name.
std::vector<const PerfRow*> worst(const std::vector<PerfRow>& rows, std::string_view key, bool reverse = false);

}  // namespace corvane::products::rh::performance_section
