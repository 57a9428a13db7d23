// The window's logic without a toolkit: sizing, the settings file, the
// product controls, the job queue and busy state, Generate's steps, the
// import report and the framed store summary, through a recording view.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/window/core.hpp"
#include "base/error.hpp"
#include "base/files.hpp"
#include "base/platform.hpp"
#include "core/paths.hpp"
#include "core/periods.hpp"
#include "legacy/epi_report/import/ingest.hpp"
#include "support/support.hpp"

namespace w = corvane::app::window;
namespace a = corvane::app::actions;
namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;
using Lines = std::vector<std::string>;

namespace {

// Stands in for the real window: each override stores what the core hands it, so a test can check
// texts, their order and their number afterwards. The core keeps using the view after
// construction, so the tests declare the Recorder before the Core, and it is destroyed after it.
struct Recorder : w::View {
    Lines lines, warnings, errors, questions, opened, browsed;
    std::vector<bool> busy;
    // What ask() replies. The default false declines a question, so a test that wants the draft
    // built must set it first.
    bool answer = false;
    int rebuilds = 0;
    // Holds the latest controls alone; each call overwrites the one before.
    w::ProductControls controls;
    void say(const std::string& line) override { lines.push_back(line); }
    void warn(const std::string& m) override { warnings.push_back(m); }
    void error(const std::string& m) override { errors.push_back(m); }
    bool ask(const std::string& q) override {
        questions.push_back(q);
        return answer;
    }
    void set_busy(bool b) override { busy.push_back(b); }
    // Records nothing: tests look at core.choices directly when they check what the core wrote
    // back.
    void show_choices() override {}
    void rebuild() override { ++rebuilds; }
    void product_controls(const w::ProductControls& c) override { controls = c; }
    void open(const fs::path& p) override { opened.push_back(p.string()); }
    void browse(const std::string& uri) override { browsed.push_back(uri); }
};

// Delivers outcomes until the window is idle again (within 30 s: a loaded
// machine, or wine, can hold a worker back for seconds).
void settle(w::Core& core) {
    // The steady clock keeps the deadline from moving when the system time is changed. drain()
    // runs the waiting callbacks on the calling thread, so after settle() a test can read what its
    // callbacks recorded. The pause is skipped when that drain made the core idle.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (core.busy() && std::chrono::steady_clock::now() < end) {
        core.drain();
        if (core.busy()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // An ASSERT macro needs a function returning void and on failure leaves this helper alone; the
    // calling test carries on with its next statement.
    ASSERT_FALSE(core.busy());
}

// Default build of make(), for tests that never look at a document: the result names neither a
// Word nor a PowerPoint file.
a::BuildResult none(const a::BuildRequest&) { return {}; }

// Builds a product that accepts a first and last month (ranges). Flags such as regional_only,
// period_kind, sources and formats keep their defaults, and a test changes the one it is about on
// the returned value.
a::Product make(std::string key, std::string en, std::string fr, a::BuildFn build = none) {
    a::Product p{std::move(key), std::move(en), std::move(fr), false, "any", build};
    p.ranges = true;
    return p;
}

// What the fixture builds saw and do.
a::BuildRequest g_request;
// Lives as long as the test program, so tests that check the count set it to 0 before they
// generate. A build that throws before reaching writes_docx leaves it unchanged.
int g_builds = 0;
// Writes nothing to disk. It keeps the request for the test and returns fixed paths, so the
// expected status lines can be spelled out in full. The "pptx" format gives slides with a count of
// 12, any other format the Word path.
a::BuildResult writes_docx(const a::BuildRequest& r) {
    g_request = r;
    ++g_builds;
    a::BuildResult out;
    out.markdown = "/reports/x.md";
    if (r.fmt == "pptx") {
        out.pptx = "/reports/x.pptx";
        out.slides = 12;
    } else {
        out.docx = "/reports/x.docx";
    }
    // Echoes the request, so a draft asked for comes back as a draft result, together with a note
    // that should turn up among the status lines.
    out.draft = r.draft;
    out.notes = std::vector<std::string>{"a note"};
    return out;
}
// Refuses a complete document for one month with two districts absent, which the question sums up
// as "January 2026: 2 missing". The throw comes before writes_docx, so a refused attempt neither
// counts as a build nor replaces g_request.
a::BuildResult incomplete_unless_draft(const a::BuildRequest& r) {
    if (!r.draft) throw corvane::core::periods::IncompletePeriod({{"202601", {"Dunor", "Hollin"}}}, r.lang);
    return writes_docx(r);
}
// Fails without touching g_builds, so the count stays at 0 for a run that uses it.
a::BuildResult refuses(const a::BuildRequest&) { throw corvane::base::ValueError("No facility of Dunor is in the store."); }

// The smallest set of services the tests share: an empty store summary, and settings that are
// accepted but stored nowhere. import_for and bookmark_page are left as Services starts them;
// tests that need them, or a real summary, replace the member before the Core is made.
w::Services services(std::vector<a::Product> products) {
    w::Services s;
    s.products = std::move(products);
    s.store_summary = [] { return a::StoreSummary{}; };
    s.save_settings = [](const w::Choices&) {};
    return s;
}

}  // namespace

// Sizes are the 96 dpi ones (920 by 760, at least 780 by 600) times dpi / 96, with the height held
// to nine tenths of the screen. At 144 dpi the scale is 1.5: the width is 1380, but 1140 is cut to
// 972 on a 1080 screen. At 120 dpi on a 768 screen both the height and the minimum height (950 and
// 750) are cut to 691. Below 96 dpi the scale stays 1.0, as the 72 dpi case shows.
TEST(WindowSizing, ScreensAndScaledSizes) {
    struct Case {
        double dpi;
        int w, h;
        w::Geometry want;
    };
    const std::vector<Case> cases = {
        {96, 1920, 1080, {1.0, 920, 760, 780, 600}},  {144, 1920, 1080, {1.5, 1380, 972, 1170, 900}},
        {120, 1366, 768, {1.25, 1150, 691, 975, 691}}, {96, 1024, 768, {1.0, 920, 691, 780, 600}},
        {72, 1920, 1080, {1.0, 920, 760, 780, 600}},
    };
    for (const auto& c : cases) {
        const auto g = w::geometry(c.dpi, c.w, c.h);
        // Exact comparison of doubles works here because 1.0, 1.25 and 1.5 have exact binary
        // forms.
        EXPECT_EQ(g.scale, c.want.scale) << c.dpi;
        EXPECT_EQ(std::vector<int>({g.width, g.height, g.min_width, g.min_height}),
                  std::vector<int>({c.want.width, c.want.height, c.want.min_width, c.want.min_height}))
            << c.dpi << " " << c.w;
    }
    // Halves go to the even neighbour: 10 * 1.25 = 12.5 gives 12, while 14 * 1.25 = 17.5 gives 18,
    // and 7 * 1.5 = 10.5 gives 10. Adding a half and truncating would give 13 and 11 instead.
    const std::vector<std::tuple<double, double, int>> px = {
        {10, 1.25, 12}, {14, 1.25, 18}, {22, 1.25, 28}, {3, 1.25, 4}, {1, 1.5, 2}, {3, 1.5, 4}, {7, 1.5, 10},
        {84, 2.0, 168},
    };
    for (const auto& [value, scale, want] : px) EXPECT_EQ(w::px(value, scale), want) << value << " " << scale;
}

TEST(WindowSettings, FileWrittenByteForByte) {
    w::Choices c;
    c.ui = "fr-CM";
    c.product = "malaria_review";
    c.scope = "Dunor";
    c.period = " 2026Q1 ";
    c.period_to = "";
    c.report_lang = "Fran\u00e7ais";
    c.output = "pptx";
    c.source = "cis";
    EXPECT_EQ(w::settings_text(c),
              "{\n  \"ui\": \"fr-CM\",\n  \"product\": \"malaria_review\",\n  \"scope\": \"Dunor\",\n  \"period\": "
              "\"2026Q1\",\n  \"period_to\": \"\",\n  \"report_lang\": \"Fran\\u00e7ais\",\n  \"output\": \"pptx\",\n  "
              "\"source\": \"cis\"\n}");
    // The interface language is held as a JSON value rather than a string, so a number found in
    // the file goes back as a number and not as text.
    c.ui = 5;  // written back as held
    EXPECT_NE(w::settings_text(c).find("\"ui\": 5,"), std::string::npos);
}

TEST(WindowSettings, ReadingFallsBackToDefaults) {
    TempDir home("window-settings");
    ScopedEnv env("CORVANE_HOME", home.path().string());
    const std::vector<a::Product> products = {make("rh_review", "RH", "SR"), make("malaria_review", "M", "P")};
    // An empty object stands for a first start. The product falls back to the first of the
    // catalogue, here rh_review, so the order of the list matters.
    const auto defaults = w::choices_from(w::Json::object(), products);
    EXPECT_EQ(defaults.ui, "en");
    EXPECT_EQ(defaults.product, "rh_review");
    EXPECT_EQ(std::vector<std::string>({defaults.scope, defaults.period, defaults.period_to, defaults.report_lang,
                                        defaults.output, defaults.source}),
              std::vector<std::string>({"REGION", "202601", "", "English", "docx", "microplan"}));
    EXPECT_FALSE(defaults.draft);

    // Valid JSON that is no object, broken JSON, a byte that is not UTF-8, and an empty file. Each
    // has to read as an empty object, so that a damaged settings file gives the defaults instead
    // of an error at start.
    const std::vector<std::string> unusable = {"[1, 2]", "42", "null", "not json {", "{\"ui\": \"\xff\"}", ""};
    for (const auto& bytes : unusable) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before load_settings() opens it. Opening also truncates, which keeps one case from
        // leaving a tail behind the next.
        std::ofstream(w::settings_file(), std::ios::binary) << bytes;
        EXPECT_EQ(w::load_settings(), w::Json::object()) << bytes;
    }
    EXPECT_EQ(w::load_settings(), w::Json::object());
    // A file that does not exist reads the same as an empty one.
    fs::remove(w::settings_file());
    EXPECT_EQ(w::load_settings(), w::Json::object());

