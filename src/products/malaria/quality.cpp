// Facility data-quality scores: the report was sent, on time, its fields
// filled and its figures coherent, each out of 100, and their mean.
#include <algorithm>

#include "base/unicode.hpp"
#include "products/malaria/engine.hpp"

namespace corvane::products::malaria::engine {

// A missing part counts 0 and the divisor stays 4: parts of 100, 50, 90 and none give 240 / 4 =
// 60.
double QualityScore::overall() const {
    return neumaier_sum({reporting.value_or(0), promptness.value_or(0), filled.value_or(0), coherence.value_or(0)}) / 4.0;
}

// Units with no expected reports, or zero, get no score at all; the rest come back best first.
std::vector<QualityScore> quality_scores(const Review& review) {
    std::vector<QualityScore> out;
    for (const auto& u : review.units) {
        if (!u.expected || *u.expected <= 0) continue;
        std::vector<double> kept;
        // Pairs shares with stored flags by column index, up to the shorter list. A stored column
        // without a share counts 0; an unstored one is left out of the divisor too.
        auto keep = [&](const std::vector<Number>& shares, const std::vector<bool>& stored) {
            const std::size_t n = std::min(shares.size(), stored.size());
            for (std::size_t i = 0; i < n; ++i)
                if (stored[i]) kept.push_back(shares[i].value_or(0));
        };
        keep(u.clinical, review.clinical_stored);
        keep(u.logistics, review.logistics_stored);
        QualityScore q;
        q.name = u.name;
        q.district = u.district;
        q.id = u.id;
        // Shares of 1, 0.5 and none in three stored columns give 100 * 1.5 / 3 = 50.
        if (!kept.empty()) q.filled = 100.0 * neumaier_sum(kept) / static_cast<double>(kept.size());
        for (const auto& c : u.checks) {
            if (!c.counted()) continue;
            ++q.checks_run;
            if (c.failed()) ++q.checks_failed;
        }
        // Without a counted check, coherence stays unset, which avoids dividing by zero. Eight run
        // and two failed give 75.
        if (q.checks_run > 0) q.coherence = 100.0 * (q.checks_run - q.checks_failed) / q.checks_run;
        q.promptness = rate(u.on_time, u.expected);
        q.reporting = u.reporting();
        out.push_back(std::move(q));
    }
    std::vector<std::pair<std::pair<double, std::string>, std::size_t>> keys;
    // The score is negated so that an ascending sort puts the highest first, with the case-folded
    // name deciding ties.
    for (std::size_t i = 0; i < out.size(); ++i) keys.push_back({{-out[i].overall(), base::casefold(out[i].name)}, i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QualityScore> sorted;
    sorted.reserve(out.size());
    for (const auto& k : keys) sorted.push_back(std::move(out[k.second]));
    return sorted;
}

}  // namespace corvane::products::malaria::engine
