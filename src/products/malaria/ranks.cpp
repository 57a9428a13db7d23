// Scorecard scores, orders and competition ranks, and the plausibility
// test. Every column counts out of 100 and the columns are averaged; a
// blank or impossible column counts 0 and stays in the divisor.
#include <cmath>
#include <stdexcept>

#include "base/text_forms.hpp"
#include "base/unicode.hpp"
#include "products/malaria/engine.hpp"

namespace corvane::products::malaria::engine {

namespace {

// Compensated (Neumaier) sum in sequence order.
class Sum {
public:
    void add(double x) {
        const double t = sum_ + x;
        if (std::fabs(sum_) >= std::fabs(x)) comp_ += (sum_ - t) + x;
        else comp_ += (x - t) + sum_;
        sum_ = t;
    }
    double value() const { return sum_ + comp_; }

private:
    double sum_ = 0, comp_ = 0;
};

// Exact decimal rounding of the binary value, ties to even: the fixed
// formatter rounds so, and reading its text back gives the nearest double.
double round_to(double x, int places) {
    double out = 0;
    base::parse_double(base::format_fixed(x, places), out);
    return out;
}

bool is_rate(std::string_view column) {
    for (const auto& [name, rate] : SCORE_PARTS)
        if (name == column) return rate;
    throw std::out_of_range("no scorecard column '" + std::string(column) + "'");
}

}  // namespace

double neumaier_sum(const std::vector<double>& values) {
    Sum s;
    for (double v : values) s.add(v);
    return s.value();
}

bool part_impossible(const ScoreRow& row, std::string_view attr, double value) {
    if (value > 100 + EPS) return true;
    if (attr == "morbidity") return value >= 100 - EPS;
    if (attr == "severe") return value >= 100 - EPS && row.sev_den.value_or(0) >= 3;
    return false;
}

double rank_score(const ScoreRow& row, const std::vector<std::string>& columns) {
    std::vector<std::string> cols = columns;
    if (cols.empty())
        for (const auto& [name, rate] : SCORE_PARTS) cols.push_back(name);
    Sum s;
    for (const auto& c : cols) {
        const Number v = row.column(c);
        if (!v || part_impossible(row, c, *v)) {
            s.add(0);
            continue;
        }
        s.add(is_rate(c) ? 100 - *v : *v);
    }
    return s.value() / static_cast<double>(cols.size());
}

double rank_key(const ScoreRow& row, const std::vector<std::string>& columns) {
    return -round_to(rank_score(row, columns), 6);
}

SortKey score_order(const ScoreRow& row, const std::vector<std::string>& columns) {
    return {rank_key(row, columns), base::casefold(row.name)};
}

bool implausible(const ScoreRow& row) {
    if (auto p = row.positivity(); p && *p > 100 + EPS) return true;
    if (auto m = row.morbidity(); m && *m >= 100 - EPS) return true;
    if (auto s = row.severe(); s && *s >= 100 - EPS && row.sev_den.value_or(0) >= 3) return true;
    return false;
}

std::vector<std::optional<int>> key_ranks(const std::vector<std::optional<double>>& keys) {
    std::vector<std::optional<int>> out;
    out.reserve(keys.size());
    for (const auto& k : keys) {
        if (!k) {
            out.emplace_back();
            continue;
        }
        int below = 0;
        for (const auto& o : keys)
            if (o && *o < *k) ++below;
        out.emplace_back(below + 1);
    }
    return out;
}

std::vector<std::optional<int>> competition_ranks(const std::vector<Number>& scores) {
    std::vector<std::optional<double>> keys;
    for (const auto& s : scores) keys.push_back(s ? std::optional<double>(-round_to(*s, 9)) : std::nullopt);
    return key_ranks(keys);
}

}  // namespace corvane::products::malaria::engine
