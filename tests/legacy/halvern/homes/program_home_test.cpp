// The halvern program on copies of the sample district homes, run as a new
// user would run it (a scratch user home, the data home on the command
// line): exports to Word documents in one command.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "base/json_read.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/homes/homes.hpp"
#include "legacy/halvern/homes/section_checks.hpp"
#include "legacy/halvern/read/tree_support.hpp"
#include "legacy/halvern/toolkit/report_tools.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
using corvane::base::path_text;

namespace {

const std::vector<std::string> Q4_2025 = {"202510", "202511", "202512"};
const std::vector<std::string> Q1_2026 = {"202601", "202602", "202603"};
// What a report reads besides the months: weekly, TB and campaign exports.
const std::vector<std::string> OTHER_FOLDERS = {"_weekly", "_pnlt", "2025", "2026"};

struct ProgramRun {
    t::TempDir home{"halvern-program"};
    fs::path data() const { return home.path() / "D"; }

    // D: the sample tree's metadata and the named folders.
    void copy(const fs::path& sample, std::vector<std::string> folders) const {
        folders.insert(folders.end(), OTHER_FOLDERS.begin(), OTHER_FOLDERS.end());
        t::halvern::copy_district_tree(sample / "district", data(), folders);
    }

    t::CommandResult operator()(const std::vector<std::string>& words) const {
        std::vector<std::string> args = {path_text(data())};
        args.insert(args.end(), words.begin(), words.end());
        auto env = t::home_env(home.path());
        env.push_back({"CORVANE_DISTRICT_HOME", path_text(data())});
        return t::run_program(t::program_path("district/halvern"), args, env, true, home.path());
    }
};

std::vector<std::string> lines_starting(const std::string& text, std::string_view prefix) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.starts_with(prefix)) out.push_back(line);
        at = end + 1;
    }
    return out;
}

// The lines a run prints for a quarter and the quarter before, both parsed
// and merged on the way, then the report and its Word document.
void expect_quarter_run(const t::CommandResult& r, const fs::path& md) {
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    EXPECT_EQ(r.errors, "");
    std::vector<std::string> parsed;
    for (const auto& m : Q1_2026) parsed.push_back("[parse] " + m);
    for (const auto& m : Q4_2025) parsed.push_back("[parse] " + m);
    EXPECT_EQ(lines_starting(r.output, "[parse] "), parsed);
    EXPECT_EQ(lines_starting(r.output, "[aggregate] "),
              (std::vector<std::string>{"[aggregate] 2026Q1 <- 3 months", "[aggregate] 2025Q4 <- 3 months"}));
    EXPECT_TRUE(lines_starting(r.output, "[warn]").empty()) << r.output;
    EXPECT_TRUE(lines_starting(r.output, "[note]").empty()) << r.output;
    fs::path docx = md;
    docx.replace_extension(".docx");
    EXPECT_EQ(lines_starting(r.output, "report: ").size(), 1u) << r.output;
    EXPECT_TRUE(lines_starting(r.output, "report: ").at(0).starts_with("report: " + path_text(md) + " ("));
    EXPECT_EQ(lines_starting(r.output, "Word report: "), std::vector<std::string>{"Word report: " + path_text(docx)});
    EXPECT_TRUE(r.output.ends_with("\nDone. Reports are in: " + path_text(md.parent_path()) + "\n")) << r.output;
    EXPECT_TRUE(fs::exists(md));
    EXPECT_TRUE(fs::exists(docx));
}

// The figure lines of a report in order, numbered from 1 without a gap,
// each naming its picture in its build's own folder figures/<stem>/<n>/
// under `reports` (the newest there), which exists; their number.
int expect_figure_lines(const std::vector<std::string>& lines, const fs::path& reports, const std::string& stem) {
    const fs::path folder = t::halvern::newest_figures(reports / "figures" / stem);
    const std::string build = path_text(folder.filename());
    int figures = 0;
    for (const std::string& line : lines) {
        if (!line.starts_with("![Figure ")) continue;
        ++figures;
        const std::string file = corvane::legacy::halvern::report::figure_file_name(figures);
        EXPECT_TRUE(line.starts_with("![Figure " + std::to_string(figures) + ": ")) << line;
        EXPECT_TRUE(line.ends_with("](figures/" + stem + "/" + build + "/" + file + ")")) << line;
        EXPECT_TRUE(fs::exists(folder / file)) << line;
    }
    return figures;
}

