/*
 * Turns the French names DHIS2 gives its data elements, causes and categories into English report
 * names, and restores the accents of French cause names. The tables hold hand-written
 * translations, and a name found in them is used as it stands. Any other element name goes through
 * two ordered lists of regex rules, which first strip the counting phrase and then translate
 * words. The result is kept only if no known French is left in it; otherwise the DHIS2 name is
 * shown untouched. Tables and rules are constant once built, so a name's English depends on
 * nothing but the name and the width asked for.
 */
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

// Each key keeps its "Population_" prefix, because names are looked up whole. The bands overlap
// and must not be added up blindly: 0-11 months and 12-59 months both lie inside 0-59 months, and
// 12-23 months lies inside 12-59. Spelling differs from row to row ("Feminin" in one adolescent
// band, "Féminin" in the other), and a key tidied here would no longer match its line.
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

// These names need entries because the word test cannot tell them from English. Take "Infirmier
// Superieur": no rule translates it, and it has neither an accent nor a word from the French list,
// so without its row reads_english would pass it and the report would print it as if it were
// English. Bracketed abbreviations and text after a slash belong to the key, even where the
// English name drops them.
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

// Where two spellings of one disease occur, each has its own row with the same English: "Choléra"
// and "Cholera", "Fièvres typhoides" and "Fievres typhoides", "Tétanos néonatal" and "Tetanos
// Neonatal". Code that walks the table meets both, so it must expect one English name twice.
// "Dengue" maps to itself on purpose: the row makes curated() answer true for it. "Paludisme" and
// "Rougeole" also stand in CAUSES_EN; en() takes the value from here because this table is
// searched first, so the two tables should keep agreeing.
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

// Receipts and expenses share this table, so only the whole name tells "Emprunts" (loans received)
// from "Remboursement dettes/Emprunts" (debt repayment). Some keys hold the curly apostrophe or
// the one-character ellipsis, as in "Salaires payé par l’Etat"; typed with a straight apostrophe
// or three dots they are different keys. The short names win for every caller of en():
// "Accouchement" gives "Delivery fees", whereas the word rules would have made it "Deliveries".
// Think of that before adding another everyday word here.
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

// Most keys are written without accents, unlike the disease table's: "Meningite" here and
// "Méningite" there are separate entries that each need a translation. The stomach diseases occur
// with the ligature and with plain "oe", and both rows give the same English, so two source names
// can end up under one heading; nothing here adds their figures together. A cause added here whose
// French name lacks accents also needs a row in CAUSES_FR, or the French report prints it bare.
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

// The French names of the causes CAUSES_EN holds, written in full.
const base::OrderedMap<std::string> CAUSES_FR = {
    {"Affections aigues des voies respiratoires superieures", "Affections aiguës des voies respiratoires supérieures"},
    {"Affections aigues des voies respiratoires inferieures", "Affections aiguës des voies respiratoires inférieures"},
    {"Maladies de l'œsophage, de l'estomac et du duodenum", "Maladies de l'œsophage, de l'estomac et du duodénum"},
    {"Maladies de l'oesophage, de l'estomac et du duodenum", "Maladies de l'œsophage, de l'estomac et du duodénum"},
    {"Lesions traumatiques", "Lésions traumatiques"},
    {"Maladies dues au virus de l'immunodeficience humaine (VIH)",
     "Maladies dues au virus de l'immunodéficience humaine (VIH)"},
    {"Diabete", "Diabète"},
    {"Diabete sucre", "Diabète sucré"},
    {"Anemies nutritionnelles", "Anémies nutritionnelles"},
    {"Brulures et corrosion", "Brûlures et corrosion"},
    {"Maladies diarrheiques", "Maladies diarrhéiques"},
    {"Fievre typhoide", "Fièvre typhoïde"},
    {"Meningite", "Méningite"},
};

