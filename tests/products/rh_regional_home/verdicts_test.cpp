// One verdict per facility figure in the RH review of every district of the
// whole-region sample home, 2026Q1: the review's Markdown (sections 3 and 7
// and the overview matrix, as the Word document renders them), its charts
// and its deck, written by one build per district, read back as a reader
// would. No facility figure is called impossible in one place (a sentence,
// a red cell above 100 %, a check's result, a matrix cell) and judged
// acceptable in another; every figure called impossible is red, above
// 100 %, wherever a cell prints it, with one value; the postnatal charts are
// red where the review lists a share above deliveries; and a sentence that
// sends the reader to section 7 for a postnatal share sends them to a check
// that judges it impossible.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "base/files.hpp"
#include "plot/colour.hpp"
#include "plot/png.hpp"
#include "products/rh/document.hpp"
#include "products/rh/review.hpp"
#include "support/support.hpp"
#include "tables.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace review = corvane::products::rh::review;
namespace document = corvane::products::rh::document;
using namespace rh_tables;

namespace {

// ---- the review's Markdown -----------------------------------------------------


// The items of a list closing a sentence: "A, B (x 120%, y 130%), C." gives
// "A", "B (x 120%, y 130%)", "C" (commas inside brackets stay).
std::vector<std::string> items_after(const std::string& text, const std::string& opening) {
    const std::size_t at = text.find(opening);
    if (at == std::string::npos) return {};
    std::vector<std::string> out;
    std::string item;
    int depth = 0;
    for (std::size_t i = at + opening.size(); i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (depth == 0 && c == '.' && (i + 1 == text.size() || text[i + 1] == ' ')) break;
        if (depth == 0 && text.compare(i, 2, ", ") == 0) {
            out.push_back(item);
            item.clear();
            ++i;
            continue;
        }
        item += c;
    }
    if (!item.empty()) out.push_back(item);
    return out;
}

// A facility as its row names it: the flag of an impossible value dropped.
std::string facility_of(std::string cell) {
    const std::string dagger = " \u2020";
    if (cell.size() >= dagger.size() && cell.compare(cell.size() - dagger.size(), dagger.size(), dagger) == 0)
        cell.erase(cell.size() - dagger.size());
    return cell;
}

// ---- verdicts ------------------------------------------------------------------

// The figures compared, each a pair of register lines (a check's, or a
// postnatal share of deliveries no check judges).
const char* const LLIN = "LLIN/ANC1 (C2)";
const char* const AMTSL = "AMTSL/deliveries (C3)";
const char* const EBF = "EBF counselling 48 h/deliveries (C4)";
const char* const PNC = "mother day 6 to 10/deliveries (C9)";

// The postnatal lines as the sentence of section 3.4 names them.
const std::map<std::string, std::string>& postnatal_lines() {
    static const std::map<std::string, std::string> lines = {
        {"mother stayed 48 hours", "mother stayed 48 hours/deliveries"},
        {"mother day 6 to 10", PNC},
        {"mother 6 weeks", "mother 6 weeks/deliveries"},
        {"newborn within 48 hours", "newborn within 48 hours/deliveries"},
        {"newborn day 6 to 10", "newborn day 6 to 10/deliveries"},
    };
    return lines;
}

struct Said {
    std::vector<std::string> impossible, acceptable;  // where each verdict stands
    std::vector<std::pair<std::string, std::string>> printed;  // (where, cell or share) of the figure
};

struct Reading {
    std::string district;
    std::map<std::pair<std::string, std::string>, Said> figures;  // (figure, facility)
    std::set<std::string> red_cascades;    // "mother", "newborn": a chart drawn with red
    std::set<std::string> listed_cascades;  // a share above deliveries listed for it

    Said& of(const std::string& figure, const std::string& facility) {
        return figures[{figure, facility_of(facility)}];
    }
    // A graded cell: impossible when red above 100 %, acceptable when green.
    void cell(const std::string& figure, const std::string& facility, const std::string& text,
              const std::string& where) {
        Said& s = of(figure, facility);
        // A section 3 cell may follow its figure with the ratio's own counts
        // and the months it leaves out, "(19/12, without Jan)": the figure is
        // what stands before them.
        const std::size_t own = text.find("% (");
        if (text.find("%") != std::string::npos)
            s.printed.emplace_back(where, own == std::string::npos ? text : text.substr(0, own + 1));
        const auto value = figure_value(text);
        if (text.find("\u2716") != std::string::npos && value && *value > 100) s.impossible.push_back(where);
        if (text.find("\u2714") != std::string::npos) s.acceptable.push_back(where);
    }
    // A check's result or matrix mark.
    void result(const std::string& figure, const std::string& facility, const std::string& text,
                const std::string& where) {
        Said& s = of(figure, facility);
        if (text.find("\u2716") != std::string::npos || text.find("impossible") != std::string::npos)
            s.impossible.push_back(where);
        if (text.find("\u2714") != std::string::npos || text.find("acceptable") != std::string::npos)
            s.acceptable.push_back(where);
    }
    static std::optional<double> figure_value(const std::string& text) {
        const std::size_t at = text.find_first_of("0123456789");
        if (at == std::string::npos) return std::nullopt;
        return figure(text.substr(at));
    }
};

// One column of every table whose caption (or slide title) begins so.
void each_cell(const std::vector<Table>& tables, const std::string& caption, const std::string& header,
               const std::function<void(const std::string& facility, const std::string& cell)>& take) {
    for (const Table& table : tables) {
        if (table.caption.rfind(caption, 0) != 0 || table.rows.size() < 2) continue;
        const int c = column(table, header);
        const int f = column(table, "Facility");
        if (c < 0 || f < 0) continue;
        for (std::size_t r = 1; r < table.rows.size(); ++r)
            if (table.rows[r].size() > std::size_t(c))
                take(table.rows[r][std::size_t(f)], table.rows[r][std::size_t(c)]);
    }
}

// Whether a picture holds a pixel of the red class's fill.
bool has_red(const fs::path& png) {
    const auto red = corvane::plot::parse_colour("#FCA5A5");
    const auto image = corvane::plot::Image::load(png);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const auto p = image.at(x, y);
            if (p.r == int(std::lround(red.r * 255)) && p.g == int(std::lround(red.g * 255)) &&
                p.b == int(std::lround(red.b * 255)))
                return true;
        }
    return false;
}

