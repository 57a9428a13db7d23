// The shipped RH definitions against the shipped element catalogue: every
// review variable reads exactly its register lines, and the self-test's
// element ids stand in the catalogue under names its variables read.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "base/files.hpp"
#include "core/indicators/registry.hpp"
#include "products/rh/variables.hpp"
#include "support/support.hpp"

namespace registry = corvane::core::indicators::registry;
namespace variables = corvane::products::rh::variables;
using variables::Json;

namespace {

// Reads the catalogue from the source tree and keeps id and name as pairs in file order. Both
// fields go through at(), so an entry lacking one throws and the test fails instead of passing
// over it.
std::vector<std::pair<std::string, std::string>> shipped_elements() {
    auto text = corvane::base::read_file(corvane::testing::source_dir() / "metadata" / "all_dataelements.json");
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : Json::parse(text)) out.emplace_back(e.at("id"), e.at("name"));
    return out;
}

}  // namespace

TEST(RhCatalogue, EveryVariableReadsOnlyItsLines) {
    // Reset comes before programme() and load(), so the result does not hang on definitions an
    // earlier test of the same process used.
    registry::reset();
    const auto& rh = registry::programme("rh");
    const auto rules = variables::load("rh", Json::object());
    const auto elements = shipped_elements();
    // The lines of each key: ids matched.
    std::map<std::string, std::set<std::string>> matched;
    // Runs each indicator against each element name. An entry in matched appears on the first hit,
    // so a key without an entry means its pattern found nothing; the count() below relies on that.
    for (const auto& [key, ind] : rh.indicators) {
        for (const auto& [id, name] : elements) {
            if (ind.matches(name)) matched[key].insert(id);
        }
    }
    // Decoys and other programmes' copies are read by no RH variable.
    std::set<std::string> read_by_variables;
    for (const auto& [name, var] : rules.variables()) {
        // Fallback lines are held to the same rule as parts: one key, one element.
        for (const auto* keys : {&var.parts, &var.fallback}) {
            for (const auto& key : *keys) {
                // Asserted before matched[key] is used below, because operator[] would insert an
                // empty set for an unknown key and blur "finds nothing" with a wrong count.
                ASSERT_TRUE(matched.count(key)) << name << " reads '" << key << "', which finds no element";
                // The sets hold ids, so two elements that share a name still count as two and fail
                // here.
                EXPECT_EQ(matched[key].size(), 1u) << name << " reads '" << key << "', which matches several elements";
                read_by_variables.insert(matched[key].begin(), matched[key].end());
            }
        }
    }
    for (const auto& [id, name] : elements) {
        // A decoy is told by its name alone: one of three prefixes at the start, or "(delete)"
        // anywhere in it.
        bool decoy = name.starts_with("PBF_") || name.starts_with("CRVS_") || name.starts_with("CPN_") ||
                     name.find("(delete)") != std::string::npos;
        if (decoy) {
            EXPECT_FALSE(read_by_variables.count(id)) << name;
        }
    }
    // These totals pin the shipped definitions. Adding or dropping a required variable, a method
    // or a LARC entry must be matched here.
    EXPECT_EQ(rules.required().size(), 16u);
    // With an empty configuration, methods() is as long as fp_methods(), so no further method
    // comes in.
    EXPECT_EQ(rules.methods().size(), 0u + rules.fp_methods().size());
    EXPECT_EQ(rules.fp_methods().size(), 15u);
    EXPECT_EQ(rules.larc().size(), 5u);
    // Death lines await the District Medical Officer's confirmation.
    EXPECT_EQ(rules.variables().at("MAT_DEATHS_HF").status(), variables::NOT_CONFIRMED);
    // The same variable turns from NOT_CONFIRMED to MAPPED in the rules that with_confirmed()
    // returns.
    EXPECT_EQ(rules.with_confirmed().variables().at("MAT_DEATHS_HF").status(), variables::MAPPED);
}

