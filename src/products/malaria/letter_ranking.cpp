// Section 9: the data quality ranking of the facilities (of the districts in
// the regional letter).
#include <algorithm>
#include <array>
#include <map>

#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "products/malaria/bands.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using engine::QualityScore;
using i18n::T;

// Scores the facilities, or the districts in a regional letter, and writes the ranking as a
// coloured table, a summary paragraph and a box for the leaders. The score_fill helper turns a
// percentage into a cell with text and colour; the bands start at 90, 75 and 50 and use the
// unrounded value, so 89.6 is still in the second band. The ranking method builds its rows first,
// then the ranks, then the cells, and these are matched by position, so the rows must keep their
// order once ranked. A missing value shows a dash in the neutral colour.
word::Cell Letter::score_fill(Number value) {
    if (!value) return word::Cell(std::string(DASH), std::string(bands::NA));
    const double v = *value;
    if (v >= 90) return word::Cell(pct0(v), std::string(bands::SC_GREEN), std::string(bands::WHITE_INK));
    if (v >= 75) return word::Cell(pct0(v), std::string(bands::SC_LIME));
    if (v >= 50) return word::Cell(pct0(v), std::string(bands::SC_YELLOW));
    return word::Cell(pct0(v), std::string(bands::SC_RED), std::string(bands::WHITE_INK));
}