Reading read_review(const std::string& district, const fs::path& markdown, const fs::path& pptx) {
    Reading out{district, {}, {}, {}};
    const auto lines = markdown_lines(corvane::base::read_file(markdown));
    const auto tables = markdown_tables(lines);

    // Section 3: the rate cells and the sentences naming impossible values.
    each_cell(tables, "ANC indicators by facility", "LLIN/ANC1",
              [&](const std::string& f, const std::string& c) { out.cell(LLIN, f, c, "3.1 table"); });
    each_cell(tables, "Delivery indicators by facility", "AMTSL coverage",
              [&](const std::string& f, const std::string& c) { out.cell(AMTSL, f, c, "3.2 table"); });
    for (const std::string& line : lines) {
        if (line.rfind("> **Interpretation.**", 0) != 0) continue;
        for (const auto& name : items_after(line, " LLINs above ANC1, which is impossible (section 7): "))
            out.of(LLIN, name).impossible.push_back("3.1 sentence");
        for (const auto& name : items_after(line, " AMTSL above deliveries, which is impossible: "))
            out.of(AMTSL, name).impossible.push_back("3.2 sentence");
        // A sentence that sends the reader to section 7 for every unit it
        // lists speaks for the one postnatal check there, C9.
        for (const auto& name : items_after(line, " Above deliveries, which is impossible (section 7): ")) {
            out.of(PNC, name).impossible.push_back("3.4 sentence (section 7)");
            out.listed_cascades.insert("mother");
        }
        for (const auto& item : items_after(line, " Above deliveries, which is impossible (red on the charts): ")) {
            const std::size_t open = item.find(" (");
            const std::string name = item.substr(0, open);
            std::string inside = item.substr(open + 2, item.size() - open - 3);
            for (const auto& part : items_after(inside + ".", "")) {
                const std::size_t space = part.rfind(' ');
                const std::string label = part.substr(0, space);
                const auto line_of = postnatal_lines().find(label);
                if (line_of == postnatal_lines().end()) {
                    ADD_FAILURE() << district << ": a postnatal line no chart draws: " << part;
                    continue;
                }
                Said& s = out.of(line_of->second, name);
                s.impossible.push_back("3.4 sentence");
                s.printed.emplace_back("3.4 sentence", part.substr(space + 1));
                out.listed_cascades.insert(label.substr(0, label.find(' ')));
            }
        }
    }
    // The postnatal charts the Markdown places.
    for (const std::string& line : lines) {
        if (line.rfind("![", 0) != 0) continue;
        const std::string path = line.substr(line.find("](") + 2, line.size() - line.find("](") - 3);
        for (const char* cascade : {"mother", "newborn"})
            if (path.find(std::string("_pnc_") + cascade) != std::string::npos && has_red(path))
                out.red_cascades.insert(cascade);
    }

    // Section 7 and the overview matrix.
    const std::pair<const char*, const char*> checks[] = {
        {"ANC1 vs LLIN distributed by facility", LLIN},
        {"Deliveries vs AMTSL by facility", AMTSL},
        {"Deliveries vs breastfeeding counselling within 48 hours by facility", EBF},
        {"PNC day 6\u201310 vs deliveries by facility", PNC},
    };
    for (const auto& [caption, key] : checks)
        each_cell(tables, caption, "Result", [&, key = key](const std::string& f, const std::string& c) {
            out.result(key, f, c, "7 table");
        });
    const std::pair<const char*, const char*> columns[] = {{"C2", LLIN}, {"C3", AMTSL}, {"C4", EBF}, {"C9", PNC}};
    for (const auto& [id, key] : columns)
        each_cell(tables, "Data quality overview matrix", id,
                  [&, key = key](const std::string& f, const std::string& c) { out.result(key, f, c, "matrix"); });

    // The deck: its matrix, its performance table and its problem tables.
    const auto slides = deck_tables(pptx);
    for (const auto& [id, key] : columns) {
        each_cell(slides, "Data quality by facility", id,
                  [&, key = key](const std::string& f, const std::string& c) { out.result(key, f, c, "deck matrix"); });
        for (const Table& table : slides)
            if (table.caption.find("(" + std::string(id) + ")") != std::string::npos)
                each_cell({table}, table.caption, "Result", [&, key = key](const std::string& f, const std::string& c) {
                    out.result(key, f, c, "deck check table");
                });
    }
    each_cell(slides, "Programme performance", "AMTSL",
              [&](const std::string& f, const std::string& c) { out.cell(AMTSL, f, c, "deck performance"); });
    each_cell(slides, "Programme performance", "Mother PNC d6\u201310",
              [&](const std::string& f, const std::string& c) { out.cell(PNC, f, c, "deck performance"); });
    each_cell(slides, "Programme performance", "Newborn PNC 48 h", [&](const std::string& f, const std::string& c) {
        out.cell("newborn within 48 hours/deliveries", f, c, "deck performance");
    });
    return out;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
    return out;
}

