// Sections 9 (HIV) and 12 (non-communicable diseases) on a small district:
// the Markdown of each builder against golden files in both languages, the
// figures (numbered on in order, one PNG each, 150 dpi, as high as their kind
// draws, the same bytes again), and the edges of every sentence, callout and
// figure.
#include <gtest/gtest.h>

#include <map>

#include "base/files.hpp"
#include "legacy/halvern/charts/charts.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/sections/maternal_fixture.hpp"
#include "plot/png.hpp"

namespace fs = std::filesystem;
namespace i18n = corvane::legacy::halvern::i18n;
namespace charts = corvane::legacy::halvern::charts;
using namespace corvane::testing::maternal;
using corvane::testing::document;
using corvane::testing::Json;
using corvane::testing::nb;

namespace {

// The builders get nothing but rows under these element texts, so a count is recognised by its
// text. Spelling, accents and numbering have to stay as they are, TESTED without its accents and
// the others with theirs. A changed letter could make a count look absent, and an absent TESTED
// turns the whole HIV section into its no-data line.
const std::string TESTED = "CNLS_5.2.1_1.Nombre de personnes testees dans le mois";
const std::string RESULTS = "CNLS_5.2.1_2.Nombre de personnes ayant retiré leurs résultats";
const std::string NEWPOS = "CNLS_5.2.1_3.Nombre de personnes nouvellement testées positives";
// The part of the treatment share, whose whole is NEWPOS. It may exceed that whole, 61 against 60
// in the quarter below. ONART is a separate count: it is weighed against 1.5 times NEWPOS for the
// callout and draws no bar in the testing cascade.
const std::string NEWTREAT =
    "CNLS_5.2.1_4.Nombre de personnes mise sous traitement parmi les personnes nouvellement testées positives";
const std::string ONART = "CNLS_5.2.1_5.Nombre total de personnes mis sous TARV";
// Taken from the month documents and not from the document handed to the builder. The quarter
// below therefore has no row of it, and a test of the active file has to call put_doc() first.
const std::string ACTIVE = "CNLS_5.2.2_1.Nombre de PVVIH sous ARV ayant reçu le traitement du mois (file active)";
const std::string KNOWNPOS = "CNLS_5.3_1.Nombre de FEC déjà connues VIH+ au moment de la CPN1";
const std::string INITART = "CNLS_5.3_2.Nombre de FEC VIH+ qui ont initié la TARV sur site";
const std::string ALREADY = "CNLS_5.3_3.Nombre de FEC VIH+ déjà sous TARV au moment de la CPN1";
const std::string HIVDELIV = "CNLS_5.3_4.Nombre de femmes VIH+ ayant accouché dans la formation";
const std::string BORN = "CNLS_5.3_5.Nombre d'enfants nés de mères VIH+ dans la FOSA";
const std::string NVP = "CNLS_5.3_6.Nombre d'enfants exposés ayant débuté l'ARV prophylactique (NVP)";
const std::string PCR = "CNLS_5.3_7.Nombre d'enfants exposés dépistés par PCR entre 6 et 8 semaines";

const std::string DIAB_CONS = "RMA2026_5.1_30.Cons_Diabete";
// Types 1 and 2 are added into one count of newly diagnosed cases: 1 and 1 of type 1 with 3 of
// type 2 read as 5. New cases alone are enough to open the section, with 0 consultations written.
const std::string DIAB_NEW1 = "RMA2026_5.10_1.Nouveaux cas de diabète de type 1";
const std::string DIAB_NEW2 = "RMA2026_5.10_2.Nouveaux cas de diabète de type 2";
const std::string DIAB_DEATH = "RMA2026_5.10_3.Nombre de décès liés au diabète";
const std::string DIAB_SCREEN = "RMA2026_5.10_4.Nombre de personnes dépistées de diabète lors des VAD";
const std::string HTA_SCREEN = "RMA2026_5.10_5.Nombre de personnes dépistées de l'HTA lors des VAD";
const std::string NCD_TALKS = "RMA2026_5.10_6.Nombre de causeries éducatives réalisées sur le diabète et l'HTA";
const std::string HTA_CONS = "RMA2026_5.1_5.Cons_Maladies hypertensives";

// One facility's value of an element.
Json one(const std::string& element, double v) { return row(element, {{ALPHA, v}}); }

// The quarter: every callout of the testing paragraph, the whole PMTCT
// cascade, and every sentence of the NCD paragraph but the hypertension note.
Json hiv_ncd_quarter() {
    // The sums behind the golden text: 2000 tested, 1900 results (95.0%), 60 new positives (3.0%)
    // and 61 treated. On the PMTCT side there are 10 exposed births, 11 on NVP and 8 PCR tests.
    // Diabetes consultations come to 240, the same as the 70, 90 and 80 that months() writes. A
    // changed value moves the golden files and may cross a bound that decides which sentence
    // appears.
    Json doc = document("District Dunor",
                        {
                            row4(TESTED, 800, 600, 400, 200),
                            row4(RESULTS, 780, 560, 380, 180),
                            row4(NEWPOS, 30, 15, 10, 5),
                            row4(NEWTREAT, 30, 16, 10, 5),  // one more than the new positives
                            row4(ONART, 50, 25, 15, 1),     // 91, above 1.5 x 60
                            row4(ANC1, 300, 250, 150, 100),
                            row4(KNOWNPOS, 4, 3, 2, 1),
                            row4(ALREADY, 5, 4, 2, 1),
                            row4(INITART, 3, 2, 2, 1),
                            row4(HIVDELIV, 4, 3, 1, 1),
                            row4(BORN, 4, 3, 2, 1),
                            row4(NVP, 5, 3, 2, 1),  // one more than the exposed births
                            row4(PCR, 4, 2, 1, 1),  // 80% of them, on track
                            row4(DIAB_CONS, 120, 80, 30, 10),
                            row4(DIAB_NEW1, 2, 1, 0, 0),
                            row4(DIAB_NEW2, 12, 8, 4, 1),
                            row4(DIAB_DEATH, 2, 1, 0, -1),
                            row4(DIAB_SCREEN, 1200, 300, 0, -1),
                            row4(HTA_SCREEN, 900, 600, 0, -1),
                            row4(NCD_TALKS, 6, 4, 2, 2),
                            row4(HTA_CONS, 400, 300, 200, 100),
                        },
                        "2026Q1");
    // The number of months the document covers, the same 3 that build() passes to the builders as
    // an argument.
    doc["months_included"] = 3;
    return doc;
}

// Fixture shared by both sections. months() writes the month documents that a Trend reads, build()
// runs the two builders over a quarter, and hiv() and ncd() run a single builder over one month.
// District and period keys have to agree between put_doc(), Figures, Trend and figure_dir(),
// otherwise the charts find no months or the checks look for pictures in another folder.
class HalvernHivNcd : public MaternalTree {
protected:
    // The quarter's months: the active file 310, 325 then nothing, diabetes
    // consultations in each.
    void months() const {
        // March's 0 is written as a row holding zero, which is not the same as a month without the
        // row. The active file then stands at 0 as of March, whereas a March without the row falls
        // back to February's 325.
        const double active[] = {310, 325, 0};
        const double diab[] = {70, 90, 80};
        // The month key is a fixed "20260" and one digit, giving 202601 to 202603. It would not
        // carry past September.
        for (int m = 0; m < 3; ++m)
            put_doc("20260" + std::to_string(m + 1), "District_Dunor",
                    document("District Dunor", {one(ACTIVE, active[m]), one(DIAB_CONS, diab[m])}));
    }

