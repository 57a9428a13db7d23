// Section 10 (tuberculosis): the screening-to-treatment cascade and its
// incoherences, the annualised notification rate and its course over five
// years, TB/HIV care, resistance, child prevention and deaths, and the
// treatment outcomes of the latest evaluated cohort.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/markdown_safe.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/read/denominators.hpp"
#include "legacy/halvern/read/pnlt.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/death_causes.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;
using i18n::fnum;
using i18n::fpct;
using i18n::T;

namespace {

constexpr std::string_view TB_POPULATION_BAND = denominators::TOTAL_POPULATION;

double tb_total(const Json& ind, const base::Regex& rx) { return sum(totals_rx_all(ind, rx)); }

// The year at the end of a period label ("Q1 2026", "the year 2025"), or
// none when its last four characters are not all digits.
std::optional<int> tb_label_year(const std::string& plabel) {
    if (plabel.size() < 4) return std::nullopt;
    const std::string tail = plabel.substr(plabel.size() - 4);
    for (char c : tail)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoi(tail);
}

// The months a yearly document merged: its "months_included" when that is
// a number from 1 to 12, else a whole year.
double tb_months_merged(const Json& ydoc) {
    const auto at = ydoc.find("months_included");
    if (at == ydoc.end() || !at->is_number()) return 12;
    const double m = at->get<double>();
    return m >= 1 && m <= 12 ? m : 12;
}

// Whether the patients put on treatment a period's document counts are a
// figure to validate: its lines hold what cannot be, or their sum is below
// zero. The notification rate of that period is then to validate too.
bool tb_treat_doubtful(const Json& doc, double treat) { return treat < 0 || lines_doubtful(doc, TB_TREAT_RX()); }

// A year's document as that year's own report reads it: with the
// facility-months its months hold past a pair's whole, which the year's
// sums can hide (keep_months_past_whole).
std::optional<Json> tb_year_doc(const std::string& dfile, const std::string& year) {
    auto ydoc = load(dfile, year);
    if (!ydoc || ydoc->empty()) return std::nullopt;
    keep_months_past_whole(*ydoc, dfile, year);
    return ydoc;
}

// One rate per 100,000 for each of the five years up to `year` that has its
// own yearly document, a denominators file, a population and notifications.
// A year still in progress merged fewer months: its count is annualised by
// 12 over the months it holds, so that it compares with the full years.
// Each year names the areas its population lacks whose facilities it
// counts, by the facilities' areas the report's band map `bands` keeps,
// and is marked where its own report marks its rate (tb_treat_doubtful).
// A month of a year before `from` (the report period's first month) with
// no document of the district is one no facility sent: named beside the
// year's rate, which is to validate when most of its months have none (the
// report's own months and those still to come are not judged).
std::vector<YearFigure> tb_yearly_rates(const std::string& dfile, int year, const Json& bands,
                                        const std::string& from) {
    std::vector<YearFigure> hist;
    for (int y = year - 4; y <= year; ++y) {
        const std::string code = std::to_string(y);
        const auto ydoc = tb_year_doc(dfile, code);
        if (!ydoc) continue;
        const fs::path dpath = denominators::denominators_file(code);
        std::error_code ec;
        if (!fs::exists(dpath, ec)) continue;
        const Json den = base::parse_json_nan(base::read_file(dpath), base::path_text(dpath));
        const std::string orgunit = ydoc->value("orgunit", "");
        double ypop = 0;
        std::vector<std::string> gap;
        if (den.is_object() && den.contains(orgunit) && den[orgunit].is_object()) {
            const auto band = den[orgunit].find(std::string(TB_POPULATION_BAND));
            if (band != den[orgunit].end() && band->is_number()) ypop = band->get<double>();
            gap = year_population_gap(bands, den[orgunit], *ydoc);
        }
        const double yt = tb_total(indicators(*ydoc), TB_TREAT_RX());
        if (ypop == 0 || yt == 0) continue;
        YearFigure figure{code, 100000.0 * yt * (12.0 / tb_months_merged(*ydoc)) / ypop, ypop, std::move(gap),
                          tb_treat_doubtful(*ydoc, yt), {}, 0, {}};
        figure.absent = months_without_document(dfile, code, from, *ydoc);
        for (const std::string& month : Trend::months_of(code))
            if (from.empty() || month < from) ++figure.months;
        hist.push_back(std::move(figure));
    }
    return hist;
}

// The steps of the screening-to-treatment cascade, in order.
struct TbCascade {
    double screened = 0, presum = 0, labtest = 0, testpos = 0, treat = 0;
    // The positives against the laboratory tests, facility by facility.
    PairOver positives_over;
    // Each step counted from lines that hold what cannot be (a cell below
    // zero, one that held no number, a count no register holds).
    bool screened_doubt = false, presum_doubt = false, labtest_doubt = false, testpos_doubt = false,
         treat_doubt = false;
    // Each step's line is held by some facility of the period: a step whose
    // line none holds is no figure (missing, not 0), and nothing is read
    // against it.
    bool screened_held = true, presum_held = true, labtest_held = true, testpos_held = true, treat_held = true;
};

// A count of the cascade that no register can hold: below zero, or more
// cases tested positive than tested at the laboratory, in the district's
// sums or at a facility the sums count.
bool tb_below_zero(double v) { return v < 0; }
bool tb_positives_over_tested(const TbCascade& c) {
    return c.testpos > 0 && (c.testpos > c.labtest || c.positives_over.any());
}
bool tb_positives_doubt(const TbCascade& c) {
    return tb_below_zero(c.testpos) || tb_positives_over_tested(c) || c.testpos_doubt;
}

// A cascade count in bold, marked where it is a figure to validate.
std::string tb_count(double v, bool to_validate) {
    return "**" + fmt(v) + "**" + (to_validate ? T(" (figure to validate)", " (chiffre à valider)") : "");
}

// The annualised notification rate as the cascade paragraph ends with it
// (a leading blank), marked when the patients on treatment are a figure to
// validate or the population lacks areas; empty without a population or
// patients.
std::string tb_rate_text(const TbCascade& c, double pop, int months, bool treat_to_validate, bool population_gap) {
    if (pop == 0 || c.treat == 0) return {};
    const double rate = 100000.0 * c.treat / (pop * months / 12.0);
    const std::string tag = validate_tag(treat_to_validate || c.treat_doubt || c.treat < 0 || population_gap);
    return " " + T("This gives a case notification rate of **" + fnum(rate, 1) + " per 100,000 population (annualised)**" +
                       tag + ".",
                   "Cela donne un taux de notification des cas de **" + fnum(rate, 1) +
                       " pour 100 000 habitants (annualisé)**" + tag + ".");
}

// The cascade paragraph: the counts, the two incoherence notes and the
// annualised notification rate, marked when the patients on treatment are a
// figure to validate.
std::string tb_cascade_paragraph(const TbCascade& c, double pop, int months, const std::string& plabel,
                                 bool treat_to_validate, bool population_gap) {
    const double screened = c.screened, presum = c.presum, labtest = c.labtest, testpos = c.testpos, treat = c.treat;
    std::vector<std::string> s;
    const std::string pos = tb_count(testpos, tb_positives_doubt(c));
    const std::string pos_en = testpos != 0 ? ", " + pos + " tested positive" : "";
    const std::string pos_fr = testpos != 0 ? ", " + pos + " testées positives" : "";
    const bool screened_doubt = tb_below_zero(screened) || c.screened_doubt;
    const bool presum_doubt = tb_below_zero(presum) || c.presum_doubt;
    const bool labtest_doubt = tb_below_zero(labtest) || c.labtest_doubt;
    const bool treat_doubt = tb_below_zero(treat) || c.treat_doubt || treat_to_validate;
    if (!c.screened_held || !c.presum_held || !c.labtest_held || !c.treat_held) {
        // Some step's line is held by no facility: the steps held, each on
        // its own; the note under the paragraph names the others.
        std::vector<std::string> held;
        if (c.screened_held)
            held.push_back(T(tb_count(screened, screened_doubt) + " individuals were screened for TB",
                             "la TB a été recherchée chez " + tb_count(screened, screened_doubt) + " personnes"));
        if (c.presum_held)
            held.push_back(T(tb_count(presum, presum_doubt) + " presumptive cases were identified",
                             tb_count(presum, presum_doubt) + " cas présumés ont été identifiés"));
        if (c.labtest_held)
            held.push_back(T(tb_count(labtest, labtest_doubt) + " presumptive cases were tested at the laboratory",
                             tb_count(labtest, labtest_doubt) + " cas présumés ont été testés au laboratoire"));
        if (testpos != 0)
            held.push_back(T(pos + " tested positive", pos + " ont été testés positifs"));
        if (c.treat_held)
            held.push_back(T(tb_count(treat, treat_doubt) + " patients were put on treatment",
                             tb_count(treat, treat_doubt) + " patients ont été mis sous traitement"));
        s.push_back(T("During " + plabel + ", " + listed(held) + ".", "Durant " + plabel + ", " + listed(held) + "."));
    } else {
        s.push_back(T("Out of " + tb_count(screened, screened_doubt) + " individuals screened for TB during " + plabel +
                          ", " + tb_count(presum, presum_doubt) + " were identified as presumptive cases, " +
                          tb_count(labtest, labtest_doubt) + " were tested at the laboratory" + pos_en + ", and " +
                          tb_count(treat, treat_doubt) + " patients were put on treatment.",
                      "Sur " + tb_count(screened, screened_doubt) + " personnes chez qui la TB a été recherchée durant " +
                          plabel + ", " + tb_count(presum, presum_doubt) + " ont été identifiées comme cas présumés, " +
                          tb_count(labtest, labtest_doubt) + " ont été testées au laboratoire" + pos_fr + ", et " +
                          tb_count(treat, treat_doubt) + " patients ont été mis sous traitement."));
    }
    // No reading is drawn from a count to validate: the comparisons of the
    // patients on treatment with the laboratory's steps need both sound.
    if (treat_doubt) return paragraph(s) + tb_rate_text(c, pop, months, true, population_gap);
    if (testpos > 0 && treat > testpos && !tb_positives_doubt(c))
        s.push_back(T("More patients started treatment than tested positive at the laboratory — clinically diagnosed "
                      "cases or notifications from outside the laboratory cascade; the TB register should be verified.",
                      "Davantage de patients ont débuté le traitement que de cas testés positifs au laboratoire — cas "
                      "diagnostiqués cliniquement ou notifications hors de la cascade de laboratoire ; le registre TB "
                      "doit être vérifié."));
    if (c.labtest_held && treat > labtest && !labtest_doubt)
        s.push_back(T("More patients started treatment than were laboratory-tested — clinically diagnosed cases or "
                      "registration incoherence to verify in the TB register.",
                      "Davantage de patients ont débuté le traitement que n'ont été testés au laboratoire — cas "
                      "diagnostiqués cliniquement ou incohérence d'enregistrement à vérifier dans le registre TB."));
    return paragraph(s) + tb_rate_text(c, pop, months, treat_to_validate, population_gap);
}

// The trend sentence and figure over the kept years (three or more). A
// year counted against a population that lacks areas whose facilities it
// counts is marked, named in the note under the figure, and no course is
// read from the series; alike a year whose rate its own report marks. As
// the other series across years, no course is read through a year whose
// patients on treatment lack a facility-month (a month its facility sent
// no TB figure, or one with no document of the district, before `from`):
// the rate could fall or rise by no more than the months it counts as
// nothing.
void tb_trend(const std::vector<YearFigure>& hist, const Trend& trend, const std::string& from, Figures& figs,
              Lines& out) {
    const double first = hist.front().value;
    const double last = hist.back().value;
    const std::string& y0 = hist.front().label;
    const std::string& y1 = hist.back().label;
    std::vector<std::string> labels;
    for (const auto& year : hist) labels.push_back(year.label);
    const std::vector<double> vals = values_of(hist);
    const std::string first_text = year_figure_text(hist.front(), fnum(first, 1));
    const std::string last_text = year_figure_text(hist.back(), fnum(last, 1));
    const bool gap = any_population_gap(hist);
    const bool doubtful = any_year_doubtful(hist);
    const std::vector<std::string> between =
        gap || doubtful ? std::vector<std::string>{}
                        : years_lacking_months(trend, y1, labels, TB_TREAT_RX(), from);
    const bool declining = !gap && !doubtful && between.empty() && last < first * 0.85;
    // The French verb carries its own auxiliary: "a augmenté", "est resté".
    // "Steadily" only for a fall at every step.
    const std::string word = last > first * 1.15 ? T("increased", "a augmenté")
                             : !declining        ? T("remained stable", "est resté stable")
                             : course_of(vals) == Course::falling ? T("steadily decreased", "a baissé régulièrement")
                                                                  : T("decreased", "a baissé");
    if (gap)
        out.push_back(T("The TB notification rate went from " + first_text + " per 100,000 in " + y0 + " to " +
                            last_text + " in " + y1 +
                            "; no trend is drawn from years whose population lacks health areas whose facilities "
                            "are counted.",
                        "Le taux de notification de la TB est passé de " + first_text + " pour 100 000 en " + y0 +
                            " à " + last_text + " en " + y1 +
                            " ; aucune tendance n'est tirée d'années dont la population ne compte pas des aires de "
                            "santé dont les formations sont comptées."));
    else if (doubtful)
        out.push_back(T("The TB notification rate went from " + first_text + " per 100,000 in " + y0 + " to " +
                            last_text + " in " + y1 + "; no trend is drawn from a figure to validate.",
                        "Le taux de notification de la TB est passé de " + first_text + " pour 100 000 en " + y0 +
                            " à " + last_text + " en " + y1 + " ; aucune tendance n'est tirée d'un chiffre à valider."));
    else if (!between.empty())
        out.push_back(T("The TB notification rate went from " + first_text + " per 100,000 in " + y0 + " to " +
                            last_text + " in " + y1,
                        "Le taux de notification de la TB est passé de " + first_text + " pour 100 000 en " + y0 +
                            " à " + last_text + " en " + y1) +
                      years_lacking_text(between));
    else
        out.push_back(T("The TB notification rate has **" + word + "** from " + fnum(first, 1) + " per 100,000 in " +
                            y0 + " to " + fnum(last, 1) + " in " + y1 +
                            (declining ? " — a decline that may reflect improved control or under-diagnosis, "
                                         "warranting a review of active case finding."
                                       : "."),
                        "Le taux de notification de la TB **" + word + "** de " + fnum(first, 1) + " pour 100 000 en " +
                            y0 + " à " + fnum(last, 1) + " en " + y1 +
                            (declining ? " — une baisse pouvant refléter un meilleur contrôle ou un sous-diagnostic, "
                                         "justifiant une revue de la recherche active des cas."
                                       : ".")) +
                      target_jump_sentence(hist, "the rate", "le taux"));
    add_figure(figs, out,
               T("TB yearly case notification rate, " + y0 + "–" + y1, "Taux annuel de notification des cas de TB, " +
                                                                           y0 + "–" + y1) +
                   years_caption_to_validate(hist),
               [&](const fs::path& png) {
                   return charts::trend_line(labels, vals,
                                             T("TB case notification rate (per 100,000)",
                                               "Taux de notification TB (pour 100 000)"),
                                             png, "/100k");
               });
    if (const std::string note =
            years_gap_note(hist, "the notification rates", "les taux de notification");
        !note.empty()) {
        out.push_back("");
        out.push_back(note);
    }
}

// What is not known of the HIV-positive TB patients on a line of their care
// (on ARV, on cotrimoxazole): the facility-months whose forms record
// HIV-positive patients (a recorded 0 is none) and no count on that line,
// its cell left blank or the form without the line, with the patients they
// record; and every cell of that line left blank, counted as nothing.
// `note` names them as a figure does beside it (" (forms without the line
// from …; cells left blank, counted as nothing: …)"; empty when none).
struct CareUnknown {
    double patients = 0;  // the HIV-positive patients of those facility-months
    std::string note;
};
CareUnknown tb_care_unknown(Trend& trend, const Json& ind, const DoseLine& line) {
    const BlankCells blank = counted_cells_left_blank(trend, Entries(ind), {line});
    CareUnknown out;
    MissingMonths unknown;
    unknown.months = period_months(trend.period());
    const base::Regex& rx = *line.rx;
    const auto on_line = [&rx](const std::string& element) { return rx.contains(element); };
    for (const std::string& month : unknown.months) {
        const Json* month_doc = trend.doc(month);
        if (month_doc == nullptr) continue;
        const Json& rows = indicators(*month_doc);
        const FacilityMap counted = totals_rx_all(rows, rx);
        const std::set<std::string> left_blank = facilities_leaving_blank(*month_doc, on_line);
        for (const auto& [facility, count] : totals_rx_all(rows, TB_HIVPOS_RX())) {
            if (count <= 0 || counted.contains(facility)) continue;
            out.patients += count;
            unknown.lacking[facility].push_back(month);
            (left_blank.contains(facility) ? unknown.left_blank : unknown.without_line)[facility].push_back(month);
        }
    }
    unknown = without_cells_named(std::move(unknown), blank);
    std::vector<std::string> facilities;
    for (const auto& [facility, months] : unknown.lacking) facilities.push_back(facility);
    out.note = bracketed(missing_note(unknown, facilities) + blank_note(blank, blank_facilities(blank)));
    return out;
}

// The lines of the HIV-positive TB patients' care the paragraph reads so,
// each named as the notes name its cells.
DoseLine tb_arv_line() { return {T("TB patients on ARV", "patients TB sous ARV"), &TB_HIVARV_RX()}; }
DoseLine tb_cpt_line() {
    return {T("TB patients on cotrimoxazole", "patients TB sous cotrimoxazole"), &TB_CPT_RX()};
}

// What the HIV-positive sentence adds for the patients whose forms hold no
// count of a line of their care: "; for 2 of them the forms hold no ARV
// count, so whether they are on it is not known" (" ; pour 2 d'entre eux
// les formulaires ne portent aucun compte d'ARV : on ne sait pas s'ils y
// sont"); empty when there are none.
std::string tb_care_unknown_text(const CareUnknown& unknown, const std::string& what_en, const std::string& what_fr) {
    if (unknown.patients <= 0) return {};
    const bool one = unknown.patients == 1;
    const std::string n = fmt(unknown.patients);
    return T("; for " + n + " of them the forms hold no " + what_en + " count, so whether " +
                 (one ? "this patient is" : "they are") + " on it is not known",
             " ; pour " + n + " d'entre eux les formulaires ne portent aucun compte " + what_fr +
                 " : on ne sait pas " + (one ? "s'il y est" : "s'ils y sont"));
}

// The TB/HIV, resistance, child prevention and deaths paragraph, when one
// of its sentences applies, the note on the cells its counts left blank and
// the note on a part larger than its whole.
// A share of patients on treatment to validate is compared with no target.
// A count whose lines hold what cannot be is marked, no judgement drawn
// from it.
void tb_hiv_paragraph(const Json& doc, Trend& trend, double treat, bool treat_to_validate, double deaths,
                      bool deaths_past, const std::string& deaths_why, const BlankCells& deaths_blank, Lines& out) {
    const Json& ind = indicators(doc);
    const double hivpos = tb_total(ind, TB_HIVPOS_RX());
    const double hivarv = tb_total(ind, TB_HIVARV_RX());
    const double cpt = tb_total(ind, TB_CPT_RX());
    // The HIV-positive TB patients are the whole of those on ARV and of
    // those on cotrimoxazole: a part past it, as the note under the
    // paragraph names it, makes both figures of that pair to validate, and
    // no gap is read from them. Those on ARV and those on cotrimoxazole are
    // each a declared pair of theirs, held facility by facility
    // (lines_doubtful reads it); the sums are held too.
    const DeclaredPair& arv_pair = declared_pair("tb_hiv_arv");
    const PairOver arv_over = pair_over(arv_pair, Entries(ind));
    const bool arv_past = (hivpos != 0 && hivarv > hivpos) || arv_over.any();
    const DeclaredPair& cpt_pair = declared_pair("tb_hiv_cpt");
    const PairOver cpt_over = pair_over(cpt_pair, Entries(ind));
    const bool cpt_past = (hivpos != 0 && cpt > hivpos) || cpt_over.any();
    const auto tag_of = [&](const base::Regex& rx, bool past = false) {
        return validate_tag(past || lines_doubtful(doc, rx));
    };
    const std::string hivtest_t = tag_of(TB_HIVTEST_RX()), hivpos_t = tag_of(TB_HIVPOS_RX(), arv_past || cpt_past),
                      hivarv_t = tag_of(TB_HIVARV_RX(), arv_past), cpt_t = tag_of(TB_CPT_RX(), cpt_past),
                      rr_t = tag_of(TB_RR_RX()), childtpt_t = tag_of(TB_CHILD_TPT_RX());
    // The deaths are counted from the TB death line or the cause of death
    // line, as tb_deaths reads them; they carry the doubt section 16 gives
    // the cause where a facility past the deaths it recorded counts them.
    const std::string deaths_t = validate_tag(lines_doubtful(doc, TB_DEATH_RX()) ||
                                              lines_doubtful(doc, TB_DEATH_CAUSE_RX()) || deaths_past);
    const double hivtest = tb_total(ind, TB_HIVTEST_RX());
    const double rr = tb_total(ind, TB_RR_RX());
    const double childtpt = tb_total(ind, TB_CHILD_TPT_RX());
    // A facility that tested more of its TB patients for HIV than it put
    // on treatment is counted in the district's share.
    const DeclaredPair& hiv_tested_pair = declared_pair("tb_hiv_tested");
    const PairOver hiv_tested_over = pair_over(hiv_tested_pair, Entries(ind));
    std::vector<std::string> s;
    // No count left but one that cannot be: not known.
    if (treat != 0 && hivtest == 0 && !hivtest_t.empty())
        s.push_back(T("The TB patients tested for HIV are not known" + hivtest_t + ".",
                      "Les patients TB testés pour le VIH ne sont pas connus" + hivtest_t + "."));
    if (treat != 0 && hivtest != 0) {
        // More tested than on treatment: the share is printed as computed,
        // tagged as the note under the paragraph names it.
        const bool doubtful =
            hivtest > treat || treat < 0 || treat_to_validate || hiv_tested_over.any() || !hivtest_t.empty();
        const bool low = !doubtful && 100.0 * hivtest / treat < 90;
        const std::string tag = validate_tag(doubtful);
        s.push_back(T("**" + pct(hivtest, treat) + "**" + tag + " of TB patients were tested for HIV" +
                          (low ? " — far below the 90% target; systematic HIV testing of TB patients must be enforced."
                               : "."),
                      "**" + pct(hivtest, treat) + "**" + tag + " des patients TB ont été testés pour le VIH" +
                          (low ? " — bien en deçà de la cible de 90 % ; le test VIH systématique des patients TB doit "
                                 "être imposé."
                               : ".")));
    }
    if (hivpos != 0) {
        // The patients of a facility-month whose form holds no ARV count, or
        // no cotrimoxazole count (its cell left blank, or the form without
        // the line), are not known to be on it or not: each count names
        // those forms beside it, and the sentence says how many patients
        // they hold.
        const CareUnknown arv_unknown = tb_care_unknown(trend, ind, tb_arv_line());
        const CareUnknown cpt_unknown = tb_care_unknown(trend, ind, tb_cpt_line());
        const std::string not_known =
            tb_care_unknown_text(arv_unknown, "ARV", "d'ARV") +
            tb_care_unknown_text(cpt_unknown, "cotrimoxazole", "de cotrimoxazole");
        // "of whom 1 is on ARV", "of whom 2 are".
        const std::string on_arv_en = hivarv == 1 ? " is on ARV" : " are on ARV";
        if (!(hivpos_t + hivarv_t + cpt_t).empty())
            s.push_back(T("**" + fmt(hivpos) + "**" + hivpos_t + " TB patients were HIV-positive, of whom " +
                              fmt(hivarv) + hivarv_t + on_arv_en + arv_unknown.note + " and " + fmt(cpt) + cpt_t +
                              " documented on cotrimoxazole prophylaxis" + cpt_unknown.note + not_known + ".",
                          "**" + fmt(hivpos) + "**" + hivpos_t + " " +
                              std::string(i18n::agree(hivpos, "patient TB était", "patients TB étaient")) +
                              " VIH+, dont " + fmt(hivarv) + hivarv_t + " sous ARV" + arv_unknown.note + " et " +
                              fmt(cpt) + cpt_t + " " + std::string(i18n::agree(cpt, "documenté", "documentés")) +
                              " sous prophylaxie au cotrimoxazole" + cpt_unknown.note + not_known + "."));
        else {
            // The patients of the forms that hold a cotrimoxazole count, past
            // those documented: a gap read from the forms alone.
            const bool gap = hivpos - cpt_unknown.patients > cpt;
            // "only 3" where the count falls short of the HIV-positive
            // patients, but "none" for no patient, and no "only" beside
            // patients not known nor for every patient documented.
            const bool others = cpt_unknown.patients > 0;
            const bool short_of_all = !others && gap;
            const std::string count_en = cpt == 0 ? "none" : (short_of_all ? "only " : "") + fmt(cpt);
            const std::string count_fr = cpt == 0 ? "aucun" : (short_of_all ? "seulement " : "") + fmt(cpt);
            std::string en = "**" + fmt(hivpos) + "** TB patients were HIV-positive, of whom " + fmt(hivarv) +
                             on_arv_en + arv_unknown.note + " and " + count_en +
                             " documented on cotrimoxazole prophylaxis" + cpt_unknown.note + not_known;
            std::string fr = "**" + fmt(hivpos) + "** " +
                             std::string(i18n::agree(hivpos, "patient TB était", "patients TB étaient")) +
                             " VIH+, dont " + fmt(hivarv) + " sous ARV" + arv_unknown.note + " et " + count_fr + " " +
                             std::string(i18n::agree(cpt == 0 ? 1 : cpt, "documenté", "documentés")) +
                             " sous prophylaxie au cotrimoxazole" + cpt_unknown.note + not_known;
            // The gap follows the cotrimoxazole count or its patients not
            // known; after those of the ARV count alone it is a sentence of
            // its own.
            const bool apart = !others && arv_unknown.patients > 0;
            en += !gap     ? "."
                  : others ? " — the CPT gap among the others is a documentation or care gap to close."
                  : apart  ? ". The CPT gap is a documentation or care gap to close."
                           : " — the CPT gap is a documentation or care gap to close.";
            fr += !gap     ? "."
                  : others ? " — l'écart CPT parmi les autres est un déficit de documentation ou de prise en charge à "
                             "combler."
                  : apart  ? ". L'écart CPT est un déficit de documentation ou de prise en charge à combler."
                           : " — l'écart CPT est un déficit de documentation ou de prise en charge à combler.";
            s.push_back(T(en, fr));
        }
    }
    if (rr != 0) {
        const bool high = rr_t.empty() && !treat_to_validate && treat != 0 && rr > 0.3 * treat;
        s.push_back(T("**" + fmt(rr) + "**" + rr_t + " rifampicin-resistant patients reportedly started second-line treatment" +
                          (high ? " — implausibly high against total notifications; the RR-TB register requires "
                                  "verification."
                                : "."),
                      "**" + fmt(rr) + "**" + rr_t + " " +
                          std::string(i18n::agree(rr, "patient résistant à la rifampicine aurait",
                                                  "patients résistants à la rifampicine auraient")) +
                          " débuté un traitement de deuxième ligne" +
                          (high ? " — invraisemblablement élevé au regard des notifications totales ; le registre "
                                  "TB-RR doit être vérifié."
                                : ".")));
    }
    if (childtpt != 0)
        s.push_back(T(fmt(childtpt) + childtpt_t + " child contacts were put on TB preventive treatment (3RH).",
                      fmt(childtpt) + childtpt_t + " " +
                          std::string(i18n::agree(childtpt, "enfant contact a été mis", "enfants contacts ont été mis")) +
                          " sous traitement préventif de la TB (3RH)."));
    if (deaths != 0)
        s.push_back(T("**" + fmt(deaths) + "**" + deaths_t + " TB-related deaths were recorded.",
                      "**" + fmt(deaths) + "**" + deaths_t + " " +
                          std::string(i18n::agree(deaths, "décès lié à la tuberculose a été enregistré",
                                                  "décès liés à la tuberculose ont été enregistrés")) +
                          "."));
    if (s.empty()) return;
    out.push_back(paragraph(s));
    // The cells left blank, counted as nothing, of the counts the paragraph
    // prints: those on ARV and on cotrimoxazole are named beside their
    // counts, and the patients on treatment under the cascade.
    {
        std::vector<DoseLine> printed;
        if (treat != 0 && hivtest != 0)
            printed.push_back({T("TB patients tested for HIV", "patients TB testés pour le VIH"), &TB_HIVTEST_RX()});
        if (hivpos != 0) printed.push_back({T("HIV-positive TB patients", "patients TB VIH+"), &TB_HIVPOS_RX()});
        if (rr != 0)
            printed.push_back({T("rifampicin-resistant patients on second-line treatment",
                                 "patients résistants à la rifampicine sous traitement de deuxième ligne"),
                               &TB_RR_RX()});
        if (childtpt != 0)
            printed.push_back(
                {T("child contacts on preventive treatment", "enfants contacts sous traitement préventif"),
                 &TB_CHILD_TPT_RX()});
        BlankCells blank = counted_cells_left_blank(trend, Entries(ind), printed);
        if (deaths != 0) blank.add(deaths_blank);
        if (const std::string note = blank_table_note(blank, blank_facilities(blank)); !note.empty())
            out.insert(out.end(), {"", note});
    }
    // A part larger than its whole is a recording to check.
    std::vector<std::string> over;
    const auto exceeds = [&](double part, double whole, const std::string& en, const std::string& fr) {
        if (whole != 0 && part > whole) over.push_back(T(en, fr));
    };
    exceeds(hivtest, treat,
            "more TB patients tested for HIV (" + fmt(hivtest) + ") than TB patients on treatment (" + fmt(treat) + ")",
            "plus de patients TB testés pour le VIH (" + fmt(hivtest) + ") que de patients TB sous traitement (" +
                fmt(treat) + ")");
    exceeds(hivarv, hivpos,
            "more HIV-positive TB patients on ARV (" + fmt(hivarv) + ") than HIV-positive TB patients (" +
                fmt(hivpos) + ")",
            "plus de patients TB VIH+ sous ARV (" + fmt(hivarv) + ") que de patients TB VIH+ (" + fmt(hivpos) + ")");
    exceeds(cpt, hivpos,
            "more HIV-positive TB patients on cotrimoxazole (" + fmt(cpt) + ") than HIV-positive TB patients (" +
                fmt(hivpos) + ")",
            "plus de patients TB VIH+ sous cotrimoxazole (" + fmt(cpt) + ") que de patients TB VIH+ (" + fmt(hivpos) +
                ")");
    // A facility past its HIV-positives that the sums hide is named as the
    // pair names it.
    if (!(hivpos != 0 && hivarv > hivpos) && hivpos != 0 && arv_over.any())
        over.push_back(pair_reason(arv_pair, arv_over));
    if (!(hivpos != 0 && cpt > hivpos) && hivpos != 0 && cpt_over.any())
        over.push_back(pair_reason(cpt_pair, cpt_over));
    if (treat != 0 && hivtest != 0 && !hiv_tested_over.facilities.empty())
        over.push_back(pair_reason(hiv_tested_pair, hiv_tested_over));
    // The deaths counted at a facility that gives more deaths a cause than
    // it recorded carry the doubt section 16 names; said here, where they
    // are marked.
    if (deaths != 0 && deaths_past && !deaths_why.empty())
        over.push_back(T("TB-related deaths — ", "décès liés à la tuberculose — ") + deaths_why);
    if (over.empty()) return;
    std::string what;
    for (std::size_t i = 0; i < over.size(); ++i) what += (i ? "; " : "") + over[i];
    out.push_back("");
    out.push_back(figure_to_validate(what));
}

struct TbOutcome {
    std::string_view name;
    std::string_view fr;
    std::string_view marker;
};
// The standard outcome rows, in order, with their French labels and grades.
constexpr TbOutcome TB_OUTCOMES[] = {
    {"Cured", "Guéris", "{{G}}"},
    {"Completed", "Traitement terminé", "{{G}}"},
    {"Died", "Décédés", "{{R}}"},
    {"Failed", "Échecs", "{{R}}"},
    {"Lost to follow-up", "Perdus de vue", "{{R}}"},
    {"Not evaluated", "Non évalués", ""},
    {"Transferred", "Transférés", ""},
};

const TbOutcome* tb_standard_outcome(std::string_view name) {
    for (const TbOutcome& o : TB_OUTCOMES)
        if (o.name == name) return &o;
    return nullptr;
}

// The cohort paragraph and its graded outcome table, or the note that the
// cohort exports are missing.
void tb_cohort(const std::string& dname, const std::string& plabel, Lines& out) {
    const auto year = tb_label_year(plabel);
    const auto tbo = year ? pnlt::load(title_case(dname), std::to_string(*year)) : std::nullopt;
    if (!tbo) {
        out.push_back(T("[Cohort treatment outcomes come from the PNLT quarterly dataset — run the PNLT fetch to "
                        "populate the cure and treatment-success rates here.]",
                        "[Les résultats de traitement de la cohorte proviennent du jeu de données trimestriel PNLT — "
                        "lancez la récupération PNLT pour renseigner ici les taux de guérison et de succès "
                        "thérapeutique.]"));
        return;
    }
    const auto& oc = tbo->outcomes;
    const double cured = value_or_zero(oc, "Cured");
    const double completed = value_or_zero(oc, "Completed");
    // The success rate and the outcome shares stand on the registered
    // cohort (the outcomes' own sum without one), so that the table's cured
    // and completed add up to the rate above it.
    const double cohort = tbo->cohort_all != 0 ? tbo->cohort_all : sum(oc);
    // Each rate only over a cohort of cases (plain doubles: optionals here
    // draw a false "maybe uninitialized" from the optimiser).
    const bool has_tsr = cohort != 0;
    const double tsr = has_tsr ? 100.0 * (cured + completed) / cohort : 0.0;
    // The cure rate stands on the confirmed cases whose results the file
    // holds: a confirmed cohort line without a results line (the relapses)
    // has no cured case to count, and is named apart.
    const bool has_cure = tbo->followed_bact != 0;
    const double cure = has_cure ? 100.0 * tbo->cured_bact / tbo->followed_bact : 0.0;
    const std::string cyr = tbo->year != 0 ? std::to_string(tbo->year) : "";
    const bool some_unfollowed = tbo->without_outcomes.size() != 0;
    // A rate that cannot pass 100 % is no fact when the outcomes recorded
    // exceed the cohort, or its own part its whole: it reads as a figure to
    // validate, with the reason.
    const double recorded_all = sum(oc);
    const bool outcomes_over = tbo->cohort_all != 0 && recorded_all > tbo->cohort_all;
    const std::string outcomes_reason =
        outcomes_over ? T("the outcomes recorded (" + fmt(recorded_all) + ") exceed the registered cohort (" +
                              fmt(tbo->cohort_all) + ")",
                          "les résultats enregistrés (" + fmt(recorded_all) + ") dépassent la cohorte enregistrée (" +
                              fmt(tbo->cohort_all) + ")")
                      : "";
    const auto line_name = [](const std::string& line) {
        return base::line_safe(i18n::is_fr() ? line : labels::en(line));
    };
    // Each cohort line is judged on its own: more outcomes recorded than
    // cases registered cannot be, whatever room the other lines leave. A
    // rate is no fact when a line it reads is one (the cure rate reads the
    // confirmed lines, the success rate them all).
    std::vector<std::string> lines_over, confirmed_over;
    for (const auto& line : tbo->lines) {
        if (!line.outcomes || *line.outcomes <= line.cases) continue;
        const std::string name = line_name(line.name);
        lines_over.push_back(T("the outcomes recorded on the line " + name + " (" + fmt(*line.outcomes) +
                                   ") exceed its registered cases (" + fmt(line.cases) + ")",
                               "les résultats enregistrés sur la ligne " + name + " (" + fmt(*line.outcomes) +
                                   ") dépassent ses cas enregistrés (" + fmt(line.cases) + ")"));
        if (line.confirmed) confirmed_over.push_back(lines_over.back());
    }
    const bool cure_over =
        has_cure && (tbo->cured_bact > tbo->followed_bact || !confirmed_over.empty() || outcomes_over);
    const bool tsr_over = has_tsr && (cured + completed > cohort || !lines_over.empty() || outcomes_over);
    // The rate's own reason, then the lines it reads that are to validate,
    // else the cohort's excess as a whole.
    const auto reasons = [&](bool own, const std::string& own_reason, const std::vector<std::string>& read) {
        std::vector<std::string> r;
        if (own) r.push_back(own_reason);
        if (!read.empty()) r.insert(r.end(), read.begin(), read.end());
        else if (outcomes_over) r.push_back(outcomes_reason);
        return reasons_text(r);
    };

    std::vector<std::string> s2;
    s2.push_back(cyr.empty() ? T("From the PNLT quarterly cohort data,",
                                 "D'après les données de cohorte trimestrielles du PNLT,")
                             : T("From the PNLT quarterly cohort data (" + cyr +
                                     " cohort — the most recent with evaluated outcomes),",
                                 "D'après les données de cohorte trimestrielles du PNLT (cohorte " + cyr +
                                     " — la plus récente avec résultats évalués),"));
    if (has_cure && cure_over) {
        const std::string why = reasons(
            tbo->cured_bact > tbo->followed_bact,
            T("more cured than the cohort holds", "plus de guéris que la cohorte n'en compte"), confirmed_over);
        s2.push_back(T("the **cure rate** (bacteriologically-confirmed cases" +
                           std::string(some_unfollowed ? " whose results the file holds" : "") +
                           ") is a **figure to validate** (" + fmt(tbo->cured_bact) + " cured of a " +
                           fmt(tbo->followed_bact) + "-case cohort: " + why + ")",
                       "le **taux de guérison** (cas confirmés bactériologiquement" +
                           std::string(some_unfollowed ? " dont le fichier donne les résultats" : "") +
                           ") est un **chiffre à valider** (" + fmt(tbo->cured_bact) + " guéris sur une cohorte de " +
                           fmt(tbo->followed_bact) + " cas : " + why + ")"));
    } else if (has_cure) {
        s2.push_back(T("the **cure rate** (bacteriologically-confirmed cases" +
                           std::string(some_unfollowed ? " whose results the file holds" : "") + ") was **" +
                           fpct(cure, 0) + "** (" + fmt(tbo->cured_bact) + " cured of a " + fmt(tbo->followed_bact) +
                           "-case cohort)",
                       "le **taux de guérison** (cas confirmés bactériologiquement" +
                           std::string(some_unfollowed ? " dont le fichier donne les résultats" : "") +
                           ") était de **" + fpct(cure, 0) + "** (" + fmt(tbo->cured_bact) +
                           " guéris sur une cohorte de " + fmt(tbo->followed_bact) + " cas)"));
    }
    // With a cohort line the results leave out, the success rate names the
    // registered cases it stands on.
    const std::string base_en = some_unfollowed ? ", of the " + fmt(cohort) + " registered cases" : "";
    const std::string base_fr = some_unfollowed ? ", sur les " + fmt(cohort) + " cas enregistrés" : "";
    if (has_tsr && tsr_over) {
        const std::string why =
            reasons(cured + completed > cohort, T("more cured or completed than the cohort holds",
                                                  "plus de guéris ou de traitements terminés que la cohorte n'en compte"),
                    lines_over);
        s2.push_back(T(std::string(has_cure ? "and " : "") +
                           "the **treatment success rate** (cured + completed, all forms" + base_en +
                           ") is a **figure to validate** (" + fmt(cured + completed) + " cured or completed of " +
                           fmt(cohort) + " cases: " + why + ").",
                       std::string(has_cure ? "et " : "") +
                           "le **taux de succès thérapeutique** (guéris + traitement terminé, toutes formes" + base_fr +
                           ") est un **chiffre à valider** (" + fmt(cured + completed) +
                           " guéris ou traitements terminés sur " + fmt(cohort) + " cas : " + why + ")."));
    } else if (has_tsr)
        s2.push_back(T(std::string(has_cure ? "and " : "") +
                           "the **treatment success rate** (cured + completed, all forms" + base_en + ") was **" +
                           fpct(tsr, 0) + "** against the 90% End-TB target.",
                       std::string(has_cure ? "et " : "") +
                           "le **taux de succès thérapeutique** (guéris + traitement terminé, toutes formes" + base_fr +
                           ") était de **" + fpct(tsr, 0) + "** contre la cible End-TB de 90 %."));
    if (some_unfollowed) {
        std::string lines;
        for (const auto& [line, cases] : tbo->without_outcomes)
            lines += (lines.empty() ? "" : ", ") + line_name(line) + " (" + fmt(cases) + ")";
        s2.push_back(T("The file holds no results line for the cohort's " + lines + ".",
                       "Le fichier ne donne aucune ligne de résultats pour " + lines + " de la cohorte."));
    }
    out.push_back(paragraph(s2));
    if (oc.empty()) return;

    // The standard outcomes in their order, then any other in the record's.
    std::vector<std::pair<std::string, double>> rows;
    for (const TbOutcome& o : TB_OUTCOMES)
        if (const double* v = oc.find(o.name); v && *v != 0) rows.emplace_back(o.name, *v);
    for (const auto& [name, v] : oc)
        if (!tb_standard_outcome(name) && v != 0) rows.emplace_back(name, v);
    double recorded = 0;
    for (const auto& row : rows) recorded += row.second;
    // The registered cases without a recorded outcome are not evaluated:
    // their row makes the shares whole.
    const double tot = has_tsr ? cohort : (recorded == 0 ? 1 : recorded);
    out.push_back("");
    // The share column names its base: the registered cases, or the cases
    // with an outcome where the file registers none.
    const std::string base = !has_tsr                  ? T(" |", " |")
                             : tbo->cohort_all != 0 ? T(" of the " + fmt(tot) + " registered cases |",
                                                        " des " + fmt(tot) + " cas enregistrés |")
                                                    : T(" of the " + fmt(tot) + " cases with an outcome |",
                                                        " des " + fmt(tot) + " cas avec un résultat |");
    out.push_back(T("| Treatment outcome | Cases | Share", "| Résultat du traitement | Cas | Part") + base);
    out.push_back("|---|---|---|");
    // Outcomes past the registered cohort, in all or on one line: every
    // share counts them, so none is graded and each is to validate, as the
    // rates above the table are.
    const bool rows_over = outcomes_over || !lines_over.empty();
    for (const auto& [name, count] : rows) {
        const TbOutcome* o = tb_standard_outcome(name);
        const std::string label = o ? T(std::string(o->name), std::string(o->fr)) : name;
        out.push_back("| " + std::string(o && !rows_over ? o->marker : "") + base::cell_safe(label) + " | " +
                      fmt(count) + " | " + share(count, tot) + validate_tag(rows_over) + " |");
    }
    // The registered cases without an outcome: the registered cohort less
    // the outcomes the rows above count, so that the rows add up to it (a
    // line without results leaves all its cases). Where a line records more
    // outcomes than it registers, its surplus is counted here against the
    // other lines' cases, not dropped: the row is as doubtful as the shares
    // above it and is marked so, below zero when the outcomes pass the
    // whole cohort.
    const double no_outcome = cohort - recorded;
    if (has_tsr && no_outcome != 0)
        out.push_back(T("| Not evaluated (no outcome recorded) | ", "| Non évalués (aucun résultat enregistré) | ") +
                      fmt(no_outcome) + validate_tag(rows_over) + " | " + share(no_outcome, tot) +
                      validate_tag(rows_over) + " |");
    // More outcomes than cases registered cannot be: a recording to check
    // before the rates are quoted.
    if (tbo->cohort_all != 0 && recorded > tbo->cohort_all) {
        out.push_back("");
        out.push_back(figure_to_validate(
            T("the outcomes recorded (" + fmt(recorded) + ") exceed the registered cohort (" +
                  fmt(tbo->cohort_all) + ")",
              "les résultats enregistrés (" + fmt(recorded) + ") dépassent la cohorte enregistrée (" +
                  fmt(tbo->cohort_all) + ")")));
    }
    if (!lines_over.empty()) {
        out.push_back("");
        out.push_back(figure_to_validate(reasons_text(lines_over)));
    }
}

}  // namespace

