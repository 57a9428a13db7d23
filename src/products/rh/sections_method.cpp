// Section 2: what the review covers, where its numbers come from, blank and
// zero, the checks and their scoring, the colours, the thresholds in force
// and what changed from the spreadsheet tool.
//
// The colour legend and the change table are fixed texts: their 80, 50, 100
// and 5 per cent are the tool's defaults, while the 2.5 paragraphs state the
// thresholds this run actually used.
#include <algorithm>
#include <array>

#include "core/i18n.hpp"
#include "core/render/markdown.hpp"
#include "products/rh/document.hpp"
#include "products/rh/document_parts.hpp"
#include "products/rh/texts.hpp"

namespace corvane::products::rh::document {

using core::i18n::T;
using namespace parts;
using variables::Setting;

namespace {

// One row of the colour legend. cls is the engine class that gives the first cell its shade, and
// symbol is shared by both languages, which is why it has no French twin. An empty en marks a row
// whose first cell carries a shade but no word; method() tests en alone, so en and fr have to be
// empty together. The views point at string literals, so nothing here owns its text.
struct Legend {
    std::string_view cls, en, fr, symbol, range_en, range_fr, meaning_en, meaning_fr;
};
// The order here is the order of the printed rows. The array size is written out: raising it
// without adding a row would leave a value-initialised entry, printed as a blank line, and adding
// a row without raising it does not compile.
constexpr std::array<Legend, 5> LEGEND = {{
    {engine::GREEN, "Green", "Vert", "\u2714", "80% and above. Maternal notification and review: 100% only.",
     "80 % et plus. Notification et revue maternelles : 100 % seulement.", "Acceptable", "Acceptable"},
    {engine::YELLOW, "Yellow", "Jaune", "!", "50 to 79. Maternal notification and review: 50 to under 100.",
     "50 à 79. Notification et revue maternelles : 50 à moins de 100.", "Review and correct",
     "À revoir et corriger"},
    {engine::RED, "Red", "Rouge", "\u2716", "Below 50, or above 100% where that is impossible.",
     "Sous 50, ou au-delà de 100 % là où c'est impossible.", "Critical: correct before validation",
     "Critique : corriger avant validation"},
    {engine::GREY, "Grey", "Gris", "\u2013", "Not assessable, or not scored.", "Non évaluable, ou non noté.",
     "The figure was missing, or the facility sent nothing scorable.",
     "Le chiffre manquait, ou la formation n'a rien transmis de notable."},
    {engine::LIGHT, "", "", "n/a", "Not applicable.", "Non applicable.",
     "No event to check, for example no delivery or no death.",
     "Aucun événement à contrôler, par exemple aucun accouchement ou aucun décès."},
}};

// One line of the change table: the former rule and the present one, each in both languages. Both
// pairs should describe the same rule, since the two cells are printed side by side in one row.
struct Change {
    std::string_view before_en, before_fr, now_en, now_fr;
};
// method() numbers these rows by their position, so inserting an entry in the middle renumbers
// those after it. An entry is plain text: changing it alters no computation, and a change to a
// rule named here has to be carried into the text by hand.
constexpr std::array<Change, 7> CHANGES = {{
    {"Completeness always gave the full 20 points", "La complétude donnait toujours les 20 points",
     "Proportional to the required values that are present", "Au prorata des valeurs obligatoires présentes"},
    {"A flat 10 points off per failed check, and a missing value counted as a failure",
     "10 points retirés par contrôle en échec, et une valeur manquante comptée comme un échec",
     "80 points shared across the checks that could be assessed; a missing value is not failed twice",
     "80 points partagés entre les contrôles évaluables ; une valeur manquante n'est pas sanctionnée deux fois"},
    {"Complication rate at 80% or above coloured green", "Taux de complications coloré en vert à partir de 80 %",
     "Shown with no colour: it has no target", "Affiché sans couleur : il n'a pas de cible"},
    {"A caesarean rate of 0% always green", "Un taux de césarienne de 0 % toujours vert",
     "Yellow below 5% where the facility has a theatre", "Jaune sous 5 % là où la formation a un bloc"},
    {"A ratio above 100% could raise the performance score",
     "Un ratio au-delà de 100 % pouvait augmenter le score de performance",
     "Where that ratio is impossible, it scores 0", "Là où ce ratio est impossible, il compte 0"},
    {"Fewer family-planning methods", "Moins de méthodes de planification familiale", "15 methods, the 2026 form",
     "15 méthodes, le formulaire 2026"},
    {"No weekly death notification read beside the monthly report",
     "Pas de notification hebdomadaire de décès lue à côté du rapport mensuel",
     "Weekly MAPE notifications are compared with the monthly RMA. The weekly form has no review line",
     "Les notifications MAPE hebdomadaires sont comparées au RMA mensuel. Le formulaire hebdomadaire n'a pas de "
     "ligne de revue"},
}};


// Looks up a check's text and falls back to the id itself. A check added to the engine before its
// title, rule or flag is written therefore still gets a table row, with its code standing in for
// the absent text.
std::string pick_of(const std::vector<texts::Entry>& table, std::string_view id) {
    const auto* p = texts::find(table, id);
    return p ? texts::pick(*p) : std::string(id);
}

}  // namespace

// Returns the place phrase as an English and a French text, ready to be set in the middle of a
// sentence. Districts present give the regional wording, for example "the 3 districts and 12
// health facilities of the Lowmarch Region"; none gives the wording for a single health district.
std::pair<std::string, std::string> Builder::where_() const {
    // One facility, or one district, in the singular.
    const bool one = units.size() == 1;
    std::string facilities = std::to_string(units.size());
    std::string facilities_en = facilities + (one ? " health facility" : " health facilities");
    // The French plural brings its own article while the singular has none, so the French returns
    // below add no article before it. The English text has no article here, and the
    // single-district return puts "the" in front itself. Moving an article from one place to the
    // other would double it or lose it in one of the two wordings.
    std::string facilities_fr = one ? "1 formation sanitaire" : "les " + facilities + " formations sanitaires";
    // The presence of names, not their number, selects the regional wording: a regional document
    // with one district still names the region, as "the 1 district and 4 health facilities".
    if (!district_names.empty()) {
        const bool one_district = district_names.size() == 1;
        std::string count = std::to_string(district_names.size());
        return {"the " + count + (one_district ? " district and " : " districts and ") + facilities_en +
                    " of the Lowmarch Region",
                (one_district ? "1 district et " : "les " + count + " districts et ") + facilities_fr +
                    " de la région du Basmarche"};
    }
    // The scope passes through line_safe once, before both sentences are built, so the two
    // languages carry the same treated name into the Markdown and the French preposition is chosen
    // on that same text.
    std::string scope = core::render::markdown::line_safe(ds.scope);
    return {"the " + facilities_en + " of " + scope + " Health District",
            facilities_fr + " du district de santé " + core::i18n::de_name(scope)};
}

// Tells whether the lines a check compares are mapped, without looking at any reported value.
// method_checks_ uses it both to leave a check out of the table and to decide whether M6 needs its
// explanation. The two special cases come first because they can only refuse; a check that passes
// them still goes through the general table of needs.
bool Builder::check_runs_(std::string_view cid) const {
    // C8 depends on the list of methods in the rules, which is a list and not a single mapped
    // variable. With that list empty the check has nothing to add up and gets no row.
    if (cid == "C8" && rules.methods().empty()) return false;
    // Either of the two perinatal lines is enough to go on, so this refuses M5 when both are
    // unmapped. With the notified line mapped and the reviewed line not, control falls through to
    // the general test below.
    if (cid == "M5" && !rules.is_mapped(Var::PERINATAL_DEATHS_NOTIFIED) &&
        !rules.is_mapped(Var::PERINATAL_DEATHS_REVIEWED))
        return false;
    // The first entry with this id settles the answer, and every variable it names must be mapped.
    // An entry that names no variable passes, since all_of is true on an empty range.
    for (const auto& entry : engine::CHECK_NEEDS()) {
        if (entry.id != cid) continue;
        return std::all_of(entry.needs.begin(), entry.needs.end(), [&](Var v) { return rules.is_mapped(v); });
    }
    // A check with no entry among the needs is taken as run, so a new check appears in the table
    // until its needs are declared.
    return true;
}

// Writes the table of checks, then the paragraph on scoring, then the M6 note where it applies.
// The completeness row is first and the outlier row last; both are added by hand because they are
// not among the engine's check ids.
void Builder::method_checks_() {
    // The outlier thresholds are read from the rules in force and printed with one decimal, so a
    // threshold such as 3.5 is not rounded to a whole number in the table.
    std::string z = num(rules.number(Setting::OUTLIER_Z), 1);
    std::string extreme = num(rules.number(Setting::OUTLIER_Z_EXTREME), 1);
    // The same count goes into the completeness row and into the scoring paragraph, so the two
    // cannot state different numbers of required values.
    std::string n = std::to_string(rules.required().size());
    std::vector<std::vector<std::string>> rows;
    rows.push_back({"Compl.", T("Required values present", "Valeurs obligatoires présentes"),
                    T(n + " required values; the share that is not blank",
                      n + " valeurs obligatoires ; la part qui n'est pas vide"),
                    T("20 points, proportional", "20 points, au prorata")});
    // Rows follow the order of check_ids(). A check whose lines are not mapped is skipped
    // altogether instead of being shown as passed or failed, so the table lists what this
    // configuration can run.
    for (auto cid : engine::check_ids()) {
        if (!check_runs_(cid)) continue;
        rows.push_back({std::string(cid), pick_of(texts::CHECK_TITLE(), cid), pick_of(texts::CHECK_RULE(), cid),
                        pick_of(texts::CHECK_FLAG(), cid)});
    }
    rows.push_back({"Outl.",
                    T("Outlier against the facility's own history",
                      "Valeur aberrante par rapport à l'historique de la formation"),
                    T("Modified z-score above " + z + " (extreme above " + extreme + ")",
                      "Z-score modifié au-delà de " + z + " (extrême au-delà de " + extreme + ")"),
                    T("Reported only", "Signalé seulement")});
    table(T("Data quality checks, rules and severity", "Contrôles de qualité, règles et gravité"),
          {"ID", T("Check", "Contrôle"), T("Rule", "Règle"), T("Flag", "Signal")}, rows);
    // Over several months the engine adds the mean completeness of the
    // months reported to coherence judged on the totals of the months that
    // hold each check's lines: the paragraph says so rather than "the mean
    // of the monthly scores".
    para(T("The data quality score, from 0 to 100, is completeness (" + n +
               " required values, 20 points, proportional to those present) plus coherence (80 points shared across "
               "the checks that could be assessed). An acceptable check takes its full share, a value to verify "
               "takes half, and an impossible value takes none. A missing value is not failed twice. A facility with "
               "no data, or with zeros only, is not scored. Over several months, the score's completeness is the mean "
               "over the months reported, while the completeness percentages printed beside the facilities (the "
               "matrix of section 1 and section 6) count every month of the period, a month not sent with all its "
               "values missing; each check is judged on the totals of the months that report every line it "
               "compares (the ratios of section 3 take the same months). An unusual value does not change it.",
           "Le score de qualité, de 0 à 100, est la complétude (" + n +
               " valeurs obligatoires, 20 points, au prorata de celles qui sont présentes) plus la cohérence (80 "
               "points partagés entre les contrôles qui ont pu être évalués). Un contrôle acceptable prend sa part "
               "entière, une valeur à vérifier prend la moitié, et une valeur impossible ne prend rien. Une donnée "
               "manquante n'est pas sanctionnée deux fois. Une formation sans donnée, ou avec uniquement des zéros, "
               "n'est pas notée. Sur plusieurs mois, la complétude du score est la moyenne des mois rapportés, tandis que "
               "les pourcentages de complétude imprimés pour les formations (la matrice de la section 1 et la section 6) "
               "comptent chaque mois de "
               "la période, un mois non envoyé ayant toutes ses valeurs manquantes ; chaque contrôle "
               "est jugé sur les totaux des mois qui rapportent toutes les lignes qu'il compare (les ratios de la "
               "section 3 prennent les mêmes mois). Une valeur inhabituelle ne le modifie pas."));
    // The note is written when a line M6 needs is not mapped. Once those lines are mapped, M6 gets
    // its own row from the loop above and this paragraph disappears, as both places ask
    // check_runs_.
    if (!check_runs_("M6")) {
        // M4 is named only where it ran: with the death checks off it did not.
        const auto run = scored_checks_run();
        const bool m4 = std::find(run.begin(), run.end(), "M4") != run.end();
        // The optional sentence is wrapped in std::string because two string literals cannot be
        // added to each other in C++. When M4 did not run the wrapper adds an empty text and the
        // paragraph ends after its second sentence.
        para(T("M6 is not run. It would compare the monthly maternal deaths with a separate IDSR line, and that line "
               "is not mapped." +
                   std::string(m4 ? " Weekly notifications are already compared with the monthly deaths (M4)." : ""),
               "M6 n'est pas exécuté. Il comparerait les décès maternels du mois à une ligne SIMR distincte, et cette "
               "ligne n'est pas reliée." +
                   std::string(m4 ? " Les notifications hebdomadaires sont déjà comparées aux décès du mois (M4)." : "")));
    }
}

// Writes 2.1 to 2.6 in the order they are printed. The subsection numbers are literals, so moving
// or inserting a block means renumbering the headings by hand, together with the places that cite
// them. Apart from the two fixed tables, thresholds and counts are read from the rules and the
// data at the time of writing.
void Builder::method() {
    auto [where_en, where_fr] = where_();
    add({"## 2. " + T("Introduction and methodology", "Introduction et méthode"), ""});

    add({"### 2.1 " + T("Purpose and scope", "Objet et champ"), ""});
    para(T("This report reviews reproductive health programme performance, maternal and perinatal deaths, and the "
           "quality of the reproductive health data in DHIS2 for " +
               where_en + ", " + label +
               ". It supports the data validation meeting and supervision. It does not replace DHIS2 validation "
               "rules or a check against the registers. Aggregate data only.",
           "Ce rapport passe en revue la performance du programme de santé de la reproduction, les décès maternels "
           "et périnatals, et la qualité des données de santé de la reproduction dans DHIS2 pour " +
               where_fr + ", " + label +
               ". Il appuie la réunion de validation et la supervision. Il ne remplace ni les règles de validation "
               "DHIS2 ni un contrôle des registres. Données agrégées uniquement."));

    add({"### 2.2 " + T("Data source", "Source des données"), ""});
    // Counts the months of this period that are held, going through the period's months and not
    // through the list of held ones. A held month outside the period adds nothing: for a period of
    // January to March with December, February and March held, the text says 2 of 3.
    std::size_t held = 0;
    for (const auto& m : ds.months)
        held += std::find(ds.months_held.begin(), ds.months_held.end(), m) != ds.months_held.end();
    std::tm now = clock();
    // std::tm counts years from 1900 and months from 0, hence the two additions: a tm_year of 124
    // and a tm_mon of 0 give 2024 and month 1. tm_mday already starts at 1.
    std::string today = std::to_string(now.tm_year + 1900) + "-" + two(now.tm_mon + 1) + "-" + two(now.tm_mday);
    std::string held_text = std::to_string(held), months = std::to_string(ds.months.size()),
                history = std::to_string(ds.history_months.size());
    para(T("Aggregate monthly RMA values (antenatal care, delivery, postnatal care, family planning) and weekly MAPE "
           "death notifications. Each week is counted in the month of its Thursday. On " +
               today + " the tool held " + held_text + " of " + months + " month(s) of this period, plus " + history +
               " month(s) of history for outliers and reporting rates. The download has expected, received and on "
               "time. It has no submission day.",
           "Valeurs agrégées du RMA mensuel (consultations prénatales, accouchement, soins postnatals, planification "
           "familiale) et notifications de décès du MAPE hebdomadaire. Chaque semaine est comptée dans le mois de "
           "son jeudi. Le " +
               today + ", l'outil contenait " + held_text + " mois sur " + months + " de cette période, plus " +
               history +
               " mois d'historique pour les valeurs aberrantes et les taux de transmission. Le téléchargement a les "
               "attendus, les reçus et les à temps. Il n'a pas le jour de transmission."));

    add({"### 2.3 " + T("Blank versus zero", "Case vide et zéro"), ""});
    // Collects the printable names of the lines for which a typed zero is not kept. A
    // configuration that is not an object, a key that is absent or not a list, an entry that is
    // not text and a variable that is not mapped are all passed over, so a partial configuration
    // gives a shorter list and not an error.
    std::vector<std::string> listed;
    const auto& config = rules.config();
    if (config.is_object()) {
        auto list = config.find("zero_not_stored_variables");
        if (list != config.end() && list->is_array())
            for (const auto& name : *list)
                if (name.is_string() && rules.is_mapped(name.get<std::string>()))
                    listed.push_back(var_label(name.get<std::string>()));
    }
    // Under the submitted-form policy the loader turned the blanks of these
    // lines on a received report into 0: the paragraphs say so, rather
    // than calling the printed 0 a blank.
    const bool filled = !listed.empty() && config.is_object() &&
                        config.value("blank_policy", std::string()) == "submitted_form_zero";
    // The ending depends on the same flag as the paragraph below. The sentence therefore points to
    // a next paragraph exactly when that paragraph gives the exception, and otherwise closes with
    // a full stop.
    para(T("A blank is missing. A 0 is a zero the form stored. A blank is never printed as 0" +
               std::string(filled ? ", except as the next paragraph says." : "."),
           "Une case vide est une donnée manquante. Un 0 est un zéro stocké par le formulaire. Une case vide n'est "
           "jamais imprimée comme 0" +
               std::string(filled ? ", sauf comme le dit le paragraphe suivant." : ".")));
    // Three outcomes: with the submitted-form policy and at least one listed line, a blank on a
    // received report is explained as 0; with listed lines but another policy, an empty cell is
    // said not to be a zero; with no listed line neither paragraph is written.
    if (filled)
        para(T("DHIS2 does not keep a typed zero for these lines: " + join(listed, ", ") +
                   ". A blank on one of them in a month whose report was received is taken as the zero the facility "
                   "entered, and printed 0. Without a received report it stays a dash.",
               "DHIS2 ne conserve pas un zéro saisi pour ces lignes : " + join(listed, ", ") +
                   ". Une case vide sur l'une d'elles un mois dont le rapport a été reçu est prise pour le zéro saisi "
                   "par la formation, et imprimée 0. Sans rapport reçu, elle reste un tiret."));
    else if (!listed.empty())
        para(T("DHIS2 does not keep a typed zero for these lines, so an empty cell on one of them is not a zero: " +
                   join(listed, ", ") + ".",
               "DHIS2 ne conserve pas un zéro saisi pour ces lignes, donc une case vide sur l'une d'elles n'est pas "
               "un zéro : " +
                   join(listed, ", ") + "."));
    para(T("The weekly notification line does store a typed zero. A printed 0 on that line is that stored zero.",
           "La ligne de notification hebdomadaire conserve un zéro saisi. Un 0 imprimé sur cette ligne est ce zéro "
           "stocké."));

    add({"### 2.4 " + T("Data quality checks and scoring", "Contrôles de qualité et score"), ""});
    method_checks_();
    para(T("Every coloured cell also carries a symbol or a word, so colour is never the only signal.",
           "Chaque case colorée porte aussi un symbole ou un mot : la couleur n'est jamais le seul signal."));
    std::vector<std::vector<std::string>> legend;
    // The empty word is passed on as an empty string instead of going through the translation, so
    // the not-applicable row shows its shade and its symbol and no label. Each other cell is
    // chosen in the report language here, row by row.
    for (const auto& row : LEGEND)
        legend.push_back({shade(row.cls, row.en.empty() ? std::string() : T(row.en, row.fr)), std::string(row.symbol),
                          T(row.range_en, row.range_fr), T(row.meaning_en, row.meaning_fr)});
    table(T("Colour legend", "Légende des couleurs"),
          {T("Colour", "Couleur"), T("Symbol", "Symbole"), T("Range", "Plage"), T("Meaning", "Signification")},
          legend);

    add({"### 2.5 " + T("Performance and mortality indicators", "Indicateurs de performance et de mortalité"), ""});
    // These five figures come from the settings of this run, unlike the legend above. They are
    // formatted once and reused in both languages, so the English and French paragraphs cannot
    // disagree on a threshold.
    std::string green_from = num(rules.number(Setting::BAND_GREEN_FROM)),
                red_below = num(rules.number(Setting::BAND_RED_BELOW)), high = num(rules.number(Setting::CS_RATE_HIGH)),
                low = num(rules.number(Setting::CS_RATE_LOW)), floor = num(rules.number(Setting::MIN_DENOMINATOR));
    // Lists the facilities marked as having a theatre in the loaded data, whether or not they
    // reported. The mark matters to the reader because, as the next paragraph says, it decides
    // between yellow and green for a low caesarean rate.
    std::vector<std::string> theatres;
    for (const auto& u : ds.units)
        if (u.surgery) theatres.push_back(shown_name(u.name));
    // Without a theatre the sentence would otherwise end on an empty list. The French word is
    // feminine to agree with "formations".
    std::string theatre = theatres.empty() ? T("none", "aucune") : join(theatres, ", ");
    // The bounds are worded on purpose: the lower one belongs to green and the upper one to red.
    // Were the settings 5 and 15, a rate of 5 would read green, 14.9 green, 15 red, and 4.9 yellow
    // with a theatre or green without one.
    para(T("Green starts at " + green_from + "% and red is below " + red_below +
               "%. A ratio above 100% that cannot happen is red, and it scores 0 on performance. The complication "
               "rate is shown with no colour and no target. A caesarean rate of " +
               high + "% or more is red. From " + low + "% up to " + high + "% is green. Below " + low +
               "% is yellow where the facility has a theatre, and green where it does not. Facilities treated as "
               "having a theatre: " +
               theatre + ".",
           "Le vert commence à " + green_from + " % et le rouge est sous " + red_below +
               " %. Un ratio au-delà de 100 % qui ne peut pas exister est rouge, et il compte 0 dans la performance. "
               "Le taux de complications est affiché sans couleur et sans cible. Un taux de césarienne de " +
               high + " % ou plus est rouge. De " + low + " % à " + high + " % il est vert. Sous " + low +
               " % il est jaune là où la formation a un bloc, et vert là où elle n'en a pas. Formations considérées "
               "avec un bloc : " +
               theatre + "."));
    // Fixed wording that computes nothing. If a part of the performance score is added, dropped or
    // capped in another way, this paragraph has to be changed by hand, and so does the sentence
    // that closes section 3.7.
    para(T("The performance score is the mean of the parts that have a value: ANC4 as a share of ANC1, LLINs as a "
           "share of ANC1, AMTSL, exclusive breastfeeding counselling within 48 hours, family-planning conversion, "
           "and the long-acting share against its target. ANC4 as a share of ANC1, and conversion, are capped at "
           "100. LLINs, AMTSL and the counselling line score 0 when they are above 100%. The counselling line is not "
           "a postnatal visit. Section 3.4 shows postnatal consultations of the mother and of the newborn on "
           "separate charts. The caesarean band is included only where there is a theatre: 100 if it is green, "
           "otherwise 0. Where there was a maternal death, the mean of the notification rate and the review rate is "
           "included. Institutional delivery and the complication rate appear in section 3 and are not in this "
           "score.",
           "Le score de performance est la moyenne des parties qui ont une valeur : la CPN4 en part de la CPN1, les "
           "MILDA en part de la CPN1, la GATPA, le counseling pour l'allaitement maternel exclusif dans les 48 "
           "heures, la conversion en planification familiale, et la part des méthodes de longue durée par rapport à "
           "sa cible. La CPN4 en part de la CPN1, et la conversion, sont plafonnées à 100. Les MILDA, la GATPA et la "
           "ligne de counseling comptent 0 quand elles dépassent 100 %. La ligne de counseling n'est pas une "
           "consultation postnatale. La section 3.4 montre les consultations postnatales de la mère et du "
           "nouveau-né sur des graphiques séparés. La bande de césarienne n'entre que là où il y a un bloc : 100 si "
           "elle est verte, sinon 0. Là où il y a eu un décès maternel, la moyenne du taux de notification et du "
           "taux de revue est incluse. La part des accouchements en FOSA et le taux de complications figurent à la "
           "section 3 et n'entrent pas dans ce score."));
    // The review window adds the lag month only to a one-month review; a
    // review of several months (or no lag) uses its own months.
    bool own_months = ds.window_months == ds.months;
    // The wording follows the comparison of the two month lists, not the setting behind them. A
    // window equal to the period gives the first text; any difference gives the one that names the
    // previous month.
    std::string window_en = own_months ? "Notification and review rates use the months of this period."
                                       : "Notification and review rates use this period and the previous month, "
                                         "because a review often follows in the next month.";
    std::string window_fr = own_months ? "Les taux de notification et de revue utilisent les mois de cette période."
                                       : "Les taux de notification et de revue utilisent cette période et le mois "
                                         "précédent, parce qu'une revue suit souvent le mois d'après.";
    para(T("Mortality rates are not printed below " + floor + " live births. " + window_en,
           "Les taux de mortalité ne sont pas imprimés sous " + floor + " naissances vivantes. " + window_fr));

    add({"### 2.6 " + T("Changes from the Excel tool v1.1", "Changements par rapport à l'outil Excel v1.1"), ""});
    std::vector<std::vector<std::string>> changes;
    // The printed number is the index plus one, so the first row is 1. Looping on the array's own
    // size keeps the table complete when an entry is added.
    for (std::size_t i = 0; i < CHANGES.size(); ++i)
        changes.push_back({std::to_string(i + 1), T(CHANGES[i].before_en, CHANGES[i].before_fr),
                           T(CHANGES[i].now_en, CHANGES[i].now_fr)});
    table(T("Methodology changes compared with the Excel tool v1.1",
            "Changements de méthode par rapport à l'outil Excel v1.1"),
          {"#", T("Excel tool v1.1", "Outil Excel v1.1"), T("This report", "Ce rapport")}, changes);

    // limits gathers whole sentences on what this configuration cannot do, while absent gathers
    // the required lines missing from the form. Both stay empty in a complete configuration.
    std::vector<std::string> limits, absent;
    for (const auto& name : required_lines())
        if (rules.absent_from_form().contains(name)) absent.push_back(var_label(name));
    if (!absent.empty())
        limits.push_back(T("Not on the form in use, and not counted as missing: " + join(absent, ", ") + ".",
                           "Absentes du formulaire en usage, et non comptées comme manquantes : " + join(absent, ", ") +
                               "."));
    // One unconfirmed death line is enough to raise the flag. A line with no parts is passed over,
    // since there is no mapping to confirm on it.
    bool unconfirmed = false;
    for (const auto& entry : rules.variables())
        if (entry.second.mpdsr && !entry.second.parts.empty() && !entry.second.confirmed) unconfirmed = true;
    if (unconfirmed)
        limits.push_back(T("The District Medical Officer has not yet confirmed the death-line mapping, so the death "
                           "checks stay off.",
                           "Le médecin chef de district n'a pas encore validé la correspondance des lignes de décès, "
                           "donc les contrôles des décès restent désactivés."));
    // All the limits go into one paragraph, and when none applies nothing is written, so section 2
    // does not end on an empty paragraph.
    if (!limits.empty()) para(join(limits, " "));
}

}  // namespace corvane::products::rh::document
