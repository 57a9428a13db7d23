// The shares whose part cannot exceed its whole, wherever a report prints
// them (a table cell, a sentence, a chart's bar and label), and the labels
// of every chart against the values its bars draw, read from the pictures
// the document shows (the chart data each PNG carries).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/homes/region_documents.hpp"
#include "legacy/halvern/homes/section_checks.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "plot/png.hpp"

namespace {

namespace fs = std::filesystem;
namespace report_pairs = corvane::legacy::halvern::report;
using corvane::base::Regex;
using Lines = std::vector<std::string>;

// The words of one report language.
struct Words {
    Regex percent;  // a printed percentage, its number as group 1
    // What a share whose part cannot exceed its whole is said of, in a
    // sentence or by its table's column and row.
    Regex capped;
    Regex change;  // a change or a comparison, which may pass 100 %
    Regex mark;    // a figure to validate
    Regex praise;  // a share judged good in a sentence (in lower case: no name)
    Regex share;   // a chart of percentages
};

const Words& words(bool fr) {
    static const Words en{
        Regex(R"((-?\d[\d,]*(?:\.\d+)?)%)"),
        Regex("cure rate|treatment success|positivity|were tested|tested \\||Tested|test-before-treat|testing covered|"
              "treated with|received injectable|Severe cases|collected their results|put on treatment|PCR-tested|"
              "tested for HIV|collected units|Units tested|live births were declared|declared|who delivered in facility|"
              "of mothers|post-natal mothers|returned for|iron/folic|newborn post-natal care|Follow-up between|"
              "low-birth-weight|completeness|timeliness|availability|of all consultations|of top-ten|of all notifications|"
              "of methods provided|syphilis|haemoglobin|hepatitis B|attributed to a specific cause|CFR|case-fatality|"
              "Share|registered cases|cases with an outcome|post-natal care of the mother|post-natal care of the newborn",
              Regex::IGNORECASE),
        Regex("increase|decrease|rose|fell|compared with|higher|lower|exceed", Regex::IGNORECASE),
        Regex("to validate|à valider|verify recording|recording gap|recording must be verified", Regex::IGNORECASE),
        Regex(R"(\bgood\b|\bstrong\b|\bmeeting\b|\bon track\b|\bon target\b)"),
        Regex(R"(%|\brate\b|percentage|coverage)", Regex::IGNORECASE),
    };
    // French figures group their digits with a no-break space, which also
    // stands before the per cent sign (a percentage with a plain space or
    // none before its sign is read all the same).
    static const Words french{
        Regex("(-?\\d[\\d\u00A0]*(?:,\\d+)?)[\u00A0 ]?%"),
        Regex("taux de guérison|succès thérapeutique|positivité|ont été testé|testés \\||testé|tester-avant-traiter|\\ba couvert\\b|"
              "traités par|antipaludiques injectables|Cas graves|retiré leurs résultats|sous traitement|PCR|"
              "testés pour le VIH|testés au VIH|poches prélevées|Poches testées|naissances vivantes ont été déclarées|déclaré|"
              "ayant accouché en formation|des mères|en post-partum|sont revenues pour|fer/acide folique|"
              "soins postnatals du nouveau-né|suivi entre le jour|faible poids de naissance|complétude|promptitude|"
              "disponibilité|de toutes consultations|de toutes les consultations|du top|de toutes les notifications|"
              "des méthodes fournies|syphilis|hémoglobine|hépatite B|attribués à une cause|Létalité|"
              "\\bPart\\b|cas enregistrés|cas avec un résultat|soins postnatals de la mère",
              Regex::IGNORECASE),
        Regex("hausse|baisse|augment|diminu|par rapport|comparé|plus élevée?s? que|plus faibles? que|dépass|excède",
              Regex::IGNORECASE),
        Regex("à valider|vérifier l'enregistrement|écart d'enregistrement|enregistrement diagnostique doit être vérifié",
              Regex::IGNORECASE),
        Regex(R"(\bbonne\b|\bsolide\b|atteignant|en bonne voie|sur la cible)"),
        Regex(R"(%|\btaux\b|pourcentage|couverture)", Regex::IGNORECASE),
    };
    return fr ? french : en;
}

// A printed number of the report's language as a value, a sign before it
// kept: "-27", "1,581.5", French "1 581,5"; none for any other text.
std::optional<double> value_of(const std::string& text, bool fr) {
    const bool negative = text.starts_with("-");
    const std::optional<double> v = printed_number(negative ? text.substr(1) : text, fr);
    return v && negative ? std::optional<double>(-*v) : v;
}

std::string without_grade(std::string cell) {
    if (cell.starts_with("{{") && cell.size() > 5 && cell[3] == '}') cell.erase(0, 5);
    return cell;
}

// The figure marked to validate where it stands, or named by a note to
// validate of its block (the lines up to the next heading).
bool marked_in_block(const Lines& lines, std::size_t at, const std::string& figure, bool fr) {
    const Regex& mark = words(fr).mark;
    if (mark.search(lines[at])) return true;
    std::size_t first = at, last = at;
    while (first > 0 && !lines[first].starts_with("#")) --first;
    while (last + 1 < lines.size() && !lines[last + 1].starts_with("#")) ++last;
    for (std::size_t i = first; i <= last; ++i)
        if (mark.search(lines[i]) && lines[i].find(figure) != std::string::npos) return true;
    return false;
}

bool impossible(double share) { return share > 100 || share < 0; }

// A note or mark to validate that names the place with its figures:
// "CMA Calaba (189 of 81)".
bool named_to_validate(const Lines& lines, const std::string& name, bool fr) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return words(fr).mark.search(l) && l.find(name + " (") != std::string::npos;
    });
}

}  // namespace

