#include "base/platform.hpp"

#include "base/files.hpp"

#include <cstdlib>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace corvane::base {

namespace fs = std::filesystem;

void use_utf8_console() {
#ifdef _WIN32
    if (GetConsoleOutputCP() != CP_UTF8) SetConsoleOutputCP(CP_UTF8);
#endif
}

#ifdef _WIN32

fs::path executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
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

std::optional<fs::path> env_path(const char* name) {
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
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
    if (drive && path) return *drive / *path;
    return {};
}

std::tm local_time_now() {
    std::time_t now = std::time(nullptr);
    std::tm out{};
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

fs::path executable_path() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe;
}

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
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return fs::path(found->pw_dir);
    }
    return {};
}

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

std::string format_time(const std::tm& time, const char* format) {
    char text[64];
    std::size_t n = std::strftime(text, sizeof text, format, &time);
    return std::string(text, n);
}

}  // namespace corvane::base
