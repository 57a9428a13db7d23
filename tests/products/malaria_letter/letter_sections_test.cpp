// Sections 4 to 10 where a rule bites: tables of cases on small reviews.
#include <gtest/gtest.h>

#include <map>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "fixtures.hpp"
#include "letter_support.hpp"
#include "products/malaria/document.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace doc = corvane::products::malaria::document;
namespace fx = corvane::testing::malaria_fixtures;
namespace engine = corvane::products::malaria::engine;
using corvane::testing::ooxml::Xml;
using Lines = std::vector<std::string>;
using namespace corvane::testing::malaria_letter;

TEST(LetterCompleteness, GridCellsOnTheGradient) {
    English english;
    engine::Review r = fx::district_month();
    struct Case {
        double share;
        const char* text;
        const char* fill;
        const char* ink;
    } cases[] = {{0, "", "C0283A", "FFFFFF"},        {0.4, "40.0%", "D54E40", "FFFFFF"}, {0.45, "45.0%", "DF6144", "FFFFFF"},
                 {0.5, "50.0%", "EA7447", nullptr}, {0.8, "80.0%", "CCCA59", nullptr}, {0.95, "95.0%", "6DAE5B", "FFFFFF"},
                 {1, "100.0%", "4A9E5C", "FFFFFF"}};
    for (const auto& c : cases) {
        r.units[0].clinical = {c.share, 1.0, std::nullopt};
        doc::Letter l(r, "en");
        l.completeness_grid("clinical", {"t", ""}, "c");
        const auto& row = l.w.blocks.back()["rows"][0];  // Alpha
        ASSERT_EQ(row[0]["text"], "Alpha Health Centre");
        EXPECT_EQ(row[2]["text"], c.text) << c.share;
        EXPECT_EQ(row[2]["fill"], c.fill) << c.share;
        EXPECT_EQ(row[2]["ink"], c.ink ? doc::Block(c.ink) : doc::Block(nullptr)) << c.share;
        // The column whose line is not stored: a dash on grey.
        EXPECT_EQ(row[4]["text"], "\u2014");
        EXPECT_EQ(row[4]["fill"], "D9D9D9");
    }
}

// A district's row of the regional grids is its own letter's total row:
// the facilities that sent nothing count there with their missing reports
// and blank variables (Dunor: Delta silent, Epsilon empty; Mont Elvar: its
// Central Health Centre silent).
TEST(LetterCompleteness, RegionalDistrictRowIsTheDistrictLettersTotal) {
    English english;
    const engine::Review region = fx::region_quarter();
    struct Case {
        const char* district;
        const char* rate;    // reports received over reports expected
        const char* clinical, *logistics;  // the first variable's mean share
    } cases[] = {{"Dunor", "71.4%", "72.5%", "68.8%"}, {"Mont Elvar", "50.0%", "100.0%", "100.0%"}};
    for (const char* attr : {"clinical", "logistics"}) {
        doc::Letter regional(region, "en");
        regional.completeness_grid(attr, {"t", ""}, "c");
        const doc::Block regional_grid = regional.w.blocks.back();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(attr) + " " + c.district);
            engine::Review own = region;
            own.scope = c.district;
            std::erase_if(own.units, [&](const engine::UnitResult& u) { return u.district != c.district; });
            doc::Letter district(own, "en");
            district.completeness_grid(attr, {"t", ""}, "c");
            const doc::Block& total = district.w.blocks.back()["rows"].back();
            ASSERT_EQ(total[0]["text"], "Grand total");
            const doc::Block* row = nullptr;
            for (const auto& r : regional_grid["rows"])
                if (r[0]["text"] == c.district) row = &r;
            ASSERT_TRUE(row);
            EXPECT_EQ((*row)[1]["text"], c.rate);
            EXPECT_EQ((*row)[2]["text"], std::string_view(attr) == "clinical" ? c.clinical : c.logistics);
            ASSERT_EQ(row->size(), total.size());
            for (std::size_t k = 1; k < total.size(); ++k) {
                EXPECT_EQ((*row)[k]["text"], total[k]["text"]) << k;
                EXPECT_EQ((*row)[k]["fill"], total[k]["fill"]) << k;
            }
        }
    }
}

TEST(LetterCompleteness, DistrictTableCountsFacilitiesByTheirIds) {
    English english;
    const engine::Review r = fx::region_quarter();
    doc::Letter l(r, "en");
    // Two facilities of one name in one district count twice; one facility
    // with two rows of one kind counts once.
    engine::UnitResult a = r.units.front(), b = r.units.front();
    b.id = "other000001";
    engine::UnitResult m = r.units.back();
    std::vector<doc::Finding> rows{{{"x", "f"}, &a}, {{"x", "f"}, &a}, {{"x", "g"}, &b}, {{"y", "f"}, &m}};
    l.district_table("By district", rows, {"kind one", "kind one", "kind two", "kind one"});
    const doc::Block& t = *last_table(l);
    EXPECT_EQ(column(t, 0), (Lines{"Dunor", "Mont Elvar"}));
    EXPECT_EQ(column(t, 1), (Lines{"2", "1"}));
    EXPECT_EQ(column(t, 2), (Lines{"1 kind one; 1 kind two", "1 kind one"}));
    EXPECT_EQ(l.w.blocks.back()["kind"], "small");
}

