/*
 * Pins how French form names are resolved to the keys of one ordered catalogue, and how labels and
 * short codes are read from keys and names. The first test feeds whole names through match_line
 * and match_id, including near misses that differ by a prefix, a suffix or an accent. The second
 * holds the catalogue and the tables beside it to fixed sizes, positions and key ids, so a line
 * added, dropped or moved shows up here. The last covers the choice of language and the cutting of
 * codes.
 */
#include <gtest/gtest.h>

#include <set>

#include "products/malaria/lines.hpp"

namespace lines = corvane::products::malaria::lines;

namespace {

struct NameCase {
    const char* name;
    const char* key;  // "" for no line
};

TEST(MalariaLines, NamesFindTheirLine) {
    const NameCase cases[] = {
        // The NOT_MONTHLY families belong to no line, in any case; the same
        // words later in a name do not exclude it.
        {"VURU_Supervision paludisme simple avec test positif", ""},
        {"vuru_mrdqa paludisme simple avec test positif", ""},
        {"VURU_EUV total de TDR réalisés", ""},
        {"VURU_LABO total d'examens de microscopie réalisés", ""},
        {"CM HNQIS paludisme simple clinique", ""},
        {"pbf_paludisme simple clinique", ""},
        {"VURU_3.1 paludisme simple avec test positif (VURU_Supervision)", "simple_confirmed"},
        // ANC1 and its exclusions.
        {"Nombre de femmes enceintes enregistrees en CPN1 (1er contact) au cours du mois", "anc1"},
        {"Ptme_Nombre de femmes enceintes enregistrees en CPN1 (1er contact) au cours du mois", ""},
        {"Nombre de femmes enceintes enregistrees en CPN1 (1er contact) syphilis", ""},
        {"Nombre de femmes enceintes enregistrees en CPN1 (1er contact) stratégie avancée", ""},
        {"Nombre total de consultations pour maladie (toutes causes confondues)", "consultations_vuru"},
        {"Nombre total de femmes enceintes reçues en CPN au cours du mois", "anc_visits"},
        // Accented capitals fold with their letters.
        {"NOMBRE DE CONSULTATION PRÉNATALE (CPN1)", "anc1_vuru"},
        // Trailing blanks before an anchored end.
        {"RMA2026_2.1_1.Nombre total de consultations   ", "consultations_rma"},
        {"RMA2026_2.1_1.Nombre total de consultations externes", ""},
        {"VURU_2.1 Nombre de cas suspects de paludisme (simple ou grave)", "suspects_combined"},
        {"VURU_2.1 Nombre de cas suspects de paludisme (simple ou grave) vus", ""},
        // deaths_all never takes an RMA name.
        {"RMA2026_x Nombre de personnes décédées pour maladie (toutes causes)", ""},
        {"rma2026_x Nombre de personnes décédées pour maladie (toutes causes)", ""},
        {"VURU_5.1 Nombre de personnes décédées pour maladie (toutes causes)", "deaths_all"},
        // The exclude's dot takes any character.
        {"Cas de suspicion de paludisme grave hospitalisés", "severe_suspect"},
        {"Cas de suspicion de paludisme grave n'ayant pas été hospitalisés", ""},
        {"Cas de suspicion de paludisme grave n’ayant pas été hospitalisés", ""},
        // Stock lines are tried first.
        {"VURU_7.4_1.ASAQ 25/67.5 - cas simples confirmés et traités par ASAQ (ASAQ)", "stk_asaq25"},
        {"VURU_4.2 Cas simples confirmés et traités par ASAQ (ASAQ)", "act_asaq"},
        {"", ""},
    };
    // match_line gives a null pointer when no line fits; it is turned into an empty string here,
    // so names with and without a line go through the same comparison.
    for (const auto& c : cases) {
        const auto* line = lines::match_line(c.name);
        EXPECT_EQ(line ? line->key : std::string(), c.key) << c.name;
        // match_id has to agree with match_line on whether there is a line: a negative id goes
        // with an empty key. Which id it gives is not compared.
        EXPECT_EQ(lines::match_id(c.name) < 0, std::string(c.key).empty()) << c.name;
    }
}

TEST(MalariaLines, TablesHaveTheirShape) {
    EXPECT_EQ(lines::CATALOGUE().size(), 71u);
    // A set drops repeats, so 71 distinct keys out of 71 lines means no key is used twice.
    std::set<std::string> keys;
    for (const auto& l : lines::CATALOGUE()) keys.insert(l.key);
    EXPECT_EQ(keys.size(), 71u);
    // Position matters as well as content: the stock lines have to come before broader ones, as
    // the ASAQ names in the test above need. Index 15 is the sixteenth line.
    EXPECT_EQ(lines::CATALOGUE().front().key, "stk_asaq25");
    EXPECT_EQ(lines::CATALOGUE()[15].key, "tpi1");
    EXPECT_EQ(lines::CASE_KEYS().size(), 25u);
    EXPECT_EQ(lines::CASE_KEYS().back(), "simple_confirmed");
    // ASSERT stops the test on a wrong size, before back() is called on a table that might be
    // empty.
    ASSERT_EQ(lines::LOGISTICS_COLUMNS().size(), 15u);
    EXPECT_EQ(lines::LOGISTICS_COLUMNS().back().label_en, "MILDA (pregnant women and infants)");
    EXPECT_EQ(lines::LOGISTICS_COLUMNS().back().label_fr, "MILDA (femmes enceintes et nourrissons)");
    EXPECT_EQ(lines::LOGISTICS_COLUMNS().back().key, "stk_milda");
    EXPECT_EQ(lines::CLINICAL_COLUMNS().size(), 14u);
    // The named constant and the id looked up by text must stay the same number, and key_name must
    // undo key_id.
    EXPECT_EQ(lines::key_id("consultations"), lines::CONSULTATIONS);
    EXPECT_EQ(lines::key_name(lines::key_id("anc_visits")), "anc_visits");
    // An unknown key is answered in two ways: key_id returns -1, which the caller has to test for,
    // while BY_KEY throws.
    EXPECT_EQ(lines::key_id("nothing"), -1);
    EXPECT_THROW(lines::BY_KEY("nothing"), std::out_of_range);
}

TEST(MalariaLines, LabelsAndShortCodes) {
    // French is chosen for "fr" and "fr_FR"; upper-case "FR" and an empty language both fall to
    // English.
    EXPECT_EQ(lines::label("tpi1", "fr"), "TPI1");
    EXPECT_EQ(lines::label("tpi1", "fr_FR"), "TPI1");
    EXPECT_EQ(lines::label("tpi1", "en"), "IPTp1");
    EXPECT_EQ(lines::label("tpi1", "FR"), "IPTp1");
    EXPECT_EQ(lines::label("tpi1", ""), "IPTp1");
    EXPECT_THROW(lines::label("nothing", "en"), std::out_of_range);

    // The code ends before the dot that follows its last number: "VURU_7.4_1.ASAQ 25/67.5" gives
    // "VURU_7.4_1", whatever dots come later. A name without that shape, such as "ABC.123", comes
    // back whole.
    const std::pair<const char*, const char*> codes[] = {
        {"RMA2026_2.1_1.Nombre total de consultations", "RMA2026_2.1_1"},
        {"VURU_7.4_1.ASAQ 25/67.5", "VURU_7.4_1"},
        {"VURU_7.4_1. Élément", "VURU_7.4_1"},
        {"CODE 7.4_1 sans point final", "CODE 7.4_1 sans point final"},
        {"ABC.123", "ABC.123"},
    };
    for (const auto& [name, code] : codes) EXPECT_EQ(lines::short_code(name), code) << name;
}

}  // namespace