// One picture per figure line in the Word document, in order, besides the
// letterhead's crest.
void expect_word_pictures(const t::ooxml::Xml& body, int figures) {
    std::vector<std::string> pictures;
    for (const std::string& name : body.strs("//w:drawing//wp:docPr/@name"))
        if (name.starts_with("fig")) pictures.push_back(name);
    EXPECT_EQ(pictures.size(), static_cast<std::size_t>(figures));
    for (std::size_t k = 0; k < pictures.size(); ++k)
        EXPECT_EQ(pictures[k], corvane::legacy::halvern::report::figure_file_name(static_cast<int>(k) + 1));
}

}  // namespace

TEST(HalvernDunorHome, ProgramBuildsTheQuarterInFrenchFromTheExports) {
    ProgramRun run;
    std::vector<std::string> folders = Q4_2025;
    folders.insert(folders.end(), Q1_2026.begin(), Q1_2026.end());
    run.copy(t::halvern::dunor_sample(), folders);
    const auto r = run({"Dunor", "2026Q1", "fr"});
    const fs::path md = run.data() / "reports" / "District_Dunor_2026Q1_fr.md";
    expect_quarter_run(r, md);
    // The denominators the sweep's step built on the way.
    EXPECT_NE(r.output.find("[denominators] built denominators_2026.json\n"), std::string::npos) << r.output;

    // Run again: everything is reused, nothing parsed or merged.
    const auto again = run({"Dunor", "2026Q1", "fr"});
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_TRUE(lines_starting(again.output, "[parse]").empty()) << again.output;
    EXPECT_TRUE(lines_starting(again.output, "[aggregate]").empty()) << again.output;
    EXPECT_TRUE(again.output.starts_with("report: ")) << again.output;

    // Last: natively only, it skips the rest of a test.
    t::halvern::expect_word_documents_readable({run.data() / "reports" / "District_Dunor_2026Q1_fr.docx"},
                                               "halvern/program-dunor", 1);
}

TEST(HalvernDunorHome, ProgramMergesTheTwoMonthsAQuarterHas) {
    ProgramRun run;
    run.copy(t::halvern::dunor_sample(), {"202601", "202602"});
    const auto r = run({"Dunor", "2026Q1"});
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    EXPECT_EQ(lines_starting(r.output, "[parse] "), (std::vector<std::string>{"[parse] 202601", "[parse] 202602"}));
    EXPECT_EQ(lines_starting(r.output, "[warn] "),
              std::vector<std::string>{
                  "[warn] 2026Q1: only 2/3 months available (missing 202603) \u2014 aggregating what exists."});
    EXPECT_EQ(lines_starting(r.output, "[aggregate] "), std::vector<std::string>{"[aggregate] 2026Q1 <- 2 months"});
    EXPECT_EQ(lines_starting(r.output, "[note] "),
              std::vector<std::string>{"[note] no previous-period data \u2014 comparisons omitted."});
    const auto doc = corvane::base::parse_json_nan(
        corvane::base::read_file(run.data() / "2026Q1" / "out" / "District_Dunor.json"), "District_Dunor.json");
    EXPECT_EQ(doc["months_included"], 2);
    EXPECT_TRUE(fs::exists(run.data() / "reports" / "District_Dunor_2026Q1.md"));
    EXPECT_TRUE(fs::exists(run.data() / "reports" / "District_Dunor_2026Q1.docx"));
}