// The faults of one district's review.
std::vector<std::string> faults_of(const Reading& r, std::size_t& compared) {
    std::vector<std::string> out;
    for (const auto& [key, said] : r.figures) {
        const std::string who = r.district + ", " + key.second + ", " + key.first;
        compared += !said.impossible.empty() || !said.acceptable.empty();
        if (!said.impossible.empty() && !said.acceptable.empty())
            out.push_back(who + ": impossible in " + joined(said.impossible) + ", acceptable in " +
                          joined(said.acceptable));
        if (said.impossible.empty()) continue;
        // Called impossible: every cell printing it red, above 100 %, one value.
        std::set<std::string> values;
        for (const auto& [where, text] : said.printed) {
            const auto value = Reading::figure_value(text);
            // The grade marker of the Markdown ("{{r}} ") is no part of the value.
            values.insert(plain(text.rfind("{{", 0) == 0 ? text.substr(text.find("}}") + 2) : text));
            if (where != "3.4 sentence" && (text.find("\u2716") == std::string::npos || !value || *value <= 100))
                out.push_back(who + ": called impossible, printed \"" + text + "\" in " + where);
        }
        if (values.size() > 1) {
            std::string all;
            for (const auto& v : values) all += " \"" + v + "\"";
            out.push_back(who + ": one figure printed as" + all);
        }
    }
    for (const char* cascade : {"mother", "newborn"}) {
        const bool listed = r.listed_cascades.count(cascade) > 0, red = r.red_cascades.count(cascade) > 0;
        if (listed != red)
            out.push_back(r.district + ": the " + cascade + "'s postnatal chart " + (red ? "holds" : "holds no") +
                          " red bar while the review lists " + (listed ? "a share" : "no share") +
                          " above deliveries");
    }
    return out;
}

}  // namespace

TEST(RhRegionalVerdicts, OneVerdictPerFacilityFigureInEveryDistrict) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    t::TempDir home("rh-verdicts");
    fs::copy_file(t::output_dir("rh-region-home") / "region" / "corvane.db", home.path() / "corvane.db");
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home.path()));
    auto month = [] { return std::string("202612"); };
    const auto region = review::run("REGION", "2026Q1", std::nullopt, month);
    ASSERT_EQ(region.districts.size(), 21u);
    std::vector<std::string> faults;
    std::size_t compared = 0;
    std::map<std::string, Reading> read;
    for (const auto& d : region.districts) {
        const auto results = review::run(d.district, "2026Q1", std::nullopt, month);
        // The deck's build writes the review's Markdown and charts beside it.
        const auto written = document::write(results, "en", "", "", "pptx");
        Reading r = read_review(d.district, corvane::base::path_from(written.at("markdown")),
                                corvane::base::path_from(written.at("pptx")));
        for (auto& f : faults_of(r, compared)) faults.push_back(std::move(f));
        read.emplace(d.district, std::move(r));
    }
    std::printf("[verdicts] 21 districts: %zu facility figures judged, %zu faults\n", compared, faults.size());
    for (const auto& f : faults) ADD_FAILURE() << f;

    // The reading reaches the figures it is about: a facility's AMTSL in the
    // delivery table, the deck and section 7; the LLINs; a postnatal share
    // above deliveries that no check judges.
    const Said& valinvar = read.at("Yarrow").figures[{AMTSL, "CMA Valinvar"}];
    EXPECT_FALSE(valinvar.acceptable.empty());
    EXPECT_EQ(valinvar.printed.size(), 2u) << "the delivery table and the deck";
    const Said& farrowby = read.at("Farrowby").figures[{LLIN, "Farrowby District Hospital"}];
    EXPECT_FALSE(farrowby.acceptable.empty());
    EXPECT_GT(compared, 21u * 40u);
    EXPECT_TRUE(read.at("Yarrow").listed_cascades.count("newborn"));
}
