// Sections 5, 6, 8 and 9: report submission, the completeness grid of the
// required lines, outliers against each facility's own history, and the
// data quality ranking.
//
// Section 9 reads its rows only through `quality_rows`, so a wider builder
// ranks its own units (the region's districts) with the same table.
#include <algorithm>
#include <array>
#include <tuple>

#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "core/periods.hpp"
#include "core/render/markdown.hpp"
#include "products/rh/document.hpp"
#include "products/rh/document_parts.hpp"
#include "products/rh/texts.hpp"

namespace corvane::products::rh::document {

using core::i18n::T;
using namespace parts;

// Each entry ties the English and French heading of a ranking column to the QualityRank accessor
// that yields its share. dq_ranking calls the share through that pointer and keeps the order given
// here; rank_note and words_of compare the pointers to tell which column they hold. A column added
// here therefore also needs its words in COLUMN_WORDS and a place in rank_note, or the note under
// the table will not describe it.
const std::array<RankColumn, 7> Builder::RANK_COLUMNS = {{
    {"RMA received", "RMA reçus", &engine::QualityRank::received_pct},
    {"On time", "À temps", &engine::QualityRank::on_time_pct},
    {"Completeness", "Complétude", &engine::QualityRank::completeness},
    {"Coherence checks", "Contrôles de cohérence", &engine::QualityRank::coherence_pct},
    {"Cross-checks", "Contrôles croisés", &engine::QualityRank::cross_pct},
    {"Values not outliers", "Valeurs non aberrantes", &engine::QualityRank::outlier_free},
    {"Deaths recorded (D10)", "Décès enregistrés (D10)", &engine::QualityRank::deaths_recorded},
}};

namespace {

// ASCII blanks alone count. element_code passes single bytes widened from unsigned char, so the
// bytes of a multi-byte UTF-8 character, all 0x80 or above, can match neither this test nor the
// digit test.
bool is_blank_char(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v'; }
bool is_digit_char(char32_t c) { return c >= U'0' && c <= U'9'; }

// The first `count` code points of a UTF-8 text.
std::string first_code_points(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    // Each turn takes one lead byte and then its continuation bytes (10xxxxxx), so a character is
    // never cut in half. With "Décès" and a count of 2 the first turn ends at 1 and the second at
    // 3, giving the three bytes of "Dé". A shorter text comes back whole.
    for (std::size_t n = 0; n < count && end < text.size(); ++n) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return std::string(text.substr(0, end));
}

}  // namespace

// Takes the leading code of a data element's name. For "1.1. Women" the point at index 1 is passed
// over because a digit follows; the point at index 3 is followed by a blank and then "W", so the
// result is "1.1". Leading blanks are not part of a code found this way.
std::string element_code(std::string_view name) {
    std::size_t start = 0;
    while (start < name.size() && is_blank_char(static_cast<unsigned char>(name[start]))) ++start;
    // The code ends at the first point followed, after any blanks, by
    // something that is neither a digit nor a blank: "1.1" continues a
    // code, ". Women" ends it.
    for (std::size_t i = start + 1; i < name.size(); ++i) {
        if (name[i] != '.') continue;
        std::size_t j = i + 1;
        while (j < name.size() && is_blank_char(static_cast<unsigned char>(name[j]))) ++j;
        // A point with nothing but blanks after it does not end the code, and neither does one
        // followed by blanks and a digit, as in "1. 2": the scan goes on to the next point.
        if (j < name.size() && !is_digit_char(static_cast<unsigned char>(name[j]))) return std::string(name.substr(start, i - start));
    }
    // No point ended a code, so the name stands for itself, cut at 30 code points. It is cut from
    // the start of the text, so leading blanks are kept here.
    return first_code_points(name, 30);
}

// ---- section 5 ----

void Builder::reporting_section() {
    add({"## 5. " + T("Reporting completeness and timeliness", "Complétude et promptitude des rapports"), ""});
    auto totals = report_totals(r);
    // With no facility-level counts there is nothing to divide or list, so the section ends after
    // this note and prints neither the summary paragraph nor the table. The scope goes through
    // line_safe because it is placed inside a line of Markdown.
    if (!totals.any) {
        std::string scope = core::render::markdown::line_safe(ds.scope);
        note(T("Report submission could not be checked: the store holds no facility-level RMA reporting rates for " +
                   scope + " in " + label + ". Fetch the period again.",
               "La transmission n'a pas pu être vérifiée : la base ne contient pas les taux de complétude RMA par "
               "formation pour " +
                   scope + " sur " + label + ". Retélécharger la période."));
        return;
    }
    auto share = [](long long a, long long b) {
        return pc(engine::pct(static_cast<double>(a), static_cast<double>(b)), 0);
    };
    // The order of the three parts matters: expected, received, on time. They are pooled over the
    // 12-month rate window, whereas `totals` covers the period under review.
    auto [we, wr, wo] = pooled_rates(ds.rate_window);
    std::string received = count_text(totals.received), expected = count_text(totals.expected),
                on_time = count_text(totals.on_time);
    // Both shares are taken of the reports expected, on time included. With 10 expected, 8
    // received and 6 on time, the on-time share is 6 of 10, not 6 of 8.
    std::string received_share = share(totals.received, totals.expected),
                on_time_share = share(totals.on_time, totals.expected), window_received = share(wr, we),
                window_on_time = share(wo, we);
    para(T("RMA reports received " + received + " of " + expected + " (" + received_share + "); on time " + on_time +
               " of " + expected + " (" + on_time_share + "). Over the 12 months ending this period: received " +
               window_received + ", on time " + window_on_time +
               ". The submission day is not in the DHIS2 download (only expected, received and on time), so that "
               "column is a dash. A report is on time only when DHIS2 marks it on time.",
           "RMA reçus " + received + " sur " + expected + " (" + received_share + ") ; à temps " + on_time + " sur " +
               expected + " (" + on_time_share + "). Sur les 12 mois finissant avec cette période : reçus " +
               window_received + ", à temps " + window_on_time +
               ". Le jour de transmission n'est pas dans le téléchargement DHIS2 (seulement attendus, reçus et à "
               "temps) : cette colonne est un tiret. Un rapport est à temps seulement quand DHIS2 le marque à temps."));

    // Sort key worked out once per facility, so that the comparison does not fold names or walk
    // the statuses again. `unit` points into `units`, which must not change while the keys are in
    // use.
    struct Keyed {
        int group;
        double rate;
        std::string folded;
        const engine::UnitResult* unit;
    };
    std::vector<Keyed> keyed;
    for (const auto& u : units) {
        const auto* rep = reporting(u.unit);
        // Groups set the reading order of the table: 0 for a facility with a report not submitted
        // or with no reporting record, 1 for one with a late report, 2 for the others.
        int group = 2;
        double rate = 0;
        if (rep == nullptr) {
            group = 0;
        } else {
            // A month without a status word sets neither flag. A facility whose months all lack
            // one therefore lands in group 2, with those that have nothing missing or late.
            bool missing = false, late = false;
            for (const auto& [month, word] : rep->status) {
                missing = missing || (word && *word == engine::NOT_SUBMITTED);
                late = late || (word && *word == engine::LATE);
            }
            // A missing report outweighs a late one: a facility late in one month and not
            // submitted in another goes to group 0.
            group = missing ? 0 : late ? 1 : 2;
            // 101 lies past a full 100 %, so a facility with a record but no rate comes after the
            // rated ones of its group. A facility without a record keeps the rate 0 set above and
            // so stands at the head of group 0.
            rate = rep->rate ? *rep->rate : 101.0;
        }
        keyed.push_back({group, rate, base::casefold(u.unit), &u});
    }
    // Facilities needing follow-up come first: by group, then lowest 12-month rate, then name
    // without regard to case. On a complete tie the stable sort keeps the order of `units`.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.group, a.rate, a.folded) < std::tie(b.group, b.rate, b.folded);
    });
    // A rate that cannot be given shows as a plain dash without a colour, so it is not read as a
    // poor result.
    auto graded = [&](std::optional<double> rate) {
        return blank(rate) ? std::string(DASH) : shade(engine::band(rate, rules, false), pc(rate, 0));
    };
    std::vector<std::vector<std::string>> rows;
    for (const auto& k : keyed) {
        const auto& name = k.unit->unit;
        const auto* rep = reporting(name);
        std::string dash(DASH);
        // Cells must follow the order of the headings passed to `table` below. The fifth is a dash
        // for every facility, because the submission day is not in the data, as the paragraph
        // above tells the reader.
        rows.push_back({cell_name(name), rep ? count_text(rep->expected) : dash,
                        rep ? count_text(rep->received) : dash, report_status(name), dash,
                        rep ? graded(rep->rate) : dash, rep ? graded(rep->on_time_rate) : dash});
    }
    // The closing list holds zero-based column indexes: the two counts and the two 12-month rates.
    // Adding or moving a column means changing this list together with the headings and the row
    // cells.
    table(T("RMA report submission status, " + label + ", and 12-month reporting rates",
            "Statut de transmission du RMA, " + label + ", et taux sur 12 mois"),
          {T("Facility", "Formation"), T("Expected", "Attendus"), T("Received", "Reçus"), T("Status", "Statut"),
           T("Submission day", "Jour de transmission"), T("12 months received", "12 mois reçus"),
           T("12 months on time", "12 mois à temps")},
          rows, {1, 2, 5, 6});
}

