// The system layer: UTF-8 file names, the environment, temporary folders,
// name comparison, locks, and the process runner (through
// corvane-test-echo, which prints what it receives). The same cases run
// natively and, in the Windows build, under wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ios>
#include <stdexcept>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/process.hpp"
#include "support/support.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;
using namespace corvane::base;
using corvane::testing::ScopedEnv;
using corvane::testing::TempDir;

namespace {

#ifdef _WIN32
// A constant and not only a macro, so that the tests can pick the expected answer in ordinary code
// and both choices are compiled on every system.
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

fs::path echo_program() { return corvane::testing::program_path("corvane-test-echo"); }

// Splits a child's output into lines. The carriage return is dropped because a Windows child may
// end its lines with CR LF. Blank lines are kept, and the final line end adds no empty entry, so
// the counts in the tests below are exact.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

}  // namespace

TEST(FileNames, Utf8TextRoundTripsAndOpensFiles) {
    TempDir tmp;
    for (const std::string name : {"plain.txt", "Hélène", "Ünïcødé — 東京.csv", "C'est l'été (2026).docx"}) {
        SCOPED_TRACE(name);
        const fs::path p = path_from(name);
        // Path to text is checked by itself first; otherwise an error made the same way in both
        // directions of the file steps below could cancel out.
        EXPECT_EQ(path_text(p), name);
        // A profile folder with such a name holds files that open and list
        // under the same name.
        const fs::path dir = tmp.path() / path_from("Users") / p;
        fs::create_directories(dir);
        // The name serves for the folder and for the file in it, so both parts of the path have to
        // survive the conversion.
        write_file_atomic(dir / p, "bytes of " + name);
        EXPECT_EQ(read_file(dir / path_from(name)), "bytes of " + name);
        std::vector<std::string> listed;
        for (const auto& e : fs::directory_iterator(dir)) listed.push_back(path_text(e.path().filename()));
        // Comparing the whole listing also shows that the atomic write left no temporary file
        // beside the real one.
        EXPECT_EQ(listed, std::vector<std::string>{name});
    }
}

TEST(FileNames, ComparedAsThePlatformComparesThem) {
    struct Case {
        const char* a;
        const char* b;
        bool same_on_windows;
    };
    // The third row differs in case outside ASCII as well, so folding only A to Z would not be
    // enough on Windows. The trailing blank makes a different name on every system.
    for (const Case& c : std::vector<Case>{{"export.csv", "export.csv", true},
                                           {"Export.CSV", "export.csv", true},
                                           {"Hélène.csv", "HÉLÈNE.CSV", true},
                                           {"export.csv", "export.csv ", false},
                                           {"a.csv", "b.csv", false}}) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // Away from Windows two names are the same only when their bytes are.
        const bool identical = std::string_view(c.a) == c.b;
        EXPECT_EQ(same_file_name(c.a, c.b), kWindows ? c.same_on_windows : identical);
    }
    EXPECT_TRUE(name_has_suffix("data.csv", ".csv"));
    EXPECT_EQ(name_has_suffix("DATA.CSV", ".csv"), kWindows);
    EXPECT_EQ(name_has_suffix("data.Csv", ".csv"), kWindows);
    // A name shorter than the suffix, down to the empty one, has to be answered without looking
    // before its start.
    EXPECT_FALSE(name_has_suffix("csv", ".csv"));
    EXPECT_FALSE(name_has_suffix("data.csvx", ".csv"));
    EXPECT_FALSE(name_has_suffix("", ".csv"));
}

TEST(Environment, SetReadAndRemoveInUtf8) {
    const std::string name = "CORVANE_TEST_ENV_VALUE";
    {
        // The backslashes and accents stand for a typical profile path, which has to come back the
        // same as text and as a path.
        ScopedEnv set(name, "C:\\Users\\Hélène\\CORVANE");
        EXPECT_EQ(env_text(name.c_str()), "C:\\Users\\Hélène\\CORVANE");
        EXPECT_EQ(path_text(*env_path(name.c_str())), "C:\\Users\\Hélène\\CORVANE");
        // nullopt removes the variable; afterwards both readers answer "not set" and not an empty
        // text.
        set_env(name, std::nullopt);
        EXPECT_EQ(env_text(name.c_str()), std::nullopt);
        EXPECT_EQ(env_path(name.c_str()), std::nullopt);
    }
    // The variable did not exist before the block, so the end of ScopedEnv has to leave it absent,
    // even though the test had already removed it in between.
    EXPECT_EQ(env_text(name.c_str()), std::nullopt);
}

