// The findings read off the vaccine stock grid, English and French: the
// stock-outs, the doses lost, use beyond what was available and the units
// the stock-out falls on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "legacy/epi_report/findings/findings.hpp"
#include "legacy/epi_report/model/model.hpp"
#include "legacy/epi_report/model/model_support.hpp"
#include "legacy/epi_report/text_support.hpp"

namespace findings = corvane::legacy::epi_report::findings;
namespace epi_data = corvane::legacy::epi_report::epi_data;
using corvane::base::OrderedMap;
using findings::Lines;

namespace {

using Lang = corvane::testing::epi::ReportLanguage;

// Held as UTF-8 text in a const char*, so a literal cannot be joined to it directly. One side of
// the first + has to be a std::string, which is why the French texts below start with
// std::string("1") + NB or wrap NB itself.
constexpr auto NB = "\u202F";  // the French group space

// One vaccine's stock card over a one-month period: its flows, and an
// opening balance when given, with the closing that makes the card add up.
struct Card {
    std::string vaccine;
    std::vector<std::pair<std::string, double>> flows;
    // Absent and 0 differ. With no value the card records neither an opening nor a closing
    // balance, while 0.0 records a real opening of zero and a closing worked out from it.
    std::optional<double> opening = std::nullopt;
};

// The stock records as the model settles them from the cards, in their order.
epi_data::Stock held_of(const std::vector<Card>& cards) {
    epi_data::Stock held;
    for (const auto& card : cards) {
        // The bucket is created even when the card has no flow, and the reference is used only
        // within this pass of the loop, before another vaccine is set.
        epi_data::StockBucket& bucket = held.set(card.vaccine, {});
        double closing = card.opening.value_or(0.0);
        for (const auto& [movement, value] : card.flows) {
            epi_data::_stock_add(bucket, movement, value, "202601");
            if (movement == "received") closing += value;
            if (movement == "used" || movement == "lost") closing -= value;
        }
        // Both balances go in under the same month as the flows, so opening, movements and closing
        // describe one period. Without an opening there is nothing to start the sum from, and the
        // closing worked out above is dropped.
        if (card.opening) {
            epi_data::_stock_add(bucket, "opening", *card.opening, "202601");
            epi_data::_stock_add(bucket, "closing", closing, "202601");
        }
    }
    // Runs once, after the last card, because it works on the whole store and the findings read
    // the records it leaves.
    epi_data::_finish_stock_store(held);
    return held;
}

// No opening is given, so a card of this kind, or of the next, has no balance and cannot lead to
// the finding on overuse.
Card out(std::string vaccine, double days) { return {std::move(vaccine), {{"stockout_days", days}}}; }
Card lost(std::string vaccine, double doses) { return {std::move(vaccine), {{"lost", doses}}}; }
// The arguments run received, opening, used, which is not the order of a stock card: card("B",
// 100, 50, 300) is 100 received on top of 50 held, so 150 available against 300 used. The opening
// is set even when 0, which keeps the vaccine eligible for the overuse finding.
Card card(std::string vaccine, double received, double opening, double used) {
    return {std::move(vaccine), {{"received", received}, {"used", used}}, opening};
}

// The tails open with the full stop that ends the list before them, so an expected text must stop
// right after its last name or figure.
const std::string OUT_EN_TAIL =
    ". A facility with no vaccine cannot vaccinate, so the coverage of these antigens should be read against these "
    "gaps before it is treated as performance.";
const std::string OUT_FR_TAIL =
    ". Une formation sans vaccin ne peut pas vacciner : lire la couverture de ces antig\u00e8nes au regard de ces "
    "ruptures.";
const std::string OVER_EN_TAIL = ". Either an opening balance or a receipt is missing from the return.";
const std::string OVER_FR_TAIL = ". Un stock initial ou une r\u00e9ception manque dans le rapport.";

struct StockCase {
    const char* name;
    std::vector<Card> cards;
    // Passed straight to the findings and printed as given. It need not agree with the cards,
    // which all sit in a single month.
    int months;
    // Given separately from the cards, and not derived from them. The case with units and no cards
    // shows that the units' sentence rests on this map alone.
    OrderedMap<double> by_unit;
    // Two entries stand for one finding, its sentence and then an empty string. An empty list
    // means that nothing is to be said.
    Lines en;
    Lines fr;
};

// The stock-out cases fix the counting: 10 + 30 + 20 + 20 + 5 = 85 days over five vaccines, PCV at
// 0 left out. Four are named, longest first, so Rota's 5 is in the total but not in the list, and
// MR and OPV, equal at 20, keep the order they are held in. Rounding sends 2.5 to 2 and 3.5 to 4.
// The losses work the same way: 150 doses in all, with A's 10 counted but unnamed.
const std::vector<StockCase>& stock_cases() {
    // The overuse cases set use against opening plus receipts. With 100 available, 105 used is let
    // pass and 106 is reported. A vaccine without an opening, a receipt or a use is passed over,
    // and a receipt of 0 counts as none: MR, with 10 in hand and 500 used, is not reported. Unlike
    // the other lists this one keeps the held order, spells out four vaccines and closes with the
    // number left, here 6 - 4 = 2.
    static const std::vector<StockCase> cases{
        {"nothing held", {}, 3, {}, {}, {}},
        {"nothing ran out or was lost", {out("BCG", 0), lost("MR", 0), card("Penta", 100, 0, 100)}, 3, {}, {}, {}},
        {"five stock-outs, two of equal days",
         {out("BCG", 10), out("Penta", 30), out("MR", 20), out("OPV", 20), out("Rota", 5), out("PCV", 0)},
         3,
         {},
         {"5 vaccines ran out at some point, 85 facility-days of stock-out summed across 3 months and every "
          "facility. The longest were Penta (30), MR (20), OPV (20), BCG (10)" +
              OUT_EN_TAIL,
          ""},
         {"5 vaccins ont connu une rupture, soit 85 jours-formation de rupture sur 3 mois. Les plus longues : "
          "Penta (30), MR (20), OPV (20), BCG (10)" +
              OUT_FR_TAIL,
          ""}},
        {"halves go to the even neighbour, one month is still months",
         {out("BCG", 2.5), out("MR", 3.5)},
         1,
         {},
         {"2 vaccines ran out at some point, 6 facility-days of stock-out summed across 1 months and every "
          "facility. The longest were MR (4), BCG (2)" +
              OUT_EN_TAIL,
          ""},
         {"2 vaccins ont connu une rupture, soit 6 jours-formation de rupture sur 1 mois. Les plus longues : "
          "MR (4), BCG (2)" +
              OUT_FR_TAIL,
          ""}},
        {"days and doses in the house style, thousands separated",
         {{"BCG", {{"stockout_days", 1000}, {"lost", 1500}}}},
         12,
         {},
         {"1 vaccine ran out at some point, 1,000 facility-days of stock-out summed across 12 months and every "
          "facility. The longest were BCG (1,000)" +
              OUT_EN_TAIL,
          "", "1,500 doses were recorded as lost, most in BCG (1,500).", ""},
         {std::string("1 vaccin a connu une rupture, soit 1") + NB + "000 jours-formation de rupture sur 12 mois. Les plus longues : "
          "BCG (1" + NB + "000)" +
              OUT_FR_TAIL,
          "",
          std::string("1") + NB + "500 doses ont \u00e9t\u00e9 enregistr\u00e9es comme perdues, principalement BCG (1" + NB +
              "500).",
          ""}},
        {"losses: the total counts every vaccine, four are named",
         {lost("A", 10), lost("B", 20), lost("Z", 0), lost("C", 30), lost("D", 40), lost("E", 50)},
         3,
         {},
         {"150 doses were recorded as lost, most in E (50), D (40), C (30), B (20).", ""},
         {"150 doses ont \u00e9t\u00e9 enregistr\u00e9es comme perdues, principalement E (50), D (40), C (30), B (20).", ""}},
        {"106 used against 100 available is past the bound, 105 is not",
         {card("BCG", 100, 0, 106), card("MR", 100, 0, 105)},
         3,
         {},
         {"1 vaccine records more doses used than were available: BCG used 106 against 100 available" + OVER_EN_TAIL,
          ""},
         {"1 vaccin enregistre plus de doses utilis\u00e9es que disponibles : BCG : 106 utilis\u00e9es pour 100 disponibles" +
              OVER_FR_TAIL,
          ""}},
        {"no receipt, no opening balance or no use: passed over",
         {{"BCG", {{"used", 500}}, 10.0},
          card("MR", 0, 10, 500),
          {"Penta", {{"received", 100}, {"used", 500}}},
          {"OPV", {{"received", 100}}, 10.0}},
         3,
         {},
         {},
         {}},
        {"six vaccines over what they had, in held order",
         {card("A", 100, 0, 200), card("B", 100, 50, 300), card("C", 100, 0, 110), card("D", 1000, 500, 2000),
          card("E", 100, 0, 120), card("F", 10, 0, 20)},
         3,
         {},
         {"6 vaccines record more doses used than were available: A used 200 against 100 available; B used 300 "
          "against 150 available; C used 110 against 100 available; D used 2,000 against 1,500 available; and 2 "
          "more" +
              OVER_EN_TAIL,
          ""},
         {"6 vaccins enregistrent plus de doses utilis\u00e9es que disponibles : A : 200 utilis\u00e9es pour 100 "
          "disponibles; B : 300 utilis\u00e9es pour 150 disponibles; C : 110 utilis\u00e9es pour 100 disponibles; D : 2" +
              std::string(NB) + "000 utilis\u00e9es pour 1" + NB + "500 disponibles; et 2 autres" + OVER_FR_TAIL,
          ""}},
        {"by unit alone",
         {},
         3,
         {{"CSI A", 0}, {"CSI B", 40}, {"CSI C", 90}, {"CSI D", 40}, {"CSI E", 12}, {"CSI F", 5}},
         {"Summed across vaccines, the stock-out falls most heavily on CSI C (90), CSI B (40), CSI D (40), CSI E "
          "(12), in vaccine-days. A unit can exceed the length of the period here, because each vaccine is counted "
          "separately.",
          ""},
         {"Cumul\u00e9es sur les vaccins, les ruptures p\u00e8sent surtout sur CSI C (90), CSI B (40), CSI D (40), CSI E (12), "
          "en jours-vaccin. Une unit\u00e9 peut d\u00e9passer la dur\u00e9e de la p\u00e9riode, chaque vaccin \u00e9tant compt\u00e9 s\u00e9par\u00e9ment.",
          ""}},
        {"units at 0 only", {}, 3, {{"CSI A", 0}}, {}, {}},
    };
    return cases;
}

}  // namespace

