// The real window on a virtual screen: size, the framed summary, the
// language switch, Generate through the Generate button, a refused period,
// the bookmark, the close handler, the immunisation report with its
// population box and its draft, and screenshots.
#include <gtest/gtest.h>

#include <tcl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/window/tk_view.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "core/paths.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace w = corvane::app::window;
namespace a = corvane::app::actions;
namespace fs = std::filesystem;
using corvane::testing::output_dir;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

const fs::path HOME_DIR = CORVANE_APP_HOME;

fs::path g_written;
// When the fixture product's job began and ended, in the milliseconds of
// Tcl's [clock milliseconds] (the wall clock).
std::atomic<long long> g_job_began{0}, g_job_ended{0};

long long wall_milliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
a::BuildResult writes_file(const a::BuildRequest& r) {
    // Long enough for the event loop to be watched meanwhile.
    g_job_began = wall_milliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    g_job_ended = wall_milliseconds();
    a::BuildResult out;
    g_written = corvane::core::paths::reports_dir() / ("Fixture_" + r.scope + "_" + r.period + ".docx");
    fs::create_directories(g_written.parent_path());
    corvane::base::write_file_atomic(g_written, "fixture");
    out.markdown = g_written;
    out.docx = g_written;
    out.draft = false;
    out.notes = std::vector<std::string>{};
    return out;
}

struct Fixture {
    TempDir home{"window-home"};
    TempDir user{"window-user"};
    ScopedEnv env{"CORVANE_HOME", corvane::base::path_text(home.path())};
    corvane::testing::ScopedHome env_home{user.path()};
    std::vector<fs::path> opened;
    std::vector<std::string> browsed;
    Tcl_Interp* interp = w::make_interpreter();
    std::unique_ptr<w::TkWindow> window;

