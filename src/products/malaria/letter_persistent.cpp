// The facilities whose problem of the review month had shown before.
#include <algorithm>
#include <cmath>
#include <map>

#include "core/i18n.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using i18n::T;

// Writes the table of facilities whose data-quality problems recur, one row per facility with its
// facts joined into one text. For each entry of r.persistent it looks up the facility's earlier
// rows, previous rows and current unit by id, and collects facts in that order, from past months
// to the review month. Without entries it writes one sentence and stops. A regional letter with
// more than ten rows is cut to the ten with the most entries in their text, after a note giving
// the full number.
void Letter::persistent() {
    if (r.persistent.empty()) {
        w.para(T("No facility shows the same kind of problem in the review month and in the months before it.",
                 "Aucune formation ne montre le m\u00EAme type de probl\u00E8me au mois de la revue et aux mois "
                 "pr\u00E9c\u00E9dents."));
        return;
    }
    const bool several = r.months.size() > 1;
    w.para(T("Comparing the scorecard with the completeness and coherence checks of the review " +
                 std::string(several ? "period" : "month") + " shows which problems are not one-off:",
             "La comparaison de la carte de score avec les contr\u00F4les de compl\u00E9tude et de coh\u00E9rence " +
                 std::string(several ? "de la p\u00E9riode" : "du mois") +
                 " montre les probl\u00E8mes qui ne sont pas ponctuels :"));
    // By org-unit id: two facilities of one name each keep their own history.
    std::map<std::string, const ScoreRow*> earlier, previous;
    std::map<std::string, const UnitResult*> units;
    for (const ScoreRow& row : r.earlier_rows) earlier.emplace(row.id, &row);
    for (const ScoreRow& row : r.previous_rows) previous.emplace(row.id, &row);
    for (const UnitResult& u : r.units) units.emplace(u.id, &u);
    const std::string earlier_w = span(r.earlier_months), previous_w = span(r.previous_months);
    const bool fr = lang == "fr";

    std::vector<std::pair<std::string, std::string>> rows;
    for (const engine::Persistent& p : r.persistent) {
        auto unit_it = units.find(p.id);
        // The current unit supplies the label and the review month's status, so an entry without
        // one cannot be shown. It is also missing from the total printed in the regional note.
        if (unit_it == units.end()) continue;
        const UnitResult& unit = *unit_it->second;
        std::vector<std::string> facts;
        if (auto it = earlier.find(p.id); it != earlier.end()) {
            const ScoreRow& e = *it->second;
            const Number pos = e.positivity(), sev = e.severe(), morb = e.morbidity(), comp = e.completeness(),
                         prompt = e.promptness();
            // The two cases exclude each other: a value above 100 is printed as it is, while one
            // within a millionth of 100 is written as a plain 100%.
            if (pos && *pos > 100.000000001)
                facts.push_back(T("positivity " + pct(pos) + " in " + earlier_w, "positivit\u00E9 " + pct(pos) + " en " + earlier_w));
            else if (pos && std::fabs(*pos - 100) < 0.000001)
                facts.push_back(T("positivity 100% in " + earlier_w, "positivit\u00E9 de 100 % en " + earlier_w));
            if (sev && *sev >= 50)
                facts.push_back(T("severe share " + pct(sev) + " in " + earlier_w, "part des cas graves " + pct(sev) + " en " + earlier_w));
            if (morb && *morb >= 99.999999999)
                facts.push_back(T("malaria " + pct(morb) + " of consultations in " + earlier_w,
                                  "paludisme \u00E0 " + pct(morb) + " des consultations en " + earlier_w));
            // Either value below 100% brings in both, so a facility with completeness 100 and
            // promptness 66.7 shows the two figures side by side.
            if ((comp && *comp < 99.999999999) || (prompt && *prompt < 99.999999999))
                facts.push_back(T("completeness " + score_text(comp) + "% and promptness " + score_text(prompt) + "% in " +
                                      earlier_w,
                                  "compl\u00E9tude " + score_text(comp) + " % et promptitude " + score_text(prompt) +
                                      " % en " + earlier_w));
            // Only a facility that stored nothing for those months.
            if (comp && *comp != 0 && !e.stored)
                facts.push_back(T("reports without malaria data in " + earlier_w,
                                  "rapports sans donn\u00E9es du paludisme en " + earlier_w));
        }
        // The previous months add a fact only if the entry carries the no_indicator flag, some
        // report was sent and nothing was stored.
        if (auto it = previous.find(p.id); it != previous.end()) {
            const ScoreRow& prev = *it->second;
            const bool flagged = std::find(p.flags.begin(), p.flags.end(), "no_indicator") != p.flags.end();
            // These words must match the wording of the fact about reports without malaria data
            // added above, in both languages. If that wording changes and this does not, the same
            // problem can be listed twice for one facility.
            const std::string_view said = fr ? "rapports sans" : "reports without";
            const bool already = std::any_of(facts.begin(), facts.end(),
                                             [&](const std::string& f) { return f.find(said) != std::string::npos; });
            if (flagged && prev.completeness() && *prev.completeness() != 0 && !prev.stored && !already)
                facts.push_back(T("no malaria data in " + previous_w, "aucune donn\u00E9e du paludisme en " + previous_w));
        }
        // At most one of these facts is added, and a status other than the three adds none.
        if (unit.status == "silent")
            facts.push_back(T("no report in " + month, "aucun rapport en " + month));
        else if (unit.status == "empty")
            facts.push_back(T("malaria form left empty in " + month, "formulaire du paludisme vide en " + month));
        else if (unit.status == "unreceived")
            facts.push_back(T(month + " report not marked received", "rapport " + i18n::de_name(month) + " non marqu\u00E9 re\u00E7u"));
        // Takes the first three failed checks that mark impossible figures, in the order of
        // unit.checks; further ones are not mentioned.
        std::vector<std::string> labels;
        for (const auto& c : unit.checks)
            if (c.impossible() && labels.size() < 3) {
                const auto& check = engine::BY_CHECK(c.key);
                labels.push_back(fr ? check.short_fr : check.short_en);
            }
        if (!labels.empty()) {
            std::string joined;
            for (std::size_t i = 0; i < labels.size(); ++i) joined += (i ? "; " : "") + labels[i];
            facts.push_back(T("impossible figures in " + month + " (" + joined + ")",
                              "chiffres impossibles en " + month + " (" + joined + ")"));
        }
        // The semicolon between facts also serves as the measure of the regional sort below, so
        // another separator would change which facilities are kept.
        std::string text;
        for (std::size_t i = 0; i < facts.size(); ++i) text += (i ? "; " : "") + facts[i];
        rows.emplace_back(label(unit), upper_first(text));
    }
    if (r.regional() && rows.size() > 10) {
        // The total has to be read before the cut, or the note would give 10.
        const std::size_t all = rows.size();
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return std::count(a.second.begin(), a.second.end(), ';') > std::count(b.second.begin(), b.second.end(), ';');
        });
        rows.resize(10);
        const std::string n = num(static_cast<double>(all));
        w.small(T(n + " facilities have a recurring problem; the 10 with the most are listed. Each district's own letter "
                      "lists all of its facilities.",
                  n + " formations ont un probl\u00E8me r\u00E9current ; les 10 qui en ont le plus sont list\u00E9es. La "
                      "lettre de chaque district les liste toutes."));
    }
    std::vector<std::vector<std::string>> body;
    for (auto& [who, what] : rows) body.push_back({who, what});
    word::TableOptions o;
    o.first_bold = true;
    // The first column takes 55 and the second the rest of the text width, so both together fill
    // the line.
    w.table(T("Facilities with recurring data-quality problems",
              "Formations avec des probl\u00E8mes r\u00E9currents de qualit\u00E9 des donn\u00E9es"),
            {T("Facility", "Formation"), T("Recurring problem", "Probl\u00E8me r\u00E9current")}, body,
            {55, static_cast<double>(word::TEXT_W - 55)}, o);
}

}  // namespace corvane::products::malaria::document