// ---- section 6 ----

std::vector<std::string> Builder::required_lines() const {
    // The order of the rules is kept and becomes the column order of the grid. Required lines that
    // are not mapped are left out, but those absent from the form stay in: completeness() shows
    // them as grey columns and names them in a sentence.
    std::vector<std::string> out;
    for (const auto& [name, variable] : rules.variables())
        if (variable.required && variable.mapped()) out.push_back(name);
    return out;
}

std::string Builder::filled_mark(const engine::UnitResult& unit, std::string_view name) const {
    // This test has to come first. A line that is not on the form may have no entry in
    // missing_months, and the tests below would then mark it green as filled.
    if (rules.absent_from_form().contains(name)) return shade(engine::GREY);
    // No entry for a line means that no month is missing, the same as a count of zero.
    const auto* entry = unit.missing_months.find(name);
    long long missing = entry == nullptr ? 0 : *entry;
    auto total = static_cast<long long>(ds.months.size());
    // Tested before the comparison with the total, so a count of zero is green whatever the number
    // of months. After the two tests `missing` lies between 1 and total - 1; in a quarter with one
    // month missing the cell reads "2/3".
    if (missing == 0) return shade(engine::GREEN);
    if (missing >= total) return shade(engine::GREY);
    return shade(engine::YELLOW, std::to_string(total - missing) + "/" + std::to_string(total), false);
}