std::vector<std::string> shares_out_of_bounds(const Document& d) {
    const Lines& lines = d.lines;
    const bool fr = d.fr;
    const Words& w = words(fr);
    const Regex& capped = w.capped;
    std::vector<std::string> out;
    const auto judge = [&](std::size_t i, const std::string& where, const std::string& figure, bool graded_good) {
        if (!marked_in_block(lines, i, figure, fr)) out.push_back("not marked to validate: " + where + ": " + figure);
        if (graded_good) out.push_back("graded good: " + where + ": " + figure);
    };
    std::vector<std::string> heads;  // the current table's header
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("#") || line.starts_with("![")) continue;
        if (line.starts_with("| ")) {
            if (i + 1 < lines.size() && lines[i + 1].starts_with("|---")) {
                heads = corvane::testing::region::cells(line);
                continue;
            }
            const std::vector<std::string> row = corvane::testing::region::cells(line);
            for (std::size_t k = 1; k < row.size(); ++k) {
                const std::string context = (k < heads.size() ? heads[k] : "") + " | " + row.front();
                if (!capped.search(context) || w.change.search(context)) continue;
                const std::string cell = without_grade(row[k]);
                const auto m = w.percent.search(cell);
                if (!m) continue;
                const std::optional<double> v = value_of(m->str(1), fr);
                if (!v || !impossible(*v)) continue;
                judge(i, line.substr(0, 200), m->str(0), row[k].starts_with("{{G}}") || row[k].starts_with("{{B}}"));
            }
            continue;
        }
        // Prose: each sentence on its own.
        std::size_t start = 0;
        while (start < line.size()) {
            std::size_t end = line.find(". ", start);
            if (end == std::string::npos) end = line.size();
            const std::string sentence = line.substr(start, end - start);
            for (std::size_t from = 0;;) {
                const auto m = w.percent.search(sentence, from);
                if (!m) break;
                from = m->end(0);
                const std::optional<double> v = value_of(m->str(1), fr);
                if (!v || !impossible(*v) || !capped.search(sentence) ||
                    w.change.search(sentence.substr(0, m->start(0))))
                    continue;
                judge(i, sentence.substr(0, 240), m->str(0), w.praise.search(sentence).has_value());
            }
            start = end + 2;
        }
    }
    return out;
}

void check_shares_within_wholes(const Document& d) {
    for (const std::string& fault : shares_out_of_bounds(d))
        ADD_FAILURE() << "a share whose part cannot exceed its whole, " << fault;
}

namespace {

// A chart's value label as a value, and how far from the value it may lie
// by its rounding: "1.2M", "12k", "1,234.5", "87.5%", French "1,5M",
// "8 495", "87,5 %".
std::optional<std::pair<double, double>> label_value(std::string label, bool fr) {
    if (label.ends_with("%")) label.pop_back();
    while (label.ends_with(" ") || label.ends_with("\xC2\xA0"))
        label.erase(label.size() - (label.back() == ' ' ? 1 : 2));
    double scale = 1;
    if (label.ends_with("M")) scale = 1e6, label.pop_back();
    else if (label.ends_with("k")) scale = 1e3, label.pop_back();
    const std::optional<double> v = value_of(label, fr);
    if (!v) return std::nullopt;
    const std::size_t point = label.find(fr ? ',' : '.');
    const double decimals = point == std::string::npos ? 0 : double(label.size() - point - 1);
    return std::pair{*v * scale, 0.5 * std::pow(10.0, -decimals) * scale + 1e-9};
}

}  // namespace

std::vector<Chart> charts_of(const Lines& lines, const fs::path& reports) {
    static const Regex figure(R"(^!\[Figure \d+: (.*)\]\(([^)]+)\)$)");
    std::vector<Chart> out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto m = figure.search(lines[i]);
        if (!m) continue;
        Chart chart{i, m->str(1), m->str(2), "", {}, false};
        const fs::path png = reports / m->str(2);
        if (fs::exists(png))
            if (const auto texts = corvane::plot::png_texts(corvane::base::read_file(png));
                texts.contains("chart-data")) {
                const auto data = nlohmann::json::parse(texts.at("chart-data"));
                chart.title = data.at("title").get<std::string>();
                for (const auto& v : data.at("values"))
                    chart.values.push_back({v.at("name").get<std::string>(), v.at("series").get<std::string>(),
                                            v.at("value").get<double>(), v.at("label").get<std::string>(),
                                            v.at("colour").get<std::string>()});
                chart.read = true;
            }
        out.push_back(std::move(chart));
    }
    return out;
}

void check_chart_labels(const Document& d) {
    const Lines& lines = d.lines;
    const bool fr = d.fr;
    const Regex& capped = words(fr).capped;
    for (const Chart& chart : charts_of(lines, d.tree / "reports")) {
        SCOPED_TRACE(chart.caption);
        EXPECT_TRUE(chart.read) << "a figure whose picture carries no chart data: " << chart.picture;
        // A chart of shares of that kind: its caption or title says what of,
        // and that it draws percentages.
        const std::string said = chart.caption + " | " + chart.title;
        const bool shares = capped.search(said) && words(fr).share.search(said);
        // The bars its caption names as figures to validate, after the dash.
        const std::string named_at = fr ? " \u2014 chiffre à valider : " : " \u2014 figure to validate: ";
        const std::size_t named = chart.caption.rfind(named_at);
        const std::string to_validate = named == std::string::npos ? "" : chart.caption.substr(named + named_at.size());
        for (const ChartValue& v : chart.values) {
            if (!to_validate.empty() && (", " + to_validate + ",").find(", " + v.name + ",") != std::string::npos)
                EXPECT_NE(v.colour, "#008300") << "a bar its caption calls a figure to validate, in the hue of a good "
                                                  "figure: " << v.name << " " << v.value;
            if (!v.label.empty()) {
                const auto label = label_value(v.label, fr);
                EXPECT_TRUE(label && std::fabs(label->first - v.value) <= label->second)
                    << "a data label that is not its bar's value: " << v.name << " " << v.series << " drawn at "
                    << v.value << ", labelled " << v.label;
            }
            if (!shares || !impossible(v.value)) continue;
            EXPECT_NE(v.colour, "#008300") << "a share that cannot be, in the hue of a good figure: " << v.name << " "
                                           << v.value;
            EXPECT_TRUE(words(fr).mark.search(v.series))
                << "not drawn as a figure to validate (the legend's series): " << v.name << " " << v.series;
            EXPECT_TRUE(marked_in_block(lines, chart.line, v.name, fr))
                << "its chart names it nowhere as a figure to validate: " << v.name << " " << v.value;
        }
    }
}