// Searched last, so a key that also stands in an earlier table never takes its value from here
// through en(). Besides full names it holds fragments that en() reaches by another route: "DIU au
// cuivre" once "Méthode de contraception" is stripped, "Ocytocine" once the stock-out ending is
// cut off. Some values say more than the name does, such as "Persons tested for HIV" for "Nombre
// de personnes testees dans le mois", which no word rule could supply. Source tags in the English,
// as in "Maternal deaths notified (IDSR)", keep that line apart from "Maternal deaths notified".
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
    // Tracer medicines named by their stock-out line ("Ocytocine_Nombre de
    // jours de rupture" shows as "Oxytocin: days out of stock").
    {"ACT", "ACT"},
    {"Amoxicilline", "Amoxicillin"},
    {"SRO-Zinc", "ORS-Zinc"},
    {"TDR", "RDT"},
    {"Ocytocine", "Oxytocin"},
    // The remaining lines of the element catalogue, as the regional tables
    // head their columns and the sections name them.
    {"AL 20/120 (6 comprimés)", "AL 20/120 (6 tablets)"},
    {"AL 20/120 (12 comprimés)", "AL 20/120 (12 tablets)"},
    {"AL 20/120 (18 comprimés)", "AL 20/120 (18 tablets)"},
    {"AL 20/120 (24 comprimés)", "AL 20/120 (24 tablets)"},
    {"ASAQ 100/270 mg (adultes, 6 comprimés)", "ASAQ 100/270 mg (adults, 6 tablets)"},
    {"ASAQ 100/270 mg (enfants, 3 comprimés)", "ASAQ 100/270 mg (children, 3 tablets)"},
    {"ASAQ 25/67,5 mg (nourrissons)", "ASAQ 25/67.5 mg (infants)"},
    {"ASAQ 50/135 mg (petits enfants)", "ASAQ 50/135 mg (young children)"},
    {"Artésunate injectable 60 mg (gratuit)", "Injectable artesunate 60 mg (free)"},
    {"Artésunate injectable 60 mg (payant)", "Injectable artesunate 60 mg (paid)"},
    {"Quinine comprimés, stock de sécurité", "Quinine tablets, safety stock"},
    {"SP pour les femmes enceintes", "SP for pregnant women"},
    {"Sulfadoxine-pyriméthamine, réserve de stock du district", "Sulfadoxine-pyrimethamine, district reserve stock"},
    {"Paludisme (RTS,S)", "Malaria vaccine (RTS,S)"},
    {"CPN_Décès maternels pendant la grossesse", "Maternal deaths during pregnancy (ANC)"},
    {"CRVS_Décès maternels déclarés à l'état civil", "Maternal deaths declared to the civil registry"},
    {"CRVS_Mort-nés déclarés", "Stillbirths declared"},
    {"IDSR_Décès maternels notifiés", "Maternal deaths notified (IDSR)"},
    {"PBF_Décès maternels revus", "Maternal deaths reviewed (PBF)"},
    {"Décès maternels notifiés (delete)", "Maternal deaths notified (delete)"},
    {"C_1.Cas de tuberculose toutes formes enregistrés", "TB cases of all forms registered"},
    {"C_2.Cohorte_Guéris", "Cohort: cured"},
    {"C_3.Cohorte_Traitement terminé", "Cohort: treatment completed"},
    {"C_4.Cohorte_Échec thérapeutique", "Cohort: treatment failed"},
    {"C_5.Cohorte_Décédés en cours de traitement", "Cohort: died during treatment"},
    {"C_6.Cohorte_Traitement interrompu", "Cohort: lost to follow-up"},
    {"TB_R_Cohorte_Nouveaux cas confirmés bactériologiquement", "Cohort: new bacteriologically confirmed cases"},
    {"TB_R_Cohorte_Nouveaux cas diagnostiqués cliniquement", "Cohort: new clinically diagnosed cases"},
    {"TB_R_Cohorte_Rechutes (cas confirmés bactériologiquement)",
     "Cohort: relapses (bacteriologically confirmed cases)"},
    {"TB_R_Résultats_Cas extrapulmonaires", "Results: extrapulmonary cases"},
    {"TB_R_Résultats_Nouveaux cas confirmés bactériologiquement", "Results: new bacteriologically confirmed cases"},
    {"TB_R_Résultats_Nouveaux cas diagnostiqués cliniquement", "Results: new clinically diagnosed cases"},
    {"Cas de paludisme grave confirmés et traités gratuitement", "Confirmed severe malaria cases treated free of charge"},
    {"Cas de paludisme grave confirmés traités avec artemether injectable",
     "Confirmed severe malaria cases treated with injectable artemether"},
    {"Cas de paludisme grave confirmés traités avec artésunate injectable",
     "Confirmed severe malaria cases treated with injectable artesunate"},
    {"Cas de paludisme grave confirmés traités avec quinine injectable",
     "Confirmed severe malaria cases treated with injectable quinine"},
    {"Cas de paludisme simple confirmés et traités gratuitement",
     "Confirmed uncomplicated malaria cases treated free of charge"},
    {"Cas de paludisme simple confirmés traités avec la combinaison Artémether - Luméfantrine (AL)",
     "Confirmed uncomplicated malaria cases treated with artemether-lumefantrine (AL)"},
    {"Cas de paludisme simple confirmés traités avec la combinaison Artésunate-Amodiaquine (ASAQ)",
     "Confirmed uncomplicated malaria cases treated with artesunate-amodiaquine (ASAQ)"},
    {"Cas de paludisme simple confirmés traités avec la combinaison Dihydroartémisinine-Pipéraquine (DHAP)",
     "Confirmed uncomplicated malaria cases treated with dihydroartemisinin-piperaquine (DHAP)"},
    {"Cas de paludisme simple confirmés traités par les autres ACT",
     "Confirmed uncomplicated malaria cases treated with other ACTs"},
    {"PBF_Cas de paludisme simple confirmés et traités gratuitement",
     "Confirmed uncomplicated malaria cases treated free of charge (PBF)"},
    {"Supervision_Cas de paludisme simple avec test positif vérifiés",
     "Supervision: uncomplicated malaria cases with a positive test checked"},
    {"MRDQA_Total de TDR réalisés recomptés", "MRDQA: RDTs carried out, recounted"},
    {"Choléra_Cas suspects", "Cholera: suspected cases"},
    {"Rougeole_Cas suspects", "Measles: suspected cases"},
    {"Paludisme_Cas confirmés", "Malaria: confirmed cases"},
    {"Paralysie flasque aiguë_Cas", "Acute flaccid paralysis: cases"},
    {"Décès_Paludisme", "Malaria: deaths"},
    {"Confirmation_Paludisme_TDR positifs", "Malaria confirmation: positive RDTs"},
    {"Confirmation_Paludisme_TDR réalisés", "Malaria confirmation: RDTs carried out"},
    {"Consultation Prénatale (CPN3)", "Antenatal visit (ANC3)"},
    {"Consultation Prénatale (CPN4)", "Antenatal visit (ANC4)"},
    {"Femmes enceintes ayant reçu la 2nde dose de Tétanos Diphterie (Td2)",
     "Pregnant women given the second tetanus-diphtheria dose (Td2)"},
    {"Femmes vaccinées (Td3)", "Women vaccinated (Td3)"},
    {"Femmes vaccinées (Td4)", "Women vaccinated (Td4)"},
    {"Femmes vaccinées (Td5)", "Women vaccinated (Td5)"},
    {"Filles de 9 ans vaccinées contre le VPH en stratégie fixe", "Girls aged 9 vaccinated against HPV (fixed site)"},
    {"Garçons de 9 ans vaccinés contre le VPH en stratégie fixe", "Boys aged 9 vaccinated against HPV (fixed site)"},
    {"MTN_STH_Distributeurs communautaires mobilisés", "Community distributors mobilised"},
    {"MTN_STH_Enseignants formés à la distribution", "Teachers trained for the distribution"},
    {"Naissances vivantes de petit poids (moins de 2500 g)", "Low-birth-weight live births (under 2,500 g)"},
    {"Naissances vivantes enregistrees dans la formation", "Live births recorded in the facility"},
    {"Nombre d'accouchées ayant reçu un counseling sur l'allaitement maternel exclusif dans les 48 heures",
     "Delivered mothers counselled on exclusive breastfeeding within 48 hours"},
    {"Nombre d'alarmes de température basse", "Low-temperature alarms"},
    {"Nombre d'alarmes de température haute", "High-temperature alarms"},
    {"Nombre d'enfants ayant reçu la 1ère dose de vaccin contre la Rougeole-Rubéole (RR1)",
     "Children given the first measles-rubella dose (MR1)"},
    {"Nombre d'enfants ayant reçu la 2ème dose de vaccin contre la Rougeole-Rubéole (RR2)",
     "Children given the second measles-rubella dose (MR2)"},
    {"Nombre d'enfants ayant reçu le vaccin BCG (BCG)", "Children given the BCG vaccine"},
    {"Nombre d'enfants ayant reçu le vaccin HepB0 (HepB0)", "Children given the HepB0 vaccine"},
    {"Nombre d'enfants contacts patients sous traitement préventif", "Child contacts of patients on preventive treatment"},
    {"Nombre d'enfants exposés ayant débuté l'ARV prophylactique (NVP)",
     "Exposed infants started on ARV prophylaxis (NVP)"},
    {"Nombre d'enfants exposés dépistés par PCR entre 6 et 8 semaines", "Exposed infants tested by PCR at 6 to 8 weeks"},
    {"Nombre d'enfants nés de mères VIH+ dans la FOSA", "Infants born to HIV-positive mothers in the facility"},
    {"Nombre d'enfants perdus de vue (0-11 mois)", "Children lost to follow-up (0-11 months)"},
    {"Nombre d'enfants perdus de vue (12-23 mois)", "Children lost to follow-up (12-23 months)"},
    {"Nombre d'enfants perdus de vue (24-59 mois)", "Children lost to follow-up (24-59 months)"},
    {"Nombre d'enfants perdus de vue récupérés (0-11 mois)", "Children lost to follow-up brought back (0-11 months)"},
    {"Nombre d'enfants perdus de vue récupérés (12-23 mois)", "Children lost to follow-up brought back (12-23 months)"},
    {"Nombre d'enfants perdus de vue récupérés (24-59 mois)", "Children lost to follow-up brought back (24-59 months)"},
    {"Nombre d'enfants rattrapés (Penta 3) (12-23 mois)", "Children caught up (Penta 3) (12-23 months)"},
    {"Nombre d'enfants vaccinés (Penta 1) - populations vulnérables",
     "Children vaccinated (Penta 1), vulnerable populations"},
    {"Nombre d'enfants vaccinés contre la fièvre jaune (VAA)", "Children vaccinated against yellow fever (YF)"},
    {"Nombre d'enfants zéro dose (0-11 mois)", "Zero-dose children (0-11 months)"},
    {"Nombre d'enfants zéro dose (12-23 mois)", "Zero-dose children (12-23 months)"},
    {"Nombre d'enfants zéro dose (24-59 mois)", "Zero-dose children (24-59 months)"},
    {"Nombre d'enfants zéro dose récupérés (0-11 mois)", "Zero-dose children brought back (0-11 months)"},
    {"Nombre d'enfants zéro dose récupérés (12-23 mois)", "Zero-dose children brought back (12-23 months)"},
    {"Nombre d'enfants zéro dose récupérés (24-59 mois)", "Zero-dose children brought back (24-59 months)"},
    {"Nombre de Causeries Educatives en séance de vaccination (stratégie avancée)",
     "Health talks at outreach vaccination sessions"},
    {"Nombre de FEC VIH+ déjà sous TARV au moment de la CPN1", "HIV-positive pregnant women already on ART at ANC1"},
    {"Nombre de FEC VIH+ qui ont initié la TARV sur site", "HIV-positive pregnant women who started ART on site"},
    {"Nombre de FEC déjà connues VIH+ au moment de la CPN1", "Pregnant women known HIV-positive at ANC1"},
    {"Nombre de MAPI notifiées après BCG", "AEFI notified after BCG"},
    {"Nombre de MAPI notifiées après PCV-13", "AEFI notified after PCV-13"},
    {"Nombre de MAPI notifiées après RR", "AEFI notified after MR"},
    {"Nombre de MAPI notifiées après Td", "AEFI notified after Td"},
    {"Nombre de MAPI notifiées après VAA", "AEFI notified after the yellow fever vaccine"},
    {"Nombre de MAPI notifiées après VPH", "AEFI notified after HPV"},
    {"Nombre de MAPI notifiées après VPI", "AEFI notified after IPV"},
    {"Nombre de MAPI notifiées après VPO", "AEFI notified after OPV"},
    {"Nombre de MAPI notifiées après la vitamine A", "AEFI notified after vitamin A"},
    {"Nombre de MAPI notifiées après le pentavalent", "AEFI notified after the pentavalent vaccine"},
    {"Nombre de MAPI notifiées après le vaccin Rota", "AEFI notified after the rotavirus vaccine"},
    {"Nombre de MAPI notifiées après le vaccin antipaludique", "AEFI notified after the malaria vaccine"},
    {"Nombre de MILDA distribuées en routine", "LLINs distributed in routine"},
    {"Nombre de Mort-nés enregistrés dans la formation sanitaire (total)", "Stillbirths in the facility (total)"},
    {"Nombre de boîtes de sécurité détruites", "Safety boxes destroyed"},
    {"Nombre de boîtes de sécurité utilisées", "Safety boxes used"},
    {"Nombre de cas d'hospitalisation pour paludisme grave confirmé", "Hospitalizations for confirmed severe malaria"},
    {"Nombre de cas d'hospitalisation pour paludisme grave confirmé par TDR",
     "Hospitalizations for severe malaria confirmed by RDT"},
    {"Nombre de cas d'hospitalisation pour paludisme grave confirmé par microscopie",
     "Hospitalizations for severe malaria confirmed by microscopy"},
    {"Nombre de cas de paludisme confirmés", "Confirmed malaria cases"},
    {"Nombre de cas de paludisme grave", "Severe malaria cases"},
    {"Nombre de cas de paludisme grave confirmés traités par les antipaludiques injectables",
     "Confirmed severe malaria cases treated with injectable antimalarials"},
    {"Nombre de cas de paludisme simple avec TDR positif", "Uncomplicated malaria cases with a positive RDT"},
    {"Nombre de cas de paludisme simple avec microscopie positive",
     "Uncomplicated malaria cases with positive microscopy"},
    {"Nombre de cas de paludisme simple avec test positif", "Uncomplicated malaria cases with a positive test"},
    {"Nombre de cas de paludisme simple confirmés et traités par les ACT",
     "Confirmed uncomplicated malaria cases treated with ACT"},
    {"Nombre de cas de paludisme simple traités par ACT", "Uncomplicated malaria cases treated with ACT"},
    {"Nombre de cas hospitalisés pour suspicion de paludisme grave", "Cases hospitalized for suspected severe malaria"},
    {"Nombre de cas suspects ayant été testés (tout type de test)", "Suspected cases tested (any test)"},
    {"Nombre de cas suspects de paludisme (simple et grave) testés par Test de Diagnostic Rapide (TDR)",
     "Suspected malaria cases (uncomplicated and severe) tested by rapid diagnostic test (RDT)"},
    {"Nombre de cas suspects de paludisme (simple et grave) testés par microscopie",
     "Suspected malaria cases (uncomplicated and severe) tested by microscopy"},
    {"Nombre de cas suspects de paludisme (simple ou grave)", "Suspected malaria cases (uncomplicated or severe)"},
    {"Nombre de cas suspects de paludisme simple (paludisme simple clinique)",
     "Suspected uncomplicated malaria cases (clinical)"},
    {"Nombre de complications obstétricales prises en charge", "Obstetric complications managed"},
    {"Nombre de deces maternels enregistres dans la formation sanitaire", "Maternal deaths recorded in the facility"},
    {"Nombre de décès d'insuffisance cardiaque", "Deaths from heart failure"},
    {"Nombre de décès de nouveau-nés en hypoxémie", "Deaths of newborns with hypoxaemia"},
    {"Nombre de décès de patients hypertendus", "Deaths of hypertensive patients"},
    {"Nombre de décès dus au paludisme", "Deaths from malaria"},
    {"Nombre de décès dû au paludisme", "Deaths from malaria"},
    {"Nombre de décès maternels par cause enregistrée", "Maternal deaths by recorded cause"},
    {"Nombre de décès maternels revus (audités)", "Maternal deaths reviewed (audited)"},
    {"Nombre de décès maternels survenus dans la communauté", "Maternal deaths in the community"},
    {"Nombre de décès néonatals entre le 7e et le 27e jour", "Neonatal deaths between day 7 and day 27"},
    {"Nombre de décès néonatals revus", "Neonatal deaths reviewed"},
    {"Nombre de femmes ayant accouché et ayant passé au moins 48 heures dans la formation",
     "Women delivered who stayed at least 48 hours in the facility"},
    {"Nombre de femmes ayant bénéficié d'une consultation post natale entre le 6e et le 10e jour",
     "Women seen at a post-natal visit between day 6 and day 10"},
    {"Nombre de femmes ayant débuté une méthode de planification familiale après avortement",
     "Women who started family planning after an abortion"},
    {"Nombre de femmes enceintes ayant eu un dosage du taux d'hémoglobine en CPN",
     "Pregnant women whose haemoglobin was measured at ANC"},
    {"Nombre de femmes enceintes ayant reçu la TPI 2 en CPN", "Pregnant women given IPTp2 at ANC"},
    {"Nombre de femmes enceintes ayant reçu la TPI 3 en CPN", "Pregnant women given IPTp3 at ANC"},
    {"Nombre de femmes enceintes ayant reçu la TPI 4 et plus en CPN", "Pregnant women given IPTp4 or more at ANC"},
    {"Nombre de femmes enceintes ayant reçu le TPIg1", "Pregnant women given IPTp1"},
    {"Nombre de femmes enceintes ayant reçu le TPIg2", "Pregnant women given IPTp2"},
    {"Nombre de femmes enceintes ayant reçu le TPIg3", "Pregnant women given IPTp3"},
    {"Nombre de femmes enceintes ayant reçu le TPIg4 et plus", "Pregnant women given IPTp4 or more"},
    {"Nombre de femmes enceintes dépistées positives à la syphilis", "Pregnant women screened positive for syphilis"},
    {"Nombre de femmes enceintes dépistées à l'hépatite B en CPN", "Pregnant women screened for hepatitis B at ANC"},
    {"Nombre de femmes enceintes en détresse respiratoire", "Pregnant women in respiratory distress"},
    {"Nombre de femmes enceintes en détresse respiratoire mises sous oxygène",
     "Pregnant women in respiratory distress given oxygen"},
    {"Nombre de femmes enceintes enregistrées en CPN 3", "Pregnant women registered at ANC3"},
    {"Nombre de femmes enceintes positives à l'hépatite B", "Pregnant women positive for hepatitis B"},
    {"Nombre de femmes enceintes testées pour le VIH en CPN", "Pregnant women tested for HIV at ANC"},
    {"Nombre de femmes enceintes traitées pour la syphilis", "Pregnant women treated for syphilis"},
    {"Nombre de moustiquaires (MILDA) distribuées aux femmes enceintes", "LLINs distributed to pregnant women"},
    {"Nombre de nouveau-nés de petit poids pris en charge par la méthode kangourou",
     "Low-birth-weight newborns cared for by the kangaroo method"},
    {"Nombre de nouveau-nés en asphyxie réanimés", "Asphyxiated newborns resuscitated"},
    {"Nombre de nouveau-nés en hypoxémie", "Newborns with hypoxaemia"},
    {"Nombre de nouveau-nés prématurés", "Premature newborns"},
    {"Nombre de patients TB VIH+ (nouveau et connu positif) sous ARV",
     "HIV-positive TB patients (new and known positive) on ARVs"},
    {"Nombre de patients TB VIH+ (nouveau et connu positif) sous cotrimoxazole",
     "HIV-positive TB patients (new and known positive) on cotrimoxazole"},
    {"Nombre de patients TB ayant effectué le test du VIH", "TB patients tested for HIV"},
    {"Nombre de patients TB positifs au test du VIH", "TB patients tested positive for HIV"},
    {"Nombre de patients résistants à la Rifampicine qui ont commencés un traitement de deuxième ligne",
     "Rifampicin-resistant patients started on second-line treatment"},
    {"Nombre de personnes décédées pour maladie (toutes causes)", "Persons who died of illness (all causes)"},
    {"Nombre de réfrigérateurs fonctionnels", "Working refrigerators"},
    {"Nombre de réunions de plaidoyer", "Advocacy meetings"},
    {"Nombre de réunions villageoises", "Village meetings"},
    {"Nombre de séance de vaccination en stratégie avancée", "Outreach vaccination sessions"},
    {"Nombre de séance de vaccination en stratégie fixe", "Fixed-site vaccination sessions"},
    {"Nombre de séances de vaccination en milieu scolaire", "School vaccination sessions"},
    {"Nombre de visites de plaidoyer", "Advocacy visits"},
    {"Nombre de visites à domicile", "Home visits"},
    {"Nombre total d'examens de microscopie réalisés", "Microscopy examinations carried out"},
    {"Nombre de microscopie positives (Plasmodium falciparum)", "Positive microscopy (Plasmodium falciparum)"},
    {"Nombre de microscopie positives (Plasmodium vivax)", "Positive microscopy (Plasmodium vivax)"},
    {"Nombre de microscopie positives (Plasmodium malariae)", "Positive microscopy (Plasmodium malariae)"},
    {"Nombre de microscopie positives (Plasmodium ovale)", "Positive microscopy (Plasmodium ovale)"},
    {"Nombre de microscopie positives - infections multiples", "Positive microscopy (multiple infections)"},
    {"Nombre total de TDR réalisés (registre du laboratoire)", "RDTs carried out (laboratory register)"},
    {"Nombre total de femmes en CPN ayant effectue un test de syphilis", "Women at ANC tested for syphilis"},
    {"Nombre total de réfrigérateurs", "Refrigerators"},
    {"Nouveaux cas de diabète de type 1", "New cases of type 1 diabetes"},
    {"PEV_GAS_DS.Doses de vaccins reçues", "Vaccine doses received (district store)"},
    {"PEV_GAS_DS.Doses de vaccins utilisées", "Vaccine doses used (district store)"},
    {"PEV_GAS_DS.Nombre d'alarmes Basses", "Low-temperature alarms (district store)"},
    {"PEV_GAS_DS.Nombre d'alarmes Temp hautes", "High-temperature alarms (district store)"},
    {"PEV_GAS_DS.Nombre d'équipements de chaîne du froid fonctionnels", "Working cold-chain equipment (district store)"},
    {"PEV_GAS_DS.Température maximale", "Highest temperature (district store)"},
    {"PEV_GAS_DS.Température minimale", "Lowest temperature (district store)"},
    {"Population_12-23 mois", "Children 12-23 months"},
    {"Population_Filles de 9 ans", "Girls aged 9"},
    {"TDR positifs (Plasmodium falciparum seulement)", "Positive RDTs (Plasmodium falciparum only)"},
    {"TDR positifs (Plasmodium d'autres espèces seulement)", "Positive RDTs (other Plasmodium species only)"},
    {"TDR positifs (Plasmodium falciparum et autres espèces)", "Positive RDTs (Plasmodium falciparum and other species)"},
    {"Température maximale relevée", "Highest temperature recorded"},
    {"Température minimale relevée", "Lowest temperature recorded"},
};