    // The source is stored here as its French label, which must resolve to the key "cis". The
    // "window" entry is a key the settings do not know: it is tolerated on reading and gone after
    // the next save.
    std::ofstream(w::settings_file(), std::ios::binary)
        << "{\"ui\": \"fr-CM\", \"product\": \"malaria_review\", \"source\": \"Population CIS (DHIS2)\", "
           "\"report_lang\": \"Fran\\u00e7ais\", \"window\": \"900x700\"}";
    auto c = w::choices_from(w::load_settings(), products);
    EXPECT_EQ(c.ui, "fr-CM");
    EXPECT_EQ(c.product, "malaria_review");
    EXPECT_EQ(c.source, "cis");
    EXPECT_EQ(c.report_lang, "Fran\u00e7ais");
    w::save_settings(c);
    const std::string text = corvane::base::read_file(w::settings_file());
    EXPECT_EQ(text.find("window"), std::string::npos);
    EXPECT_NE(text.find("\"ui\": \"fr-CM\""), std::string::npos);

    // A product that is unknown, null, false or empty gives the first product, and an unknown
    // source gives microplan. Both fields are checked for every text, so the one a text does not
    // mention is seen to take its default too.
    for (const char* stored : {"{\"product\": \"retired\"}", "{\"product\": null}", "{\"product\": false}",
                               "{\"product\": \"\"}", "{\"source\": \"census\"}"}) {
        auto parsed = w::Json::parse(stored);
        auto got = w::choices_from(parsed, products);
        EXPECT_EQ(got.product, "rh_review") << stored;
        EXPECT_EQ(got.source, "microplan") << stored;
    }
}

