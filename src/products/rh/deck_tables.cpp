// The deck's own tables: the merged performance table and the score chart,
// the problem tables, and the action points.
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "core/periods.hpp"
#include "products/rh/deck.hpp"
#include "products/rh/texts.hpp"

namespace corvane::products::rh::deck {

using core::i18n::T;
using document::DASH;
using document::num;
using document::pc;
using document::shade;
namespace slides = core::render::slides;

namespace {


// Folds three kinds of absence into one: a key not in the set, a key with no value, and a NaN.
// Callers then need a single test, and a NaN cannot reach the grading or the printed text.
std::optional<double> rate(const engine::Indicators& perf, std::string_view key) {
    const auto* v = perf.find(key);
    if (v == nullptr || !*v || std::isnan(**v)) return std::nullopt;
    return *v;
}

// A missing key and a key stored without a band both come back as none, so the cell code treats
// them alike.
std::optional<std::string_view> engine_band(const engine::Bands& bands, std::string_view key) {
    const auto* v = bands.find(key);
    return v == nullptr ? std::nullopt : *v;
}


}  // namespace

// ---- performance --------------------------------------------------------------

PerfRows perf_rows(const Builder& b) {
    PerfRows out;
    if (regional(b)) {
        out.aggregate = T("Region", "Région");
        out.unit_word = T("District", "District");
        for (const auto& d : b.r.districts) {
            out.rows.push_back({d.district, d.performance, d.bands, d.totals, d.performance_score, d.performance_class,
                                false, true, {}, performance_section::district_counts(d), {}});
            // The facility values called impossible each district figure includes.
            for (const auto& on : performance_section::BUILT_ON()) {
                std::vector<performance_section::Inside> inside;
                // Scans the region's units again for each district and each figure, matching on
                // the "district" extra; a unit without that extra counts for no district.
                for (const auto& u : b.r.units) {
                    const std::string* district = u.extra.find("district");
                    if (district == nullptr || *district != d.district) continue;
                    if (performance_section::impossible(u.performance, u.bands, on.key))
                        inside.push_back(performance_section::inside_of(u, on));
                }
                // An entry is stored only when some facility value was impossible, so a district
                // with none keeps its ordinary cell. back() is the row pushed just above, which
                // makes this step depend on running before the next district is added.
                if (!inside.empty()) out.rows.back().within.set(std::string(on.key), std::move(inside));
            }
        }
        return out;
    }
    out.aggregate = T("District", "District");
    out.unit_word = T("Facility", "Formation");
    for (const auto* u : b.reporting_units)
        out.rows.push_back({u->unit, u->performance, u->bands, u->totals, u->performance_score, u->performance_class,
                            !u->hard_flags().empty(), u->surgery, u->left_out, u->left_out_counts});
    return out;
}

std::optional<Block> performance_table(const Builder& b) {
    PerfRows perf = perf_rows(b);
    if (perf.rows.empty()) return std::nullopt;
    // The sort works on small keys that point into perf.rows, so that list must not grow or be
    // reordered while they are in use.
    struct Keyed {
        bool unscored;
        double score;
        std::string folded;
        const PerfRow* row;
    };
    std::vector<Keyed> order;
    for (const auto& row : perf.rows)
        order.push_back({!row.score, row.score.value_or(0.0), base::casefold(row.name), &row});
    // The unscored flag is compared first because a missing score is stored as 0.0 and would
    // otherwise lead the table. Scores 72, none, 40 come out as 40, 72, none; equal scores, and
    // rows without one, follow the case-folded name.
    std::stable_sort(order.begin(), order.end(), [](const Keyed& x, const Keyed& y) {
        if (x.unscored != y.unscored) return !x.unscored;
        if (x.score != y.score) return x.score < y.score;
        return x.folded < y.folded;
    });
    // A missing rate gets no class here, so the grading function is not asked to judge an absent
    // value.
    auto standard = [&](std::optional<double> v) { return v ? engine::band(v, b.rules, false) : std::nullopt; };
    // A postnatal rate is graded as the engine grades every rate for the
    // document: above 100 % of deliveries it cannot happen, and is red.
    auto postnatal = [&](std::optional<double> v) { return v ? engine::band(v, b.rules) : std::nullopt; };

    Block rows = Block::array();
    bool any_flagged = false, any_built_on = false;
    for (const auto& k : order) {
        const PerfRow& row = *k.row;
        any_flagged = any_flagged || row.flagged;
        const auto& p = row.performance;
        auto ipt = rate(p, "P3_IPT3"), mother = rate(p, "P9"), newborn = rate(p, "Pn48");
        // A district's figure that includes facility values called
        // impossible is red and marked, as in section 3.
        auto built_on = [&](std::string_view key, std::string text, int dec = 0) {
            const auto* w = row.within.find(key);
            if (w == nullptr || w->empty() || !rate(p, key)) return text;
            any_built_on = true;
            const auto* c = row.counts.find(key);
            const std::string taken = c ? performance_section::counts_text(key, {c->first, c->second}) : "";
            return shade(engine::RED, pc(rate(p, key), dec) + taken) + " \u2021";
        };
        // A ratio that leaves months out names them, as section 3 does,
        // after its dash too when no month holds both of its lines; a
        // district's ratio whose facilities leave months out prints the two
        // counts it takes, as its row in section 3.
        auto left = [&](std::string_view key, std::string text) {
            const auto* months = row.left_out.find(key);
            if (months == nullptr || months->empty()) {
                const auto* c = row.counts.find(key);
                if (c == nullptr || !rate(p, key)) return text;
                return text + performance_section::counts_text(key, {c->first, c->second});
            }
            return text + T(" (without ", " (sans ") + b.month_names(*months) + ")";
        };
        // Eleven cells in the order of the header below, which is not the order of the key
        // numbers: P5 stands before P4. The totals list must keep the same order, or figures would
        // land under the wrong heading.
        std::vector<std::string> texts = {
            document::cell_name(row.name) + (row.flagged ? " \u2020" : ""),
            left("P1", performance_section::cell(rate(p, "P1"), engine_band(row.bands, "P1"))),
            left("P3_IPT3", performance_section::cell(ipt, standard(ipt), true)),
            left("P5", performance_section::cell(rate(p, "P5"), engine_band(row.bands, "P5"))),
            built_on("P4", left("P4", performance_section::cell(rate(p, "P4"), engine_band(row.bands, "P4")))),
            built_on("P6", left("P6", pc(rate(p, "P6"), 1)), 1),
            built_on("P9", left("P9", performance_section::cell(mother, postnatal(mother)))),
            built_on("Pn48", left("Pn48", performance_section::cell(newborn, postnatal(newborn)))),
            left("P11", performance_section::cell(rate(p, "P11"), engine_band(row.bands, "P11"), true)),
            performance_section::cell(rate(p, "P12"), engine_band(row.bands, "P12")),
            row.score ? shade(row.score_class, num(row.score, 0)) : std::string(DASH),
        };
        Block cells = Block::array();
        // The shading and the bold marks are still part of the text at this point; slides::cell
        // turns each text into a deck cell.
        for (const auto& t : texts) cells.push_back(slides::cell(t));
        rows.push_back(std::move(cells));
    }
    const auto& total = b.district_perf;
    // The total's ratios over the facility-months holding both their lines,
    // each with the two counts it takes where some are left out (the
    // facility rows then name their months).
    const performance_section::Pooling pooling{&b.district_counts, &b.district_left_out};
    // The total's figure, marked when a facility value it includes is
    // called impossible (every district's list in the region).
    auto total_figure = [&](std::string_view key, int dec) {
        bool on = false;
        for (const auto& row : perf.rows) {
            if (const auto* w = row.within.find(key); w != nullptr && !w->empty()) on = true;
            if (!regional(b) && performance_section::impossible(row.performance, row.bands, key)) on = true;
        }
        on = on && rate(total, key).has_value();
        any_built_on = any_built_on || on;
        const std::string text =
            pc(rate(total, key), dec) + performance_section::taken_counts(key, rate(total, key), pooling);
        return on ? shade(engine::RED, text) + " \u2021" : text;
    };
    auto total_plain = [&](std::string_view key) {
        return pc(rate(total, key), 0) + performance_section::taken_counts(key, rate(total, key), pooling);
    };
    // The total row has a dash under the score, because no score is worked out for the whole here,
    // and its share P12 is printed without counts, as in the rows above.
    std::vector<std::string> totals = {
        "**" + perf.aggregate + "**", total_plain("P1"),       total_plain("P3_IPT3"),
        total_plain("P5"),            total_figure("P4", 0), total_figure("P6", 1),
        total_figure("P9", 0),        total_figure("Pn48", 0), total_plain("P11"),
        pc(rate(total, "P12"), 0),    std::string(DASH),
    };
    Block total_row = Block::array();
    for (const auto& t : totals) {
        Block c = slides::cell(t);
        c["bold"] = true;
        total_row.push_back(std::move(c));
    }
    // Added after the sorted rows, so the total stays at the bottom whatever the scores are.
    rows.push_back(std::move(total_row));

    const bool fr = b.lang == "fr";
    Block header = Block::array({perf.unit_word, fr ? "CPN4/CPN1" : "ANC4/ANC1", fr ? "TPIg3/CPN1" : "IPTp3/ANC1",
                                 T("In facility", "En FOSA"), T("AMTSL", "GATPA"), T("C-section", "Césarienne"),
                                 T("Mother PNC d6\u201310", "CPoN mère J6\u201310"), T("Newborn PNC 48 h", "CPoN NN 48 h"),
                                 T("FP conversion", "Conversion PF"), T("LARC share", "Part MLDR"), T("Score", "Score")});
    std::string unit = base::to_lower(perf.unit_word);
    // Must come after both the rows and the totals are built, because either can set any_built_on.
    // A mark is explained only if it was printed, so a table without marks has a plain caption.
    std::string caption = T("Performance by " + unit + ", " + b.label + ", lowest score first" +
                                (any_flagged ? "; \u2020 has an impossible value" : "") +
                                (any_built_on ? "; \u2021 includes facility values that cannot be (section 3)" : ""),
                            "Performance par " + unit + ", " + b.label + ", du score le plus bas" +
                                (any_flagged ? "; \u2020 a une valeur impossible" : "") +
                                (any_built_on ? "; \u2021 inclut des valeurs de formation impossibles (section 3)"
                                              : ""));
    // Colour pairs in the same nested shape as the matrix key in deck.cpp, with the same three
    // fills but wording about targets instead of data quality.
    Block pairs = Block::array({
        Block::array({"BBF7D0", T("on target", "dans la cible")}),
        Block::array({"FDE68A", T("to watch", "à surveiller")}),
        Block::array({"FCA5A5", T("off target", "hors cible")}),
    });
    Block key = Block::array({Block::array({T("Colour", "Couleur"), std::move(pairs)})});
    return Block{{"kind", "table"},
                 {"fit", true},
                 {"header", std::move(header)},
                 {"rows", std::move(rows)},
                 {"title", T("Programme performance", "Performance du programme")},
                 {"caption", std::move(caption)},
                 {"legend_keys", std::move(key)}};
}

std::optional<Block> score_chart(const std::vector<ChartItem>& items, std::string_view title,
                                 std::string_view caption) {
    // The three lists run in parallel: position k in each belongs to the same bar. An item without
    // a score is skipped before any of them grows, which keeps them aligned. Items A 40, B none, C
    // 85 give the categories A and C, the values 40 and 85, and two colours.
    Block categories = Block::array(), values = Block::array(), colours = Block::array();
    for (const auto& item : items) {
        if (!item.score) continue;
        categories.push_back(item.label);
        values.push_back(*item.score);
        colours.push_back(bar_fill(item.cls));
    }
    if (categories.empty()) return std::nullopt;
    // The axis ends at 100 whatever the highest score is, so bar lengths can be compared between
    // decks. The limits in the legend are fixed words, while the bar colours come from the class
    // of each item; a change to the class limits has to be carried into this text.
    return Block{{"kind", "chart"},
                 {"title", title},
                 {"caption", caption},
                 {"maximum", 100},
                 {"categories", std::move(categories)},
                 {"series", Block::array({Block{{"name", title}, {"values", std::move(values)}, {"colours", std::move(colours)}}})},
                 {"legend", T("Red below 50 \u00B7 yellow 50 to 79 \u00B7 green 80 and above",
                              "Rouge sous 50 \u00B7 jaune de 50 à 79 \u00B7 vert à partir de 80")}};
}

// ---- where the problems are -------------------------------------------------------

bool problem(const Block& row) {
    // The shape checks let rows hold cells of mixed kinds: one that is not an object, or has no
    // textual fill, is passed over. The fill must match exactly, including its capitals, and a
    // single matching cell is enough.
    if (!row.is_array()) return false;
    for (const auto& c : row) {
        if (!c.is_object()) continue;
        auto fill = c.find("fill");
        if (fill == c.end() || !fill->is_string()) continue;
        const auto& f = fill->get_ref<const std::string&>();
        if (std::find(PROBLEM_FILLS.begin(), PROBLEM_FILLS.end(), f) != PROBLEM_FILLS.end()) return true;
    }
    return false;
}

// Everything but the rows, title and smallest size is carried over from the source, including its
// header and caption. Rows are collected first, so a table without problems returns none before
// the copy is made.
std::optional<Block> titled(const Block& table, const std::optional<std::string>& title, bool keep_all) {
    Block taken = Block::array();
    for (const auto& row : table.value("rows", Block::array()))
        if (keep_all || problem(row)) taken.push_back(row);
    if (taken.empty()) return std::nullopt;
    Block out = table;
    out["rows"] = std::move(taken);
    // A null is written instead of leaving the key alone, so a title already on the source table
    // does not survive.
    out["title"] = title ? Block(*title) : Block(nullptr);
    out["min_size"] = 11;
    return out;
}

std::optional<Block> completeness_rows(const Builder& b) {
    const std::size_t months = b.ds.months.size();
    struct Keyed {
        double pct;
        std::string folded;
        const engine::UnitResult* unit;
    };
    std::vector<Keyed> order;
    for (const auto* u : b.reporting_units) order.push_back({u->completeness_pct, base::casefold(u->unit), u});
    // Least complete first, then by case-folded name. With 80, 55 and 80 percent, the 55 comes
    // first and the two at 80 follow in name order.
    std::stable_sort(order.begin(), order.end(), [](const Keyed& x, const Keyed& y) {
        if (x.pct != y.pct) return x.pct < y.pct;
        return x.folded < y.folded;
    });
    // The required lines the form carries, in the settings' order.
    const auto& lines = b.rules.required();
    Block rows = Block::array();
    for (const auto& k : order) {
        const auto& u = *k.unit;
        // The limit sits a hair under 100 so that a percentage that rounding left just short of
        // 100 counts as complete; 99.9 is still listed.
        if (u.completeness_pct >= 99.999999999) continue;
        std::vector<std::string> every, some;
        for (const auto& name : lines) {
            const int* blank = u.missing_months.find(name);
            // A line with no entry counts as 0 blank months and is left out. In a six-month
            // period, a line blank 6 times goes under "Every month" and one blank twice is written
            // with "(2/6)". The cast to an unsigned type is reached only by counts above zero.
            long long count = blank == nullptr ? 0 : *blank;
            if (count <= 0) continue;
            if (static_cast<std::size_t>(count) >= months)
                every.push_back(texts::short_label(name));
            else
                some.push_back(texts::short_label(name) + " (" + std::to_string(count) + "/" + std::to_string(months) + ")");
        }
        auto join = [](const std::vector<std::string>& parts) {
            std::string s;
            for (const auto& p : parts) s += (s.empty() ? "" : ", ") + p;
            return s;
        };
        std::string text;
        if (!every.empty()) text = T("Every month: ", "Tous les mois : ") + join(every);
        // The two groups sit on separate lines, and the break is added only when the first group
        // exists, so a facility with partial gaps alone does not start with an empty line.
        if (!some.empty()) text += (text.empty() ? "" : "\n") + T("Some months: ", "Certains mois : ") + join(some);
        // A facility can be below the limit with no blank line counted among the required ones;
        // the dash keeps its cell from being empty.
        if (text.empty()) text = std::string(DASH);
        auto cls = engine::band(u.completeness_pct, b.rules, false);
        // The name and percentage go through slides::cell because they carry bold and shading
        // marks. The list of lines has neither and is set directly as text.
        rows.push_back(Block::array({slides::cell("**" + document::cell_name(u.unit) + "**"),
                                     slides::cell(shade(cls, pc(u.completeness_pct, 0))), Block{{"text", text}}}));
    }
    if (rows.empty()) return std::nullopt;
    return Block{{"kind", "table"},
                 {"title", T("Required lines left blank", "Lignes requises laissées vides")},
                 {"header", Block::array({T("Facility", "Formation"), T("Completeness", "Complétude"),
                                          T("Lines left blank (months blank / months)", "Lignes vides (mois vides / mois)")})},
                 {"rows", std::move(rows)},
                 {"min_size", 11},
                 {"caption", T("Facilities that left required lines blank, " + b.label + ", least complete first",
                               "Formations ayant laissé des lignes requises vides, " + b.label +
                                   ", la moins complète d'abord")}};
}

namespace {

// Gives the title to fall back on for a table that came before any heading. A missing or non-text
// caption yields none, which titled() records as a null title.
std::optional<std::string> caption_of(const Block& table) {
    auto c = table.find("caption");
    if (c == table.end() || !c->is_string()) return std::nullopt;
    return c->get<std::string>();
}

// The table without its columns headed `drop`.
Block without_columns(const Block& table, const std::vector<std::string>& drop) {
    const Block header = table.value("header", Block::array());
    std::vector<bool> keep;
    Block kept_header = Block::array();
    for (const auto& h : header) {
        bool k = !(h.is_string() && std::find(drop.begin(), drop.end(), h.get<std::string>()) != drop.end());
        keep.push_back(k);
        if (k) kept_header.push_back(h);
    }
    Block rows = Block::array();
    for (const auto& row : table.value("rows", Block::array())) {
        Block cut = Block::array();
        for (std::size_t k = 0; k < row.size(); ++k)
            if (k >= keep.size() || keep[k]) cut.push_back(row[k]);
        rows.push_back(std::move(cut));
    }
    Block out = table;
    out["header"] = std::move(kept_header);
    out["rows"] = std::move(rows);
    return out;
}

// Lets the builders that may return nothing be called inline; an absent table adds no slide block.
void push(Blocks& out, std::optional<Block> block) {
    if (block) out.push_back(std::move(*block));
}

// Where the outlier test could not run: a subsection line titling the
// paragraphs that say so, or nothing when every facility was tested.
void push_not_assessed(Blocks& out, const Builder& b, const std::string& title) {
    const auto texts = b.outliers_not_assessed();
    // Returns before the subheading is added, so the title does not appear without a paragraph
    // beneath it.
    if (texts.empty()) return;
    out.push_back(Block{{"kind", "h2"}, {"text", title}});
    for (const auto& text : texts) out.push_back(Block{{"kind", "para"}, {"text", text}});
}

}  // namespace

Blocks where_problems_are(Builder& b) {
    Blocks out;
    if (regional(b)) {
        // The order of this list is the order of the slides. Tables are kept whole, with no filter
        // on problem fills, and `current` starts empty for each section so a heading cannot leak
        // into the next one.
        for (Section section : {&Builder::reports, &Builder::completeness, &Builder::checks_by_district,
                                &Builder::unusual}) {
            std::optional<std::string> current;
            for (const auto& block : capture(b, section)) {
                std::string kind = block.value("kind", "");
                if (kind == "h1") {
                    std::string text = block.value("text", "");
                    // Cuts the section number off the heading: "4. Reports" becomes "Reports".
                    // Only the first ". " is used, so a later one stays in the title, and a
                    // heading without one is taken as it is.
                    std::size_t dot = text.find(". ");
                    current = dot == std::string::npos ? text : text.substr(dot + 2);
                    // Placed at the heading, so the note on untested facilities comes before the
                    // table of that section. It runs when a heading is met; the table itself is
                    // not needed for it.
                    if (section == &Builder::unusual) push_not_assessed(out, b, *current);
                } else if (kind == "table") {
                    push(out, titled(block, current ? current : caption_of(block), true));
                }
            }
        }
        return out;
    }

    Blocks reports = tables_in(capture(b, &Builder::reporting_section));
    if (!reports.empty())
        push(out, titled(without_columns(reports.front(), {"Submission day", "Jour de transmission"}),
                         T("Reports late or not submitted", "Rapports en retard ou non transmis")));
    push(out, completeness_rows(b));
    std::optional<std::string> current;
    for (const auto& block : capture(b, &Builder::checks)) {
        std::string kind = block.value("kind", "");
        if (kind == "h1" || kind == "h2") {
            current = block.value("text", "");
        } else if (kind == "table") {
            // Tables under a heading containing "7.16" are shown whole; under other headings only
            // the problem rows are kept, and a table without any is dropped. The match is on the
            // heading's text, so renumbering that check in the document means changing it here.
            bool whole = current && current->find("7.16") != std::string::npos;
            push(out, titled(block, current ? current : caption_of(block), whole));
        }
    }
    const std::string outlier_title =
        T("Outliers against each facility's own history", "Valeurs aberrantes par rapport à l'historique de la formation");
    // Shares its title with the outlier table below and comes first, so the facilities that could
    // not be tested are named before the results of those that were.
    push_not_assessed(out, b, outlier_title);
    Blocks outliers = tables_in(capture(b, &Builder::unusual));
    if (!outliers.empty()) push(out, titled(outliers.front(), outlier_title, true));
    return out;
}

// ---- action points ------------------------------------------------------------------

Blocks action_points(Builder& b) {
    if (regional(b)) {
        Blocks plan = tables_in(capture(b, &Builder::plan));
        if (plan.empty()) return {};
        const Block& table = plan.front();
        const Block header = table.value("header", Block::array());
        // Positions in the plan's own table, counted from 0: the first column and those after the
        // fifth are left out. A plan with seven columns yields four, and the bounds checks let a
        // shorter header or row give fewer. Moving columns in the plan section means updating this
        // list.
        constexpr std::array<std::size_t, 4> KEEP = {1, 2, 3, 4};
        Block cut_header = Block::array(), rows = Block::array();
        for (std::size_t k : KEEP)
            if (k < header.size()) cut_header.push_back(header[k]);
        for (const auto& row : table.value("rows", Block::array())) {
            Block cut = Block::array();
            for (std::size_t k : KEEP)
                if (k < row.size()) cut.push_back(row[k]);
            rows.push_back(std::move(cut));
        }
        // An empty result, not a table with a header alone, lets blocks() leave out the heading as
        // well. The plan's row order is kept as it was, which the caption's "most urgent first"
        // depends on.
        if (rows.empty()) return {};
        return {Block{{"kind", "table"},
                      {"header", std::move(cut_header)},
                      {"rows", std::move(rows)},
                      {"min_size", 12},
                      {"title", T("Action points", "Points d'action")},
                      {"caption", T("What to correct before validation, ", "Ce qu'il faut corriger avant la validation, ") +
                                      b.label + T(", most urgent first", ", le plus urgent d'abord")}}};
    }

    // The plan's order; a priority is always one of the four class words,
    // whose plan rank is their engine order.
    const auto order = b.plan_order();
    const Block header = Block::array({T("Facility", "Formation"), T("Month", "Mois"), T("Priority", "Priorité"),
                                       T("Issue \u2192 corrective action", "Problème \u2192 action correctrice")});
    Blocks out;
    for (const auto& month : b.ds.months) {
        const std::string month_label = core::periods::label(month, b.lang);
        Block rows = Block::array();
        for (const auto* unit : order) {
            const auto& u = *unit;
            auto issues = b.issues_for_month(u, month);
            // A facility without an issue in this month gets no row, and a month without rows gets
            // no table. In a three-month period with issues in the first and last month, two
            // tables come out.
            if (issues.empty()) continue;
            // Priority and urgency are asked for the facility, not for the month, so the word is
            // the same in each table it appears in. "Urgent" replaces the class word but the cell
            // keeps the class colour.
            std::string_view cls = b.priority(u);
            std::string word = b.urgent(u) ? std::string("Urgent") : document::class_word(cls);
            std::string lines;
            for (const auto& [issue, key] : issues) {
                if (!lines.empty()) lines += '\n';
                // One line per issue, paired with its action, inside a single cell; the break is
                // added before each line after the first, so none trails at the end.
                lines += "\u2022 " + issue + " \u2192 " + document::fix(key);
            }
            rows.push_back(Block::array({slides::cell("**" + document::cell_name(u.unit) + "**"),
                                         slides::cell(month_label), slides::cell(shade(cls, word)),
                                         Block{{"text", lines}}}));
        }
        if (rows.empty()) continue;
        out.push_back(Block{{"kind", "table"},
                            {"header", header},
                            {"rows", std::move(rows)},
                            {"min_size", 12},
                            {"title", T("Action points | ", "Points d'action | ") + month_label},
                            {"caption", T("What to correct for ", "À corriger pour ") + month_label +
                                            T(", one row per facility, most urgent first",
                                              ", une ligne par formation, le plus urgent d'abord")}});
    }
    return out;
}

}  // namespace corvane::products::rh::deck