    struct Built {
        report::Lines hiv, ncd;
        int figures = 0;
    };
    // Both builders in report order over one Figures.
    static Built build(const std::string& lang, const Json& doc, const std::string& period = "2026Q1",
                       const std::string& plabel = "Q1 2026") {
        // The language is shared state that the builders read while they write, so it is set
        // before them, and it stays in force after the call. The hiv() and ncd() helpers do not
        // set it: a test that uses them runs in whatever language was set last, which is why
        // several tests put "en" back at their end.
        i18n::set_lang(lang);
        // One Figures for both sections: its counter runs on from the HIV figures to the diabetes
        // chart, as in a full report. The same district and period key the month documents that
        // Trend looks up.
        report::Figures figs("District_Dunor", period);
        report::Trend trend("District_Dunor", period);
        Built out;
        // The HIV section has to run first, since the number of the diabetes chart depends on how
        // many figures were kept before it: 4 in the full quarter, but 3 when the PMTCT cascade is
        // not drawn.
        out.hiv = report::hiv_section(doc, Json::object(), 3, figs, trend, std::nullopt, plabel, "DUNOR");
        out.ncd = report::ncd_section(doc, Json::object(), 3, figs, trend, std::nullopt, plabel, "DUNOR");
        out.figures = figs.n;
        return out;
    }
    // A builder over these entries and a month (no monthly chart), the
    // figures it took.
    template <class Builder>
    static report::Lines month_of(Builder builder, const std::vector<Json>& rows, int* figures) {
        // Period 202601 with a month count of 1 is the single-month case: neither the active file
        // nor the monthly diabetes chart appears. The period label is the bare letter P, hence
        // "during P" in the expected paragraphs, and the pictures go under District_Dunor_202601.
        report::Figures figs("District_Dunor", "202601");
        report::Trend trend("District_Dunor", "202601");
        auto lines = builder(document("District Dunor", rows), Json::object(), 1, figs, trend, std::nullopt, "P",
                             "DUNOR");
        // The pointer is optional. Callers that check the count often start it at -1, so that a
        // count never written could not pass for zero.
        if (figures) *figures = figs.n;
        return lines;
    }
    static report::Lines hiv(const std::vector<Json>& rows, int* figures = nullptr) {
        return month_of(report::hiv_section, rows, figures);
    }
    static report::Lines ncd(const std::vector<Json>& rows, int* figures = nullptr) {
        return month_of(report::ncd_section, rows, figures);
    }
};

// Counts figure lines by their opening. rfind() with position 0 can match at the start of the line
// only, so a mention of a figure inside a paragraph does not count, and each comparison adds 0 or
// 1. The opening is the same in French, where captions also begin with "Figure".
std::size_t figure_lines(const report::Lines& lines) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.rfind("![Figure ", 0) == 0;
    return n;
}

// The height in pixels a chart of this kind is cropped to lies a few white
// pixels under its drawn height.
void expect_height(const fs::path& png, double inches, const std::string& what) {
    const auto info = corvane::plot::png_info(png);
    // This ASSERT leaves the helper alone, not the test that called it: it keeps the next line
    // from reading an empty optional, and the caller goes on with its other checks.
    ASSERT_TRUE(info.dpi.has_value()) << what;
    // PNG stores its resolution as whole pixels per metre, so 150 dpi cannot be held exactly: 5906
    // per metre is about 150.01. Hence a tolerance and not an equality.
    EXPECT_NEAR(*info.dpi, 150, 0.5) << what;
    EXPECT_LE(info.width, 990) << what;
    // Cropping may take up to 15 pixels off the drawn height and may never add any. A 2.6 inch
    // chart is drawn 390 pixels high, so 375 to 390 pass. This is also how the tests count bars,
    // since the expected height of a cascade comes from its number of bars.
    EXPECT_LE(info.height, inches * 150) << what;
    EXPECT_GE(info.height, inches * 150 - 15) << what;
}

}  // namespace

// Holds the full wording of both sections. The month documents have to be written first: without
// them the active-file sentence and both monthly charts would be absent, and the count would not
// reach 4 (testing cascade, active file, PMTCT cascade, diabetes by month).
TEST_F(HalvernHivNcd, GoldenMarkdownInBothLanguages) {
    months();
    for (const std::string lang : {"en", "fr"}) {
        // The period label is the caller's text and the builders print it as given, so the French
        // run has to pass "T1 2026" itself. Month names such as "mars 2026", on the other hand,
        // are put into French by the section.
        const Built built = build(lang, hiv_ncd_quarter(), "2026Q1", lang == "fr" ? "T1 2026" : "Q1 2026");
        const std::string suffix = lang == "fr" ? "_fr.md" : ".md";
        expect_golden_lines(built.hiv, "hiv" + suffix);
        expect_golden_lines(built.ncd, "ncd" + suffix);
        EXPECT_EQ(built.figures, 4) << lang;
    }
}

// French changes the verb and the participle along with the noun, so whole phrases are compared
// for 1 and for 2. The HIV fragment stops at "soit", which leaves the positivity rate out of this
// test.
TEST_F(HalvernHivNcd, FrenchCountsOfOneInTheSingular) {
    i18n::set_lang("fr");
    for (const double n : {1.0, 2.0}) {
        const bool one_only = n == 1;
        const auto hiv_lines = hiv({one(TESTED, 100), one(NEWPOS, n)});
        EXPECT_EQ(holding(hiv_lines, one_only ? "**1** personne a été nouvellement testée positive, soit"
                                              : "**2** personnes ont été nouvellement testées positives, soit"),
                  1u)
            << text_of(hiv_lines);
        // The 40 consultations are needed: a document with deaths but neither consultations nor
        // new cases gives the no-data line, and the sentence on deaths would never be reached.
        const auto ncd_lines = ncd({one(DIAB_CONS, 40), one(DIAB_DEATH, n)});
        EXPECT_EQ(holding(ncd_lines, one_only ? "**1** décès lié au diabète a été enregistré — "
                                              : "**2** décès liés au diabète ont été enregistrés — "),
                  1u)
            << text_of(ncd_lines);
    }
}

TEST_F(HalvernHivNcd, NoDataLinesInBothLanguages) {
    // Everything but the HIV tests, diabetes consultations and new cases.
    const Json doc = document("District Dunor",
                              {one(RESULTS, 9), one(NEWPOS, 3), one(NEWTREAT, 3), one(ONART, 4), one(ANC1, 50),
                               one(KNOWNPOS, 2), one(BORN, 2), one(DIAB_DEATH, 1), one(DIAB_SCREEN, 20),
                               one(HTA_SCREEN, 20), one(NCD_TALKS, 2), one(HTA_CONS, 30)},
                              "2026Q1");
    // The month documents are there on purpose. They hold an active file and diabetes
    // consultations that could be charted, yet both sections stay at one line, because the
    // document of the period decides whether a section has data.
    months();
    for (const std::string lang : {"en", "fr"}) {
        const Built built = build(lang, doc);
        ASSERT_EQ(built.hiv.size(), 1u);
        ASSERT_EQ(built.ncd.size(), 1u);
        expect_golden_lines({built.hiv[0], built.ncd[0]}, lang == "fr" ? "hiv_ncd_no_data_fr.md" : "hiv_ncd_no_data.md");
        EXPECT_EQ(built.figures, 0);
    }
    // Checked after both languages: no picture may be left on disk, not even one that no line
    // links to.
    EXPECT_TRUE(figure_pictures(figure_dir("2026Q1")).empty());
}

TEST_F(HalvernHivNcd, FiguresRunOnOnePictureEachAsHighAsTheirKind) {
    months();
    const Built built = build("en", hiv_ncd_quarter());
    std::vector<std::string> lines;
    // Gathers the figure lines in report order, HIV before NCD, so that an index in this list plus
    // one is the number the figure must carry.
    for (const auto* part : {&built.hiv, &built.ncd})
        for (const auto& l : *part)
            if (l.rfind("![Figure ", 0) == 0) lines.push_back(l);
    // The order has to match the report, since the loop pairs entry i with figure i + 1. The
    // testing cascade draws tested, results, new positives and treated. The PMTCT cascade draws
    // ANC1, known positives, already on ART, newly initiated, deliveries, births, NVP and PCR.
    const std::vector<std::pair<std::string, double>> kinds = {
        {"testing cascade", charts::top_causes_height(4)},
        {"active file", 2.6},
        // Known positives and women already on ART apart: eight bars.
        {"PMTCT cascade", charts::top_causes_height(8)},
        {"diabetes by month", 2.6},
    };
    ASSERT_EQ(lines.size(), kinds.size());
    // The last part of this path is the folder of the build, which the Markdown link has to name
    // between the period folder and the file. That is why the expected link below is put together
    // from dir.filename() and not written out.
    const fs::path dir = figure_dir("2026Q1");
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::string file = report::figure_file_name(static_cast<int>(i) + 1);
        EXPECT_EQ(lines[i].rfind("![Figure " + std::to_string(i + 1) + ": ", 0), 0u) << lines[i];
        EXPECT_TRUE(lines[i].ends_with("](figures/District_Dunor_2026Q1/" + corvane::base::path_text(dir.filename()) + "/" +
                                       file + ")"))
            << lines[i];
        expect_height(dir / file, kinds[i].second, kinds[i].first);
    }
    // As many pictures as figure lines: a chart drawn and then dropped must not leave its file
    // behind.
    EXPECT_EQ(figure_pictures(dir).size(), kinds.size());
}

