// The comparison of one scope's report with the same period of an earlier
// year: an antigen's total against the earlier one, and the change in the
// number of facilities behind both totals.
#include <cmath>
#include <cstdlib>
#include <string>

#include "legacy/epi_report/epi_data.hpp"
#include "legacy/epi_report/findings.hpp"
#include "legacy/epi_report/narrative.hpp"

namespace corvane::legacy::epi_report::findings {

using formatting::num;
using formatting::pct;

namespace {

std::string str(std::string_view text) { return std::string(text); }

}  // namespace

Lines movement(const epi_data::Model* current, const epi_data::Model* earlier, std::string_view antigen,
               std::string_view subject_en, std::string_view subject_fr, std::string_view earlier_label) {
    if (!current || !earlier) return {};
    const Value now = current->total(antigen);
    const Value before = earlier->total(antigen);
    if (!now || *now == 0 || !before || *before == 0) return {};
    // A stretch of six months is never set against one of three; which
    // months they are does not matter.
    if (current->months_present.size() != earlier->months_present.size()) return {};

    const double change = (*now - *before) / *before * 100.0;
    const std::string against_en = "Against " + str(earlier_label) + ", " + str(subject_en);
    const std::string against_fr = "Par rapport a " + str(earlier_label) + ", " + str(subject_fr);
    const std::string totals_en = num(now) + " against " + num(before) + ".";
    const std::string totals_fr = num(now) + " contre " + num(before) + ".";
    // The level test reads the unrounded change: exactly 1 percent is a
    // rise or a fall.
    if (std::fabs(change) < 1)
        return narrative::note(against_en + " held level: " + totals_en, against_fr + " reste stable : " + totals_fr);
    const bool rose = change > 0;
    // The words carry the sign, never the number.
    const std::string by = pct(std::fabs(change));
    return narrative::note(against_en + (rose ? " rose by " : " fell by ") + by + ": " + totals_en,
                           against_fr + (rose ? " en hausse de " : " en baisse de ") + by + " : " + totals_fr);
}

Lines reporting_basis_changed(const epi_data::Model* current, const epi_data::Model* earlier,
                              std::string_view earlier_label) {
    if (!current || !earlier) return {};
    // Only the counts are compared: one facility swapped for another is no
    // change of basis.
    const long long now = static_cast<long long>(current->facility_names().size());
    const long long before = static_cast<long long>(earlier->facility_names().size());
    if (now == before || before == 0) return {};
    const long long moved = now - before;
    const long long fewer = std::llabs(moved);
    const double count = static_cast<double>(moved);
    const std::string counts_en = " (" + std::to_string(now) + " against " + std::to_string(before) + ")";
    const std::string counts_fr = " (" + std::to_string(now) + " contre " + std::to_string(before) + ")";
    const std::string facilities_en = narrative::agree(count, "facility", "facilities");
    const std::string facilities_fr = narrative::agree(count, "formation", "formations");
    const std::string reported_fr = narrative::agree(count, "a rapporte", "ont rapporte");
    if (moved > 0)
        return narrative::note(
            std::to_string(moved) + " more " + facilities_en + " reported this period than in " + str(earlier_label) +
                counts_en + ", so part of every change above is a change in who reported rather than in who was "
                            "vaccinated.",
            std::to_string(moved) + " " + facilities_fr + " de plus " + reported_fr + " par rapport a " +
                str(earlier_label) + counts_fr +
                " : une partie des ecarts ci-dessus tient a qui a rapporte plutot qu'a qui a ete vaccine.");
    return narrative::note(
        std::to_string(fewer) + " fewer " + facilities_en + " reported this period than in " + str(earlier_label) +
            counts_en + ", so part of every fall above is a facility that stopped reporting rather than children who "
                        "were not vaccinated.",
        std::to_string(fewer) + " " + facilities_fr + " de moins " + reported_fr + " par rapport a " +
            str(earlier_label) + counts_fr +
            " : une partie des baisses ci-dessus tient a une formation qui ne rapporte plus.");
}

}  // namespace corvane::legacy::epi_report::findings