// Read by category_en alone and left out of CURATED_TABLES, so en() and curated() know nothing of
// these names. The values are in lower case, unlike those of the other tables: category_en gives
// "pregnant women" for "Femmes enceintes", where en() would give "Pregnant women". A combination
// is a key of its own and is not split at the comma: "<5ans, Masculin" is found because it has a
// row, not because "<5ans" and "Masculin" have theirs. A new combination therefore needs a new
// row.
const base::OrderedMap<std::string> CATEGORIES_EN = {
    {"<5ans", "under 5"},
    {">=5ans", "5 and over"},
    {">=5ans (sans femmes enceintes)", "5 and over (pregnant women excluded)"},
    {"PALU_Femmes enceintes", "pregnant women"},
    {"Femmes enceintes", "pregnant women"},
    {"Masculin", "male"},
    {"Féminin", "female"},
    {"<5ans, Masculin", "under 5, male"},
    {"<5ans, Féminin", "under 5, female"},
    {">=5ans (sans femmes enceintes), Masculin", "5 and over (pregnant women excluded), male"},
    {">=5ans (sans femmes enceintes), Féminin", "5 and over (pregnant women excluded), female"},
    {"En poste", "in post"},
    {"Stratégie fixe, 0-11 mois", "fixed strategy, 0-11 months"},
    {"Stratégie avancée, 0-11 mois", "outreach strategy, 0-11 months"},
    {"Stratégie fixe, 12-23 mois", "fixed strategy, 12-23 months"},
    {"Stratégie avancée, 12-23 mois", "outreach strategy, 12-23 months"},
    {"Stratégie fixe, 24-35 mois", "fixed strategy, 24-35 months"},
    {"Populations nomades, 0-11 mois", "nomadic populations, 0-11 months"},
    {"Fixe", "fixed"},
    {"Avancée", "outreach"},
    {"Mobile", "mobile"},
    {"Planifiées", "planned"},
    {"Réalisées", "held"},
    {"Non grave", "non-severe"},
    {"Grave", "severe"},
    {"Stock au début du mois", "stock at the start of the month"},
    {"Quantité reçue", "quantity received"},
    {"Quantité consommée", "quantity used"},
    {"Stock à la fin du mois", "stock at the end of the month"},
    {"Stock perdu", "stock lost"},
    {"Nombre de jours de rupture", "days out of stock"},
    {"Besoin mensuel", "monthly need"},
    {"Guéri", "cured"},
    {"Traitement terminé", "treatment completed"},
    {"Échec", "treatment failed"},
    {"Décédé", "died"},
    {"Perdu de vue", "lost to follow-up"},
    {"Non évalué", "not evaluated"},
    {"Transféré", "transferred out"},
    {"Sensibilisées", "persons reached"},
};