namespace {

// The quarter's month files of a tree, one value per DHIS2 key, read once
// for every check of this file.
const corvane::testing::region::Values& quarter_values(const fs::path& tree) {
    static std::map<fs::path, corvane::testing::region::Values> read;
    if (const auto at = read.find(tree); at != read.end()) return at->second;
    return read[tree] = corvane::testing::region::month_values(tree, corvane::testing::region::Q1_2026);
}

// The same, each month apart.
const corvane::testing::region::MonthValues& quarter_months(const fs::path& tree) {
    static std::map<fs::path, corvane::testing::region::MonthValues> read;
    if (const auto at = read.find(tree); at != read.end()) return at->second;
    return read[tree] = corvane::testing::region::month_values_apart(tree, corvane::testing::region::Q1_2026);
}

// A facility whose birth declarations transmitted exceed its live births.
struct Excess {
    std::string name;
    double declared = 0, births = 0;
};

// The facilities of each district whose birth declarations transmitted over
// the quarter exceed the live births recorded in them (a recorded 0 too; a
// facility that sent no live-birth figure has none), as the test counts
// them from the tree's month files, one value per DHIS2 key: of each kind
// the one element with the largest district total, facilities told apart
// by their org unit and named by the tree. District file name -> its
// facilities. Counted once per tree.
const std::map<std::string, std::vector<Excess>>& declarations_over_births(const fs::path& tree) {
    static std::map<fs::path, std::map<std::string, std::vector<Excess>>> counted;
    if (const auto at = counted.find(tree); at != counted.end()) return at->second;
    std::map<std::string, std::string> unit_names;  // org unit id -> name
    for (const auto& unit : nlohmann::json::parse(corvane::base::read_file(tree / "_metadata" / "orgunit_tree_LM.json")))
        unit_names[unit.at("id").get<std::string>()] = unit.at("name").get<std::string>();
    const corvane::testing::region::Values& values = quarter_values(tree);
    const Regex declared("d[ée]clarations de naissances transmises", Regex::IGNORECASE);
    const Regex born("Naissances vivantes enregistrees dans la formation", Regex::IGNORECASE);
    std::set<std::string> districts;
    for (const auto& [element, by_district] : values)
        for (const auto& [district, units] : by_district) districts.insert(district);
    // One district's values per org unit of the element of the kind with
    // the largest district total.
    const auto best = [&](const Regex& kind, const std::string& district) {
        std::map<std::string, double> by_unit;
        double largest = -1;
        for (const auto& [element, by_district] : values) {
            const auto at = by_district.find(district);
            if (!kind.search(element) || at == by_district.end()) continue;
            std::map<std::string, double> units;
            double total = 0;
            for (const auto& [key, v] : at->second) {
                units[key.first] += v;
                total += v;
            }
            if (total > largest) largest = total, by_unit = std::move(units);
        }
        return by_unit;
    };
    std::map<std::string, std::vector<Excess>>& out = counted[tree];
    for (const std::string& district : districts) {
        const std::map<std::string, double> births = best(born, district);
        for (const auto& [unit, n] : best(declared, district))
            if (const auto b = births.find(unit); b != births.end() && n > 0 && n > b->second)
                out[district].push_back({unit_names[unit], n, b->second});
    }
    return out;
}

}  // namespace

void check_declarations_over_births(const Document& d) {
    const Lines& lines = d.lines;
    const bool fr = d.fr;
    const auto& over = declarations_over_births(d.tree);
    // The region's months hold such facilities (CMA Calaba in Cresswold).
    ASSERT_FALSE(over.empty()) << "the months' files hold no facility declaring more births than it recorded";
    const Lines section = section_body(lines, "13.");
    ASSERT_FALSE(section.empty());
    if (d.regional()) {
        // The regional report names each facility within its district, whose
        // figure counts it.
        for (const auto& [district, facilities] : over)
            for (const Excess& e : facilities) {
                std::string shown = district;  // "Upper Wendle"
                std::replace(shown.begin(), shown.end(), '_', ' ');
                const std::string name = "District " + shown + ", " + e.name;
                EXPECT_TRUE(named_to_validate(section, name, fr))
                    << "13. a district's figure counting a facility with more birth declarations than live births, "
                       "not named to validate: "
                    << name << " (" << e.declared << " of " << e.births << ")";
            }
        return;
    }
    // Section 13 prints the district's rate, which counts each facility
    // over its live births: its note names them, and its chart draws each
    // one's own share, never a capped one.
    const auto at = over.find(d.file);
    if (at == over.end()) return;
    const std::vector<Chart> charts = charts_of(section, d.tree / "reports");
    for (const Excess& e : at->second) {
        EXPECT_TRUE(named_to_validate(section, e.name, fr))
            << "13. a facility with more birth declarations than live births, not named to validate: " << e.name
            << " (" << e.declared << " of " << e.births << ")";
        // The chart ranks the facilities of 5 live births or more.
        std::size_t bars = 0;
        for (const Chart& chart : charts)
            for (const ChartValue& v : chart.values)
                if (e.births > 0 && e.name.starts_with(v.name)) {
                    ++bars;
                    EXPECT_NEAR(v.value, 100.0 * e.declared / e.births, 0.05)
                        << "13. the chart's bar of " << e.name << " is not its share";
                }
        if (!charts.empty() && e.births >= 5)
            EXPECT_GE(bars, 1u) << "13. the chart has no bar of " << e.name << " (" << e.declared << " of "
                                << e.births << ")";
    }
    // Section 4 states the same district share, which counts those
    // declarations: it says so too.
    const std::string said = fr ? "des naissances vivantes ont été déclarées" : "of live births were declared";
    std::size_t stated = 0;
    for (const std::string& l : section_body(lines, "4."))
        if (l.find(said) != std::string::npos) {
            ++stated;
            EXPECT_TRUE(words(fr).mark.search(l)) << "4. the district's share of births declared, unmarked: " << l;
        }
    EXPECT_EQ(stated, 1u) << "4. the district's share of births declared is not stated once";
}