TEST(HalvernDunorHome, ProgramWritesTheScriptForAMissingMonthThenBuildsFromItsDownload) {
    ProgramRun run;
    run.copy(t::halvern::dunor_sample(), {"202601"});
    const auto first = run({"Dunor", "202602"});
    ASSERT_EQ(first.status, 0) << first.errors;
    EXPECT_NE(first.output.find("DATA NEEDED for Dunor 202602 \u2014 1 month(s) to fetch."), std::string::npos);
    EXPECT_TRUE(fs::exists(run.data() / "fetch_scripts" / "fetch_Dunor_202602.js"));
    EXPECT_FALSE(fs::exists(run.data() / "reports"));
    // The browser saved the month's export in Downloads.
    const fs::path downloads = run.home.path() / "Downloads";
    fs::create_directories(downloads);
    corvane::base::copy_file_keep_time(t::halvern::dunor_sample() / "district" / "202602" / "LM_202602_Dunor.csv",
                                       downloads / "LM_202602_Dunor.csv");
    const auto second = run({"Dunor", "202602"});
    ASSERT_EQ(second.status, 0) << second.output << second.errors;
    EXPECT_TRUE(second.output.starts_with("[ingest] moved 1 freshly-fetched file(s) into the data tree\n"))
        << second.output;
    // The month, then the month before it for the comparisons.
    EXPECT_EQ(lines_starting(second.output, "[parse] "),
              (std::vector<std::string>{"[parse] 202602", "[parse] 202601"}));
    EXPECT_TRUE(lines_starting(second.output, "[note]").empty()) << second.output;
    EXPECT_TRUE(fs::exists(run.data() / "reports" / "District_Dunor_202602.docx"));
}

