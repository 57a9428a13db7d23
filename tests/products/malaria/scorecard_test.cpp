/*
 * Checks the malaria engine's arithmetic on small hand-made inputs, with no store or files
 * involved. The tests fill datasets, month cells or score rows directly, pass them to one engine
 * function and compare the result with figures that can be worked out by hand. They follow the
 * data from filled form boxes and monthly values, through numerators and denominators, to ranks,
 * quality scores, flags and area rows. A rule that runs through them is that a missing number is
 * not a zero: sums, ranks and rates stay empty when nothing was stored, while a stored 0 is kept.
 */
#include <gtest/gtest.h>

#include "products/malaria/engine.hpp"

namespace engine = corvane::products::malaria::engine;
namespace data = corvane::products::malaria::data;
namespace lines = corvane::products::malaria::lines;
namespace malaria = corvane::products::malaria;
using engine::Number;
using engine::ScoreRow;

namespace {

int id(const char* key) { return lines::key_id(key); }

TEST(MalariaCompleteness, FillSharesFollowTheMonthsFields) {
    // Two age boxes per line, so each month of a one-line column expects two boxes.
    const auto bands = malaria::make_fields({"<5ans", ">=5ans"});
    engine::ColumnFields rdt_micro{{id("simple_rdt"), bands}, {id("simple_micro"), bands}};
    std::map<std::string, data::LineFields> filled;
    // The RDT line filled in full, microscopy blank: the same field texts,
    // so the column scores 1.
    filled["202601"].set(id("simple_rdt"), bands);
    EXPECT_DOUBLE_EQ(engine::fill_share(filled, {"202601"}, rdt_micro), 1.0);
    // Half the boxes of a one-line column.
    engine::ColumnFields one{{id("simple_rdt"), bands}};
    // January stays filled in full from above, so pooling both months later gives (2 + 1) of 4
    // boxes, 0.75.
    filled["202602"].set(id("simple_rdt"), malaria::make_fields({"<5ans"}));
    EXPECT_DOUBLE_EQ(engine::fill_share(filled, {"202602"}, one), 0.5);
    // A month in which nobody in scope had the ">=5ans" box expects only
    // "<5ans".
    data::MonthFields month_fields;
    // The optional last argument replaces the expected boxes for this line and month: 1 of 1 is
    // filled instead of 1 of 2.
    month_fields[id("simple_rdt")]["202602"] = malaria::make_fields({"<5ans"});
    EXPECT_DOUBLE_EQ(engine::fill_share(filled, {"202602"}, one, &month_fields), 1.0);
    // Months pool by field count; no month gives 0.
    EXPECT_DOUBLE_EQ(engine::fill_share(filled, {"202601", "202602"}, one), 0.75);
    EXPECT_DOUBLE_EQ(engine::fill_share(filled, {}, one), 0.0);

    // An RMA alternative takes the better line each month.
    const auto d = malaria::make_fields({"default"});
    // The first part of a Column holds its main lines, the second the alternative that is weighed
    // against them.
    engine::Column column{{{id("consultations_vuru"), d}}, engine::ColumnFields{{id("consultations_rma"), d}}};
    std::map<std::string, data::LineFields> f2;
    f2["202601"].set(id("consultations_vuru"), d);
    f2["202602"].set(id("consultations_rma"), d);
    // January is full through the main line, February through the alternative, and March has
    // neither: (1 + 1 + 0) / 3. The empty month still counts in the divisor.
    EXPECT_DOUBLE_EQ(engine::column_share(f2, {"202601", "202602", "202603"}, column), 2.0 / 3.0);
}

TEST(MalariaCompleteness, ColumnsOfTheExtract) {
    data::Dataset d;
    const auto f = malaria::make_fields({"default"});
    d.fields.set(id("simple_clinical"), f);
    d.fields.set(id("severe_suspect"), f);
    d.fields.set(id("consultations_vuru"), f);
    d.fields.set(id("consultations_rma"), f);
    d.fields.set(id("admissions_rma"), f);
    // A line that is present but has no boxes must behave like an absent one, which the last check
    // below relies on.
    d.fields.set(id("stk_rdt"), malaria::FieldSet{});
    auto [clinical, logistics] = engine::completeness_columns(d);
    // The sizes include columns the extract does not have. Those are empty optionals, so a column
    // keeps its index whatever lines are present, and the checks below can address columns by
    // position.
    ASSERT_EQ(clinical.size(), 14u);
    ASSERT_EQ(logistics.size(), 15u);
    ASSERT_TRUE(clinical[0] && clinical[0]->rma);  // consultations, with the RMA line beside it
    ASSERT_TRUE(clinical[1]);                     // suspects, read from the 2026 lines
    // The clinical and the severe suspect line together stand in for the single suspects line.
    EXPECT_EQ(clinical[1]->main.size(), 2u);
    EXPECT_FALSE(clinical[4]);                    // tested: neither the line nor its parts
    ASSERT_TRUE(clinical[10]);                    // hospitalisations from the RMA line
    // With no other admissions line to sit beside, the RMA line becomes the main one and the
    // alternative stays empty, unlike column 0, where both lines exist.
    EXPECT_EQ(clinical[10]->main.front().first, id("admissions_rma"));
    EXPECT_FALSE(clinical[10]->rma);
    EXPECT_FALSE(logistics[12]);                  // an empty field set is no line
}

// Builds month cells from nested lists of line keys and values. A month is created by its first
// cell, so one listed without cells would not appear in the result.
data::MonthCells months_of(std::initializer_list<std::pair<const char*, std::initializer_list<std::pair<const char*, double>>>> m) {
    data::MonthCells out;
    for (const auto& [month, cells] : m)
        for (const auto& [k, v] : cells) out[month].set(id(k), v);
    return out;
}

TEST(MalariaScorecard, PartsAddMonthByMonth) {
    std::map<std::string, data::RateCell> rates{{"202601", {1, 1, 1}}, {"202602", {1, 1, std::nullopt}}};
    // March has no rate cell and adds nothing. February lacks its third figure, which empties that
    // whole sum instead of leaving January's 1 as a partial total.
    auto [e, a, o] = engine::rate_sums(rates, {"202601", "202602", "202603"});
    EXPECT_EQ(e, 2.0);
    EXPECT_EQ(a, 2.0);
    EXPECT_FALSE(o);
    std::map<std::string, data::RateCell> zero{{"202601", {0, 1, std::nullopt}}, {"202602", {std::nullopt, 1, 1}}};
    // Neither month has an expected count above zero, so the second sum is empty too, although
    // both months carry a 1 there.
    std::tie(e, a, o) = engine::rate_sums(zero, {"202601", "202602"});
    EXPECT_FALSE(e);
    EXPECT_FALSE(a);

    const auto monthly = months_of({{"202601", {{"tested_rdt", 10}, {"simple_rdt", 4}}},
                                    {"202602", {{"tested_rdt", 8}}},
                                    {"202603", {{"severe_micro", 0}, {"simple_rdt", 5}}}});
    // February has 8 tests but no positive count, so it is left out of both parts: the result is 4
    // of 10, not 4 of 18.
    auto [pn, pd] = engine::positivity_parts(monthly, {"202601", "202602"});
    EXPECT_EQ(pn, 4.0);
    EXPECT_EQ(pd, 10.0);
    // January has simple cases but no severe figure and drops out. March's stored severe 0 is a
    // real figure, giving 0 of 0 + 5.
    auto [sn, sd] = engine::severe_parts(monthly, {"202601", "202603"});
    EXPECT_EQ(sn, 0.0);
    EXPECT_EQ(sd, 5.0);
    EXPECT_FALSE(engine::severe_parts(monthly, {"202601"}).first);

    // With an empty month list no part can be summed, even though cells and rates are at hand.
    const ScoreRow row = engine::score_unit("A", "D", monthly, rates, {});
    EXPECT_FALSE(row.comp_num || row.comp_den || row.pos_num || row.mort_den);

    ScoreRow r1, r2;
    r1.pos_num = 4;
    r1.pos_den = 10;
    r2.prompt_den = 3;
    // Each part is added on its own, so a denominator present in one row survives without its
    // numerator.
    const ScoreRow c = engine::combine_rows("D", {r1, r2});
    EXPECT_EQ(c.district, "D");
    EXPECT_EQ(c.pos_num, 4.0);
    EXPECT_EQ(c.pos_den, 10.0);
    EXPECT_EQ(c.prompt_den, 3.0);
    EXPECT_FALSE(c.prompt_num);
    EXPECT_FALSE(engine::combine_rows("D", {}).pos_num);

    std::vector<engine::UnitResult> units(2);
    // No unit holds the line yet, so the sum is empty; one stored 0 is enough to turn it into 0.
    EXPECT_FALSE(engine::sum_key(units, "simple_rdt"));
    units[0].values.set(id("simple_rdt"), 0.0);
    units[1].u5.set(id("simple_rdt"), 2.0);
    EXPECT_EQ(engine::sum_key(units, "simple_rdt"), 0.0);
    EXPECT_EQ(engine::sum_key(units, "simple_rdt", "u5"), 2.0);
    // The group name is case-sensitive, and an unknown one falls back to the totals: 0 here, not
    // the 2 held under "u5".
    EXPECT_EQ(engine::sum_key(units, "simple_rdt", "U5"), 0.0);
}

// Builds a score row from percentages. The denominator is 100 except for the severe share, where
// the number of cases matters to the plausibility rule and can be given: 10 with the default 10
// becomes 1 of 10. An empty percentage leaves both parts empty.
ScoreRow row_of(Number comp, Number prompt, Number pos, Number morb, Number mort, Number sev, Number sev_den = 10) {
    ScoreRow r;
    auto put = [](Number v, Number& num, Number& den, double d = 100) {
        if (v) {
            num = *v * d / 100;
            den = d;
        }
    };
    put(comp, r.comp_num, r.comp_den);
    put(prompt, r.prompt_num, r.prompt_den);
    put(pos, r.pos_num, r.pos_den);
    put(morb, r.morb_num, r.morb_den);
    put(mort, r.mort_num, r.mort_den);
    if (sev) put(sev, r.sev_num, r.sev_den, sev_den.value_or(0));
    // An indicator comes from stored lines.
    r.stored = pos || morb || mort || sev;
    return r;
}

TEST(MalariaRanks, ScoresKeysAndRanks) {
    const auto base = row_of(80, 60, 30, 40, 2, 10);
    // Shares where low is good are turned round before averaging: 80 + 60 + (100 - 30) + (100 -
    // 40) + (100 - 2) + (100 - 10) = 458, over six parts.
    EXPECT_NEAR(engine::rank_score(base), 458.0 / 6, 1e-12);
    // The key is the negated score rounded to six decimals, so sorting keys upwards puts the best
    // unit first.
    EXPECT_EQ(engine::rank_key(base), -76.333333);
    // A missing positivity adds 0 and the divisor stays six: (458 - 70) / 6. An impossible 104 on
    // the next line is treated the same way, not as 100 - 104 = -4.
    EXPECT_EQ(engine::rank_key(row_of(80, 60, std::nullopt, 40, 2, 10)), -64.666667);
    EXPECT_EQ(engine::rank_key(row_of(80, 60, 104, 40, 2, 10)), -64.666667);
    EXPECT_DOUBLE_EQ(engine::rank_score(base, {"completeness", "promptness"}), 70);
    // An empty list of parts means the full set of six, not a score of 0.
    EXPECT_DOUBLE_EQ(engine::rank_score(base, {}), 458.0 / 6);

    EXPECT_TRUE(engine::part_impossible(base, "completeness", 100.5));
    EXPECT_FALSE(engine::part_impossible(base, "completeness", 100));
    EXPECT_FALSE(engine::implausible(row_of(100, 100, 100, 10, 0, 0)));
    EXPECT_TRUE(engine::implausible(row_of(100, 100, 100.01, 10, 0, 0)));
    // Positivity may reach 100, but morbidity at 100, or within rounding of it, already makes the
    // row implausible.
    EXPECT_TRUE(engine::implausible(row_of(100, 100, 10, 100, 0, 0)));
    EXPECT_TRUE(engine::implausible(row_of(100, 100, 10, 99.9999999995, 0, 0)));
    // A severe share of 100 is accepted when it rests on 2 cases and refused from 3 on, because
    // tiny counts reach 100 easily.
    EXPECT_FALSE(engine::implausible(row_of(100, 100, 10, 10, 0, 100, 2)));
    EXPECT_TRUE(engine::implausible(row_of(100, 100, 10, 10, 0, 100, 3)));
    const auto sev150 = row_of(100, 100, 10, 10, 0, 150, 2);
    EXPECT_TRUE(engine::part_impossible(sev150, "severe", 150));
    // The part itself is impossible at 3 of 2, yet the small denominator keeps the row as a whole
    // from being called implausible.
    EXPECT_FALSE(engine::implausible(sev150));
    EXPECT_TRUE(engine::part_impossible(base, "mortality", 120));
    EXPECT_EQ(engine::rank_score(ScoreRow{}), 0.0);
    EXPECT_FALSE(engine::implausible(ScoreRow{}));

    ScoreRow alpha, bota, zon, eclair;
    alpha.name = "Alpha";
    bota.name = "bota";
    zon.name = "Zon";
    eclair.name = "Éclair";
    // These rows have equal scores, so the name decides. An accented capital sorts after the plain
    // letters, which puts "Éclair" behind "Zon".
    EXPECT_LT(engine::score_order(alpha), engine::score_order(bota));
    EXPECT_LT(engine::score_order(zon), engine::score_order(eclair));

    using R = std::vector<std::optional<int>>;
    // Equal scores share a rank and the next one skips: 90, 90, 80 rank 1, 1, 3. A missing score
    // gets no rank and takes no place.
    EXPECT_EQ(engine::competition_ranks({90, std::nullopt, 80, 90}), (R{1, std::nullopt, 3, 1}));
    // A gap of 1e-10 is floating-point noise and still ties; a gap of 1e-9 separates the two.
    EXPECT_EQ(engine::competition_ranks({70.0000000001, 70}), (R{1, 1}));
    EXPECT_EQ(engine::competition_ranks({70.000000001, 70}), (R{1, 2}));
    // Keys rank from the lowest up, so -7 comes first and the two -5 share second place.
    EXPECT_EQ(engine::key_ranks({-5, std::nullopt, -7, -5}), (R{2, std::nullopt, 1, 2}));
    EXPECT_TRUE(engine::key_ranks({}).empty());
}

TEST(MalariaQuality, ScoresOfOneReview) {
    engine::Review review;
    // Tells which columns the store holds. The third is not held, so it stays out of the filled
    // share: (0.5 + 1.0) / 2 = 75%.
    review.clinical_stored = {true, true, false};
    review.logistics_stored = {};
    engine::UnitResult u;
    u.name = "Alpha";
    u.expected = 3;
    u.actual = 3;
    u.on_time = 2;
    u.clinical = {0.5, 1.0, std::nullopt};
    // Two gaps in ten checks give a coherence of 80.
    for (int i = 0; i < 10; ++i) u.checks.push_back({"c01", i < 2 ? "gap" : "ok", 1, 1, std::nullopt});
    u.checks.push_back({"c02", "skip", std::nullopt, 1, std::nullopt});
    // The skipped check and the one marked "parts" count neither as run nor as failed, so the
    // totals stay at 10 and 2.
    u.checks.push_back({"c09", "incoherent", 1, 2, "parts"});
    engine::UnitResult silent;
    silent.name = "alpha";
    silent.expected = 1;
    silent.actual = 0;
    silent.on_time = 0;
    silent.clinical = {0.0, 0.0, std::nullopt};
    engine::UnitResult outside;
    outside.name = "Out";
    review.units = {silent, u, outside};
    const auto scores = engine::quality_scores(review);
    // The unit without an expected count is left out, and the better score comes first although
    // the silent unit was listed first.
    ASSERT_EQ(scores.size(), 2u);
    const auto& q = scores[0];
    EXPECT_EQ(q.name, "Alpha");
    EXPECT_EQ(q.reporting, 100.0);
    EXPECT_NEAR(*q.promptness, 66.6666666667, 1e-9);
    EXPECT_EQ(q.filled, 75.0);
    EXPECT_EQ(q.coherence, 80.0);
    EXPECT_EQ(q.checks_run, 10);
    EXPECT_EQ(q.checks_failed, 2);
    // The mean of the four scores: (100 + 66.67 + 75 + 80) / 4.
    EXPECT_NEAR(q.overall(), 80.41666666666667, 1e-12);
    EXPECT_EQ(scores[1].overall(), 0.0);
    EXPECT_FALSE(scores[1].coherence);
}

TEST(MalariaFlags, RecurringProblems) {
    engine::UnitResult u;
    u.status = "reported";
    const auto late = row_of(80, 100, 30, 20, std::nullopt, 10);
    // A poor past alone raises no flag: the unit reported this time. The silent unit below shows
    // the reverse, a present problem without history.
    EXPECT_TRUE(engine::flags(u, &late, &late).empty());
    u.status = "silent";
    EXPECT_TRUE(engine::flags(u, nullptr, nullptr).empty());
    using V = std::vector<std::string>;
    // Flags from the present come first, then those from history. "late" follows from the
    // completeness of 80; promptness is 100 in this row.
    EXPECT_EQ(engine::flags(u, &late, nullptr), (V{"silent", "late"}));
    u.status = "empty";
    u.checks = {{"c01", "incoherent", 1, 2, std::nullopt}};
    ScoreRow pos100;
    pos100.pos_num = 5;
    pos100.pos_den = 5;
    EXPECT_EQ(engine::flags(u, &pos100, nullptr), (V{"empty", "incoherent", "positivity_100"}));
    // 5.025 of 5 is 100.5%, which moves the flag from exactly 100 to above it.
    pos100.pos_num = 5.025;
    EXPECT_EQ(engine::flags(u, &pos100, nullptr), (V{"empty", "incoherent", "positivity_over"}));
    const auto half = row_of(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 50);
    EXPECT_EQ(engine::flags(u, &half, nullptr).back(), "severe_half");
    const auto almost = row_of(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 49.99);
    // At 49.99 the history shows no problem, so the present "empty" and "incoherent" are dropped
    // as well.
    EXPECT_EQ(engine::flags(u, &almost, nullptr), V{});
    const auto zero = row_of(0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // A completeness of 0 gives "late" but not "no_indicator", which needs reports that came in
    // without stored figures, as in the next case.
    EXPECT_EQ(engine::flags(u, &zero, nullptr), (V{"empty", "incoherent", "late"}));
    const auto full = row_of(100, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    const auto morb = row_of(std::nullopt, std::nullopt, std::nullopt, 100, std::nullopt, std::nullopt);
    EXPECT_EQ(engine::flags(u, &full, &morb), (V{"empty", "incoherent", "no_indicator", "morbidity_all"}));
    // The same problem in both past rows is listed once.
    EXPECT_EQ(engine::flags(u, &late, &late), (V{"empty", "incoherent", "late"}));
}

TEST(MalariaAreas, EveryFacilityCountsInAnArea) {
    data::Dataset d;
    // The area names vary in padding, prefix and case on purpose. Grouping goes by area id; the
    // name is trimmed and loses a leading "AS " only where that is the exact start of the stored
    // text.
    d.units = {{"f1", "F1", "Dunor", "a1", "AS  Alpha  "}, {"f2", "F2", "Dunor", "a1", "AS  Alpha  "},
               {"f3", "F3", "Dunor", "a2", " AS Bravo"},   {"f4", "F4", "Dunor", "a3", "AS "},
               {"f5", "F5", "Dunor", std::nullopt, std::nullopt}, {"f6", "F6", "Dunor", "a4", "as charlie"},
               {"f7", "F7", "Dunor", "a5", "AS Delta"}};
    d.population.set("a1", 2000);
    d.population.set("a2", 0);
    d.population.set("a3", 100);
    d.population.set("a4", 50);
    std::vector<engine::UnitResult> units(7);
    for (int i = 0; i < 7; ++i) units[i].id = "f" + std::to_string(i + 1);
    // Stored zeros make F1 a reporting facility, so area a1 counts two reporting and 0 + 30
    // confirmed cases.
    for (const char* k : {"simple_rdt", "simple_micro", "severe_rdt", "severe_micro"}) units[0].values.set(id(k), 0.0);
    units[1].values.set(id("simple_rdt"), 30);
    units[1].values.set(id("malaria_deaths"), 0.0);
    units[4].values.set(id("simple_rdt"), 99);       // no area
    units[6].values.set(id("simple_confirmed"), 7);  // an area without a population
    const auto rows = engine::area_rows(d, units);
    ASSERT_EQ(rows.size(), 6u);
    // Nothing is left of the name after the prefix, so the id takes its place. Rows sort without
    // regard to case, which puts "a3" before "Alpha" and "Delta" after "as charlie".
    EXPECT_EQ(rows[0].name, "a3");  // the prefix alone
    EXPECT_EQ(rows[1].name, "Alpha");
    EXPECT_EQ(rows[1].confirmed, 30.0);
    EXPECT_EQ(rows[1].deaths, 0.0);
    EXPECT_EQ(rows[1].facilities, 2);
    EXPECT_EQ(rows[1].reporting, 2);
    EXPECT_EQ(rows[2].name, "AS Bravo");
    EXPECT_FALSE(rows[2].confirmed);
    EXPECT_FALSE(rows[2].deaths);
    // A stored population of 0 is kept as 0, whereas area a5, which has none, stays empty and gets
    // no incidence.
    EXPECT_EQ(rows[2].population, 0.0);
    EXPECT_EQ(rows[3].name, "as charlie");
    EXPECT_EQ(rows[4].name, "Delta");
    EXPECT_EQ(rows[4].confirmed, 7.0);
    EXPECT_FALSE(rows[4].population);
    EXPECT_FALSE(rows[4].incidence());
    EXPECT_EQ(rows[5].name, "");  // the facilities without an area, last
    EXPECT_EQ(rows[5].area_id, "");
    EXPECT_EQ(rows[5].confirmed, 99.0);
    EXPECT_FALSE(rows[5].population);
    data::Dataset none = d;
    none.population = {};
    // Without population figures there are no area rows, not rows with blanks.
    EXPECT_TRUE(engine::area_rows(none, units).empty());
}

}  // namespace
