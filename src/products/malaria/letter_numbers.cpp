// Section 2: the scope's key malaria service figures for the period.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "core/i18n.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using i18n::T;

// Works in three passes: it gathers the figures, with blanks kept apart from zeros, then builds
// the table rows and their comments, and last writes the notes that explain where figures came
// from. The notes speak of the cases "above", so they have to follow the table.
void Letter::numbers() {
    const LineMap& totals = r.totals;
    auto stored = [&](std::string_view key) -> Number { return totals.get(key); };
    // Starts blank and becomes a number at the first line that holds one. Lines blank and 5 give
    // 5, blank and 0 give 0, and two blanks stay blank, so an unfilled pair is not shown as zero
    // cases.
    auto total = [&](std::initializer_list<std::string_view> keys) -> Number {
        Number sum;
        for (auto k : keys)
            if (auto v = stored(k)) sum = sum.value_or(0) + *v;
        return sum;
    };
    // A combined line and its parts make one figure, built facility-month by
    // facility-month in the engine; the same figure as every other section.
    auto whole = [&](std::string_view key) -> Number { return engine::whole_total(r.units, key); };
    // Only when both sides are blank does the cell say "not stored"; with one side filled the pair
    // is still printed, so that the known figure is not lost.
    auto pair = [&](Number left, Number right) {
        if (!left && !right) return T("not stored", "non enregistr\u00E9");
        return num(left) + " / " + num(right);
    };
    auto comment = [&](Number s, const std::string& en, const std::string& fr) {
        if (!s) return std::string();
        // The marker "{}" may stand anywhere in the text, which lets English and French place the
        // figure differently. Each template passed in must contain it, since replace() throws when
        // find() has found nothing.
        std::string tpl = T(en, fr);
        const auto at = tpl.find("{}");
        return tpl.replace(at, 2, pct0(s));
    };

    w.h1(r.months.size() == 1 ? T("2. The month in numbers", "2. Le mois en chiffres")
                              : T("2. The period in numbers", "2. La p\u00E9riode en chiffres"));
    // Months that were asked for but are not held, kept in the order of r.months. With January to
    // March asked for and February not held, the paragraph names February alone.
    std::vector<std::string> missing;
    for (const auto& m : r.months)
        if (std::find(r.held_months.begin(), r.held_months.end(), m) == r.held_months.end()) missing.push_back(m);
    if (!missing.empty())
        w.para(T("These months are not in the store, so they are not counted as zero: " + span(missing) + ".",
                 "Ces mois ne sont pas dans la base ; ils ne sont pas compt\u00E9s comme z\u00E9ro : " + span(missing) +
                     "."));
    w.para(T(capitalised(area) +
                 " totals of the lines the facilities stored. They include the figures flagged in Section 5 and are "
                 "therefore provisional until corrections are entered.",
             "Totaux " + of_area_fr +
                 " des lignes saisies par les formations. Ils incluent les chiffres signal\u00E9s \u00E0 la section 5 et "
                 "restent donc provisoires jusqu'\u00E0 la saisie des corrections."));

    const Number consultations = stored("consultations");
    // whole() is used for lines that also exist in parts, and stored() for lines read as they
    // stand. Taking a combined line with stored() would give a blank wherever facilities filled in
    // only its parts.
    const Number suspects = whole("suspects_combined");
    const Number tested = whole("tested_combined");
    // Tests performed: the form's own totals of RDTs and microscopy
    // examinations performed, the figures section 5 checks.
    const Number rdt = stored("rdt_done");
    // The positives come from the case lines, simple plus severe, not from the species lines. When
    // both are blank this stays blank, which is the condition by_species tests further down.
    const Number rdt_pos = total({"simple_rdt", "severe_rdt"});
    const Number micro = stored("micro_done");
    const Number micro_pos = total({"simple_micro", "severe_micro"});
    // Simple and severe confirmed cases: the combined lines where filled,
    // else their RDT and microscopy parts; the severe ones are the malaria
    // hospitalisations of row 7.
    const Number simple = whole("simple_confirmed");
    const Number severe = whole("severe_confirmed");
    // Taken from the engine and not added up from simple and severe here; it is the denominator of
    // the severe share and the figure confirmed_note() explains.
    const Number confirmed = engine::confirmed_total(r.units);
    const Number admissions = stored("admissions");
    const Number malaria_adm = severe;
    const Number deaths = stored("deaths_all");
    const Number malaria_deaths = stored("malaria_deaths");

    // Finds the facilities behind a total, in r.units order; a blank is read as 0 and so is left
    // out.
    auto reporting = [&](std::string_view key) {
        std::vector<const UnitResult*> out;
        for (const UnitResult& u : r.units)
            if (u.values.get(key).value_or(0) > 0) out.push_back(&u);
        return out;
    };
    // The first case that applies wins: malaria deaths, then deaths of any cause, then a blank
    // all-cause line. When deaths are stored as 0 and there is no malaria death, the note stays
    // empty, because the zero in the value column says enough.
    std::string death_note;
    if (malaria_deaths && *malaria_deaths != 0)
        death_note = T("Malaria death reported at " + label_names(reporting("malaria_deaths")),
                       "D\u00E9c\u00E8s de paludisme notifi\u00E9 \u00E0 " + label_names(reporting("malaria_deaths")));
    else if (deaths && *deaths != 0)
        death_note = T("Death reported at " + label_names(reporting("deaths_all")),
                       "D\u00E9c\u00E8s notifi\u00E9 \u00E0 " + label_names(reporting("deaths_all")));
    else if (!deaths)
        death_note = T("Death lines not in this extract", "Lignes de d\u00E9c\u00E8s absentes de cet extrait");

    // A share whose part cannot exceed its whole (suspects among the
    // consultations, tested among the suspects, positives among the tests,
    // malaria among the admissions), added up over facilities of which some
    // entered a part above their own whole (a whole of 0 among them), is a
    // figure to validate as those facilities' figures are in section 5: the
    // comment names them with their figures and gives the share without
    // them, and a share above 100% is printed in bold red.
    word::TableOptions options;
    options.right = {1};
    // Returns the comment for one table row and may also mark that row's cell in options. row is
    // the zero-based position in rows below, so it must be changed when a row is inserted or
    // moved; part_sum and whole_sum serve only when no facility has both lines.
    auto checked = [&](int row, Number part_sum, Number whole_sum, const std::function<Number(const LineMap&)>& part_of,
                       const std::function<Number(const LineMap&)>& whole_of, const std::string& en,
                       const std::string& fr) {
        // The share is over the facilities that entered both of its lines,
        // as section 5 compares them: a blank part beside a whole is no 0.
        // Where some entered one line alone, the comment gives the share's
        // own counts and names the facilities it leaves out.
        std::vector<std::string> items;
        std::vector<const UnitResult*> left_out;
        double both_part = 0, both_whole = 0, rest_part = 0, rest_whole = 0;
        bool both = false;
        // Example: A entered 30 of 40, B 12 of 10, and C a part of 5 with no whole. C goes to
        // left_out, the share is 42 of 50 or 84%, B is named as "B (12 of 10)", and without it the
        // share is 30 of 40 or 75%.
        for (const UnitResult& u : r.units) {
            const Number p = part_of(u.values), wh = whole_of(u.values);
            if (!p || !wh) {
                if (p || wh) left_out.push_back(&u);
                continue;
            }
            both = true;
            both_part += *p;
            both_whole += *wh;
            // The small margin keeps rounding in equal sums from being reported. Such a facility
            // stays in both_part and both_whole, since the printed share includes it, and is held
            // back only from the rest.
            if (*p > *wh + 1e-9) {
                items.push_back(label(u) + " (" + num(p) + T(" of ", " sur ") + num(wh) + ")");
                continue;
            }
            rest_part += *p;
            rest_whole += *wh;
        }
        if (!both) {
            both_part = part_sum.value_or(0);
            both_whole = whole_sum.value_or(0);
        }
        // When no single facility entered both lines, the share falls back on the scope's totals,
        // so a comment is still possible where parts and wholes come from different facilities.
        const Number shown = both ? share(both_part, both_whole) : share(part_sum, whole_sum);
        std::string text = comment(shown, en, fr);
        // Without a share there is no text to extend, so the cell stays empty and no facility is
        // named.
        if (text.empty()) return text;
        // Here the counts are spelled out because they can differ from those in the value column:
        // the facilities left out still count in the totals there.
        if (both && !left_out.empty())
            text += T(" (" + num(both_part) + " of " + num(both_whole) +
                          ", over the facilities that entered both lines; left out: " + label_names(left_out) + ")",
                      " (" + num(both_part) + " sur " + num(both_whole) +
                          ", sur les formations qui ont saisi les deux lignes ; exclues : " + label_names(left_out) +
                          ")");
        if (items.empty()) return text;
        text += T(", to validate: it includes the incoherent figures at ",
                  ", \u00E0 valider : il comprend les chiffres incoh\u00E9rents \u00E0 ") +
                names(items) + ".";
        // Skipped when the remaining wholes add up to 0, for instance when each facility with both
        // lines is incoherent; there is then nothing to divide by.
        if (rest_whole > 1e-9)
            text += " " + T("Without them, ", "Sans eux, ") + num(rest_part) + T(" of ", " sur ") + num(rest_whole) +
                    " (" + pct0(share(rest_part, rest_whole)) + ").";
        // Shares are percentages, so the limit is 100. Column 2 is the comment column, and the
        // mark is reached only when at least one facility is above its own whole.
        if (const Number s = shown; s && *s > 100 + 1e-9)
            options.cell_fills[{row, 2}] = word::Cell("", std::nullopt, "C00000", true);
        return text;
    };
    // These three helpers make readers that checked() applies to one facility's values at a time.
    // They capture the keys as string views, which outlive the call because the keys passed are
    // literals.
    auto line_of = [](std::string_view key) {
        return [key](const LineMap& v) -> Number { return v.get(key); };
    };
    auto whole_of = [](std::string_view key) {
        return [key](const LineMap& v) -> Number { return engine::whole(v, key); };
    };
    auto parts_of = [](std::string_view first, std::string_view second) {
        return [first, second](const LineMap& v) -> Number {
            const Number a = v.get(first), b = v.get(second);
            // Blank only when both parts are blank, the same rule as total(); a facility with just
            // an RDT line for simple cases still counts as having entered its part.
            if (!a && !b) return std::nullopt;
            return a.value_or(0) + b.value_or(0);
        };
    };

    // Where the confirmed-case lines of a test are blank, the positives by
    // species that section 5 checks against the tests performed are the
    // letter's one figure of positive tests: the comment gives them, never
    // a dash beside a count section 5 prints.
    auto by_species = [&](Number positives, Number performed, std::initializer_list<std::string_view> species,
                          std::string shown) {
        // The species lines are used only when the case lines are blank and at least one species
        // line is filled; otherwise the text from checked() is returned unchanged. With 200 tests,
        // species counts of 40 and 10 and blank case lines, the comment gives 50 positive and a
        // positivity of 25%. If no share can be computed, the count is printed alone.
        const Number held = total(species);
        if (positives || !held) return shown;
        const Number s = share(held, performed);
        return T("Case lines blank; " + num(held) + " positive by species (section 5)" +
                     (s ? ", positivity " + pct0(s) : std::string()),
                 "Lignes de cas vides ; " + num(held) + " positifs par esp\u00E8ce (section 5)" +
                     (s ? ", positivit\u00E9 " + pct0(s) : std::string()));
    };

    // Building the rows also fills options through checked(), so this has to be complete before
    // w.table() reads options. The row numbers passed, 1, 2, 3, 4 and 6, match the positions here;
    // rows 0, 5 and 7 do not go through checked().
    const std::vector<std::vector<std::string>> rows{
        {T("All-cause consultations", "Consultations toutes causes"), num(consultations), ""},
        {T("Suspected malaria cases", "Cas suspects de paludisme"), num(suspects),
         checked(1, suspects, consultations, whole_of("suspects_combined"), line_of("consultations"),
                 "{} of consultations", "{} des consultations")},
        {T("Suspected cases tested", "Cas suspects test\u00E9s"), num(tested),
         checked(2, tested, suspects, whole_of("tested_combined"), whole_of("suspects_combined"), "{} testing rate",
                 "taux de test {}")},
        {T("RDTs performed / RDT-confirmed", "TDR r\u00E9alis\u00E9s / confirm\u00E9s par TDR"), pair(rdt, rdt_pos),
         by_species(rdt_pos, rdt, {"species_pf", "species_mixed", "species_other"},
                    checked(3, rdt_pos, rdt, parts_of("simple_rdt", "severe_rdt"), line_of("rdt_done"),
                            "Positivity {}", "Positivit\u00E9 {}"))},
        {T("Microscopy performed / confirmed", "Microscopies r\u00E9alis\u00E9es / confirm\u00E9es"),
         pair(micro, micro_pos),
         by_species(micro_pos, micro, {"micro_pf", "micro_pv", "micro_pm", "micro_po", "micro_mixed"},
                    checked(4, micro_pos, micro, parts_of("simple_micro", "severe_micro"), line_of("micro_done"),
                            "Positivity {}", "Positivit\u00E9 {}"))},
        {T("Confirmed cases: simple / severe", "Cas confirm\u00E9s : simples / graves"), pair(simple, severe),
         comment(share(severe, confirmed),
                 "Severe = {} of confirmed", "Graves = {} des confirm\u00E9s")},
        {T("Hospitalisations: all-cause / malaria", "Hospitalisations : toutes causes / paludisme"),
         pair(admissions, malaria_adm),
         checked(6, malaria_adm, admissions, whole_of("severe_confirmed"), line_of("admissions"),
                 "Malaria = {} of admissions", "Paludisme = {} des admissions")},
        {T("Deaths: all-cause / malaria", "D\u00E9c\u00E8s : toutes causes / paludisme"), pair(deaths, malaria_deaths),
         death_note},
    };
    // The last width takes what the first two leave, 72 + 38 = 110, so the three columns add up to
    // the text width. Changing one of them means changing the 110 as well.
    w.table(T("Key malaria service figures, ", "Principaux chiffres du paludisme, ") +
                (lang == "en" ? where_en : where_fr) + ", " + month,
            {T("Indicator", "Indicateur"), T("Value", "Valeur"), T("Comment", "Commentaire")}, rows,
            {72, 38, static_cast<double>(word::TEXT_W - 110)}, options);

    confirmed_note(confirmed, rdt_pos, micro_pos);

    // The lines no facility filled, whose figures are their parts alone, and
    // the lines some facilities filled and others, in some months, left
    // blank beside their parts: those facility-months count the parts.
    std::vector<std::string> from_parts, mixed;
    // The order must match figures below, because the loop pairs the two arrays by index. The last
    // entry belongs with malaria_adm, which is the severe confirmed total under another label.
    const std::pair<std::string_view, std::pair<std::string_view, std::string_view>> rebuilt[] = {
        {"suspects_combined", {"suspected cases", "cas suspects"}},
        {"simple_confirmed", {"simple confirmed cases", "cas simples confirm\u00E9s"}},
        {"tested_combined", {"cases tested", "cas test\u00E9s"}},
        {"severe_confirmed", {"malaria hospitalisations (severe confirmed cases)",
                              "hospitalisations pour paludisme (cas graves confirm\u00E9s)"}},
    };
    const Number figures[] = {suspects, simple, tested, malaria_adm};
    for (std::size_t i = 0; i < std::size(rebuilt); ++i) {
        const std::string label = T(rebuilt[i].second.first, rebuilt[i].second.second);
        auto it = r.rebuilt.find(std::string(rebuilt[i].first));
        const int months = it == r.rebuilt.end() ? 0 : it->second;
        // A total line that is blank for the whole scope while a figure exists must come from the
        // parts. A filled total line with rebuilt facility-months is a mixture, and the count says
        // how much of it was rebuilt. A line filled throughout falls in neither list and gets no
        // note.
        if (!stored(rebuilt[i].first) && figures[i]) from_parts.push_back(label);
        else if (stored(rebuilt[i].first) && months > 0)
            mixed.push_back(label + T(" for ", " pour ") + num(static_cast<double>(months)) +
                            T(months == 1 ? " facility-month" : " facility-months", " formation-mois"));
    }
    auto joined = [](const std::vector<std::string>& items) {
        std::string list;
        for (std::size_t i = 0; i < items.size(); ++i) list += (i ? ", " : "") + items[i];
        return list;
    };
    std::string rebuilt_note;
    if (!from_parts.empty())
        rebuilt_note = T("No facility filled the total lines for " + joined(from_parts) +
                             ": on the 2026 form they are recorded only in parts (simple and severe; RDT and microscopy). "
                             "The totals shown are the sums of those parts.",
                         "Aucune formation n'a rempli les lignes de total pour " + joined(from_parts) +
                             " : sur le formulaire 2026, elles ne sont saisies que par parties (simple et grave ; TDR et "
                             "microscopie). Les totaux affich\u00E9s sont la somme de ces parties.");
    if (!mixed.empty())
        rebuilt_note += std::string(rebuilt_note.empty() ? "" : " ") +
                        T("Where a facility left a total line blank in a month, that facility-month counts the sum of "
                          "the line's parts on the 2026 form (simple and severe; RDT and microscopy), and never both: " +
                              joined(mixed) + ".",
                          "Lorsqu'une formation a laiss\u00E9 vide une ligne de total un mois donn\u00E9, ce mois de la "
                          "formation compte la somme des parties de la ligne sur le formulaire 2026 (simple et grave ; TDR "
                          "et microscopie), jamais les deux : " + joined(mixed) + ".");
    if (!rebuilt_note.empty()) w.small(rebuilt_note);
    // An absent key gives a blank instead of an error, so the callers below treat a source that
    // was not recorded like one used 0 times.
    auto source = [&](const char* key) -> std::optional<int> {
        auto it = r.consultation_sources.find(key);
        if (it == r.consultation_sources.end()) return std::nullopt;
        return it->second;
    };
    if (auto rma = source("rma"); rma && *rma != 0)
        w.small(T("All-cause consultations are read from the malaria form, as on the VURU dashboards. Where a facility "
                  "left that line blank its RMA line is used (" + num(*rma) + " facility-months); the two are never added.",
                  "Les consultations toutes causes sont lues sur le formulaire du paludisme, comme sur les tableaux de "
                  "bord du VURU. Lorsque cette ligne est vide, la ligne du RMA est utilis\u00E9e (" + num(*rma) +
                      " formation-mois) ; les deux ne sont jamais additionn\u00E9es."));
    const auto adm = source("admissions_rma"), dth = source("deaths_all_rma");
    // One sentence covers both lines, so it appears as soon as either was replaced, and the other
    // is then printed as 0. With 4 facility-months for hospitalisations and no entry for deaths,
    // it reads 4 and 0.
    if ((adm && *adm != 0) || (dth && *dth != 0)) {
        const std::string a = num(adm.value_or(0)), d = num(dth.value_or(0));
        w.small(T("All-cause hospitalisations and deaths are also read from the malaria form. Where it was blank, the RMA "
                  "lines are used: hospitalisations for " + a + " facility-months, deaths for " + d +
                      ". The two are never added.",
                  "Les hospitalisations et d\u00E9c\u00E8s toutes causes sont aussi lus sur le formulaire du paludisme. "
                  "Lorsqu'il est vide, les lignes du RMA sont utilis\u00E9es : hospitalisations pour " + a +
                      " formation-mois, d\u00E9c\u00E8s pour " + d + ". Les deux ne sont jamais additionn\u00E9s."));
    }
}

