// Rates and coverages over a population that lacks health areas whose
// facilities the report counts, on the whole region's sample home. Which
// areas a year's population lacks is found again by the test from the raw
// files: the org-unit tree, the population exports of the year and the
// month exports of the district (a facility that holds a number in them is
// counted). Every coverage, rate or notification a district's report prints
// over such a population is marked, with no grade or target reading, and
// its section names the areas; every series across years that holds such a
// year marks it, names its areas and draws no course from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/homes/homes.hpp"
#include "legacy/halvern/homes/region_documents.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/program/generate.hpp"
#include "legacy/halvern/read/aggregate_periods.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/parse.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/sweep.hpp"
#include "legacy/halvern/read/tree_files.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/report.hpp"
#include "support/support.hpp"

namespace t = corvane::testing;
namespace halvern = corvane::legacy::halvern;
namespace report = corvane::legacy::halvern::report;
namespace apppaths = corvane::legacy::halvern::apppaths;
using namespace corvane::testing::region;

namespace {

// The org units of the tree: name, level, and the ids of the district and
// health area they stand in (by the path /region/district/area/facility).
struct Unit {
    std::string name;
    int level = 0;
    std::string district, area;
};

std::map<std::string, Unit> org_units(const fs::path& root) {
    std::map<std::string, Unit> out;
    for (const auto& u : report::Json::parse(corvane::base::read_file(root / "_metadata" / "orgunit_tree_LM.json"))) {
        Unit unit;
        unit.name = u.at("name").get<std::string>();
        unit.level = u.value("level", 0);
        std::vector<std::string> ids;
        std::stringstream path(u.value("path", ""));
        for (std::string id; std::getline(path, id, '/');)
            if (!id.empty()) ids.push_back(id);
        if (ids.size() >= 2) unit.district = ids[1];
        if (ids.size() >= 3) unit.area = ids[2];
        out[u.at("id").get<std::string>()] = unit;
    }
    return out;
}

// An area's name as the report gives it: without "AS ".
std::string area_shown(std::string name) {
    if (name.starts_with("AS ")) name.erase(0, 3);
    return name;
}

// The health areas (ids) a year's population exports give a positive
// figure, in any of its files.
std::set<std::string> peopled_areas(const fs::path& root, const std::map<std::string, Unit>& units,
                                    const std::string& year) {
    std::set<std::string> out;
    for (const auto& file : fs::directory_iterator(root / "_metadata")) {
        const std::string name = corvane::base::path_text(file.path().filename());
        if (!name.starts_with("POPULATION_" + year + "_") || !name.ends_with(".csv")) continue;
        for_each_row(file.path(), [&](const ExportRow& r) {
            const auto unit = units.find(r.unit);
            const std::optional<double> v = export_value(r.value);
            if (r.deleted || unit == units.end() || unit->second.area.empty() || !v || *v <= 0) return;
            out.insert(unit->second.area);
        });
    }
    return out;
}

// The areas of a district whose facilities hold a number in its month
// exports of `months` and which the year's population does not people,
// by name, sorted; none when the population peoples no area of the
// district (it has no population to divide by then).
std::vector<std::string> missing_areas(const fs::path& root, const std::map<std::string, Unit>& units,
                                       const std::string& file, const std::vector<std::string>& months,
                                       const std::set<std::string>& peopled) {
    std::set<std::string> counted;
    std::string district;
    for (const std::string& month : months) {
        const fs::path csv = root / month / ("LM_" + month + "_" + file + ".csv");
        if (!fs::exists(csv)) continue;
        for_each_row(csv, [&](const ExportRow& r) {
            const auto unit = units.find(r.unit);
            if (r.deleted || unit == units.end() || unit->second.level != 5 || !export_value(r.value)) return;
            counted.insert(unit->second.area);
            district = unit->second.district;
        });
    }
    const bool any_peopled = std::any_of(peopled.begin(), peopled.end(), [&](const std::string& area) {
        const auto unit = units.find(area);
        return unit != units.end() && unit->second.district == district;
    });
    std::vector<std::string> out;
    if (!any_peopled) return out;
    for (const std::string& area : counted)
        if (!peopled.contains(area)) out.push_back(area_shown(units.at(area).name));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> months_of(int year, int first, int last) {
    std::vector<std::string> out;
    for (int m = first; m <= last; ++m) out.push_back(std::to_string(year) + (m < 10 ? "0" : "") + std::to_string(m));
    return out;
}

std::string mark(bool fr) { return fr ? "chiffre à valider" : "figure to validate"; }

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Whether the section holds a note to validate naming every area, and
// every one of `labels` when given.
bool names_them(const Lines& section, bool fr, const std::vector<std::string>& areas,
                const std::vector<std::string>& labels = {}) {
    return std::any_of(section.begin(), section.end(), [&](const std::string& line) {
        if (!line.starts_with(fr ? "_Chiffre à valider" : "_Figure to validate")) return false;
        for (const std::string& area : areas)
            if (!has(line, area)) return false;
        for (const std::string& label : labels)
            if (!has(line, label)) return false;
        return true;
    });
}

// A rate or coverage a district's report prints over its population: the
// section, the words that find it, and whether its figure comes after them
// (a sentence, cut at its end) or is the whole line (a table row).
struct PopulationFigure {
    std::string section;
    std::string en, fr;
};

const std::vector<PopulationFigure> POPULATION_FIGURES = {
    {"3.", "% of expected", " % des attendues"},
    {"3.", "Total ANC4 coverage for the district stands at", "La couverture totale en CPN4 du district s'établit à"},
    {"6b.", "New acceptors represent", "Les nouvelles acceptatrices représentent"},
    {"7.", "for **Penta 3 is", "pour le **Penta 3 est de"},
    {"8.", "The confirmed-case incidence stands at", "L'incidence des cas confirmés s'établit à"},
    {"8.", " per 100,000 inhabitants**", " pour 100 000 habitants**"},
    {"8.", "IPT3 coverage among expected pregnant women", "La couverture en TPI3 parmi les femmes enceintes attendues"},
    {"8.", "| Incidence per 1,000 inhabitants", "| Incidence pour 1 000 habitants"},
    {"8.", "| Deaths per 100,000 inhabitants", "| Décès pour 100 000 habitants"},
    {"8.", "| IPT2 coverage", "| Couverture TPI2"},
    {"8.", "| IPT3 coverage", "| Couverture TPI3"},
    {"10.", "This gives a case notification rate of", "Cela donne un taux de notification des cas de"},
};

// The text of a figure from the words that find it to the end of its
// sentence (". " or the line's end); a table row whole.
std::string figure_text(const std::string& line, std::size_t at) {
    if (line.starts_with("| ")) return line;
    const std::size_t end = line.find(". ", at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

TEST(HalvernRegionDocuments, EveryRateOverAPopulationThatLacksCountedAreasIsToValidate) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const QuarterDocuments& q = quarter_documents();
    const auto units = org_units(q.root);
    const std::set<std::string> peopled = peopled_areas(q.root, units, "2026");
    std::size_t districts = 0, figures = 0;
    for (const Document& d : q.all) {
        if (d.regional()) continue;
        const std::vector<std::string> missing = missing_areas(q.root, units, d.file, Q1_2026, peopled);
        if (missing.empty()) continue;
        SCOPED_TRACE(d.district + (d.fr ? " (fr)" : " (en)"));
        ++districts;
        // The demography says which areas it lacks.
        EXPECT_TRUE(names_them(section_of(d.lines, "1."), d.fr, missing));
        std::set<std::string> sections;
        for (const PopulationFigure& f : POPULATION_FIGURES) {
            const Lines section = section_of(d.lines, f.section);
            const std::string& words = d.fr ? f.fr : f.en;
            for (const std::string& line : section)
                for (std::size_t at = line.find(words); at != std::string::npos; at = line.find(words, at + 1)) {
                    const std::string text = figure_text(line, at);
                    ++figures;
                    sections.insert(f.section);
                    EXPECT_TRUE(has(text, mark(d.fr))) << text;
                    for (const char* grade : {"{{G}}", "{{Y}}", "{{R}}"}) EXPECT_FALSE(has(text, grade)) << text;
                    // No target is read from it.
                    for (const char* reading : {"meeting the", "below the target", "must be strengthened",
                                                "atteignant", "en deçà de la cible", "doit être renforcé"})
                        EXPECT_FALSE(has(text, reading)) << text;
                }
        }
        for (const std::string& key : sections) EXPECT_TRUE(names_them(section_of(d.lines, key), d.fr, missing)) << key;
        // No recommendation reads a coverage against its target.
        Lines recommendations;
        auto heading = std::find(d.lines.begin(), d.lines.end(), d.fr ? "## RECOMMANDATIONS" : "## RECOMMENDATIONS");
        if (heading != d.lines.end())
            for (auto at = heading + 1; at != d.lines.end() && !at->starts_with("## "); ++at) recommendations.push_back(*at);
        EXPECT_FALSE(recommendations.empty());
        for (const std::string& line : recommendations)
            for (const char* rule : {"Raise ANC4 coverage", "Relever la couverture en CPN4", "Bring Penta 3 coverage",
                                     "Porter la couverture Penta 3", "IPT3 is only", "le TPI3 ne couvre que"})
                EXPECT_FALSE(has(line, rule)) << line;
    }
    // The region's home holds such a district, and its report such figures.
    EXPECT_GT(districts, 0u);
    EXPECT_GT(figures, 0u);

    // The region's population lacks those areas too: its demography names
    // them by district, and every key coverage is marked, none ranked.
    for (const Document& d : q.all) {
        if (!d.regional()) continue;
        SCOPED_TRACE(d.fr ? "REGION (fr)" : "REGION (en)");
        const Lines intro = section_of(d.lines, "1.");
        const Lines coverage = section_of(d.lines, "2.");
        std::size_t rows = 0;
        for (const Document& district : q.all) {
            if (district.regional() || district.fr != d.fr) continue;
            const std::vector<std::string> missing = missing_areas(q.root, units, district.file, Q1_2026, peopled);
            if (missing.empty()) continue;
            std::vector<std::string> named = missing;
            named.push_back(district.district);
            EXPECT_TRUE(names_them(intro, d.fr, named)) << district.district;
            EXPECT_TRUE(names_them(coverage, d.fr, named)) << district.district;
            // The key coverage table: the first after its heading.
            auto at = std::find_if(coverage.begin(), coverage.end(), [&](const std::string& l) {
                return l.starts_with(d.fr ? "### INDICATEURS CLÉS DE COUVERTURE" : "### KEY COVERAGE INDICATORS");
            });
            ASSERT_NE(at, coverage.end());
            at = std::find_if(at, coverage.end(), [](const std::string& l) { return l.starts_with("| "); });
            for (at = at == coverage.end() ? at : at + 1; at != coverage.end() && at->starts_with("|"); ++at) {
                const std::vector<std::string> c = cells(*at);
                if (c.size() != 4 || !has(c[3], "%")) continue;
                ++rows;
                EXPECT_TRUE(has(c[3], mark(d.fr))) << *at;
            }
            for (const std::string& line : coverage)
                for (const char* ranking : {"strongest on", "weakest on", "meilleure sur", "plus faible sur"})
                    EXPECT_FALSE(has(line, ranking)) << line;
        }
        EXPECT_GT(rows, 0u);
    }
}

namespace {

// A series across years as a district report prints it: its section, the
// caption of its figure (which gives its first and last years), the line
// that reads it, and the words of a course drawn from it.
struct Series {
    std::string section;
    std::string caption_en, caption_fr;
    std::string line_en, line_fr;
    std::vector<std::string> course_en, course_fr;
    bool whole_years;  // counted over each whole year, not the quarter's months
};

const std::vector<Series> SERIES = {
    {"3.",
     "Coverage of ANC4 — same period compared across years, ",
     "Couverture de la CPN4 — même période comparée entre années, ",
     "Total ANC4 coverage",
     "La couverture totale en CPN4",
     {"steadily dropping", "Coverage has fallen", "Coverage has improved", "which by itself"},
     {"baisse régulièrement", "La couverture a baissé", "s'est améliorée", "à lui seul"},
     false},
    {"7.",
     "Tracer vaccine coverage — same period compared across years, ",
     "Couverture des vaccins traceurs — même période comparée entre années, ",
     "Comparing the same period across years",
     "En comparant la même période entre les années",
     {"a consistent decline", "an improvement", "a plateau", "no steady trend", "; lowest ", "which by itself"},
     {"une baisse constante", "une amélioration", "un plateau", "aucune tendance régulière", "au plus bas",
      "à lui seul"},
     false},
    {"10.",
     "TB yearly case notification rate, ",
     "Taux annuel de notification des cas de TB, ",
     "The TB notification rate",
     "Le taux de notification de la TB",
     {"has **", "which by itself"},
     {"TB **", "à lui seul"},
     true},
};

// The first and last years a series' caption names, each with the words
// before its year ("Q1 "): "…, Q1 2022 to Q1 2026" or "…, 2022–2026".
struct Span {
    std::string prefix;
    int from = 0, to = 0;
};
std::optional<Span> caption_span(const std::string& caption_tail) {
    const corvane::base::Regex rx("^(\\S+ )?(\\d{4})(?: to | à |–)(?:\\S+ )?(\\d{4})");
    const auto m = rx.search(caption_tail);
    if (!m) return std::nullopt;
    return Span{m->str(1), std::stoi(m->str(2)), std::stoi(m->str(3))};
}

}  // namespace

TEST(HalvernRegionHome, EveryYearOfASeriesOverAPopulationThatLacksCountedAreasIsToValidate) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const fs::path source = t::halvern::region_sample() / "district";
    const fs::path home = t::own_output_dir("halvern/population-gap-years");
    fs::remove_all(home);
    fs::create_directories(home);
    const t::ScopedHome scoped(home);
    apppaths::reset_DATA();
    halvern::set_clock(t::halvern::fixed_time);
    const fs::path root = apppaths::DATA();
    t::halvern::copy_district_tree(source, root, {"_pnlt"});
    const auto units = org_units(root);

    // Each year's areas missing from its population, of the quarter's
    // months and of the whole year, district by district, from the raw
    // files of the home.
    const int now = 2026;
    std::map<std::string, std::map<int, std::vector<std::string>>> quarter_gap, year_gap;  // file -> year -> areas
    std::set<std::string> files;
    for (const auto& [id, unit] : units)
        if (unit.level == 3 && unit.name.starts_with("District ")) {
            std::string file = unit.name.substr(std::string("District ").size());
            std::replace(file.begin(), file.end(), ' ', '_');
            files.insert(file);
        }
    for (int y = now - 4; y <= now; ++y) {
        const std::set<std::string> peopled = peopled_areas(root, units, std::to_string(y));
        for (const std::string& file : files) {
            if (const auto m = missing_areas(source, units, file, months_of(y, 1, 3), peopled); !m.empty())
                quarter_gap[file][y] = m;
            if (y < now)
                if (const auto m = missing_areas(source, units, file, months_of(y, 1, 12), peopled); !m.empty())
                    year_gap[file][y] = m;
        }
    }
    std::set<std::string> lacking;
    for (const auto& [file, years] : quarter_gap) lacking.insert(file);
    for (const auto& [file, years] : year_gap) lacking.insert(file);
    ASSERT_FALSE(lacking.empty()) << "no district's population lacks a counted area in any year";

    // Those districts' months of the five years, each earlier year whole
    // (its yearly document holds the notifications of the TB series), and
    // the quarter's; their reports of the quarter in both languages.
    std::vector<std::string> months;
    for (int y = now - 4; y < now; ++y)
        for (const std::string& m : months_of(y, 1, 12)) months.push_back(m);
    for (const std::string& m : months_of(now, 1, 3)) months.push_back(m);
    for (const std::string& m : months) {
        fs::create_directories(root / m);
        for (const std::string& file : lacking)
            for (const std::string kind : {"LM_", "LMWK_"})
                if (const fs::path csv = source / m / (kind + m + "_" + file + ".csv"); fs::exists(csv))
                    corvane::base::copy_file_replacing(csv, root / m / csv.filename());
    }
    std::ostringstream quiet;
    halvern::generate::build_missing_denominators(quiet);
    for (const std::string& m : months) halvern::parse::aggregate(m, quiet);
    for (int y = now - 4; y < now; ++y)
        halvern::aggregate_periods::main(std::to_string(y), months_of(y, 1, 12), quiet);
    halvern::aggregate_periods::main(std::to_string(now) + "Q1", months_of(now, 1, 3), quiet);
    halvern::rates::forget();
    report::Options options;
    options.profile_file = t::program_path("halvern").parent_path() / "district" / "district_profiles.json";

    std::size_t checked = 0;
    for (const std::string& file : lacking)
        for (const std::string lang : {"en", "fr"}) {
            const bool fr = lang == "fr";
            SCOPED_TRACE(file + " (" + lang + ")");
            report::main("District_" + file, "2026Q1", std::nullopt, lang, quiet, options);
            const Lines lines = t::halvern::file_lines(root / "reports" /
                                                       ("District_" + file + "_2026Q1" + (fr ? "_fr" : "") + ".md"));
            ASSERT_FALSE(lines.empty());
            for (const Series& s : SERIES) {
                const Lines section = section_of(lines, s.section);
                const std::string& caption_words = fr ? s.caption_fr : s.caption_en;
                const auto caption = std::find_if(section.begin(), section.end(), [&](const std::string& l) {
                    return l.starts_with("![") && has(l, caption_words);
                });
                if (caption == section.end()) continue;  // no series drawn
                const auto span = caption_span(caption->substr(caption->find(caption_words) + caption_words.size()));
                ASSERT_TRUE(span) << *caption;
                // The years of the series whose population lacks areas.
                const auto& gaps = (s.whole_years ? year_gap : quarter_gap)[file];
                std::vector<std::string> labels;
                std::vector<std::string> areas;
                for (const auto& [y, missing] : gaps)
                    if (y >= span->from && y <= span->to) {
                        labels.push_back(span->prefix + std::to_string(y));
                        for (const std::string& area : missing)
                            if (std::find(areas.begin(), areas.end(), area) == areas.end()) areas.push_back(area);
                    }
                if (labels.empty()) continue;
                SCOPED_TRACE(*caption);
                ++checked;
                EXPECT_TRUE(has(*caption, mark(fr)));
                const std::string& line_words = fr ? s.line_fr : s.line_en;
                const auto line = std::find_if(section.begin(), section.end(),
                                               [&](const std::string& l) { return l.starts_with(line_words); });
                ASSERT_NE(line, section.end()) << line_words;
                EXPECT_TRUE(has(*line, mark(fr))) << *line;
                for (const std::string& course : fr ? s.course_fr : s.course_en) EXPECT_FALSE(has(*line, course)) << *line;
                EXPECT_TRUE(names_them(section, fr, areas, labels)) << s.section;
            }
        }
    halvern::i18n::set_lang("en");
    apppaths::reset_DATA();
    halvern::set_clock({});
    // The series of those districts were drawn and read.
    EXPECT_GT(checked, 0u);
}

namespace {

// The districts (by the name the regional report gives them) whose
// facilities hold a number in the quarter's month exports and of which the
// year's population exports give no positive figure at any org unit.
std::vector<std::string> districts_without_population(const QuarterDocuments& q,
                                                      const std::map<std::string, Unit>& units,
                                                      const std::string& year) {
    std::set<std::string> peopled;  // district ids
    for (const auto& file : fs::directory_iterator(q.root / "_metadata")) {
        const std::string name = corvane::base::path_text(file.path().filename());
        if (!name.starts_with("POPULATION_" + year + "_") || !name.ends_with(".csv")) continue;
        for_each_row(file.path(), [&](const ExportRow& r) {
            const auto unit = units.find(r.unit);
            const std::optional<double> v = export_value(r.value);
            if (r.deleted || unit == units.end() || !v || *v <= 0) return;
            // A district's own row stands at level 2; its units below name it.
            peopled.insert(unit->second.level == 2 ? r.unit : unit->second.district);
        });
    }
    std::vector<std::string> out;
    for (const auto& [district, file] : q.files) {
        bool counted = false;
        std::string id;
        for (const std::string& month : Q1_2026) {
            const fs::path csv = q.root / month / ("LM_" + month + "_" + file + ".csv");
            if (!fs::exists(csv)) continue;
            for_each_row(csv, [&](const ExportRow& r) {
                const auto unit = units.find(r.unit);
                if (r.deleted || unit == units.end() || unit->second.level != 5 || !export_value(r.value)) return;
                counted = true;
                id = unit->second.district;
            });
        }
        if (counted && !peopled.contains(id)) out.push_back(district);
    }
    return out;
}

}  // namespace

TEST(HalvernRegionDocuments, ARegionalPopulationThatLeavesOutCountedDistrictsNamesThemAndMarksItsCoverages) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const QuarterDocuments& q = quarter_documents();
    const auto units = org_units(q.root);
    const std::vector<std::string> missing = districts_without_population(q, units, "2026");
    // The sample's population of 2026 leaves out two districts whose months
    // it holds.
    ASSERT_FALSE(missing.empty());
    std::size_t regions = 0;
    for (const Document& d : q.all) {
        if (!d.regional()) continue;
        ++regions;
        SCOPED_TRACE(d.fr ? "REGION (fr)" : "REGION (en)");
        const Lines intro = section_of(d.lines, "1.");
        const Lines coverage = section_of(d.lines, "2.");
        // The population says it leaves them out, and its figures are marked.
        EXPECT_TRUE(names_them(intro, d.fr, missing));
        const auto sentence = std::find_if(intro.begin(), intro.end(), [&](const std::string& l) {
            return l.starts_with(d.fr ? "Population cible régionale : **" : "Regional target population: **");
        });
        ASSERT_NE(sentence, intro.end());
        const std::string head = sentence->substr(0, sentence->find("). "));
        EXPECT_TRUE(has(head, mark(d.fr))) << *sentence;
        // Every key coverage is marked, the note names the districts, and no
        // coverage is ranked.
        EXPECT_TRUE(names_them(coverage, d.fr, missing));
        auto at = std::find_if(coverage.begin(), coverage.end(), [&](const std::string& l) {
            return l.starts_with(d.fr ? "### INDICATEURS CLÉS DE COUVERTURE" : "### KEY COVERAGE INDICATORS");
        });
        ASSERT_NE(at, coverage.end());
        at = std::find_if(at, coverage.end(), [](const std::string& l) { return l.starts_with("| "); });
        std::size_t rows = 0;
        for (at = at == coverage.end() ? at : at + 1; at != coverage.end() && at->starts_with("|"); ++at) {
            const std::vector<std::string> c = cells(*at);
            if (c.size() != 4 || !has(c[3], "%")) continue;
            ++rows;
            EXPECT_TRUE(has(c[3], mark(d.fr))) << *at;
        }
        EXPECT_GT(rows, 0u);
        for (const std::string& line : coverage)
            for (const char* ranking : {"strongest on", "weakest on", "meilleure sur", "plus faible sur"})
                EXPECT_FALSE(has(line, ranking)) << line;
    }
    EXPECT_EQ(regions, 2u);
    // The districts' own reports give no coverage over the population they
    // lack: the population is missing, not zero, and no rate stands on it;
    // the doses they record are not said to be missing with it.
    const ExportNames names = export_names(q.root);
    for (const Document& d : q.all) {
        if (d.regional() || std::find(missing.begin(), missing.end(), d.district) == missing.end()) continue;
        SCOPED_TRACE(d.district + (d.fr ? " (fr)" : " (en)"));
        bool doses = false;
        for (const std::string& month : Q1_2026) {
            const fs::path csv = q.root / month / ("LM_" + month + "_" + d.file + ".csv");
            if (!fs::exists(csv)) continue;
            for_each_row(csv, [&](const ExportRow& r) {
                const auto name = names.elements.find(r.element);
                const std::optional<double> v = export_value(r.value);
                if (!r.deleted && name != names.elements.end() && has(name->second, "(BCG)") && v && *v > 0)
                    doses = true;
            });
        }
        EXPECT_TRUE(doses);
        for (const std::string& line : section_of(d.lines, "7."))
            EXPECT_FALSE(line.starts_with(d.fr ? "_Aucune donnée de vaccination" : "_No immunization data")) << line;
        const Lines intro = section_of(d.lines, "1.");
        for (const std::string& line : intro)
            for (const char* zero : {"population of **0**", "population totale de **0**"})
                EXPECT_FALSE(has(line, zero)) << line;
        for (const PopulationFigure& f : POPULATION_FIGURES) {
            const std::string& words = d.fr ? f.fr : f.en;
            for (const std::string& line : section_of(d.lines, f.section))
                EXPECT_FALSE(has(line, words) && has(figure_text(line, line.find(words)), "%")) << line;
        }
    }
}
