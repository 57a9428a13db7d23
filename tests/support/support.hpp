#pragma once
// Helpers shared by the test programs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane::testing {

// build/test-output/<sub>, created; documents written by tests stay there
// so they can be opened afterwards.
std::filesystem::path output_dir(const std::string& sub = "");
// build/test-output/<sub>/<the running test's name>, created. ctest runs the
// tests of one program side by side, each in a process of its own: a test
// that writes a document of a fixed name writes its own copy there, so that
// no other test rewrites it while it reads. Outside a test, output_dir(sub).
std::filesystem::path own_output_dir(const std::string& sub);
// The source tree's root folder.
std::filesystem::path source_dir();
// The build's bin/ folder (programs and the resource tree bin/corvane).
std::filesystem::path bin_dir();
// A fresh, empty temporary folder removed when the object goes away.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "corvane-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the object's life, restoring the old
// value (or its absence) afterwards. An empty optional unsets it.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The user's home folder for the object's life: HOME and USERPROFILE (which
// Windows reads) both.
class ScopedHome {
public:
    explicit ScopedHome(const std::filesystem::path& home);

private:
    ScopedEnv home_;
    ScopedEnv profile_;
};

struct CommandResult {
    int status = -1;        // exit status, or -1 when it did not exit normally
    std::string output;     // standard output and standard error together
    std::string errors;     // standard error, when kept apart (run_program's keep_errors_apart)
};
// A program of the build (bin/<name>, with ".exe" on Windows).
std::filesystem::path program_path(const std::string& name);
// The file name of a program on this system ("corvane-import.exe" on Windows).
std::string program_file_name(const std::string& name);
// Puts a program of the build at `to` for a test that runs it from another
// folder: a hard link where the file system allows one, else a copy (a
// sanitized program is 50 to 200 MB, and a suite's cases run side by side).
void place_program(const std::filesystem::path& from, const std::filesystem::path& to);
// A program's printed text with Windows' CR LF line ends read as LF.
std::string unix_lines(std::string text);
// Runs a program without a shell, with these arguments and environment
// changes (nullopt removes a variable), capturing its output (line ends
// as LF).
CommandResult run_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::optional<std::string>>>& env = {},
                          bool keep_errors_apart = false, const std::filesystem::path& working_dir = {});
// The blank-separated words of a text, for argument lists written as one
// line in a table of cases ("Dunor 202606 --lang fr"); no quoting.
std::vector<std::string> words(const std::string& text);
// The user's home for a child: HOME and USERPROFILE both set to `home`, so
// the same test runs on POSIX systems and on Windows.
std::vector<std::pair<std::string, std::optional<std::string>>> home_env(const std::filesystem::path& home);
// True when the tests run on Debian itself: the native tools the document
// checks use (LibreOffice, pdftotext, python3-docx, openpyxl, chattr) are
// there only then, and the Windows build's documents are checked by the
// native suite afterwards.
bool native_tools();
// Skips a test that drives the native document tools when it runs under
// Windows: the documents the Windows build writes are checked by the
// native suite afterwards.
#define CORVANE_NATIVE_TOOLS_ONLY()                       \
    if (!::corvane::testing::native_tools()) GTEST_SKIP() \
        << "needs the native document tools; the Windows build's documents are checked natively afterwards"

// Skips a test on the whole region's sample home under Windows: that home
// is large, and its import under wine alone takes six minutes or more of
// the Windows stage; the native suite tests it, and the Windows build runs
// the same code on the Dunor home.
#define CORVANE_WHOLE_REGION_NATIVE_ONLY()                \
    if (!::corvane::testing::native_tools()) GTEST_SKIP() \
        << "the whole region's sample home is tested by the native build only"

// Skips under Windows a test that builds one report over and over, a cell
// changed each time, to compare each build with the unchanged one: it runs
// no code of its own the Windows build's other tests do not run, and under
// wine its hundreds of builds would take minutes of the Windows stage.
#define CORVANE_MANY_BUILDS_NATIVE_ONLY()                 \
    if (!::corvane::testing::native_tools()) GTEST_SKIP() \
        << "the changed-cell comparisons run in the native build only"

// Runs a command line of the native tools through the shell, capturing its
// output. Under Windows there is no such shell: status -1, and a test
// checks native_tools() first and skips.
CommandResult run_command(const std::string& command_line);
// Quotes a text for the shell.
std::string shell_quote(const std::string& text);
// Runs a Python script with the system python3 (python-docx, openpyxl) on
// the given arguments; its output, standard error included.
std::string run_python(const std::string& script, const std::vector<std::filesystem::path>& args);

// Converts a document with LibreOffice headless into `format` (such as
// "pdf") inside `out_dir`; returns the written file, or nullopt with the
// converter's output in `log`. Each call uses its own LibreOffice profile so
// tests may run side by side.
std::optional<std::filesystem::path> soffice_convert(const std::filesystem::path& input, const std::string& format,
                                                     const std::filesystem::path& out_dir, std::string* log = nullptr);
// The same for several files, in one LibreOffice process (its start paid
// once), or a long batch in a few side by side; the written files in the
// order of `inputs`. The inputs' stems must differ.
std::vector<std::optional<std::filesystem::path>> soffice_convert_all(const std::vector<std::filesystem::path>& inputs,
                                                                      const std::string& format,
                                                                      const std::filesystem::path& out_dir,
                                                                      std::string* log = nullptr);
// Number of pages of a PDF (pdfinfo), 0 when unreadable.
int pdf_page_count(const std::filesystem::path& pdf);
// True when LibreOffice is installed.
bool have_soffice();

}  // namespace corvane::testing
