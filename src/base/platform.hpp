#pragma once
// The few facts about the running process and its user that differ between
// Windows and POSIX systems. Every other module asks these functions instead
// of calling the operating system itself.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace corvane::base {

// The running program's own file, absolute with links resolved
// (/proc/self/exe on Linux, GetModuleFileNameW on Windows).
std::filesystem::path executable_path();

// The folder that holds the running program.
std::filesystem::path executable_dir();

// The same folder, absolute with links resolved (as found when resolving
// fails): the program folder its resources lie in.
std::filesystem::path program_folder();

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
// std::filesystem::filesystem_error; on Windows a request the shell refuses
// (no application associated with the type, access refused, ...) raises
// as shell_open_answer says.
void open_with_default(const std::filesystem::path& target);
// What the Windows shell's answer to an open request means for the caller:
// ShellExecuteW's result, above 32 when the shell took the request, else the
// reason it refused. A refusal raises std::runtime_error "Cannot open
// <target>: " and the reason ("no application is associated with its
// type.", "access refused.", ...). Portable, so that every answer is tested
// on any system.
void shell_open_answer(std::intptr_t answer, const std::filesystem::path& target);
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

// Sets a variable of this process's environment to UTF-8 text, or removes
// it when `value` is nullopt. Process-wide state: the main thread only,
// before any worker starts.
void set_env(const std::string& name, const std::optional<std::string>& value);

// The program's arguments after its name, as UTF-8 text. On Windows they are
// read from the wide command line, since argv holds them in the ANSI code
// page and loses letters outside it; elsewhere argv is taken as it is.
std::vector<std::string> program_arguments(int argc, char** argv);

// Switches the console to UTF-8 for what the program prints and reads
// (Windows; other systems are UTF-8 already). Call at start-up, on the main
// thread. Returns true when the console's output code page is UTF-8 after
// the call, or when there is no console code page to set.
bool use_utf8_console();

// Creates a new, empty folder under `parent` whose name starts with
// `prefix`, and returns it. Throws std::system_error when it cannot.
std::filesystem::path make_temp_dir(const std::filesystem::path& parent, std::string_view prefix);

// True for the errors that mean "this file or folder may not be written
// now": permission refused, busy, read-only, an immutable entry (errno
// values; an error code is compared by its portable condition). The one
// test of a held file, for write_refused and the document writers' saves.
bool is_lock_error(int errno_value);
bool is_lock_error(const std::error_code& code);

// True when an existing file may not be written now: no write permission on
// POSIX systems, or another program holding it open without sharing write
// access (Word's lock on an open document) on Windows. A missing file is not
// refused.
bool write_refused(const std::filesystem::path& path);

// True when users other than the file's owner may read it: a group or
// other read bit on POSIX systems (a missing file: false). On Windows the
// user profile's access list keeps a file to its owner, so a file there
// counts as the owner's alone.
bool readable_by_others(const std::filesystem::path& path);

// The local date and time now, broken down (localtime_r / localtime_s).
std::tm local_time_now();
// The UTC date and time now, broken down (gmtime_r / gmtime_s).
std::tm utc_time_now();

// Hands the memory the heap holds free back to the system (glibc's
// malloc_trim), so that a step that follows the release of a large working
// set starts from the memory still in use. Nothing where the C library
// offers no such call.
void release_free_memory();

// Runs `work` on a thread of its own that nobody waits for; the thread owns
// `work` and everything it holds, and ends when it returns (an exception
// escaping `work` ends the program, as from any thread). On Windows the
// thread is the system's own: the mingw thread library's detach can hand a
// detached thread's start to a thread created after it, which then never
// runs its own work. Throws std::system_error when no thread can be made.
void start_detached(std::function<void()> work);

// The text under which a C library that opens files by a char* path finds
// an existing file or folder: on POSIX systems its UTF-8 name as it is; on
// Windows, where such libraries (fontconfig) read the ANSI code page, the
// name itself when it is plain ASCII, else its short 8.3 form when the
// volume keeps short names and that form is plain ASCII. nullopt when there
// is no such text (missing, or a Windows volume without short names).
std::optional<std::string> narrow_path(const std::filesystem::path& path);

// For tests of what stands in where a folder has no narrow name: while on,
// narrow_path answers nullopt for every path that is not plain ASCII, on
// every system, as on a Windows volume that keeps no short names. Switched
// on the main thread while no other thread runs.
void pretend_no_short_names(bool on);

// strftime of a broken-down time ("%Y%m%d-%H%M%S" and the like; the result
// must fit in 63 bytes).
std::string format_time(const std::tm& time, const char* format);

#ifdef _WIN32
// UTF-8 to UTF-16 and back, for the wide Win32 calls (invalid input is
// replaced, never an error).
std::wstring wide_text(std::string_view utf8);
std::string utf8_text(std::wstring_view wide);
#endif

}  // namespace corvane::base