TEST(HalvernDunorHome, QuarterReportsShowEverySection) {
    ProgramRun run;
    // Every month of the home, its earlier years parsed first (as the
    // sample run does) for the multi-year views.
    std::vector<std::string> folders;
    std::vector<std::string> years;
    for (const auto& e : fs::directory_iterator(t::halvern::dunor_sample() / "district")) {
        const std::string name = path_text(e.path().filename());
        if (name.size() == 6 && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            folders.push_back(name);
            const std::string year = name.substr(0, 4);
            if (year < "2026" && std::find(years.begin(), years.end(), year) == years.end()) years.push_back(year);
        }
    }
    run.copy(t::halvern::dunor_sample(), folders);
    std::sort(years.begin(), years.end());
    for (const std::string& year : years) {
        const auto r = run({"Dunor", year, "en"});
        ASSERT_EQ(r.status, 0) << r.output << r.errors;
    }

    std::vector<fs::path> documents;
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        const auto r = run({"Dunor", "2026Q1", lang});
        ASSERT_EQ(r.status, 0) << r.output << r.errors;
        const std::string stem = std::string("District_Dunor_2026Q1") + (lang == "fr" ? "_fr" : "");
        const fs::path md = run.data() / "reports" / (stem + ".md");
        const auto lines = t::halvern::file_lines(md);
        const bool fr = lang == "fr";
        for (const char* key : {"3.", "4.", "5.", "6.", "6b.", "7.", "13."}) {
            const auto body = section_body(lines, key);
            ASSERT_FALSE(body.empty()) << key;
            EXPECT_EQ(count_starting(body, fr ? "_Aucune donnée" : "_No "), 0u) << key << ": " << body.front();
        }
        // Section 3: the attendance, ANC4 coverage and quality paragraphs,
        // the lowest syphilis testing, the notes on the facilities left out
        // of the highest attendance and the lowest testing for sending
        // most of the quarter nothing, the note on the facilities that
        // tested more women than they received, the note on the screening
        // shares over the women of forms without the screening's line, the
        // note on the screening cells left blank (Ralma's and Valonka's
        // syphilis tests of January), five figures (the multi-year one from
        // the first quarters of 2022 on).
        const auto anc = section_body(lines, "3.");
        EXPECT_EQ(count_starting(anc, "![Figure "), 5u);
        EXPECT_EQ(anc.size() - count_starting(anc, "![Figure "), 9u);
        EXPECT_EQ(count_starting(anc, fr ? "Au total, **" : "A total of **"), 1u);
        EXPECT_EQ(count_starting(anc, fr ? "La couverture totale en CPN4" : "Total ANC4 coverage"), 1u);
        EXPECT_EQ(std::count_if(anc.begin(), anc.end(),
                                [&](const std::string& l) {
                                    return l.find(fr ? " présente la plus faible couverture en test de syphilis"
                                                     : " has the lowest syphilis testing coverage") !=
                                           std::string::npos;
                                }),
                  1);
        // Sections 4 to 6b: their paragraphs and figures.
        EXPECT_EQ(count_starting(section_body(lines, "4."), "![Figure "), 2u);
        EXPECT_EQ(count_starting(section_body(lines, "5."), "![Figure "), 1u);
        EXPECT_EQ(count_starting(section_body(lines, "6."), "![Figure "), 1u);
        EXPECT_EQ(count_starting(section_body(lines, "6b."), "![Figure "), 1u);
        const auto civil = section_body(lines, "13.");
        EXPECT_EQ(count_starting(civil, fr ? "La plus faible pratique d'enregistrement est à **"
                                           : "The weakest registration practice is at **"),
                  1u);
        EXPECT_EQ(count_starting(civil, "![Figure "), 1u);

        // Section 7: the coverage paragraph and chart, the health areas'
        // sentence, chart, A-D table and category D sentence, the monthly
        // tracer chart with its campaign remark and the across-years one,
        // the dropout paragraph and table, the wastage table, the same-visit
        // and sessions sentences.
        const auto epi = section_body(lines, "7.");
        const auto once = [&](std::string_view en, std::string_view frt) {
            return count_starting(epi, fr ? frt : en) == 1;
        };
        const auto holding = [&](std::string_view en, std::string_view frt) {
            return std::count_if(epi.begin(), epi.end(),
                                 [&](const std::string& l) { return l.find(fr ? frt : en) != std::string::npos; });
        };
        const auto within = [&](std::string_view en, std::string_view frt) { return holding(en, frt) == 1; };
        EXPECT_EQ(count_starting(epi, "![Figure "), years.size() >= 2 ? 4u : 3u);
        EXPECT_TRUE(once("The vaccination coverage of the district for **Penta 3",
                         "La couverture vaccinale du district pour le **Penta 3"));
        EXPECT_TRUE(within("Coverage of the various antigens against target population",
                           "Couverture des diff\u00E9rents antig\u00E8nes par rapport \u00E0 la population cible"));
        EXPECT_TRUE(once("The poorest Penta 3 performance", "La plus faible performance Penta 3"));
        EXPECT_TRUE(once("| Health area | Penta 3 coverage |", "| Aire de sant\u00E9 | Couverture Penta 3 |"));
        EXPECT_GE(count_starting(epi, "| "), 3u);
        EXPECT_GE(holding("{{R}}D \u2014 ", "{{R}}D \u2014 "), 1);
        EXPECT_TRUE(once("Monthly administration of the tracer vaccines is shown in figure ",
                         "L'administration mensuelle des vaccins traceurs est pr\u00E9sent\u00E9e \u00E0 la figure "));
        if (years.size() >= 2) {
            // Read over the facilities that sent the vaccine every month when
            // some did not: "Over the facilities that sent MR1 in every
            // month, the spike in Mar…".
            EXPECT_TRUE(within("spike in ", "pic en "));
            EXPECT_TRUE(once("Comparing the same period across years", "En comparant la m\u00EAme p\u00E9riode entre "
                                                                       "les ann\u00E9es"));
        }
        EXPECT_TRUE(once("District-wide dropout rates stand at ",
                         "Les taux d'abandon \u00E0 l'\u00E9chelle du district sont de "));
        EXPECT_TRUE(once("### Dropout rates per health facility", "### Taux d'abandon par formation sanitaire"));
        EXPECT_TRUE(once("### Vaccine wastage rate per health facility",
                         "### Taux de perte de vaccins par formation sanitaire"));
        EXPECT_TRUE(once("Vaccines administered at the same visit", "Les vaccins administr\u00E9s \u00E0 la m\u00EAme visite"));
        EXPECT_TRUE(once("The district held **", "Le district a tenu **"));

        // Sections 8 to 12 and 14 to 16.
        check_malaria_section(lines, fr);
        check_hiv_and_ncd_sections(lines, fr);
        check_tb_and_causes_sections(lines, fr);
        check_surveillance_section(lines, fr);
        // Sections 7b and 17 to 19.
        check_resource_sections(lines, fr);
        // Section 20 and the recommendations.
        check_finance_and_recommendations(lines, fr);

        // Every figure line in report order, numbered without a gap, names
        // its picture, one per line in the Word document.
        const int figures = expect_figure_lines(lines, run.data() / "reports", stem);
        const fs::path docx = run.data() / "reports" / (stem + ".docx");
        t::ooxml::Xml body(docx, "word/document.xml");
        expect_word_pictures(body, figures);
        // Every graded cell of the Markdown is shaded in its colour.
        for (const auto& [marker, fill] : {std::pair<std::string_view, std::string_view>{"{{G}}", "C6EFCE"},
                                           {"{{Y}}", "FFEB9C"},
                                           {"{{R}}", "FFC7CE"}}) {
            int cells = 0;
            for (const std::string& line : lines)
                if (line.starts_with("| "))
                    for (auto at = line.find("| " + std::string(marker)); at != std::string::npos;
                         at = line.find("| " + std::string(marker), at + 1))
                        ++cells;
            EXPECT_EQ(body.count("//w:tc[w:tcPr/w:shd/@w:fill='" + std::string(fill) + "']"), cells) << marker;
        }
        // French numbers keep their no-break spaces into Word.
        if (fr) EXPECT_NE(body.text().find("\u00A0%"), std::string::npos);
        documents.push_back(docx);
    }
    t::halvern::expect_word_documents_readable(documents, "halvern/dunor-rh-sections", 10);
}

