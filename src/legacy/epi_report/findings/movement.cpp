// The comparison of one scope's report with the same period of an earlier
// year: an antigen's total against the earlier one, and the change in the
// number of facilities behind both totals.
#include <cmath>
#include <cstdlib>
#include <string>

#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/text/narrative.hpp"

namespace corvane::legacy::epi_report::findings {

using formatting::num;
using formatting::pct;

namespace {

std::string movement_text(std::string_view text) { return std::string(text); }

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
    const std::string against_en = "Against " + movement_text(earlier_label) + ", " + movement_text(subject_en);
    const std::string against_fr = "Par rapport \u00e0 " + movement_text(earlier_label) + ", " + movement_text(subject_fr);
    const std::string totals_en = num(now) + " against " + num(before) + ".";
    const std::string totals_fr = num(now) + " contre " + num(before) + ".";
    // The level test reads the unrounded change: exactly 1 percent is a
    // rise or a fall.
    if (std::fabs(change) < 1)
        return narrative::note(against_en + " held level: " + totals_en, against_fr + " restent stables : " + totals_fr);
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
    const bool more = moved > 0;
    const std::string count = std::to_string(std::llabs(moved));
    const std::string label(earlier_label);
    const auto by = [moved](std::string_view singular, std::string_view plural) {
        return narrative::agree(static_cast<double>(moved), singular, plural);
    };
    const std::string english =
        count + (more ? " more " : " fewer ") + by("facility", "facilities") + " reported this period than in " +
        label + " (" + std::to_string(now) + " against " + std::to_string(before) + ")" +
        (more ? ", so part of every change above is a change in who reported rather than in who was vaccinated."
              : ", so part of every fall above is a facility that stopped reporting rather than children who were "
                "not vaccinated.");
    const std::string french =
        count + " " + by("formation", "formations") + (more ? " de plus " : " de moins ") +
        by("a rapport\u00e9", "ont rapport\u00e9") + " par rapport \u00e0 " + label + " (" + std::to_string(now) + " contre " +
        std::to_string(before) + ")" +
        (more ? " : une partie des \u00e9carts ci-dessus tient \u00e0 qui a rapport\u00e9 plut\u00f4t qu'\u00e0 qui a \u00e9t\u00e9 vaccin\u00e9."
              : " : une partie des baisses ci-dessus tient \u00e0 une formation qui ne rapporte plus.");
    return narrative::note(english, french);
}

}  // namespace corvane::legacy::epi_report::findings
