/*
 * Starts a program with its output sent through pipes, gathers what it writes, ends it when the
 * time-out passes and reports the outcome in a ProcessResult. The Windows body waits on the
 * process while reader threads drain the pipes; the POSIX body polls the pipes in one loop and
 * reaps the child afterwards. Both first build the child's environment, dropping inherited
 * variables that the options name and adding those that have a value. Both must also close their
 * own copies of the write ends, because a pipe reports its end only once the last writer is gone.
 */
#include "base/process.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/files.hpp"

#ifdef _WIN32
#include <chrono>
#include <thread>
#include <windows.h>
#include "base/platform.hpp"
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves this declaration to the program. It points to "NAME=value" strings, ended by a null
// pointer.
extern char** environ;
#endif

namespace corvane::base {

namespace fs = std::filesystem;

namespace {

// The quoting of one argument that CommandLineToArgvW undoes: backslashes
// are literal except before a quote, where they are doubled, and the quote
// itself is escaped.
std::string quote_argument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string out = "\"";
    // The loop has no end condition of its own because a run of backslashes can carry i to the end
    // of arg; the test after the inner loop catches that.
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < arg.size() && arg[i] == '\\') {
            ++i;
            ++backslashes;
        }
        if (i == arg.size()) {
            out.append(backslashes * 2, '\\');
            break;
        }
        if (arg[i] == '"') {
            // Doubling keeps the backslashes literal and the extra one escapes the quote: one
            // backslash before a quote gives 2 * 1 + 1 = 3, and none gives 1.
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(backslashes, '\\');
            out += arg[i];
        }
    }
    out += '"';
    return out;
}

}  // namespace

// Compiled on every platform, as it needs nothing from the Windows headers. An empty argv gives an
// empty line.
std::string windows_command_line(const std::vector<std::string>& argv) {
    std::string line;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        if (i > 0) line += ' ';
        line += quote_argument(argv[i]);
    }
    return line;
}

#ifdef _WIN32