TEST_F(HalvernHivNcd, SameInputsSameMarkdownAndPictures) {
    months();
    const Built first = build("fr", hiv_ncd_quarter());
    // The pictures are read between the two builds, so the comparison at the end sets the first
    // build's bytes against the second's. Only the link text goes through figures_as_any_build(),
    // which replaces the build's folder by a placeholder, since that folder may differ from one
    // build to the next.
    const auto bytes = figure_pictures(figure_dir("2026Q1"));
    const Built again = build("fr", hiv_ncd_quarter());
    EXPECT_EQ(figures_as_any_build(first.hiv), figures_as_any_build(again.hiv));
    EXPECT_EQ(figures_as_any_build(first.ncd), figures_as_any_build(again.ncd));
    EXPECT_EQ(figure_pictures(figure_dir("2026Q1")), bytes);
}

// ---- section 9: the testing paragraph and cascade

TEST_F(HalvernHivNcd, NoTestsGiveTheNoDataLineWhateverElseIsThere) {
    int figures = -1;
    // TESTED is present with value 0, which counts the same as an absent row. The other rows would
    // each earn a sentence or a bar if there were tests, which shows that nothing is written
    // before the tests are checked.
    const auto lines = hiv({one(TESTED, 0), one(RESULTS, 90), one(NEWPOS, 9), one(NEWTREAT, 9), one(ONART, 20),
                            one(ANC1, 100), one(KNOWNPOS, 3), one(INITART, 2), one(BORN, 3)},
                           &figures);
    EXPECT_EQ(lines, report::Lines{"_No HIV programme data reported in DHIS2 for this period._"});
    EXPECT_EQ(figures, 0);
}

// Runs each sentence of the testing paragraph on both sides of its condition and compares the
// paragraph as a whole, so that joining words and full stops are checked along with the figures.
TEST_F(HalvernHivNcd, TestingParagraphAtItsBounds) {
    struct Case {
        const char* what;
        std::vector<Json> rows;
        std::string paragraph;
        // Counts without a value draw no bar: 200 tested with 4 new positives and 4 treated make
        // 3. The number is not read from the output but checked through the height of the picture.
        std::size_t bars;  // of the cascade
    };
    // New positives are weighed twice. Treated over new positives takes the over-100 tail once
    // past the whole: 5 of 4 is 125.0%, while 4 of 4 reads "of them (100.0%)". Initiations need to
    // be strictly above 1.5 times the new positives: with 4 the bound is 6, so 6 says nothing and
    // 6.5 adds the callout. With no new positive neither sentence appears, even with 40
    // initiations, and a treated count then shows as a bar only.
    const Case cases[] = {
        {"no results: the label and a full stop, no results bar",
         {one(TESTED, 200), one(NEWPOS, 4), one(NEWTREAT, 4)},
         "A total of **200** HIV tests were conducted in the district during P. **4** persons were newly tested "
         "positive, a positivity rate of **2.0%**, and **4** of them (100.0%) were put on treatment.",
         3},
        {"no new positive: no second or third sentence whatever the initiations",
         {one(TESTED, 200), one(RESULTS, 150), one(ONART, 40)},
         "A total of **200** HIV tests were conducted in the district during P, and 75.0% of tested persons "
         "collected their results.",
         2},
        {"no treatment: the bold rate and a full stop",
         {one(TESTED, 200), one(RESULTS, 200), one(NEWPOS, 6)},
         "A total of **200** HIV tests were conducted in the district during P, and 100.0% of tested persons "
         "collected their results. **6** persons were newly tested positive, a positivity rate of **3.0%**.",
         3},
        {"one more treated than found: the over-100 tail",
         {one(TESTED, 200), one(RESULTS, 190), one(NEWPOS, 4), one(NEWTREAT, 5)},
         "A total of **200** HIV tests were conducted in the district during P, and 95.0% of tested persons "
         "collected their results. **4** persons were newly tested positive, a positivity rate of **2.0%**, and "
         "**5** were put on treatment (125.0% — above 100% because people diagnosed earlier or referred in also "
         "start treatment).",
         4},
        {"initiations exactly 1.5 times the new positives: no callout",
         {one(TESTED, 200), one(RESULTS, 190), one(NEWPOS, 4), one(NEWTREAT, 3), one(ONART, 6)},
         "A total of **200** HIV tests were conducted in the district during P, and 95.0% of tested persons "
         "collected their results. **4** persons were newly tested positive, a positivity rate of **2.0%**, and "
         "**3** of them (75.0%) were put on treatment.",
         4},
        {"initiations just above: the callout",
         {one(TESTED, 200), one(RESULTS, 190), one(NEWPOS, 4), one(NEWTREAT, 3), one(ONART, 6.5)},
         "A total of **200** HIV tests were conducted in the district during P, and 95.0% of tested persons "
         "collected their results. **4** persons were newly tested positive, a positivity rate of **2.0%**, and "
         "**3** of them (75.0%) were put on treatment. However, **6.5** persons in total were initiated on ARV — "
         "well above the number of new positives, which points to transfers-in or documentation incoherence that "
         "should be reconciled.",
         4},
        {"treatment without new positives: a bar only",
         {one(TESTED, 200), one(NEWTREAT, 7)},
         "A total of **200** HIV tests were conducted in the district during P.",
         2},
        {"the decoy line is not a new positive; every element of a quantity adds",
         {row(TESTED, {{ALPHA, 100}, {BETA, 50}}), row(TESTED, {{ALPHA, 50}}, "Féminin"), one(NEWTREAT, 2)},
         "A total of **200** HIV tests were conducted in the district during P.",
         2},
    };
    for (const Case& c : cases) {
        int figures = 0;
        const auto lines = hiv(c.rows, &figures);
        // Two lines, the paragraph and the cascade. The size is asserted because both are read by
        // index below, and a wrong size ends the test at that case.
        ASSERT_EQ(lines.size(), 2u) << c.what;
        EXPECT_EQ(lines[0], c.paragraph) << c.what;
        // The caption names the four steps even when the picture holds fewer bars, so it is the
        // same for every case here.
        EXPECT_EQ(figures_as_any_build(lines[1]),
                  "![Figure 1: HIV testing cascade — tested, results collected, positives, on treatment, P]"
                  "(figures/District_Dunor_202601/<n>/fig01.png)")
            << c.what;
        EXPECT_EQ(figures, 1) << c.what;
        expect_height(figure_dir("202601") / "fig01.png", charts::top_causes_height(c.bars), c.what);
    }
}

// The check is made per facility, because a district sum can hide the excess. In the second case
// results are 170 of 200 for the district but 120 of 100 at Alpha. In the third, new positives are
// 7 of 102 for the district but 3 of 2 at Beta.
TEST_F(HalvernHivNcd, ACascadeBarCountingAFacilityPastItsTestsIsNamedToValidate) {
    // The district's sums stay within its tests; CSI Alpha's do not.
    struct Case {
        const char* what;
        std::vector<Json> rows;
        std::string marked;  // the bars the caption names, "" for none
    };
    const Case cases[] = {
        {"every facility within its tests",
         {row(TESTED, {{ALPHA, 100}, {BETA, 100}}), row(RESULTS, {{ALPHA, 90}, {BETA, 50}}),
          row(NEWPOS, {{ALPHA, 4}, {BETA, 3}})},
         ""},
        {"more results collected than tests at one facility",
         {row(TESTED, {{ALPHA, 100}, {BETA, 100}}), row(RESULTS, {{ALPHA, 120}, {BETA, 50}}),
          row(NEWPOS, {{ALPHA, 4}, {BETA, 3}})},
         // The part past its whole doubts the whole too: the persons tested.
         "Tested, Collected results"},
        {"more new positives than tests at one facility",
         {row(TESTED, {{ALPHA, 100}, {BETA, 2}}), row(RESULTS, {{ALPHA, 90}, {BETA, 2}}),
          row(NEWPOS, {{ALPHA, 4}, {BETA, 3}})},
         "Tested, Newly positive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = hiv(c.rows);
        // The caption is searched for and not taken by index, since a marked cascade adds a note
        // line of its own. The iterator has to be checked against end() before it is read.
        const auto caption = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("![Figure 1:"); });
        ASSERT_NE(caption, lines.end());
        EXPECT_EQ(figures_as_any_build(*caption),
                  "![Figure 1: HIV testing cascade — tested, results collected, positives, on treatment, P" +
                      (c.marked.empty() ? "" : " — figure to validate: " + c.marked) +
                      "](figures/District_Dunor_202601/<n>/fig01.png)");
        // The explaining note and the mark in the caption go together: the note must be there when
        // bars are marked and absent when none is.
        EXPECT_EQ(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                      return l.starts_with("_Figure to validate: more persons");
                  }),
                  !c.marked.empty());
    }
}