// Confirmed cases count a facility-month's combined case line where it was
// filled, the table's RDT- and microscopy-confirmed rows the parts alone:
// where the two differ, the letter says by how much and from where, so
// that no reader takes the gap for lost cases.
void Letter::confirmed_note(Number confirmed, Number rdt_pos, Number micro_pos) {
    // Without a confirmed total, or with both test rows blank, there is no pair of figures to
    // reconcile. One blank test row is enough to go on and counts as 0 in the sum.
    if (!confirmed || (!rdt_pos && !micro_pos)) return;
    const double from_parts = rdt_pos.value_or(0) + micro_pos.value_or(0);
    // A key without an entry gives a default BesideParts, so the code below needs no separate case
    // for a line that has no record.
    auto beside = [&](const char* key) {
        auto it = r.beside_parts.find(key);
        return it == r.beside_parts.end() ? engine::BesideParts{} : it->second;
    };
    const engine::BesideParts simple = beside("simple_confirmed"), severe = beside("severe_confirmed");
    // The two differences are signed and added before any wording is chosen, so 5 more on the
    // simple line and 2 fewer on the severe line are reported together as 3 more.
    const double excess = simple.excess + severe.excess;
    // Compares the figures as they will be printed, not the raw doubles. A gap too small to show
    // would otherwise lead to a note about two numbers that look the same to the reader.
    if (num(*confirmed) == num(from_parts)) return;
    std::vector<std::string> pieces;
    const bool simple_only = num(simple.line_only) != num(0.0), severe_only = num(severe.line_only) != num(0.0);
    if (simple_only || severe_only) {
        const std::string simple_en = " on the combined simple-case line only",
                          severe_en = " on the combined severe-case line only",
                          simple_fr = " sur la seule ligne combin\u00E9e des cas simples",
                          severe_fr = " sur la seule ligne combin\u00E9e des cas graves";
        // The first figure is the simple one when there is one, otherwise the severe one, and it
        // alone carries the noun. When both exist the severe figure is added after "and", so 12
        // and 3 read as 12 cases entered on the simple line and 3 on the severe line.
        const double first = simple_only ? simple.line_only : severe.line_only;
        std::string en = num(first) + (num(first) == "1" ? " case entered" : " cases entered") +
                         (simple_only ? simple_en : severe_en);
        std::string fr = num(first) + (num(first) == "1" ? " cas saisi" : " cas saisis") +
                         (simple_only ? simple_fr : severe_fr);
        if (simple_only && severe_only) {
            en += " and " + num(severe.line_only) + severe_en;
            fr += " et " + num(severe.line_only) + severe_fr;
        }
        pieces.push_back(T(en + ", without their RDT or microscopy lines", fr + ", sans leurs lignes TDR ni microscopie"));
    }
    // The sign goes into the words "more" or "fewer", and the number is printed without it.
    if (num(excess) != num(0.0)) {
        const std::string n = num(std::abs(excess));
        pieces.push_back(T(n + (excess > 0 ? " more" : " fewer") + (n == "1" ? " case" : " cases") +
                               " on the combined lines than on their parts, where a facility filled both",
                           n + " cas" + (excess > 0 ? " de plus" : " de moins") +
                               " sur les lignes combin\u00E9es que sur leurs parties, l\u00E0 o\u00F9 une formation a "
                               "rempli les deux"));
    }
    // With no recorded cause the note is dropped, since its last sentence has to name where the
    // difference comes from.
    if (pieces.empty()) return;
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) joined += (i ? T("; ", " ; ") : "") + pieces[i];
    // The addition is written out only when both rows hold a figure, so that the reader finds the
    // two numbers of the table again. With 70 and 30 this is "70 + 30 = 100"; with microscopy
    // blank it is "70".
    const std::string sum =
        rdt_pos && micro_pos ? num(rdt_pos) + " + " + num(micro_pos) + " = " + num(from_parts) : num(from_parts);
    // Example: 120 confirmed cases against 70 + 30 = 100 leave a difference of 20, explained by 15
    // cases entered on the combined simple line alone and 5 more on combined lines whose parts
    // were filled too. The absolute value is used because the parts can also exceed the combined
    // lines.
    w.small(T("Confirmed cases (simple and severe, " + num(confirmed) +
                  ") count each facility-month's combined line where the facility filled it, else its RDT and "
                  "microscopy lines; the RDT- and microscopy-confirmed cases above (" + sum +
                  ") count those lines alone. The difference of " + num(std::abs(*confirmed - from_parts)) + " comes from " +
                  joined + ".",
              "Les cas confirm\u00E9s (simples et graves, " + num(confirmed) +
                  ") comptent, pour chaque formation et chaque mois, la ligne combin\u00E9e lorsque la formation l'a "
                  "remplie, sinon ses lignes TDR et microscopie ; les cas confirm\u00E9s par TDR et par microscopie "
                  "ci-dessus (" + sum + ") ne comptent que ces lignes. L'\u00E9cart de " +
                  num(std::abs(*confirmed - from_parts)) + " vient de " + joined + "."));
}

}  // namespace corvane::products::malaria::document