    // A window over fixture products, its bookmark a stand-in page.
    explicit Fixture(std::vector<a::Product> products) {
        w::Services s;
        s.products = std::move(products);
        s.bookmark_page = [] {
            const fs::path page = corvane::core::paths::fetch_dir() / "fetch_any.html";
            fs::create_directories(page.parent_path());
            corvane::base::write_file_atomic(page, "<html></html>");
            return page;
        };
        open(std::move(s));
    }
    // The window as the program opens it, on a copy of the Dunor sample home
    // whose fetch files still wait in the inbox.
    Fixture() {
        for (const char* part : {"corvane.db", "inbox"})
            fs::copy(HOME_DIR / part, home.path() / part, fs::copy_options::recursive);
        open(w::default_services());
    }
    void open(w::Services services) {
        // Message boxes record and answer instead of waiting for a person.
        Tcl_Eval(interp, "set ::boxes {}; set ::answer ok;"
                         "proc ::tk_messageBox {args} { lappend ::boxes $args; return $::answer }");
        window = std::make_unique<w::TkWindow>(interp, std::move(services),
                                               w::Desktop{[this](const fs::path& p) { opened.push_back(p); },
                                                          [this](const std::string& u) { browsed.push_back(u); }});
        pump(50);
    }
    ~Fixture() {
        window.reset();
        Tcl_DeleteInterp(interp);
    }
    std::string eval(const std::string& script) { return window->eval(script); }
    // Sizes the window and lets the layout settle: the window manager takes
    // the size, a hint wraps, the body grows, the scroll bar shows (over
    // several turns of the event loop). Under wine on a busy machine the
    // size arrives late, or a late event of the old size undoes it: the
    // request is made again until the window has the size.
    void resize(int width, int height) {
        const std::string wanted = std::to_string(width) + "x" + std::to_string(height);
        for (int i = 0, settled = 0; i < 600 && settled < 5; ++i) {
            const bool sized = eval("winfo width .") + "x" + eval("winfo height .") == wanted;
            if (!sized && i % 25 == 0) eval("wm geometry . " + wanted);
            eval("update");
            pump(10);
            settled = sized && eval("info exists ::corvane::refit_pending") == "0" ? settled + 1 : 0;
        }
    }
    void pump(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            while (Tcl_DoOneEvent(TCL_DONT_WAIT)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::string log() { return eval(".body.c3.card.log get 1.0 end"); }
    // Generate through its button, then Ctrl+G while the job runs (which
    // starts nothing); waits for the job's outcome.
    void generate_pressing_ctrl_g() {
        eval(".body.c1.card.row.generate invoke");
        EXPECT_EQ(eval(".body.c1.card.row.generate cget -state"), "disabled");
        EXPECT_EQ(eval(". cget -cursor"), "watch");
        eval("event generate . <Control-g>");
        for (int i = 0; i < 3000 && window->core().busy(); ++i) pump(20);
        pump(50);
    }
    // Keeps the longest gap between two timer ticks in ::maxgap (ms): how
    // long the event loop stalled; and the time of every tick in ::ticks.
    void watch_loop() {
        eval("set ::last 0; set ::maxgap 0; set ::ticks {};"
             "proc tick {} { set now [clock milliseconds]; lappend ::ticks $now;"
             " if {$::last} { set g [expr {$now - $::last}]; if {$g > $::maxgap} { set ::maxgap $g } };"
             " set ::last $now; after 10 tick }; tick");
    }
    // How many ticks of the watched loop fell between `from` and `to`.
    int ticks_between(long long from, long long to) {
        int n = 0;
        std::istringstream in(eval("set ::ticks"));
        for (long long t = 0; in >> t;) n += t > from && t < to;
        return n;
    }
};

a::Product fixture_product() {
    a::Product p{"fixture", "Fixture review", "Revue d'essai", false, "any", writes_file};
    p.ranges = true;
    return p;
}

}  // namespace

TEST(Window, OpensSizedWithTheFramedSummaryAndKeepsChoicesAcrossLanguages) {
    Fixture f({fixture_product()});
    EXPECT_EQ(f.window->geometry().scale, 1.0);
    f.eval("update");
    EXPECT_EQ(f.eval("winfo width ."), "920");
    // 760 high, on a screen that holds it (wine's own screen may be 768 high:
    // then nine tenths of it).
    const int screen_height = std::stoi(f.eval("winfo screenheight ."));
    EXPECT_EQ(f.eval("winfo height ."), std::to_string(std::min(760, static_cast<int>(0.9 * screen_height))));
    EXPECT_EQ(f.eval("wm minsize ."), "780 600");
    EXPECT_EQ(f.eval("wm title ."), "Velmora AI-Corvane");
    const std::string log = f.log();
    EXPECT_TRUE(log.starts_with(std::string(78, '=') + "\nNo data has been imported yet.\n")) << log;

    f.eval("set ::corvane::v(period) 202511; set ::corvane::v(period_to) 202602; set ::corvane::v(scope) Dunor;"
           "set ::corvane::v(report_lang) Fran\u00e7ais; set ::corvane::v(output) pptx; set ::corvane::v(draft) 1");
    f.eval(".header.switch.fr invoke");
    EXPECT_EQ(f.eval(".body.c0.title cget -text"), "Que produire");
    EXPECT_TRUE(f.log().find("Aucune donn\u00e9e n'a encore") != std::string::npos);
    f.eval(".header.switch.en invoke");
    EXPECT_EQ(f.eval(".body.c0.title cget -text"), "What to produce");
    EXPECT_EQ(f.eval("list $::corvane::v(period) $::corvane::v(period_to) $::corvane::v(scope) "
                     "$::corvane::v(report_lang) $::corvane::v(output) $::corvane::v(draft)"),
              "202511 202602 Dunor Fran\u00e7ais pptx 1");
}

// The window at its minimum size, in both languages, with a product whose
// form is the tallest (the population row shown, as for the immunisation
// report) beside the catalogue's: the status text is still ten lines high,
// and every widget of a card, and of the header, fits inside it whole (a
// hint, a note or the region line wraps rather than running past the edge).
TEST(Window, AtItsMinimumSizeTheStatusTextKeepsTenLinesAndEveryLabelFitsItsCard) {
    std::vector<a::Product> products = a::PRODUCTS();
    products.push_back(fixture_product());
    products.back().sources = {"microplan", "cis"};
    Fixture f(products);
    f.eval("proc ::misfits {} {"
           " set out {};"
           " foreach card [list .header {*}[lmap outer [winfo children .body] {string cat $outer .card}]] {"
           "  set right [expr {[winfo rootx $card] + [winfo width $card] - [$card cget -highlightthickness]}];"
           "  set bottom [expr {[winfo rooty $card] + [winfo height $card]}];"
           "  set edge [expr {$card eq {.header} ? [winfo rootx .] + [winfo width .]"
           "                                       : [winfo rootx .view] + [winfo width .view]}];"
           "  if {[winfo rootx $card] + [winfo width $card] > $edge} {"
           "   lappend out \"$card past the window's edge\" };"
           "  set todo [winfo children $card];"
           "  while {[llength $todo]} {"
           "   set todo [lassign $todo w]; lappend todo {*}[winfo children $w];"
           "   if {[winfo class $w] eq {Frame} || ![winfo ismapped $w]} continue;"
           "   set x [expr {[winfo rootx $w] + [winfo width $w]}];"
           "   if {$x > $right || [winfo rooty $w] + [winfo height $w] > $bottom"
           "       || [winfo width $w] < [winfo reqwidth $w] || [winfo height $w] < [winfo reqheight $w]} {"
           "    lappend out \"$w: [winfo width $w]x[winfo height $w] of [winfo reqwidth $w]x[winfo reqheight $w],"
           " right edge $x past $right\" } } };"
           " return $out }");
    ASSERT_EQ(f.eval("wm minsize ."), "780 600");
    for (const char* language : {"en", "fr"}) {
        f.eval(std::string(".header.switch.") + language + " invoke");
        f.eval(".body.c0.card.grid.product set [lindex [.body.c0.card.grid.product cget -values] end];"
               "::corvane::product");
        f.resize(780, 600);
        EXPECT_EQ(f.eval("winfo width ."), "780") << language << ", mapped: " << f.eval("winfo ismapped .");
        EXPECT_EQ(f.eval("winfo height ."), "600") << language;
        EXPECT_EQ(f.eval("winfo ismapped .body.c0.card.grid.source"), "1") << language;
        const std::string log = ".body.c3.card.log";
        const int line = std::stoi(f.eval("font metrics [" + log + " cget -font] -linespace"));
        const int frame = 2 * std::stoi(f.eval("expr {[" + log + " cget -pady] + [" + log + " cget -borderwidth] + [" +
                                               log + " cget -highlightthickness]}"));
        const int height = std::stoi(f.eval("winfo height " + log));
        EXPECT_GE(height - frame, 10 * line) << language << ": " << height << " pixels, lines of " << line;
        EXPECT_EQ(f.eval("::misfits"), "") << language;
        // The cards do not fit 600 pixels: the body scrolls, and the status
        // card can be brought wholly into view.
        EXPECT_EQ(f.eval("winfo ismapped .vbar"), "1") << language;
        if (corvane::testing::native_tools())
            f.window->screenshot(output_dir("app") / (std::string("window_minimum_") + language + ".png"));
        f.eval(".view yview moveto 1; update");
        const int bottom = std::stoi(f.eval("expr {[winfo rooty .view] + [winfo height .view]}"));
        EXPECT_LE(std::stoi(f.eval("expr {[winfo rooty " + log + "] + [winfo height " + log + "]}")), bottom)
            << language;
        if (corvane::testing::native_tools())
            f.window->screenshot(output_dir("app") / (std::string("window_minimum_") + language + "_status.png"));
        f.eval(".view yview moveto 0");
    }
    // Wider and taller than the cards need: no scroll bar, and the status
    // text takes the height left over (on a screen that holds such a window).
    if (std::stoi(f.eval("winfo screenheight .")) < 1050) return;
    f.resize(1200, 1000);
    EXPECT_EQ(f.eval("winfo ismapped .vbar"), "0");
    EXPECT_EQ(f.eval("::misfits"), "");
    EXPECT_GT(std::stoi(f.eval("winfo height .body.c3.card.log")),
              std::stoi(f.eval("winfo reqheight .body.c3.card.log")));
}

TEST(Window, GenerateThroughTheButtonThenBookmarkAndClose) {
    Fixture f({fixture_product()});
    f.eval("set ::corvane::v(scope) Dunor; set ::corvane::v(period) 202511");
    f.watch_loop();  // while the job runs
    f.generate_pressing_ctrl_g();
    ASSERT_FALSE(f.window->core().busy());
    const std::string log = f.log();
    EXPECT_NE(log.find("Building: Fixture review, Dunor, 202511 ...\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Word document: " + corvane::base::path_text(g_written) + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Building:"), log.rfind("Building:"));  // Ctrl+G started nothing
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0], g_written);
    EXPECT_EQ(f.eval(".body.c1.card.row.generate cget -state"), "normal");
    EXPECT_EQ(f.eval(". cget -cursor"), "");
    // The job ran off the event loop: the loop kept turning while it slept
    // (a bound on the longest gap would judge the machine's load instead).
    ASSERT_GT(g_job_ended.load(), g_job_began.load());
    EXPECT_GE(f.ticks_between(g_job_began, g_job_ended), 2) << f.eval("set ::ticks");

    // A refused period: one warning box, no status line.
    const std::string before = f.log();
    f.eval("set ::corvane::v(period) 2026Q5; set ::boxes {}");
    f.eval(".body.c1.card.row.generate invoke");
    EXPECT_EQ(f.eval("llength $::boxes"), "1");
    EXPECT_NE(f.eval("lindex $::boxes 0").find("-icon warning"), std::string::npos);
    EXPECT_EQ(f.log(), before);

    // The bookmark: the page, its two lines and the browser's URI.
    f.eval(".body.c2.card.row.bookmark invoke");
    for (int i = 0; i < 100 && f.window->core().busy(); ++i) f.pump(20);
    f.pump(30);
    const fs::path page = corvane::core::paths::fetch_dir() / "fetch_any.html";
    EXPECT_NE(f.log().find("Bookmark page: " + corvane::base::path_text(page) + "\n"), std::string::npos);
    ASSERT_EQ(f.browsed.size(), 1u);
    EXPECT_EQ(f.browsed[0], corvane::base::file_uri(page));

    // Close: the eight keys, and the root window is gone.
    f.eval("wm protocol . WM_DELETE_WINDOW");
    f.eval("set ::corvane::v(period) { 2026Q1 }");
    f.eval("::corvane::close");
    const auto stored = w::Json::parse(corvane::base::read_file(w::settings_file()));
    EXPECT_EQ(stored.size(), 8u);
    EXPECT_EQ(stored["period"], "2026Q1");
    EXPECT_EQ(stored["product"], "fixture");
    EXPECT_EQ(Tcl_Eval(f.interp, "winfo exists ."), TCL_ERROR);  // the root window is gone
}

TEST(Window, MalariaReviewOnTheDunorHomeReadsTheWaitingFetchFiles) {
    Fixture f;
    // One of the month's files lies in Downloads, the others in the inbox.
    const fs::path downloads = f.user.path() / "Downloads";
    fs::create_directories(downloads);
    fs::rename(f.home.path() / "inbox" / "CORVANE_GAS_202511_Dunor.csv", downloads / "CORVANE_GAS_202511_Dunor.csv");
    EXPECT_NE(f.log().find("\nStore: "), std::string::npos) << f.log();

    f.eval(".body.c0.card.grid.product set {Malaria data review}; ::corvane::product");
    f.eval("set ::corvane::v(scope) Dunor; set ::corvane::v(period) 202511; set ::corvane::v(period_to) {};"
           "set ::corvane::v(output) docx");
    f.watch_loop();
    const std::string before = f.log();
    f.generate_pressing_ctrl_g();
    ASSERT_FALSE(f.window->core().busy());

    const std::string log = f.log().substr(before.size() - 1);
    EXPECT_NE(log.find("Building: Malaria data review, Dunor, 202511 ...\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Building:"), log.rfind("Building:")) << log;  // Ctrl+G started nothing
    // The intake of the month's files, then a fresh summary, then the letter.
    const auto read = log.find("Read ");
    ASSERT_NE(read, std::string::npos) << log;
    EXPECT_NE(log.find(" new fetch file(s) from Downloads.\n", read), std::string::npos) << log;
    const auto counted = log.find(" new values.\n", read);
    EXPECT_NE(counted, std::string::npos) << log;
    EXPECT_NE(log.find("\nStore: ", counted), std::string::npos) << log;
    const fs::path reports = f.home.path() / "reports";
    const auto word = log.find("Word document: " + corvane::base::path_text(reports / "Malaria_Review_Dunor_202511"));
    ASSERT_NE(word, std::string::npos) << log;
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
    EXPECT_EQ(log.find("\u00c9CHEC"), std::string::npos) << log;

    // The files of the month left Downloads and the inbox for an import
    // folder; the other months still wait.
    EXPECT_FALSE(fs::exists(downloads / "CORVANE_GAS_202511_Dunor.csv"));
    EXPECT_FALSE(fs::exists(f.home.path() / "inbox" / "LM_202511_Dunor.csv"));
    EXPECT_TRUE(fs::exists(f.home.path() / "inbox" / "LM_202606_Dunor.csv"));
    const auto folders = corvane::base::list_dir(f.home.path() / "inbox" / "imported");
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(fs::exists(folders[0] / "LM_202511_Dunor.csv"));
    EXPECT_TRUE(fs::exists(folders[0] / "CORVANE_GAS_202511_Dunor.csv"));

    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0].parent_path(), reports);
    EXPECT_EQ(f.opened[0].extension(), ".docx");
    // Screenshots and python-docx are the native build's (X11, Debian).
    const bool native = corvane::testing::native_tools();
    if (native) {
        const auto python = corvane::testing::run_command(
            "/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); print(len(d.paragraphs))\" " +
            corvane::testing::shell_quote(f.opened[0].string()));
        EXPECT_EQ(python.status, 0) << python.output;
    }
    EXPECT_EQ(f.eval(".body.c1.card.row.generate cget -state"), "normal");
    EXPECT_EQ(f.eval(". cget -cursor"), "");
    // The intake, the letter and the fresh store summary after them take
    // seconds here, all off the event loop (the job reads the summary, which
    // the window's refresh then finds kept): what is left on the loop, the
    // button's handler and the outcome's lines, stays under the fixture
    // product's bound.
    // That work measures well under 150 ms in the optimised build (the window
    // benchmark); this sanitized build, sharing the machine with the rest of
    // the suite, takes several times longer over the same handlers (up to
    // about 650 ms seen on a loaded machine), which still tells them from a
    // job left on the loop (seconds). Under wine the longest gap is about
    // 100 ms; it was seconds while the log scrolled to its end for every line
    // it got.
    EXPECT_LT(std::stoi(f.eval("set ::maxgap")), 1000);
    // The log is still scrolled to its end: scrolling there again moves
    // nothing.
    f.pump(50);
    const std::string scrolled = f.eval(".body.c3.card.log yview");
    f.eval(".body.c3.card.log see end");
    EXPECT_EQ(f.eval(".body.c3.card.log yview"), scrolled);

    if (native) f.window->screenshot(output_dir("app") / "window_after_generate_en.png");
    f.eval(".header.switch.fr invoke");
    f.pump(50);
    if (native) f.window->screenshot(output_dir("app") / "window_after_generate_fr.png");
    f.eval(".header.switch.en invoke");

    // The real bookmark: the fetch-all page and its script.
    f.eval(".body.c2.card.row.bookmark invoke");
    for (int i = 0; i < 500 && f.window->core().busy(); ++i) f.pump(20);
    f.pump(30);
    const fs::path page = corvane::core::paths::fetch_dir() / "fetch_any.html";
    EXPECT_NE(f.log().find("Bookmark page: " + corvane::base::path_text(page) + "\n"), std::string::npos) << f.log();
    EXPECT_TRUE(fs::exists(corvane::core::paths::fetch_dir() / "fetch_any.js"));
    ASSERT_EQ(f.browsed.size(), 1u);
    EXPECT_EQ(f.browsed[0], corvane::base::file_uri(page));
}