void Builder::completeness() {
    // The grid has one column per required line, hence the wide page. The matching portrait marker
    // is the last thing this method adds; a return placed between the two would leave the
    // following sections in landscape.
    add({"[[PAGE:LANDSCAPE]]", ""});
    add({"## 6. " + T("Completeness of required data elements", "Complétude des éléments obligatoires"), ""});
    std::vector<std::string> lines_shown = required_lines();
    // Collects labels for the sentence below and removes nothing: these lines keep their columns
    // in the grid.
    std::vector<std::string> absent;
    for (const auto& name : lines_shown)
        if (rules.absent_from_form().contains(name)) absent.push_back(var_label(name));
    para(T("A tick means the line was filled. A dash means it was blank. A fraction means it was filled in some months "
           "of the period only. A column that is blank for every facility is not on the form in use and is not in "
           "the completeness score. The % column counts every month of the period, a month whose report did not "
           "come with all its values missing; the data quality score takes the months reported only.",
           "Une coche signifie que la ligne a été remplie. Un tiret signifie qu'elle est vide. Une fraction signifie "
           "qu'elle n'a été remplie que certains mois. Une colonne vide pour toutes les formations n'est pas sur le "
           "formulaire en usage et n'entre pas dans le score de complétude. La colonne % compte chaque mois de la "
           "période, un mois dont le rapport n'est pas venu ayant toutes ses valeurs manquantes ; le score de "
           "qualité ne prend que les mois rapportés."));
    if (!absent.empty())
        para(T("Not on the form in use: " + join(absent, ", ") + ".",
               "Absentes du formulaire en usage : " + join(absent, ", ") + "."));
    // The same idea as the key in reporting_section: the folded name is computed once, and `unit`
    // points into `units`, which must stay unchanged until the rows are built.
    struct Keyed {
        double pct;
        std::string folded;
        const engine::UnitResult* unit;
    };
    // Facilities that sent nothing are kept out, since their rows would hold no information. The
    // paragraph that follows gives their number, so the reader can account for the difference from
    // the full list.
    std::vector<Keyed> shown;
    for (const auto& u : units)
        if (!sent_nothing(u)) shown.push_back({u.completeness_pct, base::casefold(u.unit), &u});
    std::size_t omitted = units.size() - shown.size();
    if (omitted != 0) {
        para(omitted == 1
                 ? T("1 facility reported no reproductive health value and is left out of this grid. Section 7.16 "
                     "names it.",
                     "1 formation n'a rapporté aucune valeur de santé reproductive et est absente de cette grille. "
                     "La section 7.16 la nomme.")
                 : T(count_text(static_cast<long long>(omitted)) + " facilities reported no reproductive health value "
                         "and are left out of this grid. Section 7.16 names them.",
                     count_text(static_cast<long long>(omitted)) + " formations n'ont rapporté aucune valeur de santé "
                         "reproductive et sont absentes de cette grille. La section 7.16 les nomme."));
    }
    // Lowest completeness first, then by name without regard to case, so the facilities with the
    // most gaps head the grid.
    std::stable_sort(shown.begin(), shown.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.pct, a.folded) < std::tie(b.pct, b.folded);
    });
    std::vector<std::vector<std::string>> rows;
    for (const auto& k : shown) {
        // A row is the facility name, one mark per entry of `lines_shown`, then the percentage.
        // The header further down is built from the same list in the same order, which is what
        // keeps marks and codes aligned.
        std::vector<std::string> row{cell_name(k.unit->unit)};
        for (const auto& name : lines_shown) row.push_back(filled_mark(*k.unit, name));
        row.push_back(shade(engine::band(k.pct, rules, false), pc(k.pct, 0), false));
        rows.push_back(std::move(row));
    }
    std::vector<std::string> header{T("Facility", "Formation")};
    std::vector<std::string> codes;
    for (const auto& name : lines_shown) {
        // The column code is explained only where it is more than the short label with its spaces
        // removed. A label "A B" squeezes to "AB": the code "AB" is listed alone, while a code "X"
        // is listed as "X = A B".
        std::string grid = texts::grid(name), short_label = texts::short_label(name), squeezed;
        for (char c : short_label)
            if (c != ' ') squeezed += c;
        header.push_back(grid);
        codes.push_back(grid == squeezed ? grid : grid + " = " + short_label);
    }
    header.emplace_back("%");
    table(T("Required data elements reported per facility, ", "Éléments obligatoires rapportés par formation, ") +
              label,
          header, rows, {}, true);
    // A code list ending on an abbreviation ("PF nouv.") takes no second point.
    std::string listed_codes = join(codes, "; ");
    // The empty test must precede back(), which is undefined on an empty string.
    if (listed_codes.empty() || listed_codes.back() != '.') listed_codes += ".";
    para(T("Column codes: " + listed_codes, "Codes des colonnes : " + listed_codes));
    add({"[[PAGE:PORTRAIT]]", ""});
}

