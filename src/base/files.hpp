#pragma once
// File helpers.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace corvane::base {

// The whole file as bytes; throws std::system_error (with the path) when it
// cannot be read.
std::string read_file(const std::filesystem::path& path);
// Writes bytes to a temporary file in the target's folder and renames it
// over the target, so a failed write never leaves a half-written file.
// The folder must exist. Throws std::system_error on failure.
void write_file_atomic(const std::filesystem::path& path, std::string_view bytes);
// The same without waiting for the bytes to reach the disk: a failed
// write still leaves the old file or the new one, never a mix, but a
// power cut soon after may lose the new one. For files rebuilt from
// others (the district tool's parsed documents), where that wait would
// dominate.
void write_file_replacing(const std::filesystem::path& path, std::string_view bytes);
// The same for a file too large to hold in memory: `produce` hands the bytes
// to the sink piece by piece, in order. An exception from `produce` removes
// the temporary file and leaves the target as it was.
// On Linux what is written is also flushed in steps of detail::flush_behind_step
// bytes while the rest is produced, so that a file of a gigabyte does not wait
// for its whole flush at the end.
using ByteSink = std::function<void(std::string_view)>;
void write_file_atomic(const std::filesystem::path& path, const std::function<void(const ByteSink&)>& produce);
// A file written whole now and put in place later, so that it takes its
// place together with another file whose write may still fail: the bytes go
// to a temporary beside `path` as write_file_atomic's do (flushed to the
// disk) and commit() renames it over `path`. Dropped uncommitted, the
// temporary is removed and `path` stays as it was. Both throw
// std::system_error on failure; the folder must exist. Till then the
// temporary is a write under way, which no clearing of abandoned
// temporaries takes.
class StagedFile {
public:
    StagedFile(const std::filesystem::path& path, std::string_view bytes);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    // Gives the temporary `from`'s modification time and permissions, so
    // that they arrive with the bytes: set once in place, they would be
    // set on a file another process may be replacing or reading by then
    // (which Windows refuses).
    void keep_time_and_permissions_of(const std::filesystem::path& from);
    void commit();

private:
    std::filesystem::path path_;
    std::filesystem::path temporary_;  // empty once committed
    int hold_ = -1;                    // the system's hold on it, -1 for none
};
namespace detail {
// Tests make it small to flush in many steps.
extern std::uint64_t flush_behind_step;
}  // namespace detail
// File names cross into text, C libraries, SQLite and the console as UTF-8,
// and come back from it, through these two only: on Windows
// `path::string()` and `path(std::string)` use the ANSI code page, which
// loses a profile folder such as C:\Users\Hélène.
std::string path_text(const std::filesystem::path& path);
std::filesystem::path path_from(std::string_view utf8);
// A file name as the platform compares names: case-folded where names are
// compared without regard to case (Windows), unchanged elsewhere. Two names
// designate the same file when their keys are equal.
std::string file_name_key(std::string_view name);
// Whether two file names, or a name's ending (a suffix such as ".csv"),
// are the same as the platform compares names: by file_name_key.
bool same_file_name(std::string_view a, std::string_view b);
bool name_has_suffix(std::string_view name, std::string_view suffix);

// The line end of the text files people and text-mode readers open (the
// Markdown of a report, a page to confirm, a rates file for the district
// tool): CR LF on Windows, LF elsewhere.
#ifdef _WIN32
inline constexpr std::string_view TEXT_LINE_END = "\r\n";
#else
inline constexpr std::string_view TEXT_LINE_END = "\n";
#endif
// The lines as such a text file holds them, each ended by TEXT_LINE_END.
std::string text_file_lines(const std::vector<std::string>& lines);
// A text whose lines end in LF, with TEXT_LINE_END instead.
std::string text_file_line_ends(std::string_view text);

// Removes a file, or a folder with all it holds (links removed, never
// followed), listing each folder once: the count of entries removed, 0 when
// nothing stands at `path`. A folder that still holds a name once its
// entries are removed is left (with what stays in it; the rest goes), `ec`
// set, and (uintmax_t)-1 returned.
// libstdc++'s remove_all lists a folder again until it is empty; on Windows
// a file another handle holds open for deletion, and under wine a file
// still mapped into memory (a font FreeType reads), report their removal
// while their names stay, and it listed that folder for ever.
std::uintmax_t remove_tree(const std::filesystem::path& path, std::error_code& ec) noexcept;

// A new private folder under the system's temporary folder, removed with
// all it holds (remove_tree) when the object goes away. Throws std::system_error when it
// cannot be made.
class ScratchDir {
public:
    explicit ScratchDir(std::string_view prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A file read once from its start that is about to be replaced (a large
// cache copied into its next form): `behind(n)` says its first n bytes will
// not be read again, and the system lets go of the memory holding them, so
// that reading the old file while writing the new one needs memory for one
// of them, not both. Linux only; elsewhere, and when the file cannot be
// opened, it does nothing. Never throws.
class ReadOnce {
public:
    explicit ReadOnce(const std::filesystem::path& file);
    ~ReadOnce();
    ReadOnce(const ReadOnce&) = delete;
    ReadOnce& operator=(const ReadOnce&) = delete;
    void behind(std::uint64_t bytes);

private:
    int fd_ = -1;
    std::uint64_t asked_ = 0;
};

// Creates one folder, exclusively: true when it was made, false when
// anything of that name (folder, file, link) already stands there. The
// parent must exist. Any other failure throws std::filesystem::filesystem_error.
bool create_directory_exclusive(const std::filesystem::path& path);

// Copies a file's bytes over `to`, replacing a file there (CopyFileW on
// Windows, where libstdc++'s copy_file with overwrite_existing refuses every
// existing target: it takes any two files of one drive for the same file).
// Throws std::filesystem::filesystem_error.
void copy_file_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies a file's bytes over `to` (replacing a file there) and gives the
// copy the source's modification time, fractions of a second included.
// Throws std::filesystem::filesystem_error.
void copy_file_keep_time(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves a file to `to`, replacing a file there: one rename on one volume;
// across volumes a copy keeping the modification time, then the source
// removed (a copy that fails is removed again and the source stays).
// Throws std::filesystem::filesystem_error.
void move_file(const std::filesystem::path& from, const std::filesystem::path& to);

// The first name under `folder` at which nothing stands: `name` itself, else
// <stem>_1<suffix>, <stem>_2<suffix>, ... (the path, nothing created).
std::filesystem::path first_free_name(const std::filesystem::path& folder, const std::filesystem::path& name);

// The entries of one folder, one level only, in the order the listing gives
// them (no sorting). Throws std::filesystem::filesystem_error.
std::vector<std::filesystem::path> list_dir(const std::filesystem::path& folder);

}  // namespace corvane::base
