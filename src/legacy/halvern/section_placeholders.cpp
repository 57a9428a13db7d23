// The section builders not written yet: each returns an empty body (see
// section_builders.hpp). A section's own file replaces its function here.
#include "legacy/halvern/section_builders.hpp"

namespace corvane::legacy::halvern::report {

Lines finance_section(const std::vector<Json>&, Figures&, const std::string&, const PrevDoc&) { return {}; }
Lines recommendations(const Json&, const Json&, int, const std::vector<std::string>&, const Json&) { return {}; }

}  // namespace corvane::legacy::halvern::report
