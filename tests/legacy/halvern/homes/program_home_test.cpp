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
#include "legacy/halvern/homes/homes.hpp"
#include "legacy/halvern/tree_support.hpp"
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

TEST(HalvernRegionHome, ProgramBuildsAshValesQuarterInEnglish) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    ProgramRun run;
    std::vector<std::string> folders = Q4_2025;
    folders.insert(folders.end(), Q1_2026.begin(), Q1_2026.end());
    run.copy(t::halvern::region_sample(), folders);
    const auto r = run({"Ash Vale", "2026Q1", "en"});
    expect_quarter_run(r, run.data() / "reports" / "District_Ash_Vale_2026Q1.md");
    t::halvern::expect_word_documents_readable({run.data() / "reports" / "District_Ash_Vale_2026Q1.docx"},
                                               "halvern/program-region", 2);
}

namespace {

// The figure lines of a report, in file order: their number and target.
struct FigureLine {
    int n;
    std::string target;
};
std::vector<FigureLine> figure_lines(const std::vector<std::string>& lines) {
    std::vector<FigureLine> out;
    for (const std::string& l : lines) {
        if (!l.starts_with("![Figure ")) continue;
        const std::size_t colon = l.find(':'), open = l.rfind("](");
        out.push_back({std::stoi(l.substr(9, colon - 9)), l.substr(open + 2, l.size() - open - 3)});
    }
    return out;
}

// The body lines of the section whose heading starts with `key` (up to the
// next level-2 heading).
std::vector<std::string> section_body(const std::vector<std::string>& lines, const std::string& key) {
    std::vector<std::string> out;
    auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with("## " + key + " "); });
    if (it == lines.end()) return out;
    for (++it; it != lines.end() && !it->starts_with("## "); ++it) out.push_back(*it);
    return out;
}

bool has_prefix(const std::vector<std::string>& lines, std::string_view prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

// The table cells of a report's Markdown that open with the marker.
int marked_cells(const std::vector<std::string>& lines, std::string_view marker) {
    int n = 0;
    for (const std::string& l : lines) {
        if (!l.starts_with("|")) continue;
        for (std::size_t at = l.find(std::string("| ") + std::string(marker)); at != std::string::npos;
             at = l.find(std::string("| ") + std::string(marker), at + 1))
            ++n;
    }
    return n;
}

}  // namespace