TEST(HalvernRegionHome, ProgramBuildsAshValesQuarterInEnglish) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ProgramRun run;
    std::vector<std::string> folders = Q4_2025;
    folders.insert(folders.end(), Q1_2026.begin(), Q1_2026.end());
    run.copy(t::halvern::region_sample(), folders);
    const auto r = run({"Ash Vale", "2026Q1", "en"});
    expect_quarter_run(r, run.data() / "reports" / "District_Ash_Vale_2026Q1.md");
    // The two-word district finds its weekly exports.
    const auto weekly =
        section_body(t::halvern::file_lines(run.data() / "reports" / "District_Ash_Vale_2026Q1.md"), "11.");
    ASSERT_FALSE(weekly.empty());
    EXPECT_TRUE(weekly.front().starts_with("Through **")) << weekly.front();
    EXPECT_EQ(count_starting(weekly, "| Disease under surveillance | Cases | Deaths | CFR |"), 1u);
    EXPECT_GE(count_starting(weekly, "| "), 3u);  // header, separator, a disease
    // Its TB cohort: the latest evaluated year, with its outcome table.
    const auto tb = section_body(t::halvern::file_lines(run.data() / "reports" / "District_Ash_Vale_2026Q1.md"), "10.");
    EXPECT_EQ(count_starting(tb, "From the PNLT quarterly cohort data (2025 cohort"), 1u);
    EXPECT_EQ(count_starting(tb, "| Treatment outcome | Cases | Share of the "), 1u);
    t::halvern::expect_word_documents_readable({run.data() / "reports" / "District_Ash_Vale_2026Q1.docx"},
                                               "halvern/program-region", 2);
}

TEST(HalvernRegionHome, ProgramFindsCresswoldsCampaignInItsRoutineDoses) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ProgramRun run;
    run.copy(t::halvern::region_sample(), Q1_2026);
    const auto r = run({"Cresswold", "2026Q1", "en"});
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    // No campaign export: section 7b reads the routine doses and finds
    // February's measles-rubella round.
    const auto camp =
        section_body(t::halvern::file_lines(run.data() / "reports" / "District_Cresswold_2026Q1.md"), "7b.");
    ASSERT_FALSE(camp.empty());
    EXPECT_TRUE(camp.front().starts_with("The dedicated mass-campaign datasets")) << camp.front();
    EXPECT_EQ(count_starting(camp, "Likely supplementary campaign activity was detected in **Feb**"), 1u);
    EXPECT_EQ(count_starting(camp, "| Antigen | Campaign month | Doses that month | Typical month | Surge |"), 1u);
    EXPECT_EQ(count_starting(camp, "| Measles/RR | Feb | "), 1u);
    EXPECT_TRUE(camp.back().starts_with("[TO BE UPDATED BY THE DISTRICT TEAM: list the supplementary campaigns"));
}

