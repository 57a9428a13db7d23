#pragma once
// The few facts about the running process and its user that differ between
// Windows and POSIX systems. Every other module asks these functions instead
// of calling the operating system itself.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace corvane::base {

// The running program's own file, absolute with links resolved
// (/proc/self/exe on Linux, GetModuleFileNameW on Windows).
std::filesystem::path executable_path();

// The folder that holds the running program.
std::filesystem::path executable_dir();

// The current user's home folder: HOME on POSIX systems (the password
// database when HOME is unset or empty), USERPROFILE on Windows (then
// HOMEDRIVE + HOMEPATH). Read afresh on every call.
std::filesystem::path user_home();

// The value of an environment variable as a path, exactly as set (no
// expansion, no conversion to an absolute path); nullopt when the variable
// is unset or empty. Read afresh on every call.
std::optional<std::filesystem::path> env_path(const char* name);

// The value of an environment variable as UTF-8 text, exactly as set (an
// empty value stays empty); nullopt only when the variable is unset.
std::optional<std::string> env_text(const char* name);

// Opens a file or folder with the desktop's default application, as a
// double click would, and returns without waiting for it (ShellExecuteW
// "open" on Windows; xdg-open, detached and without a shell, elsewhere).
// Where no such opener is installed, the file's URI goes to the default web
// browser (x-www-browser). A target that does not exist is refused with
// std::filesystem::filesystem_error.
void open_with_default(const std::filesystem::path& target);
// The file URI of a path made absolute: file:// and the path with "/"
// separators, every byte outside letters, digits, "-._~/:" percent-encoded.
std::string file_uri(const std::filesystem::path& path);
// Hands a URI to the default web browser, detached, without waiting.
void open_in_browser(const std::string& uri);

// Windows start-up preparations of a desktop program, looked up at run time
// so that a missing function is no failure; no-ops elsewhere. The process
// draws at the screen's real pixel size (system DPI awareness)...
void make_dpi_aware();
// ...and shows in the taskbar under an identity of its own.
void set_taskbar_identity(const std::string& identity);

// Sets an environment variable of the process to a path (_wputenv_s on
// Windows, setenv elsewhere). Process-wide: call it on the main thread only,
// before any other thread exists (a setenv racing a getenv is undefined).
void set_env_path(const char* name, const std::filesystem::path& value);

// The local date and time now, broken down (localtime_r / localtime_s).
std::tm local_time_now();
// The UTC date and time now, broken down (gmtime_r / gmtime_s).
std::tm utc_time_now();
// Makes the console show UTF-8 output: on Windows, switches the console's
// output code page to UTF-8 when it is another; elsewhere terminals take
// UTF-8 already and nothing changes. Call on the main thread.
void use_utf8_console();

// strftime of a broken-down time ("%Y%m%d-%H%M%S" and the like; the result
// must fit in 63 bytes).
std::string format_time(const std::tm& time, const char* format);

}  // namespace corvane::base
