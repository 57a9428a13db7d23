// The malaria letters on a sample data home, as a user gets them: the
// command writes the Markdown and Word files, the orchestration's call the
// decks; LibreOffice converts them all and python-docx opens every letter.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "core/periods.hpp"
#include "core/store/db.hpp"
#include "products/malaria/data.hpp"
#include "products/malaria/document.hpp"
#include "products/malaria/lines.hpp"
#include "products/malaria/review.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace doc = corvane::products::malaria::document;
namespace review = corvane::products::malaria::review;
namespace lines = corvane::products::malaria::lines;
namespace mdata = corvane::products::malaria::data;

namespace {

const fs::path kHome = fs::path(LETTER_HOME) / "home";

struct Letter {
    const char* scope;
    const char* period;
    const char* lang;
};
constexpr Letter kLetters[] = {
    {"Dunor", "202601", "en"},  {"Dunor", "202601", "fr"},  {"Dunor", "2026Q1", "en"},  {"Dunor", "2026Q1", "fr"},
    {"REGION", "202601", "en"}, {"REGION", "202601", "fr"}, {"REGION", "2026Q1", "en"}, {"REGION", "2026Q1", "fr"},
};

std::string stem(const Letter& l) { return doc::file_stem(l.scope, l.period, l.lang); }

// A copy of the home's store in a fresh home, so each test writes its own
// reports.
struct Home {
    t::TempDir dir;
    t::ScopedEnv env{"CORVANE_HOME", corvane::base::path_text(dir.path())};
    Home() { fs::copy_file(kHome / "corvane.db", dir.path() / "corvane.db"); }
    fs::path reports() const { return dir.path() / "reports"; }
};

// The page counts of the files converted to PDF in one LibreOffice run (0
// for a file it did not convert).
std::vector<int> converted_pages(const std::vector<fs::path>& files, const fs::path& out) {
    std::string log;
    const auto pdfs = t::soffice_convert_all(files, "pdf", out, &log);
    std::vector<int> pages;
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(pdfs[i]) << files[i] << ": " << log;
        pages.push_back(pdfs[i] ? t::pdf_page_count(*pdfs[i]) : 0);
    }
    return pages;
}

}  // namespace

TEST(MalariaLetterHome, TheCommandWritesEveryLetter) {
    ASSERT_TRUE(fs::exists(fs::path(LETTER_HOME) / "done"));
    Home home;
    const fs::path out = t::output_dir("malaria/home");
    for (const Letter& l : kLetters) {
        const auto run = t::run_program(t::program_path("corvane-malaria"), {l.scope, l.period, "--lang", l.lang});
        ASSERT_EQ(run.status, 0) << run.output;
        const fs::path docx = home.reports() / (stem(l) + ".docx");
        EXPECT_NE(run.output.find("  Word: " + corvane::base::path_text(docx)), std::string::npos) << run.output;
        ASSERT_TRUE(fs::exists(docx)) << docx;
        ASSERT_TRUE(fs::exists(home.reports() / (stem(l) + ".md")));
        // The contents lists hold the real headings once written in.
        t::ooxml::Xml x(docx, "word/document.xml");
        const std::string contents = x.str("string(//w:p[w:r/w:instrText[starts-with(., ' TOC \\o')]])");
        EXPECT_NE(contents.find(std::string(l.lang) == "fr" ? "1. Synth\u00E8se" : "1. Summary"), std::string::npos);
        corvane::base::copy_file_replacing(docx, out / docx.filename());
        corvane::base::copy_file_replacing(home.reports() / (stem(l) + ".md"), out / (stem(l) + ".md"));
    }
    // A district with a blank in its name keeps it as "_" in the file name.
    const auto blank = t::run_program(t::program_path("corvane-malaria"), {"Upper Wendle", "202601"});
    EXPECT_EQ(blank.status, 0) << blank.output;
    EXPECT_TRUE(fs::exists(home.reports() / "Malaria_Review_Upper_Wendle_202601_en.docx"));
    CORVANE_NATIVE_TOOLS_ONLY();
    // python-docx opens every letter.
    std::string files;
    for (const Letter& l : kLetters) files += " " + t::shell_quote((out / (stem(l) + ".docx")).string());
    const auto py = t::run_command("/usr/bin/python3 -c " +
                                   t::shell_quote("import sys, docx\nfor f in sys.argv[1:]: docx.Document(f)\nprint('ok')") +
                                   files);
    EXPECT_EQ(py.output, "ok\n");
    if (!t::have_soffice()) GTEST_SKIP() << "no LibreOffice";
    std::vector<fs::path> letters;
    for (const Letter& l : kLetters) letters.push_back(out / (stem(l) + ".docx"));
    const auto pages = converted_pages(letters, out);
    for (std::size_t i = 0; i < letters.size(); ++i) EXPECT_GE(pages[i], 8) << stem(kLetters[i]);
}