TEST(RhCatalogue, SelfTestElementsFeedTheirVariables) {
    registry::reset();
    const auto& rh = registry::programme("rh");
    const auto rules = variables::load("rh", Json::object());
    // Pairs rather than a map by variable, since two elements may feed one variable:
    // NEONATAL_DEATHS_EARLY and PERINATAL_DEATHS_REVIEWED each stand here twice.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"CD9kaxYlBJz", "ANC1"}, {"vjcW5oMGXtK", "ANC4"}, {"Cf16e6FmTzX", "IPT1"}, {"drO822KakJ6", "IPT2"},
        {"jV7zlrz8kgy", "IPT3"}, {"hx3bltFK9C8", "IPT4_PLUS"}, {"n94w97WVd2I", "LLIN_DISTRIBUTED"},
        {"hFnN33b2Wyf", "DELIVERIES_HF"}, {"az35HR0MXOp", "DELIVERIES_COMMUNITY"}, {"TmW2kSjLMu6", "AMTSL"},
        {"YDRal6qwUuc", "CAESAREAN"}, {"k7cnGwlT8NR", "OBST_COMPLICATIONS"}, {"umCCxOO2kh3", "EBF_COUNSEL_48H"},
        {"JGkKI3vSxgH", "PNC_6_10_DAYS"}, {"UwwG4dNKUlm", "PNC_6_WEEKS"}, {"A264uv5KKmR", "FP_VISITS"},
        {"oEctveYy7uv", "FP_COUNSELLED"}, {"paVqAETXSmk", "FP_NEW_ACCEPTORS"}, {"Epa0CKKgSTM", "FP_PROGESTIN_PILL"},
        {"NSm2YjVmJ28", "FP_ESTRO_PROGESTIN_PILL"}, {"TNlYAKuCnBS", "FP_MORNING_AFTER"},
        {"J9u4kdRQ9rR", "FP_IM_INJECTION"}, {"FKI6lJqlch9", "FP_SC_INJECTION"}, {"JfYBkthMANI", "FP_IMPLANT_IMPLANON"},
        {"L6sElDIypO2", "FP_IMPLANT_JADELLE"}, {"akpvIESEONi", "FP_IMPLANT_LEVOPLAN"}, {"mfgYQwsukg1", "FP_IUD_COPPER"},
        {"NEpVPPDcc5q", "FP_IUD_HORMONAL"}, {"SqYyALXHuul", "FP_TUBAL_LIGATION"}, {"f4QNo5va6SC", "FP_VASECTOMY"},
        {"REwyqucXJqV", "FP_MALE_CONDOM"}, {"EgNfwW32WoX", "FP_FEMALE_CONDOM"}, {"Jym4Za6UXWR", "FP_NATURAL_METHOD"},
        {"Or0dTqyc6px", "LIVE_BIRTHS"}, {"vTMvb9wXvae", "STILLBIRTH_FRESH"}, {"nfmvjUaNIIl", "STILLBIRTH_MACERATED"},
        {"jj6uK32WUTD", "MAT_DEATHS_HF"}, {"HzA3ivRh1SJ", "MAT_DEATHS_COMMUNITY"}, {"ToQMe8ZyrGZ", "MAT_DEATHS_REVIEWED"},
        {"Tc7OmW907XJ", "NEONATAL_DEATHS_EARLY"}, {"DcZd7EtUD6X", "NEONATAL_DEATHS_EARLY"},
        {"fZZo6aggDT3", "NEONATAL_DEATHS_LATE"}, {"vUv01sazKMC", "PERINATAL_DEATHS_REVIEWED"},
        {"IEQEzKcJjaT", "PERINATAL_DEATHS_REVIEWED"}, {"bLPIkQ8tYKS", "MAT_DEATHS_NOTIFIED"},
        {"kTGN0aw2Z0C", "PERINATAL_DEATHS_NOTIFIED"}};
    // Guards the table itself: a row lost in an edit would otherwise just shrink the check without
    // a failure.
    ASSERT_EQ(table.size(), 46u);
    std::map<std::string, std::string> names;
    for (const auto& [id, name] : shipped_elements()) names[id] = name;
    for (const auto& [id, variable] : table) {
        // Checked first because names[id] below would insert an empty name for an unknown id, and
        // the failure would then point at the pattern instead of the catalogue.
        ASSERT_TRUE(names.count(id)) << id << " is not in the shipped catalogue";
        const auto& var = rules.variables().at(variable);
        bool fed = false;
        // One matching part is enough, as a variable may sum several lines. Fallbacks are left
        // out: an element that matches just a fallback fails the test.
        for (const auto& key : var.parts) fed = fed || rh.get(key)->matches(names[id]);
        EXPECT_TRUE(fed) << id << " (" << names[id] << ") feeds no part of " << variable;
    }
}
