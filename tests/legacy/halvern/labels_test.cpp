// English display names: curated names whole, the others cleaned by the
// ordered word rules and cut to their width.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/unicode.hpp"
#include "base/json_read.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/labels.hpp"
#include "legacy/halvern/regional/regional_report.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"
#include "support/support.hpp"

namespace labels = corvane::legacy::halvern::labels;
using corvane::base::length_u32;

TEST(HalvernLabels, CleanedNames) {
    struct Case {
        const char* french;
        const char* english;
    };
    const Case cases[] = {
        {"Nombre de femmes enceintes dépistées au VIH au cours du mois", "Pregnant women screened for HIV"},
        {"Nombre de donneurs de sang testés positifs au VIH", "Blood donors tested positive for HIV"},
        {"Nombre total de naissances vivantes", "Live births"},
        {"Nombre de séances de causeries éducatives réalisées", "Nombre de séances de causeries éducatives réalisées"},
        {"paludisme", "paludisme"},
        {"NOMBRE DE FEMMES ENCEINTES", "Pregnant women"},
        {"Nombre d'Implants II insérés", "Nombre d'Implants II insérés"},
        {"Nombre d'Implant I posés", "Nombre d'Implant I posés"},
        {"Nombre de consultations en cascade", "Consultations in cascade"},
        {"Nombre des cas de paludisme confirmés", "Nombre des cas de paludisme confirmés"},
        {"Nombre moyen de préservatifs masculins distribués", "Nombre moyen de préservatifs masculins distribués"},
        {"Nombre de DÉCÈS maternels", "Nombre de DÉCÈS maternels"},
        {"Nombre de nouveau-nés vaccinés", "Newborns vaccinated"},
        {"Nombre de mort-nés", "Stillbirths"},
        {"Nombre de femmes vues en CPN au cours du mois", "Nombre de femmes vues en CPN au cours du mois"},
        {"Nombre de nouveaux cas traités", "New cases treated"},
        {"Nombre de mères reçues en post partum", "Mothers received post-partum"},
        {"élèves et enseignants", "élèves et enseignants"},
        {"Nombre du  personnel   formé.", "Nombre du  personnel   formé."},
        {"  , Cas  suspects ,.", "  , Cas  suspects ,."},
        {"Nombre de", "Nombre de"},
        {"Nombre de . , .", "Nombre de . , ."},
        {"", ""},
        // A no-break space is white space to \s but not a literal space.
        {"Nombre de femmes\u00A0enceintes", "Nombre de femmes\u00A0enceintes"},
        // Two of them become one space before the word rules run.
        {"Nombre de femmes\u00A0\u00A0enceintes", "Pregnant women"},
        {"\tcas\u00A0", "\tcases\u00A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.french);
        EXPECT_EQ(labels::en(c.french), c.english);
    }
}

// A name is English throughout or the DHIS2 name whole: never English words
// around French ones, and never cut, so that two names that differ late
// stay two ("Stillbirths enregistrés in the faci…" twice).
TEST(HalvernLabels, NoFrenchWordInsideAnEnglishLabel) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Injectable intramusculaire", "Injectable (intramuscular)"},
        {"Injectable sous-cutanée", "Injectable (subcutaneous)"},
        {"MTN_FL_Population recensée pour le traitement de masse",
         "MTN_FL_Population recensée pour le traitement de masse"},
        {"Personnes traitées à l'ivermectine seule", "Personnes traitées à l'ivermectine seule"},
        {"Nombre de personnes testées dans le mois", "Nombre de personnes testées dans le mois"},
        {"Nombre de poches de plasma prelevees", "Nombre de poches de plasma prelevees"},
        // Words the rules leave French without an accent.
        {"Nombre de personnes nouvellement testées", "Nombre de personnes nouvellement testées"},
        {"Nombre de consultations pour maladie (toutes causes) chez les adultes",
         "Nombre de consultations pour maladie (toutes causes) chez les adultes"},
        {"Nombre de mort-nés frais enregistrés dans la formation sanitaire",
         "Nombre de mort-nés frais enregistrés dans la formation sanitaire"},
        {"Nombre de mort-nés macérés enregistrés dans la formation sanitaire",
         "Nombre de mort-nés macérés enregistrés dans la formation sanitaire"},
        {"Nombre de femmes enceintes dépistées au VIH au cours du mois", "Pregnant women screened for HIV"},
    };
    for (const auto& [french, english] : cases) EXPECT_EQ(labels::en(french, 40), english) << french;
    for (const auto& [french, english] : cases) {
        const std::string shown = labels::en(french);
        if (shown != french) EXPECT_TRUE(labels::reads_english(shown)) << shown;
    }
    EXPECT_FALSE(labels::reads_english("Blood units prelevees"));
    EXPECT_FALSE(labels::reads_english("Blood units transfusees"));
    EXPECT_FALSE(labels::reads_english("Persons tested dans le mois"));
    EXPECT_FALSE(labels::reads_english("Stillbirths enregistrés in the facility"));
    EXPECT_FALSE(labels::reads_english("Persons nouvellement tested positive"));
    EXPECT_FALSE(labels::reads_english("Consultations for maladie (toutes causes)"));
    EXPECT_TRUE(labels::reads_english("Blood donors tested positive for HIV"));
}