TEST(EpiFindingsStock, Cases) {
    for (const auto& c : stock_cases()) {
        // Built once and read under both languages, so the two texts are drawn from the same
        // figures.
        const epi_data::Stock held = held_of(c.cards);
        {
            // The findings take no language argument; the object in scope sets it. The inner block
            // ends the English setting before the French one begins, so the two do not overlap.
            Lang en("en");
            // The whole list is compared, blank entries included, so an extra finding fails the
            // case as surely as a wrong word. EXPECT lets the later cases run, and the name tells
            // which one failed.
            EXPECT_EQ(findings::stock(held, c.months, c.by_unit), c.en) << c.name;
        }
        Lang fr("fr");
        EXPECT_EQ(findings::stock(held, c.months, c.by_unit), c.fr) << c.name;
    }
}

TEST(EpiFindingsStock, FourFindingsInTheirOrder) {
    // Two cards are enough for four findings: BCG brings the stock-out and the loss, MR the
    // overuse with 200 against 100, and the unit map passed below brings the last.
    const epi_data::Stock held =
        held_of({{"BCG", {{"stockout_days", 4}, {"lost", 20}}}, card("MR", 100, 0, 200)});
    Lang en("en");
    const Lines lines = findings::stock(held, 3, {{"CSI A", 4}});
    // Four sentences with a blank after each. ASSERT stops the test here, since the indexing below
    // would run past the end of a shorter list.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(lines[0].starts_with("1 vaccine ran out at some point, 4 facility-days")) << lines[0];
    EXPECT_EQ(lines[2], "20 doses were recorded as lost, most in BCG (20).");
    EXPECT_TRUE(lines[4].starts_with("1 vaccine records more doses used than were available: MR used 200")) << lines[4];
    EXPECT_TRUE(lines[6].starts_with("Summed across vaccines, the stock-out falls most heavily on CSI A (4),"))
        << lines[6];
    // The odd positions hold the blanks that separate the findings; the sentences sit at 0, 2, 4
    // and 6.
    for (std::size_t i = 1; i < lines.size(); i += 2) EXPECT_EQ(lines[i], "");
}

