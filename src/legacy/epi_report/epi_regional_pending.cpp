// Placeholders for the section 6 to 11 builders until they land.
#include "legacy/epi_report/epi_regional.hpp"

namespace corvane::legacy::epi_report::epi_regional {

// Seven section builders that ignore their arguments and return an empty Lines, so a caller that
// appends their result adds nothing to the report and meets no error from them.
Lines _vaccination(const Context&) { return {}; }
Lines _multi_year(const Context&, std::string_view, const std::vector<std::string>&) { return {}; }
Lines _malaria(const Context&) { return {}; }
Lines _caught_up(const Context&, const std::vector<std::string>&) { return {}; }
Lines _logistics(const Context&) { return {}; }
Lines _communication(const Context&) { return {}; }
Lines _actions_finance(const Context&) { return {}; }

}  // namespace corvane::legacy::epi_report::epi_regional
