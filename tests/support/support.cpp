/*
 * Gives tests their directories, a controlled environment and ways to run programs. Paths come
 * from environment variables with built-in defaults, and the scoped types undo their change when
 * they are destroyed. run_program starts a program directly from an argument list, while
 * run_command hands a line to the POSIX shell, so arguments put into that line go through
 * shell_quote. The Python, LibreOffice and pdfinfo helpers are built on run_command. Large
 * LibreOffice batches are spread over several processes, and their results are put back in input
 * order.
 */
#include "support/support.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <array>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <numeric>
#include <stdexcept>
#include <thread>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/process.hpp"

namespace fs = std::filesystem;

namespace corvane::testing {

namespace {

fs::path env_path(const char* name, const fs::path& fallback) {
    auto v = corvane::base::env_path(name);
    return v ? *v : fallback;
}

}  // namespace

fs::path source_dir() { return env_path("CORVANE_SOURCE_DIR", CORVANE_SOURCE_DIR_DEFAULT); }

fs::path bin_dir() { return env_path("CORVANE_BIN_DIR", CORVANE_BIN_DIR_DEFAULT); }

// The directory is created when needed but not emptied, so files from an earlier run may still be
// there.
fs::path output_dir(const std::string& sub) {
    fs::path dir = env_path("CORVANE_TEST_OUTPUT", CORVANE_TEST_OUTPUT_DEFAULT);
    if (!sub.empty()) dir /= sub;
    fs::create_directories(dir);
    return dir;
}

// Outside a running test there is no test info, and the plain directory is used. Otherwise a test
// Deck.Opens with sub "pptx" gets pptx/Deck.Opens, which keeps tests from overwriting each other's
// files.
fs::path own_output_dir(const std::string& sub) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return output_dir(sub);
    return output_dir(sub + "/" + test->test_suite_name() + "." + test->name());
}

TempDir::TempDir(const std::string& prefix) : path_(corvane::base::make_temp_dir(fs::temp_directory_path(), prefix)) {}

// The error code is ignored, as a destructor has nobody to report it to.
TempDir::~TempDir() {
    std::error_code ec;
    corvane::base::remove_tree(path_, ec);
}

// The old value must be read before set_env replaces it. The environment belongs to the whole
// process, so other threads see the change too.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    old_ = corvane::base::env_text(name_.c_str());
    corvane::base::set_env(name_, value);
}

ScopedEnv::~ScopedEnv() { corvane::base::set_env(name_, old_); }

// Sets both the Unix and the Windows variable for the home directory, so a test need not know
// which one is read. home_env gives the same pair for a child process alone.
ScopedHome::ScopedHome(const fs::path& home)
    : home_("HOME", corvane::base::path_text(home)), profile_("USERPROFILE", corvane::base::path_text(home)) {}

std::string program_file_name(const std::string& name) {
#ifdef _WIN32
    return name + ".exe";
#else
    return name;
#endif
}

fs::path program_path(const std::string& name) { return bin_dir() / program_file_name(name); }

// A hard link fails across file systems, and then the file is copied. It also fails when the
// target exists, and there copy_file throws. Linked files share their bytes, so writing to one in
// place changes the other.
void place_program(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to);
}

// Drops a CR only directly before a line feed: "a\r\nb\rc" becomes "a\nb\rc". This lets tests
// compare output with the same text on Windows and elsewhere.
std::string unix_lines(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

CommandResult run_program(const fs::path& program, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::optional<std::string>>>& env,
                          bool keep_errors_apart, const fs::path& working_dir) {
    corvane::base::ProcessOptions options;
    options.working_dir = working_dir;
    options.env = env;
    // A guard against a program that hangs, not a measure of speed: a
    // whole region's run on a loaded machine takes minutes (the test's own
    // timeout bounds the test).
    options.timeout = std::chrono::minutes(15);
    options.separate_errors = keep_errors_apart;
    auto r = corvane::base::run_process(program, args, options);
    return {r.exit_code, unix_lines(std::move(r.output)), unix_lines(std::move(r.errors))};
}

// Splits at spaces alone; tabs and line feeds stay within a word. Runs of spaces give no empty
// words, and after trailing spaces end equals i, so nothing is added.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        if (end > i) out.push_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

std::vector<std::pair<std::string, std::optional<std::string>>> home_env(const fs::path& home) {
    const std::string text = corvane::base::path_text(home);
    return {{"HOME", text}, {"USERPROFILE", text}};
}

bool native_tools() {
#ifdef _WIN32
    return false;
#else
    return true;
#endif
}

// Within single quotes the shell expands nothing, but a single quote cannot be escaped there. It
// is written by closing the quotes, adding an escaped quote and opening them again: it's becomes
// 'it'\''s'.
std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += "'";
    return out;
}

// Returns output and error text together and drops the exit status, so a script that fails shows
// it only by what it prints.
std::string run_python(const std::string& script, const std::vector<std::filesystem::path>& args) {
    TempDir dir("py-check");
    const std::filesystem::path file = dir.path() / "check.py";
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // Python starts. The directory outlives the run, since run_command waits for the command to
    // end.
    std::ofstream(file) << script;
    std::string cmd = "/usr/bin/python3 " + shell_quote(file.string());
    for (const auto& a : args) cmd += " " + shell_quote(a.string());
    return run_command(cmd).output;
}

CommandResult run_command(const std::string& command_line) {
    CommandResult r;
#ifdef _WIN32
    r.output = "no POSIX shell on Windows: " + command_line;
    return r;
#else
    // The redirection applies to the last command of the line: in "a; b" only b's errors are
    // captured.
    std::string cmd = command_line + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    // pclose waits for the shell and returns its wait status, which has to be decoded. A shell
    // ended by a signal has no exit code and gives -1.
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
#endif
}