// product_changed() takes a label as shown in the current language, stores the product's key,
// adjusts the scope to the product's flags and returns the controls for the view. The calls below
// build on each other: each one starts from the scope and the product the previous one left.
TEST(WindowControls, ProductChangedFollowsTheProductsFlags) {
    auto regional = make("regional", "Regional review", "Revue r\u00e9gionale");
    regional.regional_only = true;
    auto district = make("district", "District review", "Revue de district");
    district.district_only = true;
    auto year = make("year", "Year review", "Revue annuelle");
    year.period_kind = "year";
    auto sourced = make("sourced", "With sources", "Avec sources");
    sourced.sources = {"microplan", "cis"};
    auto no_ranges = make("plain", "Plain", "Simple");
    no_ranges.ranges = false;
    Recorder view;
    w::Core core(view, services({make("ordinary", "Ordinary", "Ordinaire"), regional, district, year, sourced, no_ranges}),
                 w::Json::object());
    // A district to start from, so that the regional product's switch to REGION is a visible
    // change.
    core.choices.scope = "Dunor";

    auto c = core.product_changed("Regional review");
    EXPECT_EQ(core.choices.product, "regional");
    EXPECT_EQ(core.choices.scope, "REGION");
    EXPECT_TRUE(c.scope_locked);
    EXPECT_EQ(c.scopes, std::vector<std::string>{"REGION"});
    EXPECT_EQ(c.scope_hint, "This review always covers the whole region.");

    // The scope is still REGION from the regional product. A district review cannot use it, so it
    // is emptied for the user to choose, not replaced by some district.
    c = core.product_changed("District review");
    EXPECT_EQ(core.choices.scope, "");  // REGION is no district
    EXPECT_FALSE(c.scope_locked);
    EXPECT_EQ(c.scope_hint, "This review is built for one district.");
    core.choices.scope = "Dunor";
    core.product_changed("District review");
    EXPECT_EQ(core.choices.scope, "Dunor");
    // Stricter than Generate, which accepts "dunor" and sends "Dunor" to the build.
    core.choices.scope = "dunor";  // the case counts
    core.product_changed("District review");
    EXPECT_EQ(core.choices.scope, "");

    c = core.product_changed("Year review");
    EXPECT_EQ(c.period_hint, "A whole year, e.g. 2025");
    EXPECT_EQ(c.scope_hint, "");
    EXPECT_FALSE(c.show_source);
    c = core.product_changed("With sources");
    EXPECT_TRUE(c.show_source);
    EXPECT_EQ(c.period_hint, "202601, 2026Q1, 2026S1 or 2026; or a first and last month");
    c = core.product_changed("Plain");
    EXPECT_EQ(c.period_hint, "202601, 2026Q1, 2026S1 or 2026 (leave 'to month' empty)");
    // No label matches: the key stays.
    core.product_changed("Nothing of the sort");
    EXPECT_EQ(core.choices.product, "plain");

    // Labels are matched in the interface language, so after this switch the French ones count.
    // The call without a label keeps the current product, "plain", and just works out its controls
    // again.
    core.set_ui("fr");
    c = core.product_changed();
    EXPECT_EQ(c.period_hint, "202601, 2026Q1, 2026S1 ou 2026 (laisser \u00ab au mois \u00bb vide)");
    core.product_changed("Revue r\u00e9gionale");
    EXPECT_EQ(core.choices.product, "regional");
    // The view was handed the same controls that the call returns.
    EXPECT_EQ(view.controls.scope_hint, "Cette revue couvre toujours toute la r\u00e9gion.");
}