namespace {

// The tables in the order en() looks a name up in.
constexpr std::array<const base::OrderedMap<std::string>*, 7> CURATED_TABLES = {
    &INDICATORS_EN, &POP_BANDS_EN, &STAFF_EN, &DISEASES_EN, &FINANCE_EN, &CAUSES_EN, &ELEMENTS_EN};

// Returns the address of the English text inside its table, so nothing is copied and the result
// outlives the label passed in; en() relies on this when it hands over a temporary, stripped name.
// The first table that holds the name decides: "Paludisme" is in DISEASES_EN and CAUSES_EN, and
// the disease table answers. The tables are ordinary globals filled at program start, so no other
// file's static initialiser should ask for a name.
const std::string* curated_name(const std::string& label) {
    for (const auto* table : CURATED_TABLES)
        if (const std::string* english = table->find(label)) return english;
    // A null pointer, not an empty text or the label itself, marks a name without an entry.
    // Callers can then tell it from an entry whose English equals the French, such as "Dengue" or
    // "Malnutrition".
    return nullptr;
}

// One rewriting step. The replacement is plain text, and an empty one deletes what the pattern
// matched. A rule's meaning depends on its place in its list, since it works on whatever the rules
// before it have left.
struct Rule {
    base::Regex pattern;
    std::string replacement;
};

// Builds a rule list in the order written, with the same regex flags for every pattern. The
// replacement is copied into a string the rule owns, so the list does not depend on the braces it
// was written in. A rule that needs other flags has to be added afterwards, as strip_rules does
// with its last one.
std::vector<Rule> compile(std::initializer_list<std::pair<const char*, const char*>> rules, unsigned flags) {
    std::vector<Rule> out;
    out.reserve(rules.size());
    for (const auto& [pattern, replacement] : rules) out.push_back({base::Regex(pattern, flags), replacement});
    return out;
}

// The counting phrase around a name ("Nombre de ...", "... au cours du
// mois"). "des" comes before "de" so that "Nombre des" goes whole.
const std::vector<Rule>& strip_rules() {
    // Built on the first call and kept for the rest of the run, so the patterns are compiled once
    // and not for each name. The language makes this first construction happen once even if
    // threads arrive together, and afterwards the list is only read.
    static const std::vector<Rule> rules = [] {
        // "Nombre total de consultations au cours du mois" loses its head by the first pattern and
        // its tail by the third, leaving "consultations". The head goes only at the very start and
        // only with its "de", "des", "du" or "d'", so "Nombre" followed directly by a noun stays.
        // The tail has to go before the word rules run: they would turn "au cours du" into "during
        // the" and leave "mois" behind, and reads_english would then reject the whole name.
        auto out = compile({{R"(^Nombre (total |moyen )?(des|de|d'|du)\s*)", ""},
                            {R"(^M[ée]thode de contraception\s+)", ""},
                            {R"(\s*au cours du mois\s*$)", ""}},
                           base::Regex::IGNORECASE);
        // Must stay last, to close up runs of blanks in the name, including any the cuts before it
        // left behind. en() looks the stripped name up in the tables, where "DIU  au cuivre" with
        // two blanks would miss the key "DIU au cuivre".
        out.push_back({base::Regex(R"(\s{2,})"), " "});
        return out;
    }();
    return rules;
}

// French words and phrases to English, in order: each rule sees what the
// ones before it wrote, so the longer phrases come first.
const std::vector<Rule>& substitution_rules() {
    // Order carries meaning throughout. "TDR positifs" becomes "positive RDTs" only because its
    // rule precedes the one for "TDR" alone; the other way round the result would be "RDT
    // positive", in French word order. In the same way "nouveaux cas" must come before "cas", and
    // "en CPN" and "en post partum" before "en". Since later rules also read the English already
    // written, a new pattern must not match a replacement above it by accident. Words missing here
    // stay French, and reads_english then decides whether the name can be used.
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
    // The rapid diagnostic test is the RDT in English, in every line.
    {R"(\bTDR r[ée]alis[ée]s\b)", "RDTs carried out"},
    {R"(\bTDR positifs\b)", "positive RDTs"},
    {R"(\bTDR\b)", "RDT"},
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

// Runs the whole list over the text once, each rule taking its predecessor's output; a rule that
// matches nothing leaves the text as it was. The callback ignores the match and returns the fixed
// replacement, so a rule cannot carry a part of what it matched, such as a group, into its result.
// The text is taken by value, and the caller's copy is not touched.
std::string apply(const std::vector<Rule>& rules, std::string text) {
    for (const Rule& rule : rules)
        text = rule.pattern.sub([&](const base::Match&) { return rule.replacement; }, text);
    return text;
}

// The characters trimmed from the ends of a translated name. All are single-byte ASCII, which
// never occurs inside a multi-byte UTF-8 letter, so comparing byte by byte cannot cut an accented
// letter in two. Brackets are not among them, so a closing "(Jadelle)" survives.
bool is_edge_char(char c) { return c == ' ' || c == '.' || c == ','; }

// The rule-based translation, tried once the tables have failed. "Nombre de TDR positifs au cours
// du mois" is stripped to "TDR positifs", rewritten to "positive RDTs" and given its capital:
// "Positive RDTs". Stripping has to come first, because its patterns look for the French "Nombre
// de" and "au cours du mois", which the word rules would partly translate. The result may still be
// half French; this function does not judge that, so its caller must pass the result to
// reads_english.
std::string clean(const std::string& label) {
    std::string text = apply(substitution_rules(), apply(strip_rules(), label));
    static const base::Regex blanks(R"(\s{2,})");
    text = blanks.sub([](const base::Match&) { return std::string(" "); }, text);
    // The two marks close in on the kept part, the second one standing just past its last byte. In
    // a text made only of blanks, points and commas they meet, and the part between them is empty;
    // checking first against last in both loops keeps either from running past the other.
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && is_edge_char(text[first])) ++first;
    while (last > first && is_edge_char(text[last - 1])) --last;
    text = text.substr(first, last - first);
    // A label that is nothing but a counting phrase, such as "Nombre de", is stripped to nothing.
    // The label itself is then returned, so a table row or heading never loses its name, and the
    // code below can count on at least one byte.
    if (text.empty()) return label;
    char32_t cp = 0;
    // The first letter may take several bytes ("é" takes two), so its length is decoded before
    // anything is put in upper case; changing only the first byte would leave broken UTF-8. When
    // no length comes back, the text is returned without its capital.
    std::size_t len = base::decode_utf8_at(text, 0, cp);
    if (len == 0) return text;
    // The capital has to be restored here: stripping removes the capitalised "Nombre", and the
    // word rules write their replacements mostly in lower case, even over a word that had a
    // capital. Only the first letter changes, so abbreviations further on, such as "RDTs" or
    // "ANC", keep their form.
    return base::to_upper(std::string_view(text).substr(0, len)) + text.substr(len);
}

}  // namespace