// The platform test comes first, so the shell is not asked on Windows.
bool have_soffice() { return native_tools() && run_command("command -v soffice >/dev/null").status == 0; }

namespace {

// One LibreOffice process over `inputs`, with a profile of its own.
std::vector<std::optional<fs::path>> soffice_convert_one_run(const std::vector<fs::path>& inputs,
                                                             const std::string& format, const fs::path& out_dir,
                                                             std::string* log) {
    // LibreOffice locks its profile, so processes running side by side need one each.
    TempDir profile("lo-profile");
    // LibreOffice alone takes some 45 s over a long deck; with the whole
    // suite running beside it, several minutes. Its start, some seconds,
    // is paid once for the batch.
    const int seconds = 420 + 120 * static_cast<int>(inputs.size() > 1 ? inputs.size() - 1 : 0);
    std::string cmd = "timeout " + std::to_string(seconds) +
                      " soffice --headless --norestore --nolockcheck -env:UserInstallation=file://" +
                      profile.path().string() + " --convert-to " + shell_quote(format) + " --outdir " +
                      shell_quote(out_dir.string());
    for (const auto& input : inputs) cmd += " " + shell_quote(input.string());
    auto r = run_command(cmd);
    // 124 is the status the timeout command ends with when it had to stop the program.
    if (log) *log = r.output + (r.status == 124 ? "\n(soffice stopped after " + std::to_string(seconds) + " s)" : "");
    // A format may name a filter after a colon: "pdf:writer_pdf_Export" gives the extension "pdf".
    // Without a colon the whole text is used.
    const std::string ext = format.substr(0, format.find(':'));
    std::vector<std::optional<fs::path>> outs;
    for (const auto& input : inputs) {
        // LibreOffice names the output after the input's stem, so the inputs of a batch need
        // different stems.
        fs::path out = out_dir / (input.stem().string() + "." + ext);
        // A failed run counts against its whole batch, even for files already written. An empty
        // slot is still added, so results keep the positions of the inputs.
        if (r.status != 0 || !fs::exists(out) || fs::file_size(out) == 0) outs.emplace_back();
        else outs.emplace_back(std::move(out));
    }
    return outs;
}

}  // namespace

std::vector<std::optional<fs::path>> soffice_convert_all(const std::vector<fs::path>& inputs, const std::string& format,
                                                         const fs::path& out_dir, std::string* log) {
    fs::create_directories(out_dir);
    // LibreOffice converts one document at a time: a long batch (the decks of
    // a whole region, some 1,600 slides) is shared among a few processes,
    // each with its profile, the largest files dealt out first so that the
    // runs end together.
    const std::size_t runs = std::min<std::size_t>(4, inputs.size() / 3);
    if (runs < 2) return soffice_convert_one_run(inputs, format, out_dir, log);
    std::vector<std::size_t> order(inputs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<std::uintmax_t> sizes(inputs.size(), 0);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::error_code ec;
        // With an error code a failed file_size does not throw but returns the largest value, so
        // such a file is dealt out first and the + 1 below wraps round to add nothing.
        sizes[i] = fs::file_size(inputs[i], ec);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    std::vector<std::vector<std::size_t>> shares(runs);
    std::vector<std::uintmax_t> load(runs, 0);
    // Each file goes to the run with the least load so far. Sizes 9, 7, 6, 5, 4, 2 over two runs
    // give 9, 5, 2 and 7, 6, 4, with loads of 19 and 20. The + 1 makes empty files count too, so
    // they do not all land on one run.
    for (std::size_t i : order) {
        const std::size_t least = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        shares[least].push_back(i);
        load[least] += sizes[i] + 1;
    }
    std::vector<std::vector<std::optional<fs::path>>> converted(runs);
    std::vector<std::string> logs(runs);
    {
        // Each worker writes only its own slots of converted and logs, which were sized
        // beforehand, so no lock is needed. k is captured by value because the loop goes on
        // changing it. The results may be read only after the joins.
        std::vector<std::thread> workers;
        for (std::size_t k = 0; k < runs; ++k)
            workers.emplace_back([&, k] {
                std::vector<fs::path> files;
                for (std::size_t i : shares[k]) files.push_back(inputs[i]);
                converted[k] = soffice_convert_one_run(files, format, out_dir, &logs[k]);
            });
        for (std::thread& w : workers) w.join();
    }
    std::vector<std::optional<fs::path>> outs(inputs.size());
    // shares[k][j] is the input's original index, which brings each result back to its place.
    for (std::size_t k = 0; k < runs; ++k)
        for (std::size_t j = 0; j < shares[k].size(); ++j) outs[shares[k][j]] = std::move(converted[k][j]);
    if (log) {
        log->clear();
        for (const std::string& l : logs) *log += l;
    }
    return outs;
}

std::optional<fs::path> soffice_convert(const fs::path& input, const std::string& format, const fs::path& out_dir,
                                        std::string* log) {
    // A single input yields exactly one slot, so front() is there even when the conversion failed.
    return soffice_convert_all({input}, format, out_dir, log).front();
}

// Returns 0 when pdfinfo fails or prints no page count. The 6 skips "Pages:", and atoi passes over
// the blanks before the number.
int pdf_page_count(const fs::path& pdf) {
    auto r = run_command("pdfinfo " + shell_quote(pdf.string()));
    if (r.status != 0) return 0;
    auto pos = r.output.find("Pages:");
    if (pos == std::string::npos) return 0;
    return std::atoi(r.output.c_str() + pos + 6);
}

}  // namespace corvane::testing
