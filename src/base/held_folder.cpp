#include "base/held_folder.hpp"

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

#include "base/files.hpp"

namespace corvane::base {

namespace fs = std::filesystem;

namespace {

// The hold on a lock file, on each system: POSIX systems lock it (the lock
// goes with the process), Windows keeps it open without shared deletion.
#ifdef _WIN32
int held_folder_open_lock(const fs::path& lock) {
    const int fd = ::_wopen(lock.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        throw fs::filesystem_error("cannot hold folder", lock, std::error_code(errno, std::generic_category()));
    return fd;
}
void held_folder_close_lock(int fd) { ::_close(fd); }
// Removes the lock file when no build holds it; true when nobody holds it
// (also when it is missing).
bool held_folder_free_lock(const fs::path& lock) { return ::_wunlink(lock.c_str()) == 0 || errno == ENOENT; }
#else
int held_folder_open_lock(const fs::path& lock) {
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        throw fs::filesystem_error("cannot hold folder", lock, std::error_code(errno, std::generic_category()));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        throw fs::filesystem_error("cannot hold folder", lock, std::error_code(err, std::generic_category()));
    }
    return fd;
}
void held_folder_close_lock(int fd) { ::close(fd); }
bool held_folder_free_lock(const fs::path& lock) {
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT;
    bool free = false;
    // Unlinked while locked: no build can take a hold on it between.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) free = ::unlink(lock.c_str()) == 0 || errno == ENOENT;
    ::close(fd);
    return free;
}
#endif

bool held_folder_number(const std::string& name) {
    return !name.empty() && name.size() <= 9 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number a name of the parent carries ("7" or "7.lock"), 0 for none.
long held_folder_number_of(const std::string& name) {
    const std::string bare = name_has_suffix(name, ".lock") ? name.substr(0, name.size() - 5) : name;
    return held_folder_number(bare) ? std::stol(bare) : 0;
}

// Removes what earlier builds left under `parent` that nobody holds and that
// has settled; never throws.
void held_folder_sweep(const fs::path& parent, const fs::path& own, std::chrono::seconds settled) {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    const auto now = fs::file_time_type::clock::now();
    for (const fs::path& entry : entries) {
        if (entry == own || entry == held_folder_lock(own)) continue;
        const std::string name = path_text(entry.filename());
        std::error_code entry_ec;
        const fs::file_status status = fs::symlink_status(entry, entry_ec);
        if (entry_ec) continue;
        const auto changed = fs::last_write_time(entry, entry_ec);
        if (entry_ec || changed + settled > now) continue;
        if (held_folder_number(name) && status.type() == fs::file_type::directory) {
            if (!held_folder_free_lock(held_folder_lock(entry))) continue;
            remove_tree(entry, entry_ec);
        } else if (name_has_suffix(name, ".lock") && held_folder_number_of(name) > 0 &&
                   status.type() == fs::file_type::regular) {
            // A lock whose folder is gone: removed when nobody holds it.
            const fs::path folder = entry.parent_path() / path_from(name.substr(0, name.size() - 5));
            if (!fs::exists(fs::symlink_status(folder, entry_ec))) held_folder_free_lock(entry);
        }
    }
}

}  // namespace

fs::path held_folder_lock(const fs::path& folder) {
    return folder.parent_path() / path_from(path_text(folder.filename()) + ".lock");
}

HeldFolder::HeldFolder(const fs::path& parent, std::chrono::seconds settled) : settled_(settled) {
    fs::create_directories(parent);
    long highest = 0;
    for (const fs::path& entry : list_dir(parent))
        highest = std::max(highest, held_folder_number_of(path_text(entry.filename())));
    // Numbered on from the highest, so a folder's name is not given again
    // while a report may still link to it.
    for (long n = highest + 1;; ++n) {
        const fs::path folder = parent / path_from(std::to_string(n));
        if (!create_directory_exclusive(folder)) {
            if (n > highest + 1000)
                throw fs::filesystem_error("cannot claim a folder", parent,
                                           std::make_error_code(std::errc::file_exists));
            continue;
        }
        try {
            lock_ = held_folder_open_lock(held_folder_lock(folder));
        } catch (...) {
            std::error_code ec;
            fs::remove(folder, ec);
            throw;
        }
        path_ = folder;
        break;
    }
}

void HeldFolder::clear_others() const { held_folder_sweep(path_.parent_path(), path_, settled_); }

HeldFolder::~HeldFolder() {
    if (lock_ >= 0) held_folder_close_lock(lock_);
}

}  // namespace corvane::base
