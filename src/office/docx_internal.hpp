#pragma once
// Small element helpers shared by the word-processing writer's files.
#include <libxml/tree.h>

#include <optional>
#include <string_view>

#include "office/docx.hpp"

namespace corvane::office::docx::detail {

// A whole-number attribute, or `fallback` when absent, empty or not a number.
long long attr_int(xmlNodePtr n, std::string_view qn, long long fallback = 0);
// An on/off property child (w:b, w:i, w:keepNext ...): true writes it bare,
// false writes w:val="0", no value removes it.
void set_on_off(xmlNodePtr parent, std::string_view qn, std::optional<bool> on);
// Reads such a property: no value when the child is absent.
std::optional<bool> on_off(xmlNodePtr parent, std::string_view qn);
// Writes a length as twips into an attribute.
void set_twips(xmlNodePtr n, std::string_view qn, Emu v);
// Paragraph spacing inside a w:pPr: space before or after ("w:before",
// "w:after") in points, and line spacing as a multiple of single.
void set_spacing(xmlNodePtr pPr, std::string_view side, double points);
void set_line_multiple(xmlNodePtr pPr, double multiple);
// Replaces the w:shd of a property holder (w:pPr, w:tcPr) with a clear
// shading of `fill` (six hexadecimal digits); an empty fill removes it.
void set_shading(xmlNodePtr props, std::string_view fill);

}  // namespace corvane::office::docx::detail
