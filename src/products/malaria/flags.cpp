// Recurring problems: a problem of the review period that the facility also
// showed before it. A problem of the period alone is not recurring.
#include <algorithm>

#include "products/malaria/engine.hpp"

namespace corvane::products::malaria::engine {

std::vector<std::string> flags(const UnitResult& unit, const ScoreRow* earlier, const ScoreRow* previous) {
    std::vector<std::string> now;
    if (unit.status == "silent" || unit.status == "empty" || unit.status == "unreceived") now.push_back(unit.status);
    if (std::any_of(unit.checks.begin(), unit.checks.end(), [](const CheckResult& c) { return c.impossible(); }))
        now.push_back("incoherent");
    if (now.empty()) return {};
    std::vector<std::string> before;
    auto add = [&](const char* flag) {
        if (std::find(before.begin(), before.end(), flag) == before.end()) before.emplace_back(flag);
    };
    for (const ScoreRow* row : {earlier, previous}) {
        if (!row) continue;
        const Number comp = row->completeness(), prompt = row->promptness(), pos = row->positivity(),
                     sev = row->severe(), morb = row->morbidity();
        if (comp && *comp < 100 - EPS) add("late");
        if (prompt && *prompt < 100 - EPS) add("slow");
        if (pos && *pos > 100 + EPS) add("positivity_over");
        else if (pos && close(*pos, 100)) add("positivity_100");
        if (sev && *sev >= 50) add("severe_half");
        if (morb && *morb >= 100 - EPS) add("morbidity_all");
        // Reports sent, yet not one line stored for those months.
        if (comp && *comp > 0 && !row->stored) add("no_indicator");
    }
    if (before.empty()) return {};
    now.insert(now.end(), before.begin(), before.end());
    return now;
}

}  // namespace corvane::products::malaria::engine