TEST(TemporaryFolders, EachIsNewEmptyAndMayLieUnderAnyName) {
    TempDir tmp;
    const fs::path parent = tmp.path() / path_from("Hélène");
    fs::create_directories(parent);
    // The same parent and prefix twice: the second call has to find a new name and may not hand
    // back the first folder.
    const fs::path a = make_temp_dir(parent, "corvane-x");
    const fs::path b = make_temp_dir(parent, "corvane-x");
    EXPECT_NE(a, b);
    for (const fs::path& d : {a, b}) {
        EXPECT_TRUE(fs::is_directory(d));
        EXPECT_TRUE(fs::is_empty(d));
        EXPECT_EQ(d.parent_path(), parent);
        EXPECT_TRUE(path_text(d.filename()).starts_with("corvane-x"));
    }
    // Only the last folder is made. A missing parent is an error for the caller and is not created
    // on the way.
    EXPECT_THROW(make_temp_dir(tmp.path() / "missing" / "deeper", "x"), std::system_error);

    fs::path gone;
    {
        // The file inside makes the folder non-empty, so its removal at the end of the block has
        // to take the contents along.
        ScratchDir scratch("corvane-scratch");
        gone = scratch.path();
        write_file_atomic(gone / "inside.txt", "x");
    }
    EXPECT_FALSE(fs::exists(gone));
}

// shell_open_answer is given the shell's answer as a number, so every outcome can be tried here
// without opening anything and on systems that have no such shell.
TEST(ShellOpen, TheShellsRefusalReachesTheCallerWithItsReason) {
    // ShellExecuteW's answers: above 32 it took the request.
    const fs::path target = fs::path("reports") / "Malaria_Review_Dunor_202511.docx";
    const std::string cannot = "Cannot open " + path_text(target) + ": ";
    struct Case {
        std::intptr_t answer;
        const char* reason;  // nullptr: taken, nothing raised
    };
    // The border lies between 32, still a refusal, and 33, the first success. Code 7 stands for
    // the answers without words of their own: the message then carries the number, so that the
    // reason is not lost.
    const Case cases[] = {
        {33, nullptr},
        {42, nullptr},
        {31, "no application is associated with its type."},  // SE_ERR_NOASSOC
        {27, "no application is associated with its type."},  // SE_ERR_ASSOCINCOMPLETE
        {5, "access refused."},                                // SE_ERR_ACCESSDENIED
        {2, "no such file or folder."},
        {26, "another program holds it."},
        {0, "the system is out of memory or resources."},
        {7, "the shell refused it (code 7)."},
        {32, "a library its application needs is missing."},
    };
    for (const auto& c : cases) {
        if (!c.reason) {
            EXPECT_NO_THROW(shell_open_answer(c.answer, target)) << c.answer;
            continue;
        }
        try {
            shell_open_answer(c.answer, target);
            // Returning quietly would tell the user that a document had opened when none did, so a
            // missing exception counts as a failure.
            ADD_FAILURE() << c.answer << " was taken for success";
        } catch (const std::runtime_error& e) {
            // The whole message is compared, with the path in front of the reason, since this is
            // the text the caller passes on.
            EXPECT_EQ(std::string(e.what()), cannot + c.reason) << c.answer;
        }
    }
}

TEST(WriteRefused, MissingFreeAndHeldFiles) {
    TempDir tmp;
    const fs::path file = tmp.path() / path_from("Rapport été.docx");
    EXPECT_FALSE(write_refused(file)) << "a missing file is not refused";
    write_file_atomic(file, "x");
    EXPECT_FALSE(write_refused(file));
#ifdef _WIN32
    // Word holds an open document without sharing write access.
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without a real handle the checks below would prove nothing, so the test stops here if the
    // file could not be opened.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(write_refused(file));
    // And the atomic replacement is refused too, leaving the file as it was.
    // ... with an error the writers' saves tell as a held file.
    try {
        write_file_atomic(file, "new");
        ADD_FAILURE() << "a held file was replaced";
    } catch (const std::system_error& e) {
        EXPECT_TRUE(is_lock_error(e.code())) << e.what();
    }
    // Nothing but the handle changes between the two answers, so the refusal came from it. The
    // file still holds "x" afterwards: the failed replacement did not touch it.
    CloseHandle(held);
    EXPECT_FALSE(write_refused(file));
    EXPECT_EQ(read_file(file), "x");
#else
    // Elsewhere an open file does not block writers, so a file without write permission takes the
    // place of the held one.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::error_code ec;
    // The superuser may write anyway: then nothing is refused.
    const bool writable = std::ofstream(file, std::ios::app).good();
    // The expected answer comes from really opening the file for appending, a mode that does not
    // empty it.
    EXPECT_EQ(write_refused(file), !writable);
    fs::permissions(file, fs::perms::owner_all, ec);
#endif
}

