#pragma once
// Stand-in for the report language layer until it lands on this branch.
#include <string>
#include <string_view>

namespace corvane::legacy::halvern::lang_seam {

std::string set_lang(std::string_view lang);
bool is_fr();
std::string T(std::string_view en, std::string_view fr);

}  // namespace corvane::legacy::halvern::lang_seam