// The malaria form's lines whose names the word rules leave partly French
// ("seulement", "Microscopie", "nourrissons", "petits") read in English,
// as the sections and the regional tables show them.
TEST(HalvernLabels, TheMalariaFormsLinesReadInEnglishThroughout) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"VURU_2026_4.14.TDR positifs (Plasmodium falciparum seulement)", "Positive RDTs (Plasmodium falciparum only)"},
        {"VURU_2026_4.16.TDR positifs (Plasmodium d'autres espèces seulement)",
         "Positive RDTs (other Plasmodium species only)"},
        {"VURU_4.2.Nombre de microscopie positives (Plasmodium falciparum)", "Positive microscopy (Plasmodium falciparum)"},
        {"VURU_4.3.Nombre de microscopie positives (Plasmodium vivax)", "Positive microscopy (Plasmodium vivax)"},
        {"VURU_4.4.Nombre de microscopie positives (Plasmodium malariae)", "Positive microscopy (Plasmodium malariae)"},
        {"VURU_4.5.Nombre de microscopie positives (Plasmodium ovale)", "Positive microscopy (Plasmodium ovale)"},
        {"VURU_4.6.Nombre de microscopie positives - infections multiples", "Positive microscopy (multiple infections)"},
        {"VURU_7.4_1.ASAQ 25/67,5 mg (nourrissons)", "ASAQ 25/67.5 mg (infants)"},
        {"VURU_7.4_2.ASAQ 50/135 mg (petits enfants)", "ASAQ 50/135 mg (young children)"},
    };
    for (const auto& [element, english] : cases) {
        EXPECT_EQ(corvane::legacy::halvern::report::disp(element, labels::UNCUT), english) << element;
        EXPECT_TRUE(labels::reads_english(english)) << english;
    }
    // The words the rules used to leave in them mark a name as French.
    for (const char* mixed : {"Positive RDTs (Plasmodium falciparum seulement)", "Microscopie positive (Plasmodium vivax)",
                              "ASAQ 25/67,5 mg (nourrissons)", "ASAQ 50/135 mg (petits children)"})
        EXPECT_FALSE(labels::reads_english(mixed)) << mixed;
}

TEST(HalvernLabels, CuratedNamesWholeWhateverTheWidth) {
    EXPECT_EQ(labels::en("SRAS"), "SARI (severe acute respiratory infection)");
    EXPECT_EQ(length_u32(labels::en("SRAS")), 41u);
    EXPECT_EQ(labels::en("SRAS", 5), "SARI (severe acute respiratory infection)");
    EXPECT_EQ(labels::en("Paludisme", 1), "Malaria");
    EXPECT_EQ(labels::en("Rougeole"), "Measles");
    EXPECT_EQ(labels::en("Nombre total de femmes enceintes reçues en CPN au cours du mois"),
              "Pregnant women received at ANC");
    EXPECT_EQ(labels::en("Population_15-19 ans Féminin"), "Adolescent girls 15-19");
    EXPECT_EQ(labels::en("Subventions et subsides de l\u2019état (BIP/BF/CSU)"), "State subsidies (BIP/BF/UHC)");
    EXPECT_EQ(labels::en("Autres dépenses (dons, legs, \u2026)"), "Other expenses");
    EXPECT_EQ(labels::en("Maladies de l'œsophage, de l'estomac et du duodenum"), "Gastro-duodenal diseases");
    EXPECT_EQ(labels::en("Maladies de l'oesophage, de l'estomac et du duodenum"), "Gastro-duodenal diseases");
    EXPECT_EQ(labels::en("Tetanos Neonatal"), "Neonatal tetanus");
}