namespace {

// Windows treats variable names without regard to case, so an option for "path" has to replace an
// inherited "Path".
bool same_name(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// This process's environment with the options' changes, as the sorted
// block CreateProcessW takes.
std::wstring environment_block(const ProcessOptions& options) {
    std::vector<std::wstring> vars;
    // Names set or removed by the options. Their inherited entries are skipped below, and those
    // with a value are added afterwards, so a removed variable simply does not come back.
    std::vector<std::wstring> changed;
    for (const auto& [name, value] : options.env) changed.push_back(wide_text(name));
    if (LPWCH block = GetEnvironmentStringsW()) {
        // The system's block is a row of null-terminated strings closed by an empty one, which is
        // where *p is zero.
        for (const wchar_t* p = block; *p; p += std::wcslen(p) + 1) {
            std::wstring_view kv(p);
            // Names such as "=C:" (a drive's current folder) start with '='.
            std::size_t eq = kv.find(L'=', 1);
            std::wstring_view name = kv.substr(0, eq);
            if (std::none_of(changed.begin(), changed.end(), [&](const std::wstring& c) { return same_name(c, name); }))
                vars.emplace_back(kv);
        }
        FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : options.env)
        if (value) vars.push_back(wide_text(name) + L"=" + wide_text(*value));
    // Sorted by name alone and without regard to case. Comparing whole entries would let the '='
    // and the value take part in the order. The search starts at 1 for the same reason as above.
    std::sort(vars.begin(), vars.end(), [](const std::wstring& a, const std::wstring& b) {
        std::wstring_view na = std::wstring_view(a).substr(0, a.find(L'=', 1));
        std::wstring_view nb = std::wstring_view(b).substr(0, b.find(L'=', 1));
        return CompareStringOrdinal(na.data(), static_cast<int>(na.size()), nb.data(), static_cast<int>(nb.size()),
                                    TRUE) == CSTR_LESS_THAN;
    });
    std::wstring out;
    for (const auto& v : vars) {
        out += v;
        out += L'\0';
    }
    // Each entry brings its own terminator and the block ends with one more. With no entries at
    // all, this line supplies the first of the two nulls.
    if (vars.empty()) out += L'\0';
    out += L'\0';
    return out;
}

}  // namespace

// Waits for the process itself while separate threads read its output, since an anonymous pipe
// offers no read with a time limit. Failures before the child runs return early with started false
// and the reason in output.
ProcessResult run_process(const fs::path& program, const std::vector<std::string>& args,
                          const ProcessOptions& options) {
    ProcessResult r;
    std::vector<std::string> argv{path_text(program)};
    argv.insert(argv.end(), args.begin(), args.end());
    std::wstring command = wide_text(windows_command_line(argv));
    std::wstring env = environment_block(options);

    // TRUE makes every handle created with this structure inheritable, which the child's ends
    // need.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr, err_read = nullptr, err_write = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
        r.output = "cannot make a pipe (error " + std::to_string(GetLastError()) + ")";
        return r;
    }
    // The reading end stays in this process, so its inherit flag is taken off again.
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    if (options.separate_errors) {
        if (!CreatePipe(&err_read, &err_write, &inherit, 0)) {
            CloseHandle(read_end);
            CloseHandle(write_end);
            r.output = "cannot make a pipe (error " + std::to_string(GetLastError()) + ")";
            return r;
        }
        SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    }
    HANDLE null_in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                 0, nullptr);

    // Only the child's own standard handles are inherited, so that children
    // started at the same time from other threads never hold this pipe open.
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = null_in;
    si.StartupInfo.hStdOutput = write_end;
    si.StartupInfo.hStdError = err_write ? err_write : write_end;
    // The list may hold valid handles only. With NUL open and separate errors it has 3 entries; if
    // NUL could not be opened, err_write moves into slot 1 and the count is 2, leaving the last
    // slot unread.
    HANDLE inherited[3] = {write_end, null_in, err_write};
    DWORD inherited_count = null_in == INVALID_HANDLE_VALUE ? 1 : 2;
    if (err_write) {
        if (inherited_count == 1) inherited[1] = err_write;
        ++inherited_count;
    }
    SIZE_T list_size = 0;
    // This first call has no buffer and is expected to fail; it is made for the size it stores in
    // list_size.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
    std::vector<char> list_buffer(list_size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_buffer.data());
    // The child starts suspended so that it can be put into the job before it runs any code and
    // starts processes of its own.
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW | CREATE_SUSPENDED;
    if (list_size > 0 && InitializeProcThreadAttributeList(list, 1, 0, &list_size)) {
        // The attribute list keeps a pointer to inherited rather than a copy, so that array must
        // live until the list is deleted after the start.
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                      inherited_count * sizeof(HANDLE), nullptr, nullptr)) {
            si.lpAttributeList = list;
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        } else {
            DeleteProcThreadAttributeList(list);
        }
    }

    PROCESS_INFORMATION pi{};
    const wchar_t* dir = options.working_dir.empty() ? nullptr : options.working_dir.c_str();
    // With no application name given, Windows takes the program from the first word of the command
    // line and searches for it. The command is passed through data() because CreateProcessW may
    // write into that buffer.
    BOOL ok = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, env.data(), dir,
                             &si.StartupInfo, &pi);
    // Read at once, before the clean-up calls below can replace the thread's last error.
    DWORD start_error = ok ? 0 : GetLastError();
    // A start the system refuses with an internal error of its own (seen
    // now and then on a loaded machine) is tried again a moment later; any
    // other refusal (a missing program, no access) stands.
    for (int again = 0; !ok && start_error == ERROR_INTERNAL_ERROR && again < 2; ++again) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ok = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, env.data(), dir, &si.StartupInfo,
                            &pi);
        start_error = ok ? 0 : GetLastError();
    }
    if (si.lpAttributeList) DeleteProcThreadAttributeList(list);
    // The child has its own copies by now. If this process kept a write end, ReadFile would wait
    // for more data even after the child was gone.
    CloseHandle(write_end);
    if (err_write) CloseHandle(err_write);
    if (null_in != INVALID_HANDLE_VALUE) CloseHandle(null_in);
    if (!ok) {
        CloseHandle(read_end);
        if (err_read) CloseHandle(err_read);
        r.output = "cannot start " + argv[0] + " (error " + std::to_string(start_error) + ")";
        return r;
    }
    r.started = true;
    // The child and whatever it starts share one job, so that a time-out
    // ends them all and none keeps the pipe open.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        // Closing the last handle to the job then ends whatever is still running in it; the code
        // relies on this after a normal exit too.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        AssignProcessToJobObject(job, pi.hProcess);
    }
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);

    // Reads until the writers are gone or the read fails. Each pipe gets its own thread, so a
    // child that fills one pipe is not stuck while this process waits for it or reads the other.
    auto drain = [](HANDLE from, std::string& into) {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
    };
    std::thread reader(drain, read_end, std::ref(r.output));
    std::thread error_reader;
    if (err_read) error_reader = std::thread(drain, err_read, std::ref(r.errors));
    DWORD wait_ms = options.timeout ? static_cast<DWORD>(options.timeout->count()) : INFINITE;
    if (WaitForSingleObject(pi.hProcess, wait_ms) == WAIT_TIMEOUT) {
        r.timed_out = true;
        if (job) TerminateJobObject(job, 1);
        // Also covers the case where no job could be made. Ending a process is asynchronous, hence
        // the second wait.
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, INFINITE);
    }
    DWORD code = 0;
    // After a time-out the code stays -1 instead of the 1 passed to the terminate calls. Codes
    // above the int range come out negative: 0xC0000005 becomes -1073741819.
    if (!r.timed_out && GetExitCodeProcess(pi.hProcess, &code)) r.exit_code = static_cast<int>(code);
    CloseHandle(pi.hProcess);
    // What the child started and left running goes with the job.
    if (job) CloseHandle(job);
    // Joined after the job is closed, since a process left running could hold a write end and keep
    // the reader waiting. The threads write into r, so they must finish before it is returned.
    reader.join();
    if (error_reader.joinable()) error_reader.join();
    CloseHandle(read_end);
    if (err_read) CloseHandle(err_read);
    return r;
}

