#pragma once
// Script and page templates filled with tokens in one pass: a value
// inserted is never searched for tokens again, so an outside text (a DHIS2
// name) that reads like a token stays as it is. What a value must be to
// stay inert where it lands (a JSON literal in a script, HTML-escaped text
// in a page) is the caller's part.
//
//   base::fill("var OU = __OU__;", {{"__OU__", base::json_line(uid)}})
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::base {

// Tokens and their values, in order.
using Tokens = std::vector<std::pair<std::string, std::string>>;

// Every occurrence of a token in the template's own text replaced by its
// value (the longest token where several begin at one place); inserted
// values are never searched again. Throws std::logic_error
// "template left unsubstituted tokens: ['__X__']" when a token of the
// list still stands in the template's own text afterwards (a token that
// formed across a replacement).
std::string fill(std::string_view template_text, const Tokens& tokens);

}  // namespace corvane::base
