#pragma once
// The contacts of the vaccination calendar at which several antigens are
// given at one visit, and the search for the unit whose antigens at one
// contact disagree the most. In clean data the counts of one contact's
// antigens match; where they differ, a vaccine was either not given or
// given and not recorded.
//
//   for (const auto& group : epi_contacts::SAME_CONTACT())
//       if (auto gap = epi_contacts::widest_unit(units, value_of, group.antigens))
//           if (gap->spread > epi_contacts::CONSISTENCY_LIMIT) ...
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::legacy::epi_report::epi_contacts {

// A spread strictly above it is a disagreement to report.
inline constexpr double CONSISTENCY_LIMIT = 10.0;
// The most facilities a facility table lists.
inline constexpr int FACILITY_TABLE_LIMIT = 60;

// One contact as a reader receives it: label and phrase in the report
// language active at the read, and its antigens in group order (which
// decides ties and the order charts draw them).
struct ContactGroup {
    std::string label;   // "6 weeks" / "6 semaines"
    std::string phrase;  // "6-week" / "de 6 semaines"
    std::vector<std::string> antigens;
    // Given at the same visit but not compared with the antigens above; the
    // consistency section names them.
    std::vector<std::string> left_out{};
    bool operator==(const ContactGroup&) const = default;
};

// The five contacts, in calendar order; their texts are resolved at each
// call, so an English report followed by a French one reads each its own.
std::vector<ContactGroup> SAME_CONTACT();

// One unit's disagreement between the antigens of one visit.
struct ContactGap {
    std::string unit;
    double spread = 0;  // (high_count - low_count) / high_count * 100, unrounded
    std::string low;    // antigen codes, not labels
    std::string high;
    double low_count = 0;
    double high_count = 0;
    int index = 0;  // the unit's position in `units`
    bool operator==(const ContactGap&) const = default;
};

using CountOf = std::function<std::optional<double>(const std::string& unit, const std::string& antigen)>;

// The unit whose non-zero counts of `antigens` disagree the most (the
// earliest of equal spreads); none when no unit has two non-zero counts,
// and none when some unit's count is to validate (a NaN).
// Highest and lowest are the first of equal counts in `antigens` order.
std::optional<ContactGap> widest_unit(const std::vector<std::string>& units, const CountOf& value_of,
                                      const std::vector<std::string>& antigens);

// The corrective step for a gap, English only, lower-case first letter and
// no closing stop (callers capitalise and close it).
std::string contact_correction(std::string_view phrase, std::string_view low_label);

}  // namespace corvane::legacy::epi_report::epi_contacts
