// A facility's report status, the lines it had to fill and its follow-up
// priority. A case line stored as zero is a report; a line nobody in scope
// stored is not on the form in this extract.
#include "products/malaria/engine.hpp"

namespace corvane::products::malaria::engine {

std::string report_status(Number expected, Number actual, const LineMap& values) {
    const bool cases = uses_form(values, lines::CASE_KEYS());
    if (!expected || close(*expected, 0)) return cases ? "unassigned" : "outside";
    if (!actual) return cases ? "unreceived" : "unassigned";
    if (close(*actual, 0)) return cases ? "unreceived" : "silent";
    return cases ? "reported" : "empty";
}

std::vector<std::string> required_keys(const LineMap& values, const Present& present) {
    std::vector<std::string> out;
    auto take = [&](const auto& group) {
        for (std::string_view k : group) {
            const int id = lines::key_id(k);
            if (!present[static_cast<std::size_t>(id)]) continue;
            bool seen = false;
            for (const auto& o : out) seen = seen || o == k;
            if (!seen) out.emplace_back(k);
        }
    };
    const bool older = uses_form(values, lines::COMBINED_CASE);
    const bool split = uses_form(values, lines::SPLIT_CASE);
    if (older) take(lines::COMBINED_CASE);
    if (split) take(lines::SPLIT_CASE);
    if (older || split) {
        take(lines::SHARED);
        take(lines::PREVENTION);
    }
    return out;
}

std::pair<std::string, int> priority_of(std::string_view status, int impossible, int gaps, int blanks) {
    const int issues = impossible + gaps + (blanks != 0 ? 1 : 0);
    if (status == "outside" || status == "unassigned" || status == "unreceived") return {"clarify", issues};
    if (status == "silent" || status == "empty") return {"no_data", issues};
    if (issues >= 2) return {"several", issues};
    if (issues == 1) return {"one", 1};
    return {"none", 0};
}

}  // namespace corvane::products::malaria::engine
