/*
 * Answers what the programs ask of the operating system: where they run, whose home it is, the
 * environment, opening files, write locks and detached work. One preprocessor branch holds the
 * Windows versions and the other the POSIX ones; the portable helpers around them serve both.
 * Opening a target ends in ShellExecuteW, whose result shell_open_answer() turns into an
 * exception, or in spawn_detached(), which runs the opener as a separate process.
 * executable_path() feeds executable_dir(), which feeds program_folder(). The state shared between
 * calls is the process environment, the counter in make_temp_dir() and the flag that narrow_path()
 * reads.
 */
#include "base/platform.hpp"

#include "base/files.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <exception>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#include <shellapi.h>
#else
#include <pwd.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>
#endif

namespace corvane::base {

namespace fs = std::filesystem;

void shell_open_answer(std::intptr_t answer, const fs::path& target) {
    // The limit is exclusive: 32 itself is still a refusal and has its own row in the table below.
    if (answer > 32) return;
    // The shell's refusals (SE_ERR_* of shellapi.h, which reuses the
    // ERROR_* numbers of winerror.h for the first few).
    struct Reason {
        std::intptr_t code;
        const char* text;
    };
    static constexpr Reason REASONS[] = {
        {0, "the system is out of memory or resources."},
        {2, "no such file or folder."},                            // SE_ERR_FNF
        {3, "no such file or folder."},                            // SE_ERR_PNF
        {5, "access refused."},                                    // SE_ERR_ACCESSDENIED
        {8, "the system is out of memory."},                       // SE_ERR_OOM
        {11, "it is not a program Windows can run."},              // ERROR_BAD_FORMAT
        {26, "another program holds it."},                         // SE_ERR_SHARE
        {27, "no application is associated with its type."},      // SE_ERR_ASSOCINCOMPLETE
        {28, "its application did not answer in time."},          // SE_ERR_DDETIMEOUT
        {29, "its application refused the request."},             // SE_ERR_DDEFAIL
        {30, "its application is busy."},                         // SE_ERR_DDEBUSY
        {31, "no application is associated with its type."},      // SE_ERR_NOASSOC
        {32, "a library its application needs is missing."},      // SE_ERR_DLLNOTFOUND
    };
    // Stands for codes the table does not list: an answer of 4 ends as "Cannot open <target>: the
    // shell refused it (code 4)."
    std::string reason = "the shell refused it (code " + std::to_string(answer) + ").";
    for (const Reason& r : REASONS)
        if (r.code == answer) reason = r.text;
    throw std::runtime_error("Cannot open " + path_text(target) + ": " + reason);
}

#ifdef _WIN32

std::wstring wide_text(std::string_view utf8) {
    // The conversion call treats a length of zero as an error, so empty text is answered before
    // it.
    if (utf8.empty()) return {};
    // A first call without a buffer only measures, the second one fills. The byte count is passed
    // explicitly, so n counts no terminator and the string gets exactly its own length: the two
    // bytes of "é" become one wide character.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// Measures and then fills, as wide_text() does in the other direction. A character outside the
// basic plane takes two wide units here and four bytes in the result.
std::string utf8_text(std::wstring_view wide) {
    if (wide.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

void set_env(const std::string& name, const std::optional<std::string>& value) {
    // An empty value removes a variable on Windows, as an absent one does.
    _wputenv_s(wide_text(name).c_str(), value ? wide_text(*value).c_str() : L"");
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    int n = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
    // If Windows cannot split the command line, argv serves instead. With an argc of 0 nothing is
    // skipped, so the range is empty instead of running backwards.
    if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> out;
    for (int i = 1; i < n; ++i) out.push_back(utf8_text(wide[i]));
    // The array and its strings are one block, freed once, after every argument has been copied
    // into `out`.
    LocalFree(wide);
    return out;
}

bool use_utf8_console() {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    // The result is judged by reading the code page back, not by what the two setters returned.
    UINT cp = GetConsoleOutputCP();
    // No console at all (a program started without one) has no code page.
    return cp == CP_UTF8 || cp == 0;
}

bool write_refused(const fs::path& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    // The attribute settles a read-only file without opening it.
    if (attributes & FILE_ATTRIBUTE_READONLY) return true;
    // Word keeps an open document with write sharing denied: opening it for
    // writing (without changing it) is refused exactly then.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only sharing, locking and access errors count as refused. Another failure, such as the file
    // vanishing after the attribute check, answers false; OPEN_EXISTING makes sure the probe never
    // creates the file.
    if (h == INVALID_HANDLE_VALUE) {
        DWORD err = GetLastError();
        return err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION || err == ERROR_ACCESS_DENIED;
    }
    CloseHandle(h);
    return false;
}

fs::path executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A path that does not fit is cut and reported with the full buffer size, so only a
        // smaller n proves it complete. Otherwise the buffer doubles, from 260 to 520 to 1040
        // characters, and the call is repeated.
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::path(buffer), ec);
    return ec ? fs::path(buffer) : resolved;
}

bool readable_by_others(const fs::path&) { return false; }

void set_env_path(const char* name, const fs::path& value) {
    // Widens the name char by char, which is correct for ASCII names only; the value is already a
    // path and needs no such step.
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    _wputenv_s(wide.c_str(), value.wstring().c_str());
}

std::optional<fs::path> env_path(const char* name) {
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
    // An empty value counts as unset, which lets user_home() move on to its next source.
    if (value == nullptr || *value == L'\0') return std::nullopt;
    return fs::path(value);
}

std::optional<std::string> env_text(const char* name) {
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
    if (value == nullptr) return std::nullopt;
    return path_text(fs::path(value));
}

fs::path user_home() {
    if (auto profile = env_path("USERPROFILE")) return *profile;
    auto drive = env_path("HOMEDRIVE");
    auto path = env_path("HOMEPATH");
    // HOMEPATH begins with a separator but has no drive, so joining keeps the drive: "C:" and
    // "\Users\awa" give "C:\Users\awa". Both variables are needed; with either absent the result
    // is an empty path.
    if (drive && path) return *drive / *path;
    return {};
}

void make_dpi_aware() {
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
        using Fn = HRESULT(WINAPI*)(int);
        // The 1 asks for system DPI awareness. The result is ignored, so start-up goes on even if
        // the request is turned down.
        if (auto fn = reinterpret_cast<Fn>(GetProcAddress(shcore, "SetProcessDpiAwareness"))) fn(1);
    }
}

void set_taskbar_identity(const std::string& identity) {
    if (HMODULE shell = LoadLibraryW(L"shell32.dll")) {
        using Fn = HRESULT(WINAPI*)(PCWSTR);
        if (auto fn = reinterpret_cast<Fn>(GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID")))
            fn(path_from(identity).c_str());
    }
}

void open_with_default(const fs::path& target) {
    if (!fs::exists(target))
        throw fs::filesystem_error("cannot open", target, std::make_error_code(std::errc::no_such_file_or_directory));
    const HINSTANCE answer = ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // The HINSTANCE is no real handle, only a number to compare, hence the cast to an integer.
    shell_open_answer(reinterpret_cast<std::intptr_t>(answer), target);
}

void open_in_browser(const std::string& uri) {
    const fs::path wide = path_from(uri);
    ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::tm local_time_now() {
    std::time_t now = std::time(nullptr);
    std::tm out{};
    // The Microsoft function takes the result first and the time second, the reverse of
    // localtime_r.
    localtime_s(&out, &now);
    return out;
}

std::tm utc_time_now() {
    std::time_t now = std::time(nullptr);
    std::tm out{};
    gmtime_s(&out, &now);
    return out;
}

#else

void set_env(const std::string& name, const std::optional<std::string>& value) {
    // The 1 makes setenv replace a value already set. An empty value here leaves the variable set
    // but empty, whereas on Windows it removes it.
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool use_utf8_console() { return true; }

bool write_refused(const fs::path& path) {
    struct stat st {};
    // A file that cannot be looked up is not refused, so this check comes before access(), which
    // would fail for a missing file too.
    if (::stat(path.c_str(), &st) != 0) return false;
    if (::access(path.c_str(), W_OK) == 0) return false;
    // errno still holds the reason from access(); a call placed in between could overwrite it.
    return is_lock_error(errno);
}

fs::path executable_path() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe;
}

bool readable_by_others(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // Either bit is enough: mode 0640 answers true through the group bit, 0600 answers false.
    return (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

void set_env_path(const char* name, const fs::path& value) { ::setenv(name, value.c_str(), 1); }

std::optional<fs::path> env_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return fs::path(value);
}

std::optional<std::string> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

fs::path user_home() {
    if (auto home = env_path("HOME")) return *home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system names no limit; 16384 bytes are used then.
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    // A return of 0 alone does not mean success: a user without an entry also gives 0, with
    // `found` left null. The strings of the entry lie in `buffer`, so pw_dir is copied into a path
    // before the buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return fs::path(found->pw_dir);
    }
    return {};
}

namespace {

// Starts the first program of `candidates` that exists with `argument`, as
// a grandchild, so that nothing waits for it and no zombie stays behind.
void spawn_detached(const std::vector<std::vector<std::string>>& candidates) {
    const pid_t child = fork();
    if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        // The middle process exits right after this second fork, so the grandchild is adopted by
        // the system and the caller never has to reap it.
        if (fork() == 0) {
            // A session of its own detaches the opener from the caller's terminal.
            setsid();
            for (const auto& argv : candidates) {
                std::vector<char*> raw;
                for (const auto& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
                raw.push_back(nullptr);
                // execvp returns only when it fails, so reaching the next turn of the loop means
                // this candidate could not be started.
                execvp(raw[0], raw.data());
            }
            // _exit skips the exit handlers and buffered output copied from the parent, which
            // would otherwise run or be written a second time.
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    // Waits only for the short-lived middle process, not for the opener. The status is not
    // examined, so a grandchild that found no program to run goes unreported.
    waitpid(child, &status, 0);
}

}  // namespace

void make_dpi_aware() {}
void set_taskbar_identity(const std::string&) {}

void open_with_default(const fs::path& target) {
    if (!fs::exists(target))
        throw fs::filesystem_error("cannot open", target, std::make_error_code(std::errc::no_such_file_or_directory));
    // xdg-open receives the path itself, the browser a URI. open_in_browser() tries the same two
    // programs in the reverse order.
    spawn_detached({{"xdg-open", path_text(target)}, {"x-www-browser", file_uri(target)}});
}

void open_in_browser(const std::string& uri) { spawn_detached({{"x-www-browser", uri}, {"xdg-open", uri}}); }

std::tm local_time_now() {
    std::time_t now = std::time(nullptr);
    std::tm out{};
    localtime_r(&now, &out);
    return out;
}

std::tm utc_time_now() {
    std::time_t now = std::time(nullptr);
    std::tm out{};
    gmtime_r(&now, &out);
    return out;
}

#endif

fs::path executable_dir() { return executable_path().parent_path(); }

fs::path program_folder() {
    fs::path dir = executable_dir();
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(dir, ec);
    return ec ? dir : resolved;
}

namespace {
bool plain_ascii(std::string_view text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::atomic<bool> no_short_names{false};
}  // namespace

void pretend_no_short_names(bool on) { no_short_names = on; }

std::optional<std::string> narrow_path(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    const std::string text = path_text(path);
    if (plain_ascii(text)) return text;
    // Checked after the ASCII test, so plain names still get their answer while the flag is on.
    if (no_short_names) return std::nullopt;
#ifdef _WIN32
    const std::wstring wide = path.wstring();
    // The measuring call counts the terminator, the filling call does not. A result that is not
    // below the buffer size therefore means the path changed between the two calls.
    DWORD n = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (n == 0) return std::nullopt;
    std::wstring buffer(n, L'\0');
    n = GetShortPathNameW(wide.c_str(), buffer.data(), n);
    if (n == 0 || n >= buffer.size()) return std::nullopt;
    buffer.resize(n);
    const std::string short_text = utf8_text(buffer);
    // Where no short name exists the call can hand back the long one, so the result has to pass
    // the ASCII test again.
    if (!plain_ascii(short_text)) return std::nullopt;
    return short_text;
#else
    return text;
#endif
}

#ifdef _WIN32
namespace {
unsigned __stdcall run_detached(void* arg) {
    // Takes over the pointer that start_detached() gave up, so the work is destroyed on this
    // thread when the function returns.
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(arg));
    try {
        (*work)();
    } catch (...) {
        std::terminate();
    }
    return 0;
}
}  // namespace

void start_detached(std::function<void()> work) {
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    const uintptr_t handle = _beginthreadex(nullptr, 0, run_detached, owned.get(), 0, nullptr);
    if (handle == 0) throw std::system_error(errno, std::generic_category(), "cannot start a thread");
    // Ownership passes only once the thread exists; on failure the throw above still frees the
    // work. The thread may already have finished and deleted it by now, which does no harm, as
    // release() forgets the pointer without touching what it points to.
    owned.release();
    // Closing the handle does not stop the thread; it only gives up the means to wait for it.
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}
#else
void start_detached(std::function<void()> work) { std::thread(std::move(work)).detach(); }
#endif

void release_free_memory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

fs::path make_temp_dir(const fs::path& parent, std::string_view prefix) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Building the name as char8_t makes the path read the prefix as UTF-8 instead of the ANSI
        // code page on Windows.
        std::u8string name(prefix.begin(), prefix.end());
        // The prefix "run" could give "run-48213-0". The counter keeps names apart within the
        // process, the random number between processes.
        std::string tail = "-" + std::to_string(rd() % 1000000) + "-" + std::to_string(counter++);
        name.append(tail.begin(), tail.end());
        fs::path dir = parent / name;
        // For a folder that already exists this returns false without an error, and the loop tries
        // another name. A real error, such as a missing parent, throws below at once.
        if (fs::create_directory(dir, ec)) {
            fs::permissions(dir, fs::perms::owner_all, ec);  // as mkdtemp leaves it
            return dir;
        }
        if (ec) throw std::system_error(ec, "cannot create a folder in " + path_text(parent));
    }
    throw std::system_error(EEXIST, std::generic_category(), "no free temporary folder name");
}

std::string format_time(const std::tm& time, const char* format) {
    char text[64];
    // strftime returns 0 when the text and its terminator exceed the 64 bytes, and the result is
    // then an empty string.
    std::size_t n = std::strftime(text, sizeof text, format, &time);
    return std::string(text, n);
}

std::string file_uri(const fs::path& path) {
    std::string text = path_text(fs::absolute(path));
    std::replace(text.begin(), text.end(), '\\', '/');
    std::string out = "file://";
    if (!text.starts_with("/")) out += "/";  // file:///C:/...
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == ':') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool is_lock_error(int errno_value) {
    return errno_value == EACCES || errno_value == EPERM || errno_value == EBUSY || errno_value == ETXTBSY ||
           errno_value == EROFS;
}

bool is_lock_error(const std::error_code& code) {
    // Maps a system's own code to its portable equivalent, so Windows' access-denied code compares
    // as EACCES. A code without an equivalent keeps its own category and is rejected, since its
    // number is no errno value.
    const std::error_condition condition = code.default_error_condition();
    return condition.category() == std::generic_category() && is_lock_error(condition.value());
}

}  // namespace corvane::base
