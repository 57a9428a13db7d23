// Section 5: one coherence dashboard per group of checks, with its findings
// and the action each facility has to take.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "core/i18n.hpp"
#include "products/malaria/bands.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace i18n = core::i18n;
using engine::Check;
using engine::CheckResult;
using i18n::T;

namespace {

// One text in both report languages. The views do not own their characters, so a Twin may only be
// built from strings that outlive it; the tables in this namespace use literals for that reason.
// t() below turns a pair into the text to print.
struct Twin {
    std::string_view en, fr;
};
// Wording for one group of checks. The key has to equal both the name in engine::GROUPS and
// Check::group, since it links the three. word is dropped into a sentence about blank facilities,
// giving "All diagnostic variables" and "Toutes les variables de diagnostic"; the French side
// therefore carries its own "de" where the grammar needs one.
struct GroupTexts {
    std::string_view key;
    Twin heading, band_first, band_second, figure, table, word;
};
// The headings carry their numbers, 5.1 to 5.5, as plain text, while the print order comes from
// engine::GROUPS. Changing the order there without renumbering here would print the headings out
// of sequence. A group added to the engine needs an entry here too, or texts_of throws when the
// section reaches it.
const GroupTexts kGroups[] = {
    {"diagnosis", {"5.1 Diagnosis and positivity", "5.1 Diagnostic et positivit\u00E9"},
     {"Coherence between linked variables", "Coh\u00E9rence entre variables connexes"},
     {"Diagnosis - Positivity", "Diagnostic - Positivit\u00E9"},
     {"Coherence of diagnosis and positivity variables", "Coh\u00E9rence des variables de diagnostic et de positivit\u00E9"},
     {"Diagnosis and positivity: incoherences and gaps", "Diagnostic et positivit\u00E9 : incoh\u00E9rences et lacunes"},
     {"diagnostic", "de diagnostic"}},
    {"treatment", {"5.2 Treatment and hospitalisation", "5.2 Traitement et hospitalisation"},
     {"Coherence between linked variables", "Coh\u00E9rence entre variables connexes"},
     {"Treatment - Hospitalisation", "Traitements - Hospitalisation"},
     {"Coherence of treatment and hospitalisation variables",
      "Coh\u00E9rence des variables de traitement et d'hospitalisation"},
     {"Treatment and hospitalisation: incoherences and gaps", "Traitement et hospitalisation : incoh\u00E9rences et lacunes"},
     {"treatment and hospitalisation", "de traitement et d'hospitalisation"}},
    {"species", {"5.3 Laboratory species and deaths", "5.3 Esp\u00E8ces au laboratoire et d\u00E9c\u00E8s"},
     {"Coherence between linked variables", "Coh\u00E9rence entre variables connexes"},
     {"Deaths - Species", "D\u00E9c\u00E8s - Esp\u00E8ces"},
     {"Coherence of deaths and species variables", "Coh\u00E9rence des variables de d\u00E9c\u00E8s et d'esp\u00E8ces"},
     {"Laboratory species and deaths: incoherences and gaps",
      "Esp\u00E8ces au laboratoire et d\u00E9c\u00E8s : incoh\u00E9rences et lacunes"},
     {"death and species", "de d\u00E9c\u00E8s et d'esp\u00E8ces"}},
    {"breakdown", {"5.4 Disaggregated variables", "5.4 Variables d\u00E9sagr\u00E9g\u00E9es"},
     {"Coherence of disaggregated variables", "Coh\u00E9rence de la d\u00E9sagr\u00E9gation des variables"},
     {"", ""},
     {"Coherence of disaggregated malaria variables", "Coh\u00E9rence des variables d\u00E9sagr\u00E9g\u00E9es du paludisme"},
     {"Disaggregated variables (A must equal B): incoherences",
      "Variables d\u00E9sagr\u00E9g\u00E9es (A doit \u00E9galer B) : incoh\u00E9rences"},
     {"disaggregated", "d\u00E9sagr\u00E9g\u00E9es"}},
    {"prevention", {"5.5 IPTp, MILDA and free treatment", "5.5 TPI, MILDA et gratuit\u00E9"},
     {"Coherence between linked variables", "Coh\u00E9rence entre variables connexes"},
     {"IPTp - MILDA - Free treatment", "TPI - MILDA - Gratuit\u00E9"},
     {"Coherence of IPTp, MILDA and free treatment variables", "Coh\u00E9rence des variables TPI, MILDA et gratuit\u00E9"},
     {"IPTp, MILDA and free treatment: incoherences and gaps", "TPI, MILDA et gratuit\u00E9 : incoh\u00E9rences et lacunes"},
     {"IPTp, MILDA and free-treatment", "TPI, MILDA et gratuit\u00E9"}},
};

// The reference returned points into a table that lives as long as the program, so callers may
// keep it. An unknown key throws instead of falling back to a default, which keeps a section from
// being printed under another group's heading.
const GroupTexts& texts_of(std::string_view key) {
    for (const auto& g : kGroups)
        if (g.key == key) return g;
    throw std::out_of_range("no coherence group " + std::string(key));
}

std::string t(const Twin& twin) { return T(twin.en, twin.fr); }

// What a facility has to do about one check, by kind of finding. findings picks the text from the
// result's status: "nd" (A is 0 while B is not) and "gap" have their own texts, and the remaining
// status takes the incoherent one.
struct Actions {
    std::string_view key;
    Twin incoherent, nd, gap;
};
// Looked up by key, so the order of the entries has no effect. An empty gap text would print an
// empty action cell if a gap were listed for that check; findings lists gaps only for checks of
// kind "ge" outside the prevention group. Give a check a gap text before widening that rule to
// cover it.
const Actions kActions[] = {
    {"c01", {"More suspects than consultations: correct one of the two from the OPD register",
             "Plus de suspects que de consultations : corriger l'un des deux \u00E0 partir du registre de consultation"},
     {"Suspects with no consultation recorded: enter the consultations",
      "Suspects sans consultation enregistr\u00E9e : saisir les consultations"},
     {"No suspect recorded: verify fever screening and enter the data",
      "Aucun suspect enregistr\u00E9 : v\u00E9rifier le d\u00E9pistage de la fi\u00E8vre et saisir les donn\u00E9es"}},
    {"c02", {"More tested than suspected: every tested case is first a suspect; correct from the register",
             "Plus de test\u00E9s que de suspects : tout cas test\u00E9 est d'abord suspect ; corriger \u00E0 partir du registre"},
     {"Tests with no suspect recorded: enter the suspects", "Tests sans suspect enregistr\u00E9 : saisir les suspects"},
     {"Suspects with no test recorded: test every suspect, or enter the tests done",
      "Suspects sans test enregistr\u00E9 : tester chaque suspect, ou saisir les tests r\u00E9alis\u00E9s"}},
    {"c03m", {"Confirmed cases can never exceed microscopy tests: correct from the lab register",
              "Les cas confirm\u00E9s ne peuvent d\u00E9passer les microscopies : corriger \u00E0 partir du registre du laboratoire"},
     {"Enter the microscopy tests performed, or correct the positives",
      "Saisir les microscopies r\u00E9alis\u00E9es, ou corriger les positifs"},
     {"", ""}},
    {"c03t", {"Confirmed cases can never exceed RDTs: correct from the lab register; check for double entry",
              "Les cas confirm\u00E9s ne peuvent d\u00E9passer les TDR : corriger \u00E0 partir du registre ; v\u00E9rifier les "
              "doubles saisies"},
     {"Enter the RDTs performed, or correct the positives", "Saisir les TDR r\u00E9alis\u00E9s, ou corriger les positifs"},
     {"No RDT-confirmed case, yet simple confirmed cases are recorded elsewhere: reconcile",
      "Aucun cas confirm\u00E9 par TDR, alors que des cas simples confirm\u00E9s sont saisis ailleurs : r\u00E9concilier"}},
    {"c04g", {"More severe cases treated than confirmed: correct from the ward and lab registers",
              "Plus de cas graves trait\u00E9s que confirm\u00E9s : corriger \u00E0 partir des registres d'hospitalisation et du "
              "laboratoire"},
     {"Injectable treatment with no confirmed severe case: correct",
      "Traitement injectable sans cas grave confirm\u00E9 : corriger"},
     {"Severe confirmed cases with no injectable recorded: enter the treatments",
      "Cas graves confirm\u00E9s sans injectable enregistr\u00E9 : saisir les traitements"}},
    {"c04s", {"Treated cannot exceed confirmed: correct from the OPD and lab registers",
              "Les trait\u00E9s ne peuvent d\u00E9passer les confirm\u00E9s : corriger \u00E0 partir des registres de "
              "consultation et du laboratoire"},
     {"ACT recorded with no confirmed simple case: correct", "ACT saisis sans cas simple confirm\u00E9 : corriger"},
     {"Confirmed cases with no ACT recorded: enter the treatments",
      "Cas confirm\u00E9s sans ACT enregistr\u00E9 : saisir les traitements"}},
    {"c05", {"More malaria hospitalisations than all-cause hospitalisations: correct the admissions",
             "Plus d'hospitalisations pour paludisme que toutes causes : corriger les admissions"},
     {"Enter all-cause hospitalisations", "Saisir les hospitalisations toutes causes"},
     {"", ""}},
    {"c06", {"Treatments by drug exceed severe confirmed cases: correct from the ward register",
             "Traitements par m\u00E9dicament sup\u00E9rieurs aux cas graves confirm\u00E9s : corriger \u00E0 partir du registre "
             "d'hospitalisation"},
     {"Treatment by drug with no confirmed severe case: correct",
      "Traitement par m\u00E9dicament sans cas grave confirm\u00E9 : corriger"},
     {"Severe confirmed cases with no drug recorded: enter treatments by drug",
      "Cas graves confirm\u00E9s sans m\u00E9dicament enregistr\u00E9 : saisir les traitements par m\u00E9dicament"}},
    {"c07", {"Treatments by drug exceed simple confirmed cases: correct from the OPD register",
             "Traitements par m\u00E9dicament sup\u00E9rieurs aux cas simples confirm\u00E9s : corriger \u00E0 partir du "
             "registre de consultation"},
     {"Treatment by drug with no confirmed simple case: correct",
      "Traitement par m\u00E9dicament sans cas simple confirm\u00E9 : corriger"},
     {"Confirmed cases with no ACT recorded by type: enter the treatments",
      "Cas confirm\u00E9s sans ACT par type : saisir les traitements"}},
    {"c08", {"Malaria deaths exceed all deaths: correct from the death register",
             "D\u00E9c\u00E8s de paludisme sup\u00E9rieurs aux d\u00E9c\u00E8s toutes causes : corriger \u00E0 partir du "
             "registre des d\u00E9c\u00E8s"},
     {"Enter all-cause deaths, including the malaria deaths",
      "Saisir les d\u00E9c\u00E8s toutes causes, y compris ceux du paludisme"},
     {"", ""}},
    {"c10", {"Species positives cannot exceed RDTs: correct the lab register entries",
             "Les positifs par esp\u00E8ce ne peuvent d\u00E9passer les TDR : corriger les saisies du laboratoire"},
     {"Enter the RDTs performed, or correct the positives", "Saisir les TDR r\u00E9alis\u00E9s, ou corriger les positifs"},
     {"No species recorded for RDT-confirmed cases: confirm and enter species",
      "Aucune esp\u00E8ce saisie pour des cas confirm\u00E9s par TDR : confirmer et saisir les esp\u00E8ces"}},
    {"c11", {"Species positives cannot exceed microscopy tests: correct the lab register entries",
             "Les positifs par esp\u00E8ce ne peuvent d\u00E9passer les microscopies : corriger les saisies du laboratoire"},
     {"Enter the microscopy tests performed, or correct the positives",
      "Saisir les microscopies r\u00E9alis\u00E9es, ou corriger les positifs"},
     {"No species recorded for microscopy-confirmed cases: enter species",
      "Aucune esp\u00E8ce saisie pour des cas confirm\u00E9s par microscopie : saisir les esp\u00E8ces"}},
    {"c09", {"Count each patient once, under one test type", "Compter chaque patient une fois, sous un seul type de test"},
     {"Enter the total tested", "Saisir le total des test\u00E9s"},
     {"", ""}},
    {"c12s", {"Reconcile the OPD and laboratory registers", "R\u00E9concilier les registres de consultation et du laboratoire"},
     {"Enter the simple confirmed total, or correct the breakdown",
      "Saisir le total des simples confirm\u00E9s, ou corriger la r\u00E9partition"},
     {"", ""}},
    {"c12u", {"Classify every suspect as simple or severe", "Classer chaque suspect comme simple ou grave"},
     {"Enter the suspects total, or correct the breakdown", "Saisir le total des suspects, ou corriger la r\u00E9partition"},
     {"", ""}},
    {"c14", {"Reconcile ward admissions with laboratory confirmations",
             "R\u00E9concilier les admissions avec les confirmations du laboratoire"},
     {"Enter the malaria hospitalisations total, or correct the breakdown",
      "Saisir le total des hospitalisations, ou corriger la r\u00E9partition"},
     {"", ""}},
    {"c15", {"More SP doses than ANC visits: correct the ANC or IPTp entries",
             "Plus de doses de SP que de visites CPN : corriger les saisies CPN ou TPI"},
     {"SP recorded with no ANC visit: verify the ANC register", "SP saisie sans visite CPN : v\u00E9rifier le registre CPN"},
     {"", ""}},
    {"c16", {"More MILDA than ANC1 attendees: verify the ANC and MILDA registers",
             "Plus de MILDA que de femmes en CPN1 : v\u00E9rifier les registres CPN et MILDA"},
     {"MILDA issued with no ANC1 recorded: verify the ANC register",
      "MILDA distribu\u00E9es sans CPN1 enregistr\u00E9e : v\u00E9rifier le registre CPN"},
     {"", ""}},
    {"c17g", {"Only lab-confirmed severe cases go under free treatment: reconcile with the free-treatment register",
              "Seuls les cas graves confirm\u00E9s rel\u00E8vent de la gratuit\u00E9 : r\u00E9concilier avec le registre de "
              "gratuit\u00E9"},
     {"Free treatment recorded with no confirmed case: correct", "Gratuit\u00E9 saisie sans cas confirm\u00E9 : corriger"},
     {"", ""}},
    {"c17s", {"Free treatment exceeds confirmed under-5 simple cases: reconcile with the register",
              "Gratuit\u00E9 sup\u00E9rieure aux cas simples confirm\u00E9s de moins de 5 ans : r\u00E9concilier avec le "
              "registre"},
     {"Free treatment recorded with no confirmed case: correct", "Gratuit\u00E9 saisie sans cas confirm\u00E9 : corriger"},
     {"", ""}},
};

// Called once for each flagged result, not for each check. A check without an entry therefore goes
// unnoticed until some facility is flagged on it, and the exception then comes after the group's
// grid has already been written.
const Actions& actions_of(std::string_view key) {
    for (const auto& a : kActions)
        if (a.key == key) return a;
    throw std::out_of_range("no actions for check " + std::string(key));
}

// The distinct check numbers, sorted as text, joined by ", ".
std::string numbers_of(const std::vector<const Check*>& checks) {
    // The set removes duplicates, so checks that share a number name it once. Numbers are strings
    // and compare character by character: "3", "10", "3" comes out as "10, 3".
    std::set<std::string> numbers;
    for (const Check* c : checks) numbers.insert(c->number);
    std::string out;
    for (const auto& n : numbers) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Gives the checks of a group in the order of engine::CHECKS(), which becomes the column order of
// the grid. The pointers refer into that container and own nothing. group and findings both call
// front() on the list, so a group needs at least one check.
std::vector<const Check*> checks_of(std::string_view group) {
    std::vector<const Check*> out;
    for (const Check& c : engine::CHECKS())
        if (c.group == group) out.push_back(&c);
    return out;
}

// Looks up the result of one check in one month by its position in the engine's list of checks.
// Null means there is nothing to read: the month lies beyond by_month, the key is unknown, or that
// month's list is too short. Callers have to test for it. The pointer refers into u and is valid
// only while u is unchanged.
const CheckResult* month_result(const UnitResult& u, std::size_t m, std::string_view key) {
    if (m >= u.by_month.size()) return nullptr;
    const int i = engine::check_index(key);
    if (i < 0 || static_cast<std::size_t>(i) >= u.by_month[m].size()) return nullptr;
    return &u.by_month[m][static_cast<std::size_t>(i)];
}

}  // namespace

// Builds the four cells one check takes in a grid row: A, B, ratio and incoherence rate, in that
// order. group relies on getting exactly four. Set total for the grand total row, so that it is
// worked out as an aggregate even when only one facility is listed.
std::vector<word::Cell> Letter::check_cells(const Check& check, const std::vector<const CheckResult*>& results,
                                            bool total) const {
    // Agg takes a vector of results, while the callers hold pointers into the units, hence the
    // copies. A and B come from this aggregate in both branches below; only status, ratio and rate
    // differ.
    std::vector<CheckResult> copies;
    for (const CheckResult* c : results) copies.push_back(*c);
    const Agg agg(copies, check.kind);
    std::string status;
    Number ratio, rate;
    // A row for a single facility shows that facility's own status and ratio. Its rate can only be
    // 100 or 0, as the facility either is shown as impossible or is not. For a skipped check the
    // rate stays empty, because 0 would claim that the check was run and passed.
    if (results.size() == 1 && !total) {
        status = results.front()->status;
        ratio = results.front()->ratio();
        if (status != "skip") rate = results.front()->shown_impossible() ? 100.0 : 0.0;
    } else {
        status = agg.status;
        ratio = agg.ratio();
        rate = agg.rate();
    }
    auto [rfill, rink] = bands::ratio_cell(status, ratio, check.kind);
    // Only a status outside these three prints a number: A = 40 and B = 50 give 1.25 with two
    // decimals. With A = 0 and B = 3 there is no quotient to show, so "ND" stands in. This local
    // variable hides the ratio_text function that findings calls, so that function cannot be
    // called by its plain name below this line.
    const std::string ratio_text = status == "skip" ? std::string(DASH)
                                   : status == "na" ? std::string()
                                   : status == "nd" ? std::string("ND")
                                                    : num(ratio, 2);
    auto [qfill, qink] = bands::rate_cell(rate);
    return {word::Cell(num(agg.a)), word::Cell(num(agg.b)), word::Cell(ratio_text, rfill, rink),
            word::Cell(pct(rate), qfill, qink)};
}

// Writes the section heading and the reading guide once, then hands each group key to group(),
// which writes that group's subsection and calls findings() for its table and small print. The
// guide comes first because the grids and tables use its terms (A, B, ND, gap) without explaining
// them again.
void Letter::coherence() {
    w.h1(T("5. Coherence", "5. Coh\u00E9rence"));
    w.para(T("Each check compares two linked figures, numbered as on the VURU coherence dashboards. A is the larger group "
             "(tests, confirmed cases, ANC1 attendees) and B a subset of it (positives, treated cases, MILDA issued). The "
             "ratio B/A is read as follows:",
             "Chaque contr\u00F4le compare deux chiffres li\u00E9s, num\u00E9rot\u00E9s comme sur les tableaux de bord de "
             "coh\u00E9rence du VURU. A est le groupe le plus large (tests, cas confirm\u00E9s, femmes en CPN1) et B un "
             "sous-ensemble (positifs, cas trait\u00E9s, MILDA distribu\u00E9es). Le ratio B/A se lit ainsi :"));
    // These readings have to stay in step with the statuses that findings acts on: "incoherent",
    // "nd" and "gap". The 5.4 in the last bullet is written out by hand and matches the breakdown
    // heading in kGroups, so renumbering the groups means editing both places.
    w.bullets({T("**B/A \u2264 1.00:** coherent.", "**B/A \u2264 1,00 :** coh\u00E9rent."),
               T("**B/A > 1.00:** incoherent; logically impossible, one of the two figures is wrong.",
                 "**B/A > 1,00 :** incoh\u00E9rent ; logiquement impossible, l'un des deux chiffres est faux."),
               T("**A = 0 and B > 0 (ND):** a result reported with no source figure behind it.",
                 "**A = 0 et B > 0 (ND) :** un r\u00E9sultat saisi sans chiffre source."),
               T("**B/A = 0.00 where B should exist:** not flagged by the dashboard, but a recording or service gap (for "
                 "example, confirmed cases with no treatment recorded).",
                 "**B/A = 0,00 alors que B devrait exister :** non signal\u00E9 par le tableau de bord, mais une lacune "
                 "d'enregistrement ou de service (par exemple des cas confirm\u00E9s sans traitement saisi)."),
               T("**For disaggregated variables (5.4), A must equal B:** any other ratio is incoherent.",
                 "**Pour les variables d\u00E9sagr\u00E9g\u00E9es (5.4), A doit \u00E9galer B :** tout autre ratio est "
                 "incoh\u00E9rent.")});
    // The shading promised here is set in findings, where a row gets the incoherent fill only if
    // its result is impossible(). Gap rows and rows for blank facilities are added there without a
    // fill.
    w.para(T("In the tables, rows shaded orange are incoherent; unshaded rows are gaps to verify. A blank line is never "
             "read as 0.",
             "Dans les tableaux, les lignes en orange sont incoh\u00E9rentes ; les autres sont des lacunes \u00E0 "
             "v\u00E9rifier. Une ligne vide n'est jamais lue comme 0."));
    for (std::string_view g : engine::GROUPS) group(g);
}

// Builds the grid for one group, then leaves by one of three ways: a notice box when no check of
// the group is stored, a single sentence when there are no rows, or the grid followed by
// findings(). The first two return early, so they print neither a findings table nor small print.
void Letter::group(std::string_view key) {
    const GroupTexts& texts = texts_of(key);
    const auto checks = checks_of(key);
    std::map<std::string, bool> stored_checks;
    bool any_stored = false;
    // The inner assignment has to run for each check, because findings reads this map with at(),
    // which throws on a missing key. The |= operator evaluates its right side each time; a
    // short-circuiting || would stop filling the map after the first stored check.
    for (const Check* c : checks) any_stored |= (stored_checks[c->key] = stored(*c));
    w.h2(t(texts.heading), any_stored && !listed.empty());

    // Only stored checks get columns. The full list is still passed to findings, which names the
    // checks that were not run, so a check left out here is accounted for in the small print.
    std::vector<const Check*> drawn;
    for (const Check* c : checks)
        if (stored_checks[c->key]) drawn.push_back(c);
    std::vector<std::pair<std::string, int>> groups;
    std::vector<std::string> header;
    for (const Check* c : drawn) {
        // The 4 is the number of columns the check's heading spans. It has to agree with the
        // entries in kColumns and with the cells returned by check_cells; adding a column means
        // changing all three.
        groups.emplace_back(c->number + ". " + T(c->label_en, c->label_fr), 4);
        // The table is static but holds both languages, and t() is applied on each pass. Storing
        // the translated strings instead would freeze the language in use at the first call for
        // the rest of the process.
        static const Twin kColumns[] = {{"Value A", "Valeur A"},
                                        {"Value B", "Valeur B"},
                                        {"Ratio (B/A)", "Ratio (B/A)"},
                                        {"Incoherence rate", "Taux d'incoh\u00E9rence"}};
        for (const Twin& h : kColumns) header.push_back(t(h));
    }
    bool derived = false;
    std::vector<word::GridRow> rows;
    // A row can stand for one unit or for several. check_cells tells them apart by the number of
    // results: one unit keeps its own status and ratio, several are summed through Agg.
    for (const auto& [row_label, units] : grid_rows()) {
        std::vector<word::Cell> cells;
        for (const Check* c : drawn) {
            std::vector<const CheckResult*> results;
            for (const UnitResult* u : units) {
                results.push_back(&u->check(c->key));
                // Set if at least one result in the grid is marked as repeating its "parts". It
                // only decides whether the legend explains why such a ratio reads 1.00, and it
                // stays set once true.
                derived |= results.back()->repeats == std::optional<std::string>("parts");
            }
            auto four = check_cells(*c, results);
            cells.insert(cells.end(), four.begin(), four.end());
        }
        rows.emplace_back(row_label, std::move(cells));
    }
    std::vector<word::Cell> total_cells;
    // The total runs over the listed facilities directly instead of adding up the rows, so ratio
    // and rate are worked out from the underlying results. It walks drawn in the same order as the
    // rows, which keeps each figure under its own column.
    for (const Check* c : drawn) {
        std::vector<const CheckResult*> results;
        for (const UnitResult* u : listed) results.push_back(&u->check(c->key));
        auto four = check_cells(*c, results, true);
        total_cells.insert(total_cells.end(), four.begin(), four.end());
    }
    word::GridOptions o;
    // The first check decides the legend for the whole grid, so the checks of a group have to be
    // of one kind: "eq" where A must equal B, "ge" where B may be at most A. findings chooses its
    // column header in the same way.
    o.legend.emplace_back("Ratio", checks.front()->kind == "eq" ? bands::RATIO_LEGEND_EQ : bands::RATIO_LEGEND_GE);
    o.legend.emplace_back(T("Incoherence rate", "Taux d'incoh\u00E9rence"), bands::RATE_LEGEND);
    if (derived)
        o.legend.emplace_back(T("Ratio 1.00", "Ratio 1,00"),
                              bands::Legend{{std::string(bands::GREEN),
                                             T("where a facility left the 2026 total blank, it is read as the sum of its "
                                               "parts, so A = B",
                                               "l\u00E0 o\u00F9 une formation a laiss\u00E9 vide le total du formulaire "
                                               "2026, il est lu comme la somme de ses parties, donc A = B")}});
    o.size = 5.6;
    std::vector<double> widths{30};
    // The label column takes 30 and the others share the rest equally: three drawn checks make 12
    // columns of (TEXT_W - 30) / 12 each. With no check drawn the header is empty and the loop
    // does not run, so there is no division by zero.
    for (std::size_t i = 0; i < header.size(); ++i) widths.push_back((word::TEXT_W - 30) / static_cast<double>(header.size()));

    if (!any_stored) {
        const auto present = engine::present_of(r.present);
        // The 2026 form explanation holds only if each check of the group is in state "parts". A
        // single check in another state, say two "parts" and one "absent", is enough to print the
        // other notice, that lines are not in the extract.
        const bool all_parts = std::all_of(checks.begin(), checks.end(), [&](const Check* c) {
            return engine::check_state(*c, present) == "parts";
        });
        const std::string numbers = numbers_of(checks);
        if (all_parts)
            w.box(T("**Not applicable on the 2026 form.** Checks " + numbers +
                        " compare a total line with its breakdown. No facility filled the total lines in this period: they "
                        "report on the 2026 form, which records only the breakdown, and the totals elsewhere in this review "
                        "are read as the sum of those parts.",
                    "**Sans objet sur le formulaire 2026.** Les contr\u00F4les " + numbers +
                        " comparent une ligne de total \u00E0 sa ventilation. Aucune formation n'a rempli les lignes de total "
                        "sur cette p\u00E9riode : elles utilisent le formulaire 2026, qui n'enregistre que la ventilation, "
                        "et les totaux de cette revue sont lus comme la somme de ces parties."));
        else
            w.box(T("**Not in this extract.** Checks " + numbers +
                        " read malaria-form lines that are not in the store, so they are not run and nothing here is "
                        "counted as zero. The lines are now on the fetch list; the next fetch from DHIS2 brings them, and "
                        "this section then fills itself.",
                    "**Absent de cet extrait.** Les contr\u00F4les " + numbers +
                        " lisent des lignes du formulaire absentes de la base ; ils ne sont pas ex\u00E9cut\u00E9s et rien "
                        "n'est compt\u00E9 comme z\u00E9ro. Ces lignes sont d\u00E9sormais sur la liste de "
                        "t\u00E9l\u00E9chargement ; le prochain t\u00E9l\u00E9chargement les apporte et cette section se "
                        "remplit alors."));
        return;
    }
    // Tested after the stored check, so this means the checks could be run but no unit has a row.
    // Without the return, a grid with nothing but a total row would be drawn.
    if (rows.empty()) {
        w.para(T("No facility stored a malaria case line for this period.",
                 "Aucune formation n'a saisi de ligne de cas du paludisme pour cette p\u00E9riode."));
        return;
    }
    // The lists passed here have to agree in length and order. With two drawn checks there are two
    // groups spanning 4, eight header texts, eight cells in each row and in the total, and nine
    // widths, the first being for the row label.
    w.grid(t(texts.figure) + ", " + month, {t(texts.band_first), t(texts.band_second)}, groups, header, rows,
           word::GridRow{T("Grand total", "Total g\u00E9n\u00E9ral"), total_cells}, widths, o);
    // A comparison whose side A read a blank malaria-form line from the RMA
    // line that stands in for it says so, with the facilities it did it for:
    // its figure is then not the malaria form's own.
    for (const Check* c : drawn) {
        // Only "ge" checks get the note. A facility whose check was skipped is left out even if
        // its A came from the RMA line, since no comparison was made with that figure. For c15 the
        // text also says how ANC4 is put together from the RMA visits.
        if (c->kind != "ge") continue;
        std::vector<const UnitResult*> read;
        for (const UnitResult* u : listed)
            if (u->check(c->key).a_from_rma && u->check(c->key).status != "skip") read.push_back(u);
        if (read.empty()) continue;
        const bool anc = c->key == "c15";
        w.small(T("Check " + c->number + ": where the malaria form's line was left blank, its RMA line is read "
                  "instead" + (anc ? std::string(" (ANC4 as the RMA's fourth plus fifth and later visits)") : "") +
                  ": " + label_names(read) + ".",
                  "Contr\u00F4le " + c->number + " : l\u00E0 o\u00F9 la ligne du formulaire du paludisme est vide, "
                  "sa ligne du RMA est lue \u00E0 la place" +
                  (anc ? std::string(" (CPN4 comme la 4e visite du RMA plus la 5e et les suivantes)") : "") + " : " +
                  label_names(read) + "."));
    }
    findings(key, checks, stored_checks);
}

// Collects rows from two sources, first flagged results and then reported facilities with no data
// at all for the group, and prints them as a district, monthly or plain table. The small print
// after it is written whichever table is chosen. When traced is set, each row also carries a
// period.
void Letter::findings(std::string_view group_key, const std::vector<const Check*>& checks,
                      const std::map<std::string, bool>& stored_checks) {
    const GroupTexts& texts = texts_of(group_key);
    // The values are sort keys: with incoherence at 0 and gap at 1, both sorts below put
    // impossible figures ahead of mere gaps.
    enum Type { kIncoherence = 0, kGap = 1 };
    // Decides whether a result becomes a row and of which type. counted() comes first, so a result
    // that does not count is never listed, whatever its status. A gap is listed only for "ge"
    // checks outside prevention; elsewhere it is dropped without a trace in the table.
    auto flagged = [&](const Check& c, const CheckResult& res) -> std::optional<Type> {
        if (!res.counted()) return std::nullopt;
        if (res.status == "incoherent" || res.status == "nd") return kIncoherence;
        if (res.status == "gap" && c.kind == "ge" && c.group != "prevention") return kGap;
        return std::nullopt;
    };
    // A flagged result waiting to be sorted. The pointers borrow from the units and checks, which
    // have to outlive the list. order is used only without tracing and position only with it; the
    // other one is left at zero.
    struct Found {
        Type type;
        double order;
        std::size_t position;
        std::string period;
        const UnitResult* unit;
        const Check* check;
        const CheckResult* result;
    };
    std::vector<Found> found;
    for (const UnitResult* u : shown)
        for (const Check* c : checks) {
            const CheckResult& whole = u->check(c->key);
            if (!traced) {
                if (auto type = flagged(*c, whole)) {
                    double order;
                    if (*type == kIncoherence) {
                        const Number ratio = whole.ratio();
                        // The sign is reversed so that an ascending sort puts the worst ratio
                        // first. A missing or zero ratio counts as 99, which places it ahead of
                        // ordinary excesses: ratios of 1.5, 3.0 and none become -1.5, -3.0 and
                        // -99, and print as none, 3.0, 1.5.
                        order = -((!ratio || *ratio == 0) ? 99.0 : *ratio);
                    } else {
                        // Gaps are ranked by how much activity lacks its counterpart: A = 200
                        // sorts before A = 15. A missing A counts as 0 and goes last among the
                        // gaps.
                        order = -((!whole.a || *whole.a == 0) ? 0.0 : *whole.a);
                    }
                    found.push_back({*type, order, 0, "", u, c, &whole});
                }
                continue;
            }
            bool any_month = false;
            // The month index is kept as position, so rows follow the order of r.months and not
            // the spelling of the month labels. Months without a result for this check are passed
            // over.
            for (std::size_t m = 0; m < r.months.size(); ++m) {
                const CheckResult* res = month_result(*u, m, c->key);
                if (!res) continue;
                if (auto type = flagged(*c, *res)) {
                    found.push_back({*type, 0, m, month_label(r.months[m]), u, c, res});
                    any_month = true;
                }
            }
            // The whole period is listed only if no single month was flagged, so the same problem
            // does not appear twice. Its position is the number of months: with three months at 0,
            // 1 and 2 it gets 3 and would sort behind them.
            if (!any_month)
                if (auto type = flagged(*c, whole))
                    found.push_back({*type, 0, r.months.size(), T("Whole period", "Toute la p\u00E9riode"), u, c, &whole});
        }
    if (!traced)
        std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            // Compared field by field: type, then severity, then facility name. Rows equal on all
            // three keep the order in which they were collected, thanks to the stable sort.
            return std::tie(a.type, a.order, a.unit->name) < std::tie(b.type, b.order, b.unit->name);
        });
    else
        std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            // The facility name leads here, so that a facility can read its rows in one block.
            // Type comes before month, so an incoherence in March precedes a gap in January at the
            // same facility.
            return std::tie(a.unit->name, a.type, a.position, a.check->key) <
                   std::tie(b.unit->name, b.type, b.position, b.check->key);
        });

    std::vector<Finding> rows;
    // Runs parallel to rows: entry i is the fill of row i, and the district table also uses it to
    // word the category. Each push to rows needs a matching push here, or shading and categories
    // shift onto the wrong facilities.
    std::vector<std::optional<std::string>> fills;
    for (const Found& f : found) {
        const Actions& a = actions_of(f.check->key);
        const std::string action = f.result->status == "nd"    ? t(a.nd)
                                   : f.result->status == "gap" ? t(a.gap)
                                                               : t(a.incoherent);
        std::string check_label = T(f.check->short_en, f.check->short_fr);
        // For equality checks the label "X → Y" is printed as "X = Y", in line with the column
        // header. The loop replaces one arrow at a time and ends because the replacement contains
        // none. The length is taken from the string itself, as the arrow is more than one byte
        // long.
        if (f.check->kind == "eq")
            for (std::size_t at; (at = check_label.find(" \u2192 ")) != std::string::npos;)
                check_label.replace(at, std::string(" \u2192 ").size(), " = ");
        std::vector<std::string> cells{label(*f.unit), check_label, num(f.result->a), num(f.result->b),
                                       ratio_text(f.result->status, f.result->ratio()), action};
        // The period goes in second place, right after the facility, where the monthly table has
        // its Month column. The row for blank facilities further down does the same; both have to
        // match that header.
        if (traced) cells.insert(cells.begin() + 1, f.period);
        rows.push_back({cells, f.unit});
        fills.push_back(f.result->impossible() ? std::optional<std::string>(std::string(bands::ROW_INCOHERENT))
                                               : std::nullopt);
    }
    std::set<std::string> keys;
    // Only the lines behind stored checks are gathered. Lines of checks that are not stored say
    // nothing about a particular facility and must not enter the blank test. The set keeps a line
    // used by several checks from being looked up twice.
    for (const Check* c : checks)
        if (stored_checks.at(c->key)) {
            keys.insert(c->a_keys.begin(), c->a_keys.end());
            keys.insert(c->b_keys.begin(), c->b_keys.end());
        }
    // none_of is true on an empty range, so without this guard a group with no keys would report
    // each reporting facility as entirely blank.
    if (!keys.empty())
        for (const UnitResult* u : shown) {
            // Facilities with any other status are left out. One stored line among the keys is
            // enough to keep a facility out of these rows; single missing lines are not reported
            // here.
            if (u->status != "reported") continue;
            const bool none = std::none_of(keys.begin(), keys.end(), [&](const std::string& k) { return u->values.has(k); });
            if (!none) continue;
            std::vector<std::string> cells{label(*u), T("All " + std::string(texts.word.en) + " variables",
                                                        "Toutes les variables " + std::string(texts.word.fr)),
                                           std::string(DASH), std::string(DASH), std::string(DASH),
                                           T("Enter the data, or explicit 0s", "Saisir les donn\u00E9es, ou des 0 explicites")};
            if (traced) cells.insert(cells.begin() + 1, T("Whole period", "Toute la p\u00E9riode"));
            // Appended after the sort, so rows for blank facilities come last in the list. They
            // have no fill, which leaves them unshaded and puts them under "(gap or blank)" in the
            // district table.
            rows.push_back({cells, u});
            fills.push_back(std::nullopt);
        }

    const std::string check_header = checks.front()->kind == "eq" ? T("Check (A = B)", "Contr\u00F4le (A = B)")
                                                                  : T("Check (A \u2192 B)", "Contr\u00F4le (A \u2192 B)");
    if (r.regional() && !rows.empty()) {
        std::vector<std::string> categories;
        // Builds one category per row from the check label and the nature of the finding, so that
        // an incoherence and a gap on the same check stay apart. The vector has to be as long as
        // rows, since the two are passed on side by side.
        for (std::size_t i = 0; i < rows.size(); ++i)
            categories.push_back(rows[i].cells.at(1) + (fills[i] ? T(" (incoherent)", " (incoh\u00E9rent)")
                                                                 : T(" (gap or blank)", " (lacune ou vide)")));
        district_table(t(texts.table) + T(" by district, ", " par district, ") + month, rows, categories);
    } else if (!rows.empty()) {
        std::vector<std::vector<std::string>> body;
        for (const Finding& f : rows) body.push_back(f.cells);
        word::TableOptions o;
        o.first_bold = true;
        o.row_fills = fills;
        if (traced) {
            // Columns count from 0, so these are A, B and B/A. The Month column moves them one
            // place to the right of where the plain table below has them. The first six widths add
            // up to 117, and the action text gets what remains of TEXT_W.
            o.right = {3, 4, 5};
            o.size = 8;
            w.table(t(texts.table) + T(" by month, ", " par mois, ") + month,
                    {T("Facility", "Formation"), T("Month", "Mois"), check_header, "A", "B", "B/A",
                     T("Action required", "Action requise")},
                    body, {30, 20, 34, 11, 11, 11, word::TEXT_W - 117.0}, o);
        } else {
            // Without the Month column the figures sit at 2, 3 and 4. The fixed widths add up to
            // 112 here (36 + 38 + 13 + 13 + 12), so changing one of them means changing the 112 as
            // well.
            o.right = {2, 3, 4};
            o.size = 8.5;
            w.table(t(texts.table) + ", " + month,
                    {T("Facility", "Formation"), check_header, "A", "B", "B/A", T("Action required", "Action requise")},
                    body, {36, 38, 13, 13, 12, word::TEXT_W - 112.0}, o);
        }
    } else {
        w.para(T("No facility has an incoherence or a gap on these checks.",
                 "Aucune formation n'a d'incoh\u00E9rence ni de lacune sur ces contr\u00F4les."));
    }

    // Small print: the totals over the listed facilities, the share
    // incoherent, the checks not run.
    std::vector<std::string> pieces;
    for (const Check* c : checks) {
        if (!stored_checks.at(c->key)) continue;
        std::vector<CheckResult> results;
        // The totals cover listed, while the table above was built from shown. With A = 120 and B
        // = 90 the piece reads "120 / 90 (0.75" at first; the bracket stays open so that the note
        // on incoherent figures can go inside it, and is closed when the piece is stored.
        for (const UnitResult* u : listed) results.push_back(u->check(c->key));
        const Agg sum(results, c->kind);
        if (sum.status == "skip") continue;
        // A sum over facilities whose own figures are incoherent is to
        // validate as theirs are, whatever its own ratio reads.
        std::string piece = T(c->short_en, c->short_fr) + " " + num(sum.a) + " / " + num(sum.b) + " (" + ratio_text(sum);
        if (const auto bad = past_whole(c->key, listed); !bad.empty())
            piece += T(", to validate: it includes the incoherent figures at ",
                       ", \u00E0 valider : il comprend les chiffres incoh\u00E9rents \u00E0 ") +
                     label_names(bad);
        pieces.push_back(piece + ")");
    }
    std::string text;
    if (!pieces.empty()) {
        text = capitalised(area) + T(": ", " : ");
        for (std::size_t i = 0; i < pieces.size(); ++i) text += (i ? "; " : "") + pieces[i];
        text += ". ";
    }
    // The share divides by the number of listed facilities, so with none listed the sentence is
    // left out altogether.
    if (!listed.empty()) {
        std::size_t bad = 0;
        // any_of counts a facility once, however many checks it fails. If 3 of 12 facilities are
        // affected, one of them on two checks, the text says 3 of 12 and 25 percent.
        for (const UnitResult* u : listed)
            if (std::any_of(checks.begin(), checks.end(),
                            [&](const Check* c) { return u->check(c->key).shown_impossible(); }))
                ++bad;
        const double share_bad = 100.0 * static_cast<double>(bad) / static_cast<double>(listed.size());
        text += T(num(static_cast<double>(bad)) + " of " + num(static_cast<double>(listed.size())) +
                      " facilities incoherent on at least one check in this group (" + pct(share_bad) + ").",
                  num(static_cast<double>(bad)) + " des " + num(static_cast<double>(listed.size())) +
                      " formations incoh\u00E9rentes sur au moins un contr\u00F4le de ce groupe (" + pct(share_bad) + ").");
    }
    const auto present = engine::present_of(r.present);
    std::vector<const Check*> not_run_2026, absent;
    for (const Check* c : checks) {
        // group() has already dealt with the case where nothing is stored, so this explains single
        // checks missing from a grid that was drawn. "parts" and "twin" are both put down to the
        // 2026 form, "absent" to the extract; a check in another state is not mentioned.
        const std::string state = engine::check_state(*c, present);
        if (state == "parts" || state == "twin") not_run_2026.push_back(c);
        if (state == "absent") absent.push_back(c);
    }
    if (!not_run_2026.empty())
        text += " " + T("On the 2026 form, where the totals are the sum of their parts, check " + numbers_of(not_run_2026) +
                            " repeats another check or compares a total with itself, and is not run.",
                        "Sur le formulaire 2026, o\u00F9 les totaux sont la somme de leurs parties, le contr\u00F4le " +
                            numbers_of(not_run_2026) +
                            " r\u00E9p\u00E8te un autre contr\u00F4le ou compare un total \u00E0 lui-m\u00EAme ; il n'est pas "
                            "ex\u00E9cut\u00E9.");
    if (!absent.empty())
        text += " " + T("Not run, because a line is not in this extract: check " + numbers_of(absent) + ".",
                        "Non ex\u00E9cut\u00E9, car une ligne est absente de l'extrait : contr\u00F4le " + numbers_of(absent) +
                            ".");
    w.small(text);
}

}  // namespace corvane::products::malaria::document