// The immunisation report in the window on the Dunor home, its EPI home a
// copy of the cache the intake fed: third in the product list, with its
// population box; a Word document under the CIS population; then a period
// whose last month the cache lacks, offered and built as a draft.
TEST(Window, ImmunisationReportWithItsSourceBoxThenADraftOfAnIncompletePeriod) {
    const fs::path epi = output_dir("app") / "window-epi-home";
    fs::remove_all(epi);
    fs::create_directories(epi / "data");
    fs::copy(fs::path(CORVANE_APP_EPI_HOME) / "data" / "parsed", epi / "data" / "parsed", fs::copy_options::recursive);
    ScopedEnv epi_env("CORVANE_EPI_HOME", corvane::base::path_text(epi));
    Fixture f;
    EXPECT_EQ(f.eval("lindex [.body.c0.card.grid.product cget -values] 2"), "Immunisation report (EPI)");
    f.eval(".body.c0.card.grid.product set {Immunisation report (EPI)}; ::corvane::product; update");
    EXPECT_EQ(f.eval("winfo ismapped .body.c0.card.grid.source"), "1");
    EXPECT_EQ(f.eval(".body.c0.card.grid.source cget -values"), "{Microplan 2026} {CIS population (DHIS2)}");
    f.eval(".body.c0.card.grid.source set {CIS population (DHIS2)}; ::corvane::source");
    f.eval("set ::corvane::v(scope) Dunor; set ::corvane::v(period) 202601; set ::corvane::v(period_to) {};"
           "set ::corvane::v(output) docx; set ::corvane::v(report_lang) English; set ::corvane::v(draft) 0");
    std::string before = f.log();
    f.generate_pressing_ctrl_g();
    ASSERT_FALSE(f.window->core().busy());
    std::string log = f.log().substr(before.size() - 1);
    const fs::path reports = f.home.path() / "reports";
    const fs::path word = reports / "LM_EPI_Dunor_202601_cis_en.docx";
    EXPECT_NE(log.find("Building: Immunisation report (EPI), Dunor, 202601 ...\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nDenominators: CIS population (DHIS2).\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Word document: " + corvane::base::path_text(word) + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("FAILED"), std::string::npos) << log;
    EXPECT_EQ(log.find("DRAFT"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_regular_file(word));
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0], word);

    // May to July 2026: the sample holds no July. The question, answered
    // yes, builds the draft.
    f.eval("set ::corvane::v(period) 202605; set ::corvane::v(period_to) 202607; set ::boxes {}; set ::answer yes");
    before = f.log();
    f.generate_pressing_ctrl_g();
    for (int i = 0; i < 3000 && f.window->core().busy(); ++i) f.pump(20);
    f.pump(50);
    log = f.log().substr(before.size() - 1);
    ASSERT_EQ(f.eval("llength $::boxes"), "1") << log;
    const std::string question = f.eval("lindex $::boxes 0");
    EXPECT_NE(question.find("July 2026: 1 missing"), std::string::npos) << question;
    EXPECT_NE(question.find("Build it as a draft, watermarked on every page?"), std::string::npos) << question;
    EXPECT_NE(log.find("DRAFT: the period is incomplete; the document is watermarked on every page.\n"),
              std::string::npos)
        << log;
    const fs::path draft = reports / "LM_EPI_Dunor_202605-202607_cis_en.docx";
    EXPECT_NE(log.find("Word document: " + corvane::base::path_text(draft) + "\n"), std::string::npos) << log;
    ASSERT_TRUE(fs::is_regular_file(draft)) << log;
    ASSERT_EQ(f.opened.size(), 2u);
    EXPECT_EQ(f.opened[1], draft);
    // The banner names the month without data.
    std::string parts;
    for (const auto& name : corvane::testing::ooxml::zip_names(draft))
        if (name.starts_with("word/") && name.ends_with(".xml"))
            parts += corvane::testing::ooxml::Xml(draft, name).str("string(/)") + "\n";
    EXPECT_NE(parts.find("DRAFT \u2014 no data for July 2026. Percentages understate the period."), std::string::npos);
    // The first document stays.
    EXPECT_TRUE(fs::is_regular_file(word));
}