TEST_F(HalvernHivNcd, FrenchCalloutsAndNumbers) {
    i18n::set_lang("fr");
    // Chosen for their rounding and their bounds: 11000 of 12000 is 91,7, 400 of 12000 is 3,3, and
    // 401 of 400 is 100.25%, written 100,2 and already past the whole. The callout starts above
    // 600, so 601 is just enough.
    const auto lines = hiv({one(TESTED, 12000), one(RESULTS, 11000), one(NEWPOS, 400), one(NEWTREAT, 401),
                            one(ONART, 601)});
    ASSERT_EQ(lines.size(), 2u);
    // nb() lets the expected text show an underscore where the French output has a non-breaking
    // space, in the thousands and before the percent sign. Written as a plain space, the
    // difference would be invisible in a failing comparison.
    EXPECT_EQ(lines[0],
              nb("Au total, **12_000** tests VIH ont été réalisés dans le district durant P, et 91,7_% des personnes "
                 "testées ont retiré leurs résultats. **400** personnes ont été nouvellement testées positives, soit "
                 "un taux de positivité de **3,3_%**, et **401** ont été mises sous traitement (100,2_% — au-dessus de "
                 "100 % car des personnes diagnostiquées antérieurement ou référées débutent aussi le traitement). "
                 "Toutefois, **601** personnes au total ont été mises sous ARV — bien au-dessus du nombre de nouveaux "
                 "positifs, ce qui évoque des transferts entrants ou une incohérence de documentation à réconcilier."));
}

// ---- section 9: the active file

TEST_F(HalvernHivNcd, ActiveFileTakesTheLatestMonthThatRecordsIt) {
    // March records no one on file: that 0 is the district's figure, as the
    // regional report takes it. A March without the line falls back to
    // February.
    months();
    i18n::set_lang("en");
    {
        // A scope of its own, so that the second run below starts with a new Figures and a new
        // Trend: the active file must be Figure 2 again, and the changed March document must be
        // the one read.
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        // The period's document holds the tests alone, enough to open the section. That makes four
        // lines: the testing paragraph, its one-bar cascade, the active-file sentence at index 2
        // and its chart at index 3.
        const auto recorded = report::hiv_section(document("District Dunor", {one(TESTED, 100)}), Json::object(), 3,
                                                  figs, trend, std::nullopt, "Q1 2026", "DUNOR");
        ASSERT_EQ(recorded.size(), 4u);
        EXPECT_EQ(recorded[2],
                  "The district's active file stands at **0** people living with HIV on ARV treatment as of Mar 2026.");
    }
    // Replaces March by a document that exists but lacks the active-file row. The sentence goes
    // back to February's 325 and says so through its date.
    put_doc("202603", "District_Dunor", document("District Dunor", {one(DIAB_CONS, 80)}));
    report::Figures figs("District_Dunor", "2026Q1");
    report::Trend trend("District_Dunor", "2026Q1");
    const auto lines = report::hiv_section(document("District Dunor", {one(TESTED, 100)}), Json::object(), 3, figs,
                                           trend, std::nullopt, "Q1 2026", "DUNOR");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2],
              "The district's active file stands at **325** people living with HIV on ARV treatment as of Feb 2026.");
    EXPECT_EQ(figures_as_any_build(lines[3]),
              "![Figure 2: Evolution of the active HIV file, Q1 2026](figures/District_Dunor_2026Q1/<n>/fig02.png)");
    // The three months are drawn, the last at zero: the same picture as the
    // chart of those three values.
    const fs::path again = figure_dir("2026Q1") / "again.png";
    // Draws the expected chart from literal values to show that the month without the row is drawn
    // at zero. Labels, title and unit have to be the section's own, since the files are compared
    // byte for byte. The extra picture lands in the report's figure folder, so a count of pictures
    // after this point would include it.
    ASSERT_TRUE(charts::trend_line({"Jan", "Feb", "Mar"}, {310, 325, 0}, "Active HIV file by month", again, "patients"));
    EXPECT_EQ(corvane::base::read_file(again), corvane::base::read_file(figure_dir("2026Q1") / "fig02.png"));
    expect_height(figure_dir("2026Q1") / "fig02.png", 2.6, "active file");
}

TEST_F(HalvernHivNcd, ActiveFileNamesTheFacilitiesThatDidNotReportInItsMonth) {
    // Alpha and Beta keep patients on file in January and February; in
    // March Beta does not report. March's 200 stands; Beta's February 60 is
    // named beside it, and the chart's caption says the same.
    const auto on_file = [](std::vector<std::pair<std::string, double>> facilities) {
        return document("District Dunor", {row(ACTIVE, facilities)});
    };
    // Beta has a row in January and February and none in March. Its last value, February's 60, is
    // the one the note has to give, not January's 55.
    put_doc("202601", "District_Dunor", on_file({{ALPHA, 180}, {BETA, 55}}));
    put_doc("202602", "District_Dunor", on_file({{ALPHA, 190}, {BETA, 60}}));
    put_doc("202603", "District_Dunor", on_file({{ALPHA, 200}}));
    i18n::set_lang("en");
    report::Figures figs("District_Dunor", "2026Q1");
    report::Trend trend("District_Dunor", "2026Q1");
    const auto lines = report::hiv_section(document("District Dunor", {one(TESTED, 100)}), Json::object(), 3, figs,
                                           trend, std::nullopt, "Q1 2026", "DUNOR");
    // One line more than a complete file gives: the note on the facility not counted sits between
    // the sentence and the chart.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2],
              "The district's active file stands at **200** people living with HIV on ARV treatment as of Mar 2026.");
    EXPECT_EQ(lines[3], "_Not counted in Mar 2026: 1 facility, whose last report held 60 patients — no form received "
                        "from " + BETA + " (60, Feb 2026)._");
    // The build folder is written out as 1 here, as this is the first build in the test's own
    // tree. The caption has to repeat that March is incomplete, so that the drop in the chart is
    // not read as patients lost.
    EXPECT_EQ(lines[4], "![Figure 2: Evolution of the active HIV file, Q1 2026, Mar 2026 without the facility not "
                        "counted that month](figures/District_Dunor_2026Q1/1/fig02.png)");
}

TEST_F(HalvernHivNcd, ActiveFileTellsAFormWithoutTheLineFromAFormNotReceived) {
    // In March CS Gamma sent its form (its HIV tests) without the active
    // file's line, and no form came from CSI Beta: both are left out of
    // March's 200, each named in the months-missing words, Gamma's form not
    // said to be one never received.
    put_doc("202601", "District_Dunor",
            document("District Dunor", {row(ACTIVE, {{ALPHA, 180}, {BETA, 55}, {GAMMA, 20}}), row(TESTED, {{GAMMA, 9}})}));
    put_doc("202602", "District_Dunor",
            document("District Dunor", {row(ACTIVE, {{ALPHA, 190}, {BETA, 60}, {GAMMA, 25}}), row(TESTED, {{GAMMA, 9}})}));
    // Gamma's row of tests is what shows that its March form arrived. Without that row Gamma would
    // look just like Beta, and both would be listed as forms not received.
    put_doc("202603", "District_Dunor",
            document("District Dunor", {row(ACTIVE, {{ALPHA, 200}}), row(TESTED, {{ALPHA, 30}, {GAMMA, 9}})}));
    // The total of the note adds the last values of both facilities, 60 and 25 making 85, while
    // each is named under its own reason with its own value and month.
    const std::pair<std::string, std::string> cases[] = {
        {"en", "_Not counted in Mar 2026: 2 facilities, whose last reports held 85 patients — no form received from " +
                   BETA + " (60, Feb 2026); forms without the line from " + GAMMA + " (25, Feb 2026)._"},
        {"fr", "_Non comptées en mars 2026 : 2 formations, dont les derniers rapports comptaient 85 patients — aucun "
               "formulaire reçu de " + BETA + " (60, février 2026) ; formulaires sans la ligne de " + GAMMA +
                   " (25, février 2026)._"},
    };
    for (const auto& [lang, note] : cases) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::hiv_section(document("District Dunor", {one(TESTED, 100)}), Json::object(), 3, figs,
                                               trend, std::nullopt, "Q1 2026", "DUNOR");
        // The note has to appear exactly once, wherever it stands: its place among the lines is
        // not part of this test.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), note), 1) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernHivNcd, ActiveFileOfOneMonthGivesItsNumberBack) {
    // A single month document in the quarter. The sentence needs one month on record, the chart
    // needs two, so three lines are expected and no chart.
    put_doc("202602", "District_Dunor", document("District Dunor", {one(ACTIVE, 140)}));
    i18n::set_lang("fr");
    report::Figures figs("District_Dunor", "2026Q1");
    report::Trend trend("District_Dunor", "2026Q1");
    const auto lines = report::hiv_section(document("District Dunor", {one(TESTED, 100)}), Json::object(), 3, figs,
                                           trend, std::nullopt, "T1 2026", "DUNOR");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "La file active du district s'élève à **140** personnes vivant avec le VIH sous traitement ARV "
                        "en date de février 2026.");
    // The counter has to be back at 1, the cascade's number, and no fig02.png may exist. A number
    // kept for a chart that was not drawn would leave a gap before the next figure.
    EXPECT_EQ(figs.n, 1);
    EXPECT_FALSE(fs::exists(figure_dir("2026Q1") / "fig02.png"));
}

