#include "legacy/halvern/labels.hpp"

#include <array>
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

const base::OrderedMap<std::string> ELEMENTS_EN = {
    // Antenatal care and deliveries
    {"Consultation Prénatale (CPN1)", "Antenatal visit (ANC1)"},
    {"Consultation Prénatale (CPN2)", "Antenatal visit (ANC2)"},
    {"Nombre de femmes enceintes enregistrées en CPN 1", "Pregnant women registered at ANC1"},
    {"Nombre de femmes enceintes enregistrées en CPN 2", "Pregnant women registered at ANC2"},
    {"Femmes enceintes enregistrées en CPN1 (1er contact), 1er trimestre compris",
     "Pregnant women registered at ANC1 (first contact), first trimester included"},
    {"Nombre de femmes enceintes vues en CPN1 au premier trimestre",
     "Pregnant women seen at ANC1 in the first trimester"},
    {"Nombre de MILDA remises aux femmes enceintes en CPN", "LLINs given to pregnant women at ANC"},
    {"Nombre de femmes enceintes ayant reçu la TPI 1 en CPN", "Pregnant women given IPTp1 at ANC"},
    {"Nombre de femmes enceintes avec hypertension artérielle", "Pregnant women with high blood pressure"},
    {"Nombre de femmes enceintes avec HTA et protéinurie", "Pregnant women with hypertension and proteinuria"},
    {"Nombre d'accouchements assistés en FOSA", "Assisted deliveries in facility"},
    {"Nombre d'accouchements à domicile (communauté)", "Home deliveries (community)"},
    {"Nombre d'accouchements avec GATPA", "Deliveries with AMTSL"},
    {"Nombre d'accouchements avec GATPA par carbétocine", "Deliveries with AMTSL (carbetocin)"},
    // Post-natal care
    {"Nombre de femmes ayant initié un allaitement maternel en postpartum immédiat",
     "Women who started breastfeeding immediately after delivery"},
    {"Nombre de femmes ayant reçu le Fer/Acide Folique en post partum", "Post-partum mothers given iron/folic acid"},
    {"Nombre de femmes ayant reçu la vitamine A en post partum", "Post-partum mothers given Vitamin A"},
    {"Nombre de femmes en post partum ayant bénéficié d'une consultation post natale à la 6e semaine",
     "Post-partum mothers seen at the 6-week post-natal visit"},
    {"Nombre de femmes ayant débuté une méthode de planning familial en post-partum",
     "Women who started family planning post-partum"},
    {"Nombre de femmes en hypoxémie du post-partum", "Post-partum mothers with hypoxaemia"},
    {"Nombre de femmes en hypoxémie du post-partum mises sous oxygène",
     "Post-partum mothers with hypoxaemia given oxygen"},
    {"Nombre de nouveau-nés ayant bénéficié d'au moins une consultation post natale dans les 48h",
     "Newborns with at least one post-natal visit within 48 hours"},
    {"Nombre de nouveau-né ayant bénéficié d'une consultation post natale entre le sixième et le dixième jour",
     "Newborns with a post-natal visit between day 6 and day 10"},
    // Family planning
    {"Nombre de clients conseillés en planification familiale", "Clients counselled on family planning"},
    {"Nombre de visite (consultation) de Planification Familiale", "Family planning visits"},
    {"Nombre de nouvelles acceptatrices de planification familiale", "New family planning acceptors"},
    {"DIU au cuivre", "Copper IUD"},
    {"DIU hormonal", "Hormonal IUD"},
    {"Implant Implanon", "Implant (Implanon)"},
    {"Implant Jadelle", "Implant (Jadelle)"},
    {"Implant Levoplan", "Implant (Levoplan)"},
    {"Ligature des trompes", "Tubal ligation"},
    {"Vasectomie", "Vasectomy"},
    {"Méthode naturelle", "Natural method"},
    // Immunisation
    {"Nombre de Causeries Educatives en séance de vaccination (stratégie fixe)",
     "Health talks at fixed-site vaccination sessions"},
    {"VPO", "OPV"},
    {"RR", "MR"},
    // Malaria
    {"Nombre de cas suspects de paludisme", "Suspected malaria cases"},
    {"Nombre de cas suspects testés (TDR ou GE)", "Suspected cases tested (RDT or microscopy)"},
    {"Paludisme Cas suspects", "Malaria: suspected cases"},
    {"Nombre de TDR utilisés", "RDTs used"},
    {"TDR paludisme", "Malaria RDTs"},
    {"MILDA", "LLINs"},
    // HIV
    {"Nombre de personnes testees dans le mois", "Persons tested for HIV"},
    {"Nombre de personnes ayant retiré leurs résultats", "Persons who collected their results"},
    {"Nombre de PVVIH sous ARV ayant reçu le traitement du mois (file active)",
     "PLHIV on ART given the month's treatment (active file)"},
    {"Nombre total de personnes mis sous TARV", "Persons started on ART"},
    {"Nombre de personnes nouvellement testées positives", "Persons newly tested positive"},
    {"Nombre de personnes mise sous traitement parmi les personnes nouvellement testées positives",
     "Newly positive persons started on treatment"},
    {"Nombre de femmes VIH+ ayant accouché dans la formation", "HIV-positive women delivered in the facility"},
    // Tuberculosis
    {"Nombre de personnes chez qui on a recherché la TB", "Persons screened for TB"},
    {"Nombre de cas présumés de TB parmi les personnes examinées", "Presumptive TB cases among persons examined"},
    {"Nombre de cas présumés de TB testés au Laboratoire", "Presumptive TB cases tested at the laboratory"},
    {"Nombre de cas présumés de TB testés positifs", "Presumptive TB cases tested positive"},
    {"Nombre de patients TB mis sous traitement", "TB patients started on treatment"},
    {"Nombre de décès liés à la tuberculose", "Deaths from tuberculosis"},
    // The treatment cohorts' lines, as the cohort and results lines name
    // them once their "Cohorte_" or "Résultats_" prefix is gone.
    {"Nouveaux cas confirmés bactériologiquement", "New bacteriologically confirmed cases"},
    {"Nouveaux cas diagnostiqués cliniquement", "New clinically diagnosed cases"},
    {"Cas extrapulmonaires", "Extrapulmonary cases"},
    {"Rechutes (cas confirmés bactériologiquement)", "Relapses (bacteriologically confirmed cases)"},
    // Non-communicable diseases
    {"Nombre de personnes dépistées de l'HTA lors des VAD", "Persons screened for hypertension at home visits"},
    {"Nombre de personnes dépistées de diabète lors des VAD", "Persons screened for diabetes at home visits"},
    {"Nombre de causeries éducatives réalisées sur le diabète et l'HTA",
     "Health talks held on diabetes and hypertension"},
    {"Nouveaux cas de diabète de type 2", "New cases of type 2 diabetes"},
    {"Nombre de décès liés au diabète", "Deaths from diabetes"},
    // Civil status, hospital activity, deaths
    // The civil status centre's own count, not the declarations the
    // maternities transmit: a reader meets one figure of births "declared".
    {"Nombre de naissances déclarées au centre d'état civil", "Births registered at the civil status centre"},
    {"Nombre de déclarations de naissances transmises", "Birth declarations transmitted"},
    {"Nombre de déclarations de décès transmises", "Death declarations transmitted"},
    {"Nombre total de consultations pour maladie (toutes causes)", "Consultations for illness (all causes)"},
    {"Nombre total de personnes hospitalisées", "Persons hospitalized"},
    {"Nombre de cas d'hospitalisation pour maladie (toutes causes)", "Hospitalizations for illness (all causes)"},
    {"Nombre total de décès enregistrés au cours du mois", "Deaths recorded"},
    {"Nombre total de décès survenus dans la fosa", "Deaths in the facility"},
    {"Nombre de Mort-nés enregistrés dans la formation sanitaire, frais", "Fresh stillbirths in the facility"},
    {"Nombre de Mort-nés enregistrés dans la formation sanitaire, macérés", "Macerated stillbirths in the facility"},
    {"Nombre de Décès Néonataux survenus au cours des 24 premières heures", "Neonatal deaths in the first 24 hours"},
    {"Nombre de décès néonatals entre le 1er et le 6e jour", "Neonatal deaths between day 1 and day 6"},
    {"Nombre de décès néonatals de la première semaine en soins postnatals",
     "First-week neonatal deaths in post-natal care"},
    {"Décès maternels notifiés", "Maternal deaths notified"},
    {"Décès périnatals notifiés", "Perinatal deaths notified"},
    {"Décès néonatals précoces notifiés", "Early neonatal deaths notified"},
    {"Nombre de bénéficiaires du chèque santé pris en charge", "Health voucher beneficiaries cared for"},
    // Blood transfusion
    {"Nombre de poches de sang prelevees", "Blood units collected"},
    {"Nombre de poches de sang testees selon les normes", "Blood units tested to standard"},
    {"Nombre de poches de sang transfusees", "Blood units transfused"},
    // Tracer medicines
    {"Paracetamol 500 mg comprimé", "Paracetamol 500 mg tablet"},
    {"Cotrimoxazole 480 mg comprimé", "Cotrimoxazole 480 mg tablet"},
    {"Metronidazole 250 mg comprimé", "Metronidazole 250 mg tablet"},
    {"Ibuprofene 400 mg comprimé", "Ibuprofen 400 mg tablet"},
    {"Salbutamol 100 µg aérosol", "Salbutamol 100 µg inhaler"},
    // Campaigns
    {"Personnes couvertes par les MILDA", "Persons covered by LLINs"},
    {"MILDA distribuées aux ménages", "LLINs distributed to households"},
    {"Ménages dénombrés", "Households counted"},
    {"Ménages dénombrés lors du recensement", "Households counted at the census"},
    {"Ménages servis au site de distribution", "Households served at the distribution site"},
    {"Moustiquaires imprégnées remises aux ménages", "Treated nets given to households"},
    {"Personnes couvertes par les moustiquaires remises", "Persons covered by the nets given"},
    {"Population recensée pour le traitement de masse", "Population registered for mass treatment"},
    {"Personnes traitées à l'ivermectine et l'albendazole", "Persons treated with ivermectin and albendazole"},
    {"Personnes absentes lors de la distribution", "Persons absent at the distribution"},
    {"Comprimés d'albendazole distribués", "Albendazole tablets distributed"},
    {"Comprimés de mébendazole distribués", "Mebendazole tablets distributed"},
    {"Enfants de 1-4 ans déparasités", "Children 1-4 years dewormed"},
    {"Enfants de 5-14 ans déparasités", "Children 5-14 years dewormed"},
    {"Garçons de 5-14 ans déparasités", "Boys 5-14 years dewormed"},
    {"Filles de 5-14 ans déparasitées", "Girls 5-14 years dewormed"},
    {"Enfants déparasités à l'école", "Children dewormed at school"},
    {"Enfants déparasités dans la communauté", "Children dewormed in the community"},
};