TEST(MalariaLetterHome, TheDecksOfTheSameReviews) {
    ASSERT_TRUE(fs::exists(fs::path(LETTER_HOME) / "done"));
    Home home;
    // Apart from the letters, whose PDF pages bear the same names.
    const fs::path out = t::output_dir("malaria/home/decks");
    for (const Letter& l : kLetters) {
        const auto r = review::run(l.scope, l.period);
        const doc::Written w = doc::write(r, l.lang, "pptx");
        ASSERT_TRUE(w.pptx);
        EXPECT_FALSE(w.docx);
        EXPECT_EQ(corvane::base::path_text(corvane::base::path_from(*w.pptx).filename()), stem(l) + ".pptx");
        EXPECT_GT(w.slides.value_or(0), 5);
        corvane::base::copy_file_replacing(corvane::base::path_from(*w.pptx), out / corvane::base::path_from(*w.pptx).filename());
    }
    corvane::core::i18n::set_lang("en");
    doc::name_cap().reset();
    // LibreOffice takes some 45 s over a deck of 60 slides: one district
    // deck and one regional deck stand for the eight.
    if (!t::have_soffice()) GTEST_SKIP() << "no LibreOffice";
    const Letter decks[] = {kLetters[2], kLetters[5]};
    std::vector<fs::path> files;
    for (const Letter& l : decks) files.push_back(out / (stem(l) + ".pptx"));
    const auto pages = converted_pages(files, out);
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_GT(pages[i], 5) << stem(decks[i]);
}

namespace {

// The store's sums over the facility-months of a scope and period, worked
// out here from the stored rows alone: each row on the line its element's
// name belongs to (the element filled in the most facility-months where
// two serve one line, an age band left out in a facility-month that also
// holds it split by sex); a combined case line
// counts where the facility filled it that month, else the sum of its
// parts, never both.
struct StoreSums {
    double suspects = 0, tested = 0, rdt = 0, simple = 0, severe = 0;
};

StoreSums store_sums(const std::string& scope, const std::string& period) {
    const auto months = corvane::core::periods::months_for(period);
    std::set<std::string> wanted(months.begin(), months.end());
    auto conn = corvane::core::store::db::connect(kHome / "corvane.db");
    auto q = conn.prepare(
        "SELECT e.id, e.name, v.orgunit_id, v.month, c.name, v.value FROM data_value v JOIN element e ON e.id = "
        "v.element_id LEFT JOIN combo c ON c.id = v.combo_id JOIN orgunit o ON o.id = v.orgunit_id WHERE v.value IS NOT "
        "NULL AND (?1 = 'REGION' OR o.district = ?1)");
    q.bind(1, scope);
    struct Row {
        std::string unit, month, combo;
        double value;
    };
    std::map<std::string, std::vector<Row>> by_element;  // element id -> rows
    std::map<std::string, int> line_of;                  // element id -> line id
    while (q.step()) {
        const std::string month = q.text(3);
        if (!wanted.count(month)) continue;
        const int id = lines::match_id(q.text_view(1));
        if (id < 0) continue;
        line_of[q.text(0)] = id;
        by_element[q.text(0)].push_back({q.text(2), month, q.text(4), q.real(5)});
    }
    // One element per line: the most facility-months, then the larger total.
    std::map<int, std::pair<std::pair<std::size_t, double>, std::string>> chosen;
    for (const auto& [element, rows] : by_element) {
        std::set<std::pair<std::string, std::string>> slots;
        double total = 0;
        for (const Row& r : rows) {
            slots.insert({r.unit, r.month});
            total += r.value;
        }
        auto& best = chosen[line_of[element]];
        if (std::make_pair(slots.size(), total) > best.first) best = {{slots.size(), total}, element};
    }
    // Facility-month -> line -> value.
    std::map<std::pair<std::string, std::string>, std::map<int, double>> cells;
    for (const auto& [line, pick] : chosen) {
        const auto& rows = by_element[pick.second];
        std::map<std::pair<std::string, std::string>, std::set<std::string>> combos;  // of each facility-month
        for (const Row& r : rows) combos[{r.unit, r.month}].insert(r.combo);
        for (const Row& r : rows)
            if (!mdata::dropped_parents(combos[{r.unit, r.month}]).count(r.combo)) cells[{r.unit, r.month}][line] += r.value;
    }
    auto figure = [](const std::map<int, double>& cell, const char* combined, std::vector<const char*> parts) {
        if (auto it = cell.find(lines::key_id(combined)); it != cell.end()) return it->second;
        double sum = 0;
        for (const char* p : parts)
            if (auto it = cell.find(lines::key_id(p)); it != cell.end()) sum += it->second;
        return sum;
    };
    StoreSums s;
    for (const auto& [slot, cell] : cells) {
        s.suspects += figure(cell, "suspects_combined", {"simple_clinical", "severe_suspect"});
        s.tested += figure(cell, "tested_combined", {"tested_rdt", "tested_micro"});
        s.simple += figure(cell, "simple_confirmed", {"simple_rdt", "simple_micro"});
        s.severe += figure(cell, "severe_confirmed", {"severe_rdt", "severe_micro"});
        s.rdt += figure(cell, "rdt_done", {});
    }
    return s;
}

// The cells of the first Markdown table row with a cell `label`.
std::vector<std::string> row_cells(const std::vector<std::string>& md, const std::string& label) {
    for (const auto& line : md) {
        if (!line.starts_with("| ") || line.find("| " + label + " |") == std::string::npos) continue;
        std::vector<std::string> cells;
        std::size_t at = 2;
        while (at < line.size()) {
            const std::size_t end = line.find(" |", at);
            if (end == std::string::npos) break;
            cells.push_back(line.substr(at, end - at));
            at = end + 3;
        }
        return cells;
    }
    ADD_FAILURE() << "no row " << label;
    return {};
}

// An English whole number ("1,331").
double figure_of(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',') digits += c;
    return std::stod(digits);
}

