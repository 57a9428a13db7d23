#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/temporaries.hpp"

#include "base/unicode.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <system_error>
#include <thread>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace corvane::base {

namespace fs = std::filesystem;

namespace {

// The few calls of the atomic write, on each system.
#ifdef _WIN32
int open_new(const fs::path& p) {
    return ::_wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
long write_some(int fd, const char* p, std::size_t n) {
    return ::_write(fd, p, static_cast<unsigned>(n < (1u << 30) ? n : (1u << 30)));
}
int flush_and_close(int fd) {
    if (::_commit(fd) != 0) {
        int err = errno;
        ::_close(fd);
        errno = err;
        return -1;
    }
    return ::_close(fd);
}
// Windows writes back as it goes.
void start_writeback(int, std::uint64_t, std::uint64_t) {}
constexpr bool FLUSH_BEHIND = false;
int close_checked(int fd) { return ::_close(fd); }
void close_quietly(int fd) { ::_close(fd); }
void remove_quietly(const fs::path& p) { ::_wunlink(p.c_str()); }
// The writer's open handle shares no deletion: while it writes, its
// temporary cannot be removed, and once it is gone it can.
bool hold_temporary(int) { return true; }
// The rename needs the handle closed, so no hold outlives it: within this
// process the writes under way are known (under_way below).
int keep_hold(int) { return -1; }
void let_go(int) {}
bool remove_if_abandoned(const fs::path& p) { return ::_wunlink(p.c_str()) == 0; }
// MoveFileExW replaces the target in one step; its refusals (a document
// open in Word, a read-only file) come back as EACCES, as rename(2) gives them.
std::error_code replace_file(const fs::path& from, const fs::path& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return std::make_error_code(std::errc::permission_denied);
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return std::make_error_code(std::errc::no_such_file_or_directory);
        case ERROR_DISK_FULL: return std::make_error_code(std::errc::no_space_on_device);
        default: return std::make_error_code(std::errc::io_error);
    }
}
#else
int open_new(const fs::path& p) { return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644); }
long write_some(int fd, const char* p, std::size_t n) { return static_cast<long>(::write(fd, p, n)); }
int flush_and_close(int fd) {
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    return ::close(fd);
}
// Sends bytes written to the disk without waiting for them, so that a large
// file is mostly there by the time the closing fsync waits for it (Linux
// would otherwise hold a gigabyte in memory until then).
void start_writeback(int fd, std::uint64_t offset, std::uint64_t n) {
#ifdef __linux__
    ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
#else
    (void)fd, (void)offset, (void)n;
#endif
}
// A large file is also flushed in steps as it is written (FlushBehind).
#ifdef __linux__
constexpr bool FLUSH_BEHIND = true;
#else
constexpr bool FLUSH_BEHIND = false;
#endif
int close_checked(int fd) { return ::close(fd); }
void close_quietly(int fd) { ::close(fd); }
void remove_quietly(const fs::path& p) { ::unlink(p.c_str()); }
// The writer holds a lock on its temporary while it writes; the system lets
// go of it when the writer ends, however it ends (kill -9 included). False
// when a clearing of abandoned temporaries took the new file before this
// hold (it holds it, or has removed it already): the writer then makes
// another. A system that cannot lock at all leaves the file unheld.
bool hold_temporary(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
    struct stat st {};
    return ::fstat(fd, &st) != 0 || st.st_nlink > 0;
}
// The hold outlives the descriptor written through: a copy of it keeps the
// lock (a lock belongs to the open file, not to one descriptor) until the
// temporary has been renamed into place or removed, so that no clearing
// takes it between its closing flush and the rename. -1 when no copy can be
// made: the closing then ends the hold, as it did.
int keep_hold(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }
void let_go(int hold) {
    if (hold >= 0) ::close(hold);
}
bool remove_if_abandoned(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) removed = ::unlink(p.c_str()) == 0;
    ::close(fd);
    return removed;
}
std::error_code replace_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return ec;
}
#endif

// A flush of what a file holds so far, on a thread of its own beside the
// writing, so that the closing flush waits only for what was written after
// it. Its failure must be raised: the system reports a write error to one
// flush only, and the closing one would then succeed.
class FlushBehind {
public:
    explicit FlushBehind(int fd) : fd_(fd) {}
    ~FlushBehind() { wait(); }
    FlushBehind(const FlushBehind&) = delete;
    FlushBehind& operator=(const FlushBehind&) = delete;
    void start() {
#ifdef __linux__
        thread_ = std::thread([this] {
            if (::fdatasync(fd_) != 0) error_ = errno;
        });
#endif
    }
    // The error of the flushes so far, 0 when none failed.
    int wait() {
        if (thread_.joinable()) thread_.join();
        return error_;
    }

private:
    int fd_;
    std::thread thread_;
    int error_ = 0;
};

