// One figure per quantity: a combined case line and its 2026 parts are
// counted facility-month by facility-month (the line where the facility
// filled it that month, else its parts; never both), and section 2, the
// coherence checks and the health-area rows all read that one figure.
#include <gtest/gtest.h>

#include <algorithm>

#include "builder.hpp"
#include "core/i18n.hpp"
#include "products/malaria/document.hpp"
#include "products/malaria/engine.hpp"

namespace engine = corvane::products::malaria::engine;
namespace document = corvane::products::malaria::document;
using corvane::testing::malaria::Builder;

namespace {

struct Entry {
    const char* unit;
    const char* month;
    const char* key;
    double value;
};

struct Case {
    const char* name;
    std::vector<Entry> entries;
    double suspects;     // the figure of every section
    int rebuilt;         // facility-months read from the parts
    const char* note;    // a text of section 2's small print, or ""
};

// Two facilities over January and February 2026; the facilities report
// every month.
Builder quarter_of(const std::vector<Entry>& entries) {
    Builder b("Dunor", "202601-202602");
    b.unit("u1", "Alpha CSI", "Dunor", "a1", "AS Alpha").unit("u2", "Bravo CSI", "Dunor", "a2", "AS Bravo");
    for (const char* u : {"u1", "u2"})
        for (const char* m : {"202601", "202602"}) b.reported(u, m).value(u, m, "consultations_vuru", 200);
    for (const Entry& e : entries) b.value(e.unit, e.month, e.key, e.value);
    return b;
}

// The one table row of section 2 that begins with `label`.
std::string row_of(const std::vector<std::string>& md, const std::string& label) {
    for (const auto& line : md)
        if (line.starts_with("| " + label + " |")) return line;
    return "";
}

std::string joined(const std::vector<std::string>& md) {
    std::string all;
    for (const auto& line : md) all += line + "\n";
    return all;
}

const Case kCases[] = {
    {"every facility on the combined line",
     {{"u1", "202601", "suspects_combined", 10}, {"u1", "202602", "suspects_combined", 12},
      {"u2", "202601", "suspects_combined", 7}, {"u2", "202602", "suspects_combined", 0}},
     29, 0, ""},
    {"no facility on the combined line",
     {{"u1", "202601", "simple_clinical", 6}, {"u1", "202601", "severe_suspect", 1},
      {"u1", "202602", "simple_clinical", 5}, {"u2", "202601", "severe_suspect", 2},
      {"u2", "202602", "simple_clinical", 4}, {"u2", "202602", "severe_suspect", 0}},
     18, 4, "No facility filled the total lines for suspected cases"},
    // In January u1 filled the line and its parts (the line counts, its
    // parts not again), u2 the parts only.
    {"a mix within one month",
     {{"u1", "202601", "suspects_combined", 10}, {"u1", "202601", "simple_clinical", 6},
      {"u1", "202601", "severe_suspect", 3}, {"u2", "202601", "simple_clinical", 5},
      {"u2", "202601", "severe_suspect", 2}},
     17, 1, "suspected cases for 1 facility-month"},
    // u1 filled the older line in January and the 2026 parts in February.
    {"a facility switching forms within the period",
     {{"u1", "202601", "suspects_combined", 10}, {"u1", "202602", "simple_clinical", 4},
      {"u1", "202602", "severe_suspect", 4}, {"u2", "202601", "suspects_combined", 3},
      {"u2", "202602", "suspects_combined", 2}},
     23, 1, "suspected cases for 1 facility-month"},
};

TEST(MalariaFigures, CombinedLinesAndTheirPartsCountOnce) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const engine::Review r = engine::evaluate(quarter_of(c.entries).build());
        // The scope's figure.
        EXPECT_EQ(engine::whole_total(r.units, "suspects_combined"), c.suspects);
        auto it = r.rebuilt.find("suspects_combined");
        EXPECT_EQ(it == r.rebuilt.end() ? 0 : it->second, c.rebuilt);
        // The coherence checks read each facility's figure: consultations
        // -> suspects (B), suspects -> tested (A).
        double b = 0;
        for (const auto& u : r.units) b += u.check("c01").b.value_or(0);
        EXPECT_EQ(b, c.suspects);
        // Section 2 prints the same figure.
        const auto md = document::lines(r, "en");
        const std::string figure = corvane::core::i18n::fnum(c.suspects, 0);
        EXPECT_NE(row_of(md, "Suspected malaria cases").find("| " + figure + " |"), std::string::npos)
            << row_of(md, "Suspected malaria cases");
        if (*c.note) EXPECT_NE(joined(md).find(c.note), std::string::npos);
        else EXPECT_EQ(joined(md).find("facility-month counts the sum"), std::string::npos);
    }
    corvane::core::i18n::set_lang("en");
}

