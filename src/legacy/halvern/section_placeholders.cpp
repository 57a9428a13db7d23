// The section builders not written yet: each returns an empty body (see
// section_builders.hpp). A section's own file replaces its function here.
#include "legacy/halvern/section_builders.hpp"

namespace corvane::legacy::halvern::report {

Lines tb_section(const Json&, const Json&, int, Figures&, Trend&, const PrevDoc&, const std::string&,
                 const std::string&) {
    return {};
}
Lines causes_section(const Json&, const std::string&, const std::string&, Figures&, const std::string&) { return {}; }
Lines campaigns_section(const Json&, const std::string&, const std::string&, const std::string&, Figures&, Trend&) {
    return {};
}
Lines uhc_section(const Json&, Figures&, const std::string&) { return {}; }
Lines drugs_section(const Json&, const Json&, int, Figures&, Trend&, const PrevDoc&, const std::string&,
                    const std::string&) {
    return {};
}
Lines blood_section(const Json&, Figures&, const std::string&) { return {}; }

}  // namespace corvane::legacy::halvern::report