namespace {

// A facility past the whole of a declared pair, as the test counts it from
// the tree's month files.
struct PastWhole {
    std::string pair, name;
    double part = 0, whole = 0;
};

// The form a line belongs to: the code its name opens with, before the
// first underscore ("RMA2026", "VURU"); empty for a name without.
std::string form_of(const std::string& element) {
    const std::size_t cut = element.find('_');
    if (cut == std::string::npos || cut == 0) return {};
    const std::string code = element.substr(0, cut);
    return std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isupper(c) || std::isdigit(c); })
               ? code
               : std::string();
}

// District file name -> the facilities past the whole of each declared pair
// of the report's table, counted from the quarter's month files one value
// per DHIS2 key, the pair's lines picked by the table's own predicates. A
// facility counts only where no reading could keep its part within its
// whole: its part's largest single element above every element of its
// whole added (a whole it sent no line of reads 0, unless the pair needs
// one sent). Counted once per tree.
const std::map<std::string, std::vector<PastWhole>>& pairs_past_their_whole(const fs::path& tree) {
    static std::map<fs::path, std::map<std::string, std::vector<PastWhole>>> counted;
    if (const auto at = counted.find(tree); at != counted.end()) return at->second;
    std::map<std::string, std::string> unit_names;  // org unit id -> name
    for (const auto& unit : nlohmann::json::parse(corvane::base::read_file(tree / "_metadata" / "orgunit_tree_LM.json")))
        unit_names[unit.at("id").get<std::string>()] = unit.at("name").get<std::string>();
    const corvane::testing::region::Values& values = quarter_values(tree);
    std::set<std::string> districts;
    for (const auto& [element, by_district] : values)
        for (const auto& [district, units] : by_district) districts.insert(district);
    std::map<std::string, std::vector<PastWhole>>& out = counted[tree];
    for (const report_pairs::DeclaredPair& pair : report_pairs::declared_pairs())
        for (const std::string& district : districts) {
            // Per org unit: the largest element's sum and all elements' sum,
            // of the lines of one form (the code a line's name opens with)
            // or, `form` empty, of every form.
            const auto side = [&](bool (*line)(std::string_view), const std::string& form) {
                std::map<std::string, std::pair<double, double>> by_unit;
                for (const auto& [element, by_district] : values) {
                    const auto at = by_district.find(district);
                    if (!line(element) || at == by_district.end()) continue;
                    if (!form.empty() && form_of(element) != form) continue;
                    std::map<std::string, double> units;
                    for (const auto& [key, v] : at->second) units[key.first] += v;
                    for (const auto& [unit, v] : units) {
                        auto& held = by_unit[unit];
                        held.first = std::max(held.first, v);
                        held.second += v;
                    }
                }
                return by_unit;
            };
            const auto forms_of = [&](bool (*line)(std::string_view)) {
                std::set<std::string> forms;
                for (const auto& [element, by_district] : values)
                    if (line(element) && by_district.contains(district)) forms.insert(form_of(element));
                return forms;
            };
            // A pair both of whose sides stand on several forms is a part and
            // a whole of one form: each reading is a form's lines, and a unit
            // counts where every form's reading it holds passes its whole.
            std::vector<std::string> readings{""};
            if (const std::set<std::string> part_forms = forms_of(pair.part_line), whole_forms = forms_of(pair.whole_line);
                part_forms.size() > 1 && whole_forms.size() > 1)
                readings.assign(part_forms.begin(), part_forms.end());
            std::map<std::string, std::optional<PastWhole>> past_units;  // none: a reading keeps it within
            for (const std::string& form : readings) {
                const auto parts = side(pair.part_line, form), wholes = side(pair.whole_line, form);
                for (const auto& [unit, part] : parts) {
                    const auto w = wholes.find(unit);
                    if (w == wholes.end() && pair.whole_sent) {
                        past_units[unit] = std::nullopt;
                        continue;
                    }
                    const double whole = w == wholes.end() ? 0 : w->second.second;
                    const bool past = part.first > 0 && part.first > whole;
                    const auto [at, first] = past_units.try_emplace(unit);
                    if (past && first) at->second = PastWhole{std::string(pair.id), unit_names[unit], part.first, whole};
                    if (!past) at->second = std::nullopt;
                }
            }
            // A pair whose whole left blank or sent as 0 is a month the
            // whole lacks (the first contacts of the women received): each
            // month's part against that month's whole of some count, and
            // the quarter's part of those months against their wholes.
            if (pair.blank_whole_is_a_gap) {
                past_units.clear();
                std::map<std::string, std::pair<double, double>> held;  // unit -> part, whole of the months held
                for (const corvane::testing::region::Values& month : quarter_months(tree).each) {
                    const auto of_month = [&](bool (*line)(std::string_view)) {
                        std::map<std::string, double> by_unit;
                        for (const auto& [element, by_district] : month) {
                            const auto at = by_district.find(district);
                            if (!line(element) || at == by_district.end()) continue;
                            for (const auto& [key, v] : at->second) by_unit[key.first] += v;
                        }
                        return by_unit;
                    };
                    const auto parts = of_month(pair.part_line), wholes = of_month(pair.whole_line);
                    for (const auto& [unit, part] : parts) {
                        const auto w = wholes.find(unit);
                        if (w == wholes.end() || w->second == 0 || part <= 0) continue;
                        held[unit].first += part;
                        held[unit].second += w->second;
                        if (part > w->second) past_units[unit] = PastWhole{std::string(pair.id), unit_names[unit], part, w->second};
                    }
                }
                for (const auto& [unit, sums] : held)
                    if (sums.first > sums.second && !past_units.contains(unit))
                        past_units[unit] = PastWhole{std::string(pair.id), unit_names[unit], sums.first, sums.second};
            }
            for (const auto& [unit, p] : past_units)
                if (p) out[district].push_back(*p);
        }
    return out;
}

bool is_pair_of(const PastWhole& p, std::initializer_list<std::string_view> ids) {
    return std::find(ids.begin(), ids.end(), p.pair) != ids.end();
}

}  // namespace

