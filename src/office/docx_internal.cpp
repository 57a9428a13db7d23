/*
 * Reads and writes small pieces of WordprocessingML on libxml2 nodes, mapping C++ values to the
 * strings the format expects. The spacing setters share one w:spacing element and touch only their
 * own attributes, so they can be called in either order.
 */
#include "office/docx_internal.hpp"

#include <cmath>
#include <string>

#include "office/xml.hpp"

namespace corvane::office::docx::detail {

long long attr_int(xmlNodePtr n, std::string_view qn, long long fallback) {
    auto v = xml::attr(n, qn);
    if (!v || v->empty()) return fallback;
    try {
        // stoll throws on text without a leading number and on overflow, and both end in the
        // fallback. It stops at the first character that does not fit, so "12.5" gives 12.
        return std::stoll(*v);
    } catch (...) {
        return fallback;
    }
}

void set_on_off(xmlNodePtr parent, std::string_view qn, std::optional<bool> on) {
    if (!on) {
        xml::remove_children(parent, qn);
        return;
    }
    xmlNodePtr n = xml::get_or_add(parent, qn);
    if (*on)
        xml::remove_attr(n, "w:val");
    else
        xml::set_attr(n, "w:val", "0");
}

std::optional<bool> on_off(xmlNodePtr parent, std::string_view qn) {
    xmlNodePtr n = xml::child(parent, qn);
    if (!n) return std::nullopt;
    auto v = xml::attr(n, "w:val");
    // The bare element means on.
    if (!v) return true;
    return !(*v == "0" || *v == "false" || *v == "off");
}

void set_twips(xmlNodePtr n, std::string_view qn, Emu v) { xml::set_attr(n, qn, std::to_string(to_twips(v))); }

void set_spacing(xmlNodePtr pPr, std::string_view side, double points) {
    set_twips(xml::get_or_add(pPr, "w:spacing"), side, pt(points));
}

void set_line_multiple(xmlNodePtr pPr, double multiple) {
    xmlNodePtr s = xml::get_or_add(pPr, "w:spacing");
    // With the rule "auto", w:line counts 240ths of a line, so 1.5 becomes 360.
    xml::set_attr(s, "w:line", std::to_string(std::lround(multiple * 240)));
    xml::set_attr(s, "w:lineRule", "auto");
}

void set_shading(xmlNodePtr props, std::string_view fill) {
    xml::remove_children(props, "w:shd");
    if (fill.empty()) return;
    xmlNodePtr s = xml::insert(props, "w:shd");
    xml::set_attr(s, "w:val", "clear");
    xml::set_attr(s, "w:color", "auto");
    xml::set_attr(s, "w:fill", fill);
}

}  // namespace corvane::office::docx::detail