namespace {

// The regional report of a quarter as a run of REGION writes it: the
// printed line, its figures, the sections with data as paragraph, chart and
// a league table of every district and the total.
std::vector<std::string> expect_regional_quarter(const t::CommandResult& r, const fs::path& md, bool fr) {
    EXPECT_EQ(r.status, 0) << r.output << r.errors;
    EXPECT_EQ(r.errors, "");
    // The regional report's line comes last (after the districts' with ALL).
    const auto printed = lines_starting(r.output, "report: ");
    EXPECT_FALSE(printed.empty()) << r.output;
    if (!printed.empty()) {
        EXPECT_TRUE(printed.back().starts_with("report: " + path_text(md) + " (")) << printed.back();
        EXPECT_TRUE(printed.back().ends_with(" lines)")) << printed.back();
    }
    fs::path docx = md;
    docx.replace_extension(".docx");
    EXPECT_TRUE(fs::exists(docx));
    const auto lines = t::halvern::file_lines(md);
    EXPECT_TRUE(fs::exists(t::halvern::newest_figures(md.parent_path() / "figures" / md.stem()) / "fig01.png"));
    // Kept to be read afterwards.
    fs::copy_file(md, t::output_dir("halvern/program-region-report") / md.filename(),
                  fs::copy_options::overwrite_existing);

    // The population table: the districts the sample's population exports
    // hold (Thornwick and Upper Wendle are planted missing), then the region.
    const auto at = std::find(lines.begin(), lines.end(),
                              fr ? "### Aperçu de la population par district" : "### District population overview");
    EXPECT_NE(at, lines.end());
    std::size_t rows = 0;
    if (at != lines.end())
        for (auto it = at + 3; it != lines.end() && it->starts_with("| "); ++it) ++rows;
    EXPECT_EQ(rows, 20u);

    // Sections 3 to 19 but 7b: paragraph, district chart, 21 districts and
    // the total (11 from the weekly datasets' month files).
    const std::vector<std::string> with_data = {"3.",  "4.",  "5.",  "6.",  "6b.", "7.",  "8.",  "9.", "10.",
                                                "11.", "12.", "13.", "14.", "15.", "16.", "17.", "18.", "19."};
    for (const std::string& key : with_data) {
        SCOPED_TRACE(key);
        const auto body = section_body(lines, key);
        if (body.size() < 3) {
            ADD_FAILURE() << "no data";
            continue;
        }
        // Section 18 leads, as the district report does, with the tracer
        // medicines out of stock; the others with their leading figure.
        if (key == "18.")
            EXPECT_TRUE(body[0].starts_with(fr ? "Les districts ont suivi **" : "The districts tracked **")) << body[0];
        else
            EXPECT_TRUE(body[0].starts_with("**")) << body[0];
        EXPECT_TRUE(body[1].starts_with("![Figure ")) << body[1];
        EXPECT_EQ(count_starting(body, "| "), 1u + 21u + 1u);  // header, districts, total
        EXPECT_EQ(count_starting(body, "|---|"), 1u);
        // The table ends with the region's total; only notes follow it: a
        // table of counts at a date says the month they are of, then what
        // the districts' counts leave out (the facilities that did not
        // report in that month); a district's impossible figure is named.
        std::size_t last_row = body.size();
        while (last_row > 0 && !body[last_row - 1].starts_with("| ")) --last_row;
        if (last_row == 0) {
            ADD_FAILURE() << "no table";
            continue;
        }
        EXPECT_TRUE(body[last_row - 1].starts_with(fr ? "| **TOTAL RÉGION** | **" : "| **REGION TOTAL** | **"))
            << body[last_row - 1];
        bool missing = false, dated = false;
        for (std::size_t i = last_row; i < body.size(); ++i) {
            EXPECT_TRUE(body[i].starts_with("_") && body[i].ends_with("_")) << body[i];
            missing = missing || body[i].starts_with(fr ? "_Non comptées en " : "_Not counted in ");
            dated = dated || body[i].starts_with(fr ? "_Effectifs, stocks" : "_Staff, stocks");
        }
        if (key == "9.") EXPECT_TRUE(missing && dated) << body.back();
    }
    // 7b from the districts' campaign exports: the sentence, then one row
    // per district that ran a campaign and the region's total. A campaign
    // that districts headline with different lines (tablets distributed in
    // one, children dewormed in another) has no one total: "—", and a note
    // under the table says why; the notes under it name the districts
    // without a campaign and the cells left blank.
    const auto camp = section_body(lines, "7b.");
    EXPECT_GE(camp.size(), 5u);
    if (!camp.empty()) {
        EXPECT_TRUE(camp.front().starts_with(fr ? "Les exports de campagnes des districts enregistrent **"
                                                : "The districts' campaign exports record **"))
            << camp.front();
        std::size_t last_row = camp.size();
        while (last_row > 0 && !camp[last_row - 1].starts_with("| ")) --last_row;
        EXPECT_GT(last_row, 0u);
        const std::string& total = camp[last_row > 0 ? last_row - 1 : 0];
        EXPECT_TRUE(total.starts_with(fr ? "| **TOTAL RÉGION** | " : "| **REGION TOTAL** | ")) << total;
        // Each cell a bold total or the dash.
        const std::string number = std::string(R"(\*\*[\d,)") + (fr ? "\u00A0" : "") + R"(]+\*\*)";
        const corvane::base::Regex total_cells(std::string(R"(^\| \*\*)") + (fr ? "TOTAL RÉGION" : "REGION TOTAL") +
                                               R"(\*\* \|( ()" + number + "|\u2014) \\|)+$");
        EXPECT_TRUE(total_cells.contains(total)) << total;
        // A dash says why under the table.
        const bool why = std::any_of(camp.begin() + static_cast<std::ptrdiff_t>(last_row), camp.end(),
                                     [&](const std::string& l) {
                                         return l.starts_with(fr ? "_Pas de total régional là où" : "_No region total where");
                                     });
        EXPECT_EQ(why, total.find("\u2014") != std::string::npos) << total;
        for (std::size_t i = last_row; i < camp.size(); ++i)
            EXPECT_TRUE(camp[i].starts_with("_") && camp[i].ends_with("_")) << camp[i];
    }
    EXPECT_EQ(count_starting(camp, "|---|"), 1u);
    EXPECT_EQ(lines.back(), "|   |   |   |   |   |   |");

    // Figures numbered without a gap, one picture each in the Word document,
    // in order; the headings, the population table and the bold totals.
    const int figures = expect_figure_lines(lines, md.parent_path(), path_text(md.stem()));
    EXPECT_GE(figures, 16);
    t::ooxml::Xml body(docx, "word/document.xml");
    expect_word_pictures(body, figures);
    for (const char* heading : {"3. SOINS PRÉNATALS (CPN)", "19. SÉCURITÉ TRANSFUSIONNELLE", "21. PARTENAIRES",
                                "Aperçu de la population par district"})
        if (fr) EXPECT_NE(body.text().find(heading), std::string::npos) << heading;
    EXPECT_EQ(body.count(std::string("//w:tbl[.//w:t[.='") + (fr ? "Population totale" : "Total population") +
                         "']]/w:tr"),
              21);
    // No note shows the underscores meant to set it in italics.
    EXPECT_EQ(body.count("//w:body/w:p[starts-with(normalize-space(.), '_') and "
                         "substring(normalize-space(.), string-length(normalize-space(.))) = '_']"),
              0);
    const std::string total = fr ? "TOTAL RÉGION" : "REGION TOTAL";
    // The sections' league tables, the campaigns' table and the finance table.
    EXPECT_EQ(body.count("//w:tc[.//w:b and .//w:t[.='" + total + "']]"), static_cast<int>(with_data.size()) + 2);
    return lines;
}

// The labels an English report names its figures by: every column head,
// the first cell of every row and every bold span of the prose, without
// their grade markers. Those that are not English throughout, with why: a
// French word or letter (a name half translated or left French), a raw key
// (a dataset's underscore), a name cut short with "…".
std::vector<std::string> labels_not_in_english(const std::vector<std::string>& lines) {
    using corvane::base::Regex;
    static const Regex french_word(
        R"((?:^|[^\pL])(?:de|des|du|la|le|les|au|aux|dans|sur|par|une?|ou|et|en|pour|avec|sans|chez|selon|ayant|)"
        R"(leurs?|est|sont|mois|ans|semaine|femmes?|enceintes?|enfants?|cas|paludisme|nombre|naissances?|)"
        R"(personnes?|couvertes|menages|maladies?|toutes|nouvellement|testees?|vues?|recues?|deces|comprime)(?=[^\pL]|$))",
        Regex::IGNORECASE);
    static const Regex french_letter("[\u00E0\u00E2\u00E7\u00E8\u00E9\u00EA\u00EB\u00EE\u00EF\u00F4\u00F9\u00FB\u0153]",
                                     Regex::IGNORECASE);
    static const Regex marks(R"(\{\{[GYR]\}\}|\*\*)");
    std::vector<std::string> out;
    const auto check = [&](const std::string& raw) {
        const std::string label = corvane::base::strip(marks.sub("", raw));
        if (french_word.search(label) || french_letter.search(label)) out.push_back("French: " + label);
        if (label.find('_') != std::string::npos) out.push_back("raw key: " + label);
        if (label.find("\u2026") != std::string::npos) out.push_back("cut: " + label);
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with("|---")) continue;
        if (line.starts_with("|")) {
            std::vector<std::string> cells;
            for (std::size_t at = 1, end; (end = line.find('|', at)) != std::string::npos; at = end + 1)
                cells.push_back(line.substr(at, end - at));
            const bool head = i == 0 || !lines[i - 1].starts_with("|");
            for (std::size_t k = 0; k < cells.size() && (head || k == 0); ++k) check(cells[k]);
        } else if (!line.starts_with("#") && !line.starts_with("![")) {
            for (std::size_t at = 0, end; (at = line.find("**", at)) != std::string::npos; at = end + 2) {
                if ((end = line.find("**", at + 2)) == std::string::npos) break;
                check(line.substr(at + 2, end - at - 2));
            }
        }
    }
    return out;
}

}  // namespace