// The totals count every vaccine held; the part of them on a vaccine the
// table has no column for (the regional table has none for MenA or HepB0)
// is said beside the total, so the total and the columns reconcile; under
// a table whose rows are the vaccines (the district's), what no row shows.
TEST(EpiFindingsStock, TheTotalsSayWhatNoColumnShows) {
    // The days come to 20 + 32 + 8 = 60 over three vaccines and the losses to 300 + 653 + 7 + 40 =
    // 1,000. HepB0 has a loss but no days of stock-out, so it must appear in the note on losses
    // and stay out of the note on days.
    const epi_data::Stock held = held_of({{"Penta", {{"stockout_days", 20}, {"lost", 300}}},
                                          {"MenA", {{"stockout_days", 32}, {"lost", 653}}},
                                          {"HepB0", {{"lost", 7}}},
                                          {"BCG", {{"stockout_days", 8}, {"lost", 40}}}});
    const std::vector<std::string> shown{"BCG", "Penta"};
    struct Case {
        const char* what;
        // An empty list adds no note at all: it reads as nothing left unshown, not as no vaccine
        // shown.
        std::vector<std::string> shown;
        const char* lang;
        // Stops at the start of the list of longest stock-outs, which is far enough to take in the
        // note placed after the total.
        std::string out;   // the start of the stock-out sentence
        std::string lost;  // the loss sentence
        // Changes only the noun in the note, column or row, colonne or ligne. The cases that leave
        // it out are checked against the column wording.
        findings::StockTable table = findings::StockTable::columns;
    };
    const std::vector<Case> cases{
        {"every vaccine shown", {}, "en", "3 vaccines ran out at some point, 60 facility-days of stock-out summed "
                                          "across 3 months and every facility. The longest",
         "1,000 doses were recorded as lost, most in MenA (653), Penta (300), BCG (40), HepB0 (7)."},
        {"MenA and HepB0 without a column", shown, "en",
         "3 vaccines ran out at some point, 60 facility-days of stock-out summed across 3 months and every facility "
         "(32 of them MenA, which no column above shows). The longest",
         "1,000 doses were recorded as lost (653 of them MenA and 7 HepB0, which no column above shows), most in MenA "
         "(653), Penta (300), BCG (40), HepB0 (7)."},
        {"French", shown, "fr",
         "3 vaccins ont connu une rupture, soit 60 jours-formation de rupture sur 3 mois (dont 32 de MenA, "
         "qu'aucune colonne ci-dessus ne montre). Les plus longues",
         "1\u202f000 doses ont \u00e9t\u00e9 enregistr\u00e9es comme perdues (dont 653 de MenA et 7 de HepB0, "
         "qu'aucune colonne ci-dessus ne montre), principalement MenA (653), Penta (300), BCG (40), HepB0 (7)."},
        {"MenA and HepB0 without a row", shown, "en",
         "3 vaccines ran out at some point, 60 facility-days of stock-out summed across 3 months and every facility "
         "(32 of them MenA, which no row above shows). The longest",
         "1,000 doses were recorded as lost (653 of them MenA and 7 HepB0, which no row above shows), most in MenA "
         "(653), Penta (300), BCG (40), HepB0 (7).",
         findings::StockTable::rows},
        {"French, without a row", shown, "fr",
         "3 vaccins ont connu une rupture, soit 60 jours-formation de rupture sur 3 mois (dont 32 de MenA, "
         "qu'aucune ligne ci-dessus ne montre). Les plus longues",
         "1\u202f000 doses ont \u00e9t\u00e9 enregistr\u00e9es comme perdues (dont 653 de MenA et 7 de HepB0, "
         "qu'aucune ligne ci-dessus ne montre), principalement MenA (653), Penta (300), BCG (40), HepB0 (7).",
         findings::StockTable::rows},
    };
    for (const auto& c : cases) {
        Lang language(c.lang);
        // With no units, receipts or use, only the stock-out and the losses can be reported, so
        // the loss sentence is at index 2.
        const Lines lines = findings::stock(held, 3, {}, c.shown, c.table);
        // A failure here leaves the whole test, not just this case, so the cases after it are not
        // run.
        ASSERT_GE(lines.size(), 4u) << c.what;
        EXPECT_TRUE(lines[0].starts_with(c.out)) << c.what << ": " << lines[0];
        EXPECT_EQ(lines[2], c.lost) << c.what;
    }
}

