#pragma once
// One coherence check added up over several facilities and read like one
// result: the same status, sides and ratio, plus the incoherence rate over
// the facilities given. The status is decided on the sums alone, so
// facilities incoherent on their own may add up to "ok"; they still count
// in the rate.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace corvane::products::malaria::document {

struct Agg {
    std::optional<double> a, b;
    int listed = 0;    // results given
    int bad = 0;       // of them shown impossible ("incoherent", "nd")
    int computed = 0;  // of them with both sides
    std::string status = "skip";

    // Results: anything with `a`, `b` and shown_impossible(). kind "eq"
    // expects A = B, any other A >= B.
    template <class Results>
    Agg(const Results& results, const std::string& kind) {
        for (const auto& r : results) {
            ++listed;
            if (r.shown_impossible()) ++bad;
            if (!r.a || !r.b) continue;
            ++computed;
            a = a.value_or(0) + *r.a;
            b = b.value_or(0) + *r.b;
        }
        if (!computed) status = "skip";
        else if (std::fabs(*a) < 1e-9 && std::fabs(*b) < 1e-9) status = "na";
        else if (std::fabs(*a) < 1e-9) status = "nd";
        else if (kind == "eq") status = std::fabs(*a - *b) < 1e-6 ? "ok" : "incoherent";
        else status = *b > *a + 1e-6 ? "incoherent" : "ok";
    }

    std::optional<double> ratio() const {
        if (!a || !b || std::fabs(*a) < 1e-9) return std::nullopt;
        return *b / *a;
    }
    std::optional<double> rate() const {
        if (!computed) return std::nullopt;
        return 100.0 * bad / listed;
    }
};

}  // namespace corvane::products::malaria::document