TEST(HalvernRegionHome, ProgramBuildsTheRegionalQuarterInBothLanguages) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ProgramRun run;
    std::vector<std::string> folders = Q4_2025;
    folders.insert(folders.end(), Q1_2026.begin(), Q1_2026.end());
    run.copy(t::halvern::region_sample(), folders);
    const fs::path reports = run.data() / "reports";
    const auto fr = run({"REGION", "2026Q1", "fr"});
    const auto fr_lines = expect_regional_quarter(fr, reports / "REGION_2026Q1_fr.md", true);
    // ALL: every district's report, then the regional one.
    const auto en = run({"ALL", "2026Q1", "en"});
    expect_regional_quarter(en, reports / "REGION_2026Q1.md", false);
    // The English reports name every figure in English, whole.
    for (const char* name : {"REGION_2026Q1.md", "District_Dunor_2026Q1.md"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(labels_not_in_english(t::halvern::file_lines(reports / name)), std::vector<std::string>{});
    }
    std::size_t district_reports = 0;
    for (const auto& e : fs::directory_iterator(reports)) {
        const std::string name = path_text(e.path().filename());
        district_reports += name.starts_with("District_") && name.ends_with("_2026Q1.docx");
    }
    EXPECT_EQ(district_reports, 21u);
    // Last: natively only, it skips the rest of a test.
    const int pictures =
        static_cast<int>(std::count_if(fr_lines.begin(), fr_lines.end(),
                                       [](const std::string& l) { return l.starts_with("![Figure "); }));
    t::halvern::expect_word_documents_readable({reports / "REGION_2026Q1_fr.docx"}, "halvern/program-region-report",
                                               pictures);
}
