/*
 * Describes the malaria form's elements and draws one facility-month of its figures. families()
 * and combo_sets() give the catalogue its lines and their age and sex options; SLOTS ties a short
 * key to each line, and index_of() turns those keys into catalogue indices once per process.
 * writes() tells whether a facility-month exists, and draw() fills it from three sets of counts,
 * one an age band, so that the combined lines and the lines split by sex come from the same
 * numbers. A few irregularities are then put in on purpose. pin_known() works afterwards on
 * facilities already drawn and brings their confirmed cases to a fixed total.
 */
#include "sample/malaria_form.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "sample/exports.hpp"
#include "sample/prng.hpp"

namespace corvane::sample::malaria_form {

namespace {

using F = Frequency;
using S = Season;

// Age bands of the form, and their split by sex.
constexpr std::string_view U5 = "<5ans", O5 = ">=5ans (sans femmes enceintes)", FE = "PALU_Femmes enceintes";

// Fills in what the form's families share: the rma_i dataset, the monthly frequency and the
// malaria_form mark. The season is malaria unless the caller passes another, as prevention and
// stock do with S::flat.
Family family(std::string_view key, std::string_view prefix, std::string_view combos, std::vector<Line> lines,
              S season = S::malaria) {
    Family f{key, "rma_i", prefix, combos, F::monthly, season, "", std::move(lines)};
    f.malaria_form = true;
    return f;
}

// One element of the form: its line key (empty for an element that is no
// line), its family and code.
struct Slot {
    // The views point at string literals, which live as long as the program, so the index can keep
    // these keys without copying them.
    std::string_view key;
    std::string_view family;
    std::string_view code;
};

// Each family and code must exist in the catalogue, or index_of() throws on first use. The row
// order matters to the output: draw() walks the stock rows and the other keyed rows in this order
// and takes random numbers on the way, so moving or inserting a row changes figures drawn after
// it. Keys must be unique, since a repeated one would keep its first element.
constexpr Slot SLOTS[] = {
    {"tpi1", "vuru_prevention", "1"},       {"tpi2", "vuru_prevention", "2"},
    {"tpi3", "vuru_prevention", "3"},       {"tpi4", "vuru_prevention", "4"},
    {"anc1_vuru", "vuru_prevention", "6"},  {"milda", "vuru_prevention", "5"},
    {"anc2_vuru", "vuru_prevention", "7"},  {"anc3_vuru", "vuru_prevention", "8"},
    {"anc4_vuru", "vuru_prevention", "9"},  {"anc_visits", "vuru_prevention", "10"},
    {"anc1", "palu_anc", ""},
    {"consultations_vuru", "vuru_cases", "0"}, {"suspects_combined", "vuru_cases", "1"},
    {"tested_combined", "vuru_cases", "4"}, {"admissions", "vuru_cases", "9"},
    {"simple_confirmed", "vuru_confirmed", "1"},
    {"act_combined", "vuru_older", "3"},    {"severe_confirmed", "vuru_older", "6"},
    {"severe_treated", "vuru_older", "9"},
    {"simple_clinical", "vuru_split", "2.2"}, {"severe_suspect", "vuru_split", "2.3"},
    {"tested_rdt", "vuru_split", "2.5"},    {"tested_micro", "vuru_split", "2.6"},
    {"simple_rdt", "vuru_split", "3.4"},    {"simple_micro", "vuru_split", "3.5"},
    {"severe_rdt", "vuru_split", "3.7"},    {"severe_micro", "vuru_split", "3.8"},
    {"act_al", "vuru_split", "4.7"},        {"act_dhap", "vuru_split", "4.8"},
    {"act_other", "vuru_split", "4.9"},     {"act_asaq", "vuru_split", "4.10"},
    {"inj_artesunate", "vuru_split", "4.11"}, {"inj_artemether", "vuru_split", "4.12"},
    {"inj_quinine", "vuru_split", "4.13"},  {"species_pf", "vuru_split", "4.14"},
    {"species_mixed", "vuru_split", "4.15"}, {"species_other", "vuru_split", "4.16"},
    {"rdt_done", "vuru_split", "4.17"},
    {"micro_done", "vuru_microscopy", "1"}, {"micro_pf", "vuru_microscopy", "2"},
    {"micro_pv", "vuru_microscopy", "3"},   {"micro_pm", "vuru_microscopy", "4"},
    {"micro_po", "vuru_microscopy", "5"},   {"micro_mixed", "vuru_microscopy", "6"},
    {"deaths_all", "vuru_deaths", "1"},     {"malaria_deaths", "vuru_deaths", "2"},
    {"simple_free", "vuru_free", "1"},      {"severe_free", "vuru_free", "2"},
    {"stk_asaq25", "vuru_stock", "1"},      {"stk_asaq50", "vuru_stock", "2"},
    {"stk_asaq100_3", "vuru_stock", "3"},   {"stk_asaq100_6", "vuru_stock", "4"},
    {"stk_al6", "vuru_stock", "5"},         {"stk_al12", "vuru_stock", "6"},
    {"stk_al18", "vuru_stock", "7"},        {"stk_al24", "vuru_stock", "8"},
    {"stk_as_free", "vuru_stock", "11"},    {"stk_as_paid", "vuru_stock", "12"},
    {"stk_quinine", "vuru_stock", "14"},    {"stk_atm80", "vuru_stock", "16"},
    {"stk_rdt", "vuru_stock", "17"},        {"stk_sp", "vuru_stock", "18"},
    {"stk_milda", "vuru_stock", "21"},
    // Elements that are no line: stock entries outside the stock lines, the
    // laboratory's own count of RDTs (a second element of one line, less
    // filled), and families that are never monthly.
    {"", "vuru_stock", "19"},               {"", "vuru_stock", "20"},
    {"", "vuru_laboratory", "18"},          {"", "vuru_supervision", ""},
    {"", "vuru_mrdqa", ""},                 {"", "pbf", ""},
};

}  // namespace

// The order of the options is a contract with draw(), which writes them by position: 0 to 2 are
// the bands, and in the sex split 0 and 1 are the under-fives, 2 and 3 those of five and over, 4
// pregnant women. The shares add up to 1 in the first and last sets; in the middle one they reach
// 1.44, because the two under-five halves repeat the 0.44 of their band.
std::vector<ComboSet> combo_sets() {
    return {
        {"palu_bands", "Paludisme (tranches d'âge)", {{U5, 0.44}, {O5, 0.48}, {FE, 0.08}}},
        // Simple confirmed cases: the bands, and from March 2026 the
        // under-five band split by sex.
        {"palu_bands_u5_sex",
         "Paludisme (tranches d'âge, moins de 5 ans par sexe)",
         {{U5, 0.44}, {O5, 0.48}, {FE, 0.08}, {"<5ans, Masculin", 0.22}, {"<5ans, Féminin", 0.22}}},
        {"palu_sex",
         "Paludisme (tranches d'âge et sexe)",
         {{"<5ans, Masculin", 0.22},
          {"<5ans, Féminin", 0.22},
          {">=5ans (sans femmes enceintes), Masculin", 0.23},
          {">=5ans (sans femmes enceintes), Féminin", 0.25},
          {FE, 0.08}}},
    };
}

// The lines carry no rates, since draw() makes all their counts. Initialisation is by position, so
// the three figures before a UID have to be written out to reach that field. Two families may
// share a prefix, as vuru_confirmed and vuru_older do; look-ups go by family and code, so a line
// moved to another family needs its SLOTS row changed too.
std::vector<Family> families() {
    // The lines given a UID were renamed to the ministry's fuller wording
    // (the one the district tool's report reads); they keep the UIDs of
    // their earlier names, and so their values.
    return {
        family("vuru_prevention", "VURU_1.", "default",
               {{"1", "Nombre de femmes enceintes ayant reçu la TPI 1 en CPN"},
                {"2", "Nombre de femmes enceintes ayant reçu la TPI 2 en CPN"},
                {"3", "Nombre de femmes enceintes ayant reçu la TPI 3 en CPN"},
                {"4", "Nombre de femmes enceintes ayant reçu la TPI 4 et plus en CPN"},
                {"5", "Nombre de moustiquaires (MILDA) distribuées aux femmes enceintes"},
                {"6", "Consultation Prénatale (CPN1)"},
                {"7", "Consultation Prénatale (CPN2)"},
                {"8", "Consultation Prénatale (CPN3)"},
                {"9", "Consultation Prénatale (CPN4)"},
                {"10", "Nombre total de femmes enceintes reçues en CPN au cours du mois"}},
               S::flat),
        // The activity report writes its ANC1 "en CPN 1", which the line
        // does not take: the programme's own count, which the reproductive
        // health definitions leave alone (it counts every trimester).
        family("palu_anc", "PALU_", "default",
               {{"", "Femmes enceintes enregistrées en CPN1 (1er contact), 1er trimestre compris"}}, S::flat),
        family("vuru_cases", "VURU_2.", "palu_bands",
               {{"0", "Nombre total de consultations pour maladie (toutes causes)"},
                {"1", "Nombre de cas suspects de paludisme (simple ou grave)"},
                {"4", "Nombre de cas suspects ayant été testés (tout type de test)", 0, -1, 0, "NR9Zve5seb9"},
                {"9", "Nombre de cas d'hospitalisation pour maladie (toutes causes)"}}),
        family("vuru_confirmed", "VURU_3.", "palu_bands_u5_sex",
               {{"1", "Nombre de cas de paludisme simple avec test positif"}}),
        family("vuru_older", "VURU_3.", "palu_bands",
               {{"3", "Nombre de cas de paludisme simple confirmés et traités par les ACT"},
                {"6", "Nombre de cas d'hospitalisation pour paludisme grave confirmé"},
                {"9", "Nombre de cas de paludisme grave confirmés traités par les antipaludiques injectables", 0, -1, 0,
                 "nDgXzKsnPDl"}}),
        family("vuru_split", "VURU_2026_", "palu_sex",
               {{"2.2", "Nombre de cas suspects de paludisme simple (paludisme simple clinique)", 0, -1, 0,
                 "XjvretOVvdz"},
                {"2.3", "Nombre de cas hospitalisés pour suspicion de paludisme grave", 0, -1, 0, "fq3X3T6TqJm"},
                {"2.5",
                 "Nombre de cas suspects de paludisme (simple et grave) testés par Test de Diagnostic Rapide (TDR)", 0,
                 -1, 0, "XTbYGz5Tee6"},
                {"2.6", "Nombre de cas suspects de paludisme (simple et grave) testés par microscopie", 0, -1, 0,
                 "Z31gu2zVPbI"},
                {"3.4", "Nombre de cas de paludisme simple avec TDR positif"},
                {"3.5", "Nombre de cas de paludisme simple avec microscopie positive"},
                {"3.7", "Nombre de cas d'hospitalisation pour paludisme grave confirmé par TDR", 0, -1, 0,
                 "lgEkZ8hf55i"},
                {"3.8", "Nombre de cas d'hospitalisation pour paludisme grave confirmé par microscopie", 0, -1, 0,
                 "KtbkPDkBDZC"},
                {"4.7", "Cas de paludisme simple confirmés traités avec la combinaison Artémether - Luméfantrine (AL)",
                 0, -1, 0, "QzcBSDN0WPF"},
                {"4.8",
                 "Cas de paludisme simple confirmés traités avec la combinaison Dihydroartémisinine-Pipéraquine (DHAP)",
                 0, -1, 0, "RK0qZgPInyu"},
                {"4.9", "Cas de paludisme simple confirmés traités par les autres ACT", 0, -1, 0, "y3hENYmLZrw"},
                {"4.10", "Cas de paludisme simple confirmés traités avec la combinaison Artésunate-Amodiaquine (ASAQ)",
                 0, -1, 0, "zzHbPuQxzeg"},
                {"4.11", "Cas de paludisme grave confirmés traités avec artésunate injectable", 0, -1, 0,
                 "DPMyZmy2DFv"},
                {"4.12", "Cas de paludisme grave confirmés traités avec artemether injectable", 0, -1, 0,
                 "c1ZTuW3Wfx9"},
                {"4.13", "Cas de paludisme grave confirmés traités avec quinine injectable", 0, -1, 0, "rNrFxA5zEbJ"},
                {"4.14", "TDR positifs (Plasmodium falciparum seulement)", 0, -1, 0, "LIJ9Jm0igT7"},
                {"4.15", "TDR positifs (Plasmodium falciparum et autres espèces)", 0, -1, 0, "nUjsZp60CFK"},
                {"4.16", "TDR positifs (Plasmodium d'autres espèces seulement)", 0, -1, 0, "prq3jXQdhyg"},
                {"4.17", "Nombre total de TDR réalisés"}}),
        family("vuru_microscopy", "VURU_4.", "palu_bands",
               {{"1", "Nombre total d'examens de microscopie réalisés"},
                {"2", "Nombre de microscopie positives (Plasmodium falciparum)"},
                {"3", "Nombre de microscopie positives (Plasmodium vivax)"},
                {"4", "Nombre de microscopie positives (Plasmodium malariae)"},
                {"5", "Nombre de microscopie positives (Plasmodium ovale)"},
                {"6", "Nombre de microscopie positives - infections multiples"}}),
        family("vuru_laboratory", "VURU_4.", "default", {{"18", "Nombre total de TDR réalisés (registre du laboratoire)"}}),
        family("vuru_deaths", "VURU_5.", "palu_bands",
               {{"1", "Nombre de personnes décédées pour maladie (toutes causes)"},
                {"2", "Nombre de décès dû au paludisme", 0, -1, 0, "iOvXB6hpnoV"}}),
        // The free-treatment lines carry no age split.
        family("vuru_free", "VURU_6.", "default",
               {{"1", "Cas de paludisme simple confirmés et traités gratuitement"},
                {"2", "Cas de paludisme grave confirmés et traités gratuitement"}}),
        family("vuru_stock", "VURU_7.4_", "stock",
               {{"1", "ASAQ 25/67,5 mg (nourrissons)"},
                {"2", "ASAQ 50/135 mg (petits enfants)"},
                {"3", "ASAQ 100/270 mg (enfants, 3 comprimés)"},
                {"4", "ASAQ 100/270 mg (adultes, 6 comprimés)"},
                {"5", "AL 20/120 (6 comprimés)"},
                {"6", "AL 20/120 (12 comprimés)"},
                {"7", "AL 20/120 (18 comprimés)"},
                {"8", "AL 20/120 (24 comprimés)"},
                {"11", "Artésunate injectable 60 mg (gratuit)"},
                {"12", "Artésunate injectable 60 mg (payant)"},
                {"14", "Quinine injectable 400 mg"},
                {"16", "Artemether injectable 80 mg"},
                {"17", "TDR paludisme"},
                {"18", "SP pour les femmes enceintes"},
                {"19", "Sulfadoxine-pyriméthamine, réserve de stock du district"},
                {"20", "Quinine comprimés, stock de sécurité"},
                {"21", "MILDA"}},
               S::flat),
        family("vuru_supervision", "VURU_Supervision_", "default",
               {{"", "Cas de paludisme simple avec test positif vérifiés"}}, S::flat),
        family("vuru_mrdqa", "VURU_MRDQA_", "default", {{"", "Total de TDR réalisés recomptés"}}, S::flat),
        family("pbf", "PBF_", "default", {{"", "Cas de paludisme simple confirmés et traités gratuitement"}}, S::flat),
    };
}

namespace {

// Catalogue indices of every slot, looked up once.
struct Index {
    // Holds only the rows with a key, so an element that is no line cannot be reached by name.
    std::map<std::string_view, std::size_t> by_key;
    // Every row of SLOTS, line or not: the elements draw() resets before it writes.
    std::vector<std::size_t> all;
    std::vector<std::pair<std::size_t, bool>> stock;  // element, whether it is a stock line
    // Stock is kept apart because its fields are blanked as they are drawn; these lines are
    // blanked in a later pass.
    std::vector<std::size_t> lines;                   // elements of lines other than stock
    std::size_t laboratory = 0, supervision = 0, mrdqa = 0, pbf = 0;
};

// Built on the first call and kept for the life of the process. The catalogue is read on that call
// only, so all callers must pass the same one. If building throws, nothing is kept and the next
// call tries again.
const Index& index_of(const Catalogue& cat) {
    static const Index ix = [&] {
        Index out;
        for (const auto& s : SLOTS) {
            const auto e = cat.find(s.family, s.code);
            // Catches a SLOTS row whose family or code no longer matches the catalogue, before any
            // figure is written under a wrong index.
            if (!e) throw std::logic_error("sample malaria form: no element " + std::string(s.family) + " " + std::string(s.code));
            out.all.push_back(*e);
            if (!s.key.empty()) out.by_key.emplace(s.key, *e);
            if (s.family == "vuru_stock") out.stock.emplace_back(*e, !s.key.empty());
            else if (!s.key.empty()) out.lines.push_back(*e);
        }
        // These four are read without a test because they are rows of SLOTS too: the loop above
        // would have thrown had one been absent.
        out.laboratory = *cat.find("vuru_laboratory", "18");
        out.supervision = *cat.find("vuru_supervision", "");
        out.mrdqa = *cat.find("vuru_mrdqa", "");
        out.pbf = *cat.find("pbf", "");
        return out;
    }();
    return ix;
}

// The last argument names the purpose, so the same facility and month get separate streams for
// separate questions. A draw added to writes() therefore moves no figure of draw().
std::uint64_t seed_of(std::uint64_t seed, std::string_view a, int month, std::string_view what) {
    return mix(mix(mix(seed, fnv1a(a)), fnv1a(std::to_string(month))), fnv1a(what));
}

// The older form has the combined lines by age band, the split form has finer lines by age and
// sex, and both means the two sets are filled in side by side.
enum class Form { older, split, both };

// Which form a facility fills in 2026: most took the split form, some kept
// the older one, some fill both.
Form form_of(const OrgUnit& f, int month) {
    if (month < 202601) return Form::older;
    // Seeded by the facility's id alone, without the month or the run's seed, so a facility keeps
    // the same form in every month of 2026 and in every run.
    Rng rng(fnv1a(f.id, 0xf0a));
    const double u = rng.uniform();
    // The cuts give about 20% older, 15% both and 65% split: 0.1 is older, 0.3 is both, 0.7 is
    // split.
    return u < 0.2 ? Form::older : u < 0.35 ? Form::both : Form::split;
}

// The counts of one age band.
struct Band {
    // As drawn, the counts nest: severe cases are within positives, positives within tests, tests
    // within suspects and suspects within consultations. Medicines add up to the cases treated,
    // and species to the positives of their kind of test.
    long consultations, admissions, deaths, malaria_deaths;
    long simple_suspect, severe_suspect;
    long tested_rdt, tested_micro;
    long simple_rdt, simple_micro, severe_rdt, severe_micro;
    long al, asaq, dhap, other_act;
    long artesunate, artemether, quinine;
    long species_pf, species_mixed, species_other;
    long micro_pf, micro_pv, micro_pm, micro_po, micro_mixed;
};

// Rounds to the nearest whole number, halves up: share(7, 0.5) is 4. It relies on n not being
// negative, because the cast cuts towards zero.
long share(long n, double p) { return static_cast<long>(n * p + 0.5); }

// Draws one age band from its number of people. For 1,000 people and a season of 1 the means are
// 38 consultations and 14 suspects. Each draw is capped by the count it is part of, and the last
// part of a split is found by subtraction. The random calls come in a fixed order, so adding or
// moving one changes the figures that follow.
Band draw_band(Rng& rng, double people, double season) {
    Band b{};
    b.consultations = rng.count(people * 38.0 / 1000.0);
    const long suspects = std::min(b.consultations, rng.count(people * 14.0 / 1000.0 * season));
    b.severe_suspect = std::min(suspects, rng.count(suspects * 0.08));
    b.simple_suspect = suspects - b.severe_suspect;
    b.tested_rdt = std::min(suspects, rng.count(suspects * 0.86));
    // Microscopy is drawn from the suspects left without a rapid test, so the two kinds of test
    // together cannot pass the number of suspects.
    b.tested_micro = std::min(suspects - b.tested_rdt, rng.count(suspects * 0.1));
    const long pos_rdt = std::min(b.tested_rdt, rng.count(b.tested_rdt * 0.55));
    const long pos_micro = std::min(b.tested_micro, rng.count(b.tested_micro * 0.5));
    b.severe_rdt = std::min(pos_rdt, rng.count(pos_rdt * 0.07));
    b.simple_rdt = pos_rdt - b.severe_rdt;
    b.severe_micro = std::min(pos_micro, rng.count(pos_micro * 0.1));
    b.simple_micro = pos_micro - b.severe_micro;
    const long simple = b.simple_rdt + b.simple_micro, severe = b.severe_rdt + b.severe_micro;
    const long treated = std::min(simple, rng.count(simple * 0.97));
    // Rounded shares might add up to more than the whole, so each is capped by what remains and
    // the last takes the rest. With 10 treated: 6 AL, 3 ASAQ, 1 DHAP and no other. The
    // injectables, the species and the microscopy results below are divided in the same way.
    b.al = share(treated, 0.62);
    b.asaq = std::min(treated - b.al, share(treated, 0.25));
    b.dhap = std::min(treated - b.al - b.asaq, share(treated, 0.08));
    b.other_act = treated - b.al - b.asaq - b.dhap;
    const long injected = std::min(severe, rng.count(severe * 0.98));
    // With 4 injected, artesunate gets 3 (3.28 rounded), artemether 0 (0.48 rounded) and quinine
    // the 1 left over.
    b.artesunate = share(injected, 0.82);
    b.artemether = std::min(injected - b.artesunate, share(injected, 0.12));
    b.quinine = injected - b.artesunate - b.artemether;
    b.species_pf = share(pos_rdt, 0.9);
    b.species_mixed = std::min(pos_rdt - b.species_pf, share(pos_rdt, 0.07));
    b.species_other = pos_rdt - b.species_pf - b.species_mixed;
    b.micro_pf = share(pos_micro, 0.88);
    b.micro_mixed = std::min(pos_micro - b.micro_pf, share(pos_micro, 0.05));
    b.micro_pv = std::min(pos_micro - b.micro_pf - b.micro_mixed, share(pos_micro, 0.03));
    b.micro_pm = std::min(pos_micro - b.micro_pf - b.micro_mixed - b.micro_pv, share(pos_micro, 0.02));
    b.micro_po = pos_micro - b.micro_pf - b.micro_mixed - b.micro_pv - b.micro_pm;
    // Severe confirmed cases count as admissions, with other causes added. The cap cannot drop
    // below the severe cases, as these are themselves within the consultations.
    b.admissions = std::min(b.consultations, severe + rng.count(b.consultations * 0.035));
    b.deaths = std::min(b.admissions, rng.count(b.admissions * 0.02));
    b.malaria_deaths = std::min(b.deaths, rng.count(severe * 0.04));
    return b;
}

}  // namespace

// Gives nothing for a key the form does not have, the empty key included, since rows without a key
// are left out of the map.
std::optional<std::size_t> element_of(const Catalogue& cat, std::string_view key) {
    const auto& ix = index_of(cat);
    auto it = ix.by_key.find(key);
    if (it == ix.by_key.end()) return std::nullopt;
    return it->second;
}

// Decides whether the facility sent the malaria form this month, apart from its activity report.
// With u at 0.02, a facility that sent no activity report still sends this form, while one that
// did misses it. When known is set the chance plays no part: the form goes exactly with the
// activity report, unless the facility has closed.
bool writes(const OrgUnit& f, int month, std::uint64_t seed, bool reported_rma, bool known) {
    Rng rng(seed_of(seed, f.id, month, "malaria form"));
    const double u = rng.uniform();
    // Closure comes before everything else, known included: such a facility writes in its closing
    // month and in no other.
    if (f.closed) return month == *f.closed;  // a late entry in the month it closed
    if (!reported_rma) return !known && u < 0.25;
    return known || u >= 0.03;
}

// Fills the form's rows of vals for one facility-month and appends the elements it wrote to
// elements. The caller must give vals a row for each catalogue element, since rows are indexed
// without a check. Everything comes from one random stream, so the order of the blocks is part of
// the result.
void draw(const Catalogue& cat, const OrgUnit& f, int month, double population, std::uint64_t seed,
          std::vector<std::vector<long>>& vals, std::vector<std::size_t>& elements) {
    const auto& ix = index_of(cat);
    Rng rng(seed_of(seed, f.id, month, "malaria counts"));
    // month % 100 takes the calendar month, 3 for 202603. The factor is divided by 1000 so that it
    // multiplies the rates as a plain number.
    const double season = season_factor(Season::malaria, month % 100) / 1000.0;
    // The same shares as the palu_bands options, in the same order: under five, five and over,
    // pregnant women.
    const double shares[3] = {0.44, 0.48, 0.08};
    Band b[3];
    for (int i = 0; i < 3; ++i) b[i] = draw_band(rng, population * shares[i], season);
    const Form form = month < 202601 ? Form::older : form_of(f, month);
    const bool older = form != Form::split, split = form != Form::older;

    for (std::size_t e : ix.all) {
        // Every row is sized and cleared first, including lines this facility's form does not
        // have. These then stay unwritten and keep nothing from an earlier use of vals.
        vals[e].assign(cat.elements[e].combos.size(), UNWRITTEN);
    }
    // A key that is not in SLOTS throws here instead of adding an element.
    auto at = [&](std::string_view key) -> std::vector<long>& { return vals[ix.by_key.at(key)]; };
    // For elements with the three age bands as options. The element is recorded even if its cells
    // are blanked later.
    auto bands = [&](std::string_view key, auto value) {
        auto& v = at(key);
        for (int i = 0; i < 3; ++i) v[static_cast<std::size_t>(i)] = value(b[i]);
        elements.push_back(ix.by_key.at(key));
    };
    // The split form: each band by sex, pregnant women apart.
    auto by_sex = [&](std::string_view key, auto value) {
        auto& v = at(key);
        for (int i = 0; i < 2; ++i) {
            const long n = value(b[i]);
            // Females get the remainder, not a rounded share of their own, so the two cells add up
            // to the band: 7 gives 3 and 4.
            v[static_cast<std::size_t>(2 * i)] = share(n, 0.48);
            v[static_cast<std::size_t>(2 * i + 1)] = n - share(n, 0.48);
        }
        v[4] = value(b[2]);
        elements.push_back(ix.by_key.at(key));
    };
    auto single = [&](std::string_view key, long value) {
        at(key)[0] = value;
        elements.push_back(ix.by_key.at(key));
    };

    // These lines are on every form, whichever one the facility fills in.
    bands("consultations_vuru", [](const Band& x) { return x.consultations; });
    bands("admissions", [](const Band& x) { return x.admissions; });
    bands("deaths_all", [](const Band& x) { return x.deaths; });
    bands("malaria_deaths", [](const Band& x) { return x.malaria_deaths; });
    bands("micro_done", [](const Band& x) { return x.tested_micro; });
    bands("micro_pf", [](const Band& x) { return x.micro_pf; });
    bands("micro_pv", [](const Band& x) { return x.micro_pv; });
    bands("micro_pm", [](const Band& x) { return x.micro_pm; });
    bands("micro_po", [](const Band& x) { return x.micro_po; });
    bands("micro_mixed", [](const Band& x) { return x.micro_mixed; });
    // Simple confirmed: the bands; from March 2026 the under-five band is
    // written split by sex in place of its total.
    {
        auto& v = at("simple_confirmed");
        const long u5 = b[0].simple_rdt + b[0].simple_micro;
        // Options 3 and 4 are the two sexes. From this month option 0 stays unwritten, and before
        // it options 3 and 4 do, so the under-fives are not counted twice. With 7 cases the cells
        // are 4 and 3.
        if (month >= 202603) {
            v[3] = share(u5, 0.5);
            v[4] = u5 - share(u5, 0.5);
        } else {
            v[0] = u5;
        }
        v[1] = b[1].simple_rdt + b[1].simple_micro;
        v[2] = b[2].simple_rdt + b[2].simple_micro;
        elements.push_back(ix.by_key.at("simple_confirmed"));
    }
    if (older) {
        // Each combined line sums the very counts the split lines write below, so where a facility
        // fills both forms the totals start out equal to their parts.
        bands("suspects_combined", [](const Band& x) { return x.simple_suspect + x.severe_suspect; });
        bands("tested_combined", [](const Band& x) { return x.tested_rdt + x.tested_micro; });
        bands("act_combined", [](const Band& x) { return x.al + x.asaq + x.dhap + x.other_act; });
        bands("severe_confirmed", [](const Band& x) { return x.severe_rdt + x.severe_micro; });
        bands("severe_treated", [](const Band& x) { return x.artesunate + x.artemether + x.quinine; });
    }
    if (split) {
        by_sex("simple_clinical", [](const Band& x) { return x.simple_suspect; });
        by_sex("severe_suspect", [](const Band& x) { return x.severe_suspect; });
        by_sex("tested_rdt", [](const Band& x) { return x.tested_rdt; });
        by_sex("tested_micro", [](const Band& x) { return x.tested_micro; });
        by_sex("simple_rdt", [](const Band& x) { return x.simple_rdt; });
        by_sex("simple_micro", [](const Band& x) { return x.simple_micro; });
        by_sex("severe_rdt", [](const Band& x) { return x.severe_rdt; });
        by_sex("severe_micro", [](const Band& x) { return x.severe_micro; });
        by_sex("act_al", [](const Band& x) { return x.al; });
        by_sex("act_asaq", [](const Band& x) { return x.asaq; });
        by_sex("act_dhap", [](const Band& x) { return x.dhap; });
        by_sex("act_other", [](const Band& x) { return x.other_act; });
        by_sex("inj_artesunate", [](const Band& x) { return x.artesunate; });
        by_sex("inj_artemether", [](const Band& x) { return x.artemether; });
        by_sex("inj_quinine", [](const Band& x) { return x.quinine; });
        by_sex("species_pf", [](const Band& x) { return x.species_pf; });
        by_sex("species_mixed", [](const Band& x) { return x.species_mixed; });
        by_sex("species_other", [](const Band& x) { return x.species_other; });
        // Repeats the rapid tests of suspects under the line for all tests done, so the two agree
        // until the blanking further down.
        by_sex("rdt_done", [](const Band& x) { return x.tested_rdt; });
        // Some facilities leave the totals blank beside their parts.
        if (rng.chance(0.25)) at("simple_confirmed").assign(5, UNWRITTEN);
        // The chance is drawn only for facilities with both forms, because the test of the form
        // comes first. The three cells match the options of palu_bands.
        if (form == Form::both && rng.chance(0.3)) at("suspects_combined").assign(3, UNWRITTEN);
        if (rng.chance(0.15)) {
            // The laboratory's count is the sum of the same rapid tests over all bands, in a
            // single cell. It appears only beside the split lines, for about 15% of those
            // facilities.
            vals[ix.laboratory].assign(1, b[0].tested_rdt + b[1].tested_rdt + b[2].tested_rdt);
            elements.push_back(ix.laboratory);
        }
    }
    // Both free-treatment lines count under-fives only, at 90% of their confirmed cases.
    single("simple_free", share(b[0].simple_rdt + b[0].simple_micro, 0.9));
    single("severe_free", share(b[0].severe_rdt + b[0].severe_micro, 0.9));

    // Prevention and antenatal care, on the catchment's pregnant women.
    const long anc1 = rng.count(population * 3.5 / 1000.0);
    // Each visit is capped by the one before, so a later visit cannot have more women than an
    // earlier one.
    const long anc2 = std::min(anc1, rng.count(anc1 * 0.84)), anc3 = std::min(anc2, rng.count(anc2 * 0.8)),
               anc4 = std::min(anc3, rng.count(anc3 * 0.7));
    single("anc1_vuru", anc1);
    single("anc2_vuru", anc2);
    single("anc3_vuru", anc3);
    single("anc4_vuru", anc4);
    single("anc_visits", anc1 + anc2 + anc3 + anc4);
    // The programme's own ANC1 element gets the same count as the form's ANC1 line.
    single("anc1", anc1);
    // Each dose is capped by the visit of the same number, and the nets below by the first visit.
    single("tpi1", std::min(anc1, rng.count(anc1 * 0.85)));
    single("tpi2", std::min(anc2, rng.count(anc2 * 0.8)));
    single("tpi3", std::min(anc3, rng.count(anc3 * 0.7)));
    single("tpi4", std::min(anc4, rng.count(anc4 * 0.5)));
    single("milda", std::min(anc1, rng.count(anc1 * 0.82)));

    // Stock lines: most lines, each with its movements; some fields blank.
    for (const auto& [e, is_line] : ix.stock) {
        // Stock lines appear for about 80% of facilities and the other stock entries for 10%. An
        // entry passed over stays unwritten and uses no further random numbers.
        if (!rng.chance(is_line ? 0.8 : 0.1)) continue;
        auto& v = vals[e];
        // Use is capped by what was at hand, and losses by what is left after use, so the closing
        // balance cannot be negative: 100 at the start, 40 received, 60 used and 2 lost leave 78.
        const long start = rng.count(population * 0.02 + 20);
        const long received = rng.count(start * 0.6);
        const long used = std::min(start + received, rng.count(start * 0.55));
        const long lost = rng.chance(0.05) ? std::min(start + received - used, rng.count(2)) : 0;
        const long days = rng.chance(0.04) ? rng.between(1, 20) : 0;
        // Written by position, so this order must be that of the options in the stock set.
        const long fields[6] = {start, received, used, start + received - used - lost, lost, days};
        // Fields are blanked one by one, so a line may keep its balance and lose one of the
        // movements behind it.
        for (std::size_t c = 0; c < 6 && c < v.size(); ++c) v[c] = rng.chance(0.08) ? UNWRITTEN : fields[c];
        elements.push_back(e);
    }
    // Families that are never monthly, now and then.
    if (rng.chance(0.05)) {
        // The first two recounts leave out pregnant women and the last takes under-fives alone, so
        // they need not equal the form's totals.
        vals[ix.supervision].assign(1, b[0].simple_rdt + b[1].simple_rdt);
        vals[ix.mrdqa].assign(1, b[0].tested_rdt + b[1].tested_rdt);
        vals[ix.pbf].assign(1, b[0].simple_rdt);
        elements.insert(elements.end(), {ix.supervision, ix.mrdqa, ix.pbf});
    }

    // Boxes left blank now and then.
    for (std::size_t e : ix.lines) {
        // The blanking comes after all the lines are filled and before the irregularities. Totals
        // and parts are blanked apart, so a sum that held above may no longer be checkable from
        // the cells that remain.
        auto& v = vals[e];
        for (auto& cell : v)
            if (cell >= 0 && rng.chance(0.02)) cell = UNWRITTEN;
    }

    // Irregularities at low rates, one at most a facility-month.
    const double u = rng.uniform();
    // Blank cells stay blank: the value replaces only what the facility wrote.
    auto set_all = [&](std::string_view key, long value) {
        for (auto& cell : at(key))
            if (cell != UNWRITTEN) cell = value;
    };
    // One number decides among all the cases. Where a case needs a form the facility does not
    // fill, a low u falls through to a later one: 0.005 gives the first case on the older form,
    // but the positivity case on a facility with the split form alone. From 0.09 up nothing is
    // changed.
    if (older && u < 0.01) {
        at("tested_combined")[1] = at("suspects_combined")[1] + 3;  // more tested than suspected
    } else if (older && u < 0.02) {
        set_all("suspects_combined", STORED_ZERO);  // tests with no suspect
    } else if (older && u < 0.03) {
        set_all("act_combined", STORED_ZERO);  // confirmed cases, no treatment
    } else if (form == Form::both && u < 0.05) {
        at("tested_combined")[1] += 2;  // the total no longer the sum of its parts
    } else if (split && u < 0.06) {
        at("simple_rdt")[2] = at("tested_rdt")[2] + at("tested_micro")[2] + 4;  // positivity over 100
    } else if (split && u < 0.07) {
        // Every consultation a confirmed case.
        for (int i = 0; i < 3; ++i)
            at("consultations_vuru")[static_cast<std::size_t>(i)] =
                b[i].simple_rdt + b[i].simple_micro + b[i].severe_rdt + b[i].severe_micro;
    } else if (split && u < 0.08) {
        // Every confirmed case severe, three or more.
        set_all("simple_rdt", STORED_ZERO);
        set_all("simple_micro", STORED_ZERO);
        // Option 2 of the sex split is males of five and over. Three is a minimum, so a larger
        // count already there is kept.
        at("severe_rdt")[2] = std::max(3L, at("severe_rdt")[2]);
    } else if (month >= 202601 && u < 0.09) {
        set_all("consultations_vuru", STORED_ZERO);  // a zero beside the activity report's figure
    }
}

// Works on a group of facilities already drawn, changing their rows in place. It sets the total of
// simple confirmed cases, leaves some facilities without the form's consultations and keeps
// treatment within the cases. It returns the elements for confirmed cases, the form's
// consultations and the activity report's consultations.
std::vector<std::size_t> pin_known(const Catalogue& cat, std::vector<std::vector<std::vector<long>>*>& facility_vals) {
    const auto& ix = index_of(cat);
    const std::size_t sc = ix.by_key.at("simple_confirmed"), act = ix.by_key.at("act_combined"),
                      cons = ix.by_key.at("consultations_vuru");
    // Read without a test, so the catalogue must hold this activity report line.
    const std::size_t rma_cons = *cat.find("rma_attendance", "1");
    std::vector<long*> cells;
    int without = 0;
    for (auto* vals : facility_vals) {
        auto& row = (*vals)[sc];
        for (auto& v : row)
            if (v > 0 || v == STORED_ZERO) {
                // The marker becomes a real 0 so that the scaling can work on it. Blank cells and
                // plain zeros are not collected and stay as they are. The pointers lead into the
                // rows, which must not be resized before scale_cells() has run.
                if (v == STORED_ZERO) v = 0;
                cells.push_back(&v);
            }
        // The first facilities that sent the activity report go without
        // the form's consultations; every other one has them.
        const bool rma = !(*vals)[rma_cons].empty();
        // An empty row means the form was not drawn for this facility, as draw() gives a row its
        // cells; such facilities are passed over and not counted.
        auto& c = (*vals)[cons];
        if (rma && !c.empty()) {
            if (without < KNOWN_RMA_CONSULTATIONS) {
                // Which facilities lose their consultations depends on the order of facility_vals,
                // so the caller has to keep that order stable for a repeatable result.
                c.assign(c.size(), UNWRITTEN);
                ++without;
            } else {
                // Blanks and other negative markers become 0, and the band of five and over gets
                // at least 1, so a facility meant to have consultations shows a figure above zero.
                for (auto& v : c)
                    if (v < 0) v = 0;
                c[1] = std::max(1L, c[1]);
            }
        }
    }
    // The cells keep their shares: 1 and 2 brought to 10 become 3 and 7, the larger remainder
    // taking the odd unit. This must come before the next loop, which compares treatment with the
    // scaled cases.
    scale_cells(cells, KNOWN_SIMPLE_CONFIRMED);
    // Treatment stays within the cases it treats.
    for (auto* vals : facility_vals) {
        // Positions 0 to 2 mean the same band in both rows, so they can be compared by index; the
        // shorter row ends the loop before the split by sex. Where the case cell holds no count,
        // the treatment stays as drawn.
        auto& a = (*vals)[act];
        const auto& s = (*vals)[sc];
        for (std::size_t c = 0; c < a.size() && c < s.size(); ++c)
            if (a[c] > 0 && s[c] >= 0) a[c] = std::min(a[c], s[c]);
    }
    return {sc, cons, rma_cons};
}

}  // namespace corvane::sample::malaria_form