#else

// Reads the pipes until every writer has closed them or the time is up, then collects the child's
// status.
ProcessResult run_process(const fs::path& program, const std::vector<std::string>& args,
                          const ProcessOptions& options) {
    ProcessResult r;
    std::vector<std::string> argv_text{path_text(program)};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into argv_text, so they are taken once it is complete; adding a string
    // later could move the others and leave them dangling.
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_text;
    // Names are compared exactly here, case included, unlike on Windows. An entry without '='
    // counts as a name as a whole.
    for (char** e = environ; e && *e; ++e) {
        std::string_view kv(*e);
        std::string_view name = kv.substr(0, kv.find('='));
        if (std::none_of(options.env.begin(), options.env.end(), [&](const auto& c) { return c.first == name; }))
            env_text.emplace_back(kv);
    }
    for (const auto& [name, value] : options.env)
        if (value) env_text.push_back(name + "=" + *value);
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    int err_fds[2] = {-1, -1};
    // O_CLOEXEC keeps these descriptors out of the started program and out of children started by
    // other threads. The copies that dup2 makes as 1 and 2 do not carry the flag, so those stay
    // open in the child.
    if (::pipe2(fds, O_CLOEXEC) != 0 || (options.separate_errors && ::pipe2(err_fds, O_CLOEXEC) != 0)) {
        r.output = std::string("cannot make a pipe: ") + std::strerror(errno);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order they are added, before the program is loaded. A
    // relative program path with a slash in it is therefore resolved from working_dir.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, options.separate_errors ? err_fds[1] : fds[1], 2);
    if (!options.working_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.working_dir.c_str());
    // Its own process group, so that a time-out ends what it started too.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid, which the kill below depends on.
    posix_spawnattr_setpgroup(&attr, 0);

    pid_t pid = -1;
    // "soffice" is looked up on PATH, while "./soffice" or "/usr/bin/soffice" is taken as a path.
    const bool bare = argv_text[0].find('/') == std::string::npos;
    int rc = bare ? ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data())
                  : ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    // As long as this process held a write end, the loop below would not see the end of the pipe.
    if (err_fds[1] >= 0) ::close(err_fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        if (err_fds[0] >= 0) ::close(err_fds[0]);
        // The spawn calls return their error number instead of setting errno, so rc is what gets
        // described.
        r.output = "cannot start " + argv_text[0] + ": " + std::strerror(rc);
        return r;
    }
    r.started = true;

    const auto deadline = options.timeout ? std::chrono::steady_clock::now() + *options.timeout
                                          : std::chrono::steady_clock::time_point::max();
    char buffer[4096];
    pollfd polled[2] = {{fds[0], POLLIN, 0}, {err_fds[0], POLLIN, 0}};
    std::string* into[2] = {&r.output, &r.errors};
    int open_count = err_fds[0] >= 0 ? 2 : 1;
    const nfds_t count = static_cast<nfds_t>(open_count);
    // Both pipes are served in one loop, so the child cannot block on a full one while the other
    // is being read. The loop ends when each pipe has reached its end.
    while (open_count > 0) {
        int wait_ms = -1;
        if (options.timeout) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Clamped because poll takes a negative wait as no limit. If the deadline passed 3 ms
            // ago, the result is 0 and poll returns at once.
            wait_ms = static_cast<int>(std::max<long long>(0, left.count()));
        }
        int ready = ::poll(polled, count, wait_ms);
        // A signal interrupted the wait; going round again works out the remaining time afresh.
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        // Zero can come back only with a time-out set, as a wait of -1 has no limit. The negative
        // pid below addresses the whole process group.
        if (ready == 0) {
            r.timed_out = true;
            ::kill(-pid, SIGKILL);
            break;
        }
        for (nfds_t i = 0; i < count; ++i) {
            // Any event counts, not just POLLIN: a closed pipe may report POLLHUP alone, and the
            // read then returns 0 to mark the end.
            if (polled[i].fd < 0 || polled[i].revents == 0) continue;
            ssize_t n = ::read(polled[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                polled[i].fd = -1;  // poll skips it from now on
                --open_count;
                continue;
            }
            into[i]->append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fds[0]);
    if (err_fds[0] >= 0) ::close(err_fds[0]);
    int status = 0;
    // Collects the status so that no zombie is left behind, and repeats when a signal interrupts
    // the call.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that returns 3 gives 3; one ended by a signal did not exit normally and keeps -1.
    if (!r.timed_out && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    return r;
}

#endif

}  // namespace corvane::base