// ---- section 8 ----

std::pair<std::size_t, std::size_t> Builder::outlier_coverage() const {
    // Counts over the facilities that reported, not over all units; the comparison adds 1 for each
    // one that is not in `without_history`. The first number can thus never exceed the second, and
    // callers subtract them without checking.
    std::size_t tested = 0;
    for (const auto* u : reporting_units) tested += !r.without_history.contains(u->unit);
    return {tested, reporting_units.size()};
}

namespace {

// The months as labels: one month, a run "first – last", or a list.
std::string month_span(const std::vector<std::string>& months, std::string_view lang) {
    // A run means that each month is the one before it shifted by one. An empty or single-month
    // list also leaves this true, so the length is tested separately below.
    bool run = true;
    for (std::size_t k = 1; k < months.size(); ++k) run = run && data::shift(months[k - 1], 1) == months[k];
    // A dash is used from three months on: January, February and March give "first – last", while
    // two months in a row, or a list with a hole in it, are written out with commas. The length
    // test also keeps front() and back() off an empty list.
    if (months.size() > 2 && run)
        return core::periods::label(months.front(), lang) + " \u2013 " + core::periods::label(months.back(), lang);
    std::vector<std::string> labels;
    for (const auto& m : months) labels.push_back(core::periods::label(m, lang));
    return join(labels, ", ");
}

}  // namespace