TEST_F(HalvernHivNcd, NoActiveFileForAMonthOrAllZeroMonths) {
    // A month: the file is there, but a month has no months.
    put_doc("202601", "District_Dunor", document("District Dunor", {one(ACTIVE, 300)}));
    int figures = 0;
    // The count stands both in the month's own document and in the rows handed over, and neither
    // brings the sentence out for a one-month period.
    EXPECT_EQ(hiv({one(TESTED, 100), one(ACTIVE, 300)}, &figures).size(), 2u);
    EXPECT_EQ(figures, 1);
    // A quarter whose months hold zeros only.
    for (const char* m : {"202601", "202602", "202603"})
        put_doc(m, "District_Dunor", document("District Dunor", {one(ACTIVE, 0)}));
    report::Figures figs("District_Dunor", "2026Q1");
    report::Trend trend("District_Dunor", "2026Q1");
    const auto lines = report::hiv_section(document("District Dunor", {one(TESTED, 100)}), Json::object(), 3, figs,
                                           trend, std::nullopt, "Q1 2026", "DUNOR");
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(figs.n, 1);
}

// ---- section 9: the PMTCT block

TEST_F(HalvernHivNcd, PmtctParagraphAndFigureAtTheirBounds) {
    struct Case {
        const char* what;
        std::vector<Json> rows;
        std::string paragraph;  // empty: no PMTCT line
        std::size_t bars;       // of its figure; 0: none
    };
    // Besides ANC1 the block needs a count that opens it: known positives or births do, while
    // already on ART, deliveries, NVP and PCR do not. Its figure needs at least four bars, ANC1
    // included, and zero counts draw none. PCR is judged on the exact share, not the printed one:
    // 398 of 500 is 79.6%, written 80% but below the bound, and 502 of 500 is 100.4%, written 100%
    // but marked. Exactly 80% and exactly 100% are both on track.
    const Case cases[] = {
        {"no ANC1: nothing",
         {one(KNOWNPOS, 3), one(INITART, 2), one(ALREADY, 2), one(HIVDELIV, 2), one(BORN, 2), one(NVP, 2),
          one(PCR, 2)},
         "",
         0},
        {"ANC1 with only the lines that do not open the block: nothing",
         {one(ANC1, 100), one(ALREADY, 2), one(HIVDELIV, 2), one(NVP, 2), one(PCR, 2)},
         "",
         0},
        {"known positives alone: the first sentence, two bars, no figure",
         {one(ANC1, 100), one(KNOWNPOS, 3)},
         "For PMTCT, of the **100** women received at ANC1, 3 were already known HIV-positive, 0 were already on ART "
         "and **0** newly initiated ART on site.",
         0},
        {"births without deliveries: a bold zero; NVP equal to births",
         {one(ANC1, 100), one(BORN, 4), one(NVP, 4)},
         "For PMTCT, of the **100** women received at ANC1, 0 were already known HIV-positive, 0 were already on ART "
         "and **0** newly initiated ART on site. **0** HIV-positive women delivered in facility and 4 exposed infants "
         "were born, of whom **4** started ARV prophylaxis (NVP).",
         0},
        {"one NVP more than births: the out-of-facility clause; exactly four bars",
         {one(ANC1, 100), one(INITART, 1), one(BORN, 4), one(NVP, 5)},
         "For PMTCT, of the **100** women received at ANC1, 0 were already known HIV-positive, 0 were already on ART "
         "and **1** newly initiated ART on site. **0** HIV-positive women delivered in facility and 4 exposed infants "
         "were born, of whom **5** started ARV prophylaxis (NVP) — more than facility births, consistent with "
         "out-of-facility deliveries returning within 72h.",
         4},
        {"births without PCR: no PCR sentence; three bars",
         {one(ANC1, 100), one(HIVDELIV, 2), one(BORN, 2)},
         "For PMTCT, of the **100** women received at ANC1, 0 were already known HIV-positive, 0 were already on ART "
         "and **0** newly initiated ART on site. **2** HIV-positive women delivered in facility and 2 exposed infants "
         "were born, of whom **0** started ARV prophylaxis (NVP).",
         0},
        {"PCR without births: no PCR sentence",
         {one(ANC1, 100), one(KNOWNPOS, 1), one(PCR, 3)},
         "For PMTCT, of the **100** women received at ANC1, 1 were already known HIV-positive, 0 were already on ART "
         "and **0** newly initiated ART on site.",
         0},
        {"PCR exactly 80%: on track",
         {one(ANC1, 100), one(BORN, 10), one(PCR, 8)},
         "For PMTCT, of the **100** women received at ANC1, 0 were already known HIV-positive, 0 were already on ART "
         "and **0** newly initiated ART on site. **0** HIV-positive women delivered in facility and 10 exposed "
         "infants were born, of whom **0** started ARV prophylaxis (NVP). **8** exposed infants (80%) were "
         "PCR-tested at 6–8 weeks — early infant diagnosis is on track.",
         0},
        {"PCR 79.6%: written 80%, judged below",
         {one(ANC1, 100), one(BORN, 500), one(PCR, 398)},
         "For PMTCT, of the **100** women received at ANC1, 0 were already known HIV-positive, 0 were already on ART "
         "and **0** newly initiated ART on site. **0** HIV-positive women delivered in facility and 500 exposed "
         "infants were born, of whom **0** started ARV prophylaxis (NVP). Only **398** exposed infants (80%) were "
         "PCR-tested at 6–8 weeks — early infant diagnosis must be strengthened.",
         0},
        {"known positives and women already on ART: one bar each, as the sentence counts them",
         {one(ANC1, 100), one(KNOWNPOS, 11), one(ALREADY, 11), one(BORN, 2)},
         "For PMTCT, of the **100** women received at ANC1, 11 were already known HIV-positive, 11 were already on ART "
         "and **0** newly initiated ART on site. **0** HIV-positive women delivered in facility and 2 exposed infants "
         "were born, of whom **0** started ARV prophylaxis (NVP).",
         4},
        {"more PCR than births: above 100%, a share to validate with no judgement; the already-on-ART bar of its "
         "own",
         {one(ANC1, 100), one(ALREADY, 2), one(BORN, 2), one(PCR, 3)},
         "For PMTCT, of the **100** women received at ANC1, 0 were already known HIV-positive, 2 were already on ART "
         "and **0** newly initiated ART on site. **0** HIV-positive women delivered in facility and 2 exposed infants "
         "were born, of whom **0** started ARV prophylaxis (NVP). **3** exposed infants (150% (figure to validate)) "
         "were PCR-tested at 6–8 weeks.",
         4},
        {"PCR exactly 100%: on track",
         {one(ANC1, 100), one(BORN, 4), one(PCR, 4)},
         "For PMTCT, of the **100** women received at ANC1, 0 were already known HIV-positive, 0 were already on ART "
         "and **0** newly initiated ART on site. **0** HIV-positive women delivered in facility and 4 exposed infants "
         "were born, of whom **0** started ARV prophylaxis (NVP). **4** exposed infants (100%) were PCR-tested "
         "at 6–8 weeks — early infant diagnosis is on track.",
         0},
        {"PCR 100.4%: written 100%, yet past the infants born",
         {one(ANC1, 100), one(BORN, 500), one(PCR, 502)},
         "For PMTCT, of the **100** women received at ANC1, 0 were already known HIV-positive, 0 were already on ART "
         "and **0** newly initiated ART on site. **0** HIV-positive women delivered in facility and 500 exposed "
         "infants were born, of whom **0** started ARV prophylaxis (NVP). **502** exposed infants (100% (figure to "
         "validate)) were PCR-tested at 6–8 weeks.",
         0},
    };
    for (const Case& c : cases) {
        // Each case gets 100 tests, as without tests the section would stop at its no-data line.
        // They bring the first two lines and Figure 1, so the PMTCT paragraph is at index 2 and
        // its figure, if any, at index 3.
        std::vector<Json> rows = {one(TESTED, 100)};
        rows.insert(rows.end(), c.rows.begin(), c.rows.end());
        int figures = 0;
        const auto lines = hiv(rows, &figures);
        // The two comparisons count as 0 or 1: the paragraph adds one line and the figure another.
        // A case can have the paragraph without the figure, never the figure without the
        // paragraph.
        const std::size_t expected = 2 + !c.paragraph.empty() + (c.bars != 0);
        ASSERT_EQ(lines.size(), expected) << c.what;
        if (!c.paragraph.empty()) EXPECT_EQ(lines[2], c.paragraph) << c.what;
        EXPECT_EQ(figures, c.bars ? 2 : 1) << c.what;
        if (c.bars) {
            EXPECT_EQ(figures_as_any_build(lines[3]), "![Figure 2: PMTCT cascade — mother and exposed infant, P]"
                                                            "(figures/District_Dunor_202601/<n>/fig02.png)")
                << c.what;
            expect_height(figure_dir("202601") / "fig02.png", charts::top_causes_height(c.bars), c.what);
        }
        // Clears the month's pictures between cases, so that a fig02.png measured in the next pass
        // cannot be one left by this pass.
        fs::remove_all(figure_dir("202601"));
    }
}