void Letter::ranking() {
    const std::vector<QualityScore> scores = engine::quality_scores(r);
    // Leaves before the heading is written, so no empty section appears. It also ensures at least
    // one row, which the average and the read of the first row depend on.
    if (scores.empty()) return;
    w.h1(T("9. Data quality ranking", "9. Classement de la qualit\u00E9 des donn\u00E9es"), true);
    w.para(T("Each facility expected to report is scored on four parts of its " + month +
                 " malaria report, each out of 100: the report was sent (MAR completeness), it was sent on time "
                 "(promptness), its fields were filled (share of the clinical and logistics fields of the form), and its "
                 "figures hold together (share of the coherence checks run in Section 5 that passed; a gap counts as a "
                 "fail). The score is the average of the four. A facility that sent nothing scores 0 on the parts it could "
                 "not show.",
             "Chaque formation attendue est not\u00E9e sur quatre parties de son rapport du paludisme " + i18n::de_name(month) +
                 ", chacune sur 100 : le rapport a \u00E9t\u00E9 transmis (compl\u00E9tude du RMA), il l'a \u00E9t\u00E9 \u00E0 "
                 "temps (promptitude), ses champs sont remplis (part des champs cliniques et logistiques du formulaire), et "
                 "ses chiffres sont coh\u00E9rents (part des contr\u00F4les de la section 5 r\u00E9ussis ; une lacune compte "
                 "comme un \u00E9chec). La note est la moyenne des quatre. Une formation qui n'a rien transmis a 0 sur les "
                 "parties qu'elle ne peut montrer."));
    struct Row {
        std::string label;
        std::array<Number, 4> parts;
        double score;
        // Points to the facility's score for its check counts; null for a district, which has no
        // counts of its own.
        const QualityScore* source;
    };
    std::vector<Row> rows;
    // Facilities are taken in the order of scores and not sorted here. The first row is later read
    // as the first-place score, so that order has to run from the highest down.
    if (!r.regional()) {
        for (const QualityScore& q : scores)
            rows.push_back({short_name(q.name), {q.reporting, q.promptness, q.filled, q.coherence}, q.overall(), &q});
    } else {
        std::map<std::string, std::vector<const QualityScore*>> groups;
        // Facilities without a district are gathered under an empty name rather than dropped.
        for (const QualityScore& q : scores) groups[q.district.value_or("")].push_back(&q);
        for (const auto& [district, items] : groups) {
            // Averages one part over a district, chosen through a member pointer. A missing part
            // counts as 0 and stays in the divisor: 80, missing and 100 give 60. A group exists
            // only once it holds a facility, so the divisor is not zero.
            auto mean = [&](Number QualityScore::*attr) {
                double sum = 0;
                for (const QualityScore* q : items) sum += (q->*attr).value_or(0.0);
                return Number(sum / static_cast<double>(items.size()));
            };
            double total = 0;
            for (const QualityScore* q : items) total += q->overall();
            rows.push_back({district,
                            {mean(&QualityScore::reporting), mean(&QualityScore::promptness), mean(&QualityScore::filled),
                             mean(&QualityScore::coherence)},
                            total / static_cast<double>(items.size()),
                            nullptr});
        }
        // Equal scores are put in label order, which makes the table order predictable.
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
            return a.score != b.score ? a.score > b.score : a.label < b.label;
        });
    }
    std::vector<Number> score_values;
    for (const Row& row : rows) score_values.push_back(row.score);
    // The rank at a position belongs to the row at that position, here and in the second loop
    // below.
    const auto ranks = engine::competition_ranks(score_values);

    std::vector<std::vector<std::string>> body;
    word::TableOptions o;
    double sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        sum += row.score;
        // A row without a rank becomes 0, which lies outside the range 1 to 3 used for medals and
        // the podium.
        const int rank = ranks[i].value_or(0);
        // Five cells, the four parts and then the score. They supply both the texts of the row
        // and, further down, its colours.
        std::vector<word::Cell> cells;
        for (const Number& part : row.parts) cells.push_back(score_fill(part));
        cells.push_back(score_fill(row.score));
        std::vector<std::string> texts{num(static_cast<double>(rank)), row.label};
        for (const word::Cell& c : cells) texts.push_back(c.text);
        // Index 5 is the coherence column, after rank, label and three other parts. With a
        // coherence of 75, 12 checks run and 3 failed, the percentage is followed by (9/12).
        if (row.source && row.source->checks_run > 0)
            texts[5] = pct0(row.source->coherence) + " (" +
                       std::to_string(row.source->checks_run - row.source->checks_failed) + "/" +
                       std::to_string(row.source->checks_run) + ")";
        // The offset of 2 skips the rank and label columns, and index 4 is the score, the only one
        // of these cells set in bold. The text is left blank because the words go in through body.
        for (std::size_t c = 0; c < cells.size(); ++c)
            o.cell_fills[{static_cast<int>(i), static_cast<int>(c + 2)}] = word::Cell("", cells[c].fill, cells[c].ink, c == 4);
        // The range test also protects the array index. Rows that share a rank get the same medal
        // colour.
        if (rank >= 1 && rank <= 3)
            o.cell_fills[{static_cast<int>(i), 0}] =
                word::Cell("", std::string(word::MEDALS[static_cast<std::size_t>(rank - 1)]), "1A1A1A", true);
        body.push_back(std::move(texts));
    }
    // A plain mean of the rows, so in a regional letter each district weighs the same whatever its
    // size: one facility at 90 and nine at 50 in two districts give 70.
    const double average = sum / static_cast<double>(rows.size());
    o.right = {2, 3, 4, 5, 6};
    o.first_bold = true;
    o.bold_col = 1;
    o.size = 8.5;
    // The six fixed widths add up to 152, and the score column takes what remains. A change to one
    // of them needs the same change in that subtraction.
    w.table(T("Data quality ranking, ", "Classement de la qualit\u00E9 des donn\u00E9es, ") + month,
            {T("Rank", "Rang"), r.regional() ? "District" : T("Facility", "Formation"),
             T("Report sent", "Rapport transmis"), T("On time", "\u00C0 temps"), T("Fields filled", "Champs remplis"),
             T("Checks passed", "Contr\u00F4les r\u00E9ussis"), T("Score", "Note")},
            body, {11, 50, 22, 20, 22, 27, static_cast<double>(word::TEXT_W - 152)}, o);

    // With ties, top and podium can hold more than one and three names. The limit of 50 for low is
    // the one below which score_fill uses its last colour.
    std::vector<std::string> top, podium, low;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int rank = ranks[i].value_or(0);
        const std::string scored = rows[i].label + " (" + pct0(rows[i].score) + ")";
        if (rank == 1) top.push_back(rows[i].label);
        if (rank >= 1 && rank <= 3) podium.push_back(scored);
        if (rows[i].score < 50) low.push_back(scored);
    }
    std::string text = T("The " + area + " average is " + pct0(average) + ". ",
                         "La moyenne " + of_area_fr + " est de " + pct0(average) + ". ");
    // With more than three leaders the sentence gives their number and shared score instead of a
    // long list of names.
    if (top.size() > 3)
        text += T("**" + num(static_cast<double>(top.size())) + " facilities share first place at " + pct0(rows.front().score) +
                      ".** ",
                  "**" + num(static_cast<double>(top.size())) + " formations partagent la premi\u00E8re place \u00E0 " +
                      pct0(rows.front().score) + ".** ");
    else
        text += T("**Top of the table:** ", "**En t\u00EAte du classement :** ") + names(podium) + ". ";
    if (!low.empty())
        text += T("**Below 50%, support first:** ", "**Sous 50 %, \u00E0 soutenir en priorit\u00E9 :** ") + names(low) + ".";
    // The sentences above end in a space so that another can follow; this removes the last one
    // when no row is below 50.
    w.para(base::strip(text));
    if (!top.empty()) {
        const bool one = top.size() == 1;
        w.box("**" + names(top) + " " + T(one ? "leads" : "lead", one ? "est en t\u00EAte" : "sont en t\u00EAte") +
              T(" the " + area, " " + of_area_fr) + T(" for ", " pour ") + month +
              T(".** The ranking is recomputed every month from the corrected data: a facility that corrects its flagged "
                "figures and reports on time moves up the next time this review is run.",
                ".** Le classement est recalcul\u00E9 chaque mois \u00E0 partir des donn\u00E9es corrig\u00E9es : une formation qui "
                "corrige ses chiffres signal\u00E9s et rapporte \u00E0 temps remonte \u00E0 la prochaine revue."));
    }
}

}  // namespace corvane::products::malaria::document
