// Section 4: maternal, neonatal and perinatal deaths. The mortality summary
// of the scope, where each count comes from, and the facilities with a
// death, a notification or a review, on landscape pages.
//
// Counts are the period's; notification and review rates are over the review
// window. A blank count is the dash, a blank rate after a death is "not
// reported", and a rate with nothing to respond to is n/a: never 0.
#include <algorithm>
#include <array>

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

namespace {

// For sort keys and for adding an optional part to a sum. The cells of the tables print their
// counts through num(total(...)) instead, which keeps a blank apart from a zero.
double zero_if_blank(std::optional<double> v) { return blank(v) ? 0.0 : *v; }

// A weekly line as death_sources_() quotes it: its key in the totals, then its English and French
// wording.
struct Weekly {
    std::string_view key, en, fr;
};
// The weekly newborn-death lines the sources paragraph names when held.
constexpr std::array<Weekly, 3> WEEKLY_NEWBORN = {{
    {"MAPE_EARLY_NEONATAL_DEATHS", "early neonatal (MAPE16_H_31)", "néonatals précoces (MAPE16_H_31)"},
    {"MAPE_NEONATAL_DEATHS", "neonatal (MAPE16_H_26)", "néonatals (MAPE16_H_26)"},
    {"MAPE_LATE_NEONATAL_DEATHS", "late neonatal", "néonatals tardifs"},
}};

// The code of the DHIS2 line the mapping read for an indicator in this
// store: the start of its element name, up to a space or to a point that no
// digit follows ("RMA2026_5.8.3_23" of "RMA2026_5.8.3_23.Nombre de mort-nés
// revus"); a name that opens with no code is given whole. The forms renumber
// their lines, so the note names what was read, never a fixed code.
std::string line_code(const data::Dataset& ds, std::string_view key) {
    // No record, a record without an element and an element with an empty name are treated alike:
    // the sentence then says in words that no line was read, instead of leaving empty brackets.
    const data::ElementRead* read = ds.elements.find(key);
    if (read == nullptr || !read->second || read->second->empty())
        return T("no line read in the period", "aucune ligne lue sur la période");
    const std::string& name = *read->second;
    std::size_t end = 0;
    // In "RMA2026_5.8.3_23.Nombre" the points before 8 and 3 are followed by digits and stay in
    // the code; the point before "Nombre" is not, so the scan stops there. A point at the very end
    // also stops it, and that test comes first so that the next character is not read past the
    // end.
    while (end < name.size() && name[end] != ' ' &&
           !(name[end] == '.' && (end + 1 == name.size() || name[end + 1] < '0' || name[end + 1] > '9')))
        ++end;
    const std::string code = name.substr(0, end);
    // A code must hold at least one digit. "Nombre de décès" stops at its first space and yields
    // "Nombre", which has none, so the whole name is returned.
    const bool coded = code.find_first_of("0123456789") != std::string::npos;
    // The name comes from the data and is placed inside running text, so it passes through the
    // markdown helper before it is returned.
    return core::render::markdown::line_safe(coded ? code : name);
}

}  // namespace