TEST(LetterCoherence, FindingsOrderAndBoxes) {
    English english;
    engine::Review r = fx::district_month();
    // An ND finding sorts after a ratio of 120 and before one of 3.5.
    r.units[0].checks = fx::checks({{"c01", "incoherent", 1, 120}, {"c02", "nd", 0, 4}, {"c03t", "incoherent", 2, 7}});
    doc::Letter l(r, "en");
    std::vector<const engine::Check*> diagnosis;
    std::map<std::string, bool> stored;
    for (const auto& c : engine::CHECKS())
        if (c.group == "diagnosis") {
            diagnosis.push_back(&c);
            stored[c.key] = true;
        }
    l.findings("diagnosis", diagnosis, stored);
    const doc::Block& t = *last_table(l);
    EXPECT_EQ(column(t, 4), (Lines{"120.00", "ND", "3.50", "1.40", "\u2014"}));
    EXPECT_EQ(t["rows"][0][0]["fill"], "FBE3D3");
    EXPECT_EQ(t["rows"][4][0]["fill"], nullptr);  // Gamma's gap

    // No check of a group can run: one of the two boxes, nothing more.
    engine::Review none = fx::district_month();
    none.present.clear();
    doc::Letter empty(none, "en");
    empty.group("breakdown");
    const std::string box = empty.w.blocks.back()["text"];
    EXPECT_TRUE(box.starts_with("**Not in this extract.** Checks 09, 12, 14 ")) << box;
    EXPECT_EQ(empty.w.blocks.size(), 2u);

    // Only the breakdowns are stored (the 2026 form): the other box, in both
    // languages, and still no grid.
    engine::Review parts = fx::district_month();
    for (const auto& c : engine::CHECKS())
        if (c.group == "breakdown")
            for (const auto& key : c.a_keys) parts.present.erase(std::string(key));
    doc::Letter form(parts, "en");
    form.group("breakdown");
    const std::string form_box = form.w.blocks.back()["text"];
    EXPECT_TRUE(form_box.starts_with("**Not applicable on the 2026 form.** Checks 09, 12, 14 compare a total line"))
        << form_box;
    EXPECT_EQ(form.w.blocks.size(), 2u);
    doc::Letter form_fr(parts, "fr");
    form_fr.group("breakdown");
    const std::string fr_box = form_fr.w.blocks.back()["text"];
    EXPECT_TRUE(fr_box.starts_with("**Sans objet sur le formulaire 2026.** Les contr\u00F4les 09, 12, 14 ")) << fr_box;
}