// A unit's stock-out days count every vaccine its stock holds, one without
// a row or column included; an absent figure counts 0.
TEST(EpiFindingsStock, AUnitsStockOutDaysCountEveryVaccine) {
    // Lost doses add nothing: 6 + 2 = 8 with BCG's 5 left aside. A negative figure is summed as it
    // stands, 3 - 1 = 2, and is not raised to 0. An empty store gives 0.
    const std::vector<std::pair<std::vector<Card>, double>> cases{
        {{}, 0},
        {{out("Penta", 6), out("MenA", 2), lost("BCG", 5)}, 8},
        {{out("HepB0", 3), out("MR", -1)}, 2},
    };
    for (const auto& [cards, days] : cases) EXPECT_EQ(findings::stockout_days(held_of(cards)), days);
}

// The units' sentence sums the same vaccines as the total before it, and
// names those the table above does not show, so that a unit's figure reads
// against the total.
TEST(EpiFindingsStock, TheUnitsSentenceNamesTheVaccinesNoTableShows) {
    // The days add up to 20 + 2 + 1 + 0 = 23, the figure given to the one unit below. BCG's 0 adds
    // nothing.
    const epi_data::Stock held = held_of({out("Penta", 20), out("MenA", 2), out("HepB0", 1), out("BCG", 0)});
    const OrderedMap<double> by_unit{{"Brindle", 23}};
    struct Case {
        const char* what;
        // A vaccine is named in the sentence when it has days of stock-out and is not in this
        // list. Adding HepB0 to the list leaves MenA alone to be named.
        std::vector<std::string> shown;
        const char* lang;
        std::string units;  // the start of the units' sentence
    };
    const std::vector<Case> cases{
        {"every vaccine shown", {}, "en", "Summed across vaccines, the stock-out falls most heavily on Brindle (23),"},
        {"MenA and HepB0 without a column", {"BCG", "Penta"}, "en",
         "Summed across vaccines, MenA and HepB0 included, the stock-out falls most heavily on Brindle (23),"},
        {"MenA alone", {"BCG", "Penta", "HepB0"}, "en",
         "Summed across vaccines, MenA included, the stock-out falls most heavily on Brindle (23),"},
        {"French", {"BCG", "Penta"}, "fr",
         "Cumul\u00e9es sur les vaccins, MenA et HepB0 compris, les ruptures p\u00e8sent surtout sur Brindle (23),"},
    };
    for (const auto& c : cases) {
        Lang language(c.lang);
        const Lines lines = findings::stock(held, 3, by_unit, c.shown);
        // No loss and no overuse on these cards, so the units' sentence follows the stock-out
        // directly and sits at index 2, not 6.
        ASSERT_EQ(lines.size(), 4u) << c.what;
        EXPECT_TRUE(lines[2].starts_with(c.units)) << c.what << ": " << lines[2];
    }
}

