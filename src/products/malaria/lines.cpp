/*
 * Recognises malaria report lines from data element names by regular expression, and serves the
 * keys, bilingual labels and column tables built on them. On first use build() turns two constant
 * arrays into one Tables object, which the accessors and lookups read from then on. A line's id is
 * its position in the catalogue, so table order fixes both the ids and which line wins when
 * several patterns fit a name. match_id() leads from a name to an id, while key_id() and
 * key_name() convert between ids and keys. The key "consultations" has an id but no line, so it
 * must be set apart before the catalogue is indexed.
 */
#include "products/malaria/lines.hpp"

#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "base/text_hash.hpp"

namespace corvane::products::malaria::lines {

namespace {

// One constant row of the register table. build() copies the fields by position into a Line, so
// their order here and in that initialiser must stay in step.
struct Spec {
    const char* key;
    const char* label_en;
    const char* label_fr;
    // Searched for anywhere in the name, ignoring case, so a row adds anchors where position
    // matters: act_combined ends in \s*$ and so refuses a name that goes on after "les ACT".
    // Classes such as [ée] accept a name typed with or without the accent.
    const char* pattern;
    const char* source_en;
    const char* source_fr;
    // A second pattern that vetoes a match, null in rows that leave it out. deaths_all uses ^RMA,
    // so a name that starts with RMA is refused there and is left for a later row such as
    // deaths_rma.
    const char* exclude = nullptr;
};

// The register lines, in matching order.
const Spec REGISTER[REGISTER_COUNT] = {
    {"tpi1", "IPTp1", "TPI1", R"x(TPI\s*1 en CPN)x", "IPTp dose 1", "Dose TPI 1"},
    {"tpi2", "IPTp2", "TPI2", R"x(TPI\s*2 en CPN)x", "IPTp dose 2", "Dose TPI 2"},
    {"tpi3", "IPTp3", "TPI3", R"x(TPI\s*3 en CPN)x", "IPTp dose 3", "Dose TPI 3"},
    {"milda", "MILDA issued", "MILDA distribuées", R"x(\(MILDA\) distr)x", "MILDA line on the malaria form",
     "Ligne MILDA du formulaire paludisme"},
    {"tpi4", "IPTp4", "TPI4", R"x(TPI\s*4 (et plus )?en CPN)x", "IPTp dose 4", "Dose TPI 4"},
    {"anc1_vuru", "ANC1 (malaria form)", "CPN1 (formulaire paludisme)", R"x(Consultation Pr[ée]natale \(CPN1\))x",
     "ANC1, malaria form", "CPN1, formulaire paludisme"},
    {"anc2_vuru", "ANC2 (malaria form)", "CPN2 (formulaire paludisme)", R"x(Consultation Pr[ée]natale \(CPN2\))x",
     "ANC2, malaria form", "CPN2, formulaire paludisme"},
    {"anc3_vuru", "ANC3 (malaria form)", "CPN3 (formulaire paludisme)", R"x(Consultation Pr[ée]natale \(CPN3\))x",
     "ANC3, malaria form", "CPN3, formulaire paludisme"},
    {"anc4_vuru", "ANC4 (malaria form)", "CPN4 (formulaire paludisme)", R"x(Consultation Pr[ée]natale \(CPN4\))x",
     "ANC4, malaria form", "CPN4, formulaire paludisme"},
    {"deaths_all", "All-cause deaths", "Décès toutes causes", R"x(d[ée]c[ée]d[ée]es pour maladie \(toutes causes)x",
     "All-cause deaths, malaria form", "Décès toutes causes, formulaire paludisme", "^RMA"},
    {"simple_confirmed", "Simple confirmed", "Simple confirmé", R"x(paludisme simple avec test positif)x",
     "Simple malaria with a positive test", "Paludisme simple avec test positif"},
    {"micro_done", "Microscopy examinations", "Examens de microscopie", R"x(total d.examens de microscopie r[ée]alis)x",
     "Total microscopy examinations", "Total des examens de microscopie"},
    {"micro_pf", "Microscopy Pf", "Microscopie Pf", R"x(microscopie positives \(Plasmodium falciparum)x",
     "Microscopy positive, P. falciparum", "Microscopie positive, P. falciparum"},
    {"micro_pv", "Microscopy Pv", "Microscopie Pv", R"x(microscopie positives \(Plasmodium vivax)x",
     "Microscopy positive, P. vivax", "Microscopie positive, P. vivax"},
    {"micro_pm", "Microscopy Pm", "Microscopie Pm", R"x(microscopie positives \(Plasmodium malariae)x",
     "Microscopy positive, P. malariae", "Microscopie positive, P. malariae"},
    {"micro_po", "Microscopy Po", "Microscopie Po", R"x(microscopie positives \(Plasmodium ovale)x",
     "Microscopy positive, P. ovale", "Microscopie positive, P. ovale"},
    {"micro_mixed", "Microscopy mixed", "Microscopie mixte", R"x(microscopie positives . infections multiples)x",
     "Microscopy positive, mixed infection", "Microscopie positive, infection multiple"},
    {"consultations_vuru", "All-cause consultations (malaria form)", "Consultations toutes causes (formulaire paludisme)",
     R"x(consultations pour maladie \(toutes causes)x", "Malaria form, all-cause consultations",
     "Formulaire paludisme, consultations toutes causes"},
    {"consultations_rma", "All-cause consultations (RMA)", "Consultations toutes causes (RMA)",
     R"x(RMA\d{4}_2\.1_1\.Nombre total de consultations\s*$)x", "RMA all-cause consultations",
     "RMA, consultations toutes causes"},
    {"admissions", "All-cause hospitalisations", "Hospitalisations toutes causes",
     R"x(hospitalisation pour maladie \(toutes causes)x", "All-cause hospitalisations", "Hospitalisations toutes causes"},
    {"admissions_rma", "All-cause hospitalisations (RMA)", "Hospitalisations toutes causes (RMA)",
     R"x(^RMA\d{4}_2\.1_2\.Nombre total de personnes hospitalis[ée]es\s*$)x", "RMA all-cause hospitalisations",
     "RMA, hospitalisations toutes causes"},
    {"anc2_rma", "ANC2 (RMA)", "CPN2 (RMA)",
     R"x(^RMA\d{4}_3\.1\.1_1\.2\.Nombre de femmes enceintes enregistr[ée]es en CPN 2)x", "RMA, ANC2", "RMA, CPN2"},
    {"anc3_rma", "ANC3 (RMA)", "CPN3 (RMA)",
     R"x(^RMA\d{4}_3\.1\.1_1\.3\.Nombre de femmes enceintes enregistr[ée]es en CPN 3)x", "RMA, ANC3", "RMA, CPN3"},
    {"anc4_rma", "ANC4 (RMA)", "CPN4 (RMA)", R"x(^RMA\d{4}_3\.1\.1_1\.4\.Nombre de femmes enceintes re[çc]ues en CPN 4)x",
     "RMA, ANC4", "RMA, CPN4"},
    {"anc5_rma", "ANC5 and over (RMA)", "CPN5 et plus (RMA)",
     R"x(^RMA\d{4}_3\.1\.1_1\.5\.Nombre de femmes enceintes re[çc]ues en CPN 5)x", "RMA, ANC5 and over",
     "RMA, CPN5 et plus"},
    {"deaths_rma", "All-cause deaths (RMA)", "Décès toutes causes (RMA)",
     R"x(^RMA\d{4}_2\.1_7\.Nombre total de d[ée]c[èe]s survenus dans la fosa\s*$)x", "RMA deaths in the facility",
     "RMA, décès survenus dans la FOSA"},
    {"malaria_deaths", "Deaths due to malaria", "Décès dus au paludisme",
     R"x(d[ée]c[èe]s d[ûu] au paludisme|d[ée]c[ée]d[ée]es pour paludisme)x", "Deaths due to malaria",
     "Décès dus au paludisme"},
    {"simple_free", "Simple cases treated free", "Cas simples traités gratuitement",
     R"x(simple confirm[ée]s et trait[ée]s gratuitement)x", "Simple cases treated free", "Cas simples traités gratuitement"},
    {"severe_free", "Severe cases treated free", "Cas graves traités gratuitement",
     R"x(grave confirm[ée]s et trait[ée]s gratuitement)x", "Severe cases treated free", "Cas graves traités gratuitement"},
    {"suspects_combined", "Suspected malaria (combined)", "Cas suspects (ligne combinée)",
     R"x(suspects de paludisme \(simple ou grave\)\s*$)x", "Combined suspects, simple or severe",
     "Suspects combinés, simple ou grave"},
    {"simple_clinical", "Simple suspects", "Suspects simples", R"x(paludisme simple clinique)x",
     "Simple clinical suspects", "Suspects simples cliniques"},
    {"severe_suspect", "Severe suspects", "Suspects graves", R"x(suspicion de paludisme grave)x",
     "Hospitalised severe suspects", "Suspects graves hospitalisés", R"x(n.ayant pas)x"},
    {"tested_combined", "Tested (combined)", "Testés (ligne combinée)", R"x(test[ée]s \(tout type)x",
     "Tested, any test, combined line", "Testés, tout type, ligne combinée"},
    {"tested_rdt", "Tested by RDT", "Testés par TDR", R"x(test[ée]s par Test de Diagnostic Rapide)x",
     "Suspected cases tested by RDT", "Cas suspects testés par TDR"},
    {"act_combined", "ACT (combined)", "ACT (ligne combinée)", R"x(simple confirm[ée]s et trait[ée]s par les ACT\s*$)x",
     "ACT, combined line", "ACT, ligne combinée"},
    {"tested_micro", "Tested by microscopy", "Testés par microscopie", R"x(test[ée]s par microscopie)x",
     "Suspected cases tested by microscopy", "Cas suspects testés par microscopie"},
    {"simple_rdt", "Simple, RDT positive", "Simple, TDR positif", R"x(simple avec TDR positif\s*$)x",
     "Simple malaria, positive RDT", "Paludisme simple, TDR positif"},
    {"severe_confirmed", "Severe confirmed (combined)", "Grave confirmé (ligne combinée)",
     R"x(hospitalisation pour paludisme grave confirm[ée]\s*$)x", "Severe confirmed, combined line",
     "Grave confirmé, ligne combinée"},
    {"simple_micro", "Simple, microscopy positive", "Simple, microscopie positive", R"x(simple avec microscopie positive)x",
     "Simple malaria, positive microscopy", "Paludisme simple, microscopie positive"},
    {"severe_treated", "Injectable treatment (combined)", "Injectables (ligne combinée)", R"x(antipaludiques injecta)x",
     "Injectable treatment, combined line", "Traitement injectable, ligne combinée"},
    {"severe_rdt", "Severe confirmed by RDT", "Grave confirmé par TDR", R"x(grave confirm[ée] par TDR)x",
     "Severe confirmed by RDT", "Grave confirmé par TDR"},
    {"severe_micro", "Severe confirmed by microscopy", "Grave confirmé par microscopie", R"x(grave confirm[ée] par microscopie)x",
     "Severe confirmed by microscopy", "Grave confirmé par microscopie"},
    {"act_al", "AL", "AL", R"x(Art[ée]mether - Lum[ée]fantrine \(AL\))x", "AL", "AL"},
    {"act_dhap", "DHAP", "DHAP", R"x(\(DHAP\))x", "DHAP", "DHAP"},
    {"act_other", "Other ACT", "Autres ACT", R"x(autres ACT)x", "Other ACT", "Autres ACT"},
    {"act_asaq", "ASAQ", "ASAQ", R"x(\(ASAQ\))x", "ASAQ", "ASAQ"},
    {"inj_artesunate", "Artesunate injection", "Artésunate injectable", R"x(art[ée]sunate injectable)x",
     "Injectable artesunate", "Artésunate injectable"},
    {"inj_artemether", "Artemether injection", "Artéméther injectable", R"x(artemether injectable)x",
     "Injectable artemether", "Artéméther injectable"},
    {"inj_quinine", "Quinine injection", "Quinine injectable", R"x(quinine injectable)x", "Injectable quinine",
     "Quinine injectable"},
    {"species_pf", "Pf only", "Pf seul", R"x(falciparum seulement)x", "RDT positive, P. falciparum only",
     "TDR positif, P. falciparum seul"},
    {"species_mixed", "Mixed species", "Espèces mixtes", R"x(falciparum et autres)x", "RDT positive, mixed species",
     "TDR positif, espèces mixtes"},
    {"species_other", "Other species", "Autres espèces", R"x(autres esp[èe]ces seulement)x", "RDT positive, other species",
     "TDR positif, autres espèces"},
    {"rdt_done", "RDTs performed", "TDR réalisés", R"x(total de TDR r[ée]alis)x", "Total RDTs performed",
     "Total des TDR réalisés"},
    {"malaria_consultations", "Malaria consultations", "Consultations pour paludisme", R"x(Cons_Paludisme)x",
     "RMA malaria consultations", "RMA, consultations pour paludisme"},
    {"anc1", "ANC1", "CPN1", R"x(CPN1 \(1er contact\)|enregistr[ée]es en CPN1)x", "ANC1, RMA line", "CPN1, ligne RMA",
     R"x(strat[ée]gie avanc|Ptme_|syphilis)x"},
    {"anc_visits", "ANC visits", "Visites de CPN", R"x(femmes enceintes re[çc]ues en CPN au cours)x", "All ANC visits",
     "Toutes les visites de CPN"},
};

// A stock row has no source texts and no exclusion; build() reuses the labels as the sources.
struct StockSpec {
    const char* key;
    const char* label_en;
    const char* label_fr;
    const char* pattern;
};
// The order of rows gives the stock ids and the order of the logistics columns, and it does not
// follow the numbers in the codes. stk_milda has to stay last, because build() gives the last row
// its own column heading. STOCK_COUNT must equal the number of rows: a larger value would leave
// rows of null pointers for build() to read. The \. after each number keeps 4_1 from also matching
// 4_11.
const StockSpec STOCK[STOCK_COUNT] = {
    {"stk_asaq25", "ASAQ 25/67.5", "ASAQ 25/67,5", R"x(VURU_7\.4_1\.ASAQ)x"},
    {"stk_asaq50", "ASAQ 50/135", "ASAQ 50/135", R"x(VURU_7\.4_2\.ASAQ)x"},
    {"stk_asaq100_3", "ASAQ 100/270 (3)", "ASAQ 100/270 (3)", R"x(VURU_7\.4_3\.ASAQ)x"},
    {"stk_asaq100_6", "ASAQ 100/270 (6)", "ASAQ 100/270 (6)", R"x(VURU_7\.4_4\.ASAQ)x"},
    {"stk_al6", "AL 20/120 (6)", "AL 20/120 (6)", R"x(VURU_7\.4_5\.)x"},
    {"stk_al12", "AL 20/120 (12)", "AL 20/120 (12)", R"x(VURU_7\.4_6\.)x"},
    {"stk_al18", "AL 20/120 (18)", "AL 20/120 (18)", R"x(VURU_7\.4_7\.)x"},
    {"stk_al24", "AL 20/120 (24)", "AL 20/120 (24)", R"x(VURU_7\.4_8\.)x"},
    {"stk_as_free", "Artesunate inj (free)", "Artésunate inj. (gratuit)", R"x(VURU_7\.4_11\.)x"},
    {"stk_as_paid", "Artesunate inj (paid)", "Artésunate inj. (payant)", R"x(VURU_7\.4_12\.)x"},
    {"stk_atm80", "Artemether inj 80mg", "Artéméther inj. 80 mg", R"x(VURU_7\.4_16\.)x"},
    {"stk_quinine", "Quinine inj", "Quinine inj.", R"x(VURU_7\.4_14\.)x"},
    {"stk_rdt", "Malaria RDT", "TDR paludisme", R"x(VURU_7\.4_17\.)x"},
    {"stk_sp", "SP pregnant women", "SP femmes enceintes", R"x(VURU_7\.4_18\.)x"},
    {"stk_milda", "MILDA", "MILDA", R"x(VURU_7\.4_21\.)x"},
};

// Everything derived from the constant arrays, kept in one object because the parts point into
// each other: lines point at the regexes, and logistics points at lines.
struct Tables {
    // Stock lines first, then register lines. It must not grow or be reordered once build() has
    // taken addresses and ids from it.
    std::vector<Line> catalogue;
    // Owns the compiled patterns. Each sits in its own allocation, so the raw pointers held by the
    // lines stay good when this vector grows.
    std::vector<std::unique_ptr<base::Regex>> regexes;
    // Non-owning pointers to the stock lines at the head of the catalogue.
    std::vector<const Line*> logistics;
    std::vector<std::string> logistics_keys;
    // Key to catalogue position, plus the entry for "consultations". The transparent hash and
    // comparison let key_id() search with a string_view without building a string.
    std::unordered_map<std::string, int, base::TextHash, std::equal_to<>> ids;
    std::vector<ClinicalColumn> clinical_columns;
    std::vector<LogisticsColumn> logistics_columns;
    std::vector<std::string_view> case_keys;
};

// Stores the regex in the table and returns a borrowed pointer, which lives as long as the Tables
// object that ends up owning it.
const base::Regex* compile(Tables& t, std::string_view pattern) {
    t.regexes.push_back(std::make_unique<base::Regex>(pattern, base::Regex::IGNORECASE));
    return t.regexes.back().get();
}

// The steps depend on each other: the catalogue must be complete before ids and addresses are
// taken, and the logistics pointers must exist before the logistics columns read labels through
// them. Returning t keeps those addresses good, since moving a vector hands over its buffer and
// leaves the elements in place.
Tables build() {
    Tables t;
    // Register lines first, then the stock lines from their triples, then
    // the catalogue as the stock lines followed by the register lines.
    std::vector<Line> registers;
    for (const Spec& s : REGISTER) {
        Line l{s.key, s.label_en, s.label_fr, s.pattern, s.source_en, s.source_fr, std::nullopt};
        // A null pointer must not reach a string, so the optional is filled just for rows that
        // have an exclusion.
        if (s.exclude) l.exclude = s.exclude;
        registers.push_back(std::move(l));
    }
    for (const StockSpec& s : STOCK)
        t.catalogue.push_back(Line{s.key, s.label_en, s.label_fr, s.pattern, s.label_en, s.label_fr, std::nullopt});
    for (auto& l : registers) t.catalogue.push_back(std::move(l));
    // Pattern and exclusion are compiled once here, so matching a name later costs searches and no
    // compilation.
    for (auto& l : t.catalogue) {
        l.pattern_rx = compile(t, l.pattern);
        if (l.exclude) l.exclude_rx = compile(t, *l.exclude);
    }
    // The first stock row gets id 0 and tpi1, the first register row, gets id STOCK_COUNT. Adding
    // a stock row therefore shifts the id of every register line. emplace keeps the first entry,
    // so a repeated key would still lead to its earlier line.
    for (std::size_t i = 0; i < t.catalogue.size(); ++i) t.ids.emplace(t.catalogue[i].key, static_cast<int>(i));
    // This key has no catalogue entry. Its id is a reserved constant that key_name() and BY_KEY()
    // test for before they index.
    t.ids.emplace("consultations", CONSULTATIONS);
    // Relies on the stock lines filling the first STOCK_COUNT places of the catalogue.
    for (std::size_t i = 0; i < STOCK_COUNT; ++i) {
        t.logistics.push_back(&t.catalogue[i]);
        t.logistics_keys.push_back(t.catalogue[i].key);
    }
    // Each column lists the line keys that feed it. Two keys appear where RDT and microscopy are
    // separate lines, as with simple_rdt and simple_micro. The keys are plain text that nothing
    // checks here, so renaming a register key means changing it in this list too.
    t.clinical_columns = {
        {"All-cause consultations", "Consultations toutes causes", {"consultations_vuru"}},
        {"Suspected malaria", "Cas suspects de paludisme", {"suspects_combined"}},
        {"Simple suspects", "Cas suspects paludisme simple", {"simple_clinical"}},
        {"Severe suspects", "Cas suspects paludisme grave", {"severe_suspect"}},
        {"Suspects tested", "Cas suspects testés", {"tested_combined"}},
        {"Tested by RDT", "Cas suspects testés par TDR", {"tested_rdt"}},
        {"Tested by microscopy", "Cas suspects testés par microscopie", {"tested_micro"}},
        {"Simple confirmed", "Cas paludisme simple confirmés", {"simple_confirmed"}},
        {"Simple confirmed by RDT/microscopy", "Cas paludisme simple confirmés par TDR/Micro", {"simple_rdt", "simple_micro"}},
        {"Simple treated with ACT", "Cas paludisme simple traités ACT", {"act_combined"}},
        {"All-cause hospitalisations", "Hospitalisations toutes causes", {"admissions"}},
        {"Severe malaria hospitalisations", "Hospitalisations paludisme grave", {"severe_confirmed"}},
        {"Hospitalised, confirmed by RDT/microscopy", "Hospitalisations paludisme confirmé (TDR/Micro)",
         {"severe_rdt", "severe_micro"}},
        {"Severe cases treated", "Cas paludisme grave traités", {"severe_treated"}},
    };
    // Stops one short of the end, because the last stock line, MILDA, gets a fuller heading below
    // in place of its catalogue label.
    for (std::size_t i = 0; i + 1 < STOCK_COUNT; ++i) {
        const Line& l = *t.logistics[i];
        t.logistics_columns.push_back({l.label_en, l.label_fr, l.key, std::nullopt});
    }
    t.logistics_columns.push_back({"MILDA (pregnant women and infants)", "MILDA (femmes enceintes et nourrissons)",
                                   t.logistics[STOCK_COUNT - 1]->key, std::nullopt});
    for (auto k : COMBINED_CASE) t.case_keys.push_back(k);
    for (auto k : SPLIT_CASE) t.case_keys.push_back(k);
    // The table holds views, not copies; a string literal lasts for the whole run, so this view
    // stays good.
    t.case_keys.push_back("simple_confirmed");
    return t;
}

// Built at the first call, exactly once even when several threads arrive together. If build()
// throws, nothing is kept and the next call tries again.
const Tables& tables() {
    static const Tables t = build();
    return t;
}

}  // namespace

// The exclusion is tested first and overrides the pattern: a name with both "suspicion de
// paludisme grave" and "n'ayant pas" is refused by severe_suspect. A line without a compiled
// pattern matches nothing.
bool Line::matches(std::string_view name) const {
    if (exclude_rx && exclude_rx->contains(name)) return false;
    return pattern_rx && pattern_rx->contains(name);
}

// These accessors return references into the one static table, so callers can hold on to them and
// to pointers at its lines during the run. The first call to whichever comes first pays for
// building everything.
const std::vector<Line>& CATALOGUE() { return tables().catalogue; }
const std::vector<const Line*>& LOGISTICS() { return tables().logistics; }
const std::vector<std::string>& LOGISTICS_KEYS() { return tables().logistics_keys; }
const std::vector<ClinicalColumn>& CLINICAL_COLUMNS() { return tables().clinical_columns; }
const std::vector<LogisticsColumn>& LOGISTICS_COLUMNS() { return tables().logistics_columns; }
const std::vector<std::string_view>& CASE_KEYS() { return tables().case_keys; }

// Gives -1 for an unknown key. A result other than -1 is not always an index, since
// "consultations" yields its reserved id.
int key_id(std::string_view key) {
    const auto& ids = tables().ids;
    auto it = ids.find(key);
    return it == ids.end() ? -1 : it->second;
}

// The reverse of key_id(). The reserved id is handled before the lookup; an id of -1 turns into a
// huge index when cast, so at() throws std::out_of_range instead of reading outside the table.
std::string_view key_name(int id) {
    if (id == CONSULTATIONS) return "consultations";
    return tables().catalogue.at(static_cast<std::size_t>(id)).key;
}

// For keys that must exist: it throws std::out_of_range for an unknown key, and also for
// "consultations", which has an id but no Line to return.
const Line& BY_KEY(std::string_view key) {
    const int id = key_id(key);
    if (id < 0 || id == CONSULTATIONS) throw std::out_of_range("no malaria line '" + std::string(key) + "'");
    return tables().catalogue[static_cast<std::size_t>(id)];
}

const base::Regex& STOCK_RX() {
    static const base::Regex rx(STOCK_PATTERN, base::Regex::IGNORECASE);
    return rx;
}

const base::Regex& NOT_MONTHLY() {
    static const base::Regex rx(NOT_MONTHLY_PATTERN, base::Regex::IGNORECASE);
    return rx;
}

// The first fitting line in catalogue order wins, so a narrower pattern belongs before a broader
// one. Stock lines are tried first: a name holding both VURU_7.4_1.ASAQ and (ASAQ) goes to
// stk_asaq25, not act_asaq. Names caught by NOT_MONTHLY() are turned away before the scan,
// whatever line they would fit. The result is a catalogue index or -1.
int match_id(std::string_view name) {
    if (NOT_MONTHLY().contains(name)) return -1;
    const auto& cat = tables().catalogue;
    for (std::size_t i = 0; i < cat.size(); ++i)
        if (cat[i].matches(name)) return static_cast<int>(i);
    return -1;
}

// Null when no line fits. Otherwise the pointer leads into the static catalogue, and the caller
// must not delete it.
const Line* match_line(std::string_view name) {
    const int id = match_id(name);
    return id < 0 ? nullptr : &tables().catalogue[static_cast<std::size_t>(id)];
}

// Only the first two characters of lang count, so "fr_FR" gives French; anything else, an empty
// string included, gives English. An unknown key throws through BY_KEY().
const std::string& label(std::string_view key, std::string_view lang) {
    const Line& l = BY_KEY(key);
    return lang.substr(0, 2) == "fr" ? l.label_fr : l.label_en;
}

std::string short_code(std::string_view element_name) {
    // Cuts at the first dot that is followed by a letter, with or without spaces between. In
    // "VURU_7.4_1.ASAQ" the dot before 4 is passed over because a digit follows, and the dot
    // before A ends the code, leaving "VURU_7.4_1". The À-ÿ range lets a title that starts with an
    // accented letter end the code as well.
    static const base::Regex cut(R"x(\.\s*(?=[A-Za-zÀ-ÿ]))x");
    auto m = cut.search(element_name);
    // With no such dot there is no code to split off, so the whole name is returned.
    if (!m) return std::string(element_name);
    return std::string(element_name.substr(0, m->start()));
}

}  // namespace corvane::products::malaria::lines