TEST(MalariaFigures, ConfirmedAndTestedOnBothForms) {
    // u1 on the older form (combined lines), u2 on the 2026 parts, u3 with
    // both in one month: the combined lines count there, the parts not.
    Builder b("Dunor", "202601");
    b.unit("u1", "Alpha CSI", "Dunor", "a1", "AS Alpha")
        .unit("u2", "Bravo CSI", "Dunor", "a1", "AS Alpha")
        .unit("u3", "Charlie CSI", "Dunor", "a2", "AS Charlie");
    for (const char* u : {"u1", "u2", "u3"}) b.reported(u, "202601").value(u, "202601", "consultations_vuru", 100);
    b.value("u1", "202601", "tested_combined", 40)
        .value("u1", "202601", "simple_confirmed", 20)
        .value("u1", "202601", "severe_confirmed", 2)
        .value("u2", "202601", "tested_rdt", 30)
        .value("u2", "202601", "tested_micro", 5)
        .value("u2", "202601", "simple_rdt", 12)
        .value("u2", "202601", "simple_micro", 2)
        .value("u2", "202601", "severe_rdt", 1)
        .value("u3", "202601", "tested_combined", 10)
        .value("u3", "202601", "tested_rdt", 9)
        .value("u3", "202601", "simple_confirmed", 5)
        .value("u3", "202601", "simple_rdt", 4)
        .value("u3", "202601", "severe_confirmed", 0)
        .population("a1", 10000);  // a2 has no population
    const engine::Review r = engine::evaluate(b.build());
    EXPECT_EQ(engine::confirmed_total(r.units), 42.0);  // 22 + 15 + 5
    EXPECT_EQ(engine::whole_total(r.units, "tested_combined"), 85.0);
    EXPECT_EQ(engine::whole_total(r.units, "severe_confirmed"), 3.0);
    // The scorecard reads the same figures, older form included.
    ASSERT_EQ(r.period_rows.size(), 3u);
    EXPECT_EQ(r.period_rows[0].pos_num, 22.0);
    EXPECT_EQ(r.period_rows[0].pos_den, 40.0);
    EXPECT_EQ(r.period_rows[0].sev_num, 2.0);
    EXPECT_EQ(r.period_rows[0].morb_num, 22.0);
    EXPECT_EQ(r.period_rows[2].pos_num, 5.0);
    EXPECT_EQ(r.period_rows[2].pos_den, 10.0);
    // Every facility counts in an area row, with or without a population;
    // the rows add up to the scope's confirmed cases.
    ASSERT_EQ(r.areas.size(), 2u);
    double confirmed = 0;
    for (const auto& a : r.areas) confirmed += a.confirmed.value_or(0);
    EXPECT_EQ(confirmed, 42.0);
    EXPECT_EQ(r.areas[0].population, 10000.0);
    EXPECT_FALSE(r.areas[1].population);
    EXPECT_FALSE(r.areas[1].incidence());
    const auto md = document::lines(r, "en");
    EXPECT_NE(row_of(md, "Confirmed cases: simple / severe").find("| 39 / 3 |"), std::string::npos)
        << row_of(md, "Confirmed cases: simple / severe");
    EXPECT_NE(row_of(md, "Hospitalisations: all-cause / malaria").find(" / 3 |"), std::string::npos);
    // Table 2: Charlie keeps its row and its cases, without a rate; the
    // total counts them, its incidence only Alpha's 37 per 10,000.
    EXPECT_NE(row_of(md, "Charlie").find("| 1 / 1 | \u2014 | 5 | \u2014 |"), std::string::npos) << row_of(md, "Charlie");
    EXPECT_NE(row_of(md, "Total").find("| 3 / 3 | 10,000 | 42 | 3.7 |"), std::string::npos) << row_of(md, "Total");
    EXPECT_NE(joined(md).find("No 2026 population is held for Charlie"), std::string::npos);
    corvane::core::i18n::set_lang("en");
}

