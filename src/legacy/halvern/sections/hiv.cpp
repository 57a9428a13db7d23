// Section 9 (HIV/AIDS): the testing cascade of the period with its
// incoherence callouts, the active file of people on ARV treatment month by
// month, and the mother-to-child transmission cascade from ANC1 to the
// infants' PCR test.
#include <algorithm>
#include <set>
#include <tuple>

#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;
using i18n::T;

namespace {

// The testing paragraph: tests and results, new positives with their
// treatment tail, and the ART initiations far above the new positives.
// `results_tag` and `positivity_tag` mark a share that counts a facility
// past its whole (validate_tag); `doubt` the counts whose lines hold what
// cannot be, which are marked, and so is what is drawn from them.
struct HivDoubts {
    bool tested = false, results = false, newpos = false, newtreat = false, onart = false;
    // The share of new positives put on treatment counts a treatment cell
    // left blank beside a facility's new positives.
    bool treat_share = false;
};

// The counts a paragraph prints with what each counts as nothing (the
// facility-months not received, the cells left blank): a reading drawn from
// counts names theirs beside it (`beside`), and the notes under the
// paragraph name the others'.
struct Named {
    std::set<const CountGaps*> beside_figures;
    std::string beside(const std::vector<const CountGaps*>& counts, bool within = false) {
        beside_figures.insert(counts.begin(), counts.end());
        return judged_gaps(counts, within);
    }
    // The notes for `printed` but those named beside a figure.
    Lines notes(const std::vector<const CountGaps*>& printed) const {
        std::vector<const CountGaps*> rest;
        for (const CountGaps* c : printed)
            if (!beside_figures.contains(c)) rest.push_back(c);
        return counts_gaps_notes(rest);
    }
};

struct HivGaps {
    CountGaps tested, results, newpos, newtreat, onart;
};

// Whether the paragraph prints the persons initiated on ARV: where they are
// marked, or well above the new positives (the reading drawn from them).
bool onart_printed(double onart, double newpos, const HivDoubts& doubt) {
    return onart != 0 && (doubt.onart || doubt.newpos || onart > 1.5 * newpos);
}

std::string hiv_testing_paragraph(double tested, double results, double newpos, double newtreat, double onart,
                                  const std::string& plabel, std::string results_tag, std::string positivity_tag,
                                  const HivDoubts& doubt, const HivGaps& gaps, Named& named) {
    const std::string tested_t = validate_tag(doubt.tested), newpos_t = validate_tag(doubt.newpos),
                      newtreat_t = validate_tag(doubt.newtreat), onart_t = validate_tag(doubt.onart);
    if (results_tag.empty() && (doubt.results || doubt.tested)) results_tag = validate_tag(true);
    if (positivity_tag.empty() && (doubt.newpos || doubt.tested)) positivity_tag = validate_tag(true);
    const std::string treat_t = validate_tag(doubt.newtreat || doubt.newpos || doubt.treat_share);
    std::vector<std::string> s;
    s.push_back(
        T("A total of **" + fmt(tested) + "**" + tested_t + " HIV tests were conducted in the district during " + plabel +
              (results != 0 ? ", and " + pct(results, tested) + results_tag + " of tested persons collected their results."
                            : "."),
          "Au total, **" + fmt(tested) + "**" + tested_t + " tests VIH ont été réalisés dans le district durant " + plabel +
              (results != 0 ? ", et " + pct(results, tested) + results_tag +
                                  " des personnes testées ont retiré leurs résultats."
                            : ".")));
    if (newpos != 0) {
        std::string en = "**" + fmt(newpos) + "**" + newpos_t + " persons were newly tested positive, a positivity rate of **" +
                         pct(newpos, tested) + "**" + positivity_tag;
        std::string fr = "**" + fmt(newpos) + "**" + newpos_t + " " +
                         std::string(i18n::agree(newpos, "personne a été nouvellement testée positive",
                                                 "personnes ont été nouvellement testées positives")) +
                         ", soit un taux de positivité de **" +
                         pct(newpos, tested) + "**" + positivity_tag;
        if (newtreat != 0 && !treat_t.empty()) {
            en += ", and **" + fmt(newtreat) + "**" + newtreat_t + " were put on treatment (" + pct(newtreat, newpos) +
                  treat_t + ").";
            fr += ", et **" + fmt(newtreat) + "**" + newtreat_t + " ont été mises sous traitement (" +
                  pct(newtreat, newpos) + treat_t + ").";
        } else if (newtreat > newpos) {
            const std::string lacking = named.beside({&gaps.newtreat, &gaps.newpos}, true);
            en += ", and **" + fmt(newtreat) + "** were put on treatment (" + pct(newtreat, newpos) + lacking +
                  " — above 100% because people diagnosed earlier or referred in also start treatment).";
            fr += ", et **" + fmt(newtreat) + "** ont été mises sous traitement (" + pct(newtreat, newpos) + lacking +
                  " — au-dessus de 100 % car des personnes diagnostiquées antérieurement ou référées débutent aussi le "
                  "traitement).";
        } else if (newtreat != 0) {
            en += ", and **" + fmt(newtreat) + "** of them (" + pct(newtreat, newpos) + ") were put on treatment.";
            fr += ", et **" + fmt(newtreat) + "** d'entre elles (" + pct(newtreat, newpos) +
                  ") ont été mises sous traitement.";
        } else {
            en += ".";
            fr += ".";
        }
        s.push_back(T(en, fr));
        if (onart != 0 && (doubt.onart || doubt.newpos))
            s.push_back(T("**" + fmt(onart) + "**" + onart_t + " persons in total were initiated on ARV.",
                          "**" + fmt(onart) + "**" + onart_t + " personnes au total ont été mises sous ARV."));
        else if (onart != 0 && onart > 1.5 * newpos) {
            const std::string lacking = named.beside({&gaps.onart, &gaps.newpos});
            s.push_back(T("However, **" + fmt(onart) + "** persons in total were initiated on ARV" + lacking +
                              " — well above the number of new positives, "
                              "which points to transfers-in or documentation incoherence that should be reconciled.",
                          "Toutefois, **" + fmt(onart) + "** personnes au total ont été mises sous ARV" + lacking +
                              " — bien au-dessus du nombre de nouveaux "
                              "positifs, ce qui évoque des transferts entrants ou une incohérence de documentation à "
                              "réconcilier."));
        }
    }
    return paragraph(s);
}

// The active file of the latest month whose document records it (a
// recorded 0 included: a month without anyone on file is its figure, as the
// regional report takes it): its sentence, then the whole series' chart
// when one draws. Nothing for a single month, nor when no month records
// anyone on file.
void hiv_active_file(Trend& trend, Figures& figs, const std::string& plabel, Lines& out) {
    if (trend.months().empty()) return;
    const Series series = trend.series_rx(HIV_FILEACTIVE_RX());
    if (std::none_of(series.values.begin(), series.values.end(), [](double v) { return v != 0; })) return;
    // The series holds one value per month that has a document.
    std::vector<const Json*> docs;
    for (const std::string& month : trend.months())
        if (const Json* doc = trend.doc(month)) docs.push_back(doc);
    std::size_t last = docs.size();
    while (last-- > 0) {
        const Entries entries(indicators(*docs[last]));
        if (std::any_of(entries.begin(), entries.end(), [](const Json* entry) {
                return HIV_FILEACTIVE_RX().contains(entry->at("element").get_ref<const std::string&>());
            }))
            break;
    }
    if (last >= series.values.size()) return;
    const double lastv = series.values[last];
    const std::string& lastm = series.labels[last];
    // The facilities on file earlier in the period that did not report in
    // the month the figure is taken at: not in it, named beside it.
    MonthDocs latest_first;
    for (const std::string& month : trend.months())
        if (const Json* doc = trend.doc(month); doc && doc->contains("indicators"))
            latest_first.emplace(latest_first.begin(), month, doc);
    const ActiveFileLeftOut left_out = active_file_left_out(latest_first);
    const std::vector<MissingFacility>& missing = left_out.missing;
    const std::string& as_of = left_out.as_of;
    const std::string year = plabel.size() >= 4 ? plabel.substr(plabel.size() - 4) : plabel;
    out.push_back(T("The district's active file stands at **" + fmt(lastv) +
                        "** people living with HIV on ARV treatment as of " + lastm + " " + year + ".",
                    "La file active du district s'élève à **" + fmt(lastv) +
                        "** personnes vivant avec le VIH sous traitement ARV en date " + i18n::elide("de", month_in_text(lastm)) + " " + year +
                        "."));
    if (const std::string note = missing_note(missing, as_of, "patients", "patients"); !note.empty())
        out.push_back(note);
    add_figure(figs, out,
               T("Evolution of the active HIV file, " + plabel, "Évolution de la file active VIH, " + plabel) +
                   missing_caption(missing, as_of),
               [&](const fs::path& png) {
                   return charts::trend_line(series.labels, series.values,
                                             T("Active HIV file by month", "File active VIH par mois"), png,
                                             "patients");
               });
}

// The mother-to-child transmission block: silent unless ANC1 and one of the
// known positives, ART initiations or exposed births are reported.
// A figure counted from lines that hold what cannot be is marked, its
// judgement drawn no more.
void hiv_pmtct(const Json& doc, Figures& figs, Trend& trend, const std::string& plabel, Lines& out) {
    const Json& rows = indicators(doc);
    const double anc1 = rows_total(rows, ANC1_RX());
    const double knownpos = rows_total_all(rows, PMTCT_KNOWNPOS_RX());
    const double initart = rows_total_all(rows, PMTCT_INIT_RX());
    const double already = rows_total_all(rows, PMTCT_ALREADY_RX());
    const double hivdeliv = rows_total_all(rows, PMTCT_DELIV_RX());
    const double born = rows_total_all(rows, PMTCT_BORN_RX());
    const double nvp = rows_total_all(rows, PMTCT_NVP_RX());
    const double pcr = rows_total_all(rows, PMTCT_PCR_RX());
    if (anc1 == 0 || (knownpos == 0 && initart == 0 && born == 0)) return;
    // What each count counts as nothing; one most of whose facility-months
    // are missing is marked as a count whose lines cannot be is.
    const CountGaps knownpos_c = count_gaps(trend, PMTCT_KNOWNPOS_RX(), T("known HIV-positive", "déjà connues VIH+")),
                    already_c = count_gaps(trend, PMTCT_ALREADY_RX(), T("already on ART", "déjà sous TARV")),
                    init_c = count_gaps(trend, PMTCT_INIT_RX(), T("initiated on ART", "TARV initié")),
                    deliv_c = count_gaps(trend, PMTCT_DELIV_RX(), T("HIV-positive deliveries", "accouchements VIH+")),
                    born_c = count_gaps(trend, PMTCT_BORN_RX(), T("exposed infants", "enfants exposés")),
                    nvp_c = count_gaps(trend, PMTCT_NVP_RX(), T("NVP prophylaxis", "prophylaxie NVP")),
                    pcr_c = count_gaps(trend, PMTCT_PCR_RX(), T("PCR-tested infants", "enfants testés par PCR"));
    const auto tag = [&](const base::Regex& rx, const CountGaps* c = nullptr) {
        return validate_tag(lines_doubtful(doc, rx) || (c && c->mostly));
    };
    const std::string anc1_t = tag(ANC1_RX()), knownpos_t = tag(PMTCT_KNOWNPOS_RX(), &knownpos_c),
                      init_t = tag(PMTCT_INIT_RX(), &init_c), already_t = tag(PMTCT_ALREADY_RX(), &already_c),
                      deliv_t = tag(PMTCT_DELIV_RX(), &deliv_c), born_t = tag(PMTCT_BORN_RX(), &born_c),
                      nvp_t = tag(PMTCT_NVP_RX(), &nvp_c), pcr_t = tag(PMTCT_PCR_RX(), &pcr_c);
    Named named;
    std::vector<const CountGaps*> printed{&knownpos_c, &already_c, &init_c};

    std::vector<std::string> s;
    s.push_back(T("For PMTCT, of the **" + fmt(anc1) + "**" + anc1_t + " women received at ANC1, " + fmt(knownpos) +
                      knownpos_t + " were already known HIV-positive, " + fmt(already) + already_t +
                      " were already on ART and **" + fmt(initart) + "**" + init_t + " newly initiated ART on site.",
                  "Pour la PTME, sur les **" + fmt(anc1) + "**" + anc1_t + " femmes reçues en CPN1, " + fmt(knownpos) +
                      knownpos_t + " étaient déjà connues VIH+, " + fmt(already) + already_t +
                      " étaient déjà sous TARV et **" + fmt(initart) + "**" + init_t + " ont initié le TARV sur site."));
    if (hivdeliv != 0 || born != 0) {
        printed.insert(printed.end(), {&deliv_c, &born_c, &nvp_c});
        const bool beyond = nvp_t.empty() && born_t.empty() && nvp > born;
        const std::string lacking = beyond ? named.beside({&nvp_c, &born_c}) : std::string();
        s.push_back(T("**" + fmt(hivdeliv) + "**" + deliv_t + " HIV-positive women delivered in facility and " +
                          fmt(born) + born_t + " exposed infants were born, of whom **" + fmt(nvp) + "**" + nvp_t +
                          " started ARV prophylaxis (NVP)" + lacking +
                          (beyond ? " — more than facility births, consistent with out-of-facility deliveries "
                                    "returning within 72h."
                                  : "."),
                      "**" + fmt(hivdeliv) + "**" + deliv_t + " femmes VIH+ ont accouché en formation et " +
                          fmt(born) + born_t + " enfants exposés sont nés, dont **" + fmt(nvp) + "**" + nvp_t +
                          " ont débuté la prophylaxie ARV (NVP)" + lacking +
                          (beyond ? " — plus que les naissances en formation, cohérent avec des accouchements hors "
                                    "formation revenant sous 72h."
                                  : ".")));
    }
    if (born != 0 && pcr != 0) {
        const double pcr_p = 100.0 * pcr / born;
        // More infants tested than were born exposed is no share at all:
        // the share is to validate and no judgement is drawn from it.
        // So is one that counts a PCR cell left blank beside a facility's
        // exposed infants.
        const bool doubt = !pcr_t.empty() || !born_t.empty() || pcr_p > 100 || part_blank_beside_whole(pcr_c, born_c);
        const bool weak = pcr_p < 80;
        if (doubt)
            s.push_back(T("**" + fmt(pcr) + "**" + pcr_t + " exposed infants (" + i18n::fpct(pcr_p, 0) +
                              validate_tag(true) + ") were PCR-tested at 6–8 weeks.",
                          "**" + fmt(pcr) + "**" + pcr_t + " enfants exposés (" + i18n::fpct(pcr_p, 0) +
                              validate_tag(true) + ") ont été testés par PCR à 6–8 semaines."));
        else {
            // "Only" says the share falls short: it stands before a weak one
            // alone, not before one on track.
            const std::string lacking = named.beside({&pcr_c, &born_c}, true);
            s.push_back(T(std::string(weak ? "Only **" : "**") + fmt(pcr) + "** exposed infants (" +
                              i18n::fpct(pcr_p, 0) + lacking + ") were PCR-tested at 6–8 weeks — early infant diagnosis " +
                              (weak ? "must be strengthened." : "is on track."),
                          std::string(weak ? "Seuls **" : "**") + fmt(pcr) + "** enfants exposés (" +
                              i18n::fpct(pcr_p, 0) + lacking +
                              ") ont été testés par PCR à 6–8 semaines — le diagnostic précoce du nourrisson " +
                              (weak ? "doit être renforcé." : "est sur la bonne voie.")));
        }
        printed.push_back(&pcr_c);
    }
    out.push_back(paragraph(s));
    const Lines notes = named.notes(printed);
    out.insert(out.end(), notes.begin(), notes.end());

    const std::tuple<std::string, double, bool> candidates[] = {
        {T("ANC1", "CPN1"), anc1, !anc1_t.empty()},
        // The bars are the sentence's figures: known positives and women
        // already on ART are two lines of the form, shown apart. They count
        // different women (those known positive at entry and not yet on ART,
        // those already on it: the two together are the known positives),
        // so neither is a part of the other and no pair joins them.
        {T("Known HIV+", "VIH+ connues"), knownpos, !knownpos_t.empty()},
        {T("Already on ART", "Déjà sous TARV"), already, !already_t.empty()},
        {T("Initiated ART", "TARV initié"), initart, !init_t.empty()},
        {T("HIV+ deliveries", "Accouchements VIH+"), hivdeliv, !deliv_t.empty()},
        {T("Exposed infants", "Enfants exposés"), born, !born_t.empty()},
        {T("NVP prophylaxis", "Prophylaxie NVP"), nvp, !nvp_t.empty()},
        {T("PCR 6-8 wk", "PCR 6-8 sem"), pcr, !pcr_t.empty()},
    };
    charts::Items pm;
    std::vector<std::string> marked;
    for (const auto& [label, value, doubt] : candidates)
        if (value != 0) {
            pm.emplace_back(label, value);
            if (doubt) marked.push_back(label);
        }
    if (pm.size() < 4) return;
    add_figure(figs, out,
               T("PMTCT cascade — mother and exposed infant, " + plabel,
                 "Cascade PTME — mère et enfant exposé, " + plabel) +
                   caption_to_validate(marked),
               [&](const fs::path& png) {
                   return charts::top_causes(pm, T("PMTCT cascade, " + plabel, "Cascade PTME, " + plabel), png, marked);
               });
}

}  // namespace