// The quarter's two reports as a reader meets them: figure lines numbered
// without gaps in report order, each naming its picture; in Word one
// captioned picture per figure line, every graded cell shaded in its
// colour, French numbers with no-break spaces; both open in python-docx and
// convert in one LibreOffice run. The same-quarter reports of the earlier
// years the home holds are made first, for the across-years views.
TEST(HalvernDunorHome, QuarterReportsHoldTheirFiguresSectionsAndGradedCells) {
    ProgramRun run;
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(t::halvern::dunor_sample() / "district")) {
        const std::string name = corvane::base::path_text(entry.path().filename());
        if (name.size() == 6 && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            folders.push_back(name);
    }
    run.copy(t::halvern::dunor_sample(), folders);
    const bool history = fs::exists(run.data() / "202201");
    for (int y = 2022; y <= 2025; ++y)
        if (fs::exists(run.data() / (std::to_string(y) + "01"))) {
            const auto earlier = run({"Dunor", std::to_string(y) + "Q1", "en"});
            ASSERT_EQ(earlier.status, 0) << earlier.output << earlier.errors;
        }

    std::vector<fs::path> documents;
    std::size_t fewest_pictures = 1000;
    for (const std::string lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        const bool fr = lang == "fr";
        const auto r = run({"Dunor", "2026Q1", lang});
        ASSERT_EQ(r.status, 0) << r.output << r.errors;
        const std::string stem = fr ? "District_Dunor_2026Q1_fr" : "District_Dunor_2026Q1";
        const fs::path reports = run.data() / "reports";
        const auto lines = t::halvern::file_lines(reports / (stem + ".md"));

        const auto figures = figure_lines(lines);
        ASSERT_FALSE(figures.empty());
        for (std::size_t i = 0; i < figures.size(); ++i) {
            EXPECT_EQ(figures[i].n, int(i) + 1);
            const std::string file = "figures/" + stem + "/fig" + (i < 9 ? "0" : "") + std::to_string(i + 1) + ".png";
            EXPECT_EQ(figures[i].target, file);
            EXPECT_TRUE(fs::exists(reports / file)) << file;
        }

        // Section 7 in full.
        const auto s7 = section_body(lines, "7.");
        const auto has = [&](std::string_view en, std::string_view frt) { return has_prefix(s7, fr ? frt : en); };
        EXPECT_TRUE(has("![Figure ", "![Figure "));
        EXPECT_TRUE(std::any_of(s7.begin(), s7.end(), [&](const std::string& l) {
            return l.find(fr ? "Couverture des différents antigènes" : "Coverage of the various antigens") != std::string::npos;
        }));
        EXPECT_TRUE(has("The poorest Penta 3 performance", "La plus faible performance Penta 3"));
        EXPECT_TRUE(has("| Health area | Penta 3 coverage |", "| Aire de santé | Couverture Penta 3 |"));
        EXPECT_TRUE(has("Monthly administration of the tracer vaccines is shown in figure ",
                        "L'administration mensuelle des vaccins traceurs est présentée à la figure "));
        // The campaign spike and the across-years view come with the
        // sample's history years (2022 on) and its Dunor 2026Q1 plantings.
        if (history) {
            EXPECT_TRUE(std::any_of(s7.begin(), s7.end(), [&](const std::string& l) {
                return l.find(fr ? " Le pic en " : " The spike in ") != std::string::npos;
            }));
            EXPECT_TRUE(has("Comparing the same period across years", "En comparant la même période entre les années"));
        }
        EXPECT_TRUE(has("District-wide dropout rates stand at ", "Les taux d'abandon à l'échelle du district sont de "));
        EXPECT_TRUE(has("### Dropout rates per health facility", "### Taux d'abandon par formation sanitaire"));
        EXPECT_TRUE(has("### Vaccine wastage rate per health facility", "### Taux de perte de vaccins par formation sanitaire"));
        EXPECT_TRUE(has("Vaccines administered at the same visit", "Les vaccins administrés à la même visite"));
        EXPECT_TRUE(has("The district held **", "Le district a tenu **"));
        // No section of these builders says it has no data.
        for (const char* key : {"3.", "4.", "5.", "6.", "6b.", "7.", "13."}) {
            const auto body = section_body(lines, key);
            EXPECT_FALSE(body.empty()) << key;
            EXPECT_FALSE(has_prefix(body, fr ? "_Aucune donnée" : "_No ")) << key;
        }

        // The Word document the run wrote beside it.
        const fs::path docx = reports / (stem + ".docx");
        t::ooxml::Xml body(docx, "word/document.xml");
        EXPECT_EQ(body.count("//w:p[.//w:drawing][following-sibling::w:p[1]/w:pPr/w:pStyle/@w:val='Caption']"),
                  int(figures.size()));
        for (const auto& [marker, fill] : {std::pair<const char*, const char*>{"{{G}}", "C6EFCE"},
                                           {"{{Y}}", "FFEB9C"},
                                           {"{{R}}", "FFC7CE"}})
            EXPECT_EQ(body.count(std::string("//w:tc[w:tcPr/w:shd/@w:fill='") + fill + "']"), marked_cells(lines, marker))
                << marker;
        if (fr) EXPECT_NE(body.text().find("\u00A0%"), std::string::npos);
        documents.push_back(docx);
        fewest_pictures = std::min(fewest_pictures, figures.size());
    }
    t::halvern::expect_word_documents_readable(documents, "halvern/dunor-sections", int(fewest_pictures));
}