TEST(MalariaFigures, OlderFormMonthsAreNoMissingData) {
    // 2026Q1 with the look-back October to December 2025 on the older form:
    // u1 filled it, u2 sent its reports but stored nothing then.
    Builder b("Dunor", "2026Q1");
    b.unit("u1", "Alpha CSI", "Dunor").unit("u2", "Bravo CSI", "Dunor");
    for (const char* m : {"202510", "202511", "202512"}) {
        b.rate("u1", m, 1, 1, 0).value("u1", m, "consultations_vuru", 100);
        b.value("u1", m, "tested_combined", 30).value("u1", m, "simple_confirmed", 10).value("u1", m, "severe_confirmed", 1);
        b.value("u1", m, "deaths_all", 2).value("u1", m, "malaria_deaths", 1);
        b.rate("u2", m, 1, 1, 1);
    }
    for (const char* m : {"202601", "202602", "202603"}) {
        b.reported("u1", m).value("u1", m, "consultations_vuru", 90).value("u1", m, "tested_rdt", 20);
        b.value("u1", m, "simple_rdt", 200);  // impossible: more positives than tests
        b.rate("u2", m, 1, 0, 0);             // silent
    }
    const engine::Review r = engine::evaluate(b.build());
    ASSERT_EQ(r.previous_rows.size(), 2u);
    const engine::ScoreRow& older = r.previous_rows[0];
    EXPECT_NEAR(*older.positivity(), 100.0 * 33 / 90, 1e-9);
    EXPECT_NEAR(*older.morbidity(), 100.0 * 33 / 300, 1e-9);
    EXPECT_NEAR(*older.severe(), 100.0 * 3 / 33, 1e-9);
    EXPECT_NEAR(*older.mortality(), 50.0, 1e-9);
    EXPECT_TRUE(older.stored);
    EXPECT_FALSE(r.previous_rows[1].stored);
    const std::string all = joined(document::lines(r, "en"));
    // The recurring-problems table names the one that stored nothing.
    std::string alpha, bravo;
    for (const auto& line : document::lines(r, "en")) {
        if (line.starts_with("| Alpha CSI |")) alpha = line;
        if (line.starts_with("| Bravo CSI |") && line.find("malaria data") != std::string::npos) bravo = line;
    }
    EXPECT_EQ(alpha.find("without malaria data"), std::string::npos) << alpha;
    EXPECT_NE(bravo.find("without malaria data in October 2025 to December 2025"), std::string::npos) << all;
    corvane::core::i18n::set_lang("en");
}

// Section 2's RDT- and microscopy-confirmed rows count the parts alone,
// confirmed cases the combined line where a facility-month filled it: the
// small print says by how much the two differ and from where.
TEST(MalariaFigures, ConfirmedCasesBesideTheirRdtAndMicroscopyParts) {
    struct Note {
        const char* name;
        std::vector<Entry> entries;
        double line_only, excess;  // of simple_confirmed
        const char* note;          // the small print, or "" for none
    };
    const Note cases[] = {
        {"the parts alone",
         {{"u1", "202601", "simple_rdt", 10}, {"u1", "202601", "simple_micro", 2}, {"u2", "202601", "severe_rdt", 1}},
         0, 0, ""},
        {"one facility on the combined lines only, one on both",
         {{"u1", "202601", "simple_confirmed", 20}, {"u1", "202601", "severe_confirmed", 2},
          {"u2", "202601", "simple_confirmed", 5}, {"u2", "202601", "simple_rdt", 4}, {"u2", "202601", "simple_micro", 2},
          {"u2", "202601", "severe_rdt", 1}},
         20, -1,
         "Confirmed cases (simple and severe, 28) count each facility-month's combined line where the facility filled it, "
         "else its RDT and microscopy lines; the RDT- and microscopy-confirmed cases above (5 + 2 = 7) count those lines "
         "alone. The difference of 21 comes from 20 cases entered on the combined simple-case line only and 2 on the "
         "combined severe-case line only, without their RDT or microscopy lines; 1 fewer case on the combined lines than "
         "on their parts, where a facility filled both."},
        {"the combined line above its parts",
         {{"u1", "202601", "simple_confirmed", 9}, {"u1", "202601", "simple_rdt", 6}, {"u2", "202601", "simple_rdt", 3}},
         0, 3,
         "(9) count those lines alone. The difference of 3 comes from 3 more cases on the combined lines than on their "
         "parts, where a facility filled both."},
    };
    for (const Note& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b("Dunor", "202601");
        b.unit("u1", "Alpha CSI", "Dunor", "a1", "AS Alpha").unit("u2", "Bravo CSI", "Dunor", "a2", "AS Bravo");
        for (const char* u : {"u1", "u2"}) b.reported(u, "202601").value(u, "202601", "consultations_vuru", 100);
        for (const Entry& e : c.entries) b.value(e.unit, e.month, e.key, e.value);
        const engine::Review r = engine::evaluate(b.build());
        const auto simple = r.beside_parts.find("simple_confirmed");
        ASSERT_NE(simple, r.beside_parts.end());
        EXPECT_EQ(simple->second.line_only, c.line_only);
        EXPECT_EQ(simple->second.excess, c.excess);
        const std::string all = joined(document::lines(r, "en"));
        if (*c.note) EXPECT_NE(all.find(c.note), std::string::npos) << all;
        else EXPECT_EQ(all.find("Confirmed cases (simple and severe"), std::string::npos) << all;
        if (c.line_only == 20) {
            const std::string fr = joined(document::lines(r, "fr"));
            EXPECT_NE(fr.find("L'\u00E9cart de 21 vient de 20 cas saisis sur la seule ligne combin\u00E9e des cas simples "
                              "et 2 sur la seule ligne combin\u00E9e des cas graves, sans leurs lignes TDR ni microscopie ; "
                              "1 cas de moins sur les lignes combin\u00E9es que sur leurs parties, l\u00E0 o\u00F9 une "
                              "formation a rempli les deux."),
                      std::string::npos)
                << fr;
        }
    }
    corvane::core::i18n::set_lang("en");
}

}  // namespace