// The temporaries this process's writes have made and not yet renamed into
// place or removed, by file name (each holds its write's random number). A
// clearing leaves them whatever hold the system gives: the reports of one
// run are written side by side, each clearing the folder first, and the
// system's hold ends at the closing on Windows, before the rename.
std::mutex& under_way_lock() {
    static std::mutex lock;
    return lock;
}
std::multiset<std::string, std::less<>>& under_way_names() {
    static std::multiset<std::string, std::less<>> names;
    return names;
}
void mark_under_way(const fs::path& tmp) {
    const std::lock_guard<std::mutex> held(under_way_lock());
    under_way_names().insert(path_text(tmp.filename()));
}
void mark_done(const fs::path& tmp) {
    const std::lock_guard<std::mutex> held(under_way_lock());
    auto& names = under_way_names();
    if (const auto it = names.find(path_text(tmp.filename())); it != names.end()) names.erase(it);
}
bool under_way(std::string_view name) {
    const std::lock_guard<std::mutex> held(under_way_lock());
    return under_way_names().count(name) > 0;
}

}  // namespace

namespace detail {
std::uint64_t flush_behind_step = 256u << 20;
}

std::string read_file(const fs::path& path) {
    std::error_code dir_ec;
    if (fs::is_directory(path, dir_ec)) throw std::system_error(EISDIR, std::generic_category(), path_text(path));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), path_text(path));
    std::string data;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    if (size > 0) {
        data.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(data.data(), size);
    }
    if (in.bad()) throw std::system_error(EIO, std::generic_category(), path_text(path));
    return data;
}

namespace {
// The temporary left unrenamed for a later commit: its path, and the hold
// on it (-1 for none) that its write under way keeps till then.
struct Staged {
    fs::path temporary;
    int hold = -1;
};
// With `staged`, the temporary is left unrenamed and there.
void write_through_temporary(const fs::path& path, const std::function<void(const ByteSink&)>& produce, bool flush,
                             Staged* staged = nullptr);
}  // namespace

StagedFile::StagedFile(const fs::path& path, std::string_view bytes) : path_(path) {
    Staged staged;
    write_through_temporary(path, [&](const ByteSink& sink) { sink(bytes); }, true, &staged);
    temporary_ = staged.temporary;
    hold_ = staged.hold;
}

StagedFile::~StagedFile() {
    if (!temporary_.empty()) {
        remove_quietly(temporary_);
        mark_done(temporary_);
    }
    let_go(hold_);
}

void StagedFile::keep_time_and_permissions_of(const fs::path& from) {
    if (temporary_.empty()) return;
    fs::last_write_time(temporary_, fs::last_write_time(from));
    fs::permissions(temporary_, fs::status(from).permissions(), fs::perm_options::replace);
}

void StagedFile::commit() {
    if (temporary_.empty()) return;
    const std::error_code ec = replace_file(temporary_, path_);
    if (ec) remove_quietly(temporary_);
    mark_done(temporary_);
    temporary_.clear();
    let_go(hold_);
    hold_ = -1;
    if (ec) throw std::system_error(ec, path_text(path_));
}

void write_file_atomic(const fs::path& path, std::string_view bytes) {
    write_through_temporary(path, [&](const ByteSink& sink) { sink(bytes); }, true);
}

void write_file_atomic(const fs::path& path, const std::function<void(const ByteSink&)>& produce) {
    write_through_temporary(path, produce, true);
}

void write_file_replacing(const fs::path& path, std::string_view bytes) {
    write_through_temporary(path, [&](const ByteSink& sink) { sink(bytes); }, false);
}