void check_pairs_within_wholes(const Document& d) {
    const Lines& lines = d.lines;
    const bool fr = d.fr;
    const auto& past = pairs_past_their_whole(d.tree);
    // The region's months hold such facilities (Harron in Ash Vale).
    ASSERT_FALSE(past.empty()) << "the months' files hold no facility past the whole of a declared pair";
    // Nowhere is a figure to validate graded good: no green cell, no
    // sentence praising it.
    for (const std::string& line : lines) {
        if (line.starts_with("![") || line.starts_with("#")) continue;
        if (line.starts_with("| ")) {
            for (const std::string& cell : corvane::testing::region::cells(line))
                if (words(fr).mark.search(cell))
                    EXPECT_FALSE(cell.starts_with("{{G}}") || cell.starts_with("{{B}}"))
                        << "a figure to validate graded good: " << line.substr(0, 240);
            continue;
        }
        for (std::size_t start = 0; start < line.size();) {
            std::size_t end = line.find(". ", start);
            if (end == std::string::npos) end = line.size();
            const std::string sentence = line.substr(start, end - start);
            if (words(fr).mark.search(sentence) && !sentence.starts_with("_"))
                EXPECT_FALSE(words(fr).praise.search(sentence) ||
                             sentence.find(fr ? "conformément à la politique" : "in line with") != std::string::npos)
                    << "a figure to validate judged good: " << sentence.substr(0, 240);
            start = end + 2;
        }
    }
    if (d.regional()) {
        // A district's row whose own figures hold a facility past the whole
        // of a pair its section's columns show: the row's cell is marked,
        // the facility named within its district, and the district ranked
        // on no side of the section's lead.
        const std::map<std::string_view, std::string> shown = {
            {"assisted_deliveries", "4."}, {"test_before_treat", "8."}, {"birth_declarations", "13."}};
        const auto tables = corvane::testing::region::league_tables(lines);
        for (const auto& [file, facilities] : past) {
            std::string district = file;
            std::replace(district.begin(), district.end(), '_', ' ');
            for (const PastWhole& p : facilities) {
                const auto section = shown.find(p.pair);
                if (section == shown.end()) continue;
                const Lines body = section_body(lines, section->second);
                EXPECT_TRUE(named_to_validate(body, p.name, fr))
                    << section->second << " a district's figure counting a facility past the whole of " << p.pair
                    << ", not named to validate: " << district << ", " << p.name << " (" << p.part << " of "
                    << p.whole << ")";
                for (const auto& table : tables) {
                    if (table.section != section->second) continue;
                    const auto row = table.rows.find(district);
                    if (row == table.rows.end()) continue;
                    EXPECT_TRUE(std::any_of(row->second.begin() + 1, row->second.end(),
                                            [&](const std::string& c) { return words(fr).mark.search(c).has_value(); }))
                        << section->second << " the row of " << district << " counts " << p.name << " past the whole of "
                        << p.pair << ", unmarked";
                }
                // Ranked on the section's lead only where the lead is the
                // pair's part (the birth declarations).
                if (p.pair == "birth_declarations")
                    for (const std::string& l : body)
                        EXPECT_EQ(l.find("**" + district + "** " + (fr ? "est en tête" : "led the region")),
                                  std::string::npos)
                            << section->second << " a district ranked first on a figure to validate: " << district;
            }
        }
        return;
    }
    const auto at = past.find(d.file);
    if (at == past.end()) return;
    const Lines deliveries = section_body(lines, "4.");
    for (const PastWhole& p : at->second) {
        // Named to validate with its figures wherever the report counts
        // it: the note of the section that prints the pair.
        EXPECT_TRUE(named_to_validate(lines, p.name, fr))
            << "a facility past the whole of " << p.pair << ", not named to validate: " << p.name << " (" << p.part
            << " of " << p.whole << ")";
        // The deliveries' ranking leaves out a facility recording more of
        // them than it delivered.
        if (is_pair_of(p, {"assisted_deliveries", "amtsl", "stay48", "ebf_counselling"}) && !deliveries.empty())
            EXPECT_EQ(deliveries.front().find(" " + p.name + " ("), std::string::npos)
                << "4. the deliveries ranked on a facility past their whole: " << p.name;
    }
}