// Builds the paragraphs that say which facilities the outlier test could not cover. The result is
// either empty or exactly two texts: first how many were tested and the rule that excluded the
// rest, then the reason, which is months missing from the store or too few reports.
std::vector<std::string> Builder::outliers_not_assessed() const {
    const auto [tested, reported] = outlier_coverage();
    // Equal counts mean there is nothing to explain. This also covers a period in which no
    // facility reported, 0 against 0. Past this line at least one facility is untested, so
    // `others` is 1 or more.
    if (tested == reported) return {};
    const auto others = static_cast<long long>(reported - tested);
    const std::string history = count_text(static_cast<long long>(ds.history_months.size()));
    // The setting is raised to at least 1 before the conversion, so the sentence never asks for
    // zero or fewer months. The conversion drops any fraction: 2.7 reads as 2.
    const std::string fewest =
        count_text(static_cast<long long>(std::max(1.0, rules.number(variables::Setting::OUTLIER_MIN_HISTORY))));
    const std::string rule =
        T("the test compares each value with the same facility's previous " + history + " months and needs at least " +
              fewest + " of them with a value",
          "le test compare chaque valeur aux " + history + " mois précédents de la même formation et demande au "
              "moins " + fewest + " de ces mois renseignés");
    // The facilities not tested, by name in a district's review (the
    // region's would list every district's).
    std::vector<std::string> untested;
    if (!regional())
        for (const auto* u : reporting_units)
            if (r.without_history.contains(u->unit)) untested.push_back(shown_name(u->unit));
    // Stays empty for a region, so the sentences read correctly without brackets. The sentence for
    // several facilities of which none was tested leaves the names out, since it already speaks of
    // all of them.
    const std::string named = untested.empty() ? std::string() : " (" + join(untested, ", ") + ")";
    std::vector<std::string> out;
    // `reported` cannot be zero here, because equal counts have already returned. That leaves one
    // facility or several, and each has its own wording in both languages.
    if (tested == 0) {
        const std::string n = count_text(static_cast<long long>(reported));
        out.push_back(reported == 1
                          ? T("**Not assessed.** The one facility that reported" + named + " could not be tested: " +
                                  rule + ".",
                              "**Non évalué.** La seule formation ayant rapporté" + named + " n'a pas pu être testée : " +
                                  rule + ".")
                          : T("**Not assessed.** None of the " + n + " facilities that reported could be tested: " +
                                  rule + ".",
                              "**Non évalué.** Aucune des " + n + " formations ayant rapporté n'a pu être testée : " +
                                  rule + "."));
    } else {
        // With 5 facilities reporting and 3 tested this reads "Assessed for 3 of the 5", then "The
        // other 2", their names in a district's review, and the rule.
        const std::string t = count_text(static_cast<long long>(tested));
        const std::string n = count_text(static_cast<long long>(reported));
        const std::string u = count_text(others);
        out.push_back(T("**Assessed for " + t + " of the " + n + " facilities that reported.** " +
                            (others == 1 ? "The other one" + named + " could not be tested: "
                                         : "The other " + u + named + " could not be tested: ") +
                            rule + ".",
                        "**Évalué pour " + t + " des " + n + " formations ayant rapporté.** " +
                            (others == 1 ? "L'autre" + named + " n'a pas pu être testée : "
                                         : "Les " + u + " autres" + named + " n'ont pas pu être testées : ") +
                            rule + "."));
    }
    // Gaps are months for which the store holds no value of these facilities, which a new download
    // may fill. Without gaps fetching would not help, so the other branch says that the facilities
    // themselves reported too few months.
    const auto& gaps = r.history_gaps;
    if (!gaps.empty()) {
        // The periods to fetch are derived from the missing months and may be worded differently
        // from them, so the paragraph gives both: `span` for what is missing, `periods` for what
        // to request.
        std::vector<std::string> periods = data::fetch_periods(gaps);
        const std::string where = regional() ? T("the whole region", "toute la région")
                                             : core::render::markdown::line_safe(ds.scope);
        const std::string g = count_text(static_cast<long long>(gaps.size()));
        const std::string span = month_span(gaps, lang);
        out.push_back(T("The store holds no value of these facilities for " + (gaps.size() == 1 ? "one" : g) +
                            " of those months (" +
                            span + "). Fetch " + where + " for " + join(periods, ", ") +
                            ", then import and generate again.",
                        "La base ne contient aucune valeur de ces formations pour " +
                            (gaps.size() == 1 ? std::string("un") : g) +
                            " de ces mois (" + span + "). Téléchargez " + where + " pour " + join(periods, ", ") +
                            ", puis importez et relancez."));
    } else {
        out.push_back(others == 1 ? T("The store holds every one of those months: that facility reported too few of "
                                      "them.",
                                      "La base contient tous ces mois : cette formation en a rapporté trop peu.")
                                  : T("The store holds every one of those months: those facilities reported too few "
                                      "of them.",
                                      "La base contient tous ces mois : ces formations en ont rapporté trop peu."));
    }
    return out;
}

// Meant for the case where the outlier list is empty, and limits the good news to what was tested.
// An empty result means that nothing was tested and no such statement can be made.
std::string Builder::no_outlier_sentence() const {
    const auto [tested, reported] = outlier_coverage();
    if (tested == reported)
        return T("No value is far from its facility's usual level.",
                 "Aucune valeur n'est éloignée du niveau habituel de sa formation.");
    if (tested == 0) return {};
    // A sole reporting facility that was tested has already returned above with the general
    // sentence, so this wording is for one tested among several that reported.
    if (tested == 1)
        return T("No value of the facility tested is far from its usual level.",
                 "Aucune valeur de la formation testée n'est éloignée de son niveau habituel.");
    const std::string t = count_text(static_cast<long long>(tested));
    return T("No value of the " + t + " facilities tested is far from its facility's usual level.",
             "Aucune valeur des " + t + " formations testées n'est éloignée du niveau habituel de sa formation.");
}

