// The review deck's spine: the capture of one section, the cover, and the
// slide order from the summary to the conclusions.
#include "products/rh/deck.hpp"

#include <algorithm>
#include <utility>

#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "products/rh/texts.hpp"

namespace corvane::products::rh::deck {

using core::i18n::T;
namespace slides = core::render::slides;

namespace {

// Titles the slide content that follows it. The optional parts of blocks() push it just after
// checking that they have content, so an empty part leaves no bare title behind.
Block heading(const std::string& text) { return Block{{"kind", "h1"}, {"text", text}}; }


// The colour key of the data quality matrix.
Block matrix_key() {
    // The key is nested three deep: a list of key rows, each a label with a list of pairs, each
    // pair a fill and its wording. The yellow and red fills here are the two in PROBLEM_FILLS, so
    // a colour changed in one place must be changed in the other.
    Block pairs = Block::array({
        Block::array({"BBF7D0", T("\u2714 acceptable", "\u2714 acceptable")}),
        Block::array({"FDE68A", T("! to verify", "! à vérifier")}),
        Block::array({"FCA5A5", T("\u2716 impossible", "\u2716 impossible")}),
        Block::array({"E5E7EB", T("\u2013 not assessed", "\u2013 non évalué")}),
    });
    return Block::array({Block::array({T("Result", "Résultat"), std::move(pairs)})});
}

// This one text feeds both the cover's subtitle and the footer, so the two cannot drift apart. The
// French wording passes the scope name through de_name instead of appending it directly.
std::string scope_line(const Builder& b) {
    if (regional(b)) return T("Lowmarch Region", "Région du Basmarche");
    const std::string& scope = b.ds.scope;
    return T(scope + " Health District", "District de santé " + core::i18n::de_name(scope));
}

// Used for the cover block and again as the last argument to slides::write, so both get the same
// scope. The regional word is fixed and does not follow the report language.
std::string cover_scope(const Builder& b) { return regional(b) ? std::string("REGION") : b.ds.scope; }

}  // namespace

// ---- capture and small helpers ----------------------------------------------

Blocks capture(Builder& builder, Section section) {
    // The document's list waits in `written` while the section runs into an
    // empty one; the guard swaps them back on every way out, so `lines` is
    // the document's list again (same buffer, same content) and `written`
    // holds what the section wrote.
    std::vector<std::string> written;
    // Holds references, so both lists must outlive the guard; that is why `written` is declared
    // outside the inner block. A swap exchanges buffers without copying the lines.
    struct Restore {
        std::vector<std::string>& lines;
        std::vector<std::string>& held;
        ~Restore() { lines.swap(held); }
    };
    {
        // The destructor undoes exactly one swap, so exactly one must come before the guard. The
        // inner block ends the guard's life before `written` is read: read any earlier, `written`
        // would still be the document's own list and not the section's output.
        builder.lines.swap(written);
        Restore restore{builder.lines, written};
        (builder.*section)();
    }
    std::string text;
    // Newlines go between lines and not after the last, so "a" and "b" become "a\nb". A section
    // that wrote nothing hands the parser an empty text.
    for (std::size_t k = 0; k < written.size(); ++k) {
        if (k) text += '\n';
        text += written[k];
    }
    Blocks blocks = slides::blocks_from_markdown(text);
    // A caption keeps the Markdown's table marker; in a French deck it
    // reads as French.
    static constexpr std::string_view MARKER = "Table: ";
    for (auto& b : blocks) {
        // The contains test comes before the subscript because subscripting a missing key on a
        // non-const block would insert a null caption. The marker counts only at the very start:
        // "Table: Reports" becomes "Tableau : Reports" in French, while in English the same words
        // are written back.
        if (b.value("kind", "") != "table" || !b.contains("caption") || !b["caption"].is_string()) continue;
        const std::string caption = b["caption"].get<std::string>();
        if (caption.rfind(MARKER, 0) == 0) b["caption"] = T("Table: ", "Tableau : ") + caption.substr(MARKER.size());
    }
    return blocks;
}

bool regional(const Builder& builder) { return builder.regional(); }

// Returns copies, so the source list stays whole. blocks() relies on this for the summary, whose
// paragraphs and numbered list it still reads after taking the tables.
Blocks tables_in(const Blocks& blocks) {
    Blocks out;
    for (const auto& b : blocks)
        if (b.value("kind", "") == "table") out.push_back(b);
    return out;
}

// An absent class and an unknown word share position 4, so both sort after green. Grey comes ahead
// of yellow.
int engine_order(std::optional<std::string_view> cls) {
    if (!cls) return 4;
    if (*cls == engine::RED) return 0;
    if (*cls == engine::GREY) return 1;
    if (*cls == engine::YELLOW) return 2;
    if (*cls == engine::GREEN) return 3;
    return 4;
}

std::string_view bar_fill(std::string_view cls) {
    for (const auto& [word, fill] : BAR)
        if (word == cls) return fill;
    // Repeats the grey entry of BAR as a literal; the two must change together for an unknown word
    // to keep looking like grey.
    return "B0B7C0";
}

// ---- the deck -------------------------------------------------------------------------

Block tiles(const Block& table) {
    Block rows = Block::array();
    for (const auto& row : table.value("rows", Block::array())) {
        Block out = Block::array();
        for (const auto& c : row) {
            std::string text = c.value("text", "");
            // The first newline splits figure from label: "87 %\nReports" gives figure "87 %" and
            // label "Reports". Without a newline, substr takes the whole text as the figure, and
            // the label must be set empty explicitly because br + 1 would wrap round to 0 and
            // repeat the figure.
            std::size_t br = text.find('\n');
            Block tile{{"figure", base::strip(text.substr(0, br))},
                       {"label", br == std::string::npos ? std::string() : base::strip(text.substr(br + 1))}};
            if (c.contains("fill")) tile["fill"] = c["fill"];
            if (c.contains("ink")) tile["ink"] = c["ink"];
            out.push_back(std::move(tile));
        }
        rows.push_back(std::move(out));
    }
    return Block{{"kind", "tilegrid"}, {"rows", std::move(rows)}};
}

std::string footer(const Builder& builder, std::string_view watermark) {
    std::string text = T("Reproductive health review \u00B7 ", "Revue santé de la reproduction \u00B7 ") +
                       scope_line(builder) + " \u00B7 " + builder.label;
    if (!watermark.empty()) text = std::string(watermark) + "  \u00B7  " + text;
    return text;
}

Blocks blocks(Builder& b, std::string_view watermark) {
    const bool region = regional(b);
    // The facility count is present in both kinds of deck; the status line joins it only when
    // there is a watermark, so a plain cover has a single detail.
    Block details = Block::array({Block::array({T("Facilities", "Formations"), std::to_string(b.units.size())})});
    if (!watermark.empty()) details.push_back(Block::array({T("Status", "Statut"), std::string(watermark)}));
    Blocks out{Block{{"kind", "cover"},
                     {"scope", cover_scope(b)},
                     {"kicker", T("Reproductive health", "Santé de la reproduction")},
                     {"title", T("Data quality and performance review",
                                 "Revue de la qualité des données et de la performance")},
                     {"subtitle", scope_line(b)},
                     {"period", b.label},
                     {"details", std::move(details)}}};

    // 1-5: the summary's tiles, findings, matrix and priorities.
    Blocks summary = capture(b, &Builder::summary);
    // Position decides the use: the summary's first table becomes the tiles and its second the
    // quality matrix. A change to the order in which the summary section writes its tables changes
    // both slides.
    Blocks tables = tables_in(summary);
    out.push_back(heading(T("Summary", "Synthèse")));
    if (!tables.empty()) out.push_back(tiles(tables.front()));
    std::vector<std::string> findings, priorities;
    // Counts the subheadings passed. Paragraphs after the first h2 and before the second are
    // findings, and a numbered list after the second h2 and before the third holds the priorities.
    // Text before the first h2 is ignored, and if part 2 had two numbered lists the later one
    // would replace the earlier.
    int part = 0;
    for (const auto& block : summary) {
        std::string kind = block.value("kind", "");
        if (kind == "h2") {
            ++part;
        } else if (part == 1 && kind == "para") {
            findings.push_back(block.value("text", ""));
        } else if (part == 2 && kind == "numbered") {
            priorities = block.value("items", std::vector<std::string>{});
        }
    }
    if (!findings.empty()) {
        out.push_back(heading(T("Key findings", "Principaux constats")));
        out.push_back(Block{{"kind", "bullets"}, {"items", findings}});
    }
    if (tables.size() >= 2) {
        out.push_back(heading(region ? T("Data quality by district", "Qualité des données par district")
                                     : T("Data quality by facility", "Qualité des données par formation")));
        // Works on a copy because the fit flag and the colour key belong to the slide, not to the
        // captured table.
        Block matrix = tables[1];
        matrix["fit"] = true;
        matrix["legend_keys"] = matrix_key();
        out.push_back(std::move(matrix));
    }
    if (!priorities.empty()) {
        out.push_back(heading(T("Priority actions", "Actions prioritaires")));
        out.push_back(Block{{"kind", "numbered"}, {"items", priorities}});
    }

    // 6: performance table and score chart.
    if (auto perf = performance_table(b)) {
        out.push_back(heading(T("Programme performance", "Performance du programme")));
        out.push_back(std::move(*perf));
        // The ranked entries point into this list, so it must stay alive and unchanged until the
        // chart items are built.
        PerfRows rows = perf_rows(b);
        struct Ranked {
            double score;
            std::string folded;
            const PerfRow* row;
        };
        std::vector<Ranked> ranked;
        for (const auto& row : rows.rows)
            if (row.score) ranked.push_back({*row.score, base::casefold(row.name), &row});
        // Lowest score first, then case-folded name, the same order as the scored rows of the
        // table above. Folding once per row beforehand spares the comparison from doing it again.
        std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& x, const Ranked& y) {
            if (x.score != y.score) return x.score < y.score;
            return x.folded < y.folded;
        });
        std::vector<ChartItem> items;
        for (const auto& k : ranked) items.push_back({document::shown_name(k.row->name), k.row->score, k.row->score_class});
        std::string unit = base::to_lower(rows.unit_word);
        auto chart = score_chart(items, T("Performance score", "Score de performance"),
                                 T("Overall performance score by ", "Score global de performance par ") + unit + ", " +
                                     b.label + T(" (0 to 100)", " (0 à 100)"));
        if (chart) out.push_back(std::move(*chart));
    }

    // 7: deaths.
    Blocks deaths = capture(b, &Builder::deaths);
    out.push_back(heading(T("Maternal and perinatal deaths", "Décès maternels et périnatals")));
    Blocks death_tables = tables_in(deaths);
    // The table is used only while mpdsr_on is set. Otherwise the section's first box is shown,
    // and failing that a fixed sentence, so the deaths slide has content in every case.
    if (!death_tables.empty() && b.mpdsr_on) {
        Block table = death_tables.front();
        table["fit"] = true;
        out.push_back(std::move(table));
    } else {
        auto box = std::find_if(deaths.begin(), deaths.end(), [](const Block& x) { return x.value("kind", "") == "box"; });
        out.push_back(box != deaths.end() ? *box
                                          : Block{{"kind", "para"}, {"text", T("Not assessed in this run.", "Non évalué.")}});
    }

    // 8: the data quality ranking.
    Blocks ranking = tables_in(capture(b, &Builder::dq_ranking));
    if (!ranking.empty()) {
        out.push_back(heading(T("Data quality ranking", "Classement de la qualité des données")));
        Block table = ranking.front();
        table["fit"] = true;
        out.push_back(std::move(table));
    }

    // 9-10: where the problems are, and the action points.
    Blocks detail = where_problems_are(b);
    if (!detail.empty()) {
        out.push_back(heading(T("Where the problems are", "Où sont les problèmes")));
        for (auto& x : detail) out.push_back(std::move(x));
    }
    Blocks actions = action_points(b);
    if (!actions.empty()) {
        out.push_back(heading(T("Action points", "Points d'action")));
        for (auto& x : actions) out.push_back(std::move(x));
    }

    // 11: the conclusions, cut to their first three columns.
    Blocks conclusions = tables_in(capture(b, &Builder::conclusions));
    if (!conclusions.empty()) {
        const Block& table = conclusions.front();
        const Block header = table.value("header", Block::array());
        // Caps the columns at what the header has: five columns give 3, two give 2, and a header
        // that is not an array gives 0. The row loop also stops at the end of a shorter row, so no
        // cell is read past its end.
        std::size_t keep = std::min<std::size_t>(3, header.is_array() ? header.size() : 0);
        Block cut_header = Block::array(), cut_rows = Block::array();
        for (std::size_t k = 0; k < keep; ++k) cut_header.push_back(header[k]);
        for (const auto& row : table.value("rows", Block::array())) {
            Block cut = Block::array();
            for (std::size_t k = 0; k < keep && k < row.size(); ++k) cut.push_back(row[k]);
            cut_rows.push_back(std::move(cut));
        }
        out.push_back(heading(T("Conclusions and recommendations", "Conclusions et recommandations")));
        Block copy = table;
        copy["header"] = std::move(cut_header);
        copy["rows"] = std::move(cut_rows);
        copy["fit"] = true;
        out.push_back(std::move(copy));
    }
    return out;
}

std::map<std::string, std::string> write(Builder& builder, const std::filesystem::path& path, std::string_view lang,
                                         std::string_view watermark) {
    // The blocks are built in full before the writer is called, so an exception from a section
    // leaves the target path untouched.
    Blocks deck = blocks(builder, watermark);
    slides::Written w = slides::write(deck, path, footer(builder, watermark), lang, cover_scope(builder));
    return {{"pptx", w.pptx}, {"slides", std::to_string(w.slides)}};
}

}  // namespace corvane::products::rh::deck