// Writes section 4. Two tests can end it with a note under the heading; past them come the summary
// with its sources paragraph, then the table by facility on landscape pages, followed by the notes
// on deaths that may not have been recorded.
void Builder::deaths() {
    add({"## 4. " + T("Maternal, neonatal and perinatal death surveillance and response",
                      "Surveillance des décès maternels, néonatals et périnatals et riposte"),
         ""});
    // Tested first, because whether any death value is held means little until the lines that hold
    // deaths are confirmed.
    if (!mpdsr_mapped) {
        note(T("Not assessed: the DHIS2 lines holding deaths, notifications and reviews are not yet confirmed by the "
               "District Medical Officer.",
               "Non évalué : les lignes DHIS2 des décès, notifications et revues ne sont pas encore validées par le "
               "Médecin Chef de District."));
        return;
    }
    // The lines are confirmed but hold no value. Stopping here keeps a table full of blanks from
    // being read as a period without deaths.
    if (!deaths_held) {
        note(T("Not assessed: no facility has a value on any death line for this period. DHIS2 does not store a typed "
               "0 for most death lines, so this cannot be read as zero deaths. Fetch the period again; the weekly "
               "notifications are now included.",
               "Non évalué : aucune formation n'a de valeur sur les lignes de décès pour cette période. DHIS2 ne "
               "stocke pas un 0 saisi pour la plupart de ces lignes : cela ne signifie pas zéro décès. Retélécharger "
               "la période ; les notifications hebdomadaires sont désormais incluses."));
        return;
    }
    para(T("A maternal death is a sentinel event: it is notified within 24 hours and reviewed. Stillbirths and early "
           "neonatal deaths are reviewed with the perinatal review. The monthly form holds the deaths and the "
           "reviews. The weekly form notifies deaths and has no review line.",
           "Un décès maternel est un événement sentinelle : il est notifié sous 24 heures et revu. Les mort-nés et "
           "les décès néonatals précoces sont revus avec la revue périnatale. Le formulaire mensuel porte les décès "
           "et les revues. Le formulaire hebdomadaire notifie les décès et n'a pas de ligne de revue."));
    add({"### 4.1 " + T("Mortality summary", "Synthèse de la mortalité"), ""});
    mortality_table();
    // Takes the same two sources as mortality_table(), so the figures in the paragraph agree with
    // the table above it.
    para(death_sources_(district_mpdsr, r.totals));
    // The turn to landscape is paired with the return to portrait at the end of the method. Both
    // early returns stand above this line, and facility_deaths() returning early does not skip the
    // end, so the two marks stay paired. A return added between them would break that.
    add({"[[PAGE:LANDSCAPE]]", ""});
    add({"### 4.2 " + T("Deaths, notification and review by facility", "Décès, notification et revue par formation"),
         ""});
    facility_deaths();
    // The list holds names with their deliveries. The deliveries are printed beside each name
    // because they are the reason to doubt the absence of deaths.
    if (!r.silent.empty()) {
        std::vector<std::string> items;
        for (const auto& [name, deliveries] : r.silent)
            items.push_back(shown_name(name) + " (" + num(deliveries) + T(" deliveries)", " accouchements)"));
        std::string list = join(items, ", ");
        note(T("Possible unrecorded deaths (no stillbirth or newborn death in 6 months despite deliveries): " + list +
                   ".",
               "Décès possiblement non enregistrés (aucun mort-né ni décès néonatal en 6 mois malgré des "
               "accouchements) : " +
                   list + "."));
    }
    // An empty list means something only if the search ran. This note tells a search that found
    // nobody from one that could not be made.
    if (!r.silent_ran)
        note(T("Unrecorded deaths were not looked for: the stillbirth and newborn death lines are not held for every "
               "one of the last 6 months.",
               "Les décès non enregistrés n'ont pas été recherchés : les lignes de mort-nés et de décès néonatals ne "
               "sont pas disponibles pour chacun des 6 derniers mois."));
    add({"[[PAGE:PORTRAIT]]", ""});
}

// The cell of a mortality rate. Small numbers are explained in words even if a value was computed,
// so a rate resting on few births is not shown; any other blank part gives the dash.
std::string Builder::ratio_cell_(const engine::Rate& rate, std::string_view scale) const {
    if (blank(rate.numerator) || blank(rate.denominator) || blank(rate.value) || rate.small_numbers)
        return rate.small_numbers ? T("not given (under 1,000 live births)",
                                      "non donné (moins de 1 000 naissances vivantes)")
                                  : std::string(DASH);
    // The scale is compared as text, so callers must pass exactly "100,000" to get a whole number.
    // Any other scale gets one decimal: 12.5 against "1,000" shows as "12.5 / 1,000".
    int dec = scale == "100,000" ? 0 : 1;
    return num(rate.value, dec) + " / " + std::string(scale);
}