TEST(LetterCoherence, CheckCellsOfAFacilityADistrictAndTheTotal) {
    English english;
    const engine::Review r = fx::district_month();
    doc::Letter l(r, "en");
    const engine::Check& ge = engine::BY_CHECK("c02");
    struct Case {
        std::vector<engine::CheckResult> results;
        bool total;
        Lines texts;
        Lines fills;
    } cases[] = {
        {{{"c02", "incoherent", 10.0, 12.0, {}}}, false, {"10", "12", "1.20", "100.0%"}, {"", "", "FFE699", "FF0000"}},
        {{{"c02", "ok", 12.0, 10.0, {}}}, false, {"12", "10", "0.83", "0.0%"}, {"", "", "A9D8A0", "4CAF50"}},
        {{{"c02", "nd", 0.0, 5.0, {}}}, false, {"0", "5", "ND", "100.0%"}, {"", "", "A50021", "FF0000"}},
        {{{"c02", "skip", 3.0, std::nullopt, {}}}, false, {"\u2014", "\u2014", "\u2014", "\u2014"}, {"", "", "D9D9D9", "D9D9D9"}},
        {{{"c02", "incoherent", 10.0, 12.0, {}}, {"c02", "ok", 50.0, 20.0, {}}}, false, {"60", "32", "0.53", "50.0%"},
         {"", "", "A9D8A0", "FF0000"}},
        {{}, true, {"\u2014", "\u2014", "\u2014", "\u2014"}, {"", "", "D9D9D9", "D9D9D9"}},
    };
    for (const auto& c : cases) {
        std::vector<const engine::CheckResult*> ptrs;
        for (const auto& x : c.results) ptrs.push_back(&x);
        const auto cells = l.check_cells(ge, ptrs, c.total);
        Lines texts, fills;
        for (const auto& cell : cells) {
            texts.push_back(cell.text);
            fills.push_back(cell.fill.value_or(""));
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(fills, c.fills);
    }
}

TEST(LetterClosing, SignalCutOffsPrioritiesAndTheActionPlan) {
    English english;
    engine::Review r = fx::district_month();
    // Severe share: 5 cases of which 3 severe is named, 4 all severe is not.
    r.units[0].values = {};
    for (auto [k, v] : {std::pair{"simple_rdt", 2.0}, {"severe_rdt", 3.0}}) r.units[0].values.set(k, v);
    r.units[1].values = {};
    r.units[1].values.set("severe_rdt", 4.0);
    doc::Letter l(r, "en");
    l.signals();
    const doc::Block& t = *last_table(l);
    const std::string detail = t["rows"][0][2]["text"];
    EXPECT_NE(detail.find("Half or more severe at Alpha HC."), std::string::npos) << detail;
    EXPECT_EQ(detail.find("Beta"), std::string::npos) << detail;

    // The action plan: four rows at least, seven at most, in their order.
    doc::Letter plan(r, "en");
    plan.next_steps();
    const doc::Block& p = *last_table(plan);
    EXPECT_EQ(p["rows"].size(), 7u);
    EXPECT_EQ(p["rows"][1][1]["text"], "Heads of the 1 non-reporting facilities");
    for (const auto& row : p["rows"]) EXPECT_EQ(row[2]["text"], "[date]");
    engine::Review calm = fx::district_month();
    for (auto& u : calm.units) {
        u.priority = "none";
        if (u.status == "silent") u.status = "reported";
    }
    calm.present = {};
    for (const auto& c : engine::CHECKS()) {
        calm.present.insert(c.a_keys.begin(), c.a_keys.end());
        calm.present.insert(c.b_keys.begin(), c.b_keys.end());
    }
    doc::Letter four(calm, "en");
    four.next_steps();
    EXPECT_EQ((*last_table(four))["rows"].size(), 4u);
}

// A programme share whose part cannot exceed its whole, added up over
// facilities of which one entered a part above its whole (or a part with no
// whole): a figure to validate, shaded as the facility's own finding is,
// red when the share itself is above 100%, the facility named with its
// figures and the share given without it; the free treatment's service
// question is not asked of a share to validate, above its whole or not. The coherence group's
// totals line marks the same sums.
TEST(LetterClosing, ASharePastItsWholeIsAFigureToValidate) {
    English english;
    struct Side {
        const char* status;
        double a, b;
    };
    struct Case {
        const char* name;
        const char* lang;
        const char* key;
        Side alpha, beta;  // Beta IHC holds the facility value of each case
        const char* value;
        bool shaded, red;
        std::vector<std::string> present, absent;
        const char* totals;  // in the coherence totals line
    };
    const Case cases[] = {
        {"free treatment above its whole", "en", "c17s", {"ok", 10, 8}, {"incoherent", 3, 6}, "108%", true, true,
         {"14 of 13. Logically impossible, a figure to validate: it includes the figures found incoherent in section 5 "
          "at Beta IHC (6 of 3). Without them, 8 of 10 (80%)."},
         {"Policy is free treatment"},
         "U5 simple confirmed \u2192 treated free 13 / 14 (1.08, to validate: it includes the incoherent figures at "
         "Beta IHC)"},
        {"free treatment within its whole, one facility above", "en", "c17s", {"ok", 20, 10}, {"incoherent", 3, 6},
         "70%", true, false,
         {"16 of 23. A figure to validate: it includes the figures found incoherent in section 5 at Beta IHC (6 of 3). "
          "Without them, 10 of 20 (50%)."},
         {"Logically impossible", "Policy is free treatment"},
         "U5 simple confirmed \u2192 treated free 23 / 16 (0.70, to validate: it includes the incoherent figures at "
         "Beta IHC)"},
        {"free treatment within its whole, one facility above, in French", "fr", "c17s", {"ok", 20, 10},
         {"incoherent", 3, 6}, "70\u202F%", true, false,
         {"16 sur 23. Chiffre \u00E0 valider : il comprend les chiffres jug\u00E9s incoh\u00E9rents en section 5 \u00E0 "
          "Beta IHC (6 sur 3). Sans eux, 10 sur 20 (50\u202F%)."},
         {"Logiquement impossible", "La politique est la gratuit\u00E9"},
         "Simples confirm\u00E9s < 5 ans \u2192 trait\u00E9s gratuitement 23 / 16 (0,70, \u00E0 valider"},
        {"free treatment, every facility within", "en", "c17s", {"ok", 20, 10}, {"ok", 6, 3}, "50%", false, false,
         {"13 of 26. Policy is free treatment"},
         {"to validate"},
         "U5 simple confirmed \u2192 treated free 26 / 13 (0.50)"},
        {"MILDA with no ANC1 at one facility", "en", "c16", {"ok", 10, 5}, {"nd", 0, 2}, "70%", true, false,
         {"7 of 10. A figure to validate: it includes the figures found incoherent in section 5 at Beta IHC (2 of 0). "
          "Without them, 5 of 10 (50%)."},
         {},
         "ANC1 attendees \u2192 MILDA issued 10 / 7 (0.70, to validate: it includes the incoherent figures at Beta IHC)"},
        {"SP doses above the visits", "fr", "c15", {"ok", 10, 8}, {"incoherent", 2, 9}, "142\u202F%", true, true,
         {"17 doses pour 12 visites. Logiquement impossible, chiffre \u00E0 valider : il comprend les chiffres "
          "jug\u00E9s incoh\u00E9rents en section 5 \u00E0 Beta IHC (9 sur 2). Sans eux, 8 sur 10 (80\u202F%)."},
         {},
         "Visites CPN \u2192 doses de SP 12 / 17 (1,42, \u00E0 valider : il comprend les chiffres incoh\u00E9rents "
         "\u00E0 Beta IHC)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Review r = fx::district_month();
        r.present.clear();
        for (const auto& check : engine::CHECKS()) {
            r.present.insert(check.a_keys.begin(), check.a_keys.end());
            r.present.insert(check.b_keys.begin(), check.b_keys.end());
        }
        r.units[0].checks = fx::checks({{c.key, c.alpha.status, c.alpha.a, c.alpha.b}});
        r.units[1].checks = fx::checks({{c.key, c.beta.status, c.beta.a, c.beta.b}});
        doc::Letter l(r, c.lang);
        l.signals();
        const doc::Block& t = *last_table(l);
        const engine::Check& check = engine::BY_CHECK(c.key);
        const std::string indicator = std::string(c.key) == "c17s" ? (std::string(c.lang) == "en"
                                                                          ? "Confirmed simple malaria in under-5s treated free"
                                                                          : "Paludisme simple confirm\u00E9 de moins de 5 ans "
                                                                            "trait\u00E9 gratuitement")
                                      : std::string(c.key) == "c16" ? "ANC1 women who received a MILDA"
                                                                    : "Doses de SP par visite CPN (TPI)";
        const doc::Block* row = nullptr;
        for (const auto& candidate : t["rows"])
            if (candidate[1]["text"] == indicator) row = &candidate;
        ASSERT_TRUE(row) << indicator;
        EXPECT_EQ((*row)[0]["text"], std::string(c.value));
        EXPECT_EQ((*row)[2]["fill"] == "FBE3D3", c.shaded);
        EXPECT_EQ((*row)[0]["ink"] == "C00000", c.red);
        const std::string detail = (*row)[2]["text"];
        for (const auto& text : c.present) EXPECT_NE(detail.find(text), std::string::npos) << text << "\n" << detail;
        for (const auto& text : c.absent) EXPECT_EQ(detail.find(text), std::string::npos) << text << "\n" << detail;
        // Every other row stands unshaded.
        for (const auto& other : t["rows"])
            if (&other != row) EXPECT_EQ(other[2]["fill"], nullptr) << std::string(other[1]["text"]);

        doc::Letter coherence(r, c.lang);
        std::vector<const engine::Check*> prevention;
        std::map<std::string, bool> stored;
        for (const auto& k : engine::CHECKS())
            if (k.group == "prevention") {
                prevention.push_back(&k);
                stored[k.key] = true;
            }
        coherence.findings("prevention", prevention, stored);
        const std::string line = coherence.w.blocks.back()["text"];
        EXPECT_NE(line.find(c.totals), std::string::npos) << check.key << "\n" << line;
    }
}

// Counts as words agree with them: one other stock line complete is
// singular in both languages; no clean facility is "none of", never "only
// 0 of"; one clean facility takes the French singular.
TEST(LetterCounts, OneAndNoneAgreeInBothLanguages) {
    English english;
    struct Others {
        std::size_t complete;
        const char* en;
        const char* fr;
    };
    for (const Others& c : {Others{1, "ASAQ 25/67.5 at 50%; 1 other complete", "ASAQ 25/67,5 \u00E0 50\u202F% ; 1 autre compl\u00E8te"},
                            Others{2, "ASAQ 25/67.5 at 50%; 2 others complete",
                                   "ASAQ 25/67,5 \u00E0 50\u202F% ; 2 autres compl\u00E8tes"}}) {
        SCOPED_TRACE(c.complete);
        engine::Review r = fx::district_month();
        r.logistics_stored = std::vector<bool>(c.complete + 1, true);
        for (auto& u : r.units)
            if (u.status == "reported") u.logistics = std::vector<std::optional<double>>(c.complete + 1, 1.0);
        r.units[2].logistics[0] = 0.5;
        for (const auto& [lang, text] : {std::pair{"en", c.en}, {"fr", c.fr}}) {
            doc::Letter l(r, lang);
            const auto rows = l.logistics_findings();
            const doc::Finding* gamma = nullptr;
            for (const auto& row : rows)
                if (row.unit == &r.units[2]) gamma = &row;
            ASSERT_TRUE(gamma) << lang;
            EXPECT_EQ(gamma->cells.at(1), text);
        }
    }
    // Blank lines past the four named: "1 more blank" is one line, singular
    // in French too.
    for (const Others& c : {Others{5, " and 1 more blank", " et 1 autre vide"},
                            Others{6, " and 2 more blank", " et 2 autres vides"}}) {
        SCOPED_TRACE(c.complete);
        engine::Review r = fx::district_month();
        r.clinical_stored = std::vector<bool>(c.complete + 1, true);
        for (auto& u : r.units)
            if (u.status == "reported") u.clinical.assign(c.complete + 1, 1.0);
        for (std::size_t i = 0; i < c.complete; ++i) r.units[2].clinical[i] = 0.0;
        for (const auto& [lang, text] : {std::pair{"en", c.en}, {"fr", c.fr}}) {
            doc::Letter l(r, lang);
            const auto rows = l.clinical_findings();
            const doc::Finding* gamma = nullptr;
            for (const auto& row : rows)
                if (row.unit == &r.units[2]) gamma = &row;
            ASSERT_TRUE(gamma) << lang;
            const std::string& finding = gamma->cells.at(1);
            ASSERT_GE(finding.size(), std::string(text).size()) << finding;
            EXPECT_EQ(finding.substr(finding.size() - std::string(text).size()), text) << finding;
        }
    }
    struct Lead {
        const char* name;
        int clean;  // 0: none, 1: Alpha alone; -1: Beta alone expected
        const char* en;
        const char* fr;
    };
    const Lead leads[] = {
        {"none clean", 0, "**None of the 6 facilities** submitted a complete and coherent malaria report for January 2026.",
         "**Aucune des 6 formations** n'a transmis de rapport du paludisme complet et coh\u00E9rent pour janvier 2026."},
        {"one clean", 1, "Only **1 of 6 facilities** submitted a complete and coherent malaria report for January 2026.",
         "Seulement **1 des 6 formations** a transmis un rapport du paludisme complet et coh\u00E9rent pour janvier 2026."},
        {"one expected, not clean", -1,
         "**The facility expected** did not submit a complete and coherent malaria report for January 2026.",
         "**La formation attendue** n'a pas transmis de rapport du paludisme complet et coh\u00E9rent pour janvier 2026."},
    };
    for (const Lead& c : leads) {
        SCOPED_TRACE(c.name);
        engine::Review r = fx::district_month();
        if (c.clean <= 0) r.units[0].logistics = {0.5, 1.0};
        if (c.clean < 0)
            for (std::size_t i = 0; i < r.units.size(); ++i)
                if (i != 1) r.units[i].expected = 0;
        for (const auto& [lang, text] : {std::pair{"en", c.en}, {"fr", c.fr}}) {
            doc::Letter l(r, lang);
            l.summary();
            std::string all;
            for (const auto& line : l.w.md) all += line + "\n";
            EXPECT_NE(all.find(text), std::string::npos) << lang << "\n" << all;
            EXPECT_EQ(all.find(" 0 of "), std::string::npos);
            EXPECT_EQ(all.find(" 0 des "), std::string::npos);
        }
    }
}

// A share of the key figures whose part cannot exceed its whole (suspects
// among the consultations, tested among the suspects, positives among the
// tests performed, malaria among the admissions), added up over
// facilities of which one entered a part above its whole (a whole of 0
// among them): the comment names the facility with its figures and gives
// the share without it, in red when the share itself is above 100%; with
// every facility within its whole, or its whole left blank, the shares
// stand bare.
TEST(LetterNumbers, AKeyShareOverFacilitiesPastTheirWholeIsAFigureToValidate) {
    English english;
    using Values = std::vector<std::pair<std::string, std::optional<double>>>;
    struct Case {
        const char* name;
        const char* lang;
        std::vector<std::pair<std::size_t, Values>> edits;  // unit position, lines set
        int row;                                            // the key figures' row
        std::string comment;                                // the whole comment cell
        bool red;
    };
    // Every facility within its whole: Zeta and Eta given consultations,
    // Beta's RDT positives within its tests and its malaria admissions
    // within its admissions.
    const std::vector<std::pair<std::size_t, Values>> within{
        {1, {{"simple_rdt", 8}, {"admissions", 5}}}, {5, {{"consultations", 10}}}, {6, {{"consultations", 4}}}};
    auto with = [&](std::vector<std::pair<std::size_t, Values>> more) {
        auto out = within;
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    const Case cases[] = {
        {"every facility within its whole", "en", within, 2,
         "80% testing rate (69 of 86, over the facilities that entered both lines; left out: Eta HC)", false},
        {"every facility within its whole, positivity", "en", within, 3, "Positivity 51%", false},
        {"more tested than suspected at one facility", "en", with({{0, {{"tested_combined", 50}}}}), 2,
         "94% testing rate (81 of 86, over the facilities that entered both lines; left out: Eta HC), to validate: it "
         "includes the incoherent figures at Alpha HC (50 of 40). Without them, 31 of 46 (67%).",
         false},
        {"more suspects than consultations", "en", with({{2, {{"suspects_combined", 70}}}}), 1,
         "52% of consultations (143 of 274, over the facilities that entered both lines; left out: Epsilon HC), to "
         "validate: it includes the incoherent figures at Gamma HC (70 of 60). Without them, 73 of 214 (34%).",
         false},
        {"the district's testing rate above its whole", "fr", with({{1, {{"tested_rdt", 100}}}}), 2,
         "taux de test 185\u202F% (159 sur 86, sur les formations qui ont saisi les deux lignes ; exclues : Eta HC), "
         "\u00E0 valider : il comprend les chiffres incoh\u00E9rents \u00E0 Beta IHC (100 sur 25). Sans eux, 59 sur 61 "
         "(97\u202F%).",
         true},
        {"microscopy positives with no examination performed", "en",
         with({{1, {{"simple_micro", 3}, {"micro_done", 0}}}}), 4,
         "Positivity 88%, to validate: it includes the incoherent figures at Beta IHC (3 of 0). Without them, 4 of 8 "
         "(50%).",
         false},
        // A whole left blank is no whole of 0: section 5 reads no verdict
        // there, and the share leaves that facility out.
        {"microscopy positives with no examination stored", "en", with({{1, {{"simple_micro", 3}}}}), 4,
         "Positivity 50% (4 of 8, over the facilities that entered both lines; left out: Beta IHC)", false},
        {"malaria admissions above the admissions", "fr", with({{2, {{"severe_rdt", 9}}}}), 6,
         "Paludisme = 74\u202F% des admissions, \u00E0 valider : il comprend les chiffres incoh\u00E9rents \u00E0 "
         "Gamma HC (9 sur 4). Sans eux, 5 sur 15 (33\u202F%).",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Review r = fx::district_month();
        for (const auto& [at, values] : c.edits)
            for (const auto& [key, value] : values) r.units.at(at).values.set(key, value);
        r.totals = {};
        for (const engine::UnitResult& u : r.units)
            u.values.for_each([&](int id, std::optional<double> v) {
                if (v) r.totals.add(id, *v);
            });
        doc::Letter l(r, c.lang);
        l.numbers();
        const doc::Block* t = nullptr;
        for (const auto& b : l.w.blocks)
            if (b["kind"] == "table") t = &b;
        ASSERT_TRUE(t);
        const auto& row = (*t)["rows"][static_cast<std::size_t>(c.row)];
        EXPECT_EQ(std::string(row[2]["text"]), c.comment);
        EXPECT_EQ(row[2]["ink"] == "C00000", c.red);
        // No other share of the table is marked.
        for (std::size_t i = 0; i < (*t)["rows"].size(); ++i)
            if (static_cast<int>(i) != c.row)
                EXPECT_EQ(std::string((*t)["rows"][i][2]["text"]).find(c.lang == std::string("en") ? "to validate"
                                                                                               : "\u00E0 valider"),
                          std::string::npos)
                    << std::string((*t)["rows"][i][2]["text"]);
    }
}

// A key share is over the facilities that entered both of its lines, as
// section 5's district line adds them up: consultations entered beside a
// blank suspects line are no 0 suspects. The share then gives its own
// counts and names the facilities it leaves out; the row's count stays the
// whole total.
TEST(LetterNumbers, AKeyShareIsOverTheFacilitiesThatEnteredBothLines) {
    English english;
    struct Case {
        const char* name;
        const char* lang;
        bool blank_suspects;  // Alpha's suspects line left blank beside its consultations
        std::string count, comment;
    };
    const Case cases[] = {
        {"every facility with both lines", "en", false, "300", "33% of consultations"},
        {"one facility without suspects", "en", true, "300",
         "40% of consultations (40 of 100, over the facilities that entered both lines; left out: Alpha HC)"},
        {"the same in French", "fr", true, "300",
         "40\u202F% des consultations (40 sur 100, sur les formations qui ont saisi les deux lignes ; exclues : Alpha "
         "HC)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Review r = fx::district_month();
        for (auto& u : r.units) {
            u.values.set("consultations", std::nullopt);
            u.values.set("suspects_combined", std::nullopt);
            u.values.set("simple_clinical", std::nullopt);
            u.values.set("severe_suspect", std::nullopt);
        }
        r.units.at(0).values.set("consultations", 200.0);
        if (!c.blank_suspects) r.units.at(0).values.set("suspects_combined", 60.0);
        r.units.at(1).values.set("consultations", 100.0);
        r.units.at(1).values.set("suspects_combined", 40.0);
        r.totals = {};
        for (const engine::UnitResult& u : r.units)
            u.values.for_each([&](int id, std::optional<double> v) {
                if (v) r.totals.add(id, *v);
            });
        doc::Letter l(r, c.lang);
        l.numbers();
        const doc::Block* t = nullptr;
        for (const auto& b : l.w.blocks)
            if (b["kind"] == "table") t = &b;
        ASSERT_TRUE(t);
        EXPECT_EQ(std::string((*t)["rows"][0][1]["text"]), c.count);
        EXPECT_EQ(std::string((*t)["rows"][1][2]["text"]), c.comment);
    }
}

// A test whose confirmed-case lines every facility left blank still has
// one figure of positives, the one section 5 checks against the tests
// performed: the positives by species, which the key figures' comment
// gives instead of leaving a dash beside them.
TEST(LetterNumbers, BlankCaseLinesGiveThePositivesBySpecies) {
    English english;
    struct Case {
        const char* name;
        const char* lang;
        bool case_lines;  // the facilities' confirmed-by-microscopy lines kept
        std::string comment;
    };
    const Case cases[] = {
        {"case lines blank, species held", "en", false,
         "Case lines blank; 12 positive by species (section 5), positivity 30%"},
        {"the same in French", "fr", false,
         "Lignes de cas vides ; 12 positifs par esp\u00E8ce (section 5), positivit\u00E9 30\u202F%"},
        {"case lines held: their share alone", "en", true,
         "Positivity 27% (8 of 30, over the facilities that entered both lines; left out: Beta IHC)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Review r = fx::district_month();
        for (auto& u : r.units) {
            for (const char* key : {"micro_done", "simple_micro", "severe_micro", "micro_pf", "micro_pv", "micro_pm",
                                    "micro_po", "micro_mixed"})
                u.values.set(key, std::nullopt);
        }
        r.units.at(0).values.set("micro_done", 30.0);
        r.units.at(0).values.set("micro_pf", 8.0);
        r.units.at(1).values.set("micro_done", 10.0);
        r.units.at(1).values.set("micro_mixed", 4.0);
        if (c.case_lines) r.units.at(0).values.set("simple_micro", 8.0);
        r.totals = {};
        for (const engine::UnitResult& u : r.units)
            u.values.for_each([&](int id, std::optional<double> v) {
                if (v) r.totals.add(id, *v);
            });
        doc::Letter l(r, c.lang);
        l.numbers();
        const doc::Block* t = nullptr;
        for (const auto& b : l.w.blocks)
            if (b["kind"] == "table") t = &b;
        ASSERT_TRUE(t);
        const auto& row = (*t)["rows"][4];
        EXPECT_EQ(std::string(row[1]["text"]), c.case_lines ? "40 / 8" : "40 / \u2014");
        EXPECT_EQ(std::string(row[2]["text"]), c.comment);
    }
}

// The ANC visits of check 15 read from the RMA where the malaria form's
// lines are blank: the dashboard says so and names the facility.
TEST(LetterCoherence, AnAncLineReadFromTheRmaIsSaid) {
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        engine::Review r = fx::district_month();
        for (const char* key : {"anc1_vuru", "anc2_vuru", "anc3_vuru", "anc4_vuru", "tpi1", "tpi2", "tpi3", "tpi4"})
            r.present.insert(key);
        auto& c15 = r.units.at(0).checks.at(static_cast<std::size_t>(engine::check_index("c15")));
        c15.status = "ok";
        c15.a = 40;
        c15.b = 20;
        c15.a_from_rma = true;
        doc::Letter l(r, lang);
        l.group("prevention");
        std::string said;
        for (const auto& b : l.w.blocks)
            if (b["kind"] == "small") said += std::string(b["text"]) + "\n";
        EXPECT_NE(said.find(lang == std::string("en")
                                ? "Check 15: where the malaria form's line was left blank, its RMA line is read instead "
                                  "(ANC4 as the RMA's fourth plus fifth and later visits): Alpha HC."
                                : "Contr\u00F4le 15 : l\u00E0 o\u00F9 la ligne du formulaire du paludisme est vide, "
                                  "sa ligne du RMA est lue \u00E0 la place (CPN4 comme la 4e visite du RMA plus la 5e "
                                  "et les suivantes) : Alpha HC."),
                  std::string::npos)
            << said;
    }
}

// The facilities a programme signal names as giving none are those whose
// part is stored as 0 beside a whole above 0; a part left blank (the line
// not sent) is no zero and names no facility as giving none.
TEST(LetterClosing, ASignalNamesNoFacilityAsGivingNoneForALineNotSent) {
    English english;
    struct Side {
        const char* status;
        std::optional<double> a, b;
    };
    struct Case {
        const char* name;
        const char* lang;
        const char* key;
        Side alpha, beta;
        std::string indicator;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"MILDA stored as 0 at one facility, blank at the other", "en", "c16", {"ok", 10, 0}, {"skip", 12, std::nullopt},
         "ANC1 women who received a MILDA", {"0 of 10. None issued at Alpha HC (10 ANC1)."}, {"Beta IHC"}},
        {"MILDA blank at both", "en", "c16", {"skip", 10, std::nullopt}, {"ok", 12, 6},
         "ANC1 women who received a MILDA", {"6 of 12."}, {"None issued", "Alpha HC"}},
        {"MILDA in French", "fr", "c16", {"skip", 10, std::nullopt}, {"ok", 12, 0},
         "Femmes en CPN1 ayant re\u00E7u une MILDA", {"0 sur 12. Aucune remise \u00E0 Beta IHC (12 CPN1)."},
         {"Alpha HC"}},
        {"free treatment stored as 0 and blank", "en", "c17s", {"skip", 10, std::nullopt}, {"ok", 6, 0},
         "Confirmed simple malaria in under-5s treated free", {"0 of 6. None treated free at Beta IHC (0 of 6)."},
         {"Alpha HC"}},
        {"free treatment blank in French", "fr", "c17s", {"ok", 10, 4}, {"skip", 6, std::nullopt},
         "Paludisme simple confirm\u00E9 de moins de 5 ans trait\u00E9 gratuitement", {"4 sur 10."},
         {"Aucun trait\u00E9 gratuitement", "Beta IHC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Review r = fx::district_month();
        r.present.clear();
        for (const auto& check : engine::CHECKS()) {
            r.present.insert(check.a_keys.begin(), check.a_keys.end());
            r.present.insert(check.b_keys.begin(), check.b_keys.end());
        }
        r.units[0].checks = fx::checks({{c.key, c.alpha.status, c.alpha.a, c.alpha.b}});
        r.units[1].checks = fx::checks({{c.key, c.beta.status, c.beta.a, c.beta.b}});
        doc::Letter l(r, c.lang);
        l.signals();
        const doc::Block& t = *last_table(l);
        const doc::Block* row = nullptr;
        for (const auto& candidate : t["rows"])
            if (candidate[1]["text"] == c.indicator) row = &candidate;
        ASSERT_TRUE(row) << c.indicator;
        const std::string detail = (*row)[2]["text"];
        for (const auto& text : c.present) EXPECT_NE(detail.find(text), std::string::npos) << text << "\n" << detail;
        for (const auto& text : c.absent) EXPECT_EQ(detail.find(text), std::string::npos) << text << "\n" << detail;
    }
}

TEST(LetterClosing, RankingPiecesAndMedals) {
    English english;
    engine::Review r = fx::district_month();
    // Zeta filled nothing either: it ties with Delta at 0.
    r.units[5].clinical = {0.0, 0.0, std::nullopt};
    r.units[5].logistics = {0.0, 0.0};
    doc::Letter l(r, "en");
    l.ranking();
    const doc::Block& t = *last_table(l);
    EXPECT_EQ(t["rows"][0][0]["fill"], "F2C94C");
    EXPECT_EQ(t["rows"][1][0]["fill"], "D5D8DC");
    EXPECT_EQ(t["rows"][2][0]["fill"], "E0A872");
    // Ties share a rank.
    EXPECT_EQ(column(t, 0), (Lines{"1", "2", "3", "4", "5", "5"}));
    EXPECT_EQ(t["rows"][0][6]["bold"], true);
    const std::string summary = l.w.blocks[l.w.blocks.size() - 2]["text"];
    EXPECT_TRUE(summary == std::string("The district average is 49%. **Top of the table:** Alpha HC (100%), Beta IHC (74%) and Gamma HC (72%). "
                                   "**Below 50%, support first:** Delta HC (0%) and Zeta HC (0%).")) << summary;
    struct Band {
        double v;
        const char* fill;
    } bands[] = {{90, "5E9A3A"}, {89.9, "A8F04F"}, {75, "A8F04F"}, {50, "F5F54A"}, {49.9, "D93B26"}};
    for (const auto& b : bands) EXPECT_EQ(doc::Letter::score_fill(b.v).fill, b.fill) << b.v;
    EXPECT_EQ(doc::Letter::score_fill(std::nullopt).text, "\u2014");
}

TEST(LetterDocument, TheWholeLetterReadsBackAsWordWouldShowIt) {
    English english;
    corvane::testing::TempDir home;
    corvane::testing::ScopedEnv env("CORVANE_HOME", home.path().string());
    const engine::Review r = fx::district_month();
    const doc::Written written = doc::write(r, "en");
    const fs::path out = corvane::testing::output_dir("malaria") / "letter_district_month_en.docx";
    corvane::base::copy_file_replacing(*written.docx, out);
    Xml x(out, "word/document.xml");
    auto heading = [&](const std::string& text) {
        return "//w:p[w:pPr/w:pStyle/@w:val='Heading1'][normalize-space(.)='" + text + "']";
    };
    // Section 4 opens a page when clinical lines are stored; section 9 always.
    EXPECT_EQ(x.count(heading("4. Completeness") + "/w:pPr/w:pageBreakBefore[not(@w:val)]"), 1);
    EXPECT_EQ(x.count(heading("9. Data quality ranking") + "/w:pPr/w:pageBreakBefore[not(@w:val)]"), 1);
    EXPECT_EQ(x.count(heading("5. Coherence") + "/w:pPr/w:pageBreakBefore[@w:val='0']"), 1);
    // The completeness grid: a vertical header row exactly 30 mm high.
    EXPECT_GE(x.count("//w:tbl[w:tr[1]//w:t='Completeness of clinical variables']/w:tr[2]/w:trPr/"
                      "w:trHeight[@w:val='1701'][@w:hRule='exact']"),
              1);
    // The coherence grid: one group cell per check over four columns, the
    // unit cell merged down.
    const std::string coh = "//w:tbl[w:tr[1]//w:t='Coherence between linked variables'][1]";
    EXPECT_EQ(x.count(coh + "/w:tr[2]/w:tc[w:tcPr/w:gridSpan/@w:val='4']"), 4);
    EXPECT_EQ(x.str(coh + "/w:tr[2]/w:tc[1]/w:tcPr/w:vMerge/@w:val"), "restart");
    // The ranking's medals.
    EXPECT_EQ(x.count("//w:tbl[w:tr[1]//w:t='Checks passed']//w:tcPr/w:shd[@w:fill='F2C94C']"), 1);
    // The annex after a page break, its grids headed "Organisation unit / Data".
    EXPECT_EQ(x.count("//w:p[w:r/w:br[@w:type='page']]/following-sibling::w:p[1]" + std::string("[w:pPr/w:pStyle/@w:val='Heading1']"
                      "[normalize-space(.)='Annex. VURU surveillance scorecard']")),
              1);
    EXPECT_EQ(x.count("//w:tbl/w:tr[2]/w:tc[1][normalize-space(.)='Organisation unit / Data']"), 2);
    // python-docx opens it and finds the sections' headings.
    CORVANE_NATIVE_TOOLS_ONLY();
    const std::string script =
        "import sys, docx\n"
        "d = docx.Document(sys.argv[1])\n"
        "print(sum(1 for p in d.paragraphs if p.style.name == 'Heading 1'))\n";
    const auto py = corvane::testing::run_command("/usr/bin/python3 -c " + corvane::testing::shell_quote(script) + " " +
                                                  corvane::testing::shell_quote(out.string()));
    EXPECT_EQ(py.status, 0) << py.output;
    EXPECT_EQ(py.output, "11\n");
    if (!corvane::testing::have_soffice()) GTEST_SKIP() << "no LibreOffice";
    std::string log;
    auto pdf = corvane::testing::soffice_convert(out, "pdf", out.parent_path(), &log);
    ASSERT_TRUE(pdf) << log;
    EXPECT_GE(corvane::testing::pdf_page_count(*pdf), 8);
}

// One label, one figure in the letter's own words: the tile counts
// facilities, the dashboards reports; the lead's parts share out the
// expected facilities and a facility not expected is its own part; the
// coherence summaries name the lines their A counts; the priority group is
// named for what it holds.
TEST(LetterLabels, EachFigureSaysWhatItCounts) {
    English english;
    engine::Review r = fx::district_month();
    // Eta (not expected) holds an impossible figure, Beta (expected) too.
    r.units[6].checks = fx::checks({{"c03t", "incoherent", 1, 2}});
    auto text_of = [](const doc::Letter& l) {
        std::string text;
        for (const auto& line : l.w.md) text += line + "\n";
        return text;
    };
    struct Row {
        const char* lang;
        std::vector<std::string> present, absent;
    };
    const std::vector<Row> rows = {
        {"en",
         {"Facilities reporting", "4 of 6 facilities sent an RMA report",
          "1 submitted at least one figure that is logically impossible",
          "Besides these, 1 facility not expected to report for January 2026 submitted at least one figure that is "
          "logically impossible."},
         {"Reporting rate", "2 submitted at least one figure"}},
        {"fr",
         {"Formations ayant rapporté", "4 sur 6 formations ont transmis un RMA",
          "1 a saisi au moins un chiffre logiquement impossible",
          "En outre, 1 formation non attendue pour janvier 2026 a saisi au moins un chiffre logiquement impossible."},
         {"Taux de rapportage", "2 ont saisi au moins un chiffre"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lang);
        doc::Letter l(r, row.lang);
        l.summary();
        const std::string text = text_of(l);
        for (const auto& s : row.present) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
        for (const auto& s : row.absent) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
    }
    // The short labels of checks whose A is another line than a check of
    // the same words: each names its own line.
    struct Short {
        const char* key;
        const char* en;
    };
    for (const Short& s : std::vector<Short>{{"c03m", "Tested by microscopy \u2192 confirmed"},
                                             {"c03t", "Tested by RDT \u2192 RDT-confirmed"},
                                             {"c04s", "Simple confirmed \u2192 treated with ACT"},
                                             {"c07", "Simple confirmed by RDT/microscopy \u2192 treated by drug"},
                                             {"c04g", "Severe confirmed \u2192 injectables"},
                                             {"c06", "Severe confirmed by RDT/microscopy \u2192 treated by drug"}})
        for (const auto& c : engine::CHECKS())
            if (c.key == s.key) EXPECT_EQ(c.short_en, s.en) << s.key;
    // No two checks of one short label count different lines as A.
    std::map<std::string, std::vector<std::string>> a_of;
    for (const auto& c : engine::CHECKS()) {
        std::string head = c.short_en.substr(0, c.short_en.find(" \u2192 "));
        head = head.substr(0, head.find(" = "));
        auto [it, fresh] = a_of.emplace(head, c.a_keys);
        if (!fresh && c.ages == "total") EXPECT_EQ(it->second, c.a_keys) << head;
    }
    // Priorities: Beta, one failed check and blank lines, is in the group
    // of two issues or more, named so.
    doc::Letter p(r, "en");
    p.priorities();
    const doc::Block& t = *last_table(p);
    EXPECT_EQ(t["rows"][1][0]["text"], "2. Two issues or more (failed checks, blank lines)");
}

// A facility expected on its forms whose values are entered but whose
// report is not marked received is to complete in DHIS2: its priority row
// never asks to confirm whether it should report or to activate or close
// its data sets, which stays for a facility outside the expected ones.
TEST(LetterPriorities, AnEnteredReportNotMarkedReceivedIsToCompleteNotToClarify) {
    English english;
    struct Case {
        const char* name;
        const char* status;  // Zeta's status, its priority "clarify"
        const char* group;   // the row Zeta is in
        const char* follow_up;
    };
    const Case cases[] = {
        {"expected, entered, not marked received", "unreceived", "To complete in DHIS2",
         "Expected and entered, but the report is not marked received: mark it complete in DHIS2"},
        {"not expected on the form", "outside", "To clarify",
         "Confirm whether they should report; activate or close their DHIS2 data sets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Review r = fx::district_month();
        for (auto& u : r.units)
            if (u.id == "dZeta000001") {
                u.status = c.status;
                u.priority = "clarify";
            }
        doc::Letter l(r, "en");
        l.priorities();
        const doc::Block& t = *last_table(l);
        int rows_with_zeta = 0;
        for (const auto& row : t["rows"]) {
            if (std::string(row[1]["text"]).find("Zeta HC") == std::string::npos) continue;
            ++rows_with_zeta;
            EXPECT_EQ(std::string(row[0]["text"]), c.group);
            EXPECT_EQ(std::string(row[2]["text"]), c.follow_up);
        }
        EXPECT_EQ(rows_with_zeta, 1);
    }
}