void Builder::unusual() {
    add({"## 8. " + T("Outliers compared with each facility's own history",
                      "Valeurs aberrantes par rapport à l'historique de chaque formation"),
         ""});
    // A test that could not run for a facility is said so, never passed as
    // clean.
    for (const auto& text : outliers_not_assessed()) para(text);
    if (outliers.empty()) {
        // An empty sentence is not printed: when no facility could be tested, the "Not assessed"
        // paragraphs above are all the section says.
        if (auto none = no_outlier_sentence(); !none.empty()) para(none);
        return;
    }
    // Sorts a copy of the pointers, so the order of `outliers` stays as it was for other users of
    // the member.
    std::vector<const engine::Outlier*> sorted = outliers;
    std::stable_sort(sorted.begin(), sorted.end(), [](const engine::Outlier* a, const engine::Outlier* b) {
        bool ax = a->severity == "extreme", bx = b->severity == "extreme";
        // When just one of the two is extreme, that one goes first. Within the same severity the
        // order is facility, then month.
        if (ax != bx) return ax;
        // Plain code-point order: upper case before lower case.
        if (a->unit != b->unit) return a->unit < b->unit;
        return a->month < b->month;
    });
    std::vector<std::vector<std::string>> rows;
    for (const auto* o : sorted) {
        // Two labels cover all severities: anything other than "extreme" is shown as unusual, in
        // yellow.
        bool extreme = o->severity == "extreme";
        rows.push_back({cell_name(o->unit), var_label(o->variable), core::periods::label(o->month, lang),
                        num(o->value), num(o->median, 1), num(o->z, 1),
                        extreme ? shade(engine::RED, T("extreme", "extrême"))
                                : shade(engine::YELLOW, T("unusual", "inhabituel"))});
    }
    // The thresholds named here are the tool's defaults, whatever the
    // settings say; the check table of section 2 states those in force.
    para(T("Each value is compared with the same facility's previous 12 months (modified z-score; above 3.5 unusual, "
           "above 5 extreme). The month is kept because a quarter, semester or year is not one figure. A dash in z "
           "means the history had no spread. These are not errors until checked against the register, and they do "
           "not change the score.",
           "Chaque valeur est comparée aux 12 mois précédents de la même formation (z-score modifié ; au-delà de 3,5 "
           "inhabituel, au-delà de 5 extrême). Le mois est gardé parce qu'un trimestre, un semestre ou une année "
           "n'est pas un seul chiffre. Un tiret dans z signifie que l'historique n'avait pas de dispersion. Ce ne "
           "sont pas des erreurs avant vérification dans le registre, et elles ne modifient pas le score."));
    // Indexes 3, 4 and 5 are the value, the median and z, counted from zero. They must stay in
    // step with the headings and with the cells built above.
    table(T("Outlier values, ", "Valeurs aberrantes, ") + label,
          {T("Facility", "Formation"), T("Data element", "Élément"), T("Month", "Mois"), T("Value", "Valeur"),
           T("12-month median", "Médiane sur 12 mois"), "z", T("Severity", "Gravité")},
          rows, {3, 4, 5});
}

// ---- section 9 ----

std::pair<std::vector<engine::QualityRank>, std::string> Builder::quality_rows() const {
    // The ranks are held in a local because find() hands back a pointer that the loop then reads;
    // the object it came from has to outlive that use.
    auto ranks = r.quality_ranks();
    std::vector<engine::QualityRank> rows;
    for (const auto& u : units) {
        // Two kinds of unit get no row: those that sent nothing and those without an entry in the
        // ranks. They are skipped silently here, so the ranking can be shorter than `units`.
        if (sent_nothing(u)) continue;
        const auto* row = ranks.find(u.unit);
        if (row == nullptr) continue;
        // The row is copied first and renamed afterwards. The lookup uses the unit's own name, and
        // the display name is set on the copy alone, so the entries in `ranks` keep the names they
        // are searched by.
        rows.push_back(*row);
        rows.back().name = texts::facility(rows.back().name);
    }
    // The second part is the heading of the name column. It travels with the rows so that a
    // builder ranking other units can supply its own word.
    return {std::move(rows), T("Facility", "Formation")};
}