namespace {

// A declared pair's district figures as the test counts them from the
// quarter's month files, one value per DHIS2 key: each side's largest line
// or all its lines added, as the pair's section counts it (`Counted`), and
// whether a facility of the district is past the pair's whole or the sums
// are.
enum class Counted { largest, all, either };
struct PairFigures {
    double part_best = 0, part_all = 0, whole_best = 0, whole_all = 0;
    Counted part = Counted::either, whole = Counted::either;
    bool facility_past = false;
    bool sums_past() const { return part_best > 0 && part_best > whole_all && whole_all > 0; }
    bool past() const { return facility_past || sums_past(); }
    std::vector<double> parts() const { return of(part, part_best, part_all); }
    std::vector<double> wholes() const { return of(whole, whole_best, whole_all); }
    static std::vector<double> of(Counted c, double best, double all) {
        if (c == Counted::largest) return {best};
        if (c == Counted::all) return {all};
        return {best, all};
    }
};

// What the test reads of each declared pair: how its sides are counted,
// and the words a sentence or a table's cell printing its figure says of
// its part, in English and in French.
struct PairReading {
    Counted part, whole;
    Regex en, fr;
};
const PairReading& pair_reading(std::string_view id) {
    static const std::map<std::string_view, PairReading> readings = [] {
        std::map<std::string_view, PairReading> t;
        const auto add = [&](std::string_view id, Counted part, Counted whole, const char* en, const char* french) {
            t.emplace(id, PairReading{part, whole, Regex(en, Regex::IGNORECASE), Regex(french, Regex::IGNORECASE)});
        };
        using enum Counted;
        add("syphilis_tested", largest, largest, "syphilis", "syphilis");
        add("assisted_deliveries", largest, largest, "assisted", "assist");
        add("amtsl", largest, largest, "AMTSL|active management|third stage", "GATPA|troisième période");
        add("stay48", largest, largest, "48 ?h", "48 ?h");
        add("ebf_counselling", largest, largest, "exclusive breastfeeding|EBF",
            "allaitement maternel exclusif|allaitement exclusif|AME");
        add("birth_declarations", largest, largest, "declar|civil", "déclar|état civil");
        add("test_before_treat", either, either, "suspected|test-before-treat|testing covered",
            "suspects|tester-avant-traiter");
        add("malaria_confirmed", all, either, "confirmed", "confirmé");
        add("malaria_positive", all, all, "positivity", "positivité");
        add("hiv_results", all, all, "collected their results|results collected|collected results", "retiré leurs résultats|résultats retirés");
        add("hiv_positive", all, all, "newly tested positive|newly positive|positivity", "nouvellement testées positives|nouveaux positifs|positivité");
        add("tb_hiv_tested", all, all, "TB patients were tested for HIV|tested for HIV|TB-HIV|TB/HIV",
            "testés pour le VIH|testés au VIH|TB-VIH|TB/VIH");
        add("tb_presumptive", all, all, "presumptive", "présumé");
        add("tb_lab_tested", all, all, "tested at the laboratory|lab tested", "testées? au laboratoire|testés labo");
        add("tb_lab_positive", all, all, "tested positive", "testées? positi");
        add("tb_hiv_arv", all, all, "on ARV", "sous ARV");
        add("tb_hiv_cpt", all, all, "cotrimoxazole", "cotrimoxazole");
        add("deaths_by_cause", all, either, "attributed|identified causes|specific cause",
            "attribués|causes identifiées|cause précise");
        // The women received at ANC1 are those of the part's own form, which
        // the sums of either reading may not give: such a share is found
        // where it is printed as one of them.
        add("haemoglobin_measured", either, either, "haemoglobin|hemoglobin", "hémoglobine");
        add("hepatitis_b_screened", either, either, "hepatitis B", "hépatite B");
        add("anc4_followed", either, either, "drop-off|dropped out", "déperdition|abandon");
        // The malaria form's visits (all four lines) against its total.
        add("anc_visits", all, largest, "pregnant women were received at ANC(?!\\d)",
            "femmes enceintes ont été reçues en CPN(?!\\d)");
        add("llins_at_anc", either, either, "LLIN", "MILDA");
        add("anc1_received", largest, largest, "ANC1", "CPN1");
        add("breastfeeding_initiated", either, either, "initiated breastfeeding|breastfeeding initiation",
            "allaitement[^.|]*imm[ée]diat|mise au sein");
        add("vitamin_a_post_partum", either, either, "vitamin A", "vitamine A");
        add("iron_folic_post_partum", either, either, "iron|folic", "\\bfer\\b|folique");
        add("newborn_pnc48", either, either, "post-natal care coverage|newborn[^.|]*48 ?h",
            "nouveau-nés?[^.|]*48 ?h|soins post-nataux[^.|]*48");
        add("caesareans", largest, largest, "caesarean", "césarienne");
        add("pnc_day6_10", largest, largest, "post-natal consultation \\(day 6", "consultation postnatale \\(jour 6");
        add("pnc_week6", largest, largest, "sixth-week|6th week", "6e semaine");
        add("newborn_pnc6_10", largest, largest, "day 6 and 10", "jour 6 et le jour 10");
        add("malaria_act", either, either, "\\bACTs?\\b", "\\bACT\\b");
        add("malaria_consultations", all, largest, "proportional morbidity|of all consultations",
            "morbidité proportionnelle|de toutes (?:les )?consultations");
        add("malaria_injectables", either, either, "(?:treated|treatment)[^.|]*injectables|severe[^.|]*injectable",
            "(?:traités|traitement)[^.|]*injectables|graves?[^.|]*injectable");
        return t;
    }();
    const auto at = readings.find(id);
    if (at == readings.end()) throw std::runtime_error("the test reads no declared pair " + std::string(id));
    return at->second;
}
const Regex& pair_topic(std::string_view id, bool fr) { return fr ? pair_reading(id).fr : pair_reading(id).en; }

// District file name -> pair id -> its figures. Counted once per tree.
const std::map<std::string, std::map<std::string, PairFigures>>& pair_figures(const fs::path& tree) {
    static std::map<fs::path, std::map<std::string, std::map<std::string, PairFigures>>> counted;
    if (const auto at = counted.find(tree); at != counted.end()) return at->second;
    const corvane::testing::region::Values& values = quarter_values(tree);
    std::map<std::string, std::map<std::string, PairFigures>>& out = counted[tree];
    for (const report_pairs::DeclaredPair& pair : report_pairs::declared_pairs()) {
        // District -> element -> its sum.
        const auto sums = [&](bool (*line)(std::string_view)) {
            std::map<std::string, std::map<std::string, double>> by_district;
            for (const auto& [element, districts] : values) {
                if (!line(element)) continue;
                for (const auto& [district, units] : districts)
                    for (const auto& [key, v] : units) by_district[district][element] += v;
            }
            return by_district;
        };
        const auto parts = sums(pair.part_line), wholes = sums(pair.whole_line);
        for (const auto& [district, elements] : parts) {
            PairFigures& f = out[district][std::string(pair.id)];
            f.part = pair_reading(pair.id).part;
            f.whole = pair_reading(pair.id).whole;
            for (const auto& [element, v] : elements) {
                f.part_best = std::max(f.part_best, v);
                f.part_all += v;
            }
            if (const auto w = wholes.find(district); w != wholes.end())
                for (const auto& [element, v] : w->second) {
                    f.whole_best = std::max(f.whole_best, v);
                    f.whole_all += v;
                }
        }
    }
    for (const auto& [district, facilities] : pairs_past_their_whole(tree))
        for (const PastWhole& p : facilities) out[district][p.pair].facility_past = true;
    return out;
}

// A ranking drawn from a figure: the first or the last of a list.
const Regex& ranking(bool fr) {
    static const Regex en(R"(\blowest\b|\bhighest\b|led the region|shared the lead|recorded the same figure|\bthe least\b|\bthe most\b|\bweakest\b|\bstrongest\b|\bbest\b)",
                          Regex::IGNORECASE);
    static const Regex french(
        R"(le plus faible|la plus faible|les plus faibles|le plus élevé|la plus élevée|la plus forte|le plus fort|est en tête|sont en tête|enregistrent le même chiffre|le moins|le plus de|la meilleure|le meilleur)",
        Regex::IGNORECASE);
    return fr ? french : en;
}

// A figure printed in a text: its value, whether a per cent sign follows,
// and how far from a value it may lie by its rounding.
struct PrintedFigure {
    double value = 0, tolerance = 0;
    bool percent = false;
};
std::vector<PrintedFigure> printed_figures(const std::string& text, bool fr) {
    static const Regex en(R"((?<![\d.,])(\d{1,3}(?:,\d{3})+|\d+)(?:\.(\d+))?(?![\d])(\s?%)?)");
    static const Regex french("(?<![\\d,\u00A0])(\\d{1,3}(?:\u00A0\\d{3})+|\\d+)(?:,(\\d+))?(?![\\d])([\u00A0 ]?%)?");
    std::vector<PrintedFigure> out;
    for (const auto& m : (fr ? french : en).find_all(text)) {
        std::string digits;
        for (const char c : m.str(1))
            if (c >= '0' && c <= '9') digits += c;
        const std::string decimals = m.str(2);
        const double v = std::stod(digits + (decimals.empty() ? "" : "." + decimals));
        out.push_back({v, 0.5 * std::pow(10.0, -double(decimals.size())) + 1e-9, !m.str(3).empty()});
    }
    return out;
}

// Whether the text prints one of the pair's district figures: a share of
// its part over its whole, or its part's count.
bool prints_pair_figure(const std::string& text, const PairFigures& f, bool fr) {
    std::vector<double> shares, counts;
    for (const double p : f.parts()) {
        if (p >= 10) counts.push_back(p);
        for (const double w : f.wholes())
            if (w > 0 && p > 0) shares.push_back(100.0 * p / w);
    }
    // A figure's number and the years of periods are no counts. A text is
    // read once for every pair asked of it.
    static const Regex not_counts(R"(Figure \d+|\b(?:19|20)\d\d\b)");
    static std::map<std::pair<std::string, bool>, std::vector<PrintedFigure>> read;
    if (read.size() > 20000) read.clear();
    auto at = read.find({text, fr});
    if (at == read.end()) at = read.emplace(std::pair{text, fr}, printed_figures(not_counts.sub("", text), fr)).first;
    for (const PrintedFigure& printed : at->second) {
        const auto& of = printed.percent ? shares : counts;
        const double tolerance = printed.percent ? printed.tolerance : 1e-9;
        if (std::any_of(of.begin(), of.end(), [&](double v) { return std::fabs(v - printed.value) <= tolerance; }))
            return true;
    }
    return false;
}

// A sentence without the brackets naming the facility-months a total lacks
// (" (no form received from …; forms without the line from …)"), each
// to its own closing bracket.
std::string without_total_gaps(std::string text) {
    for (const char* opening :
         {" (no form received from ", " (forms without the line from ", " (cells left blank, counted as nothing: ",
          " (aucun formulaire reçu ", " (formulaires sans la ligne ", " (cellules laissées vides, comptées comme nulles : "})
        for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at)) {
            int depth = 0;
            std::size_t end = at + 1;
            for (; end < text.size(); ++end) {
                if (text[end] == '(') ++depth;
                if (text[end] == ')' && --depth == 0) break;
            }
            text.erase(at, end + 1 - at);
        }
    return text;
}