// Both forms of the question, a bare errno value and an error_code, have to give the same answer.
// For an error_code the category counts as well as the number: io_errc::stream has the value 1,
// which is also EPERM on common systems.
TEST(WriteRefused, LockErrorsAreToldOneWay) {
    for (int held : {EACCES, EPERM, EBUSY, ETXTBSY, EROFS}) {
        EXPECT_TRUE(is_lock_error(held)) << held;
        EXPECT_TRUE(is_lock_error(std::error_code(held, std::generic_category()))) << held;
    }
    // Real failures that no closing of another program would cure, such as a full disk or a
    // missing folder, along with 0 for no error.
    for (int other : {0, ENOENT, ENOSPC, EIO, EISDIR, EEXIST}) {
        EXPECT_FALSE(is_lock_error(other)) << other;
        EXPECT_FALSE(is_lock_error(std::error_code(other, std::generic_category()))) << other;
    }
    // A code of another kind is not taken for an errno value.
    EXPECT_FALSE(is_lock_error(std::make_error_code(std::io_errc::stream)));
}

// Many short detached works started one after another, as the window starts
// its jobs: each runs exactly once with its own arguments, and what it held
// is let go when it ends. (The mingw thread library's detach lost about one
// start in three hundred here under load.)
TEST(DetachedThreads, EachWorkRunsOnceAndLetsGoOfWhatItHeld) {
    // At about one lost start in three hundred, 600 starts would lose two on average, enough for
    // the loss to show in most runs.
    constexpr int count = 600;
    // The mutex guards runs and finished. Each work changes both under it, and the test reads them
    // under it as well.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<int> runs = std::vector<int>(count, 0);
        int finished = 0;
    };
    // Shared with the works, so that one still running after a failed wait
    // touches nothing of the test's frame.
    auto state = std::make_shared<State>();
    // A counter of living works: each one's closure holds a copy of this pointer, so use_count()
    // falls back to 1, the test's own copy, once all the closures are destroyed.
    auto held = std::make_shared<int>(0);
    for (int i = 0; i < count; ++i) {
        corvane::base::start_detached([i, held, state] {
            std::lock_guard lock(state->mutex);
            // Counted per work and not only in total, so that one work run twice cannot hide
            // another that never ran.
            ++state->runs[i];
            ++state->finished;
            state->changed.notify_all();
        });
    }
    {
        std::unique_lock lock(state->mutex);
        // The condition is checked before waiting and after each wake-up, so works that finished
        // earlier are not missed. If a start is lost the wait ends after 60 seconds and the check
        // below reports how many finished.
        state->changed.wait_for(lock, std::chrono::seconds(60), [&] { return state->finished == count; });
        ASSERT_EQ(state->finished, count);
        EXPECT_EQ(std::count(state->runs.begin(), state->runs.end(), 1), count);
    }
    // A work reports itself finished while its closure still exists; what it holds is let go only
    // after its body has returned. The last few may therefore need a moment more, hence the
    // polling with a limit.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (held.use_count() > 1 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(held.use_count(), 1);
}

TEST(WindowsCommandLine, QuotesSoTheRuntimeSplitsItBack) {
    struct Case {
        std::vector<std::string> argv;
        std::string line;
    };
    for (const Case& c : std::vector<Case>{
             {{"prog", "plain"}, "prog plain"},
             {{"C:\\Program Files\\corvane.exe", "two words"}, "\"C:\\Program Files\\corvane.exe\" \"two words\""},
             {{"p", ""}, "p \"\""},
             {{"p", "say \"hi\""}, "p \"say \\\"hi\\\"\""},
             {{"p", "C:\\dir\\"}, "p C:\\dir\\"},
             {{"p", "C:\\my dir\\"}, "p \"C:\\my dir\\\\\""},
             {{"p", "a\\\\\"b"}, "p \"a\\\\\\\\\\\"b\""},
             {{"p", "tab\there"}, "p \"tab\there\""},
         }) {
        EXPECT_EQ(windows_command_line(c.argv), c.line);
    }
}