// Builds the summary for the whole scope in four columns: indicator, numerator, denominator,
// value. The small functions at the top each produce one kind of row or cell, and the order of the
// calls below them is the order of the table.
void Builder::mortality_table() {
    const auto& mp = district_mpdsr;
    const Values& totals = r.totals;
    auto count = [&](Var v) { return num(total(totals, v)); };
    // The same three outcomes as response_cell(), without the colours: no death in the window
    // gives "n/a", a death with a blank rate gives "not reported", and anything else gives the
    // percentage.
    auto review = [](std::optional<double> window, std::optional<double> rate) -> std::string {
        if (blank(window) || *window == 0) return "n/a";
        if (blank(rate)) return T("not reported", "non rapporté");
        return pc(rate, 0);
    };
    // A rate that was not computed is replaced by an empty one, so its row stays in the table.
    auto rate_of = [&](std::string_view key) {
        const auto* rate = r.mortality.find(key);
        return rate == nullptr ? engine::Rate{} : *rate;
    };
    std::string dash(DASH);
    std::vector<std::vector<std::string>> rows;
    // A simple count has nothing to be divided by: the count stands as both numerator and value,
    // with the dash between them.
    auto plain = [&](std::string en, std::string fr, Var v) { rows.push_back({T(en, fr), count(v), dash, count(v)}); };
    plain("Maternal deaths in facilities", "Décès maternels en FOSA", Var::MAT_DEATHS_HF);
    plain("Maternal deaths in the community", "Décès maternels en communauté", Var::MAT_DEATHS_COMMUNITY);
    plain("Maternal deaths notified weekly", "Décès maternels notifiés (hebdomadaire)", Var::MAT_DEATHS_NOTIFIED);
    // The columns do not cover the same span. The reviews are those of the period, while the
    // denominator and the rate are those of the review window. With 1 review in the period and 3
    // deaths in the window, the row shows 1 and 3, but the percentage comes from D8 and need not
    // be one third.
    rows.push_back({T("Maternal deaths reviewed", "Décès maternels revus"), count(Var::MAT_DEATHS_REVIEWED),
                    num(get(mp, "maternal_deaths_window")),
                    review(get(mp, "maternal_deaths_window"), get(mp, "D8"))});
    plain("Fresh stillbirths", "Mort-nés frais", Var::STILLBIRTH_FRESH);
    plain("Macerated stillbirths", "Mort-nés macérés", Var::STILLBIRTH_MACERATED);
    plain("Early neonatal deaths", "Décès néonatals précoces", Var::NEONATAL_DEATHS_EARLY);
    // Taken from the computed results and not added up here. The row is written out because this
    // figure is not a line of the totals, which is what the helper for simple counts reads.
    std::string perinatal = num(get(mp, "perinatal_deaths"));
    rows.push_back({T("Perinatal deaths", "Décès périnatals"), perinatal, dash, perinatal});
    plain("Perinatal deaths notified weekly", "Décès périnatals notifiés (hebdomadaire)",
          Var::PERINATAL_DEATHS_NOTIFIED);
    // Built like the row of maternal reviews: the period's reviews against the window's deaths,
    // with the rate of D9.
    rows.push_back({T("Perinatal deaths reviewed", "Décès périnatals revus"), count(Var::PERINATAL_DEATHS_REVIEWED),
                    num(get(mp, "perinatal_deaths_window")),
                    review(get(mp, "perinatal_deaths_window"), get(mp, "D9"))});
    plain("Live births", "Naissances vivantes", Var::LIVE_BIRTHS);
    // The rate brings its own numerator and denominator, so the three figures of a row come from
    // one calculation. These two are printed even when ratio_cell_() withholds the rate for small
    // numbers.
    auto ratio = [&](std::string en, std::string fr, std::string_view key, std::string_view scale) {
        engine::Rate rate = rate_of(key);
        rows.push_back({T(en, fr), num(rate.numerator), num(rate.denominator), ratio_cell_(rate, scale)});
    };
    ratio("Institutional maternal mortality ratio", "Ratio de mortalité maternelle institutionnel", "D2", "100,000");
    ratio("Stillbirth rate", "Taux de mortinatalité", "D3", "1,000");
    // A share, not a ratio to births, so it is printed as a percentage and does not pass through
    // ratio_cell_(), which would withhold it for small numbers.
    engine::Rate d4 = rate_of("D4");
    rows.push_back({T("Fresh stillbirths as a share of stillbirths", "Part des mort-nés frais"), num(d4.numerator),
                    num(d4.denominator), pc(d4.value, 0)});
    ratio("Early neonatal mortality rate", "Taux de mortalité néonatale précoce", "D5", "1,000");
    ratio("Perinatal mortality rate", "Taux de mortalité périnatale", "D6", "1,000");
    // The row needs a previous period and a facility count in it. A blank community count is added
    // as 0, so 2 and blank give 2, but a blank facility count drops the row instead of showing a
    // zero.
    if (r.previous_period && !blank(total(r.previous_totals, Var::MAT_DEATHS_HF))) {
        double previous = r.previous_totals[Var::MAT_DEATHS_HF] +
                          zero_if_blank(total(r.previous_totals, Var::MAT_DEATHS_COMMUNITY));
        // The name of the previous period is made once and used in both languages of the row
        // label.
        std::string shown = num(previous), when = core::periods::label(*r.previous_period, lang);
        rows.push_back({T("Maternal deaths, previous period (" + when + ")",
                          "Décès maternels, période précédente (" + when + ")"),
                        shown, dash, shown});
    }
    // An empty list of districts means that the scope is a single district; otherwise the caption
    // speaks of the region.
    std::string caption = district_names.empty()
                              ? T("District mortality and MPDSR summary, ", "Synthèse de la mortalité et de la SDMPR du district, ")
                              : T("Regional mortality and MPDSR summary, ",
                                  "Synthèse régionale de la mortalité et de la SDMPR, ");
    table(caption + label,
          {T("Indicator", "Indicateur"), T("Numerator", "Numérateur"), T("Denominator", "Dénominateur"),
           T("Value", "Valeur")},
          rows, {1, 2, 3});
}