// Looks for signs of French and does not prove English: a text with neither a listed letter nor a
// listed word passes, and so does an empty one. A single hit is enough to fail. The list is meant
// for what the word rules leave behind, so a word the rules learn to translate does no harm by
// staying in it, while a common French word without an accent that they do not know belongs in it.
// Names found in the tables are not put through this test by en().
bool reads_english(std::string_view text) {
    // One accented letter is enough, which catches words the second list does not name: "patients
    // hospitalisés" fails on its "é" alone. The same holds for a proper name with an accent inside
    // an otherwise English text. Both patterns are static, so they are compiled at the first call
    // and then reused.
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
        R"(mis|mises?|jours?|heures|premieres?|frais|survenus|lies|seulement|microscopie|nourrissons|petits)(?=[^\pL]|$))",
        base::Regex::IGNORECASE);
    // A listed word counts only when no letter touches it, so "Cascade" is not caught by "cas".
    // Digits, apostrophes and underscores do separate words here, unlike with the word rules' \b,
    // which treats an underscore as part of the word: in "Palu_cas" the rule for "cas" does not
    // fire, but this search finds it and the name stays French as a whole. The list also holds the
    // single letters "d" and "l" for elisions such as "d'eau"; with case ignored, a lone "D", as
    // in "Vitamin D doses", makes an English text fail too.
    return !french_letter.search(text) && !french_word.search(text);
}

