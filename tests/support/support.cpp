#include "support/support.hpp"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace corvane::testing {

namespace {

fs::path env_path(const char* name, const fs::path& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? fs::path(v) : fallback;
}

}  // namespace

fs::path source_dir() { return env_path("CORVANE_SOURCE_DIR", CORVANE_SOURCE_DIR_DEFAULT); }

fs::path bin_dir() { return env_path("CORVANE_BIN_DIR", CORVANE_BIN_DIR_DEFAULT); }

fs::path output_dir(const std::string& sub) {
    fs::path dir = env_path("CORVANE_TEST_OUTPUT", CORVANE_TEST_OUTPUT_DEFAULT);
    if (!sub.empty()) dir /= sub;
    fs::create_directories(dir);
    return dir;
}

TempDir::TempDir(const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        fs::path p = fs::temp_directory_path() /
                     (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                      std::to_string(rd() % 100000));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* v = std::getenv(name_.c_str())) old_ = v;
    if (value) ::setenv(name_.c_str(), value->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

std::string shell_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += "'";
    return out;
}

CommandResult run_command(const std::string& command_line) {
    CommandResult r;
    std::string cmd = command_line + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

bool have_soffice() { return run_command("command -v soffice >/dev/null").status == 0; }

std::optional<fs::path> soffice_convert(const fs::path& input, const std::string& format, const fs::path& out_dir,
                                        std::string* log) {
    fs::create_directories(out_dir);
    TempDir profile("lo-profile");
    std::string cmd = "timeout 180 soffice --headless --norestore --nolockcheck -env:UserInstallation=file://" +
                      profile.path().string() + " --convert-to " + shell_quote(format) + " --outdir " +
                      shell_quote(out_dir.string()) + " " + shell_quote(input.string());
    auto r = run_command(cmd);
    if (log) *log = r.output;
    std::string ext = format.substr(0, format.find(':'));
    fs::path out = out_dir / (input.stem().string() + "." + ext);
    if (r.status != 0 || !fs::exists(out) || fs::file_size(out) == 0) return std::nullopt;
    return out;
}

int pdf_page_count(const fs::path& pdf) {
    auto r = run_command("pdfinfo " + shell_quote(pdf.string()));
    if (r.status != 0) return 0;
    auto pos = r.output.find("Pages:");
    if (pos == std::string::npos) return 0;
    return std::atoi(r.output.c_str() + pos + 6);
}

}  // namespace corvane::testing