// The month documents tell which facility reported what and when; the amounts come from the
// quarter's document. The two need not add up, and here they do not: the months hold a handful of
// tests, the quarter 300.
TEST_F(HalvernHivNcd, EveryJudgedHivFigureNamesTheFacilityMonthsAndCellsItsCountsLack) {
    // CSI Beta sent no form in February; in March its form held its persons
    // tested alone and left its known-positive cell blank. The quarter's
    // totals count those months as nothing: the reading of the ART
    // initiations and of the PCR share names them beside the figure, the
    // counts not judged under their paragraph.
    const std::vector<std::string> lines_of_both{TESTED, NEWPOS, ONART, KNOWNPOS, BORN, PCR};
    for (const char* month : {"202601", "202602", "202603"}) {
        const std::string m(month);
        std::vector<Json> rows;
        for (const std::string& element : lines_of_both) {
            Values values{{ALPHA, 2}};
            // Alpha reports in each month. Beta has every line in January, none in February, and
            // its tests alone in March. February is thus a form not received, and March a form
            // without the line for the five other counts, except where a blank cell is recorded.
            if (m == "202601" || (m == "202603" && element == TESTED)) values.emplace_back(BETA, 1);
            rows.push_back(row(element, values));
        }
        Json doc = document("District Dunor", rows, month);
        // Records that Beta's March form had the known-positive line with an empty cell. The month
        // then moves from the words for a form without the line to the note on blank cells, and
        // must not be named in both.
        if (m == "202603")
            doc["values_blank"] = Json::array(
                {{{"facility", BETA}, {"element", KNOWNPOS}, {"category", "default"}, {"value", ""}}});
        put_doc(month, "District_Dunor", doc);
    }
    // Built to draw both readings: 50 initiations against 15 new positives, past the bound of
    // 22.5, and 6 PCR tests for 10 births, 60%. Beta lacks two of the six facility-months, too few
    // to stop a reading, so the gaps are named beside it.
    const Json quarter = document("District Dunor", {row(TESTED, {{ALPHA, 200}, {BETA, 100}}),
                                                     row(NEWPOS, {{ALPHA, 10}, {BETA, 5}}),
                                                     row(ONART, {{ALPHA, 40}, {BETA, 10}}),
                                                     row(ANC1, {{ALPHA, 100}, {BETA, 50}}),
                                                     row(KNOWNPOS, {{ALPHA, 3}, {BETA, 1}}),
                                                     row(BORN, {{ALPHA, 6}, {BETA, 4}}),
                                                     row(PCR, {{ALPHA, 5}, {BETA, 1}})});
    const std::string beta_en = "no form received from CSI Beta (Feb 2026); forms without the line from CSI Beta (Mar 2026)";
    const std::string beta_fr =
        "aucun formulaire reçu de CSI Beta (février 2026) ; formulaires sans la ligne de CSI Beta (mars 2026)";
    struct Case {
        std::string lang;
        std::vector<std::string> held;
    };
    const Case cases[] = {
        {"en",
         {"However, **50** persons in total were initiated on ARV (persons initiated on ARV: " + beta_en + "; new positives: " +
              beta_en + ") — well above the number of new positives",
          "Only **6** exposed infants (60%; PCR-tested infants: " + beta_en + "; exposed infants: " + beta_en +
              ") were PCR-tested at 6–8 weeks — early infant diagnosis must be strengthened.",
          "_Months missing from the counts above, counted as nothing: persons tested: no form received from CSI Beta "
          "(Feb 2026)._",
          // CSI Beta's March cell of the line was left blank: named with the
          // cells left blank alone.
          "_Months missing from the counts above, counted as nothing: known HIV-positive: no form received from CSI "
          "Beta (Feb 2026)._",
          "_Cells left blank in the forms, counted as nothing: CSI Beta (Mar 2026: known HIV-positive)._"}},
        {"fr",
         {"Toutefois, **50** personnes au total ont été mises sous ARV (personnes mises sous ARV : " + beta_fr +
              " ; nouveaux positifs : " + beta_fr + ") — bien au-dessus du nombre de nouveaux positifs",
          nb("Seuls **6** enfants exposés (60_% ; enfants testés par PCR : " + beta_fr + " ; enfants exposés : " +
             beta_fr + ") ont été testés par PCR à 6–8 semaines — le diagnostic précoce du nourrisson doit être "
                       "renforcé."),
          "_Mois manquants aux effectifs ci-dessus, comptés comme nuls : personnes testées : aucun formulaire reçu de "
          "CSI Beta (février 2026)._",
          "_Mois manquants aux effectifs ci-dessus, comptés comme nuls : déjà connues VIH+ : aucun formulaire reçu de "
          "CSI Beta (février 2026)._",
          "_Cellules laissées vides dans les formulaires, comptées comme nulles : CSI Beta (mars 2026 : déjà connues "
          "VIH+)._"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const std::string text = text_of(build(c.lang, quarter).hiv);
        // Fragments are searched in the joined text, so the test does not depend on which line
        // carries each of them. The text is printed on failure because a missing fragment alone
        // would not show what was written instead.
        for (const std::string& held : c.held) EXPECT_NE(text.find(held), std::string::npos) << held << "\n" << text;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernHivNcd, NoReadingIsDrawnFromAPmtctCountMostOfWhoseMonthsAreMissing) {
    // CSI Alpha, the one facility of the PCR line, sent it in January alone
    // (its February and March forms hold the exposed births only): the PCR
    // count and its share are to validate and no judgement follows.
    for (const char* month : {"202601", "202602", "202603"}) {
        // Births are in all three months and PCR in January alone, so two of the three
        // facility-months of the PCR count are missing. Being more than half, that stops the
        // judgement, where the test above with two of six still judged.
        std::vector<Json> rows{one(BORN, 2)};
        if (std::string(month) == "202601") rows.push_back(one(PCR, 2));
        put_doc(month, "District_Dunor", document("District Dunor", rows, month));
    }
    const Json quarter =
        document("District Dunor", {one(TESTED, 100), one(ANC1, 100), one(BORN, 10), one(PCR, 6)});
    const std::string text = text_of(build("en", quarter).hiv);
    EXPECT_NE(text.find("**6** (figure to validate) exposed infants (60% (figure to validate)) were PCR-tested at "
                        "6–8 weeks."),
              std::string::npos)
        << text;
    // 60% would otherwise draw the sentence on strengthening the diagnosis, so its absence is what
    // shows that no judgement was made.
    EXPECT_EQ(text.find("must be strengthened"), std::string::npos) << text;
    EXPECT_NE(text.find("_Figure to validate: counts most of whose facility-months were not received, from which "
                        "nothing is judged: PCR-tested infants."),
              std::string::npos)
        << text;
}

TEST_F(HalvernHivNcd, ThreeCascadeValuesLeaveTheNumberToTheNextFigure) {
    months();
    // ANC1, deliveries and births make three bars, one short of a PMTCT figure. Its number must
    // then pass to the next chart, which is in the other section, so only a run of both builders
    // over one Figures can show it.
    const Json doc = document(
        "District Dunor", {one(TESTED, 100), one(ANC1, 100), one(HIVDELIV, 2), one(BORN, 2), one(DIAB_CONS, 40)},
        "2026Q1");
    const Built built = build("en", doc);
    // Cascade 1, active file 2, no PMTCT figure: the diabetes chart is 3.
    EXPECT_EQ(figure_lines(built.hiv), 2u);
    ASSERT_EQ(built.ncd.size(), 2u);
    EXPECT_TRUE(built.ncd[1].rfind("![Figure 3: Monthly trend of diabetes consultations, Q1 2026]", 0) == 0)
        << built.ncd[1];
    EXPECT_EQ(built.figures, 3);
}

// ---- section 12

TEST_F(HalvernHivNcd, NcdParagraphAtItsBounds) {
    // Written whenever no hypertension consultations are found, so it ends each expected paragraph
    // except the last case, which has 1,200 of them. The leading space is part of it, as it
    // follows another sentence.
    const std::string note = " Hypertension morbidity itself is not surfacing in the routine export — its reporting "
                             "in the RMA should be verified.";
    struct Case {
        const char* what;
        std::vector<Json> rows;
        std::string paragraph;
    };
    // Consultations or new cases open the section, and each other count adds a sentence of its
    // own. Singular and plural are checked for cases and for deaths. A value below zero makes a
    // total one to validate: 25 and -5 give 20 with the mark, and the remark on the small reach is
    // then left out.
    const Case cases[] = {
        {"new cases without consultations",
         {one(DIAB_NEW2, 4)},
         "The district recorded **0** consultations for diabetes in P, including **4** newly diagnosed cases." + note},
        {"consultations without new cases; one death, in the singular",
         {one(DIAB_CONS, 30), one(DIAB_DEATH, 1)},
         "The district recorded **30** consultations for diabetes in P, including **0** newly diagnosed cases. **1** "
         "diabetes-related death was recorded — a case-fatality burden that argues for earlier detection and "
         "follow-up of known patients." +
             note},
        {"one new case and two deaths",
         {one(DIAB_CONS, 30), one(DIAB_NEW2, 1), one(DIAB_DEATH, 2)},
         "The district recorded **30** consultations for diabetes in P, including **1** newly diagnosed case. **2** "
         "diabetes-related deaths were recorded — a case-fatality burden that argues for earlier detection and "
         "follow-up of known patients." +
             note},
        {"diabetes screening alone: zero for hypertension",
         {one(DIAB_CONS, 30), one(DIAB_SCREEN, 25)},
         "The district recorded **30** consultations for diabetes in P, including **0** newly diagnosed cases. "
         "Community screening during home visits reached 25 people for diabetes and 0 for hypertension — a very "
         "small fraction of the adult population; systematic opportunistic screening at consultations should be "
         "considered." +
             note},
        {"screening counts to validate: marked, no reading drawn on their reach",
         {one(DIAB_CONS, 30), row(DIAB_SCREEN, {{ALPHA, 25}, {BETA, -5}})},
         "The district recorded **30** consultations for diabetes in P, including **0** newly diagnosed cases. "
         "Community screening during home visits reached 20 (figure to validate) people for diabetes and 0 for "
         "hypertension." +
             note},
        {"talks and hypertension consultations",
         {one(DIAB_CONS, 30), row(DIAB_NEW1, {{ALPHA, 1}, {BETA, 1}}), one(DIAB_NEW2, 3), one(NCD_TALKS, 5),
          one(HTA_CONS, 1200)},
         "The district recorded **30** consultations for diabetes in P, including **5** newly diagnosed cases. 5 "
         "educational talks on diabetes and hypertension were held. Hypertensive diseases accounted for **1,200** "
         "consultations, making hypertension a leading chronic condition in the district's case load."},
    };
    for (const Case& c : cases) {
        int figures = -1;
        const auto lines = ncd(c.rows, &figures);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0], c.paragraph) << c.what;
        EXPECT_EQ(figures, 0) << c.what;  // a month has no chart
    }
    int figures = -1;
    // Consultations recorded as 0 and no new case give the no-data line, even with deaths,
    // screening, talks and hypertension consultations present. None of these opens the section by
    // itself.
    EXPECT_EQ(ncd({one(DIAB_CONS, 0), one(DIAB_DEATH, 3), one(DIAB_SCREEN, 9), one(NCD_TALKS, 2), one(HTA_CONS, 9)},
                  &figures),
              report::Lines{"_No non-communicable disease data reported in DHIS2 for this period._"});
    EXPECT_EQ(figures, 0);
}

TEST_F(HalvernHivNcd, NcdChartNeedsTwoMonthsAndOneNonZero) {
    const Json doc = document("District Dunor", {one(DIAB_CONS, 40)}, "2026Q1");
    // Makes a new Figures and Trend on each call, so every step numbers from the start and reads
    // the month documents as they stand at that moment. The steps below build on one another:
    // documents written earlier stay until they are replaced, so their order matters.
    const auto run = [&] {
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines =
            report::ncd_section(doc, Json::object(), 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR");
        return std::make_pair(lines.size(), figs.n);
    };
    i18n::set_lang("en");
    // No month document at all.
    EXPECT_EQ(run(), std::make_pair(std::size_t{1}, 0));
    // One month only.
    put_doc("202601", "District_Dunor", document("District Dunor", {one(DIAB_CONS, 40)}));
    EXPECT_EQ(run(), std::make_pair(std::size_t{1}, 0));
    // Two months of zeros.
    put_doc("202601", "District_Dunor", document("District Dunor", {one(DIAB_CONS, 0)}));
    put_doc("202602", "District_Dunor", document("District Dunor", {one(DIAB_CONS, 0)}));
    EXPECT_EQ(run(), std::make_pair(std::size_t{1}, 0));
    // One of them non-zero: the chart.
    put_doc("202602", "District_Dunor", document("District Dunor", {one(DIAB_CONS, 3)}));
    // Values 0 and 3: two months on record and one above zero are enough, so the chart is drawn
    // and takes number 1, as no HIV section ran before it.
    EXPECT_EQ(run(), std::make_pair(std::size_t{2}, 1));
    expect_height(figure_dir("2026Q1") / "fig01.png", 2.6, "diabetes by month");
}

TEST_F(HalvernHivNcd, TheDiabetesChartCaptionMarksTheConsultationsWhenTheirTotalIsToValidate) {
    // CSI Beta's consultations below zero make the district's a figure to
    // validate: the chart of their months carries the mark the total does
    // (it carried none); without them neither is marked.
    for (int m = 1; m <= 3; ++m)
        put_doc("20260" + std::to_string(m), "District_Dunor", document("District Dunor", {one(DIAB_CONS, 10.0 * m)}));
    struct Case {
        std::string lang;
        double beta;
        std::string total, caption;
    };
    const Case cases[] = {
        {"en", -5, "The district recorded **40** (figure to validate) consultations",
         "![Figure 1: Monthly trend of diabetes consultations, Q1 2026 \u2014 figure to validate: diabetes "
         "consultations]("},
        {"fr", -5, "Le district a enregistr\u00E9 **40** (chiffre \u00E0 valider) consultations",
         "![Figure 1: Tendance mensuelle des consultations pour diab\u00E8te, Q1 2026 \u2014 chiffre \u00E0 valider : "
         "consultations pour diab\u00E8te]("},
        {"en", 5, "The district recorded **50** consultations",
         "![Figure 1: Monthly trend of diabetes consultations, Q1 2026]("},
        {"fr", 5, "Le district a enregistr\u00E9 **50** consultations",
         "![Figure 1: Tendance mensuelle des consultations pour diab\u00E8te, Q1 2026]("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang + " " + std::to_string(c.beta));
        i18n::set_lang(c.lang);
        // 45 and -5 give 40, marked in both the paragraph and the caption; 45 and 5 give 50,
        // marked in neither.
        const Json doc = document("District Dunor", {row(DIAB_CONS, {{ALPHA, 45}, {BETA, c.beta}})}, "2026Q1");
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::ncd_section(doc, Json::object(), 3, figs, trend, std::nullopt, "Q1 2026", "DUNOR");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].substr(0, c.total.size()), c.total) << lines[0];
        // The expected captions run up to the closing bracket. In the unmarked cases a mark added
        // after the period would therefore break the match, so its absence is tested too.
        EXPECT_EQ(holding(lines, c.caption), 1u) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}

TEST_F(HalvernHivNcd, ACellLeftBlankOfACountTheParagraphDoesNotPrintIsNotNamedUnderIt) {
    // CSI Beta left its ART initiations cell blank in March. The quarter's
    // 98 initiations stand below one and a half times the 96 new positives
    // and unmarked, so the paragraph does not print them, and the note under
    // it names no cell of theirs (it named "CSI Beta (Mar 2026: persons
    // initiated on ARV)" beside a paragraph that prints no such figure).
    // Past one and a half times the new positives they are printed, and
    // their cell named beside them.
    for (const double onart : {98.0, 150.0}) {
        SCOPED_TRACE(onart);
        for (const char* month : {"202601", "202602", "202603"}) {
            const std::string m(month);
            // Chosen so that the months add up to the quarter's row: three times Alpha's value is
            // onart - 30, and Beta's 15 in January and February make the other 30. Beta has no row
            // in March, where its cell is recorded as blank.
            Values initiated{{ALPHA, onart / 3 - 10}};
            if (m != "202603") initiated.emplace_back(BETA, 15);
            Json doc = document("District Dunor",
                                {row(TESTED, {{ALPHA, 300}, {BETA, 100}}), row(NEWPOS, {{ALPHA, 24}, {BETA, 8}}),
                                 row(ONART, initiated)},
                                month);
            if (m == "202603")
                doc["values_blank"] = Json::array(
                    {{{"facility", BETA}, {"element", ONART}, {"category", "default"}, {"value", ""}}});
            put_doc(month, "District_Dunor", doc);
        }
        const Json quarter = document("District Dunor", {row(TESTED, {{ALPHA, 900}, {BETA, 300}}),
                                                         row(NEWPOS, {{ALPHA, 72}, {BETA, 24}}),
                                                         row(ONART, {{ALPHA, onart - 30}, {BETA, 30}})});
        const std::string text = text_of(build("en", quarter).hiv);
        const bool printed = onart > 1.5 * 96;
        // Both searches have to agree with printed: past the bound the figure and its blank cell
        // appear together, and below it neither does.
        EXPECT_EQ(text.find("persons in total were initiated on ARV") != std::string::npos, printed) << text;
        EXPECT_EQ(text.find("CSI Beta (Mar 2026: persons initiated on ARV)") != std::string::npos, printed) << text;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernHivNcd, AShareWhosePartCountsACellLeftBlankBesideItsWholeIsToValidate) {
    // CSI Beta's March form holds its persons tested and new positives, and
    // left one cell of a share's part blank: the share counts Beta's tested
    // (or new positives) over a part counted as nothing, so it is marked,
    // the cell named under the paragraph, and no reading drawn from it.
    // Where Beta's March form holds no whole either, its blank part stands
    // beside no whole and the share is not marked for it.
    struct Case {
        // blank_line is the part of the share that Beta leaves blank in March. whole_held says
        // whether Beta's tests stand beside it that month. held must be in the text, and not_held,
        // where a case gives one, must not.
        std::string what, blank_line;
        bool whole_held;
        std::string lang, held, not_held;
    };
    // The quarter gives 100 results of 150 tests (66.7%), 10 new positives of 150 (6.7%) and 6
    // treated of 10 (60.0%). A marked treatment share also changes its wording, from "of them" to
    // a plain count with the share in brackets. In the last case the same 66.7% stands unmarked,
    // because Beta's tests are absent along with its results.
    const Case cases[] = {
        {"results", RESULTS, true, "en", "and 66.7% (figure to validate) of tested persons collected their results.",
         ""},
        {"results", RESULTS, true, "fr", nb("et 66,7_% (chiffre à valider) des personnes testées ont retiré leurs résultats."),
         ""},
        {"new positives", NEWPOS, true, "en", "a positivity rate of **6.7%** (figure to validate)", ""},
        {"new positives", NEWPOS, true, "fr", nb("soit un taux de positivité de **6,7_%** (chiffre à valider)"), ""},
        {"put on treatment", NEWTREAT, true, "en", "and **6** were put on treatment (60.0% (figure to validate)).",
         "above 100%"},
        {"put on treatment", NEWTREAT, true, "fr", nb("et **6** ont été mises sous traitement (60,0_% (chiffre à valider))."),
         ""},
        {"results, no whole beside it", RESULTS, false, "en", "and 66.7% of tested persons collected their results.",
         "(figure to validate) of tested"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + " " + c.lang);
        for (const char* month : {"202601", "202602", "202603"}) {
            const std::string m(month);
            std::vector<Json> rows;
            const bool blank_month = m == "202603";
            for (const auto& [element, beta] : std::vector<std::pair<std::string, double>>{
                     {TESTED, 50}, {RESULTS, 40}, {NEWPOS, 4}, {NEWTREAT, 2}}) {
                Values values{{ALPHA, element == TESTED ? 50.0 : element == RESULTS ? 30.0 : element == NEWPOS ? 2 : 2}};
                // Leaves out Beta's row of the blank line in March and, where the whole is not
                // held, its tests as well. Its other lines remain, so the form still counts as
                // received.
                if (!(blank_month && (element == c.blank_line || (!c.whole_held && element == TESTED))))
                    values.emplace_back(BETA, beta);
                rows.push_back(row(element, values));
            }
            Json doc = document("District Dunor", rows, month);
            if (blank_month)
                doc["values_blank"] = Json::array(
                    {{{"facility", BETA}, {"element", c.blank_line}, {"category", "default"}, {"value", ""}}});
            put_doc(month, "District_Dunor", doc);
        }
        // The same in every case, so the printed percentages never change. The month documents
        // decide only whether a share is marked.
        const Json quarter = document("District Dunor", {row(TESTED, {{ALPHA, 100}, {BETA, 50}}),
                                                         row(RESULTS, {{ALPHA, 60}, {BETA, 40}}),
                                                         row(NEWPOS, {{ALPHA, 6}, {BETA, 4}}),
                                                         row(NEWTREAT, {{ALPHA, 4}, {BETA, 2}})});
        const std::string text = text_of(build(c.lang, quarter).hiv);
        EXPECT_NE(text.find(c.held), std::string::npos) << text;
        if (!c.not_held.empty()) EXPECT_EQ(text.find(c.not_held), std::string::npos) << text;
        // The cell is named under the paragraph.
        EXPECT_NE(text.find(c.lang == "fr" ? "CSI Beta (mars 2026 : " : "CSI Beta (Mar 2026: "), std::string::npos)
            << text;
    }
    i18n::set_lang("en");
}

TEST_F(HalvernHivNcd, ActiveFileTellsACellLeftBlankFromAFormWithoutTheLine) {
    // In March CS Gamma's form came with its active-file cell blank: not a
    // form without the line, a cell left blank, in the blank-cells words
    // (the regional report names it so too).
    put_doc("202601", "District_Dunor",
            document("District Dunor", {row(ACTIVE, {{ALPHA, 180}, {BETA, 55}, {GAMMA, 20}}), row(TESTED, {{GAMMA, 9}})}));
    put_doc("202602", "District_Dunor",
            document("District Dunor", {row(ACTIVE, {{ALPHA, 190}, {BETA, 60}, {GAMMA, 25}}), row(TESTED, {{GAMMA, 9}})}));
    Json march = document("District Dunor", {row(ACTIVE, {{ALPHA, 200}}), row(TESTED, {{ALPHA, 30}, {GAMMA, 9}})});
    // The only difference from the earlier test with Gamma's missing line: the empty cell is on
    // record here. Gamma moves to the words for cells left blank, while the 2 facilities and their
    // 85 patients stay the same.
    march["values_blank"] =
        Json::array({{{"facility", GAMMA}, {"element", ACTIVE}, {"category", "default"}, {"value", ""}}});
    put_doc("202603", "District_Dunor", march);
    const std::pair<std::string, std::string> cases[] = {
        {"en", "_Not counted in Mar 2026: 2 facilities, whose last reports held 85 patients — no form received from " +
                   BETA + " (60, Feb 2026); cells left blank, counted as nothing: " + GAMMA + " (25, Feb 2026)._"},
        {"fr", "_Non comptées en mars 2026 : 2 formations, dont les derniers rapports comptaient 85 patients — aucun "
               "formulaire reçu de " + BETA + " (60, février 2026) ; cellules laissées vides, comptées comme nulles : " +
                   GAMMA + " (25, février 2026)._"},
    };
    for (const auto& [lang, note] : cases) {
        SCOPED_TRACE(lang);
        i18n::set_lang(lang);
        report::Figures figs("District_Dunor", "2026Q1");
        report::Trend trend("District_Dunor", "2026Q1");
        const auto lines = report::hiv_section(document("District Dunor", {one(TESTED, 100)}), Json::object(), 3, figs,
                                               trend, std::nullopt, "Q1 2026", "DUNOR");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), note), 1) << ::testing::PrintToString(lines);
    }
    i18n::set_lang("en");
}