const base::OrderedMap<std::string> CATEGORIES_EN = {
    {"<5ans", "under 5"},
    {">=5ans (sans femmes enceintes)", "5 and over (pregnant women excluded)"},
    {"PALU_Femmes enceintes", "pregnant women"},
    {"Femmes enceintes", "pregnant women"},
    {"Quantité reçue", "quantity received"},
    {"Quantité consommée", "quantity used"},
    {"Nombre de jours de rupture", "days out of stock"},
    {"Sensibilisées", "persons reached"},
};

namespace {

// The tables in the order en() looks a name up in.
constexpr std::array<const base::OrderedMap<std::string>*, 7> CURATED_TABLES = {
    &INDICATORS_EN, &POP_BANDS_EN, &STAFF_EN, &DISEASES_EN, &FINANCE_EN, &CAUSES_EN, &ELEMENTS_EN};

const std::string* curated_name(const std::string& label) {
    for (const auto* table : CURATED_TABLES)
        if (const std::string* english = table->find(label)) return english;
    return nullptr;
}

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
                            {R"(^M[ée]thode de contraception\s+)", ""},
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
    {R"(\bvaccin[ée]e?s?\b)", "vaccinated"},
    {R"(\bvaccins?\b)", "vaccine"},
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
        R"(testee?s?|selon|normes|maladies?|toutes|tous|nouvellement|nouvelles?|nouveaux|moins|parmi|lors|qui|)"
        R"(mis|mises?|jours?|heures|premieres?|frais|survenus|lies)(?=[^\pL]|$))",
        base::Regex::IGNORECASE);
    return !french_letter.search(text) && !french_word.search(text);
}

bool curated(const std::string& element_label) { return curated_name(element_label) != nullptr; }

std::string category_en(const std::string& category) {
    const std::string* english = CATEGORIES_EN.find(category);
    return english ? *english : category;
}

std::string en(const std::string& element_label, std::size_t width) {
    if (const std::string* english = curated_name(element_label)) return *english;
    // A curated name once its counting phrase is gone ("Méthode de
    // contraception DIU au cuivre") is that name.
    if (const std::string* english = curated_name(apply(strip_rules(), element_label))) return *english;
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
