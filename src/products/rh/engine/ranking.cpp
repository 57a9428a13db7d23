// The data quality ranking: rows of counts, added for a district, ordered on
// the mean of their shares as printed.
#include <algorithm>

#include "base/unicode.hpp"
#include "products/rh/engine/engine.hpp"

namespace corvane::products::rh::engine {

// The row holds sums and counts rather than finished shares, so that combine_ranks can add rows
// field by field.
QualityRank quality_rank(const UnitResult& result, const std::optional<Reporting>& rep, long long outliers_found,
                         long long tested, std::optional<bool> silent_flag) {
    QualityRank row;
    row.name = result.unit;
    row.filled = result.completeness_pct;
    row.facilities = 1;
    row.outliers = outliers_found;
    row.tested = tested;
    if (rep) {
        row.expected = rep->expected;
        row.received = rep->received;
        row.on_time = rep->on_time;
    }
    for (auto e : result.checks) {
        auto w = weight(e.value.status);
        // NAS and NAP have no weight and must not enter the count either: OK, SOFT, HARD and NAS
        // add 1.5 credit over 3 checks, not 4.
        if (!w) continue;
        if (scored(e.id)) {
            row.coherence += *w;
            ++row.coherence_n;
        } else {
            row.cross += *w;
            ++row.cross_n;
        }
    }
    // An unset flag leaves silent_n at 0, which keeps "not judged" apart from a false flag,
    // counted as 0 out of 1.
    if (silent_flag) {
        row.silent = *silent_flag ? 1 : 0;
        row.silent_n = 1;
    }
    return row;
}

QualityRank combine_ranks(std::string name, std::span<const QualityRank> rows) {
    QualityRank out;
    out.name = std::move(name);
    for (const auto& r : rows) {
        out.expected += r.expected;
        out.received += r.received;
        out.on_time += r.on_time;
        // This adds percentages, so it means something only beside facilities: 80 and 60 give 140
        // over 2.
        out.filled += r.filled;
        out.facilities += r.facilities;
        out.coherence += r.coherence;
        out.coherence_n += r.coherence_n;
        out.cross += r.cross;
        out.cross_n += r.cross_n;
        out.outliers += r.outliers;
        out.tested += r.tested;
        out.silent += r.silent;
        out.silent_n += r.silent_n;
    }
    return out;
}

std::vector<std::pair<std::optional<int>, QualityRank>> rank_order(std::vector<QualityRank> rows) {
    struct Keyed {
        std::optional<double> overall;
        std::string folded;
        QualityRank row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (auto& r : rows) {
        // The score and the folded name are read before the row is moved into keyed.
        auto overall = r.overall();
        std::string folded = base::casefold(r.name);
        keyed.push_back({overall, std::move(folded), std::move(r)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // Rows with no overall go last, whatever their name. The others sort on the unrounded
        // figure, highest first, then on the folded name; full ties keep their input order.
        if (a.overall.has_value() != b.overall.has_value()) return a.overall.has_value();
        if (a.overall && *a.overall != *b.overall) return *a.overall > *b.overall;
        return a.folded < b.folded;
    });
    std::vector<double> printed;
    for (const auto& k : keyed) {
        if (k.overall) printed.push_back(round1(*k.overall));
    }
    std::vector<std::pair<std::optional<int>, QualityRank>> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) {
        std::optional<int> rank;
        if (k.overall) {
            double mine = round1(*k.overall);
            int higher = 0;
            // Rank is one more than the number of rows printed higher, so equal printed figures
            // share a rank and the next one skips: 91.2, 91.2, 90.0 rank 1, 1, 3. Rows without an
            // overall get no rank.
            for (double p : printed) higher += p > mine;
            rank = 1 + higher;
        }
        out.emplace_back(rank, std::move(k.row));
    }
    return out;
}

}  // namespace corvane::products::rh::engine