// The names the sample's sections and regional tables show, whole and in
// English; a counting phrase before a curated name leaves that name.
TEST(HalvernLabels, ElementsAndCategoriesOfTheSections) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Nombre de personnes nouvellement testées positives", "Persons newly tested positive"},
        {"Nombre total de consultations pour maladie (toutes causes)", "Consultations for illness (all causes)"},
        {"Personnes couvertes par les MILDA", "Persons covered by LLINs"},
        {"Ibuprofene 400 mg comprimé", "Ibuprofen 400 mg tablet"},
        {"Consultation Prénatale (CPN1)", "Antenatal visit (ANC1)"},
        {"DIU au cuivre", "Copper IUD"},
        {"Méthode de contraception DIU au cuivre", "Copper IUD"},
        {"Nombre de Mort-nés enregistrés dans la formation sanitaire, frais", "Fresh stillbirths in the facility"},
        {"Nombre de déclarations de naissances transmises", "Birth declarations transmitted"},
    };
    for (const auto& [french, english] : cases) {
        EXPECT_EQ(labels::en(french, 10), english) << french;
        EXPECT_TRUE(labels::reads_english(english)) << english;
    }
    EXPECT_EQ(labels::category_en("PALU_Femmes enceintes"), "pregnant women");
    EXPECT_EQ(labels::category_en("Quantité consommée"), "quantity used");
    EXPECT_EQ(labels::category_en("Tranche inconnue"), "Tranche inconnue");
    for (const auto* table : {&labels::ELEMENTS_EN, &labels::CATEGORIES_EN})
        for (const auto& [french, english] : *table) {
            EXPECT_EQ(corvane::base::normalize_nfc(french), french);
            EXPECT_TRUE(labels::reads_english(english)) << english;
            EXPECT_EQ(english.find("\u2026"), std::string::npos) << english;
        }
}

TEST(HalvernLabels, TablesAsStored) {
    EXPECT_EQ(labels::INDICATORS_EN.size(), 6u);
    EXPECT_EQ(labels::POP_BANDS_EN.size(), 14u);
    EXPECT_EQ(labels::STAFF_EN.size(), 12u);
    EXPECT_EQ(labels::DISEASES_EN.size(), 25u);
    EXPECT_EQ(labels::FINANCE_EN.size(), 32u);
    EXPECT_EQ(labels::CAUSES_EN.size(), 20u);
    EXPECT_EQ(labels::FINANCE_EN.begin()->first, "Solde mois précédent");
    EXPECT_EQ((labels::FINANCE_EN.end() - 1)->second, "Bonuses & incentives");
    for (const auto& [french, english] : labels::POP_BANDS_EN) EXPECT_EQ(french.rfind("Population_", 0), 0u);
    std::set<std::string> finance_names;
    for (const auto& [french, english] : labels::FINANCE_EN) finance_names.insert(english);
    EXPECT_EQ(finance_names.size(), 32u);
    for (const auto* table : {&labels::INDICATORS_EN, &labels::POP_BANDS_EN, &labels::STAFF_EN, &labels::DISEASES_EN,
                              &labels::FINANCE_EN, &labels::CAUSES_EN})
        for (const auto& [french, english] : *table) EXPECT_EQ(corvane::base::normalize_nfc(french), french);
}

TEST(HalvernLabels, CutAtTheWidth) {
    // Cleaned names of 60 and 61 characters: the first stays whole.
    const std::string sixty(60, 'x');
    const std::string sixty_one = "Y" + std::string(60, 'x');
    EXPECT_EQ(labels::en("Nombre de " + sixty), "X" + std::string(59, 'x'));
    const std::string cut = labels::en(sixty_one);
    EXPECT_EQ(length_u32(cut), 60u);
    EXPECT_EQ(cut, "Y" + std::string(58, 'x') + "\u2026");
    EXPECT_EQ(labels::en("Nombre de femmes enceintes", 10), "Pregnant \u2026");
    EXPECT_EQ(labels::en("Nombre de femmes enceintes", 14), "Pregnant women");
    EXPECT_EQ(labels::en("Nombre de femmes enceintes", 1), "\u2026");
    // Counted in code points, not bytes.
    EXPECT_EQ(labels::en("åååååå", 4), "Ååå\u2026");
    EXPECT_EQ(labels::en("åååå", 4), "Åååå");
}

