#include <gtest/gtest.h>

#include "legacy/halvern/homes/section_checks.hpp"

void check_malaria_section(const std::vector<std::string>& lines, bool fr) {
    (void)lines;
    (void)fr;
}
