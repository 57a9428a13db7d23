#include "legacy/halvern/labels.hpp"

#include <utility>
#include <vector>

#include "base/regex.hpp"
#include "base/unicode.hpp"

namespace corvane::legacy::halvern::labels {

// Keys are the names exactly as DHIS2 spells them (precomposed letters);
// the order of each table is the order its readers walk it in.
const base::OrderedMap<std::string> INDICATORS_EN = {
    {"Nombre total de femmes enceintes reçues en CPN au cours du mois", "Pregnant women received at ANC"},
    {"Nombre de femmes enceintes enregistrees en CPN1 (1er contact) au cours du mois", "Women received at ANC1"},
    {"Nombre de femmes enceintes vues en CPN4", "Women followed up to ANC4"},
    {"Nombre total d'accouchements effectues dans la formation sanitaire", "Deliveries conducted in facility"},
    {"Nombre de femmes ayant recu la vitamine A en post partum au cours du mois", "Post-partum mothers given Vitamin A"},
    {"Nombre total de consultations pour maladie (toutes causes confondues)", "Consultations for illness (all causes)"},
};

const base::OrderedMap<std::string> POP_BANDS_EN = {
    {"Population_Totale (les deux sexe)", "Population"},
    {"Population_LiveBirths (Naissance vivante)", "Live Births"},
    {"Population_0-11 mois", "0-11 months"},
    {"Population_Femmes enceintes attendues", "Pregnant Women Expected"},
    {"Population_enfants 0-59 mois", "Children 0-59 months"},
    {"Population_enfants 12-23 mois", "Children 12-23 months"},
    {"Population_enfants 12-59 mois", "Children 12-59 months"},
    {"Population_enfants 0-15 ans", "Children 0-15 years"},
    {"Population_Femmes en Age de Procreer (FAP 15-49 ans)", "Women 15-49 years"},
    {"Population_Adolescents 10-14 ans Feminin", "Adolescent girls 10-14"},
    {"Population_15-19 ans Féminin", "Adolescent girls 15-19"},
    {"Population_50 ans et plus", "50 years and older"},
    {"Population_estimee (Feminin)", "Female population"},
    {"Population_estimee (Masculin)", "Male population"},
};

const base::OrderedMap<std::string> STAFF_EN = {
    {"Medecin generaliste", "General Practitioner"},
    {"Medecin specialiste", "Specialist Doctor"},
    {"Pharmacien", "Pharmacist"},
    {"Chirurgiens-dentistes", "Dental Surgeon"},
    {"Sage-femme / maïeuticien", "Midwife"},
    {"Kinésie thérapeute", "Physiotherapist"},
    {"Infirmier Diplome d'Etat (IDE) generaliste/infirmier principal", "State Registered Nurse"},
    {"Infirmier Superieur", "Senior Nurse"},
    {"Infirmier Diplome d'Etat (IDE) Specialise", "Specialized Nurse"},
    {"Technicien Medico Sanitaire (TMS)", "Medico-Sanitary Technician"},
    {"Aides soignants", "Nursing Assistant"},
    {"Agent Technique Medico Sanitaire (ATMS)", "Assistant Medico-Sanitary Technician"},
};

const base::OrderedMap<std::string> DISEASES_EN = {
    {"Paludisme", "Malaria"},
    {"Fièvres typhoides", "Typhoid fever"},
    {"Fievres typhoides", "Typhoid fever"},
    {"Syndrome grippal", "Influenza-like illness"},
    {"Diarrhée avec deshydration", "Diarrhoea with dehydration"},
    {"Diarrhée sanglante", "Bloody diarrhoea"},
    {"Morsures de chien", "Dog bites"},
    {"Morsures de serpent", "Snake bites"},
    {"SRAS", "SARI (severe acute respiratory infection)"},
    {"COVID19", "COVID-19"},
    {"Rougeole", "Measles"},
    {"Fièvres Jaune", "Yellow fever"},
    {"PFA", "Acute flaccid paralysis (AFP)"},
    {"Envenimation", "Envenomation"},
    {"Dengue", "Dengue"},
    {"Choléra", "Cholera"},
    {"Cholera", "Cholera"},
    {"Méningite", "Meningitis"},
    {"Tétanos néonatal", "Neonatal tetanus"},
    {"Tetanos Neonatal", "Neonatal tetanus"},
    {"Coqueluche", "Whooping cough"},
    {"Monkey pox", "Mpox"},
    {"Ulcère de Buruli", "Buruli ulcer"},
    {"Lèpre", "Leprosy"},
    {"Pian", "Yaws"},
};

const base::OrderedMap<std::string> FINANCE_EN = {
    {"Solde mois précédent", "Previous-month balance"},
    {"Petite Chirurgie", "Minor surgery"},
    {"Chirurgie", "Surgery"},
    {"Acupuncture /Kinésithérapie", "Physiotherapy"},
    {"Morgue", "Mortuary"},
    {"Activités génératrices de revenus", "Income-generating activities"},
    {"Medecine du travail", "Occupational medicine"},
    {"Pharmacie", "Pharmacy"},
    {"Subventions et subsides de l’état (BIP/BF/CSU)", "State subsidies (BIP/BF/UHC)"},
    {"Subventions et subsides partenaires(PBF)", "Partner subsidies (PBF)"},
    {"Autres Contributions (FINEX, Dons et Legs, …)", "Other contributions"},
    {"Emprunts", "Loans received"},
    {"Carnet de santé", "Health booklet"},
    {"Consultations", "Consultations"},
    {"Hospitalisation", "Hospitalization"},
    {"Certificat médical", "Medical certificate"},
    {"Certificat médicolégal", "Medico-legal certificate"},
    {"Accouchement", "Delivery fees"},
    {"Laboratoire", "Laboratory"},
    {"Echographie", "Ultrasound"},
    {"Salaires payé par l’Etat", "Salaries (State)"},
    {"Salaires payé par la FOSA", "Salaries (facility)"},
    {"Fonds de solidarité", "Solidarity fund"},
    {"Médicament et réactifs de laboratoires", "Drugs & lab reagents"},
    {"Investissements", "Investments"},
    {"Fonctionnement (Eau, électricité, Fournitures et petits matériels, …)", "Running costs"},
    {"Provision de reserves", "Reserves"},
    {"Marketing social", "Social marketing"},
    {"Autres dépenses (dons, legs, …)", "Other expenses"},
    {"Remboursement dettes/Emprunts", "Debt repayment"},
    {"Prêt /avances", "Loans/advances given"},
    {"Primes / gratifications", "Bonuses & incentives"},
};

const base::OrderedMap<std::string> CAUSES_EN = {
    {"Paludisme", "Malaria"},
    {"Affections aigues des voies respiratoires superieures", "Acute upper respiratory infections"},
    {"Affections aigues des voies respiratoires inferieures", "Acute lower respiratory infections"},
    {"Maladies hypertensives", "Hypertensive diseases"},
    {"Maladies de l'œsophage, de l'estomac et du duodenum", "Gastro-duodenal diseases"},
    {"Maladies de l'oesophage, de l'estomac et du duodenum", "Gastro-duodenal diseases"},
    {"Lesions traumatiques", "Traumatic injuries"},
    {"Maladies dues au virus de l'immunodeficience humaine (VIH)", "HIV disease"},
    {"Diabete", "Diabetes"},
    {"Diabete sucre", "Diabetes mellitus"},
    {"Infections dont le mode de transmission est essentiellement sexuel", "Sexually transmitted infections"},
    {"Anemies nutritionnelles", "Nutritional anaemias"},
    {"Schistosomiase urinaire (Bilharziose urinaire)", "Urinary schistosomiasis"},
    {"Tuberculose", "Tuberculosis"},
    {"Brulures et corrosion", "Burns and corrosion"},
    {"Malnutrition", "Malnutrition"},
    {"Maladies diarrheiques", "Diarrhoeal diseases"},
    {"Fievre typhoide", "Typhoid fever"},
    {"Meningite", "Meningitis"},
    {"Rougeole", "Measles"},
};

namespace {

struct Rule {
    base::Regex pattern;
    std::string replacement;
};

std::vector<Rule> compile(std::initializer_list<std::pair<const char*, const char*>> rules, unsigned flags) {
    std::vector<Rule> out;
    out.reserve(rules.size());
    for (const auto& [pattern, replacement] : rules) out.push_back({base::Regex(pattern, flags), replacement});
    return out;
}

// The counting phrase around a name ("Nombre de ...", "... au cours du
// mois"). "des" comes before "de" so that "Nombre des" goes whole.
const std::vector<Rule>& strip_rules() {
    static const std::vector<Rule> rules = [] {
        auto out = compile({{R"(^Nombre (total |moyen )?(des|de|d'|du)\s*)", ""},
                            {R"(\s*au cours du mois\s*$)", ""}},
                           base::Regex::IGNORECASE);
        out.push_back({base::Regex(R"(\s{2,})"), " "});
        return out;
    }();
    return rules;
}

// French words and phrases to English, in order: each rule sees what the
// ones before it wrote, so the longer phrases come first.
const std::vector<Rule>& substitution_rules() {
    static const std::vector<Rule> rules = compile(
        {
    {R"(\bpr[ée]servatifs?\s+masculins?\b)", "Male condom"},
    {R"(\bpr[ée]servatifs?\s+f[ée]minins?\b)", "Female condom"},
    {R"(\bImplants?\s*II\b)", "Implants (Jadelle)"},
    {R"(\bImplants?\s*I\b)", "Implants (Implanon)"},
    {R"(\bpilule oestro ?-?progestative\b)", "Combined oral pill"},
    {R"(\bpilule progestative\b)", "Progestin-only pill"},
    {R"(\bpilule du lendemain\b)", "Emergency pill"},
    {R"(\bContraceptifs? Injectables? sous cutan[ée]s?\b)", "Injectable (subcutaneous)"},
    {R"(\b(?:Contraceptifs?\s+)?Injectables?\s+sous[ -]cutan[ée]e?s?\b)", "Injectable (subcutaneous)"},
    {R"(\b(?:Contraceptifs?\s+)?Injectables?\s+intramusculaires?\b)", "Injectable (intramuscular)"},
    {R"(\bM[ée]thode Naturelle\b)", "Natural method"},
    {R"(\bDIU\b)", "IUD"},
    {R"(\bfemmes enceintes\b)", "pregnant women"},
    {R"(\bfemme enceinte\b)", "pregnant woman"},
    {R"(\baccouchements?\b)", "deliveries"},
    {R"(\bnaissances? vivantes?\b)", "live births"},
    {R"(\bnouveau-?n[ée]s?\b)", "newborns"},
    {R"(\benfants?\b)", "children"},
    {R"(\bd[ée]c[èe]s\b)", "deaths"},
    {R"(\bmort-?n[ée]s?\b)", "stillbirths"},
    {R"(\bdonneurs? de sang\b)", "blood donors"},
    {R"(\bpoches? de sang\b)", "blood units"},
    {R"(\bconsultations?\b)", "consultations"},
    {R"(\bhospitalisations?\b)", "hospitalizations"},
    {R"(\bvaccin[ée]?s?\b)", "vaccine"},
    {R"(\bd[ée]pist[ée]e?s?\b)", "screened"},
    {R"(\btest[ée]e?s?\b)", "tested"},
    {R"(\bpositifs?\b)", "positive"},
    {R"(\bpositives?\b)", "positive"},
    {R"(\bre[çc]ue?s?\b)", "received"},
    {R"(\bnouveaux cas\b)", "new cases"},
    {R"(\bcas\b)", "cases"},
    {R"(\btrait[ée]e?s?\b)", "treated"},
    {R"(\bréalis[ée]e?s?\b)", "carried out"},
    {R"(\bséances?\b)", "sessions"},
    {R"(\bsang\b)", "blood"},
    {R"(\bmères?\b)", "mothers"},
    {R"(\bau laboratoire\b)", "at the laboratory"},
    {R"(\ben post ?partum\b)", "post-partum"},
    {R"(\bpersonnes?\b)", "persons"},
    {R"(\bpour\b)", "for"},
    {R"(\bavec\b)", "with"},
    {R"(\bdans la formation sanitaire\b)", "in the facility"},
    {R"(\ben CPN\b)", "at ANC"},
    {R"(\bau VIH\b)", "for HIV"},
    {R"(\bau cours du\b)", "during the"},
    {R"(\ben\b)", "in"},
    {R"(\bet\b)", "and"},
    {R"(\s{2,})", " "},
        },
        base::Regex::IGNORECASE);
    return rules;
}

// Compiled with the module, as the rules are fixed.
[[maybe_unused]] const bool compiled = (strip_rules(), substitution_rules(), true);

std::string apply(const std::vector<Rule>& rules, std::string text) {
    for (const Rule& rule : rules)
        text = rule.pattern.sub([&](const base::Match&) { return rule.replacement; }, text);
    return text;
}

bool is_edge_char(char c) { return c == ' ' || c == '.' || c == ','; }

std::string clean(const std::string& label) {
    std::string text = apply(substitution_rules(), apply(strip_rules(), label));
    static const base::Regex blanks(R"(\s{2,})");
    text = blanks.sub([](const base::Match&) { return std::string(" "); }, text);
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && is_edge_char(text[first])) ++first;
    while (last > first && is_edge_char(text[last - 1])) --last;
    text = text.substr(first, last - first);
    if (text.empty()) return label;
    char32_t cp = 0;
    std::size_t len = base::decode_utf8_at(text, 0, cp);
    if (len == 0) return text;
    return base::to_upper(std::string_view(text).substr(0, len)) + text.substr(len);
}

}  // namespace