Lines hiv_section(const Json& doc, const Json&, int, Figures& figs, Trend& trend, const PrevDoc&,
                  const std::string& plabel, const std::string&) {
    const Json& rows = indicators(doc);
    const double tested = rows_total_all(rows, HIV_TESTED_RX());
    const double results = rows_total_all(rows, HIV_RESULTS_RX());
    const double newpos = rows_total_all(rows, HIV_NEWPOS_RX());
    const double newtreat = rows_total_all(rows, HIV_NEWTREAT_RX());
    const double onart = rows_total_all(rows, HIV_ONART_RX());
    if (tested == 0)
        return {T("_No HIV programme data reported in DHIS2 for this period._",
                  "_Aucune donnée du programme VIH rapportée dans DHIS2 pour cette période._")};

    const Entries entries(rows);
    const DeclaredPair& results_pair = declared_pair("hiv_results");
    const DeclaredPair& positive_pair = declared_pair("hiv_positive");
    const PairOver results_over = pair_over(results_pair, entries);
    const PairOver positive_over = pair_over(positive_pair, entries);
    const auto doubtful = [&](const base::Regex& rx) { return lines_doubtful(doc, rx); };
    // Each count is a total over the facilities that report its lines: the
    // months they sent none and the cells they left blank count as nothing,
    // and are named; one most of whose facility-months are missing is to
    // validate, nothing drawn from it.
    const HivGaps gaps{count_gaps(trend, HIV_TESTED_RX(), T("persons tested", "personnes testées")),
                       count_gaps(trend, HIV_RESULTS_RX(), T("results collected", "résultats retirés")),
                       count_gaps(trend, HIV_NEWPOS_RX(), T("new positives", "nouveaux positifs")),
                       count_gaps(trend, HIV_NEWTREAT_RX(), T("new positives put on treatment", "nouveaux positifs mis sous traitement")),
                       count_gaps(trend, HIV_ONART_RX(), T("persons initiated on ARV", "personnes mises sous ARV"))};
    const HivDoubts doubt{doubtful(HIV_TESTED_RX()) || gaps.tested.mostly,
                          doubtful(HIV_RESULTS_RX()) || gaps.results.mostly,
                          doubtful(HIV_NEWPOS_RX()) || gaps.newpos.mostly,
                          doubtful(HIV_NEWTREAT_RX()) || gaps.newtreat.mostly,
                          doubtful(HIV_ONART_RX()) || gaps.onart.mostly,
                          part_blank_beside_whole(gaps.newtreat, gaps.newpos)};
    // A share whose part counts a cell left blank beside a facility's whole
    // is to validate: its cells are named under the paragraph.
    const bool results_blank = part_blank_beside_whole(gaps.results, gaps.tested);
    const bool positive_blank = part_blank_beside_whole(gaps.newpos, gaps.tested);
    Named named;
    Lines out{hiv_testing_paragraph(tested, results, newpos, newtreat, onart, plabel,
                                    validate_tag(results != 0 && (results_over.any() || results_blank)),
                                    validate_tag(newpos != 0 && (positive_over.any() || positive_blank)), doubt, gaps,
                                    named)};
    {
        std::vector<const CountGaps*> printed{&gaps.tested};
        if (results != 0) printed.push_back(&gaps.results);
        if (newpos != 0) {
            printed.push_back(&gaps.newpos);
            if (newtreat != 0) printed.push_back(&gaps.newtreat);
            // The initiations are printed only where they are marked or
            // read against the new positives: a note names no cell of a
            // figure the paragraph leaves out.
            if (onart_printed(onart, newpos, doubt)) printed.push_back(&gaps.onart);
        }
        const Lines notes = named.notes(printed);
        out.insert(out.end(), notes.begin(), notes.end());
    }
    std::vector<std::string> past;
    if (results != 0) past.push_back(pair_reason(results_pair, results_over));
    if (newpos != 0) past.push_back(pair_reason(positive_pair, positive_over));
    std::erase(past, std::string());
    if (!past.empty()) out.insert(out.end(), {"", figure_to_validate(reasons_text(past)), ""});

    charts::Items casc{{T("Tested", "Testés"), tested}};
    std::vector<std::string> marked;
    if (doubt.tested) marked.push_back(casc.back().first);
    const auto bar = [&](const std::string& label, double value, bool to_validate) {
        if (value == 0) return;
        casc.emplace_back(label, value);
        if (to_validate) marked.push_back(label);
    };
    bar(T("Collected results", "Résultats retirés"), results, doubt.results || results_over.any() || results_blank);
    bar(T("Newly positive", "Nouveaux positifs"), newpos, doubt.newpos || positive_over.any() || positive_blank);
    bar(T("Put on treatment", "Mis sous traitement"), newtreat, doubt.newtreat);
    add_figure(figs, out,
               T("HIV testing cascade — tested, results collected, positives, on treatment, " + plabel,
                 "Cascade de dépistage VIH — testés, résultats retirés, positifs, sous traitement, " + plabel) +
                   caption_to_validate(marked),
               [&](const fs::path& png) {
                   return charts::top_causes(casc,
                                             T("HIV testing and treatment cascade, " + plabel,
                                               "Cascade de dépistage et de traitement du VIH, " + plabel),
                                             png, marked);
               });

    hiv_active_file(trend, figs, plabel, out);
    hiv_pmtct(doc, figs, trend, plabel, out);
    return out;
}

}  // namespace corvane::legacy::halvern::report