namespace {

// What a ranking column measures, as the note under the table says it.
struct ColumnWords {
    // The accessor is the key that links these words to an entry of RANK_COLUMNS. The order of the
    // two arrays need not agree.
    std::optional<double> (engine::QualityRank::*share)() const;
    std::string_view en, fr;
};
constexpr std::array<ColumnWords, 7> COLUMN_WORDS = {{
    {&engine::QualityRank::received_pct, "RMA reports received", "RMA reçus"},
    {&engine::QualityRank::on_time_pct, "received on time", "reçus à temps"},
    {&engine::QualityRank::completeness, "required lines filled", "lignes requises remplies"},
    {&engine::QualityRank::coherence_pct, "coherence checks passed", "contrôles de cohérence réussis"},
    {&engine::QualityRank::cross_pct, "cross-checks X1 to X16 passed", "contrôles croisés X1 à X16 réussis"},
    {&engine::QualityRank::outlier_free,
     "values that are not outliers against the facility's own history (the number of outliers in brackets)",
     "valeurs non aberrantes par rapport à l'historique de la formation (nombre de valeurs aberrantes entre "
     "parenthèses)"},
    {&engine::QualityRank::deaths_recorded,
     "facilities recording deaths where their deliveries make at least three perinatal deaths expected (D10)",
     "formations enregistrant des décès là où leurs accouchements font attendre au moins trois décès périnatals "
     "(D10)"},
}};

// An accessor without an entry gives an empty text. The views returned refer to string literals,
// so they remain valid after the call.
std::string_view words_of(std::optional<double> (engine::QualityRank::*share)() const, bool fr) {
    for (const auto& w : COLUMN_WORDS)
        if (w.share == share) return fr ? w.fr : w.en;
    return {};
}

}  // namespace

// The note describes the columns of the table it stands under: reports
// received and on time share "(of those expected)", the two kinds of
// checks share how a flag counts.
std::string Builder::rank_note(const std::vector<const RankColumn*>& columns) const {
    const bool fr = lang == "fr";
    // Tells whether a column is in the table by comparing accessors. Every part of the note is
    // guarded by this test, so columns dropped for lack of data are not described.
    auto shown = [&](std::optional<double> (engine::QualityRank::*share)() const) {
        return std::any_of(columns.begin(), columns.end(), [&](const RankColumn* c) { return c->share == share; });
    };
    using Q = engine::QualityRank;
    // One phrase per topic rather than per column: reports received and on time merge into one, as
    // do coherence checks and cross-checks, so seven columns give at most five phrases.
    std::vector<std::string> groups;
    // The coherence checks are named as run: with the death checks off, C1
    // to C9 alone.
    const std::string run = check_span(scored_checks_run(), true);
    // Takes the wording from COLUMN_WORDS except for the coherence column, which also names the
    // span of checks run. If that span is empty the general wording is used, so no gap is left in
    // the sentence.
    auto word = [&](auto share) {
        if (share == &Q::coherence_pct && !run.empty())
            return T("coherence checks " + run + " passed", "contrôles de cohérence " + run + " réussis");
        return std::string(words_of(share, fr));
    };
    const bool received = shown(&Q::received_pct), on_time = shown(&Q::on_time_pct);
    if (received || on_time) {
        // On time standing alone needs its own wording: the stored phrase "received on time"
        // relies on "RMA reports received" before it to say what was received.
        std::string text = received && on_time ? word(&Q::received_pct) + T(" and ", " et ") + word(&Q::on_time_pct)
                           : received          ? word(&Q::received_pct)
                                               : T("RMA reports received on time", "RMA reçus à temps");
        groups.push_back(text + T(" (of those expected)", " (sur les attendus)"));
    }
    if (shown(&Q::completeness)) groups.push_back(word(&Q::completeness));
    const bool coherence = shown(&Q::coherence_pct), cross = shown(&Q::cross_pct);
    if (coherence || cross) {
        std::string text = coherence && cross ? word(&Q::coherence_pct) + T(" and ", " et ") + word(&Q::cross_pct)
                           : coherence        ? word(&Q::coherence_pct)
                                              : word(&Q::cross_pct);
        groups.push_back(text + T(" (a flag to verify counts half, an impossible value none)",
                                  " (un signal à vérifier compte pour moitié, une valeur impossible pour rien)"));
    }
    if (shown(&Q::outlier_free)) groups.push_back(word(&Q::outlier_free));
    if (shown(&Q::deaths_recorded)) groups.push_back(word(&Q::deaths_recorded));
    std::string listed;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        // Two phrases are joined by "and" alone, three or more by commas with ", and" before the
        // last. With three, k = 1 gives ", " because 2 < 3, and k = 2 gives ", and ".
        if (k > 0) listed += k + 1 < groups.size() ? ", " : groups.size() == 2 ? T(" and ", " et ") : T(", and ", ", et ");
        listed += groups[k];
    }
    const bool one = groups.size() == 1;
    return T("**How the rank is made.** " +
                 std::string(one ? "The column is one data quality issue, out of 100: " 
                                 : "Each column is one data quality issue, out of 100: ") +
                 listed +
                 ". Overall is the mean of the columns; a dash cannot be measured and is left out of the mean, not "
                 "counted as zero. Equal overall shares share a rank. The DQ score in the opening matrix is the "
                 "review's own score (completeness and coherence only) and is unchanged.",
             "**Comment le rang est établi.** " +
                 std::string(one ? "La colonne est un problème de qualité des données, sur 100 : "
                                 : "Chaque colonne est un problème de qualité des données, sur 100 : ") +
                 listed +
                 ". Global est la moyenne des colonnes ; un tiret ne peut être mesuré et sort de la moyenne, il ne "
                 "compte pas zéro. Les parts globales égales partagent un rang. Le score QD de la matrice "
                 "d'ouverture est le score propre à la revue (complétude et cohérence seulement) et ne change pas.");
}

