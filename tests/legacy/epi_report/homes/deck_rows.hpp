#pragma once
// A saved deck slide's table read back row by row, its texts, and the
// slides of a whole deck checked against the reference deck's order.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/grids/reference_tables.hpp"
#include "support/ooxml.hpp"

namespace corvane::testing::epi {

// The cell texts of a slide's table, row by row.
inline std::vector<std::vector<std::string>> table_rows(const ooxml::Xml& slide) {
    std::vector<std::vector<std::string>> out;
    for (xmlNodePtr tr : slide.nodes("//a:tbl/a:tr")) {
        std::vector<std::string> row;
        for (xmlNodePtr tc : slide.nodes("a:tc", tr)) row.push_back(slide.str("string(.)", tc));
        out.push_back(std::move(row));
    }
    return out;
}

// Every paragraph's text of a slide, each followed by a line feed.
inline std::string slide_paragraphs(const ooxml::Xml& slide) {
    std::string out;
    for (xmlNodePtr p : slide.nodes("//a:p")) out += slide.str("string(.)", p) + "\n";
    return out;
}

// The first text of every slide of a saved deck (its heading, a divider's
// number, the cover's title); on a draft the second, after the draft line
// that opens every slide but the cover.
inline std::vector<std::string> deck_headings(const std::filesystem::path& file, std::size_t slides, bool draft) {
    std::vector<std::string> out;
    for (std::size_t n = 1; n <= slides; ++n) {
        const auto texts = ooxml::Xml(file, "ppt/slides/slide" + std::to_string(n) + ".xml").strs("//a:t");
        const std::size_t first = draft && n > 1 ? 1 : 0;
        out.push_back(texts.size() > first ? texts[first] : "");
    }
    return out;
}

// The beginnings of the headings of a whole deck, one a slide, in the
// reference deck's order: the priority actions and the problems once each
// (they run over as many slides as they need); the problems only when the
// deck was handed the cache and had any.
inline std::vector<std::string> deck_order(bool regional, bool en, bool problems) {
    const auto t = [en](const char* english, const char* french) { return std::string(en ? english : french); };
    std::vector<std::string> out = {t("PERFORMANCE OF ROUTINE VACCINATION", "PERFORMANCE DE LA VACCINATION SYST\u00c9MATIQUE"),
                                    "Plan", t("Context", "Contexte"), "II"};
    if (regional) out.push_back(t("Vaccination Service Offer by HD", "Offre de service de vaccination par DS"));
    out.push_back(t("Completeness and timeliness by ", "Compl\u00e9tude et promptitude par "));
    out.push_back(t("Completeness and Timeliness of ", "Compl\u00e9tude et promptitude, "));
    out.push_back(t("Rate of Implementation of Fixed", "Taux de mise en \u0153uvre des strat\u00e9gies fixes"));
    out.push_back(t("Rate of Implementation of Outreach", "Taux de mise en \u0153uvre des strat\u00e9gies avanc\u00e9es"));
    out.push_back(t("Communication: health talks", "Communication : causeries"));
    const char* antigens[] = {"Penta 1", "Penta 3", "MR 1", "MR 2"};
    for (const char* label : antigens) out.push_back(t("Completeness of variables ", "Compl\u00e9tude des variables ") + label);
    for (const char* label : antigens) out.push_back(t("Trend analysis ", "Analyse de tendance ") + label);
    out.push_back("III");
    out.push_back(t("Performance of Routine Vaccination by ", "Performance de la vaccination syst\u00e9matique par "));
    out.push_back(t("HPV Vaccination", "Vaccination HPV"));
    out.push_back(t("Vaccination of Pregnant Women", "Vaccination des femmes enceintes"));
    out.push_back(t("Malaria Vaccination Coverage", "Couverture de la vaccination antipaludique"));
    out.push_back(t("Children Not Vaccinated with Penta 1", "Enfants non vaccin\u00e9s au Penta 1"));
    for (const char* label : antigens) out.push_back(t("Vaccine equity, ", "\u00c9quit\u00e9 vaccinale, ") + label);
    out.push_back(t("Tracer vaccines: doses", "Vaccins traceurs : doses"));
    out.push_back(t("Tracer vaccines: coverage", "Vaccins traceurs : couverture"));
    out.push_back("IV");
    const std::pair<const char*, const char*> contacts[] = {{"birth contact", "contact de la naissance"},
                                                            {"6-week contact", "contact de 6 semaines"},
                                                            {"10-week contact", "contact de 10 semaines"},
                                                            {"14-week contact", "contact de 14 semaines"},
                                                            {"9-month contact", "contact de 9 mois"}};
    for (const auto& [english, french] : contacts)
        out.push_back(en ? "Vaccines administered simultaneously at the " + std::string(english)
                         : "Vaccins administr\u00e9s simultan\u00e9ment au " + std::string(french));
    out.push_back("V");
    const std::size_t pages = legacy::epi_report::epi_reference_tables::MANAGEMENT_PAGES().size();
    for (std::size_t i = 0; i < pages; ++i)
        out.push_back(t("Vaccine and Input Management ", "Gestion des vaccins et intrants "));
    out.push_back("VI");
    out.push_back(t("Children vaccinated in supported districts", "Enfants vaccin\u00e9s dans les districts appuy\u00e9s"));
    out.push_back(t("SWOT analysis", "Analyse SWOT"));
    out.push_back(t("Priority actions", "Actions prioritaires"));
    if (problems)
        out.push_back(t("Priority actions: data quality problems by ",
                        "Actions prioritaires : probl\u00e8mes de qualit\u00e9 par "));
    out.push_back(t("THANK YOU", "MERCI"));
    return out;
}

// A heading that ends with its page number, as " (2/3)".
inline bool numbered_page(const std::string& heading) {
    const std::size_t open = heading.rfind(" (");
    if (open == std::string::npos || !heading.ends_with(")")) return false;
    const std::string inner = heading.substr(open + 2, heading.size() - open - 3);
    const std::size_t slash = inner.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == inner.size()) return false;
    return inner.find_first_not_of("0123456789/") == std::string::npos && inner.find('/', slash + 1) == std::string::npos;
}

// Every heading begins with its entry of `expected`, in order and all of
// them met; a heading that begins as the entry before does instead belongs
// to the same group of several pages (priority actions, problems, the
// vaccine-management slides of a long list of facilities, and any grid
// whose pages carry their numbers).
inline void expect_deck_order(const std::vector<std::string>& headings, const std::vector<std::string>& expected) {
    std::size_t e = 0;
    for (std::size_t h = 0; h < headings.size(); ++h) {
        if (e < expected.size() && headings[h].starts_with(expected[e])) {
            ++e;
            continue;
        }
        const bool paged = e > 0 && (numbered_page(headings[h]) || expected[e - 1].starts_with("Priority actions") ||
                                     expected[e - 1].starts_with("Actions prioritaires") ||
                                     expected[e - 1].starts_with("Vaccine and Input Management") ||
                                     expected[e - 1].starts_with("Gestion des vaccins et intrants"));
        ASSERT_TRUE(paged && headings[h].starts_with(expected[e - 1]))
            << "slide " << h + 1 << ": " << headings[h] << " where " << (e < expected.size() ? expected[e] : "the end")
            << " was due";
    }
    EXPECT_EQ(e, expected.size()) << "missing: " << (e < expected.size() ? expected[e] : "");
}

}  // namespace corvane::testing::epi