Lines tb_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend, const PrevDoc&,
                 const std::string& plabel, const std::string& dname) {
    const Json& ind = indicators(doc);
    const double screened = tb_total(ind, TB_SCREEN_RX());
    const double presum = tb_total(ind, TB_PRESUM_RX());
    const double labtest = tb_total(ind, TB_LABTEST_RX());
    const double testpos = tb_total(ind, TB_TESTPOS_RX());
    const double treat = tb_total(ind, TB_TREAT_RX());
    const MonthEntries by_month = month_entries(trend, doc);
    const FacilityMap deaths_fac = month_by_month(ind, by_month, tb_deaths);
    const double deaths = sum(deaths_fac);
    const bool deaths_past = deaths_past_recorded_reach(doc, by_month, deaths_fac);
    const double pop = period_target(dpop, TB_POPULATION_BAND, 12);

    if (screened == 0 && treat == 0)
        return {T("_No tuberculosis programme data reported in DHIS2 for this period._",
                  "_Aucune donnée du programme tuberculose rapportée dans DHIS2 pour cette période._")};

    Lines out;
    TbCascade cascade{screened,
                            presum,
                            labtest,
                            testpos,
                            treat,
                            pair_over(declared_pair("tb_lab_positive"), Entries(ind)),
                            lines_doubtful(doc, TB_SCREEN_RX()),
                            lines_doubtful(doc, TB_PRESUM_RX()),
                            lines_doubtful(doc, TB_LABTEST_RX()),
                            lines_doubtful(doc, TB_TESTPOS_RX()),
                            lines_doubtful(doc, TB_TREAT_RX())};
    const std::vector<NamedLine> steps_lines = {
        {&TB_SCREEN_RX(), "persons screened for TB", "personnes chez qui la TB a été recherchée"},
        {&TB_PRESUM_RX(), "presumptive TB cases", "cas présumés de TB"},
        {&TB_LABTEST_RX(), "presumptive cases tested at the laboratory", "cas présumés testés au laboratoire"},
        {&TB_TESTPOS_RX(), "presumptive cases tested positive", "cas présumés testés positifs"},
        {&TB_TREAT_RX(), "TB patients put on treatment", "patients TB mis sous traitement"},
    };
    bool* const held[] = {&cascade.screened_held, &cascade.presum_held, &cascade.labtest_held, &cascade.testpos_held,
                          &cascade.treat_held};
    for (std::size_t i = 0; i < steps_lines.size(); ++i)
        *held[i] = absent_lines(ind, {steps_lines[i]}).empty();
    // A step's cell left blank in a month its facility sent the form counts
    // as nothing in that step: named under the paragraph.
    std::vector<DoseLine> step_cells;
    for (const NamedLine& step : steps_lines) step_cells.push_back({T(std::string(step.en), std::string(step.fr)), step.rx});
    const BlankCells blank = counted_cells_left_blank(trend, Entries(ind), step_cells);
    // Each step is a total over the facilities that report its line: the
    // facility-months no form came in, or whose form came without the line,
    // count as nothing, named under the paragraph; a step most of whose
    // facility-months are missing is to validate.
    std::vector<CountGaps> step_gaps;
    for (const DoseLine& step : step_cells) step_gaps.push_back(count_gaps(trend, {step.rx}, step.name, blank));
    bool* const doubt[] = {&cascade.screened_doubt, &cascade.presum_doubt, &cascade.labtest_doubt,
                           &cascade.testpos_doubt, &cascade.treat_doubt};
    for (std::size_t i = 0; i < step_gaps.size(); ++i) *doubt[i] = *doubt[i] || step_gaps[i].mostly;
    const bool treat_to_validate = tb_treat_doubtful(doc, treat) || step_gaps[4].mostly;
    // Against a population that lacks areas whose facilities are counted,
    // the notification rate is to validate, the areas named under it.
    const std::vector<std::string> gap = population_gap(dpop);
    out.push_back(tb_cascade_paragraph(cascade, pop, months, plabel, treat_to_validate, !gap.empty()));
    {
        std::vector<const CountGaps*> printed;
        for (std::size_t i = 0; i < step_gaps.size(); ++i)
            if (*held[i]) printed.push_back(&step_gaps[i]);
        const Lines notes = counts_gaps_notes(printed);
        out.insert(out.end(), notes.begin(), notes.end());
    }
    if (const std::string note = blank_table_note(blank, blank_facilities(blank)); !note.empty())
        out.insert(out.end(), {"", note});

    charts::Items casc;
    // A step below zero has no bar; the caption names it, and a step to
    // validate, beside the chart.
    std::string marked;
    std::vector<std::string> bars_marked;  // the bars drawn, to validate
    std::size_t asked = 0;  // the steps with a count, drawn or not
    const std::pair<double, std::pair<const char*, const char*>> steps[] = {
        {screened, {"Screened", "Recherchés"}},
        {presum, {"Presumptive", "Présumés"}},
        {labtest, {"Lab tested", "Testés labo"}},
        {testpos, {"Tested positive", "Testés positifs"}},
        {treat, {"On treatment", "Sous traitement"}},
    };
    // A step counted from lines that hold what cannot be is drawn as
    // computed and marked.
    const bool step_doubt[] = {cascade.screened_doubt, cascade.presum_doubt, cascade.labtest_doubt,
                               cascade.testpos_doubt, cascade.treat_doubt};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& [value, label] = steps[i];
        if (value == 0) continue;
        ++asked;
        const std::string name = T(label.first, label.second);
        const bool over = i == 3 && tb_positives_over_tested(cascade);
        const bool doubtful = step_doubt[i] && !tb_below_zero(value);
        if (tb_below_zero(value) || over || doubtful)
            marked += (marked.empty() ? "" : ", ") + name + " (" + fmt(value) + ")";
        if (!tb_below_zero(value)) casc.emplace_back(name, value);
        if (over || doubtful) bars_marked.push_back(name);
    }
    // A cascade of three steps or more is drawn with the bars it has.
    if (asked >= 3 && !casc.empty()) {
        const std::string mark = marked.empty() ? "" : T(" — figure to validate: ", " — chiffre à valider : ") + marked;
        add_figure(figs, out,
                   T("Tuberculosis screening-to-treatment cascade, " + plabel,
                     "Cascade dépistage-traitement de la tuberculose, " + plabel) +
                       mark,
                   [&](const fs::path& png) {
                       return charts::top_causes(
                           casc, T("Tuberculosis cascade, " + plabel, "Cascade de la tuberculose, " + plabel), png,
                           bars_marked);
                   });
    }
    // More presumptive cases than persons screened, or more laboratory
    // tests than presumptive cases, at a facility or in the sums: each
    // pair's note names where, as the other pairs' notes do.
    for (const std::string_view id : {"tb_presumptive", "tb_lab_tested"}) {
        const DeclaredPair& pair = declared_pair(id);
        if (const std::string note = pair_note(pair, pair_over(pair, Entries(ind))); !note.empty())
            out.insert(out.end(), {"", note});
    }
    if (testpos > 0 && testpos > labtest) {
        out.push_back("");
        out.push_back(figure_to_validate(
            T("more presumptive cases tested positive (" + fmt(testpos) + ") than tested at the laboratory (" +
                  fmt(labtest) + ")",
              "plus de cas présumés testés positifs (" + fmt(testpos) + ") que de cas testés au laboratoire (" +
                  fmt(labtest) + ")")));
    } else if (tb_positives_over_tested(cascade)) {
        out.push_back("");
        out.push_back(pair_note(declared_pair("tb_lab_positive"), cascade.positives_over));
    }
    // The steps whose line no facility holds are missing, not zero.
    if (const std::string absent = absent_lines_note(absent_lines(ind, steps_lines), plabel); !absent.empty())
        out.insert(out.end(), {"", absent});
    if (!gap.empty() && pop != 0 && treat != 0) {
        out.push_back("");
        out.push_back(figure_to_validate(T("the notification rate, counted against ",
                                           "le taux de notification, rapporté à ") +
                                         population_gap_reason(gap)));
    }

    if (const auto year_now = tb_label_year(plabel); year_now && pop != 0) {
        const std::string dfile = district_file(doc.value("orgunit", ""));
        const std::string from = first_month_of(doc.value("period", ""));
        const auto hist = tb_yearly_rates(dfile, *year_now, dpop, from);
        if (hist.size() >= 3) tb_trend(hist, trend, from, figs, out);
    }

    tb_hiv_paragraph(doc, trend, treat, treat_to_validate, deaths, deaths_past,
                     deaths_past ? deaths_doubt_reason(doc, by_month, deaths_fac) : std::string(),
                     figure_cells_left_blank(trend, tb_deaths_lines(), own_line_name), out);
    tb_cohort(dname, plabel, out);
    return out;
}

}  // namespace corvane::legacy::halvern::report