bool reads_english(std::string_view text) {
    static const base::Regex french_letter("[\u00E0\u00E2\u00E7\u00E8\u00E9\u00EA\u00EB\u00EE\u00EF\u00F4"
                                           "\u00F9\u00FB\u0153]",
                                           base::Regex::IGNORECASE);
    // Words the rules leave French that carry no accent: articles,
    // prepositions and the commonest nouns and past participles of DHIS2's
    // French names.
    static const base::Regex french_word(
        R"((?:^|[^\pL])(?:de|des|du|d|l|la|le|les|au|aux|dans|sur|par|une?|ou|chez|selon|contre|ayant|leurs?|est|)"
        R"(sont|mois|ans|semaine|femmes?|vues?|vus|cas|paludisme|suspects?|maternels?|enseignants|)"
        R"(traitement|masse|prelevee?s?|recensee?s?|enregistre(?:e|s|es)?|inseres|poses|distribues|confirmes|)"
        R"(intramusculaires?|sous|cutanee?s?|nombre|naissances?|causeries|educatives|seances|transfusee?s?|)"
        R"(testee?s?|selon|normes)(?=[^\pL]|$))",
        base::Regex::IGNORECASE);
    return !french_letter.search(text) && !french_word.search(text);
}

bool curated(const std::string& element_label) {
    for (const auto* table : {&INDICATORS_EN, &POP_BANDS_EN, &STAFF_EN, &DISEASES_EN, &FINANCE_EN, &CAUSES_EN})
        if (table->find(element_label)) return true;
    return false;
}

std::string en(const std::string& element_label, std::size_t width) {
    for (const auto* table : {&INDICATORS_EN, &POP_BANDS_EN, &STAFF_EN, &DISEASES_EN, &FINANCE_EN, &CAUSES_EN})
        if (const std::string* english = table->find(element_label)) return *english;
    std::string text = clean(element_label);
    // Half translated is neither language ("Persons tested dans le mois"):
    // the DHIS2 name then stands whole, as its facilities know it.
    if (!reads_english(text)) return element_label;
    std::u32string points = base::to_u32(text);
    if (width >= 1 && points.size() > width) {
        points.resize(width - 1);
        return base::to_utf8(points) + "\u2026";
    }
    return text;
}

}  // namespace corvane::legacy::halvern::labels