TEST(Process, ArgumentsReachTheChildUnchanged) {
    // The last argument is full of characters a shell would act on. They have to arrive as
    // written, which shows that no shell expands variables or file patterns on the way.
    const std::vector<std::string> args{"plain",     "two words", "",          "say \"hi\"", "C:\\dir\\",
                                        "C:\\my dir\\", "a\\\\\"b", "tab\there", "Hélène & Zoë | <x> %PATH% $HOME *.csv"};
    const ProcessResult r = run_process(echo_program(), args);
    ASSERT_TRUE(r.started) << r.output;
    EXPECT_EQ(r.exit_code, 0);
    std::vector<std::string> expected;
    for (const auto& a : args) expected.push_back("arg:" + a);
    // Comparing the whole list also catches an argument split in two, or the empty one dropped:
    // that one has to come back as a bare "arg:".
    EXPECT_EQ(lines_of(r.output), expected);
}

TEST(Process, EnvironmentChangesReachOnlyTheChild) {
    ScopedEnv kept("CORVANE_TEST_PARENT_ONLY", "parent");
    ScopedEnv inherited("CORVANE_TEST_INHERITED", "from the parent");
    ProcessOptions options;
    // nullopt takes a variable away from the child and a text sets one. Variables not named here
    // are inherited, which the third question below checks.
    options.env = {{"CORVANE_TEST_PARENT_ONLY", std::nullopt}, {"CORVANE_TEST_CHILD", "Hélène x"}};
    const ProcessResult r = run_process(
        echo_program(), {"--env=CORVANE_TEST_PARENT_ONLY", "--env=CORVANE_TEST_CHILD", "--env=CORVANE_TEST_INHERITED"},
        options);
    ASSERT_TRUE(r.started) << r.output;
    const auto lines = lines_of(r.output);
    // The child prints each argument and, after it, the answer to it. Three questions give six
    // lines, with the answers at 1, 3 and 5.
    ASSERT_EQ(lines.size(), 6u) << r.output;
    EXPECT_EQ(lines[1], "CORVANE_TEST_PARENT_ONLY unset");
    EXPECT_EQ(lines[3], "CORVANE_TEST_CHILD=Hélène x");
    EXPECT_EQ(lines[5], "CORVANE_TEST_INHERITED=from the parent");
    // The parent's own environment has to be as before: the changes may not be made here for the
    // length of the call.
    EXPECT_EQ(env_text("CORVANE_TEST_PARENT_ONLY"), "parent");
    EXPECT_EQ(env_text("CORVANE_TEST_CHILD"), std::nullopt);
}

TEST(Process, StatusErrorsFolderTimeOutAndMissingProgram) {
    // By default the error stream is joined to the output, so a caller that shows only the output
    // still shows the reason of a failure.
    ProcessResult r = run_process(echo_program(), {"--exit=3", "--stderr=went wrong"});
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.output.find("went wrong"), std::string::npos) << "merged by default";

    ProcessOptions apart;
    apart.separate_errors = true;
    r = run_process(echo_program(), {"--stderr=only here"}, apart);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(lines_of(r.errors), std::vector<std::string>{"only here"});
    // The argument line still goes to the output; only what the child wrote to its error stream
    // moved to errors.
    EXPECT_EQ(lines_of(r.output), std::vector<std::string>{"arg:--stderr=only here"});

    TempDir tmp;
    ProcessOptions in_folder;
    in_folder.working_dir = tmp.path() / path_from("dossier été");
    fs::create_directories(in_folder.working_dir);
    r = run_process(echo_program(), {"--cwd"}, in_folder);
    const auto lines = lines_of(r.output);
    ASSERT_EQ(lines.size(), 2u) << r.output;
    ASSERT_TRUE(lines[1].starts_with("cwd:")) << lines[1];
    // The child may spell its folder differently, for example with a link resolved, so the folders
    // are compared on disk and not as text. The 4 skips "cwd:".
    EXPECT_TRUE(fs::equivalent(path_from(lines[1].substr(4)), in_folder.working_dir)) << lines[1];

    ProcessOptions short_wait;
    // The child would sleep for 30 seconds and is given half a second. The bound of 20 seconds
    // below leaves room for a slow machine and still proves that the call did not wait for the
    // child's own end.
    short_wait.timeout = std::chrono::milliseconds(500);
    const auto start = std::chrono::steady_clock::now();
    r = run_process(echo_program(), {"--sleep=30000"}, short_wait);
    EXPECT_TRUE(r.timed_out);
    // A child that was stopped has no status of its own, so -1 stands in its place; timed_out
    // tells this case from a program that never started.
    EXPECT_EQ(r.exit_code, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    // A missing program is reported in the result and not thrown: started is false and output
    // carries the reason in place of the child's text.
    r = run_process(tmp.path() / corvane::testing::program_file_name("no-such-program"), {"x"});
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.exit_code, -1);
    EXPECT_FALSE(r.output.empty()) << "the reason it did not start";
}