// Explains in one paragraph where the counts of the summary come from, and repeats them with the
// DHIS2 line behind the reviews and the weekly notifications.
std::string Builder::death_sources_(const engine::Mpdsr& mp, const Values& totals) const {
    bool small = true;
    // One rate that is not marked as small is enough to drop the sentence on small numbers. D4 is
    // passed over because the table prints it whatever the number of births.
    for (const auto& [key, rate] : r.mortality)
        if (key != "D4" && !rate.small_numbers) small = false;
    std::vector<std::string> weekly_en, weekly_fr;
    // Blank lines are passed over, so the paragraph quotes the weekly figures that are held and no
    // others. The two lists are filled together and keep the same order in both languages.
    for (const auto& line : WEEKLY_NEWBORN) {
        auto v = totals.get(line.key);
        if (blank(v)) continue;
        weekly_en.push_back(std::string(line.en) + " " + num(v));
        weekly_fr.push_back(std::string(line.fr) + " " + num(v));
    }
    // The clause brings its own opening separator, so it disappears without a trace when no weekly
    // line is held.
    std::string weekly = weekly_en.empty() ? "" : T("; weekly also " + join(weekly_en, ", "),
                                                   " ; hebdomadaire aussi " + join(weekly_fr, ", "));
    // For the two totals of the paragraph a blank is spelled out as "not reported", while the
    // detailed counts in brackets go through the function below.
    auto told = [](std::optional<double> v) { return blank(v) ? T("not reported", "non rapporté") : num(v); };
    auto count = [&](Var v) { return num(total(totals, v)); };
    std::string maternal = told(get(mp, "maternal_deaths")), perinatal = told(get(mp, "perinatal_deaths"));
    std::string small_text = small ? T(" Mortality rates are not given below 1,000 live births (small numbers).",
                                       " Les taux de mortalité ne sont pas donnés sous 1 000 naissances vivantes "
                                       "(petits effectifs).")
                                   : "";
    // Looked up once and used in both languages. The keys are those of the dataset's elements, not
    // the names of the totals.
    const std::string stillbirths_reviewed = line_code(ds, "stillbirths_reviewed"),
                      neonatal_reviewed = line_code(ds, "neonatal_deaths_reviewed"),
                      maternal_notified = line_code(ds, "mape_maternal_deaths"),
                      perinatal_notified = line_code(ds, "mape_perinatal_deaths");
    // Both languages are assembled in full with the same figures in the same order. A figure or a
    // clause changed in one half has to be changed in the other.
    return T("The monthly RMA holds the deaths and the reviews. Maternal deaths reviewed are the RMA review line. "
             "Perinatal reviews add stillbirths reviewed (" + stillbirths_reviewed +
                 ") to neonatal deaths aged 0 to 27 days reviewed (" + neonatal_reviewed +
                 "). That sum is wider than stillbirths plus the first week of life, and it can "
                 "be higher than the perinatal count. The weekly MAPE form (CU76ZDS1fYv) notifies deaths and has no "
                 "review line: maternal deaths are " + maternal_notified + ", perinatal deaths " + perinatal_notified +
                 weekly + ". Maternal deaths on the RMA: " + maternal + " (" + count(Var::MAT_DEATHS_HF) +
                 " in facilities, " + count(Var::MAT_DEATHS_COMMUNITY) +
                 " in the community); notified weekly: " + count(Var::MAT_DEATHS_NOTIFIED) +
                 ". Perinatal deaths on the RMA: " + perinatal + " (fresh stillbirths " +
                 count(Var::STILLBIRTH_FRESH) + ", macerated " + count(Var::STILLBIRTH_MACERATED) +
                 ", early neonatal " + count(Var::NEONATAL_DEATHS_EARLY) +
                 "); notified weekly: " + count(Var::PERINATAL_DEATHS_NOTIFIED) + ". " + count(Var::LIVE_BIRTHS) +
                 " live births." + small_text,
             "Le RMA mensuel porte les décès et les revues. Les décès maternels revus sont la ligne de revue du RMA. "
             "Les revues périnatales additionnent les morti-naissances revues (" + stillbirths_reviewed +
                 ") et les décès néonatals de 0 à 27 jours revus (" + neonatal_reviewed +
                 "). Cette somme est plus large que les mort-nés plus "
                 "la première semaine de vie, et elle peut dépasser le nombre de décès périnatals. Le formulaire MAPE "
                 "hebdomadaire (CU76ZDS1fYv) notifie les décès et n'a pas de ligne de revue : décès maternels " +
                 maternal_notified + ", décès périnatals " + perinatal_notified +
                 weekly + ". Décès maternels au RMA : " + maternal + " (" + count(Var::MAT_DEATHS_HF) + " en FOSA, " +
                 count(Var::MAT_DEATHS_COMMUNITY) + " en communauté) ; notifiés en hebdomadaire : " +
                 count(Var::MAT_DEATHS_NOTIFIED) + ". Décès périnatals au RMA : " + perinatal +
                 " (mort-nés frais " + count(Var::STILLBIRTH_FRESH) + ", macérés " +
                 count(Var::STILLBIRTH_MACERATED) + ", néonatals précoces " + count(Var::NEONATAL_DEATHS_EARLY) +
                 ") ; notifiés en hebdomadaire : " + count(Var::PERINATAL_DEATHS_NOTIFIED) + ". " +
                 count(Var::LIVE_BIRTHS) + " naissances vivantes." + small_text);
}

