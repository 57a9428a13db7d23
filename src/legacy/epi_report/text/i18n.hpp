#pragma once
// The report language of the immunisation (EPI) report modules. It behaves
// as corvane::core::i18n (same texts, table and number forms) but keeps an
// active language of its own: the EPI report's build and its Word rendering
// set it here, and setting either language leaves the other unchanged. It
// has no fr_num and no fr_pct.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/i18n.hpp"

namespace corvane::legacy::epi_report::i18n {

using core::i18n::NNBSP;

// This instance's state.
core::i18n::Language& language();

std::string set_lang(std::string_view lang);
std::string get_lang();
bool is_fr();
std::string T(std::string_view en, std::optional<std::string_view> fr = std::nullopt);
// `register` is a keyword in C++, hence the longer name.
void register_pairs(const std::map<std::string, std::string>& mapping);
std::string TT(std::string_view en);
std::string fnum(double value, std::optional<int> dec = std::nullopt);
std::string fnum(std::string_view value, std::optional<int> dec = std::nullopt);
std::string fpct(double value, int dec = 1);
std::string fpct(std::string_view value, int dec = 1);

// French "de" before a name, elided before a vowel (the core's one rule).
using core::i18n::de_name;

}  // namespace corvane::legacy::epi_report::i18n