void Builder::dq_ranking() {
    add({"## 9. " + T("Data quality ranking", "Classement de la qualité des données"), ""});
    // The rows and the heading of their name column come from quality_rows alone; everything below
    // works the same whatever kind of unit is ranked.
    auto [rows, row_word] = quality_rows();
    auto ranked = engine::rank_order(std::move(rows));
    // Rows can come back without a rank. If none has one, or if there are no rows at all (none_of
    // is true of an empty list), a single sentence replaces the table and its note.
    if (std::none_of(ranked.begin(), ranked.end(), [](const auto& p) { return p.first.has_value(); })) {
        para(T("No unit could be ranked.", "Aucune unité n'a pu être classée."));
        return;
    }
    // Keeps a column if at least one unit has a share in it, in the order of RANK_COLUMNS. The
    // pointers refer to that static array, so they stay valid when passed on to rank_note.
    std::vector<const RankColumn*> columns;
    for (const auto& column : RANK_COLUMNS)
        if (std::any_of(ranked.begin(), ranked.end(),
                        [&](const auto& p) { return !blank((p.second.*column.share)()); }))
            columns.push_back(&column);
    // The text is passed apart from the share because the two can differ: the colour follows the
    // share alone, while the outlier cell also carries a count in brackets.
    auto graded = [&](std::optional<double> share, std::string text) {
        return shade(engine::band(share, rules, false), text);
    };
    std::vector<std::vector<std::string>> table_rows;
    for (const auto& [rank, row] : ranked) {
        // A unit without a rank still gets its row, with a dash in the first cell. The name is
        // made safe for a table cell, as it is free text inside Markdown.
        std::vector<std::string> cells{rank ? std::to_string(*rank) : std::string(DASH),
                                       core::render::markdown::cell_safe(row.name)};
        for (const auto* column : columns) {
            auto share = (row.*column->share)();
            // A share that cannot be measured shows as a dash, not 0 %, in line with the note,
            // which says that such a column is left out of the mean. The cell must still be added,
            // or the later ones would shift to the left.
            if (blank(share)) {
                cells.emplace_back(DASH);
                continue;
            }
            std::string text = pc(share, 0);
            if (column->share == &engine::QualityRank::outlier_free) text += " (" + std::to_string(row.outliers) + ")";
            cells.push_back(graded(share, text));
        }
        auto overall = row.overall();
        // The overall share keeps one decimal where the columns have none, so units that are close
        // but not equal can be told apart.
        cells.push_back(blank(overall) ? std::string(DASH) : graded(overall, num(overall, 1)));
        table_rows.push_back(std::move(cells));
    }
    std::vector<std::string> header{T("Rank", "Rang"), row_word};
    std::vector<int> right;
    for (const auto* column : columns) {
        // The index is read before the heading is added, so it is the position that heading is
        // about to take. With two columns kept, the list becomes 2, 3 and, for Overall, 4; the
        // rank and the name at 0 and 1 stay out of it.
        right.push_back(static_cast<int>(header.size()));
        header.push_back(T(column->en, column->fr));
    }
    right.push_back(static_cast<int>(header.size()));
    header.push_back(T("Overall", "Global"));
    table(T("Data quality ranking, " + label + " (best first)",
            "Classement de la qualité des données, " + label + " (du meilleur au moins bon)"),
          header, table_rows, right);
    // Given the same filtered list as the table, so the note describes the columns the reader
    // actually sees.
    note(rank_note(columns));
}

}  // namespace corvane::products::rh::document
