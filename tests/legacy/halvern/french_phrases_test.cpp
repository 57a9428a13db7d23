// The French district and regional reports read as French: every line of
// the reports built on the hand-made trees is held against a table of the
// English words, English number forms and broken French that the sentence
// templates must never give (a missed elision, "de les", a plural after a
// count of one).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/regex.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "legacy/halvern/read/rates.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/regional/regional_report.hpp"
#include "legacy/halvern/report.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"

namespace fs = std::filesystem;
namespace halvern = corvane::legacy::halvern;
namespace i18n = corvane::legacy::halvern::i18n;
namespace t = corvane::testing;
using corvane::base::Regex;

namespace {

struct Phrase {
    const char* pattern;  // found anywhere in a line
    const char* why;
};

// The vowels are those the elision rule reads; a mute h by the words the
// report opens with one.
const Phrase PHRASES[] = {
    {"\\b[Dd]e \\**[aeiouAEIOUàâéèêëîïôûùÀÂÉÈÊÎÔÛ]", "\"de\" before a vowel: d'"},
    {"\\b[Dd]e \\**(hospitalis|hypert|hépat|hémorr|hôpit)", "\"de\" before a mute h: d'"},
    {"\\bque \\**[aeiouAEIOUàâéèêëîïôûùÀÂÉÈÊÎÔÛ]", "\"que\" before a vowel: qu'"},
    {"\\bde (les|le)\\b", "\"de les\" / \"de le\": des / du"},
    {"\\bà (les|le)\\b", "\"à les\" / \"à le\": aux / au"},
    {"(^|[^0-9\\x{00A0}])\\**1\\** (n'ont|formations|rapports|patients|femmes|enfants)\\b",
     "a plural after a count of one"},
    {"(^|[^≥0-9])[0-9]+%", "an English percentage (French: 48 %)"},
    {"\\b[0-9]{1,3},[0-9]{3}\\b", "an English thousands comma"},
    {"\\b[0-9]+\\.[0-9]+ ?%", "an English decimal point"},
    {"\\b(the|of|and|with|during|followed by|while|campaign|target|coverage|facilities)\\b", "an English word"},
    {"LLIN|NTD MDA|Health Centre|Closed since", "an English label of the system"},
    {"\\bQ[1-4][ /]20[0-9]{2}\\b", "an English quarter (French: T1 2026)"},
    {"district_profiles|geography_fr|borders_fr", "a settings file or key on the page"},
    {"(\\bde |\\bd'|\\()\\**(Jan|Fév|Mar|Avr|Mai|Juin|Juil|Aoû|Sep|Oct|Nov|Déc) 20[0-9]{2}\\b",
     "a month by its axis label in a sentence (French: mars 2026)"},
};

// Every line of `lines` that a phrase of the table finds, with the reason.
std::vector<std::string> faults(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const Phrase& phrase : PHRASES) {
        const Regex rx(phrase.pattern);
        for (const std::string& line : lines)
            if (rx.contains(line)) out.push_back(std::string(phrase.why) + ": " + line);
    }
    return out;
}

// The district report's hand-made tree; a profile of three facilities of
// which one stays silent in the first quarter.
class HalvernFrenchDistrict : public ::testing::Test {
protected:
    HalvernFrenchDistrict() {
        fs::copy(t::halvern::fixtures() / "report" / "tree", tree.root(), fs::copy_options::recursive);
        halvern::rates::forget();
        t::halvern::write_bytes(profile(), R"({"District Dunor": {"facilities": {
            "CSI Alpha": {"health_area": "Alpha", "status": "Public", "category": "Integrated Health Centre"},
            "CSI Beta": {"health_area": "Beta", "status": "Confessional", "category": "Health Centre"},
            "CS Ebré": {"health_area": "Alpha", "status": "Private", "category": "Private Clinic",
                       "remark": "Relocated 2025-09"}},
          "health_areas": ["Alpha", "Beta"]}})");
    }
    ~HalvernFrenchDistrict() override {
        halvern::rates::forget();
        i18n::set_lang("en");
    }

    fs::path profile() const { return tree.home() / "profiles_one_silent.json"; }

    std::vector<std::string> build(const std::string& period, std::optional<std::string> prev) {
        std::ostringstream out;
        halvern::report::Options options;
        options.profile_file = profile();
        halvern::report::main("District_Dunor", period, prev, "fr", out, options);
        return t::halvern::file_lines(tree.root() / "reports" / ("District_Dunor_" + period + "_fr.md"));
    }

    t::halvern::ScratchTree tree;
};

class HalvernFrenchRegion : public t::maternal::MaternalTree {
protected:
    void SetUp() override {
        fs::copy(t::halvern::fixtures() / "region" / "tree", root(), fs::copy_options::recursive);
    }
};

}  // namespace

TEST_F(HalvernFrenchDistrict, ReportsHoldNoEnglishOrBrokenFrench) {
    for (const auto& [period, prev] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"2026Q1", "2025Q4"}, {"202608", std::nullopt}, {"2025", std::nullopt}}) {
        SCOPED_TRACE(period);
        const std::vector<std::string> lines = build(period, prev);
        ASSERT_GT(lines.size(), 100u);
        EXPECT_EQ(faults(lines), std::vector<std::string>{});
    }
    // The one silent facility is named in the singular.
    const std::vector<std::string> quarter = build("2026Q1", "2025Q4");
    EXPECT_TRUE(std::any_of(quarter.begin(), quarter.end(), [](const std::string& line) {
        return line.find("**1 n'a transmis aucune donnée durant T1 2026** : CS Ebré. Son statut devrait") !=
               std::string::npos;
    }));
}

TEST_F(HalvernFrenchRegion, ReportsHoldNoEnglishOrBrokenFrench) {
    for (const auto& [period, prev] : std::vector<std::pair<std::string, std::optional<std::string_view>>>{
             {"2026Q1", "2025Q4"}, {"2025", "2024"}}) {
        SCOPED_TRACE(period);
        std::ostringstream out;
        halvern::regional_report::main(period, prev, "fr", out);
        const std::vector<std::string> lines =
            t::halvern::file_lines(halvern::apppaths::data("reports") / ("REGION_" + period + "_fr.md"));
        ASSERT_GT(lines.size(), 100u);
        EXPECT_EQ(faults(lines), std::vector<std::string>{});
    }
}

TEST(HalvernFrenchPhrases, TheTableFindsWhatItIsFor) {
    // Each row finds its fault and leaves the mended French alone.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"La première cause de hospitalisations était", true},
        {"La première cause d'hospitalisations était", false},
        {"tandis que Upper Wendle enregistre le moins", true},
        {"tandis qu'**Accouchements assistés** n'atteint", false},
        {"en deçà de les 80 % recommandés", true},
        {"**1** rapports hebdomadaires", true},
        {"Vérifier le statut des 1 formations non rapportantes", true},
        {"Sur les 21 formations sanitaires", false},
        {"| CSI Alpha | {{R}}48% |", true},
        {"| CSI Alpha | {{R}}48\u00A0% | ≥95% |", false},
        {"Thornwick est en tête de la région (8,495)", true},
        {"LLIN (bed-net) mass distribution", true},
        {"Distribution de masse de MILDA", false},
    };
    for (const auto& [line, faulty] : cases) EXPECT_EQ(faults({line}).empty(), !faulty) << line;
}