// The two figures of "a / b".
std::pair<double, double> pair_of(const std::string& text) {
    const auto slash = text.find(" / ");
    return {figure_of(text.substr(0, slash)), figure_of(text.substr(slash + 3))};
}

}  // namespace

// Every quantity the letter prints in more than one place has one value,
// the store's sum over its facility-months; the older form's months of the
// look-back have their indicators; the health-area table adds up to
// section 2.
TEST(MalariaLetterHome, OneFigurePerQuantity) {
    ASSERT_TRUE(fs::exists(fs::path(LETTER_HOME) / "done"));
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(kHome));
    for (const char* scope : {"Dunor", "REGION"}) {
        SCOPED_TRACE(scope);
        const auto r = review::run(scope, "2026Q1");
        const auto md = doc::lines(r, "en");
        const StoreSums want = store_sums(scope, "2026Q1");
        EXPECT_EQ(figure_of(row_cells(md, "Suspected malaria cases").at(1)), want.suspects);
        EXPECT_EQ(figure_of(row_cells(md, "Suspected cases tested").at(1)), want.tested);
        EXPECT_EQ(pair_of(row_cells(md, "RDTs performed / RDT-confirmed").at(1)).first, want.rdt);
        const auto [simple, severe] = pair_of(row_cells(md, "Confirmed cases: simple / severe").at(1));
        EXPECT_EQ(simple, want.simple);
        EXPECT_EQ(severe, want.severe);
        EXPECT_EQ(pair_of(row_cells(md, "Hospitalisations: all-cause / malaria").at(1)).second, want.severe);
        // Table 2's total: the same confirmed cases.
        EXPECT_EQ(figure_of(row_cells(md, "Total").at(3)), want.simple + want.severe);
        // Section 6: "<severe> of <confirmed>."
        const std::string severe_row = row_cells(md, "Confirmed cases classified as severe").at(2);
        const auto of = severe_row.find(" of ");
        EXPECT_EQ(figure_of(severe_row.substr(0, of)), want.severe);
        EXPECT_EQ(figure_of(severe_row.substr(of + 4, severe_row.find('.') - of - 4)), want.simple + want.severe);
        // October to December 2025, on the older form: every facility that
        // stored anything then has its indicators.
        ASSERT_EQ(r.previous_months, (std::vector<std::string>{"202510", "202511", "202512"}));
        std::size_t with = 0, positivity = 0;
        for (const auto& row : r.previous_rows) {
            if (!row.stored) continue;
            ++with;
            EXPECT_TRUE(row.has_indicator()) << row.name;
            if (row.positivity()) ++positivity;
        }
        EXPECT_GT(with, 10u);
        EXPECT_GE(positivity * 10, with * 9);
    }
    corvane::core::i18n::set_lang("en");
    doc::name_cap().reset();
}