// With no product to fall back on, the key is an empty string. Everything that looks up the
// current product must cope with finding none: the controls list no scopes, and Generate returns
// without a job or a status line.
TEST(WindowControls, AnEmptyCatalogueOffersNothing) {
    Recorder view;
    w::Core core(view, services({}), w::Json::object());
    EXPECT_EQ(core.choices.product, "");
    EXPECT_TRUE(core.product_changed().scopes.empty());
    core.on_generate();
    EXPECT_FALSE(core.busy());
    EXPECT_TRUE(view.lines.empty());
}

TEST(WindowJobs, QueueBusyStateAndCallbackErrors) {
    Recorder view;
    w::Core core(view, services({make("p", "P", "P")}), w::Json::object());
    core.drain();  // nothing waiting: no change
    EXPECT_TRUE(view.busy.empty());

    Lines order;
    // The first function is the job; the other two are its outcome callbacks and wait for drain().
    // That is why the core is still busy just below, however quickly the job returns its 7.
    core.run<int>([] { return 7; }, [&](int v) { order.push_back("done " + std::to_string(v)); },
                  [&](std::exception_ptr, std::string) { order.push_back("error"); });
    EXPECT_TRUE(core.busy());
    EXPECT_EQ(view.busy, std::vector<bool>{true});
    // Both are dropped, not queued: once settled, the busy record holds one true and one false,
    // which a second job would have lengthened.
    core.on_generate();  // ignored while busy
    core.on_bookmark();
    settle(core);
    EXPECT_EQ(order, Lines{"done 7"});
    EXPECT_EQ(view.busy, (std::vector<bool>{true, false}));

    // A failing job: its error and detail reach on_error; through failed()
    // a line and a box.
    std::string detail;
    // The return type is spelled out because a lambda that does nothing but throw would be deduced
    // as void, while run<int> needs an int.
    core.run<int>([]() -> int { throw corvane::base::ValueError("disk full"); }, [](int) {},
                  [&](std::exception_ptr e, std::string d) {
                      detail = d;
                      core.failed(e, d);
                  });
    settle(core);
    // The 22 characters are exactly ValueError('disk full' and leave open whatever the detail
    // holds after them. The detail carries the type of the error, whereas the line and the box
    // show its message alone.
    EXPECT_EQ(detail.substr(0, 22), "ValueError('disk full'");
    EXPECT_EQ(view.lines.back(), "FAILED: disk full");
    EXPECT_EQ(view.errors, Lines{"disk full"});

    // A callback that throws: a line without a box; the next outcome comes.
    core.run<int>([] { return 1; }, [](int) { throw std::runtime_error("cannot open"); },
                  [](std::exception_ptr, std::string) {});
    settle(core);
    EXPECT_EQ(view.lines.back(), "FAILED: cannot open");
    // The one entry is the "disk full" of the job before; the throwing callback added a line but
    // no box.
    EXPECT_EQ(view.errors.size(), 1u);

    // A callback that starts a new job leaves the window busy.
    core.run<int>([] { return 1; },
                  [&](int) {
                      // Started from inside drain(), while the first outcome is being delivered.
                      // Finishing the first job must not mark the window idle when its callback
                      // has begun another.
                      core.run<int>([] { return 2; }, [&](int v) { order.push_back("second " + std::to_string(v)); },
                                    [](std::exception_ptr, std::string) {});
                  },
                  [](std::exception_ptr, std::string) {});
    // Waits for the second callback's entry ("done 7" is already in the list) rather than for the
    // idle state, so a false idle between the two jobs could not end the wait early. settle() then
    // covers a machine too slow for these 200 turns.
    for (int i = 0; i < 200 && order.size() < 2; ++i) {
        core.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    settle(core);
    EXPECT_EQ(order.back(), "second 2");
}

TEST(WindowGenerate, RefusalsWriteBackAndFallbacks) {
    TempDir home("window-generate");
    ScopedEnv env("CORVANE_HOME", home.path().string());
    Recorder view;
    int saves = 0;
    auto s = services({make("p", "Product", "Produit", writes_docx)});
    s.save_settings = [&](const w::Choices&) { ++saves; };
    w::Core core(view, s, w::Json::object());

    // There is no fifth quarter. The refusal is a warning box and nothing else: no status line, no
    // busy state, no saved settings.
    core.choices.period = "2026Q5";
    core.on_generate();
    EXPECT_EQ(view.warnings.size(), 1u);
    EXPECT_TRUE(view.lines.empty());
    EXPECT_TRUE(view.busy.empty());
    EXPECT_EQ(saves, 0);

    // April to June is exactly the second quarter, so the pair is folded into 2026Q2 and the end
    // month is emptied. The period is handled before the scope, which is why the fields change
    // even though the unknown district then stops the run.
    core.choices.period = "202604";
    core.choices.period_to = "202606";
    core.choices.scope = "Nowhere";
    core.on_generate();
    EXPECT_EQ(view.warnings.back(), "Unknown district: Nowhere.");
    EXPECT_EQ(core.choices.period, "2026Q2");  // written back before the scope check
    EXPECT_EQ(core.choices.period_to, "");
    EXPECT_EQ(saves, 0);

    // The remaining fallbacks in one run: the district is matched without regard to case, a report
    // language that is not offered gives English, and November to February, which is no quarter,
    // half-year or year, stays a range in both fields.
    core.choices.scope = "dunor";
    core.choices.period = "202511";
    core.choices.period_to = "202602";
    core.choices.output = "pptx";
    core.choices.report_lang = "Klingon";
    core.on_generate();
    settle(core);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(core.choices.period, "202511");
    EXPECT_EQ(core.choices.period_to, "202602");
    EXPECT_EQ(g_request.scope, "Dunor");
    EXPECT_EQ(g_request.period, "202511-202602");
    EXPECT_EQ(g_request.lang, "en");
    EXPECT_EQ(g_request.fmt, "pptx");
    // The choices hold a source by default, but this product lists none, so the request carries
    // none.
    EXPECT_FALSE(g_request.source.has_value());
    // The first line of all: the two refusals above went to warning boxes and wrote nothing here.
    EXPECT_EQ(view.lines.front(), "Building: Product, Dunor, 202511-202602 ...");
    EXPECT_EQ(view.lines.back(), "PowerPoint slides: /reports/x.pptx (12 slides)");
    EXPECT_EQ(view.opened, Lines{"/reports/x.pptx"});
    EXPECT_EQ(core.last_document, fs::path("/reports/x.pptx"));

    // A format the product does not list gives a Word document.
    auto word_only = make("w", "Word only", "Word seul", writes_docx);
    word_only.formats = {"docx"};
    Recorder v2;
    w::Core c2(v2, services({word_only}), w::Json::object());
    c2.choices.scope = "Dunor";
    c2.choices.period = "202511";
    c2.choices.output = "pptx";
    c2.choices.report_lang = "Fran\u00e7ais";
    c2.on_generate();
    settle(c2);
    EXPECT_EQ(g_request.fmt, "docx");
    EXPECT_EQ(g_request.lang, "fr");
    EXPECT_EQ(v2.lines.back(), "Word document: /reports/x.docx");
    const auto note = std::find(v2.lines.begin(), v2.lines.end(), "a note");
    EXPECT_NE(note, v2.lines.end());
}

TEST(WindowGenerate, IncompletePeriodDraftQuestion) {
    // One run per answer. In both, the first build is refused and the question asked once; the
    // answer decides whether a second, draft job follows.
    for (bool yes : {false, true}) {
        Recorder view;
        view.answer = yes;
        w::Core core(view, services({make("p", "Product", "Produit", incomplete_unless_draft)}), w::Json::object());
        core.choices.scope = "Dunor";
        core.choices.period = "202601";
        g_builds = 0;
        core.on_generate();
        settle(core);
        // Takes up a draft job started by the answer. With the answer no, the core is idle and
        // this returns at once.
        settle(core);
        ASSERT_EQ(view.questions.size(), 1u);
        EXPECT_EQ(view.questions[0],
                  "The store does not hold the whole period (January 2026: 2 missing). Fetch and import the missing "
                  "data, or ask for a draft, which is watermarked on every page.\n\nBuild it as a draft, watermarked "
                  "on every page?");
        EXPECT_TRUE(view.errors.empty());
        // The refused attempt is not counted, so yes gives one build, yet two "Building: " lines,
        // since each attempt announces itself.
        EXPECT_EQ(g_builds, yes ? 1 : 0);
        const auto building = std::count_if(view.lines.begin(), view.lines.end(),
                                            [](const std::string& l) { return l.starts_with("Building: "); });
        EXPECT_EQ(building, yes ? 2 : 1);
        if (yes) {
            EXPECT_TRUE(g_request.draft);
            EXPECT_NE(std::find(view.lines.begin(), view.lines.end(),
                                "DRAFT: the period is incomplete; the document is watermarked on every page."),
                      view.lines.end());
        }
    }
    // The draft box builds the draft without asking.
    Recorder view;
    w::Core core(view, services({make("p", "Product", "Produit", incomplete_unless_draft)}), w::Json::object());
    core.choices.scope = "Dunor";
    core.choices.draft = true;
    core.on_generate();
    settle(core);
    EXPECT_TRUE(view.questions.empty());
    EXPECT_TRUE(g_request.draft);
    // In a French interface the refusal is worded in French.
    Recorder fr;
    w::Core cf(fr, services({make("p", "Product", "Produit", incomplete_unless_draft)}), w::Json::object());
    // Set on the choices directly, which avoids the rebuild and fresh summary of set_ui(). The
    // report language keeps its default, English, so the French question shows that the interface
    // language words the refusal.
    cf.choices.ui = "fr";
    cf.choices.scope = "Dunor";
    cf.on_generate();
    settle(cf);
    ASSERT_EQ(fr.questions.size(), 1u);
    EXPECT_TRUE(fr.questions[0].starts_with("La base ne contient pas toute la p\u00e9riode")) << fr.questions[0];
    EXPECT_TRUE(fr.questions[0].ends_with("Le produire comme projet, filigran\u00e9 sur chaque page ?"));
}

TEST(WindowGenerate, TheIntakeIsReportedBeforeAFailure) {
    Recorder view;
    auto s = services({make("p", "Product", "Produit", refuses)});
    // An intake of one file that the importer refused. With the build refusing as well, the test
    // can tell the two failures apart in the status text.
    s.import_for = [](const std::string&, const std::string&) {
        a::Intake intake;
        intake.files = 1;
        corvane::core::store::importer::ImportRecord record;
        corvane::core::store::importer::ImportRow row;
        row.file = "/inbox/imported/LM_202511_Dunor.csv";
        row.kind = "error";
        row.error = "not a DHIS2 export (an HTML page?)";
        record.files.push_back(row);
        intake.store = record;
        return std::optional<a::Intake>(intake);
    };
    w::Core core(view, s, w::Json::object());
    core.choices.scope = "Dunor";
    core.choices.period = "202511";
    core.on_generate();
    settle(core);
    // Gives the position of a line, or the number of lines when it is absent. The check that the
    // last of the three was found, together with the two order checks, therefore proves that all
    // three are there.
    const auto at = [&](const std::string& line) {
        return std::find(view.lines.begin(), view.lines.end(), line) - view.lines.begin();
    };
    const auto read = at("Read 1 new fetch file(s) from Downloads.");
    const auto refused = at("  FAILED LM_202511_Dunor.csv: not a DHIS2 export (an HTML page?)");
    const auto failed = at("FAILED: No facility of Dunor is in the store.");
    ASSERT_LT(failed, static_cast<long>(view.lines.size()));
    EXPECT_LT(read, refused);
    EXPECT_LT(refused, failed);
    // The refused file is reported as a line alone; the box belongs to the failed build.
    EXPECT_EQ(view.errors, Lines{"No facility of Dunor is in the store."});
}

// The fresh summary after a job is read by the job, after its build, off
// the window thread (the real store_summary then answers the window's own
// refresh from what it kept); so too when the build fails after an intake.
TEST(WindowGenerate, TheSummaryAfterAJobIsReadByTheJob) {
    // The checks below compare build with writes_docx to know which run this is. That works
    // because BuildFn is a plain function pointer; std::function has no such comparison.
    for (const a::BuildFn build : {writes_docx, refuses}) {
        Recorder view;
        auto s = services({make("p", "Product", "Produit", build)});
        // The summary is asked for by the job's thread and by the window's, so the list is
        // guarded, here and where the test reads it.
        std::mutex mutex;
        std::vector<std::pair<std::thread::id, int>> asked;  // thread, builds done by then
        s.store_summary = [&] {
            std::lock_guard lock(mutex);
            asked.emplace_back(std::this_thread::get_id(), g_builds);
            return a::StoreSummary{};
        };
        s.import_for = [](const std::string&, const std::string&) {
            a::Intake intake;
            intake.store = corvane::core::store::importer::ImportRecord{};  // reported with a summary
            return std::optional<a::Intake>(intake);
        };
        w::Core core(view, s, w::Json::object());
        core.choices.scope = "Dunor";
        core.choices.period = "202511";
        g_builds = 0;
        core.on_generate();
        settle(core);
        std::lock_guard lock(mutex);
        ASSERT_FALSE(asked.empty());
        EXPECT_NE(asked.front().first, std::this_thread::get_id()) << "first asked by the job";
        EXPECT_EQ(asked.front().second, build == writes_docx ? 1 : 0) << "after the build";
        // Exactly one reading comes from the job, whether the build succeeded or threw; the others
        // run on the test's own thread, which plays the window.
        EXPECT_EQ(std::count_if(asked.begin(), asked.end(),
                                [](const auto& a) { return a.first != std::this_thread::get_id(); }),
                  1);
        EXPECT_GE(asked.size(), 2u) << "the window's refresh still asks";
        EXPECT_EQ(view.errors.size(), build == writes_docx ? 0u : 1u);
    }
}

TEST(WindowGenerate, UnwritableSettingsStopWithAFailure) {
    Recorder view;
    auto s = services({make("p", "Product", "Produit", writes_docx)});
    // Saving happens on the window thread before the job starts. The test can therefore check for
    // idle without settling: a job started anyway would leave the core busy.
    s.save_settings = [](const w::Choices&) { throw fs::filesystem_error("cannot write", std::error_code(13, std::generic_category())); };
    w::Core core(view, s, w::Json::object());
    core.choices.scope = "Dunor";
    g_builds = 0;
    core.on_generate();
    EXPECT_FALSE(core.busy());
    EXPECT_EQ(g_builds, 0);
    ASSERT_EQ(view.lines.size(), 1u);
    // The message is compared by its start, because the standard library words the rest of what()
    // itself.
    EXPECT_TRUE(view.lines[0].starts_with("FAILED: filesystem error: cannot write")) << view.lines[0];
    EXPECT_EQ(view.errors.size(), 1u);
}

TEST(WindowStatus, ImportReportLines) {
    Recorder view;
    w::Core core(view, services({make("p", "P", "P")}), w::Json::object());
    corvane::core::store::importer::ImportRecord record;
    // One row of each sort: ordinary data, reference metadata and a failure. Ordinary data gets no
    // line of its own and appears in the count alone, so a.csv is missing from the expected lines,
    // and the total of 3 includes the failed file.
    for (const char* name : {"a.csv", "CORVANE_reference.json", "b.csv"}) {
        corvane::core::store::importer::ImportRow row;
        row.file = std::string("/raw/20260101-101010/") + name;
        row.kind = std::string(name).ends_with(".json") ? "reference" : "data_value";
        row.read = 4321;
        if (std::string(name) == "b.csv") {
            row.kind = "error";
            row.error = "no such file";
        }
        record.files.push_back(row);
    }
    record.new_ = 1250;
    record.missing["202601"] = {"Dunor", "Hollin"};
    a::Intake intake;
    intake.files = 3;
    intake.store = record;
    intake.halvern = {"x.csv", "y.csv"};
    intake.epi = w::Json{{"months", 3}};
    // Ten failed requests, of which the line gives the full count but names the first eight, to
    // keep it readable.
    for (int i = 1; i <= 10; ++i) intake.missing.push_back("request " + std::to_string(i));
    core.report_fetch(intake);
    const Lines want = {"Read 3 new fetch file(s) from Downloads.",
                        "  Kept CORVANE_reference.json: reference metadata for 4321 elements (which store zeros) and "
                        "each facility's type.",
                        "  FAILED b.csv: no such file",
                        "3 file(s), 1,250 new values.",
                        "  202601: still no data for 2 district(s): Dunor, Hollin",
                        w::RULE,
                        "No data has been imported yet."};
    // The frame goes on after these seven, so the lines that follow the summary are checked from
    // the end instead.
    EXPECT_EQ(Lines(view.lines.begin(), view.lines.begin() + 7), want);
    EXPECT_EQ(view.lines[view.lines.size() - 3], "Halvern: 2 file(s) placed.");
    EXPECT_EQ(view.lines[view.lines.size() - 2], "EPI report: the immunisation data is updated.");
    EXPECT_EQ(view.lines.back(),
              "The fetch reported 10 request(s) that did not come through: request 1; request 2; request 3; request "
              "4; request 5; request 6; request 7; request 8");

    Recorder fr;
    w::Core cf(fr, services({make("p", "P", "P")}), w::Json::object());
    cf.choices.ui = "fr";
    // The record exists but lists no files: "0 fichier(s)" counts the record's rows, while the
    // line above it counts the intake's files. The number 1250 is grouped with a comma in English
    // and left plain in French.
    a::Intake bare;  // only a manifest was waiting
    bare.files = 1;
    bare.store = corvane::core::store::importer::ImportRecord{};
    bare.store->new_ = 1250;
    cf.report_fetch(bare);
    EXPECT_EQ(fr.lines[0], "1 nouveau(x) fichier(s) lu(s) depuis T\u00e9l\u00e9chargements.");
    EXPECT_EQ(fr.lines[1], "0 fichier(s), 1250 nouvelles valeurs.");
    EXPECT_EQ(fr.lines[2], w::RULE);
}

// An EPI cache the intake's import could not read: the window says where it
// was kept and what the new cache holds, in the words of the import itself.
TEST(WindowStatus, AnUnreadableEpiCacheIsSaid) {
    // The statistics an import returns after setting aside a cache it could not read. The caller
    // chooses the raw files the cache was rebuilt from; none and one lead to different notes.
    const auto stats = [](std::vector<std::string> rebuilt) {
        return w::Json{{"months", {"202601"}},
                       {"set_aside", "/h/data/parsed/epi_values.unreadable-20260101-101010.json"},
                       {"why", "epi_values.json: the text ends inside an array"},
                       {"raw", "/h/data/raw"},
                       {"rebuilt_from", rebuilt},
                       {"raw_refused", w::Json::array()}};
    };
    for (const std::string ui : {"en", "fr"}) {
        for (const auto& rebuilt : {std::vector<std::string>{}, std::vector<std::string>{"LM_202512_Dunor.csv"}}) {
            Recorder view;
            w::Core core(view, services({make("p", "P", "P")}), w::Json::object());
            core.choices.ui = ui;
            a::Intake intake;
            intake.files = 1;
            intake.epi = stats(rebuilt);
            core.report_fetch(intake);
            // The expected text comes from the import's own function, so this part checks that the
            // window passes the note on unchanged, in its own language. The exact wording is
            // pinned once, further down.
            const auto notes = corvane::legacy::epi_report::ingest_epi::import_notes(*intake.epi, ui);
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(view.lines.back(), notes[0]);
            EXPECT_NE(view.lines.back().find("/h/data/parsed/epi_values.unreadable-20260101-101010.json"),
                      std::string::npos);
        }
    }
    // The English twin as the intake prints it.
    EXPECT_EQ(corvane::legacy::epi_report::ingest_epi::import_notes(stats({}))[0],
              "The EPI cache could not be read (epi_values.json: the text ends inside an array); it was kept as "
              "/h/data/parsed/epi_values.unreadable-20260101-101010.json. No raw copy of an earlier import is kept in "
              "/h/data/raw, so the cache holds this import's months alone: the other months are absent until their "
              "files are imported again (corvane-epi-fetch import FILE...).");
    // Statistics without a cache set aside give no note.
    EXPECT_TRUE(corvane::legacy::epi_report::ingest_epi::import_notes(w::Json{{"months", 3}}).empty());
}

TEST(WindowStatus, FramedSummaryAndAnUnreadableStore) {
    TempDir home("window-status");
    ScopedEnv env("CORVANE_HOME", home.path().string());
    Recorder view;
    auto s = services({make("p", "P", "P")});
    // The real summary function, reading the empty temporary home instead of the stub.
    s.store_summary = a::store_summary;
    w::Core core(view, s, w::Json::object());
    core.refresh_status();
    core.refresh_status();
    ASSERT_EQ(view.lines.size(), 10u);
    EXPECT_EQ(view.lines[0], std::string(78, '='));
    EXPECT_EQ(view.lines[1], "No data has been imported yet.");
    EXPECT_EQ(view.lines[4], std::string(78, '='));
    EXPECT_EQ(view.lines[5], std::string(78, '='));

    // A store file that is no database: the failure between the rules.
    std::ofstream(corvane::core::paths::store_file(), std::ios::binary) << std::string(4096, 'x');
    view.lines.clear();
    core.refresh_status();
    ASSERT_EQ(view.lines.size(), 3u);
    EXPECT_TRUE(view.lines[1].starts_with("FAILED: ")) << view.lines[1];
    EXPECT_EQ(view.lines[2], w::RULE);

    // The language switch rebuilds once and refreshes in French.
    view.lines.clear();
    // With the unusable store gone the summary is again that of an empty home. Asking for French a
    // second time changes nothing, hence the single rebuild.
    fs::remove(corvane::core::paths::store_file());
    core.set_ui("fr");
    core.set_ui("fr");
    EXPECT_EQ(view.rebuilds, 1);
    EXPECT_EQ(view.lines[1], "Aucune donn\u00e9e n'a encore \u00e9t\u00e9 import\u00e9e.");
}

TEST(WindowBookmark, PageLinesAndBrowser) {
    TempDir home("window-bookmark");
    Recorder view;
    auto s = services({make("p", "P", "P")});
    // The blank in the folder name is there for the browser's address, where it must become %20.
    // The page itself is never created; just its path is passed along.
    const fs::path page = home.path() / "fetch scripts" / "fetch_any.html";
    s.bookmark_page = [page] { return page; };
    w::Core core(view, s, w::Json::object());
    core.on_bookmark();
    settle(core);
    ASSERT_EQ(view.lines.size(), 2u);
    EXPECT_EQ(view.lines[0], "Bookmark page: " + corvane::base::path_text(page));
    EXPECT_EQ(view.lines[1],
              "Drag the button on that page onto your bookmarks bar, once. Then click it in your logged-in DHIS2 tab.");
    ASSERT_EQ(view.browsed.size(), 1u);
    EXPECT_EQ(view.browsed[0], corvane::base::file_uri(page));
    EXPECT_TRUE(view.browsed[0].ends_with("/fetch%20scripts/fetch_any.html")) << view.browsed[0];
#ifdef _WIN32
    // A path without a drive is on the current one.
    const std::string drive = corvane::base::path_text(fs::current_path().root_name());
    // The drive stays as it is and backslashes become slashes. The accented letter is encoded as
    // its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(corvane::base::file_uri(corvane::base::path_from("C:\\a\\b\u00e9 c.html")), "file:///C:/a/b%C3%A9%20c.html");
    EXPECT_EQ(corvane::base::file_uri(corvane::base::path_from("/a/b\u00e9 c.html")),
              "file:///" + drive + "/a/b%C3%A9%20c.html");
#else
    EXPECT_EQ(corvane::base::file_uri(corvane::base::path_from("/a/b\u00e9 c.html")), "file:///a/b%C3%A9%20c.html");
#endif

    // Opening the bookmark page does not count as a generated document, so there is still nothing
    // to reopen.
    core.on_open_last();
    EXPECT_EQ(view.lines.back(), "Nothing generated in this session yet.");
}