TEST(EpiFindingsStock, NamesStayOnTheirLine) {
    // A name with a line break would split a sentence that has to fill a single entry of the list.
    // The break becomes a space, and the pair \r\n in the unit's name below becomes one space, not
    // two.
    const epi_data::Stock held = held_of({out("BCG\nx", 3)});
    Lang en("en");
    const Lines lines = findings::stock(held, 1, {{"CSI\r\nNord", 3}});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("BCG x (3)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find("CSI Nord (3)"), std::string::npos) << lines[2];
}

namespace {

namespace t = corvane::testing::epi;

// The same identifier is spelled out again in the JSON added by write_metadata. The two must
// change together, or the rows written with this one no longer match the metadata.
constexpr const char* STOCKOUT = "coStkRupt01";

// The model deployment, its combinations holding the days of stock-out too.
class EpiFindingsStockModel : public t::EpiModelDeployment {
protected:
    void write_metadata() override {
        // The base class has to write its files first, as the next step reads one of them back and
        // extends it.
        t::EpiModelDeployment::write_metadata();
        std::string bundle = corvane::base::read_file(res() / "metadata" / "meta_bundle.json");
        // Swaps the last ] of the file for a comma, the new entry and a fresh ]. This relies on
        // that bracket closing the list and on the list already having an entry, otherwise the
        // comma would break the JSON. With no bracket at all, rfind gives npos and replace throws
        // std::out_of_range.
        bundle.replace(bundle.rfind(']'), 1, R"J(, {"id": "coStkRupt01", "name": "Jours de rupture"}])J");
        t::put(res() / "metadata" / "meta_bundle.json", bundle);
    }

    // A quarter in two districts: CSI Alpha's Penta card adds up (and
    // uses more than it had), CSI Beta's BCG was never received; days
    // without vaccine in Dunor and Hollin.
    epi_data::Model quarter(const std::string& scope) {
        // Alpha's Penta has 10 + 20 = 30 available and 40 used, hence the closing of -10. Beta's
        // BCG has 300 used with no opening or receipt, so it must not be reported as overuse. Days
        // of stock-out are 5 for Alpha, 12 + 2 = 14 for Beta and 30 for the last row.
        const std::string rows =
            t::line(t::STOCK_PENTA, "202601", t::ALPHA, t::OPENING, "10") +
            t::line(t::STOCK_PENTA, "202601", t::ALPHA, t::RECEIVED, "20") +
            t::line(t::STOCK_PENTA, "202601", t::ALPHA, t::USED, "40") +
            t::line(t::STOCK_PENTA, "202601", t::ALPHA, t::CLOSING, "-10") +
            t::line(t::STOCK_PENTA, "202601", t::ALPHA, STOCKOUT, "5") +
            t::line(t::STOCK_BCG, "202602", t::BETA, t::USED, "300") +
            t::line(t::STOCK_BCG, "202602", t::BETA, t::LOST_STOCK, "1200") +
            t::line(t::STOCK_BCG, "202602", t::BETA, STOCKOUT, "12") +
            t::line(t::STOCK_PENTA, "202602", t::BETA, STOCKOUT, "2") +
            t::line(t::STOCK_PENTA, "202601", t::MARO_H, STOCKOUT, "30");
        // The quarter spans three months although the rows fill two, and the sentences below say
        // 3: the length comes from the period asked for, not from the months with data.
        return epi_data::build(cache_of(rows), scope, "2026Q1");
    }
};

// Each unit's stock-out days summed over its vaccines, units at 0 left out.
OrderedMap<double> days_by_unit(const OrderedMap<epi_data::Stock>& stores) {
    OrderedMap<double> by_unit;
    for (const auto& [unit, store] : stores) {
        double days = 0.0;
        // A vaccine with no such flow counts as 0, which lets a unit with losses or use alone come
        // out at 0 and be left out.
        for (const auto& [vaccine, record] : store) days += record.flow("stockout_days").value_or(0.0);
        if (days != 0.0) by_unit.set(unit, days);
    }
    return by_unit;
}

}  // namespace

// The regional logistics section: the scope's stock as the model holds it,
// and each district's stock-out days.
TEST_F(EpiFindingsStockModel, RegionalLogisticsRows) {
    const epi_data::Model model = quarter("REGION");
    const OrderedMap<double> by_district = days_by_unit(model.district_stock);
    // Dunor has 5 + 12 + 2 = 19 and Hollin 30. Their sum, 49, is also the total in the stock-out
    // sentence below, where the same days are split by vaccine: Penta 5 + 2 + 30 = 37 and BCG 12.
    EXPECT_EQ(by_district, (OrderedMap<double>{{"Dunor", 19}, {"Hollin", 30}}));
    Lang en("en");
    // The month count is a size, so it is cast to the int the findings are given elsewhere. The
    // full list is compared, which also shows that BCG's 300 used brings no overuse finding.
    EXPECT_EQ(findings::stock(model.stocks, static_cast<int>(model.months.size()), by_district),
              Lines({"2 vaccines ran out at some point, 49 facility-days of stock-out summed across 3 months and "
                     "every facility. The longest were Penta (37), BCG (12)" +
                         OUT_EN_TAIL,
                     "", "1,200 doses were recorded as lost, most in BCG (1,200).", "",
                     "1 vaccine records more doses used than were available: Penta used 40 against 30 available" +
                         OVER_EN_TAIL,
                     "",
                     "Summed across vaccines, the stock-out falls most heavily on Hollin (30), Dunor (19), in "
                     "vaccine-days. A unit can exceed the length of the period here, because each vaccine is counted "
                     "separately.",
                     ""}));
}

// The district stock subsection: the district's stock and each facility's
// stock-out days.
TEST_F(EpiFindingsStockModel, DistrictStockRows) {
    // Narrowing the scope to the district drops Hollin's 30 days, so Penta falls from 37 to 7 and
    // BCG, at 12, now comes first.
    const epi_data::Model model = quarter("Dunor");
    const OrderedMap<double> by_facility = days_by_unit(model.facility_stock);
    Lang fr("fr");
    const Lines lines = findings::stock(model.stocks, static_cast<int>(model.months.size()), by_facility);
    // Eight entries means that all four findings are present; the losses at index 2 are counted
    // here but their text is not compared.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "2 vaccins ont connu une rupture, soit 19 jours-formation de rupture sur 3 mois. Les plus "
                        "longues : BCG (12), Penta (7)" +
                            OUT_FR_TAIL);
    // Same figures as for the region, since the Penta opening, receipt and use all come from
    // Alpha, inside this district.
    EXPECT_EQ(lines[4], "1 vaccin enregistre plus de doses utilis\u00e9es que disponibles : Penta : 40 utilis\u00e9es pour 30 "
                        "disponibles" +
                            OVER_FR_TAIL);
    // The units are now facilities: Beta with 12 + 2 = 14 and Alpha with 5, which add up to the 19
    // days in the first sentence.
    EXPECT_EQ(lines[6], "Cumul\u00e9es sur les vaccins, les ruptures p\u00e8sent surtout sur CSI Beta (14), CSI Alpha (5), en "
                        "jours-vaccin. Une unit\u00e9 peut d\u00e9passer la dur\u00e9e de la p\u00e9riode, chaque vaccin \u00e9tant compt\u00e9 "
                        "s\u00e9par\u00e9ment.");
}