// The sentences of a line of prose (a note's whole line is one).
std::vector<std::string> sentences_of(const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t start = 0; start < line.size();) {
        std::size_t end = line.find(". ", start);
        if (end == std::string::npos) end = line.size();
        out.push_back(line.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

}  // namespace

void check_pair_figures_marked(const Document& d) {
    const Lines& lines = d.lines;
    const bool fr = d.fr;
    const Regex& mark = words(fr).mark;
    const auto& figures = pair_figures(d.tree);
    // The pairs past their whole in this district (or, for the regional
    // report, in any district), with the district each is counted in.
    std::vector<std::pair<std::string, std::pair<std::string, const PairFigures*>>> past;  // district -> pair, figures
    for (const auto& [district, pairs] : figures) {
        if (!d.regional() && district != d.file) continue;
        for (const auto& [id, f] : pairs)
            if (f.past()) past.push_back({district, {id, &f}});
    }
    if (d.regional()) {
        // A district's row of a league table: its cell of a column of the
        // pair's part is marked and not graded good.
        const auto tables = corvane::testing::region::league_tables(lines);
        for (const auto& [file, pair] : past) {
            std::string district = file;
            std::replace(district.begin(), district.end(), '_', ' ');
            const Regex& topic = pair_topic(pair.first, fr);
            for (const auto& table : tables) {
                const auto row = table.rows.find(district);
                if (row == table.rows.end()) continue;
                for (std::size_t k = 1; k < table.heads.size() && k < row->second.size(); ++k) {
                    const std::string& cell = row->second[k];
                    if (!topic.search(table.heads[k]) || !prints_pair_figure(without_grade(cell), *pair.second, fr))
                        continue;
                    EXPECT_TRUE(mark.search(cell))
                        << table.section << " " << table.heads[k] << ": the row of " << district << " prints "
                        << pair.first << " past its whole, unmarked: " << cell;
                    EXPECT_FALSE(cell.starts_with("{{G}}") || cell.starts_with("{{B}}"))
                        << table.section << " " << table.heads[k] << ": " << district << " graded good on " << pair.first
                        << " past its whole: " << cell;
                }
            }
            // The region's total row counts the district's figure: its cell
            // of the pair's part is marked too.
            for (const auto& table : tables) {
                const auto total = std::find_if(table.rows.begin(), table.rows.end(), [&](const auto& r) {
                    return r.first.find("TOTAL") != std::string::npos;
                });
                if (total == table.rows.end()) continue;
                for (std::size_t k = 1; k < table.heads.size() && k < total->second.size(); ++k) {
                    const auto own = table.rows.find(district);
                    if (own == table.rows.end() || k >= own->second.size() || !topic.search(table.heads[k]) ||
                        !prints_pair_figure(without_grade(own->second[k]), *pair.second, fr))
                        continue;
                    EXPECT_TRUE(mark.search(total->second[k]))
                        << table.section << " " << table.heads[k] << ": the region's total counts " << district
                        << "'s " << pair.first << " past its whole, unmarked: " << total->second[k];
                }
            }
            // A sentence naming the district with the figure ranks nothing on it.
            for (const std::string& line : lines) {
                if (line.starts_with("|") || line.starts_with("#")) continue;
                for (const std::string& sentence : sentences_of(line))
                    if (sentence.find(district) != std::string::npos && topic.search(sentence) &&
                        prints_pair_figure(sentence, *pair.second, fr))
                        EXPECT_FALSE(ranking(fr).search(sentence))
                            << "a district ranked on " << pair.first << " past its whole: " << sentence.substr(0, 300);
            }
        }
        return;
    }
    // A facility past a pair's whole is ranked on no side of that pair: a
    // sentence of the pair naming it with a ranking names it only among
    // those it leaves out, or among the facility-months a district total
    // lacks, named in brackets beside the total.
    if (const auto at = pairs_past_their_whole(d.tree).find(d.file); at != pairs_past_their_whole(d.tree).end())
        for (const PastWhole& p : at->second)
            for (const std::string& line : lines) {
                if (line.starts_with("|") || line.starts_with("#")) continue;
                for (const std::string& sentence : sentences_of(line)) {
                    const std::string ranked =
                        without_total_gaps(sentence.substr(0, sentence.find(fr ? "Hors classement" : "Not ranked")));
                    if (ranked.find(p.name) != std::string::npos && pair_topic(p.pair, fr).search(sentence) &&
                        ranking(fr).search(ranked))
                        ADD_FAILURE() << "a facility past the whole of " << p.pair << " ranked: " << p.name << " ("
                                      << p.part << " of " << p.whole << "): " << sentence.substr(0, 300);
                }
            }
    std::size_t found = 0;  // the places printing a figure of those pairs
    std::vector<std::string> heads;  // the current table's header
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("#")) continue;
        const bool row = line.starts_with("| ");
        if (row && i + 1 < lines.size() && lines[i + 1].starts_with("|---")) {
            heads = corvane::testing::region::cells(line);
            continue;
        }
        for (const auto& [file, pair] : past) {
            const Regex& topic = pair_topic(pair.first, fr);
            const PairFigures& f = *pair.second;
            if (row) {
                // A table of facilities or areas prints their own figures;
                // a column of targets, what a figure is held against.
                static const Regex own_figures("^(Health facility|Formation sanitaire|Health area|Aire de santé)$");
                static const Regex targets("^(Target|Cible|Period target|Cible de la période)$", Regex::IGNORECASE);
                if (!heads.empty() && own_figures.search(heads.front())) continue;
                const std::vector<std::string> cells = corvane::testing::region::cells(line);
                for (std::size_t k = 1; k < cells.size(); ++k) {
                    if (k < heads.size() && targets.search(heads[k])) continue;
                    const std::string context = (k < heads.size() ? heads[k] : "") + " | " + cells.front();
                    if (!topic.search(context) || !prints_pair_figure(without_grade(cells[k]), f, fr)) continue;
                    ++found;
                    EXPECT_TRUE(mark.search(cells[k]))
                        << "a cell printing " << pair.first << " past its whole, unmarked: " << line.substr(0, 240);
                    EXPECT_FALSE(cells[k].starts_with("{{G}}") || cells[k].starts_with("{{B}}"))
                        << "a cell printing " << pair.first << " past its whole, graded good: " << line.substr(0, 240);
                }
                continue;
            }
            for (const std::string& sentence : sentences_of(line)) {
                if (!topic.search(sentence) || !prints_pair_figure(sentence, f, fr)) continue;
                ++found;
                EXPECT_TRUE(mark.search(sentence))
                    << "a sentence printing " << pair.first << " past its whole, unmarked: " << sentence.substr(0, 300);
                EXPECT_FALSE(ranking(fr).search(sentence) || words(fr).praise.search(sentence))
                    << "a sentence ranking or praising " << pair.first << " past its whole: " << sentence.substr(0, 300);
            }
        }
    }
    // A chart's bar of the district's figure (a share of its part over its
    // whole, or its part's count, as the bar draws it): named to validate
    // by the caption and not drawn in the hue of a good figure.
    for (const Chart& chart : charts_of(lines, d.tree / "reports")) {
        // A chart of one hue grades nothing.
        std::set<std::string> hues;
        for (const ChartValue& v : chart.values) hues.insert(v.colour);
        for (const ChartValue& v : chart.values)
            for (const auto& [file, pair] : past) {
                const PairFigures& f = *pair.second;
                if (!pair_topic(pair.first, fr).search(v.name + " | " + v.series)) continue;
                std::vector<double> drawn = f.parts();
                for (const double p : f.parts())
                    for (const double w : f.wholes())
                        if (w > 0 && p > 0) drawn.push_back(100.0 * p / w);
                if (std::none_of(drawn.begin(), drawn.end(), [&](double x) { return std::fabs(x - v.value) < 0.05; }))
                    continue;
                ++found;
                const std::string named_at = fr ? " \u2014 chiffre à valider : " : " \u2014 figure to validate: ";
                const std::size_t named = chart.caption.rfind(named_at);
                const std::string listed =
                    named == std::string::npos ? "" : ", " + chart.caption.substr(named + named_at.size()) + ",";
                // Named alone or with its count: "Tested positive (23)".
                EXPECT_TRUE(listed.find(", " + v.name + ",") != std::string::npos ||
                            listed.find(", " + v.name + " (") != std::string::npos || mark.search(v.series))
                    << "a chart's bar of " << pair.first << " past its whole, not named to validate: " << chart.caption
                    << ": " << v.name << " " << v.value;
                if (hues.size() > 1)
                    EXPECT_NE(v.colour, "#008300") << "a chart's bar of " << pair.first
                                                   << " past its whole, in the hue of a good figure: " << chart.caption
                                                   << ": " << v.name << " " << v.value;
            }
    }
    // The district's figures of such pairs stand in its report, and the
    // check read them.
    if (!past.empty())
        EXPECT_GT(found, 0u) << "no place of the report prints a figure of the pairs past their whole it counts";
}
