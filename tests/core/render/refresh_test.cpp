// The contents lists written in, and the field refresh through a word
// processor, driven here by a scripted stand-in for Word: the order of the
// calls, the fallbacks, the copy back through a temporary file, the bounded
// wait and the clean-up.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "base/files.hpp"
#include "core/render/docx.hpp"
#include "core/render/refresh.hpp"
#include "core/render/render.hpp"
#include "office/xml.hpp"
#include "render_support.hpp"

namespace d = corvane::core::render::docx;
namespace od = corvane::office::docx;
namespace fs = std::filesystem;
using corvane::base::read_file;
using corvane::testing::docx_read::Xml;
using Lines = std::vector<std::string>;

namespace {

fs::path test_dir() {
    fs::path dir = corvane::testing::output_dir(
        "render/refresh/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A rendered report from Markdown text.
fs::path report(const fs::path& dir, const std::string& markdown, const std::string& lang = "en",
                bool contents = true, const std::string& name = "report.md") {
    corvane::base::write_file_atomic(dir / name, markdown);
    return d::render(dir / name, "Dunor", lang, {.cover = d::Cover{.contents = contents}, .running_footer = ""});
}

const char* kSmall =
    "# Title\n## First part\n### Detail\tof  it\n##\n*Table: Stock*\n| a |\n*Table: Second*\n| b |\n";

// The list written on each placeholder page: the lines of the paragraph
// that holds the list field, in the order contents, tables, figures.
std::vector<Lines> written_lists(const fs::path& file) {
    auto doc = od::Document::open(file);
    std::vector<Lines> out;
    for (const od::Paragraph& p : doc->paragraphs()) {
        bool list_field = false;
        for (xmlNodePtr n = p.node()->children; n; n = n->next)
            for (xmlNodePtr c = n->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(c->name)) == "instrText" &&
                    corvane::office::xml::text(c).find(" TOC ") == 0)
                    list_field = true;
        if (!list_field) continue;
        Lines lines;
        std::string text = p.text();
        std::size_t start = 0;
        for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
            lines.push_back(text.substr(start, at - start));
        lines.push_back(text.substr(start));
        out.push_back(lines);
    }
    return out;
}

TEST(SeedContents, WritesTheThreeListsInPlaceOfThePlaceholders) {
    fs::path dir = test_dir();
    fs::path file = report(dir, kSmall);
    ASSERT_TRUE(d::still_placeholder(file));
    EXPECT_TRUE(d::seed_contents(file));
    EXPECT_FALSE(d::still_placeholder(file));
    EXPECT_EQ(written_lists(file), (std::vector<Lines>{{"First part", "Detail of it"},
                                                       {"Table 1: Stock", "Table 2: Second"},
                                                       {"\u2014"}}));
    // The entries stand inside the field's result, one line each, so the
    // next update in Word replaces them with the real list.
    Xml x(file, "word/document.xml");
    xmlNodePtr run = x.nodes("//w:r[w:instrText[starts-with(., ' TOC \\o')]]")[0];
    EXPECT_EQ(Xml::child_names(run), (Lines{"fldChar", "instrText", "fldChar", "t", "br", "t", "fldChar"}));
    EXPECT_EQ(x.str("w:fldChar[3]/@w:fldCharType", run), "end");
    EXPECT_EQ(x.count("w:t[@xml:space='preserve']", run), 2);
    EXPECT_EQ(x.str("w:instrText", run), " TOC \\o \"1-3\" \\h \\z \\u ");
    // A second pass finds nothing to fill and leaves the file alone.
    const std::string before = read_file(file);
    EXPECT_FALSE(d::seed_contents(file));
    EXPECT_EQ(read_file(file), before);
}

TEST(SeedContents, InMemoryBeforeTheSaveWritesTheSameDocument) {
    // Seeding a document still open, then saving once, gives the document
    // part that saving, reopening and seeding the file gives.
    fs::path dir = test_dir();
    fs::path file = report(dir, kSmall);
    auto doc = od::Document::open(file);
    EXPECT_TRUE(d::seed_contents(*doc));
    EXPECT_FALSE(d::seed_contents(*doc));
    doc->save(dir / "in_memory.docx");
    ASSERT_TRUE(d::seed_contents(file));
    EXPECT_EQ(corvane::testing::docx_read::zip_entry(dir / "in_memory.docx", "word/document.xml"),
              corvane::testing::docx_read::zip_entry(file, "word/document.xml"));
    EXPECT_FALSE(d::still_placeholder(dir / "in_memory.docx"));
}

TEST(SeedContents, FrenchReport) {
    fs::path dir = test_dir();
    fs::path file = report(dir, "# Titre\n## Partie\n![Carte](carte.png)\n*Table: Stocks*\n| a |\n", "fr");
    EXPECT_TRUE(d::seed_contents(file));
    // The missing picture gives no figure caption: the list of figures is a
    // dash. The table's caption, and so its entry, is French.
    EXPECT_EQ(written_lists(file), (std::vector<Lines>{{"Partie"}, {"Tableau 1 : Stocks"}, {"\u2014"}}));
}

TEST(SeedContents, OneHintUnderThreeListsGoesByTheFieldInstruction) {
    fs::path dir = test_dir();
    od::Document doc;
    const std::string hint = "Right-click and choose Update Field to build this list.";
    for (const char* instruction : {R"( TOC \o "1-2" \h \z \u )", R"( TOC \h \z \c "Table" )", R"( TOC \h \z \c "Figure" )"})
        doc.add_paragraph().add_field(instruction, hint, {.dirty = false, .single_run = false});
    doc.add_paragraph("Findings", "Heading 1");
    doc.add_paragraph("Table 1. Stock", "Caption");
    doc.add_paragraph("Figure 1. Grid", "Caption");
    fs::path file = dir / "one_hint.docx";
    doc.save(file);
    EXPECT_TRUE(d::seed_contents(file));
    EXPECT_EQ(written_lists(file), (std::vector<Lines>{{"Findings"}, {"Table 1. Stock"}, {"Figure 1. Grid"}}));
}

TEST(SeedContents, NothingToFill) {
    fs::path dir = test_dir();
    // No lists at all.
    fs::path none = report(dir, kSmall, "en", false, "none.md");
    const std::string before = read_file(none);
    EXPECT_FALSE(d::seed_contents(none));
    EXPECT_EQ(read_file(none), before);

    // A placeholder sentence split over two text elements is left alone.
    od::Document doc;
    od::Paragraph p = doc.add_paragraph();
    p.add_run("Right-click and choose Update ");
    p.add_run("Field to build the table of contents here.");
    doc.add_paragraph("Body", "Heading 1");
    doc.add_paragraph("Figure 9: not a caption");
    od::Paragraph other = doc.add_paragraph("Summary of tables", "Caption");
    (void)other;
    fs::path split = dir / "split.docx";
    doc.save(split);
    const std::string split_before = read_file(split);
    EXPECT_FALSE(d::seed_contents(split));
    EXPECT_EQ(read_file(split), split_before);
    EXPECT_THROW(d::seed_contents(dir / "absent.docx"), std::exception);
}

// ---- The scripted word processor ----

struct Script {
    std::mutex mutex;
    std::condition_variable cv;
    Lines calls;
    bool fail_start = false;
    bool fail_save = false;
    bool fail_contents_list = false;
    bool running_unreachable = false;
    bool running_fails = false;
    bool hang = false;  // update_fields blocks until killed
    bool killed = false;
    bool fill_on_save = true;     // "Word" fills the lists when it saves
    bool write_copy = true;       // save_as writes the copy
    std::string opened;
    fs::path copy;

    void log(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    Lines taken() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

// What Word's update would leave: the lists filled.
void fill(const fs::path& file) { d::seed_contents(file); }

class ScriptedWord final : public d::WordSession {
public:
    explicit ScriptedWord(std::shared_ptr<Script> s) : s_(std::move(s)) {}
    void hide() override { s_->log("hide"); }
    void open(const std::string& path) override {
        s_->log("open");
        s_->opened = path;
        if (!fs::exists(path)) throw std::runtime_error("no such document");
    }
    void repaginate() override { s_->log("repaginate"); }
    void update_fields() override {
        s_->log("fields");
        if (s_->hang) {
            std::unique_lock lock(s_->mutex);
            s_->cv.wait(lock, [&] { return s_->killed; });
            throw std::runtime_error("the server died");
        }
    }
    int list_count(d::WordLists lists) override {
        const bool contents = lists == d::WordLists::contents;
        s_->log(contents ? "count contents" : "count figures");
        if (contents && s_->fail_contents_list) throw std::runtime_error("no collection");
        return contents ? 1 : 2;
    }
    void update_list(d::WordLists lists, int i) override {
        s_->log(std::string(lists == d::WordLists::contents ? "list contents " : "list figures ") + std::to_string(i));
    }
    int section_count() override {
        s_->log("sections");
        return 2;
    }
    void update_running_fields(int section, bool footer) override {
        s_->log((footer ? "footer " : "header ") + std::to_string(section));
        if (s_->running_unreachable) throw d::RunningTextUnreachable("no header");
        if (s_->running_fails) throw std::runtime_error("no fields");
    }
    void save() override {
        s_->log("save");
        if (s_->fail_save) throw std::runtime_error("the file is read-only for Word");
        if (s_->fill_on_save) fill(s_->opened);
    }
    void save_as(const std::string& path) override {
        s_->log("save_as");
        s_->copy = path;
        if (!s_->write_copy) return;
        fs::copy_file(s_->opened, path);
        fill(path);
    }
    void close() override { s_->log("close"); }
    void quit() override { s_->log("quit"); }
    void kill() override {
        {
            std::lock_guard lock(s_->mutex);
            s_->killed = true;
            s_->calls.push_back("kill");
        }
        s_->cv.notify_all();
    }

private:
    std::shared_ptr<Script> s_;
};

class ScriptedLauncher final : public d::WordLauncher {
public:
    explicit ScriptedLauncher(std::shared_ptr<Script> s) : s_(std::move(s)) {}
    std::unique_ptr<d::WordSession> start() override {
        if (s_->fail_start) throw std::runtime_error("Word is not installed");
        s_->log("start");
        return std::make_unique<ScriptedWord>(s_);
    }

private:
    std::shared_ptr<Script> s_;
};

d::RefreshOptions scripted(const std::shared_ptr<Script>& s, std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    return {.word = std::make_shared<ScriptedLauncher>(s), .timeout = timeout};
}

const Lines kFullRun = {"start", "hide", "open", "repaginate", "fields", "count contents", "list contents 1",
                        "count figures", "list figures 1", "list figures 2", "sections", "header 1", "footer 1",
                        "header 2", "footer 2", "fields", "save", "close", "quit"};

const char* kTwoSections = "# T\n## A\n[[PAGE:LANDSCAPE]]\n## B\n*Table: Wide*\n| a |\n";

TEST(RefreshFields, WithoutAWordProcessorTheListsAreWrittenIn) {
    fs::path dir = test_dir();
    fs::path file = report(dir, kSmall);
    EXPECT_FALSE(d::refresh_fields(file, {.word = nullptr}));
    EXPECT_FALSE(d::still_placeholder(file));
    EXPECT_EQ(written_lists(file)[0], (Lines{"First part", "Detail of it"}));
#ifdef _WIN32
    // Windows drives Word over COM; where Word cannot start (wine has
    // none), the default writes the lists in all the same.
    EXPECT_NE(d::system_word(), nullptr);
#else
    // This platform has no Word: the default does the same.
    EXPECT_EQ(d::system_word(), nullptr);
#endif
    fs::path again = report(dir, kSmall, "en", true, "again.md");
    EXPECT_FALSE(d::refresh_fields(again));
    EXPECT_FALSE(d::still_placeholder(again));

    // No lists: false and the file byte for byte as it was.
    fs::path none = report(dir, kSmall, "en", false, "none.md");
    const std::string before = read_file(none);
    EXPECT_FALSE(d::refresh_fields(none));
    EXPECT_EQ(read_file(none), before);
    // A file that is not there: false, no error.
    EXPECT_FALSE(d::refresh_fields(dir / "missing.docx"));
}

TEST(RefreshFields, AFullRunOfWord) {
    fs::path dir = test_dir();
    fs::path file = report(dir, kTwoSections);
    auto s = std::make_shared<Script>();
    // A relative path: Word is given the absolute one.
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    const bool filled = d::refresh_fields("report.docx", scripted(s));
    fs::current_path(before);
    EXPECT_TRUE(filled);
    EXPECT_EQ(s->taken(), kFullRun);
    EXPECT_EQ(fs::path(s->opened), fs::weakly_canonical(file));
    EXPECT_TRUE(fs::path(s->opened).is_absolute());
    EXPECT_FALSE(d::still_placeholder(file));
}

TEST(RefreshFields, WordLeavesAPlaceholder) {
    fs::path dir = test_dir();
    fs::path file = report(dir, kSmall);
    auto s = std::make_shared<Script>();
    s->fill_on_save = false;
    EXPECT_FALSE(d::refresh_fields(file, scripted(s)));
    EXPECT_EQ(s->taken(), kFullRun);
    EXPECT_FALSE(d::still_placeholder(file));  // written in afterwards
}

TEST(RefreshFields, PassedOverAndFatalFailures) {
    struct Case {
        std::string name;
        void (*set)(Script&);
        bool filled;
        Lines tail;  // the last calls
    };
    const std::vector<Case> cases = {
        {"a list collection fails", [](Script& s) { s.fail_contents_list = true; }, true,
         {"count contents", "count figures", "list figures 1", "list figures 2", "sections"}},
        {"running fields fail", [](Script& s) { s.running_fails = true; }, true,
         {"footer 2", "fields", "save", "close", "quit"}},
        {"a header cannot be reached", [](Script& s) { s.running_unreachable = true; }, false,
         {"sections", "header 1", "close", "quit"}},
        {"Word cannot start", [](Script& s) { s.fail_start = true; }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = test_dir() / std::to_string(&c - cases.data());
        fs::create_directories(dir);
        fs::path file = report(dir, kTwoSections);
        auto s = std::make_shared<Script>();
        c.set(*s);
        EXPECT_EQ(d::refresh_fields(file, scripted(s)), c.filled);
        Lines calls = s->taken();
        if (c.tail.empty()) {
            EXPECT_TRUE(calls.empty());
        } else if (c.name == "a list collection fails") {
            auto at = std::find(calls.begin(), calls.end(), "count contents");
            ASSERT_NE(at, calls.end());
            EXPECT_EQ(Lines(at, at + static_cast<long>(c.tail.size())), c.tail);
            EXPECT_EQ(calls.back(), "quit");
        } else {
            ASSERT_GE(calls.size(), c.tail.size());
            EXPECT_EQ(Lines(calls.end() - static_cast<long>(c.tail.size()), calls.end()), c.tail);
        }
        // Whatever Word did, the lists are never left as placeholders.
        EXPECT_FALSE(d::still_placeholder(file));
    }
}

TEST(RefreshFields, SaveThroughACopyReplacesTheReportWhole) {
    fs::path dir = test_dir();
    fs::path file = report(dir, kSmall);
    const std::string rendered = read_file(file);
    // A second name for the same file: writing in place would change it too.
    fs::create_hard_link(file, dir / "old-link.docx");
    auto s = std::make_shared<Script>();
    s->fail_save = true;
    EXPECT_TRUE(d::refresh_fields(file, scripted(s)));
    Lines calls = s->taken();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(Lines(calls.end() - 5, calls.end()), (Lines{"fields", "save", "save_as", "close", "quit"}));
    EXPECT_EQ(s->copy.filename(), "report.docx");
    EXPECT_NE(s->copy.parent_path(), dir);
    EXPECT_FALSE(fs::exists(s->copy.parent_path()));  // the temporary folder is gone
    EXPECT_FALSE(d::still_placeholder(file));
    EXPECT_EQ(read_file(dir / "old-link.docx"), rendered);  // replaced by a rename, not rewritten
    EXPECT_NE(read_file(file), rendered);
}

TEST(RefreshFields, FailedCopyBackLeavesTheReport) {
    fs::path dir = test_dir();
    fs::path file = report(dir, kSmall, "en", false);
    const std::string rendered = read_file(file);
    auto s = std::make_shared<Script>();
    s->fail_save = true;
    s->write_copy = false;  // the copy never appears: the copy back fails
    EXPECT_FALSE(d::refresh_fields(file, scripted(s)));
    EXPECT_EQ(read_file(file), rendered);
    Lines calls = s->taken();
    EXPECT_EQ(calls.back(), "quit");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "close"), 1);
    std::error_code ec;
    fs::remove_all(s->copy.parent_path(), ec);
}

TEST(RefreshFields, TheWaitOnWordIsBounded) {
    fs::path dir = test_dir();
    fs::path file = report(dir, kSmall);
    auto s = std::make_shared<Script>();
    s->hang = true;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(d::refresh_fields(file, scripted(s, std::chrono::milliseconds(300))));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    Lines calls = s->taken();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "kill"), calls.end());
    EXPECT_EQ(calls.back(), "quit");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "save"), 0);
    // The lists are written in, into an intact document.
    EXPECT_FALSE(d::still_placeholder(file));
    EXPECT_EQ(written_lists(file)[1], (Lines{"Table 1: Stock", "Table 2: Second"}));
}

}  // namespace