// Every line of the shipped element catalogue, as an English report names
// it in a sentence or a table head, reads in English: none comes back as
// its French DHIS2 name, and none keeps a French drug name.
TEST(HalvernLabels, EveryCatalogueLineReadsInEnglish) {
    namespace halvern = corvane::legacy::halvern;
    halvern::i18n::set_lang("en");
    const auto catalogue =
        corvane::base::read_json(corvane::testing::source_dir() / "metadata" / "all_dataelements.json");
    std::vector<std::string> french;
    for (const auto& element : catalogue) {
        const std::string name = element.at("name").get<std::string>();
        const std::string shown = halvern::regional_report::column_name({name, "default"}, labels::UNCUT);
        if (!labels::reads_english(shown)) french.push_back(name + " -> " + shown);
    }
    EXPECT_TRUE(french.empty()) << french.size() << " French names, the first: "
                                << (french.empty() ? "" : french.front());
    for (const std::string& line : french) ADD_FAILURE() << line;
    // Drug names spelled the French way read as English names.
    for (const auto& [drug, english] : std::vector<std::pair<std::string, std::string>>{
             {"Ocytocine", "Oxytocin"}, {"Amoxicilline", "Amoxicillin"}, {"SRO-Zinc", "ORS-Zinc"}, {"TDR", "RDT"}})
        EXPECT_EQ(halvern::report::disp(drug), english);
}

// Every category option combination of the shipped metadata, as an English
// report names it beside its line ("HPV [stock at the start of the
// month]") in a note, a table head or a regional column, reads in English;
// a French report keeps the DHIS2 name.
TEST(HalvernLabels, EveryCategoryComboReadsInEnglish) {
    namespace halvern = corvane::legacy::halvern;
    const auto bundle = corvane::base::read_json(corvane::testing::source_dir() / "metadata" / "meta_bundle.json");
    // Names that are English as DHIS2 writes them.
    const std::set<std::string> english_already = {"default", "Mobile"};
    std::vector<std::string> french;
    std::size_t combos = 0;
    halvern::i18n::set_lang("en");
    for (const auto& combo : bundle.at("categoryOptionCombos")) {
        const std::string name = combo.at("name").get<std::string>();
        ++combos;
        if (name == "default") continue;
        const std::string shown = halvern::report::shown_category(name);
        const std::string column = halvern::regional_report::column_name({"RMA2026_7.3_2.HPV", name}, labels::UNCUT);
        if (!labels::reads_english(shown) || !labels::reads_english(column) ||
            (labels::category_en(name) == name && !english_already.contains(name)))
            french.push_back(name + " -> " + shown + " / " + column);
    }
    EXPECT_EQ(combos, 41u);
    for (const std::string& line : french) ADD_FAILURE() << line;
    EXPECT_EQ(halvern::report::shown_category("Stock au début du mois"), "stock at the start of the month");
    halvern::i18n::set_lang("fr");
    EXPECT_EQ(halvern::report::shown_category("Stock au début du mois"), "Stock au début du mois");
    halvern::i18n::set_lang("en");
}

TEST(HalvernLabels, ACauseWithAnEnglishNameReadsWithItsAccentsInFrench) {
    // The causes the English table names have a French name written in
    // full; any other cause stays as DHIS2 names it.
    const std::pair<std::string, std::string> cases[] = {
        {"Maladies diarrheiques", "Maladies diarrhéiques"},
        {"Diabete", "Diabète"},
        {"Fievre typhoide", "Fièvre typhoïde"},
        {"Affections aigues des voies respiratoires inferieures", "Affections aiguës des voies respiratoires inférieures"},
        {"Maladies de l'oesophage, de l'estomac et du duodenum", "Maladies de l'œsophage, de l'estomac et du duodénum"},
        {"Paludisme", "Paludisme"},
        {"Dermatoses | mycoses", "Dermatoses | mycoses"},
    };
    for (const auto& [dhis2, french] : cases) EXPECT_EQ(labels::cause_fr(dhis2), french) << dhis2;
    // Every cause of the English table reads in French without a letter
    // DHIS2 left unaccented where French writes one.
    for (const auto& [cause, english] : labels::CAUSES_EN) {
        const std::string french = labels::cause_fr(cause);
        for (const char* bare : {"aigues", "superieures", "inferieures", "duodenum", "Lesions", "immunodeficience",
                                 "Diabete", "Anemies", "Brulures", "diarrheiques", "Fievre", "typhoide", "Meningite"})
            EXPECT_EQ(french.find(bare), std::string::npos) << cause;
    }
}