TEST(Console, SwitchesToUtf8AndPrintsNamesWhole) {
    EXPECT_TRUE(use_utf8_console());
#ifdef _WIN32
    // Where this process has a console, its output code page is now UTF-8.
    if (GetConsoleWindow() != nullptr) EXPECT_EQ(GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
#endif
    // The output is read back through the runner, so this also shows that the accented name passes
    // whole between two processes. The child's console answer comes between the two arguments, in
    // the order they were given.
    const ProcessResult r = run_process(echo_program(), {"--console", "Hélène"});
    EXPECT_EQ(lines_of(r.output), (std::vector<std::string>{"arg:--console", "console:utf-8", "arg:Hélène"}));
}

// What a C library that opens files by a char* path is given: a text that
// names the same folder, plain ASCII on Windows (its short name) where the
// folder's own name is not; nothing for a missing folder.
TEST(FileNames, NarrowPathNamesTheSameFolder) {
    TempDir tmp;
    for (const std::string name : {"plain", "Corvane été", "Données — 東京"}) {
        SCOPED_TRACE(name);
        const fs::path dir = tmp.path() / path_from("Programmes") / path_from(name);
        fs::create_directories(dir);
        const auto narrow = narrow_path(dir);
        ASSERT_TRUE(narrow.has_value());
        // Only Windows needs another spelling. Elsewhere a char* path takes any bytes, so the text
        // is the path itself.
        if (kWindows) {
            EXPECT_TRUE(std::all_of(narrow->begin(), narrow->end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
                << *narrow;
        } else {
            EXPECT_EQ(*narrow, path_text(dir));
        }
        // A short name looks nothing like the long one, so the disk is asked whether both mean the
        // same folder.
        EXPECT_TRUE(fs::equivalent(path_from(*narrow), dir));
        EXPECT_FALSE(narrow_path(dir / "missing").has_value());

        // As on a volume without short names: a name that is not plain
        // ASCII has no narrow text, on every system, until switched back.
        pretend_no_short_names(true);
        const auto without = narrow_path(dir);
        // Switched back right after the one call and before the checks, so that the later names
        // and tests get the system's real answer again.
        pretend_no_short_names(false);
        if (name == "plain") {
            EXPECT_EQ(without, path_text(dir));
        } else {
            EXPECT_FALSE(without.has_value()) << *without;
        }
        // The same answer as before the switch: nothing of the pretended state may be remembered.
        EXPECT_EQ(narrow_path(dir), narrow);
    }
}

TEST(ReadableByOthers, GroupAndOtherReadBits) {
    corvane::testing::TempDir tmp;
    const auto path = tmp.path() / "settings.json";
    EXPECT_FALSE(corvane::base::readable_by_others(path));  // missing
    // The temporary stream is closed at the end of the statement, so the file exists in full
    // before its permissions are changed.
    std::ofstream(path) << "{}";
    namespace fs = std::filesystem;
    struct Case {
        fs::perms perms;
        bool others;
    };
    // Only the read bits of group and others count. The third row lets both write but not read,
    // and the answer is still false; either read bit alone makes it true.
    const Case cases[] = {
        {fs::perms::owner_read | fs::perms::owner_write, false},
        {fs::perms::owner_read, false},
        {fs::perms::owner_all | fs::perms::group_write | fs::perms::others_write, false},
        {fs::perms::owner_read | fs::perms::group_read, true},
        {fs::perms::owner_read | fs::perms::others_read, true},
    };
    for (const Case& c : cases) {
        fs::permissions(path, c.perms);
#ifdef _WIN32
        // The profile's access list keeps the file to its owner.
        EXPECT_FALSE(corvane::base::readable_by_others(path));
#else
        EXPECT_EQ(corvane::base::readable_by_others(path), c.others) << static_cast<int>(c.perms);
#endif
    }
    // Gives the owner write access again, which the last rows had taken away, before the folder is
    // cleared.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}
