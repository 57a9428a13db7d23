// Sections 3 (antenatal care) and 4 (assisted deliveries): counts of the
// period per facility, their shares of the expected pregnancies or of the
// facility live births, and the figures that carry them.
#include <algorithm>
#include <cmath>
#include <set>

#include "base/markdown_safe.hpp"
#include "base/regex.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/sections/section_builders.hpp"
#include "legacy/halvern/toolkit/builder_support.hpp"
#include "legacy/halvern/toolkit/death_causes.hpp"
#include "legacy/halvern/toolkit/part_whole.hpp"
#include "legacy/halvern/toolkit/months_missing.hpp"
#include "legacy/halvern/toolkit/to_validate.hpp"

namespace corvane::legacy::halvern::report {

namespace fs = std::filesystem;
using i18n::fpct;
using i18n::T;

namespace {

constexpr std::string_view EXPECTED_BAND = "Population_Femmes enceintes attendues";

// The facilities of two maps, each once, in code-point order (UTF-8 bytes
// compare as code points), with their values in each (0 when absent): the
// rows a grouped pair chart is given.
struct PairRows {
    std::vector<std::string> labels;
    std::vector<double> a, b;
};
PairRows pair_rows(const FacilityMap& a, const FacilityMap& b) {
    std::set<std::string> names;
    for (const auto& item : a) names.insert(item.first);
    for (const auto& item : b) names.insert(item.first);
    PairRows rows;
    for (const std::string& name : names) {
        rows.labels.push_back(name);
        rows.a.push_back(value_or_zero(a, name));
        rows.b.push_back(value_or_zero(b, name));
    }
    return rows;
}

bool any_nonzero(const std::vector<double>& values) {
    return std::any_of(values.begin(), values.end(), [](double v) { return v != 0; });
}

std::string safe(std::string_view name) { return base::line_safe(name); }

// ---- section 3

// The change of ANC4 against the previous period, counted on one line in
// both: the line this period counts, or, where the previous period does not
// hold it, the line both hold, named; without one, the sentence says the
// two periods hold different forms' lines and draws no change.
// A count to validate gives its two figures, marked, and no change.
// Where either period lacks facility-months of the line (`trend` reads this
// period's months, `before_period` names the previous one), the change is
// counted over the facilities that sent the line in every month of both,
// the others named; with none such, no change is drawn.
// What ANC4 is set against, and its two totals as they stand.
struct Against {
    std::string what;  // "the previous period", "Q2 2022"
    std::string before, now;
};

// ANC4 against an earlier total whose facility-months `compared` finds
// unlike: the change counted over the facilities that sent the line in
// every month of both periods, the others named; none such, no change.
std::string anc4_like_for_like(const FacilityMap& current_fac, const FacilityMap& previous_fac,
                               const LikeForLike& compared, const std::string& named, const Against& against) {
    const std::string left_out = left_out_text(compared);
    double held_now = 0, held_before = 0;
    for (const std::string& facility : compared.held_by_both) {
        held_now += value_or_zero(current_fac, facility);
        held_before += value_or_zero(previous_fac, facility);
    }
    if (held_before == 0)
        return T(" ANC4 against " + against.what + ": " + against.before + " → " + against.now + named +
                     "; the two totals lack different facility-months (" + left_out + "), so no change is drawn.",
                 " CPN4 par rapport à " + against.what + " : " + against.before + " → " + against.now + named +
                     " ; les deux totaux n'ont pas les mêmes mois de formation manquants (" + left_out +
                     ") : aucune évolution n'est tirée.");
    const double d = 100.0 * (held_now - held_before) / held_before;
    const std::string change = fpct(std::fabs(d));
    return T(" Over the facilities that sent ANC4 in every month of both periods, attendance " +
                 std::string(d >= 0 ? "rose" : "fell") + " by **" + change + "** against " + against.what + " (" +
                 fmt(held_before) + " → " + fmt(held_now) + ")" + named + "; not counted: " + left_out + ".",
             " Sur les formations qui ont envoyé la CPN4 chaque mois des deux périodes, la fréquentation " +
                 std::string(d >= 0 ? "a augmenté" : "a baissé") + " de **" + change + "** par rapport à " +
                 against.what + " (" + fmt(held_before) + " → " + fmt(held_now) + ")" + named +
                 " ; non comptées : " + left_out + ".");
}

std::string anc4_against_previous(const Entries& now, const Entries& before, bool to_validate, Trend& trend,
                                  const std::string& before_period) {
    // Both periods count each facility-month's ANC4 on the form it was sent
    // on, so the two totals are of one figure.
    const std::string named;
    const base::Regex line_rx(ANC4_RX().pattern(), base::Regex::IGNORECASE);
    const FacilityMap current_fac = facility_totals_rx(now, line_rx), previous_fac = facility_totals_rx(before, line_rx);
    const double current = sum(current_fac), previous = sum(previous_fac);
    if (previous == 0) return {};
    if (to_validate)
        return T(" ANC4 against the previous period: " + fmt(previous) + " → " + fmt(current) + validate_tag(true) +
                     named + "; no change is drawn from a figure to validate.",
                 " CPN4 par rapport à la période précédente : " + fmt(previous) + " → " + fmt(current) +
                     validate_tag(true) + named + " ; aucune évolution n'est tirée d'un chiffre à valider.");
    LikeForLike compared;
    if (!before_period.empty()) {
        Trend before_trend = trend.of_period(before_period);
        compared = like_for_like(missing_months(trend, line_rx), missing_months(before_trend, line_rx));
    }
    if (!compared.alike)
        return anc4_like_for_like(current_fac, previous_fac, compared, named,
                                  {T("the previous period", "la période précédente"), fmt(previous), fmt(current)});

    const double d = 100.0 * (current - previous) / previous;
    const std::string change = fpct(std::fabs(d));
    return T(" Attendance at ANC4 " + std::string(d >= 0 ? "rose" : "fell") + " by **" + change +
                 "** against the previous period (" + fmt(previous) + ")" + named + ".",
             " La fréquentation de la CPN4 " + std::string(d >= 0 ? "a augmenté" : "a baissé") + " de **" + change +
                 "** par rapport à la période précédente (" + fmt(previous) + ")" + named + ".");
}

// The ANC4 coverage paragraph, with its multi-year figure when one draws.
void anc4_coverage(const Json& doc, const PrevDoc& prev_doc, const Checked& anc4, double expected, bool population_gap,
                   const Json& dpop, Figures& figs, Trend& trend, Lines& out) {
    const double p4 = 100.0 * *anc4.value / expected;
    const std::string judge = population_gap || anc4.to_validate ? T("a figure to validate", "un chiffre à valider")
                              : p4 < 50      ? T("far below the target", "très en deçà de la cible")
                              : p4 < 80 ? T("below the target", "en deçà de la cible")
                                        : T("close to the target", "proche de la cible");
    // No reading follows a figure to validate.
    const bool judged = !population_gap && !anc4.to_validate;
    std::string para = T("Total ANC4 coverage for the district stands at **" + fpct(p4) + "**, " + judge +
                             (judged ? " — most women begin antenatal care too late to complete four visits." : "."),
                         "La couverture totale en CPN4 du district s'établit à **" + fpct(p4) + "**, " + judge +
                             (judged ? " — la plupart des femmes commencent les soins prénatals trop tard pour "
                                       "effectuer les quatre visites."
                                     : "."));

    // No change is drawn from a count to validate.
    if (prev_doc && !prev_doc->empty())
        para += anc4_against_previous(indicators(doc), indicators(*prev_doc), anc4.to_validate, trend,
                                      prev_doc->value("period", std::string()));

    const std::string orgunit = doc.value("orgunit", "");
    const std::string period = doc.value("period", "");
    // Every year counts each facility-month's ANC4 on the form it was sent
    // on, as this period does.
    const base::Regex line(ANC4_RX().pattern(), base::Regex::IGNORECASE);
    YearsOnAnotherLine other_line{&ANC4_RX(), {}};
    // Each year is read as its own report reads it: a year whose ANC4 that
    // report marks is marked in the series too.
    auto hist = yearly_coverage_rows(district_file(orgunit), line, EXPECTED_BAND, period, 5, &dpop, &other_line,
                                     [](const Json& year_doc, const std::string&) { return lines_doubtful(year_doc, ANC4_RX()); });
    // The first year's total, which the comparison reads, names what it
    // lacks as this period's does: the facility-months no form came in and
    // the ANC4 cells left blank, counted as nothing.
    if (hist.size() >= 3)
        if (const std::optional<std::string> first_period = same_period_in_year(period, hist.front().label))
            if (const std::optional<Json> first_doc = load_period_doc(district_file(orgunit), *first_period);
                first_doc && first_doc->contains("indicators")) {
                Trend first_trend = trend.of_period(*first_period);
                const BlankCells blank =
                    counted_cells_left_blank(first_trend, indicators(*first_doc), {{T("ANC4", "CPN4"), &ANC4_RX()}});
                hist.front().lacking =
                    bracketed(total_gaps_note(without_cells_named(missing_months(first_trend, line), blank), blank));
            }
    // A year counted against a population that lacks areas whose
    // facilities it counts is marked and named, and no course is read;
    // alike a year whose ANC4 its own report marks.
    const bool years_gap = any_population_gap(hist);
    const bool years_doubt = any_year_doubtful(hist);
    if (hist.size() >= 3) {
        std::vector<std::string> labels;
        for (const auto& year : hist) labels.push_back(year.label);
        const std::vector<double> vals = values_of(hist);
        const std::string& first = labels.front();
        const std::string& last = labels.back();
        const std::string from_text = year_figure_text(hist.front(), fpct(vals.front()));
        // Set against this period like for like, the first year names what
        // it lacks among the facilities not counted.
        YearFigure first_alike = hist.front();
        first_alike.lacking.clear();
        const std::string from_alike = year_figure_text(first_alike, fpct(vals.front()));
        const std::string arrow = from_text + " → " + fpct(vals.back()) + validate_tag(anc4.to_validate);
        const std::string to_text = year_figure_text(hist.back(), fpct(vals.back()));
        // The first year's total set against this period's like for like:
        // where the two lack different facility-months, no course is read
        // from their coverages, and the change is counted over the
        // facilities that sent the line in every month of both.
        // A first year some of whose months have no document lacks them at
        // every facility: no count is held by both, and the course is left
        // to the years' own check below, which names it.
        std::optional<std::string> unlike;
        if (!anc4.to_validate && !years_gap && !hist.front().doubtful && !hist.back().doubtful &&
            hist.front().absent.empty())
            if (const std::optional<std::string> first_period = same_period_in_year(period, first))
                if (std::optional<Json> first_doc = load_period_doc(district_file(orgunit), *first_period);
                    first_doc && first_doc->contains("indicators")) {
                    // Read as its own report reads it: each facility-month's
                    // ANC4 on the form it was sent on.
                    keep_months_on_later_form(*first_doc, district_file(orgunit), *first_period);
                    Trend first_trend = trend.of_period(*first_period);
                    const LikeForLike compared =
                        like_for_like(missing_months(trend, line), missing_months(first_trend, line));
                    if (!compared.alike)
                        unlike = T(" The coverage went from " + from_alike + " in " + first + " to " + to_text +
                                       " in " + last + ".",
                                   " La couverture est passée de " + from_alike + " en " + first + " à " + to_text +
                                       " en " + last + ".") +
                                 anc4_like_for_like(facility_totals_rx(indicators(doc), line),
                                                    facility_totals_rx(indicators(*first_doc), line), compared, "",
                                                    {first, fmt(sum(facility_totals_rx(indicators(*first_doc), line))),
                                                     fmt(sum(facility_totals_rx(indicators(doc), line)))});
                }
        // Where the first and the last year are not set against each other
        // like for like, a course read through the years holds only if none
        // of them lacks a facility-month.
        std::vector<std::string> between;
        if (!anc4.to_validate && !years_gap && !years_doubt && !unlike)
            between = years_lacking_months(trend, period, labels, line);
        // "Steadily" only for a fall at every step; otherwise the last year
        // against the first, and the high in between.
        if (anc4.to_validate)
            para += T(" Against " + first + ": " + arrow + ".", " Par rapport à " + first + " : " + arrow + ".");
        else if (unlike)
            para += *unlike;
        else if (years_gap)
            para += T(" The coverage went from " + from_text + " in " + first + " to " + to_text + " in " + last +
                          "; no trend is drawn from years whose population lacks health areas whose facilities are "
                          "counted.",
                      " La couverture est passée de " + from_text + " en " + first + " à " + to_text + " en " + last +
                          " ; aucune tendance n'est tirée d'années dont la population ne compte pas des aires de "
                          "santé dont les formations sont comptées.");
        else if (years_doubt)
            para += T(" The coverage went from " + from_text + " in " + first + " to " + to_text + " in " + last +
                          "; no trend is drawn from a figure to validate.",
                      " La couverture est passée de " + from_text + " en " + first + " à " + to_text + " en " + last +
                          " ; aucune tendance n'est tirée d'un chiffre à valider.");
        else if (!between.empty())
            para += T(" The coverage went from " + from_text + " in " + first + " to " + to_text + " in " + last,
                      " La couverture est passée de " + from_text + " en " + first + " à " + to_text + " en " + last) +
                    years_lacking_text(between);
        else if (course_of(vals) == Course::falling)
            para += T(
                " The coverage of ANC4 has been steadily dropping in the district since " + first + " (" + arrow + ").",
                " La couverture en CPN4 baisse régulièrement dans le district depuis " + first + " (" + arrow + ").");
        else if (vals.back() < vals.front()) {
            const auto high = std::max_element(vals.begin(), vals.end());
            const std::string& high_label = labels[static_cast<std::size_t>(high - vals.begin())];
            const bool rose_first = high != vals.begin();
            const std::string peak_en = rose_first ? ", after a high of " + fpct(*high) + " in " + high_label : "";
            const std::string peak_fr = rose_first ? ", après un pic à " + fpct(*high) + " en " + high_label : "";
            para += T(" Coverage has fallen against " + first + " (" + arrow + ")" + peak_en + ".",
                      " La couverture a baissé par rapport à " + first + " (" + arrow + ")" + peak_fr + ".");
        } else if (vals.back() > vals.front())
            para += T(" Coverage has improved against " + first + " (" + arrow + ").",
                      " La couverture s'est améliorée par rapport à " + first + " (" + arrow + ").");
        if (!years_gap && !years_doubt && !anc4.to_validate && !unlike && between.empty())
            para += target_jump_sentence(hist, "the coverage", "la couverture");
        if (!other_line.labels.empty()) {
            std::string years;
            for (std::size_t i = 0; i < other_line.labels.size(); ++i)
                years += (i == 0 ? "" : i + 1 == other_line.labels.size() ? T(" and ", " et ") : std::string(", ")) +
                         other_line.labels[i];
            const bool one = other_line.labels.size() == 1;
            para += T(" The years compared count this period's ANC4 line; " + years +
                          (one ? ", which holds" : ", which hold") + " ANC4 on another form's line only, " + (one ? "stands" : "stand") +
                          " out of the comparison.",
                      " Les années comparées comptent la ligne de CPN4 de cette période ; " + years +
                          (one ? ", qui ne tient" : ", qui ne tiennent") +
                          " la CPN4 que sur la ligne d'un autre formulaire, " + (one ? "reste" : "restent") +
                          " hors de la comparaison.");
        }
        Lines figure;
        const bool drawn =
            add_figure(figs, figure,
                       T("Coverage of ANC4 — same period compared across years, " + first + " to " + last,
                         "Couverture de la CPN4 — même période comparée entre années, " + first + " à " + last) +
                           years_caption_to_validate(hist),
                       [&](const fs::path& png) {
                           return charts::trend_line(labels, vals,
                                                     T("ANC4 coverage, " + first + "–" + last + " (%)",
                                                       "Couverture CPN4, " + first + "–" + last + " (%)"),
                                                     png, "%");
                       });
        const std::string note = years_gap_note(hist, "the ANC4 coverages", "les couvertures en CPN4");
        if (drawn) {
            out.push_back(para);
            out.push_back(figure.front());
            if (!note.empty()) out.insert(out.end(), {"", note});
            return;
        }
        out.push_back(para);
        if (!note.empty()) out.insert(out.end(), {"", note});
        return;
    }
    out.push_back(para);
}

// The quality paragraph; fills the bars of the performance chart, and
// `marked` with those that are figures to validate.
// A syphilis share that counts a facility past its whole (`syph_to_validate`)
// is marked and judged neither way; so is a share counted from lines that
// hold what cannot be (`to_validate` of its count or of the base). The
// shares are taken of `base`, the women received at ANC1 (`base_first`) or,
// where no ANC1 is sent, of the women received at ANC.
void anc_quality(const Checked& td2, const Checked& syph, bool syph_to_validate, const Checked& hb,
                 const Checked& hepb, const Checked& base, bool base_first, charts::Items& perf,
                 std::vector<std::string>& marked, Lines& out) {
    std::vector<std::string> s;
    const auto doubt_of = [&](const Checked& count) { return count.to_validate || base.to_validate; };
    const auto shown_pct = [&](const Checked& count) {
        return pct(*count.value, *base.value) + validate_tag(doubt_of(count));
    };
    const auto bar = [&](const std::string& label, const Checked& count) {
        perf.emplace_back(label, 100.0 * *count.value / *base.value);
        if (doubt_of(count)) marked.push_back(label);
    };
    if (*td2.value != 0) {
        s.push_back(T("Coverage of the second dose of tetanus–diphtheria vaccine stands at **" + pct(*td2.value, *base.value) +
                          "**" + validate_tag(doubt_of(td2)) +
                          (doubt_of(td2) ? "." : ", suggesting a need for improved follow-up to ensure complete vaccination."),
                      "La couverture de la deuxième dose du vaccin tétanos–diphtérie s'établit à **" +
                          pct(*td2.value, *base.value) + "**" + validate_tag(doubt_of(td2)) +
                          (doubt_of(td2) ? "." : ", ce qui appelle un meilleur suivi pour assurer une vaccination complète.")));
        bar(T("TD2 vaccine", "Vaccin Td2"), td2);
    }
    if (*syph.value != 0) {
        const double sy_p = 100.0 * *syph.value / *base.value;
        const bool doubt = syph_to_validate || doubt_of(syph) || share_cannot_be(sy_p);
        const bool high = !doubt && sy_p >= 80;
        const std::string shown = "**" + fpct(sy_p) + "**" + validate_tag(doubt);
        // The share is of the women received, its tests over them.
        const std::string of_en = base_first ? " of the pregnant women received at ANC1"
                                             : " of the pregnant women received at ANC",
                          of_fr = base_first ? " des femmes enceintes reçues en CPN1"
                                             : " des femmes enceintes reçues en CPN";
        s.push_back(
            T(std::string(high ? "High performance is noted in syphilis testing, with" : "Syphilis testing covered") +
                  " " + shown + of_en + (high ? " tested" : "") +
                  (doubt  ? "."
                   : high ? ", indicating effective screening practices."
                          : " — screening needs strengthening."),
              std::string(high ? "Une bonne performance est notée pour le test de syphilis, avec"
                               : "Le test de syphilis a couvert") +
                  " " + shown + of_fr + (high ? " testées" : "") +
                  (doubt  ? "."
                   : high ? ", signe de pratiques de dépistage efficaces."
                          : " — le dépistage doit être renforcé.")));
        perf.emplace_back(T("Syphilis testing", "Test de syphilis"), sy_p);
        if (doubt) marked.push_back(T("Syphilis testing", "Test de syphilis"));
    }
    if (*hb.value != 0) {
        const double hb_p = 100.0 * *hb.value / *base.value;
        if (doubt_of(hb))
            s.push_back(T("**" + shown_pct(hb) + "** of women had their haemoglobin level measured at ANC 1–2.",
                          "**" + shown_pct(hb) + "** des femmes ont eu leur taux d'hémoglobine mesuré en CPN 1–2."));
        else if (hb_p > 100)
            s.push_back(T("**" + pct(*hb.value, *base.value) +
                              "** of women had their haemoglobin level measured at ANC 1–2 — above 100% because tests "
                              "done at both contacts are counted against women received at ANC1.",
                          "**" + pct(*hb.value, *base.value) +
                              "** des femmes ont eu leur taux d'hémoglobine mesuré en CPN 1–2 — au-dessus de 100 % car "
                              "les tests des deux contacts sont rapportés aux femmes reçues en CPN1."));
        else
            s.push_back(T("**" + pct(*hb.value, *base.value) +
                              "** of women had their haemoglobin level measured at ANC 1–2, reflecting " +
                              (hb_p >= 80 ? "strong" : "insufficient") + " monitoring of maternal health.",
                          "**" + pct(*hb.value, *base.value) +
                              "** des femmes ont eu leur taux d'hémoglobine mesuré en CPN 1–2, reflétant un suivi " +
                              (hb_p >= 80 ? "solide" : "insuffisant") + " de la santé maternelle."));
        bar(T("Haemoglobin measured", "Hémoglobine mesurée"), hb);
    }
    if (*hepb.value != 0) {
        const double rate = 100.0 * *hepb.value / *base.value;
        if (doubt_of(hepb))
            s.push_back(T("**" + shown_pct(hepb) + "** of pregnant women were screened for hepatitis B.",
                          "**" + shown_pct(hepb) + "** des femmes enceintes ont été dépistées pour l'hépatite B."));
        else
            s.push_back(T("**" + pct(*hepb.value, *base.value) +
                              "** of pregnant women were screened for hepatitis B, displaying " +
                              (rate >= 80 ? "good" : "weak") + " preventive care.",
                          "**" + pct(*hepb.value, *base.value) +
                              "** des femmes enceintes ont été dépistées pour l'hépatite B, témoignant d'une prévention " +
                              (rate >= 80 ? "satisfaisante" : "faible") + "."));
        bar(T("Hepatitis B screening", "Dépistage hépatite B"), hepb);
    }
    if (!s.empty()) out.push_back(paragraph(s));
}

// ---- section 4

// The first sentence: the district's deliveries, the facility that did most,
// the runner-up and the one that did least.
// A facility whose count cannot be is not ranked; the sentence names it.
// Each facility it names carries the months its count lacks (`gaps`).
std::string deliveries_sentence(const Checked& deliv, const std::vector<std::pair<std::string, double>>& ranked,
                                const std::vector<std::string>& unranked, const std::string& plabel,
                                const MissingMonths& gaps) {
    const std::string total = "**" + fmt(*deliv.value) + "**" + validate_tag(deliv);
    if (ranked.empty())
        return T("A total of " + total + " deliveries were conducted in the district during " + plabel + "." +
                     not_ranked_sentence(unranked),
                 "Au total, " + total + " accouchements ont été réalisés dans le district durant " + plabel + "." +
                     not_ranked_sentence(unranked));
    // The facilities in runs of one count, highest first: a tie is named
    // whole, wherever it falls.
    std::vector<std::vector<std::string>> runs;
    std::vector<double> counts;
    for (const auto& [name, v] : ranked) {
        if (counts.empty() || v != counts.back()) {
            runs.emplace_back();
            counts.push_back(v);
        }
        runs.back().push_back(name);
    }
    const auto at = [&](std::size_t k, std::string_view mark) {
        return tied_places(runs[k], fmt(counts[k]), mark, [&](const std::string& name) { return missing_note(gaps, name); });
    };
    std::string en = "A total of " + total + " deliveries were conducted in the district during " + plabel +
                     ", with the highest number done in " + at(0, "**");
    std::string fr = "Au total, " + total + " accouchements ont été réalisés dans le district durant " +
                     plabel + ", le nombre le plus élevé à " + at(0, "**");
    if (runs.size() > 1) {
        en += ", followed by " + at(1, "");
        fr += ", suivi " + i18n::elide("de", at(1, ""));
    }
    if (runs.size() > 2) {
        en += ", and the lowest in " + at(runs.size() - 1, "");
        fr += ", et le plus faible à " + at(runs.size() - 1, "");
    }
    return T(en, fr) + "." + not_ranked_sentence(unranked);
}

// A ratio `to_validate` (its deaths or its live births counted from what
// cannot be, or over a whole a declared pair doubts) is marked, and no
// reading follows it; deaths `count_to_validate` are marked themselves.
std::string maternal_deaths_sentence(const FacilityMap& matd_fac, double matd, double liveb,
                                     const std::string& plabel, bool to_validate, bool count_to_validate) {
    // No facility sent the line: the deaths are missing, not none.
    if (matd_fac.empty())
        return T("Maternal deaths are not known for " + plabel +
                     ": no facility's export holds the line of maternal deaths recorded in the facility, which is "
                     "missing, not zero.",
                 "Les décès maternels ne sont pas connus pour " + plabel +
                     " : aucun export de formation ne porte la ligne des décès maternels enregistrés dans la "
                     "formation, qui manque (elle n'est pas nulle).");
    if (matd == 0)
        return T("No in-facility maternal death was recorded — to be confirmed against community death audits.",
                 "Aucun décès maternel intra-hospitalier n'a été enregistré — à confirmer par les audits de décès "
                 "communautaires.");
    const std::string& where = first_largest_key(matd_fac);
    const auto reporting = std::count_if(matd_fac.begin(), matd_fac.end(), [](const auto& f) { return f.second != 0; });
    const bool one = reporting == 1;
    const std::string ratio = i18n::fnum(100000 * matd / liveb, 0);
    const std::string tag = validate_tag(to_validate);
    const std::string count_tag = validate_tag(count_to_validate);
    return T("**" + fmt(matd) + "**" + count_tag + " maternal death" + (matd > 1 ? "s" : "") + " occurred (" +
                 (one ? "in " + safe(where) : std::string("across facilities")) +
                 "), giving an in-facility maternal mortality ratio of **" + ratio + " per 100,000 live births**" +
                 tag + (to_validate ? "." : " — every case must be audited."),
             "**" + fmt(matd) + "**" + count_tag + " décès maternel" + (matd > 1 ? "s" : "") + " " +
                 (matd == 1 ? "est survenu" : "sont survenus") + " (" +
                 (one ? "à " + safe(where) : std::string("dans plusieurs formations")) +
                 "), soit un ratio de mortalité maternelle intra-hospitalier de **" + ratio +
                 " pour 100 000 naissances vivantes**" + tag + (to_validate ? "." : " — chaque cas doit être audité."));
}

// The cells left blank that the stillbirths count as nothing: those of the
// total line they are counted on and of the fresh and macerated lines, each
// facility-month on the larger of the two readings as stillbirths counts it,
// named after their own lines.
BlankCells stillbirth_cells_left_blank(Trend& trend, const Json& rows) {
    Rows totals;
    for (const Json* entry : Entries(rows))
        if (!STILLB_PART_RX().contains(entry->at("element").get_ref<const std::string&>())) totals.push_back(entry);
    const std::optional<std::string> total = counted_element(Entries(totals), STILLB_RX());
    // Without a total line that lists a facility, every total line.
    const base::Regex total_line =
        total ? line_any_year_rx(*total)
              : base::Regex(R"(Mort-n[ée]s enregistr[ée]s dans la formation(?! sanitaire, (frais|mac[ée]r[ée]s)))",
                            base::Regex::IGNORECASE);
    return figure_cells_left_blank(trend, {{{&total_line}, {&STILLB_PART_RX()}}}, own_line_name);
}

}  // namespace

Lines prenatal_section(const Json& doc, const Json& dpop, int months, Figures& figs, Trend& trend,
                       const PrevDoc& prev_doc, const std::string& plabel, const std::string& dname) {
    const Json& rows = indicators(doc);
    const double expected = period_target(dpop, EXPECTED_BAND, months);
    FacilityMap anc_fac = facility_totals_rx(rows, ANC_TOTAL_RX());
    const FacilityMap anc1_fac = anc1_women(rows);
    const FacilityMap anc4_fac = facility_totals_rx(rows, ANC4_RX());
    // A total element below ANC1 (or none) gives way to ANC1: the women
    // received are never fewer than those received at their first contact.
    const bool anc_of_first = sum(anc_fac) < sum(anc1_fac);
    if (anc_of_first) anc_fac = anc1_fac;
    // The line the women received are counted on, which the months their
    // count lacks are read on: a facility-month sent on another line only
    // is one the count holds nothing for.
    const std::optional<base::Regex> anc_line = counted_line_rx(rows, anc_of_first ? ANC1_RX() : ANC_TOTAL_RX());
    const bool total_is_first = sum(anc_fac) == sum(anc1_fac);
    const double ancT = sum(anc_fac);
    const double anc1 = sum(anc1_fac);
    const double anc4 = sum(anc4_fac);
    const FacilityMap syph_fac = facility_totals_rx(rows, SYPH_ANC_RX());
    const double syph = sum(syph_fac);
    // Each count with whether its lines hold what cannot be; a facility
    // whose cells do is not ranked.
    const Checked anc1_c = checked_value(anc1, doc, ANC1_RX());
    const Checked ancT_c =
        total_is_first ? anc1_c : checked_value(ancT, doc, ANC_TOTAL_RX());
    const Checked anc4_c = checked_value(anc4, doc, ANC4_RX());
    const Checked td2 = checked_value(sum(facility_totals_rx(rows, TD2_RX())), doc, TD2_RX());
    const Checked syph_c = checked_value(syph, doc, SYPH_ANC_RX());
    const Checked hb = checked_value(sum(facility_totals_rx(rows, HB_ANC_RX())), doc, HB_ANC_RX());
    const Checked hepb = checked_value(sum(facility_totals_rx(rows, HEPB_ANC_RX())), doc, HEPB_ANC_RX());
    std::set<std::string> total_doubt = places_to_validate(doc, total_is_first ? ANC1_RX() : ANC_TOTAL_RX());
    // A facility past whose count a declared pair's part stands (more women
    // screened than received) is ranked on it no more than one whose cells
    // cannot be.
    {
        Rows total_rows;
        for (const Json* entry : Entries(rows))
            if ((total_is_first ? ANC1_RX() : ANC_TOTAL_RX()).contains(entry->at("element").get_ref<const std::string&>()))
                total_rows.push_back(entry);
        const std::set<std::string> past = wholes_past(doc, total_rows);
        total_doubt.insert(past.begin(), past.end());
        // And one whose count is itself a part past its whole (the ANC1 map
        // standing for the total, its first contacts past its form's total).
        const std::set<std::string> part_past = facilities_past_whole(doc, total_rows);
        total_doubt.insert(part_past.begin(), part_past.end());
    }
    // The screening shares and the drop-off are taken of the women received
    // at ANC1 on their own form's line, where that form holds one: a part
    // and its whole from one register.
    std::optional<std::string> screening_line;
    for (const base::Regex* rx : {&SYPH_ANC_RX(), &HB_ANC_RX(), &HEPB_ANC_RX(), &TD2_RX()})
        if (!screening_line) screening_line = anc1_line_on_form_of(rows, *rx);
    std::optional<base::Regex> screening_rx;
    if (screening_line) screening_rx.emplace(one_line_rx(*screening_line));
    const FacilityMap screening_fac = screening_rx ? facility_totals_rx(rows, *screening_rx) : anc1_fac;
    const std::optional<std::string> anc4_whole_line = anc1_line_on_form_of(rows, ANC4_RX());
    std::optional<base::Regex> anc4_whole_rx;
    if (anc4_whole_line) anc4_whole_rx.emplace(one_line_rx(*anc4_whole_line));
    // Each facility-month's ANC4 against the ANC1 of the form it was sent on,
    // as the pair holds them.
    const FacilityMap anc4_whole_fac = declared_pair("anc4_followed").whole(rows);
    const DeclaredPair& syph_pair = declared_pair("syphilis_tested");
    const FacilityMap syph_whole = syph_pair.whole(rows);
    const std::set<std::string> syph_doubt =
        places_to_validate(doc, {&SYPH_ANC_RX(), screening_rx ? &*screening_rx : &ANC1_RX()});
    // The pairs of the section past their whole: each figure that counts
    // one is to validate, and the note names the facilities.
    std::vector<std::string> past_reasons;
    const auto over_of = [&](std::string_view id) {
        const DeclaredPair& pair = declared_pair(id);
        PairOver over = pair_over(pair, rows);
        if (over.any()) past_reasons.push_back(pair_reason(pair, over));
        return over;
    };
    const PairOver syph_over = over_of("syphilis_tested");
    const PairOver hb_over = over_of("haemoglobin_measured");
    const PairOver hepb_over = over_of("hepatitis_b_screened");
    const PairOver anc4_over = over_of("anc4_followed");
    // The women received at ANC, past whose total its form's visits stand,
    // or the first contacts of the same form and month.
    over_of("anc_visits");
    const PairOver anc1_over = over_of("anc1_received");

    if (ancT == 0 && anc1 == 0)
        return {no_data_line("No antenatal care data reported in DHIS2 for this period",
                             "Aucune donnée de soins prénatals rapportée dans DHIS2 pour cette période",
                             absent_lines(rows, {{&ANC_TOTAL_RX(), "", ""}, {&ANC1_RX(), "", ""}, {&ANC4_RX(), "", ""}})
                                     .size() == 3)};

    // The cells of the lines the section counts that a facility left blank
    // in a month it sent its report: counted as nothing, named beside the
    // facility ranked and under the paragraph.
    const std::string total_name = T("women received at ANC", "femmes reçues en CPN"), anc1_name = T("ANC1", "CPN1");
    std::vector<DoseLine> counted_lines = {{anc1_name, &ANC1_RX()}, {T("ANC4", "CPN4"), &ANC4_RX()}};
    if (!anc_of_first) counted_lines.insert(counted_lines.begin(), {total_name, &ANC_TOTAL_RX()});
    const BlankCells anc_blank = counted_cells_left_blank(trend, rows, counted_lines);
    const BlankCells total_blank = anc_blank.of_doses({anc_of_first ? anc1_name : total_name});
    // Alike the screening lines each share of the quality paragraph counts.
    const std::string syph_name = T("syphilis tests", "tests de syphilis");
    const BlankCells screening_blank =
        counted_cells_left_blank(trend, rows,
                                 {{T("second tetanus–diphtheria dose", "deuxième dose de tétanos–diphtérie"), &TD2_RX()},
                                  {syph_name, &SYPH_ANC_RX()},
                                  {T("haemoglobin tests", "dosages de l'hémoglobine"), &HB_ANC_RX()},
                                  {T("hepatitis B screening", "dépistage de l'hépatite B"), &HEPB_ANC_RX()}});

    Lines out;
    std::vector<std::string> s;
    std::string anc_missing_note;
    if (ancT != 0) {
        // A facility that sent no ANC figure for most of the period, or
        // none of it while it records ANC in the year, is a figure to
        // validate, not ranked, and named with its months; one that lacks a
        // month is ranked with the month named.
        const MissingMonths gaps = anc_line ? missing_months(trend, *anc_line)
                                            : missing_months(trend, {&ANC_TOTAL_RX(), &ANC1_RX()});
        std::set<std::string> left_out = total_doubt;
        std::vector<std::string> unranked, silent;
        for (const auto& [name, v] : anc_fac)
            if (total_doubt.contains(name))
                unranked.push_back(name);
            else if (mostly_missing(gaps, {name}))
                silent.push_back(name);
        for (const std::string& name : sent_none_of(gaps, [&](const std::string& n) { return anc_fac.contains(n); }))
            silent.push_back(name);
        left_out.insert(silent.begin(), silent.end());
        unranked.insert(unranked.end(), silent.begin(), silent.end());
        anc_missing_note = not_ranked_months_note(gaps, silent, "ANC", "de CPN");
        const FacilityMap ranked = without_places(anc_fac, left_out);
        // The total counts as nothing each facility-month no form came in,
        // whose form came without the line or left its cell blank: named
        // beside it, whatever the period, but for those of the facility
        // ranked on it, which are named beside that facility.
        const MissingMonths total_gaps = without_cells_named(gaps, total_blank);
        const auto total_text = [&](const std::vector<std::string>& named_apart) {
            const auto others = [&](const std::vector<std::string>& facilities) {
                std::vector<std::string> out;
                for (const std::string& f : facilities)
                    if (std::find(named_apart.begin(), named_apart.end(), f) == named_apart.end()) out.push_back(f);
                return out;
            };
            return "**" + fmt(ancT) + "**" + validate_tag(ancT_c) +
                   bracketed(missing_note(total_gaps, others(total_gaps.reporting)) +
                             blank_note(total_blank, others(blank_facilities(total_blank))));
        };
        if (ranked.empty()) {
            const std::string total = total_text({});
            s.push_back(T("A total of " + total + " pregnant women were received at ANC throughout " + plabel +
                              " in the district." + not_ranked_sentence(unranked),
                          "Au total, " + total + " femmes enceintes ont été reçues en CPN durant " + plabel +
                              " dans le district." + not_ranked_sentence(unranked)));
        } else {
            // Every facility of a tie, each with the months its count lacks, if any.
            // A facility closed during the period is not ranked against the
            // others open all of it.
            std::vector<std::string> closed =
                closed_during(gaps, [&](const std::string& name) { return ranked.contains(name); });
            FacilityMap open_all = without_places(ranked, {closed.begin(), closed.end()});
            if (open_all.empty()) open_all = ranked, closed.clear();
            // A count that takes a cell left blank is not ranked: named after
            // the ranking with its cells, and there alone.
            const std::vector<std::string> blank_out = ranked_over_blank(open_all, total_blank);
            open_all = without_places(open_all, {blank_out.begin(), blank_out.end()});
            const std::string left_aside =
                not_ranked_sentence(unranked) + not_ranked_blank_sentence(total_blank, blank_out);
            if (open_all.empty()) {
                const std::string total = total_text(blank_out);
                s.push_back(T("A total of " + total + " pregnant women were received at ANC throughout " + plabel +
                                  " in the district." + left_aside,
                              "Au total, " + total + " femmes enceintes ont été reçues en CPN durant " + plabel +
                                  " dans le district." + left_aside) +
                            closed_sentence(gaps, closed));
            } else {
                const std::vector<std::string> hi = largest_keys(open_all);
                std::vector<std::string> named_apart = hi;
                named_apart.insert(named_apart.end(), blank_out.begin(), blank_out.end());
                const std::string total = total_text(named_apart);
                const std::string where = tied_places(hi, fmt(open_all.at(hi.front())), "**",
                                                      [&](const std::string& name) { return missing_note(gaps, name); });
                s.push_back(T("A total of " + total + " pregnant women were received at ANC throughout " + plabel +
                                  " in the district; the highest number was received in " + where + "." + left_aside,
                              "Au total, " + total + " femmes enceintes ont été reçues en CPN durant " + plabel +
                                  " dans le district ; le nombre le plus élevé a été enregistré à " + where + "." +
                                  left_aside) +
                            closed_sentence(gaps, closed));
            }
        }
    }
    // Against a population that lacks areas whose facilities are counted,
    // every share of the expected women is to validate.
    const std::vector<std::string> gap = population_gap(dpop);
    const std::string gap_tag = validate_tag(!gap.empty());
    if (anc1 != 0) {
        // The drop-off of ANC4 against ANC1 on the form of the ANC4 line;
        // said when that is not the ANC1 the sentence gives.
        const bool drop_elsewhere =
            anc4_whole_line && sum(anc4_whole_fac) != 0 &&
            (anc4_whole_line != counted_element(rows, ANC1_RX()) || sum(anc4_whole_fac) != anc1);
        const double drop_of = drop_elsewhere ? sum(anc4_whole_fac) : anc1;
        const double drop = 100.0 * (drop_of - anc4) / drop_of;
        const bool drop_doubt = (drop_elsewhere ? lines_doubtful(doc, *anc4_whole_rx) : anc1_c.to_validate) ||
                                anc4_c.to_validate || anc4_over.any();
        const std::string anc1_tag = validate_tag(anc1_c), anc4_tag = validate_tag(anc4_c);
        const std::string drop_tag = validate_tag(drop_doubt);
        // The women received at ANC1 on that form carry their own mark.
        const std::string drop_of_text =
            drop_elsewhere ? fmt(drop_of) + validate_tag(lines_doubtful(doc, *anc4_whole_rx)) : std::string();
        const std::string drop_of_en =
            drop_elsewhere ? " (of the " + drop_of_text + " women received at ANC1 on the form of the ANC4 line)" : "";
        const std::string drop_of_fr =
            drop_elsewhere ? " (sur les " + drop_of_text + " femmes reçues en CPN1 sur le formulaire de la ligne CPN4)"
                           : "";
        const std::string share1_tag = validate_tag(!gap.empty() || anc1_c.to_validate);
        const std::string share4_tag = validate_tag(!gap.empty() || anc4_c.to_validate);
        const std::string share_en = expected != 0 ? " (" + pct(anc1, expected) + " of expected)" + share1_tag : anc1_tag;
        const std::string share_fr = expected != 0 ? " (" + pct(anc1, expected) + " des attendues)" + share1_tag : anc1_tag;
        const std::string share4 = " (" + pct(anc4, expected) + ")" + (expected != 0 ? share4_tag : anc4_tag);
        const std::string follow_en =
            anc4 != 0 ? "; however only **" + fmt(anc4) + "**" + share4 +
                            " were followed up to ANC4, giving the district an ANC drop-off rate of **" +
                            fpct(drop, 0) + "**" + drop_tag + drop_of_en + "."
                      : ".";
        const std::string follow_fr =
            anc4 != 0 ? " ; toutefois, seules **" + fmt(anc4) + "**" + share4 +
                            " ont été suivies jusqu'à la CPN4, soit un taux d'abandon en CPN de **" + fpct(drop, 0) +
                            "**" + drop_tag + drop_of_fr + " pour le district."
                      : ".";
        s.push_back(T("**" + fmt(anc1) + "**" + share_en + " pregnant women were received at ANC1" + follow_en,
                      "**" + fmt(anc1) + "**" + share_fr + " femmes enceintes ont été reçues en CPN1" + follow_fr));
    }
    out.push_back(paragraph(s));
    if (!anc_missing_note.empty()) out.insert(out.end(), {"", anc_missing_note});
    if (const std::string note = blank_table_note(anc_blank, blank_facilities(anc_blank)); !note.empty())
        out.insert(out.end(), {"", note});

    if (!anc1_fac.empty() && !anc4_fac.empty()) {
        const PairRows pair = pair_rows(anc1_fac, anc4_fac);
        // The caption names the facilities drawn whose ANC1 or ANC4 is a
        // figure to validate: cells that cannot be, a declared pair past
        // their ANC1 or their ANC4 past it, most of the period's months not
        // sent.
        std::set<std::string> doubted = places_to_validate(doc, {&ANC1_RX(), &ANC4_RX()});
        {
            Rows anc1_rows;
            for (const Json* entry : Entries(rows))
                if (ANC1_RX().contains(entry->at("element").get_ref<const std::string&>())) anc1_rows.push_back(entry);
            const std::set<std::string> past = wholes_past(doc, anc1_rows);
            doubted.insert(past.begin(), past.end());
        }
        doubted.insert(anc4_over.facilities.begin(), anc4_over.facilities.end());
        doubted.insert(anc1_over.facilities.begin(), anc1_over.facilities.end());
        const MissingMonths drawn_gaps = missing_months(trend, {&ANC1_RX(), &ANC4_RX()});
        std::vector<std::string> drawn_doubtful;
        for (const std::string& name : pair.labels)
            if (doubted.contains(name) || mostly_missing(drawn_gaps, {name})) drawn_doubtful.push_back(name);
        // A pair of maps whose values are all zero draws nothing: the number
        // goes back, as for the trend charts.
        add_figure(figs, out,
                   T("Pregnant women received at ANC1 vs followed up to ANC4, per health facility",
                     "Femmes enceintes reçues en CPN1 vs suivies jusqu'à la CPN4, par formation sanitaire") +
                       caption_to_validate(drawn_doubtful),
                   [&](const fs::path& png) {
                       return charts::grouped_pair(pair.labels, pair.a, pair.b, T("ANC1", "CPN1"), T("ANC4", "CPN4"),
                                                   T("Pregnant women received at ANC1 vs ANC4, " + plabel,
                                                     "Femmes enceintes reçues en CPN1 vs CPN4, " + plabel),
                                                   png);
                   });
    }

    if (anc4 != 0 && expected != 0) anc4_coverage(doc, prev_doc, anc4_c, expected, !gap.empty(), dpop, figs, trend, out);
    if (!gap.empty()) out.insert(out.end(), {"", figure_to_validate(T("the shares of the expected pregnant women, "
                                                                       "counted against ",
                                                                       "les parts des femmes enceintes attendues, "
                                                                       "rapportées à ") +
                                                                     population_gap_reason(gap))});

    if (!trend.months().empty()) {
        // Each series on one line in every month, as the period counts it.
        const Series total = one_line_series(trend, doc, ANC_TOTAL_RX());
        const Series first = one_line_series(trend, doc, ANC1_RX());
        const Series& shown = total.labels.empty() ? first : total;
        std::vector<double> tv = shown.values;
        if (!total.labels.empty() && !first.values.empty())
            for (std::size_t i = 0; i < tv.size() && i < first.values.size(); ++i)
                tv[i] = std::max(tv[i], first.values[i]);
        // The months of the women received the paragraph prints: marked as
        // their total is.
        const std::vector<std::string> marked =
            ancT_c.to_validate ? std::vector<std::string>{total_name} : std::vector<std::string>{};
        if (!shown.labels.empty() && tv.size() >= 2 && any_nonzero(tv))
            add_figure(figs, out,
                       T("Monthly trend of pregnant women received at ANC, " + plabel,
                         "Tendance mensuelle des femmes enceintes reçues en CPN, " + plabel) +
                           caption_to_validate(marked),
                       [&](const fs::path& png) {
                           return charts::trend_line(
                               shown.labels, tv,
                               T("Monthly trend of ANC attendance", "Tendance mensuelle de la fréquentation CPN"), png);
                       });
    }

    const Checked base = screening_rx && sum(screening_fac) != 0
                             ? checked_value(sum(screening_fac), doc, *screening_rx)
                         : anc1 != 0 ? anc1_c
                                     : ancT_c;
    charts::Items perf;
    std::vector<std::string> marked;
    const std::size_t quality_at = out.size();
    // A screening share counts the women of a facility-month whose form came
    // without the screening's line over no test: to validate, its
    // facility-months named under the shares.
    const base::Regex& screened_of = screening_rx && sum(screening_fac) != 0 ? *screening_rx
                                     : anc1 != 0                            ? ANC1_RX()
                                                                            : ANC_TOTAL_RX();
    PartsLacking screening_parts(&trend, screened_of);
    const auto lacking = [&](Checked count, const std::string& label, const base::Regex& part) {
        if (*count.value != 0 && !screening_parts.of(label, part).alike) count.to_validate = true;
        return count;
    };
    anc_quality(lacking(td2, T("second tetanus–diphtheria dose", "deuxième dose de tétanos–diphtérie"), TD2_RX()),
                lacking(syph_c, T("syphilis tests", "tests de syphilis"), SYPH_ANC_RX()), syph_over.any(),
                lacking(pair_checked(hb, hb_over), T("haemoglobin measured", "hémoglobine mesurée"), HB_ANC_RX()),
                lacking(pair_checked(hepb, hepb_over), T("hepatitis B screening", "dépistage de l'hépatite B"),
                        HEPB_ANC_RX()),
                base, (screening_rx && sum(screening_fac) != 0) || anc1 != 0, perf, marked, out);
    if (out.size() > quality_at) {
        if (const std::string note = screening_parts.note(T("women received at ANC", "femmes reçues en CPN"), true);
            !note.empty())
            out.insert(out.end(), {"", note});
        if (const std::string note = blank_table_note(screening_blank, blank_facilities(screening_blank)); !note.empty())
            out.insert(out.end(), {"", note});
    }
    if (expected != 0) {
        perf.insert(perf.begin(),
                    {{T("ANC1", "CPN1"), 100.0 * anc1 / expected}, {T("ANC4", "CPN4"), 100.0 * anc4 / expected}});
        if (anc1_c.to_validate) marked.push_back(T("ANC1", "CPN1"));
        if (anc4_c.to_validate) marked.push_back(T("ANC4", "CPN4"));
    }
    if (perf.size() >= 3) {
        const std::string district = title_case(dname);
        add_figure(figs, out,
                   T("Performance evaluation of key prenatal indicators (ANC1/ANC4 vs expected pregnancies; screening "
                     "vs women received at ANC1)",
                     "Évaluation de la performance des indicateurs prénatals clés (CPN1/CPN4 vs grossesses attendues ; "
                     "dépistage vs femmes reçues en CPN1)") +
                       caption_to_validate(marked),
                   [&](const fs::path& png) {
                       return charts::coverage_bars(
                           perf,
                           T("Performance of key prenatal indicators, " + district + " HD, " + plabel,
                             "Performance des indicateurs prénatals clés, " + district + " DS, " + plabel),
                           png, 100.0, marked);
                   });
    }

    if (!syph_fac.empty() && !syph_whole.empty()) {
        // Each share as computed, above 100 % too, and named for checking;
        // a facility that sent no test figure has no share.
        FacilityMap cov_fac;
        for (const auto& [name, first] : syph_whole)
            if (const double* tested = syph_fac.find(name); tested && first != 0)
                cov_fac.set(name, 100.0 * *tested / first);
        // The lowest share is drawn from the facilities whose cells can be
        // and that sent their tests for most of the period; one that lacks
        // a month is ranked with the months named.
        const std::optional<base::Regex> syph_line = counted_line_rx(rows, SYPH_ANC_RX());
        const MissingMonths gaps = missing_months(trend, syph_line ? *syph_line : SYPH_ANC_RX());
        std::set<std::string> left_out = syph_doubt;
        std::vector<std::string> unranked;
        for (const auto& [name, v] : cov_fac)
            if (syph_doubt.contains(name) || mostly_missing(gaps, {name})) {
                unranked.push_back(name);
                left_out.insert(name);
            }
        // A share that counts a cell of its tests, or of the women received
        // at ANC1 it is taken of, left blank is not ranked either: named
        // beside the lowest with its cells.
        BlankCells share_blank = screening_blank.of_doses({syph_name});
        share_blank.add(counted_cells_left_blank(trend, rows, {{anc1_name, screening_rx ? &*screening_rx : &ANC1_RX()}}));
        const std::vector<std::string> blank_out = ranked_over_blank(without_places(cov_fac, left_out), share_blank);
        left_out.insert(blank_out.begin(), blank_out.end());
        const FacilityMap ranked = without_places(cov_fac, left_out);
        // Named beside the lowest, as well: the facilities that test for
        // syphilis but sent none of the period's months; those and the ones
        // mostly missing with their months under it.
        std::vector<std::string> not_ranked = unranked, silent;
        for (const auto& [name, v] : cov_fac)
            if (!syph_doubt.contains(name) && mostly_missing(gaps, {name})) silent.push_back(name);
        for (const std::string& name : sent_none_of(gaps, [&](const std::string& n) {
                 return cov_fac.contains(n) || syph_fac.contains(n) || syph_whole.contains(n);
             })) {
            not_ranked.push_back(name);
            silent.push_back(name);
        }
        // A facility whose women received at ANC1 stand but whose tests were
        // counted as nothing in most of its months (its cells left blank, or
        // its forms without the line) has no share, and is named so.
        for (const auto& [name, first] : syph_whole)
            if (first != 0 && !cov_fac.contains(name) && !syph_doubt.contains(name) && mostly_missing(gaps, {name}) &&
                std::find(not_ranked.begin(), not_ranked.end(), name) == not_ranked.end()) {
                not_ranked.push_back(name);
                silent.push_back(name);
            }
        if (cov_fac.size() >= 2 && !ranked.empty()) {
            // Every facility of a tie, each with the months its tests lack, if any.
            const std::vector<std::string> lo = smallest_keys(ranked);
            const std::string lo_value = fpct(ranked.at(lo.front()), 0);
            const auto gap = [&](const std::string& name) { return missing_note(gaps, name); };
            const std::string left_aside = not_ranked_sentence(not_ranked) + not_ranked_blank_sentence(share_blank, blank_out);
            if (lo.size() == 1)
                out.push_back(T(safe(lo.front()) + " has the lowest syphilis testing coverage among all facilities (" +
                                    lo_value + gap(lo.front()) + ")." + left_aside,
                                safe(lo.front()) +
                                    " présente la plus faible couverture en test de syphilis parmi toutes les "
                                    "formations (" +
                                    lo_value + gap(lo.front()) + ")." + left_aside));
            else
                out.push_back(T(tied_places(lo, lo_value, "", gap) +
                                    " have the lowest syphilis testing coverage among all facilities." + left_aside,
                                tied_places(lo, lo_value, "", gap) +
                                    " présentent la plus faible couverture en test de syphilis parmi toutes les "
                                    "formations." +
                                    left_aside));
            if (const std::string months_note = not_ranked_months_note(gaps, silent, "syphilis test", "de test de syphilis");
                !months_note.empty())
                out.insert(out.end(), {"", months_note});
        }
        if (cov_fac.size() >= 2) {
            std::vector<std::string> bars_marked = shares_to_validate(cov_fac);
            for (const std::string& name : unranked)
                if (std::find(bars_marked.begin(), bars_marked.end(), name) == bars_marked.end())
                    bars_marked.push_back(name);
            add_figure(figs, out,
                       T("Syphilis testing coverage per health facility (% of ANC1)",
                         "Couverture du test de syphilis par formation sanitaire (% de la CPN1)") +
                           caption_to_validate(bars_marked),
                       [&](const fs::path& png) {
                           return charts::barh_facilities(
                               cov_fac,
                               T("Syphilis testing coverage per facility (%), " + plabel,
                                 "Couverture du test de syphilis par formation (%), " + plabel),
                               png, bars_marked);
                       });
        }
    }
    if (!past_reasons.empty()) out.insert(out.end(), {"", figure_to_validate(reasons_text(past_reasons))});
    // The screening lines the export holds no row of are missing: neither
    // judged nor drawn as none.
    const std::string absent = absent_lines_note(
        absent_lines(rows,
                     {{&TD2_RX(), "the second tetanus–diphtheria dose", "la deuxième dose de tétanos–diphtérie"},
                      {&SYPH_ANC_RX(), "syphilis tests at ANC", "tests de syphilis en CPN"},
                      {&HB_ANC_RX(), "haemoglobin tests at ANC", "dosages de l'hémoglobine en CPN"},
                      {&HEPB_ANC_RX(), "hepatitis B screening at ANC", "dépistage de l'hépatite B en CPN"}}),
        plabel);
    if (!absent.empty()) out.insert(out.end(), {"", absent});
    return out;
}

Lines deliveries_section(const Json& doc, const Json&, int, Figures& figs, Trend& trend, const PrevDoc&,
                         const std::string& plabel, const std::string&) {
    const Json& rows = indicators(doc);
    const FacilityMap deliv_fac = facility_deliveries(rows);
    const double deliv = sum(deliv_fac);
    if (deliv == 0)
        return {no_data_line("No delivery data reported in DHIS2 for this period",
                             "Aucune donnée d'accouchement rapportée dans DHIS2 pour cette période",
                             deliv_fac.empty())};

    double liveb = sum(facility_totals_rx(rows, LIVEB_FAC_RX()));
    const bool liveb_reported = liveb != 0;
    // Without live births the deliveries stand in as the denominator.
    if (liveb == 0) liveb = deliv;
    const FacilityMap matd_fac = facility_totals_rx(rows, MATDEATH_RX());
    const double matd = sum(matd_fac);
    const FacilityMap neod_fac = facility_totals_rx(rows, NEODEATH24_RX());
    const double neod = sum(neod_fac);
    // The maternal and neonatal deaths carry the doubt section 16 gives
    // their causes where a facility past the deaths it recorded counts them.
    const MonthEntries by_month = month_entries(trend, doc);
    const PairOver deaths_over = deaths_past_recorded(Entries(rows), by_month);
    const bool matd_past = deaths_doubted_by(deaths_over, matd_fac, doc);
    const bool neod_past = deaths_doubted_by(deaths_over, neod_fac, doc);
    // The total line or the fresh and macerated lines: per facility and month.
    const double stillb = sum(month_by_month(rows, by_month, stillbirths));
    const FacilityMap csec_fac = facility_totals_rx(rows, CSEC_RX());
    const double csec = sum(csec_fac);
    const FacilityMap civ_fac = birth_declarations(rows);
    const double civ = sum(civ_fac);

    const std::set<std::string> doubtful = places_to_validate(doc, DELIV_FAC_RX());
    // Every declared pair whose whole is the deliveries (assisted, AMTSL,
    // 48-hour stays, counselling, caesareans, the post-natal consultations
    // and care of section 5...): a facility recording more of one than it
    // delivered is ranked on neither, and the district's figures that count
    // it are to validate, as every figure built on the deliveries is.
    // A month of the period whose deliveries were left blank or sent as 0
    // beside its part is named with it, whatever the period's sums.
    std::vector<std::string> past_reasons;
    std::set<std::string> past;
    const Entries entries(rows);
    for (const DeclaredPair& pair : declared_pairs()) {
        if (pair.whole != facility_deliveries) continue;
        const PairOver over = pair_over(pair, pair.part(rows), deliv_fac, entries);
        if (!over.any()) continue;
        past.insert(over.facilities.begin(), over.facilities.end());
        past_reasons.push_back(pair_reason(pair, over));
    }
    // A facility that sent no delivery figure for most of the period is a
    // figure to validate, ranked on neither side; one that lacks a month is
    // ranked with the month named.
    const MissingMonths gaps = missing_months(trend, DELIV_FAC_RX());
    // Each count the section prints is a total over the facilities that
    // report its lines: the facility-months no form came in, or whose form
    // came without the line, count as nothing, named under the section; a
    // count most of whose facility-months are missing is to validate.
    const CountGaps deliv_c = count_gaps(trend, {&DELIV_FAC_RX()}, T("deliveries", "accouchements"), {});
    // A death line is sent only in a month with a death: a form without it
    // cannot be told from a month of none, so the deaths' months are named
    // but most of them missing makes no figure to validate.
    const auto death_gaps = [&](const std::vector<const base::Regex*>& lines, std::string label) {
        CountGaps out = count_gaps(trend, lines, std::move(label), {});
        out.mostly = false;
        return out;
    };
    const CountGaps matd_c = death_gaps({&MATDEATH_RX()}, T("maternal deaths", "décès maternels"));
    const CountGaps stillb_c = death_gaps({&STILLB_RX(), &STILLB_PART_RX()}, T("stillbirths", "mort-nés"));
    const CountGaps neod_c = death_gaps({&NEODEATH24_RX()}, T("early neonatal deaths", "décès néonatals précoces"));
    const CountGaps csec_c = count_gaps(trend, {&CSEC_RX()}, T("caesareans", "césariennes"), {});
    const CountGaps civ_c = count_gaps(trend, {&CIVREG_RX()}, T("birth declarations", "déclarations de naissance"), {});
    const Checked deliveries = [&] {
        Checked checked = checked_value(deliv, doc, DELIV_FAC_RX());
        checked.to_validate = checked.to_validate || deliv_c.mostly;
        return checked;
    }();
    std::set<std::string> unranked_set = doubtful;
    for (const auto& [name, n] : deliv_fac)
        if (mostly_missing(gaps, {name})) unranked_set.insert(name);
    // A facility that records deliveries but sent none in the period is no
    // figure of the ranking, and named beside it all the same.
    const std::vector<std::string> deliv_silent =
        sent_none_of(gaps, [&](const std::string& name) { return deliv_fac.contains(name); });
    unranked_set.insert(deliv_silent.begin(), deliv_silent.end());
    // A facility closed during the period counts the months it was open
    // only: not ranked against the others, named with its closing month.
    const std::vector<std::string> deliv_closed =
        closed_during(gaps, [&](const std::string& name) { return deliv_fac.contains(name) && !unranked_set.contains(name); });
    // A count that takes a cell of the deliveries left blank is not ranked
    // either: named after the ranking with its cells.
    const BlankCells deliv_blank =
        counted_cells_left_blank(trend, rows, {{T("deliveries", "accouchements"), &DELIV_FAC_RX()}});
    FacilityMap deliv_rankable;
    for (const auto& [name, n] : deliv_fac)
        if (!past.contains(name) && !unranked_set.contains(name) &&
            std::find(deliv_closed.begin(), deliv_closed.end(), name) == deliv_closed.end())
            deliv_rankable.set(name, n);
    const std::vector<std::string> deliv_blank_out = ranked_over_blank(deliv_rankable, deliv_blank);
    std::vector<std::pair<std::string, double>> ranked;
    for (const auto& [name, n] : without_places(deliv_rankable, {deliv_blank_out.begin(), deliv_blank_out.end()}))
        ranked.emplace_back(name, n);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    // Those past a pair's whole are left out of the ranking too, and named
    // beside it as every place it leaves out is.
    std::set<std::string> left_out = unranked_set;
    left_out.insert(past.begin(), past.end());
    const std::vector<std::string> unranked(left_out.begin(), left_out.end());

    // The live births the ratios are taken over (the deliveries, where no
    // live birth is reported) are no whole where a declared pair of theirs
    // is past them: a facility recording newborns' care over no live birth,
    // in the period or in one of its months.
    Rows births_rows;
    for (const Json* entry : Entries(rows))
        if ((liveb_reported ? LIVEB_FAC_RX() : DELIV_FAC_RX()).contains(entry->at("element").get_ref<const std::string&>()))
            births_rows.push_back(entry);
    const bool births_doubt = !wholes_past(doc, births_rows).empty() ||
                              !places_to_validate(doc, liveb_reported ? LIVEB_FAC_RX() : DELIV_FAC_RX()).empty();
    Lines out;
    std::vector<std::string> first{
        deliveries_sentence(deliveries, ranked, unranked, plabel, gaps) +
            not_ranked_blank_sentence(deliv_blank, deliv_blank_out) + closed_sentence(gaps, deliv_closed),
        maternal_deaths_sentence(
            matd_fac, matd, liveb, plabel,
            matd != 0 && (births_doubt || matd_past || matd_c.mostly || !places_to_validate(doc, MATDEATH_RX()).empty()),
            matd != 0 && (matd_past || matd_c.mostly || !places_to_validate(doc, MATDEATH_RX()).empty()))};
    // A line no facility sent is missing: neither counted as 0 nor used in
    // the perinatal rate.
    const bool stillb_sent = !stillbirths(rows).empty();
    const bool neod_sent = !neod_fac.empty();
    const std::string neod_tag = validate_tag(neod != 0 && (neod_past || neod_c.mostly));
    // The cells a facility left blank in a month it sent its report on the
    // lines of the counts the sentence below prints, each counted as nothing.
    BlankCells deaths_blank;
    if (stillb != 0 || neod != 0) {
        if (stillb_sent) deaths_blank.add(stillbirth_cells_left_blank(trend, rows));
        if (neod_sent) deaths_blank.add(counted_line_cells_left_blank(trend, Entries(rows), NEODEATH24_RX()));
    }
    if ((stillb != 0 || neod != 0) && stillb_sent != neod_sent) {
        const std::string held_en = stillb_sent ? fmt(stillb) + " stillbirths"
                                                : fmt(neod) + neod_tag + " early neonatal deaths (first 24h)";
        const std::string held_fr = stillb_sent ? fmt(stillb) + " mort-nés"
                                                : fmt(neod) + neod_tag + " décès néonatals précoces (24 premières heures)";
        first.push_back(T("The district recorded " + held_en + "; no facility's export holds the line of " +
                              (stillb_sent ? "early neonatal deaths (first 24h)" : "stillbirths") +
                              ", which is missing, not zero, so no perinatal mortality is given.",
                          "Le district a enregistré " + held_fr + " ; aucun export de formation ne porte la ligne des " +
                              (stillb_sent ? "décès néonatals précoces (24 premières heures)" : "mort-nés") +
                              ", qui manque (elle n'est pas nulle) : la mortalité périnatale n'est pas donnée."));
    }
    std::string perinatal_note;
    if ((stillb != 0 || neod != 0) && stillb_sent == neod_sent) {
        // The stillbirths and the early neonatal deaths together are the
        // perinatal deaths, a rate over every birth: the live births and the
        // stillbirths, or the deliveries when no live birth is reported.
        const double births = liveb_reported ? liveb + stillb : deliv;
        const std::string rate = i18n::fnum(1000 * (stillb + neod) / births, 1);
        // A facility whose form of a month came with its births but without
        // the stillbirth or early neonatal death line it reports counts
        // those births and none of their deaths: the rate is to validate,
        // and those facility-months are named.
        const MissingMonths stillb_gaps = missing_months(trend, {&STILLB_RX(), &STILLB_PART_RX()});
        const MissingMonths neod_gaps = missing_months(trend, NEODEATH24_RX());
        const LikeForLike lacking = whole_without_parts(
            {&stillb_gaps, &neod_gaps}, missing_months(trend, liveb_reported ? LIVEB_FAC_RX() : DELIV_FAC_RX()));
        if (!lacking.alike)
            perinatal_note = figure_to_validate(
                T("births counted in the perinatal mortality from months whose form held no stillbirth or early "
                  "neonatal death figure, which the rate counts as none: " +
                      left_out_text(lacking),
                  "naissances comptées dans la mortalité périnatale de mois dont le formulaire ne portait aucun "
                  "chiffre de mort-nés ou de décès néonatals précoces, que le taux compte pour aucun : " +
                      left_out_text(lacking)));
        const std::string doubt = validate_tag(
            births_doubt || !neod_tag.empty() || !lacking.alike || stillb_c.mostly ||
            !places_to_validate(doc, {&STILLB_RX(), &STILLB_PART_RX(), &NEODEATH24_RX(), &LIVEB_FAC_RX(), &DELIV_FAC_RX()})
                 .empty());
        first.push_back(T("The district recorded " + fmt(stillb) + " stillbirths and " + fmt(neod) + neod_tag +
                              " early neonatal deaths (first 24h), i.e. a perinatal mortality of **" + rate +
                              " per 1,000 births** (live births and stillbirths)" + doubt + ".",
                          "Le district a enregistré " + fmt(stillb) + " mort-nés et " + fmt(neod) + neod_tag +
                              " décès néonatals précoces (24 premières heures), soit une mortalité périnatale "
                              "de **" +
                              rate + " pour 1 000 naissances** (naissances vivantes et mort-nés)" + doubt + "."));
    }
    out.push_back(paragraph(first));
    // The deaths counted at a facility that gives more deaths a cause than
    // it recorded carry the doubt section 16 names; said here, where they
    // are marked.
    const auto deaths_why = [&](bool past, double count, const FacilityMap& counted, const std::string& en,
                                const std::string& fr) {
        if (!past || count == 0) return;
        if (const std::string note = deaths_doubt_note(doc, by_month, counted, T(en, fr)); !note.empty())
            out.insert(out.end(), {"", note});
    };
    deaths_why(matd_past, matd, matd_fac, "maternal deaths", "décès maternels");
    deaths_why(neod_past, neod, neod_fac, "early neonatal deaths (first 24h)",
               "décès néonatals précoces (24 premières heures)");

    // The facilities declaring more births than they recorded.
    const DeclaredPair& declared = declared_pair("birth_declarations");
    const PairOver declared_over = pair_over(declared, Entries(rows));
    if (!civ_fac.empty()) {
        const PairRows pair = pair_rows(deliv_fac, civ_fac);
        // The caption names, of the facilities drawn, those whose deliveries
        // the sentence above leaves unranked as figures to validate (cells
        // that cannot be, a pair past them, most months not sent) and those
        // whose declarations cannot be or exceed their births: one verdict
        // for each figure, in the sentence and under the chart.
        std::set<std::string> doubted = left_out;
        const std::set<std::string> civ_doubt = places_to_validate(doc, CIVREG_RX());
        doubted.insert(civ_doubt.begin(), civ_doubt.end());
        doubted.insert(declared_over.facilities.begin(), declared_over.facilities.end());
        std::vector<std::string> drawn_doubtful;
        for (const std::string& name : pair.labels)
            if (doubted.contains(name)) drawn_doubtful.push_back(name);
        add_figure(figs, out,
                   T("Number of deliveries and civil status registrations per health facility",
                     "Nombre d'accouchements et de déclarations à l'état civil par formation sanitaire") +
                       caption_to_validate(drawn_doubtful),
                   [&](const fs::path& png) {
                       return charts::grouped_pair(pair.labels, pair.a, pair.b, T("Deliveries", "Accouchements"),
                                                   T("Birth declarations", "Déclarations de naissance"),
                                                   T("Deliveries and civil status registrations, " + plabel,
                                                     "Accouchements et déclarations à l'état civil, " + plabel),
                                                   png);
                   });
    }

    if (!past_reasons.empty()) out.insert(out.end(), {"", figure_to_validate(reasons_text(past_reasons))});
    if (!perinatal_note.empty()) out.insert(out.end(), {"", perinatal_note});
    if (const std::string note = blank_table_note(deaths_blank, blank_facilities(deaths_blank)); !note.empty())
        out.insert(out.end(), {"", note});
    // The facilities left unranked because most of their months are
    // missing, with the months.
    std::vector<std::string> mostly_missing_names;
    for (const auto& [name, n] : deliv_fac)
        if (mostly_missing(gaps, {name}) && !doubtful.contains(name)) mostly_missing_names.push_back(name);
    mostly_missing_names.insert(mostly_missing_names.end(), deliv_silent.begin(), deliv_silent.end());
    if (const std::string months_note = not_ranked_months_note(gaps, mostly_missing_names, "delivery", "d'accouchement");
        !months_note.empty())
        out.insert(out.end(), {"", months_note});

    // A share of counts to validate is marked and judged by no target.
    std::vector<std::string> para2;
    if (csec != 0) {
        // The facility named is one that sent its caesareans for most of the
        // period, with the months it lacks.
        const MissingMonths csec_gaps = missing_months(trend, CSEC_RX());
        std::set<std::string> csec_unranked = places_to_validate(doc, CSEC_RX());
        std::vector<std::string> csec_missing;
        for (const auto& [name, n] : csec_fac)
            if (mostly_missing(csec_gaps, {name})) {
                csec_unranked.insert(name);
                csec_missing.push_back(name);
            }
        // A facility that records caesareans but sent none in the period
        // could hold the most: it is named beside the one ranked.
        for (const std::string& name :
             sent_none_of(csec_gaps, [&](const std::string& n) { return csec_fac.contains(n); }))
            csec_missing.push_back(name);
        // A facility closed during the period is not ranked against the
        // others open all of it.
        const std::vector<std::string> csec_closed = closed_during(
            csec_gaps, [&](const std::string& n) { return csec_fac.contains(n) && !csec_unranked.contains(n); });
        // A count that takes a cell of the caesareans left blank is not
        // ranked: named after the ranking with its cells.
        const BlankCells csec_blank =
            counted_cells_left_blank(trend, rows, {{T("caesareans", "césariennes"), &CSEC_RX()}});
        const FacilityMap csec_open =
            without_places(without_places(csec_fac, csec_unranked), {csec_closed.begin(), csec_closed.end()});
        const std::vector<std::string> csec_blank_out = ranked_over_blank(csec_open, csec_blank);
        const FacilityMap csec_ranked = without_places(csec_open, {csec_blank_out.begin(), csec_blank_out.end()});
        Checked csec_count = checked_value(csec, doc, CSEC_RX());
        csec_count.to_validate = csec_count.to_validate || csec_c.mostly;
        const std::string shown = bold_share(checked_share(csec_count, deliveries));
        const std::string csec_note = not_ranked_months_note(csec_gaps, csec_missing, "caesarean", "de césarienne");
        const std::string csec_after = not_ranked_blank_sentence(csec_blank, csec_blank_out) +
                                       closed_sentence(csec_gaps, csec_closed) +
                                       (csec_note.empty() ? std::string() : " " + csec_note);
        if (csec_ranked.empty())
            // Nothing left to rank: no facility is said to perform the most.
            para2.push_back(T("The caesarean section rate of the district is " + shown + " (" + fmt(csec) +
                                  " caesareans)." + csec_after,
                              "Le taux de césarienne du district est de " + shown + " (" + fmt(csec) +
                                  " césariennes)." + csec_after));
        else {
            // Every facility of a tie, each with the months it lacks.
            const std::string cs_where =
                tied_names(largest_keys(csec_ranked), "**",
                           [&](const std::string& name) { return missing_note(csec_gaps, name); });
            para2.push_back(T("The caesarean section rate of the district is " + shown + " (" + fmt(csec) +
                                  " caesareans), most performed in " + cs_where + "." + csec_after,
                              "Le taux de césarienne du district est de " + shown + " (" + fmt(csec) +
                                  " césariennes), la plupart réalisées à " + cs_where + "." + csec_after));
        }
    }
    // A facility that declares more births than it recorded is a figure to
    // validate, as is the district's share that counts it: no practice is
    // judged good on it.
    const std::string declarations_note = civ != 0 ? pair_note(declared, declared_over) : std::string();
    if (civ != 0) {
        const Checked births = liveb_reported ? checked_value(liveb, doc, LIVEB_FAC_RX()) : deliveries;
        Checked civ_count = checked_value(civ, doc, CIVREG_RX());
        civ_count.to_validate = civ_count.to_validate || civ_c.mostly;
        Checked cr = checked_share(civ_count, births);
        // Live births another of their pairs doubts are no whole for the
        // declarations either, as for the ratios above.
        cr.to_validate = cr.to_validate || !declarations_note.empty() || births_doubt;
        const std::string shown = bold_share(cr, 0);
        const bool judged = may_judge(cr);
        const bool low = judged && *cr.value < 80;
        // Without a row of live births the share is counted against the
        // deliveries, and says so.
        const std::string against = T(liveb_reported ? " of live births"
                                                     : " of facility deliveries (counted in place of the live births, "
                                                       "which no row holds)",
                                      liveb_reported ? " des naissances vivantes"
                                                     : " des accouchements en formation (comptés à la place des "
                                                       "naissances vivantes, qu'aucune ligne ne porte)");
        para2.push_back(T(shown + against + " were declared to the civil status registry" +
                              (low      ? " — registration must be systematized at the maternity."
                               : judged ? ", a good registration practice."
                                        : "."),
                          shown + against + (liveb_reported ? " ont été déclarées" : " ont été déclarés") +
                              " à l'état civil" +
                              (low      ? " — l'enregistrement doit être systématisé à la maternité."
                               : judged ? ", une bonne pratique d'enregistrement."
                                        : ".")));
    }
    if (!para2.empty()) out.push_back(paragraph(para2));
    if (!declarations_note.empty()) out.insert(out.end(), {"", declarations_note});
    // The counts printed, with the months they lack.
    {
        std::vector<const CountGaps*> printed{&deliv_c};
        if (!matd_fac.empty()) printed.push_back(&matd_c);
        if (stillb_sent && (stillb != 0 || neod != 0)) printed.push_back(&stillb_c);
        if (neod_sent && (stillb != 0 || neod != 0)) printed.push_back(&neod_c);
        if (csec != 0) printed.push_back(&csec_c);
        if (civ != 0) printed.push_back(&civ_c);
        const Lines notes = counts_gaps_notes(printed);
        out.insert(out.end(), notes.begin(), notes.end());
    }

    if (!trend.months().empty()) {
        if (const auto element = best_element(rows, DELIV_FAC_RX())) {
            const Series monthly = trend.series_element(*element);
            // The months of the deliveries the section prints: marked as
            // their total is.
            const std::vector<std::string> marked = deliveries.to_validate
                                                        ? std::vector<std::string>{T("deliveries", "accouchements")}
                                                        : std::vector<std::string>{};
            if (monthly.values.size() >= 2 && any_nonzero(monthly.values))
                add_figure(figs, out,
                           T("Monthly trend of deliveries conducted in facility, " + plabel,
                             "Tendance mensuelle des accouchements réalisés en formation, " + plabel) +
                               caption_to_validate(marked),
                           [&](const fs::path& png) {
                               return charts::trend_line(monthly.labels, monthly.values,
                                                         T("Monthly trend of facility deliveries",
                                                           "Tendance mensuelle des accouchements en formation"),
                                                         png);
                           });
        }
    }
    // Without a row of live births the deliveries stand in for them: said,
    // the live births being missing, not zero.
    const std::string absent = absent_lines_note(
        absent_lines(rows, {{&LIVEB_FAC_RX(), "live births in the facility", "naissances vivantes dans la formation"}}),
        plabel);
    if (!absent.empty()) out.insert(out.end(), {"", absent});
    return out;
}

}  // namespace corvane::legacy::halvern::report