namespace {
// The target a file name is one of write_through_temporary's temporaries
// of: ".<target>.<digits>.tmp"; none for any other name.
std::optional<std::string_view> temporary_target(std::string_view name) {
    constexpr std::string_view tail = ".tmp";
    if (name.size() < 1 + 1 + 2 + tail.size() || name[0] != '.' || !name.ends_with(tail)) return std::nullopt;
    name.remove_prefix(1);
    name.remove_suffix(tail.size());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    const std::string_view digits = name.substr(dot + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    return name.substr(0, dot);
}

// Removes the temporaries of `dir` whose target `wanted` takes.
std::vector<fs::path> remove_abandoned(const fs::path& dir, const std::function<bool(std::string_view)>& wanted,
                                       std::chrono::seconds younger_kept) {
    std::vector<fs::path> removed;
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        const std::string name = path_text(entry.filename());
        const auto target = temporary_target(name);
        if (!target || !wanted(*target) || under_way(name)) continue;
        std::error_code entry_ec;
        if (!fs::is_regular_file(fs::symlink_status(entry, entry_ec))) continue;
        // A temporary made a moment ago may be one whose writer has yet to
        // take its lock.
        const auto modified = fs::last_write_time(entry, entry_ec);
        if (entry_ec || modified + younger_kept > now) continue;
        if (remove_if_abandoned(entry)) removed.push_back(entry);
    }
    return removed;
}
}  // namespace

std::vector<fs::path> remove_abandoned_temporaries(const fs::path& path, std::chrono::seconds younger_kept) {
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    const std::string target = path_text(path.filename());
    return remove_abandoned(dir, [&target](std::string_view t) { return t == target; }, younger_kept);
}

std::vector<fs::path> remove_abandoned_temporaries_in(const fs::path& folder, std::chrono::seconds younger_kept) {
    return remove_abandoned(folder.empty() ? fs::path(".") : folder, [](std::string_view) { return true; },
                            younger_kept);
}

namespace {
void write_through_temporary(const fs::path& path, const std::function<void(const ByteSink&)>& produce, bool flush,
                             Staged* staged) {
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    std::random_device rd;
    fs::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        std::string name = ".";
        name.append(path_text(path.filename())).append(".").append(std::to_string(rd())).append(".tmp");
        tmp = dir / path_from(name);
        // Known as under way before it exists, so that no clearing of this
        // process ever finds it unheld.
        mark_under_way(tmp);
        fd = open_new(tmp);
        if (fd < 0) {
            const int err = errno;
            mark_done(tmp);
            errno = err;
            if (err != EEXIST) break;
            continue;
        }
        if (hold_temporary(fd)) break;
        // Taken for abandoned by another process's clearing that found it
        // before the hold.
        mark_done(tmp);
        close_quietly(fd);
        fd = -1;
        errno = EEXIST;
    }
    if (fd < 0) throw std::system_error(errno, std::generic_category(), path_text(path));
    // The temporary is this write's until it is renamed into place, or
    // removed, or handed to its commit.
    struct UnderWay {
        const fs::path& tmp;
        bool handed_on = false;
        ~UnderWay() {
            if (!handed_on) mark_done(tmp);
        }
    } this_write{tmp};
    // What is written and what of it is on its way to the disk.
    std::uint64_t written = 0, sent = 0, flushed = 0;
    constexpr std::uint64_t WRITEBACK_STEP = 16u << 20;
    FlushBehind behind(fd);
    const ByteSink sink = [&](std::string_view bytes) {
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (left > 0) {
            long n = write_some(fd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                throw std::system_error(errno, std::generic_category(), path_text(path));
            }
            p += n;
            left -= static_cast<std::size_t>(n);
            written += static_cast<std::uint64_t>(n);
        }
        if (flush && written - sent >= WRITEBACK_STEP) {
            start_writeback(fd, sent, written - sent);
            sent = written;
        }
        if (flush && FLUSH_BEHIND && written - flushed >= detail::flush_behind_step) {
            if (int err = behind.wait()) throw std::system_error(err, std::generic_category(), path_text(path));
            behind.start();
            flushed = written;
        }
    };
    try {
        produce(sink);
        if (int err = behind.wait()) throw std::system_error(err, std::generic_category(), path_text(path));
    } catch (...) {
        behind.wait();
        close_quietly(fd);
        remove_quietly(tmp);
        throw;
    }
    const int hold = keep_hold(fd);
    if ((flush ? flush_and_close(fd) : close_checked(fd)) != 0) {
        int err = errno;
        remove_quietly(tmp);
        let_go(hold);
        throw std::system_error(err, std::generic_category(), path_text(path));
    }
    if (staged) {
        staged->temporary = tmp;
        staged->hold = hold;
        this_write.handed_on = true;
        return;
    }
    const std::error_code ec = replace_file(tmp, path);
    if (ec) remove_quietly(tmp);
    let_go(hold);
    if (ec) throw std::system_error(ec, path_text(path));
}
}  // namespace