// Keeps the units with something to show, sorts them by gravity, fills one row each and closes
// with a paragraph on how to read the table.
void Builder::facility_deaths() {
    // A unit with its sort keys worked out beforehand. In the first three a blank has become a
    // number, which suits ordering; the cells are read again from the unit, so a blank is not
    // printed as a zero.
    struct Kept {
        double maternal_window, perinatal, notified;
        std::string folded;
        const engine::UnitResult* unit;
    };
    std::vector<Kept> kept;
    for (const auto& u : units) {
        // This test decides who is listed. The sentence for an empty table and the paragraph under
        // a full one both spell out what qualifies, so they have to follow any change to it.
        if (!engine::reported_death(u.totals, u.mpdsr)) continue;
        // The keys mix two spans: maternal deaths are those of the review window, perinatal deaths
        // and notifications those of the period. A maternal death from earlier in the window can
        // therefore raise a unit whose own count for the period is 0.
        kept.push_back({zero_if_blank(get(u.mpdsr, "maternal_deaths_window")),
                        zero_if_blank(get(u.mpdsr, "perinatal_deaths")),
                        engine::n(u.totals[Var::MAT_DEATHS_NOTIFIED]), base::casefold(u.unit), &u});
    }
    // Says in words that there is nothing to list, and returns before the table and the paragraph
    // that explains it.
    if (kept.empty()) {
        para(T("No facility reported a maternal death, a stillbirth, an early neonatal death, a weekly notification or "
               "a review in this period.",
               "Aucune formation n'a rapporté de décès maternel, de mort-né, de décès néonatal précoce, de "
               "notification hebdomadaire ou de revue sur cette période."));
        return;
    }
    // Maternal deaths first, then perinatal deaths, then weekly notifications, each from high to
    // low, then the name. A unit with 1 maternal and no perinatal death comes before one with none
    // and 5.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        if (a.maternal_window != b.maternal_window) return a.maternal_window > b.maternal_window;
        if (a.perinatal != b.perinatal) return a.perinatal > b.perinatal;
        if (a.notified != b.notified) return a.notified > b.notified;
        return a.folded < b.folded;
    });
    // The cell of response_cell(), except that its "n/a" becomes the light shade used for what
    // does not apply. The comparison rests on that exact text.
    auto rate = [&](std::optional<double> value, const Band& band, std::optional<double> deaths) {
        std::string cell = response_cell(value, band, deaths, rules);
        return cell == "n/a" ? shade(engine::LIGHT) : cell;
    };
    // Each wraps an engine function in the type that response_cell() expects. The maternal band
    // serves both the notification and the review of maternal deaths.
    Band maternal = [](std::optional<double> v, const variables::Rules& rules) { return engine::maternal_band(v, rules); };
    Band perinatal = [](std::optional<double> v, const variables::Rules& rules) {
        return engine::perinatal_band(v, rules);
    };
    std::vector<std::vector<std::string>> rows;
    for (const auto& k : kept) {
        const auto& u = *k.unit;
        // Reads the unit's own totals for the period, so a blank stays blank in the count columns.
        auto count = [&](Var v) { return num(total(u.totals, v)); };
        std::string notified = count(Var::MAT_DEATHS_NOTIFIED);
        // A notification that the monthly form does not bear out keeps its count and gains words
        // and a red shade, so the mismatch shows in the row itself.
        if (notified_not_on_rma(u) != nullptr)
            notified = shade(engine::RED, T(notified + " not on RMA", notified + " absent du RMA"));
        auto window = get(u.mpdsr, "maternal_deaths_window");
        // Bold marks a maternal death in the window or a weekly maternal notification. A unit
        // listed for stillbirths alone stays in plain type. A blank window does not count as a
        // death.
        bool bold = (!blank(window) && *window != 0) || k.notified != 0;
        std::string name = cell_name(u.unit);
        // Twelve cells, in the order of the twelve headings below. Both maternal rates are judged
        // against the maternal deaths of the window, and the perinatal rate against the perinatal
        // deaths of the window, so that "n/a" depends on the deaths the rate was meant to cover.
        rows.push_back({bold ? "**" + name + "**" : name, count(Var::LIVE_BIRTHS), count(Var::STILLBIRTH_FRESH),
                        count(Var::STILLBIRTH_MACERATED), count(Var::NEONATAL_DEATHS_EARLY),
                        count(Var::MAT_DEATHS_HF) + " / " + count(Var::MAT_DEATHS_COMMUNITY), notified,
                        count(Var::MAT_DEATHS_REVIEWED), rate(get(u.mpdsr, "D7"), maternal, window),
                        rate(get(u.mpdsr, "D8"), maternal, window), count(Var::PERINATAL_DEATHS_REVIEWED),
                        rate(get(u.mpdsr, "D9"), perinatal, get(u.mpdsr, "perinatal_deaths_window"))});
    }
    table(T("Maternal and perinatal deaths, notification and review by facility, ",
            "Décès maternels et périnatals, notification et revue par formation, ") +
              label,
          {T("Facility", "Formation"), T("Live births", "Naissances vivantes"), T("SB fresh", "MN frais"),
           T("SB mac.", "MN mac."), T("Early neonatal", "Néonatal précoce"),
           T("Mat. HF / comm.", "Mat. FOSA / comm."), T("Notified", "Notifiés"), T("Reviewed", "Revus"),
           T("Notif. rate", "Taux notif."), T("Review rate", "Taux revue"),
           T("Perinatal reviewed", "Périnatals revus"), T("Perinatal review", "Revue périnatale")},
          rows, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // The units passed over by the filter above: 20 units with 6 kept leave 14. The kept units are
    // a subset, so the unsigned subtraction cannot wrap.
    std::string omitted = none_omitted(static_cast<long long>(units.size() - kept.size()), "facility", "facilities",
                                       "formation", "formations");
    // The sentence stands in the middle of the paragraph, so it needs a space after it, but only
    // when there is a sentence.
    if (!omitted.empty()) omitted += " ";
    // The window adds the lag month only to a one-month review.
    bool own_months = ds.window_months == ds.months;
    // The wording on the percentage depends on whether the review window has as many months as the
    // period. If it does, the text speaks of the months of the period; if not, of this month and
    // the previous one. The counts are described as the period's in both cases, since they are
    // read from the unit's totals.
    para(T("The table lists only facilities with a maternal death, a stillbirth, an early neonatal death, a weekly "
           "notification or a review. " +
               omitted +
               "A blank on a row that remains is a dash or \"not reported\", never 0. A printed 0 is a zero the form "
               "stored: the weekly notification line stores its zeros, while a monthly death or review line left "
               "blank stays a dash. Where there was no death to notify or review, the rate is n/a. " +
               (own_months ? "The percent uses the months of this period."
                           : "The percent uses this month and the previous one, because a review often follows in "
                             "the next month.") +
               " The count is this period only. Facilities with a maternal death are in bold.",
           "Le tableau ne liste que les formations avec un décès maternel, un mort-né, un décès néonatal précoce, une "
           "notification hebdomadaire ou une revue. " +
               omitted +
               "Une case vide sur une ligne qui reste est un tiret ou « non rapporté », jamais 0. Un 0 imprimé est un "
               "zéro stocké par le formulaire : la ligne de notification hebdomadaire stocke ses zéros, alors qu'une "
               "ligne mensuelle de décès ou de revue laissée vide reste un tiret. Sans décès à notifier ou à revoir, "
               "le taux est n/a. " +
               (own_months ? "Le pourcentage utilise les mois de cette période."
                           : "Le pourcentage utilise ce mois et le précédent, car la revue suit souvent le mois "
                             "suivant.") +
               " Le nombre est celui de cette période seulement. Les formations avec un décès maternel sont en gras."));
}

}  // namespace corvane::products::rh::document