// For display only: "Diabete" becomes "Diabète", and both spellings of the stomach diseases come
// out with the ligature. A cause without a row, such as "Paludisme", is returned unchanged,
// because it needs no accents or is not known here. Look-ups in CAUSES_EN must use the name as it
// was before this call, since the accented form is not a key there.
std::string cause_fr(const std::string& cause) {
    const std::string* fr = CAUSES_FR.find(cause);
    return fr ? *fr : cause;
}

// True only when the label, taken whole, is a key of one of the seven tables. That is narrower
// than having a good English name: "Méthode de contraception DIU au cuivre" is false here although
// en() gives "Copper IUD", and so is "Ocytocine_Nombre de jours de rupture", which en() also
// translates. It can equally be true where the English equals the French, as for "ACT".
bool curated(const std::string& element_label) { return curated_name(element_label) != nullptr; }

// No word rules and no test for French apply here: a category either has its row or comes back as
// DHIS2 writes it. "Grave" gives "severe", but "Grave, Féminin" has no row and stays French,
// although both of its parts are known. An empty category comes back empty.
std::string category_en(const std::string& category) {
    const std::string* english = CATEGORIES_EN.find(category);
    return english ? *english : category;
}

// Tries the surest source first: the whole name in the tables, then the stock-out form, then the
// stripped name in the tables, and last the word rules, whose result has to pass reads_english.
// Only that last result is cut to the width; table names, stock-out names and untranslated labels
// are returned at full length, so a caller with a fixed column must allow for longer text. The
// width counts characters, with the closing ellipsis included, and 0 means no limit.
std::string en(const std::string& element_label, std::size_t width) {
    // The untouched label has to be tried before any stripping, because many keys contain the
    // counting phrase themselves. "Nombre de cas de paludisme confirmés" is a key, while its
    // stripped form "cas de paludisme confirmés" is not and would fall through to the word rules.
    if (const std::string* english = curated_name(element_label)) return *english;
    // A medicine's stock-out line names the medicine first ("Ocytocine_Nombre
    // de jours de rupture"): the medicine's name, then what is counted.
    static const base::Regex stock_out(R"(^(.*\S)[_ ]+Nombre de jours de rupture\s*$)", base::Regex::IGNORECASE);
    // Has to run before the word rules: they leave "jours" and "de" in French, so reads_english
    // would reject the line and the report would show the DHIS2 name. Something must stand in
    // front of the ending, joined to it by underscores or blanks; the bare "Nombre de jours de
    // rupture" does not match and goes on to the steps below.
    if (const auto m = stock_out.match(element_label)) {
        const std::string medicine = m->str(1);
        // The medicine is looked up by its full name, strength and form included: "Paracetamol 500
        // mg comprimé_Nombre de jours de rupture" gives "Paracetamol 500 mg tablet: days out of
        // stock". A medicine without a row keeps its own name, so "Zinc" gives "Zinc: days out of
        // stock".
        const std::string* english = curated_name(medicine);
        // Returned at once, without the test for French: a medicine's name may keep an accent, and
        // the line still says in English what is counted.
        return (english ? *english : medicine) + ": days out of stock";
    }
    // A curated name once its counting phrase is gone ("Méthode de
    // contraception DIU au cuivre") is that name.
    if (const std::string* english = curated_name(apply(strip_rules(), element_label))) return *english;
    // Starts again from the full label, as clean does its own stripping. For "Nombre de
    // consultations pour enfants" it yields "Consultations for children", which passes the test
    // below. For "Nombre de patients hospitalisés" it yields "Patients hospitalisés", which fails
    // on the accent, and the label is returned with its "Nombre de" still in place.
    std::string text = clean(element_label);
    // Half translated is neither language ("Persons tested dans le mois"):
    // the DHIS2 name then stands whole, as its facilities know it.
    if (!reads_english(text)) return element_label;
    // Length is measured and cut in code points, not bytes, so that the cut cannot fall inside a
    // multi-byte character and each letter counts as one, whatever its size in UTF-8.
    std::u32string points = base::to_u32(text);
    // The first condition makes 0 mean "no limit" and also protects the subtraction below, since 0
    // - 1 on an unsigned width would wrap round to a huge length. A text exactly as long as the
    // width is left whole.
    if (width >= 1 && points.size() > width) {
        // One place is given up for the ellipsis, so the result has exactly the width asked for.
        // "Consultations for children" has 26 characters; at a width of 20 the first 19 are kept
        // and it becomes "Consultations for c…". The cut ignores word ends, and at a width of 1
        // only the ellipsis remains.
        points.resize(width - 1);
        return base::to_utf8(points) + "\u2026";
    }
    return text;
}

}  // namespace corvane::legacy::halvern::labels