#ifdef __linux__
ReadOnce::ReadOnce(const fs::path& file) : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
ReadOnce::~ReadOnce() {
    if (fd_ >= 0) ::close(fd_);
}
void ReadOnce::behind(std::uint64_t bytes) {
    // In steps of a few megabytes, each from the start: the system keeps
    // pages read a moment ago for a while, and a later call lets them go.
    constexpr std::uint64_t STEP = 4u << 20;
    if (fd_ < 0 || bytes < asked_ + STEP) return;
    ::posix_fadvise(fd_, 0, static_cast<off_t>(bytes), POSIX_FADV_DONTNEED);
    asked_ = bytes;
}
#else
ReadOnce::ReadOnce(const fs::path&) {}
ReadOnce::~ReadOnce() = default;
void ReadOnce::behind(std::uint64_t) {}
#endif

bool create_directory_exclusive(const fs::path& path) {
#ifdef _WIN32
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    DWORD err = GetLastError();
    if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return false;
    throw fs::filesystem_error("cannot create folder", path,
                               std::error_code(static_cast<int>(err), std::system_category()));
#else
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    int err = errno;
    if (err == EEXIST) return false;
    throw fs::filesystem_error("cannot create folder", path, std::error_code(err, std::generic_category()));
#endif
}

void copy_file_replacing(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE))
        throw fs::filesystem_error("cannot copy file", from, to,
                                   std::error_code(static_cast<int>(GetLastError()), std::system_category()));
#else
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
#endif
}

void copy_file_keep_time(const fs::path& from, const fs::path& to) {
    auto time = fs::last_write_time(from);
    copy_file_replacing(from, to);
    fs::last_write_time(to, time);
}

namespace {

bool other_volume(const std::error_code& ec) {
    if (ec == std::errc::cross_device_link) return true;
#ifdef _WIN32
    if (ec.category() == std::system_category() && ec.value() == ERROR_NOT_SAME_DEVICE) return true;
#endif
    return false;
}

}  // namespace

void move_file(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return;
    if (!other_volume(ec)) throw fs::filesystem_error("cannot move file", from, to, ec);
    try {
        copy_file_keep_time(from, to);
    } catch (...) {
        std::error_code ignored;
        fs::remove(to, ignored);
        throw;
    }
    fs::remove(from);
}

fs::path first_free_name(const fs::path& folder, const fs::path& name) {
    fs::path target = folder / name;
    for (int n = 1; fs::exists(fs::symlink_status(target)); ++n) {
        fs::path numbered = name.stem();
        numbered += "_" + std::to_string(n);
        numbered += name.extension();
        target = folder / numbered;
    }
    return target;
}

std::vector<fs::path> list_dir(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path());
    return out;
}

std::string path_text(const fs::path& path) {
    auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

fs::path path_from(std::string_view utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string file_name_key(std::string_view name) {
#ifdef _WIN32
    return casefold(name);
#else
    return std::string(name);
#endif
}

bool same_file_name(std::string_view a, std::string_view b) { return file_name_key(a) == file_name_key(b); }

bool name_has_suffix(std::string_view name, std::string_view suffix) {
    const std::string key = file_name_key(name);
    return key.ends_with(file_name_key(suffix));
}

std::uintmax_t remove_tree(const fs::path& path, std::error_code& ec) noexcept {
    constexpr auto failed = static_cast<std::uintmax_t>(-1);
    try {
        const fs::file_status status = fs::symlink_status(path, ec);
        if (status.type() == fs::file_type::not_found) {
            ec.clear();
            return 0;
        }
        if (ec) return failed;
        std::uintmax_t removed = 0;
        if (status.type() == fs::file_type::directory) {
            std::vector<fs::path> entries;
            for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
                entries.push_back(it->path());
            if (ec) return failed;
            // An entry that stays does not keep the others from going.
            std::error_code first;
            for (const auto& entry : entries) {
                const std::uintmax_t n = remove_tree(entry, ec);
                if (ec && !first) first = ec;
                if (!ec) removed += n;
            }
            if (first) {
                ec = first;
                return failed;
            }
        }
        if (!fs::remove(path, ec)) return ec ? failed : removed;
        return removed + 1;
    } catch (const std::bad_alloc&) {
        ec = std::make_error_code(std::errc::not_enough_memory);
        return failed;
    }
}

ScratchDir::ScratchDir(std::string_view prefix) : path_(make_temp_dir(fs::temp_directory_path(), prefix)) {}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    remove_tree(path_, ec);
}

std::string text_file_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += TEXT_LINE_END;
    }
    return text;
}

std::string text_file_line_ends(std::string_view text) {
    if (TEXT_LINE_END == "\n") return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (char ch : text) {
        if (ch == '\n') out += TEXT_LINE_END;
        else out += ch;
    }
    return out;
}

}  // namespace corvane::base
