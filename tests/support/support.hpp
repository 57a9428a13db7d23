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

struct CommandResult {
    int status = -1;        // exit status, or -1 when it did not exit normally
    std::string output;     // standard output and standard error together
};
// Runs a command line through the shell, capturing its output.
CommandResult run_command(const std::string& command_line);
// Quotes a text for the shell.
std::string shell_quote(const std::string& text);

// Converts a document with LibreOffice headless into `format` (such as
// "pdf") inside `out_dir`; returns the written file, or nullopt with the
// converter's output in `log`. Each call uses its own LibreOffice profile so
// tests may run side by side.
std::optional<std::filesystem::path> soffice_convert(const std::filesystem::path& input, const std::string& format,
                                                     const std::filesystem::path& out_dir, std::string* log = nullptr);
// Number of pages of a PDF (pdfinfo), 0 when unreadable.
int pdf_page_count(const std::filesystem::path& pdf);
// True when LibreOffice is installed.
bool have_soffice();

}  // namespace corvane::testing
