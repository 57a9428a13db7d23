#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif
#ifdef __linux__
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "base/file_time.hpp"
#include "base/files.hpp"
#include "base/temporaries.hpp"
#include "support/support.hpp"

using namespace corvane::base;

TEST(Files, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries) {
    corvane::testing::TempDir dir;
    auto target = dir.path() / "out.txt";
    write_file_atomic(target, "first");
    write_file_atomic(target, "second version");
    EXPECT_EQ(read_file(target), "second version");
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) { (void)e; ++n; }
    EXPECT_EQ(n, 1);
    EXPECT_THROW(read_file(dir.path() / "missing"), std::system_error);
    EXPECT_THROW(read_file(dir.path()), std::system_error);
    EXPECT_THROW(write_file_atomic(dir.path() / "no" / "such" / "folder.txt", "x"), std::system_error);
}

// What a killed write left beside its target goes; the temporary of a write
// still running, a temporary made a moment ago and every other name stay.
TEST(Files, AbandonedTemporariesAreRemovedAndARunningWritesKept) {
    namespace fs = std::filesystem;
    corvane::testing::TempDir dir;
    const fs::path target = dir.path() / "cache.json";
    const auto plant = [&](const std::string& name, bool old) {
        const fs::path p = dir.path() / path_from(name);
        write_file_atomic(p, "left");
        if (old) fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(2));
        return p;
    };
    const fs::path stale = plant(".cache.json.3141592653.tmp", true);
    const fs::path young = plant(".cache.json.2718281828.tmp", false);
    std::vector<fs::path> others;
    for (const char* name : {".cache.json.12ab.tmp", ".cache.json..tmp", ".other.json.1.tmp", "cache.json.1.tmp",
                             ".cache.json.1.tmp.bak", ".cache.jsonx.1.tmp"})
        others.push_back(plant(name, true));

    std::vector<fs::path> removed_during;
    bool running_seen = false;
    write_file_atomic(target, [&](const ByteSink& sink) {
        sink("new");
        removed_during = remove_abandoned_temporaries(target, std::chrono::seconds(0));
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = path_text(e.path().filename());
            if (e.path() != young && e.path() != stale && name.starts_with(".cache.json.") && name.ends_with(".tmp") &&
                std::find(others.begin(), others.end(), e.path()) == others.end())
                running_seen = true;
        }
    });
    EXPECT_TRUE(running_seen);
    EXPECT_EQ(read_file(target), "new");
    // With no age asked, the young one went too, never the running write's.
    EXPECT_EQ(removed_during.size(), 2u);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(young));
    for (const auto& p : others) EXPECT_TRUE(fs::exists(p)) << path_text(p);

    // With the usual age, one made a moment ago stays.
    const fs::path again = plant(".cache.json.42.tmp", false);
    EXPECT_TRUE(remove_abandoned_temporaries(target).empty());
    EXPECT_TRUE(fs::exists(again));
    EXPECT_TRUE(remove_abandoned_temporaries(dir.path() / "missing" / "cache.json").empty());
}

// A file written in many pieces, sent to the disk and flushed in steps as
// it grows, holds every piece in order; a piece that fails leaves the old
// file and no temporary one.
TEST(Files, AtomicWriteInPiecesPastTheWritebackStep) {
    corvane::testing::TempDir dir;
    const auto target = dir.path() / "big.bin";
    const std::uint64_t step = detail::flush_behind_step;
    for (const std::uint64_t flush_step : {step, std::uint64_t{1} << 20, std::uint64_t{3} << 20}) {
        detail::flush_behind_step = flush_step;
        std::string expected;
        write_file_atomic(target, [&](const ByteSink& sink) {
            for (int i = 0; i < 48; ++i) {
                const std::string piece(1u << 20 | static_cast<unsigned>(i), static_cast<char>('a' + i % 26));
                expected += piece;
                sink(piece);
            }
        });
        EXPECT_TRUE(read_file(target) == expected) << flush_step;
        EXPECT_THROW(write_file_atomic(target,
                                       [&](const ByteSink& sink) {
                                           for (int i = 0; i < 8; ++i) sink(std::string(1u << 20, 'z'));
                                           throw std::runtime_error("the producer failed");
                                       }),
                     std::runtime_error);
        EXPECT_TRUE(read_file(target) == expected) << flush_step;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << flush_step;
    }
    detail::flush_behind_step = step;
}

// A folder goes with all it holds, a link in it removed and never followed;
// a folder that keeps a name whose removal was reported done is left with
// an error instead of being listed again and again.
#ifdef __linux__
// How many of a file's pages the system holds in memory.
static std::size_t resident_pages(const std::filesystem::path& file, std::size_t size) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return 0;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((size + page - 1) / page);
    std::size_t n = 0;
    if (::mincore(map, size, in.data()) == 0)
        for (unsigned char c : in) n += c & 1u;
    ::munmap(map, size);
    return n;
}

// What a file read once has let go of is no longer held in memory; what it
// has not said it read stays; the file itself is untouched.
TEST(Files, ReadOnceLetsGoOfWhatWasRead) {
    corvane::testing::TempDir dir;
    const auto file = dir.path() / "old.json";
    const std::size_t size = 32u << 20;
    std::string bytes(size, 'x');
    for (std::size_t i = 0; i < size; i += 4096) bytes[i] = static_cast<char>('a' + i / 4096 % 26);
    write_file_atomic(file, bytes);  // on its disk, its pages clean and held
    const std::size_t pages = size / static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    if (resident_pages(file, size) < pages / 2) GTEST_SKIP() << "this file system holds no pages of the file to let go";
    {
        ReadOnce once(file);
        once.behind(1u << 20);  // under the step: nothing yet
        EXPECT_GT(resident_pages(file, size), pages * 9 / 10);
        once.behind(size / 2);
        once.behind(size / 2 + (1u << 20));
    }
    const std::size_t held = resident_pages(file, size);
    EXPECT_LE(held, pages / 2 + pages / 16) << "the first half was let go";
    EXPECT_GE(held, pages / 2 - pages / 16) << "the second half stays";
    EXPECT_EQ(read_file(file), bytes);
    ReadOnce missing(dir.path() / "missing.json");
    missing.behind(size);  // nothing to let go, no error
}
#endif

TEST(Files, RemoveTreeRemovesAFolderWholeAndListsItOnce) {
    namespace fs = std::filesystem;
    corvane::testing::TempDir dir;
    const fs::path top = dir.path() / path_from("Données");
    fs::create_directories(top / "a" / "b");
    fs::create_directories(top / path_from("vidé"));
    write_file_atomic(top / "one.txt", "1");
    write_file_atomic(top / "a" / "two.txt", "2");
    write_file_atomic(top / "a" / "b" / path_from("trois é.txt"), "3");
    const fs::path kept = dir.path() / "kept";
    fs::create_directories(kept);
    write_file_atomic(kept / "file.txt", "k");
    std::uintmax_t entries = 7;
#ifndef _WIN32
    fs::create_directory_symlink(kept, top / "link");
    ++entries;
#endif
    std::error_code ec;
    EXPECT_EQ(remove_tree(top, ec), entries);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_FALSE(fs::exists(top));
    EXPECT_EQ(read_file(kept / "file.txt"), "k");
    EXPECT_EQ(remove_tree(top, ec), 0u);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_EQ(remove_tree(kept / "file.txt", ec), 1u);
    EXPECT_FALSE(fs::exists(kept / "file.txt"));
#ifdef _WIN32
    // A file mapped into memory, its handles closed (as FreeType reads a
    // font): its removal fails on Windows, and under wine is reported done
    // while the name stays, where remove_all listed the folder for ever.
    const fs::path held = dir.path() / "held";
    fs::create_directories(held);
    write_file_atomic(held / "font.ttf", "the bytes of a font");
    write_file_atomic(held / "beside.txt", "goes all the same");
    HANDLE file = CreateFileW((held / "font.ttf").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    CloseHandle(mapping);
    CloseHandle(file);
    EXPECT_EQ(remove_tree(held, ec), static_cast<std::uintmax_t>(-1));
    EXPECT_TRUE(ec);
    EXPECT_TRUE(fs::exists(held));
    EXPECT_FALSE(fs::exists(held / "beside.txt"));
    UnmapViewOfFile(view);
    remove_tree(held, ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_FALSE(fs::exists(held));
#endif
}

TEST(Files, CopiesReplaceAnExistingFile) {
    // Windows' C++ library took every existing target for the source itself
    // and refused to replace it.
    namespace fs = std::filesystem;
    corvane::testing::TempDir dir;
    const fs::path a = dir.path() / "a.csv", b = dir.path() / path_from("b\u00e9.csv");
    write_file_atomic(a, "new bytes");
    write_file_atomic(b, "older and longer bytes");
    copy_file_replacing(a, b);
    EXPECT_EQ(read_file(b), "new bytes");
    EXPECT_EQ(read_file(a), "new bytes");
    // Keeping the time over an existing file, to the fraction of a second.
    write_file_atomic(b, "older");
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(30) - std::chrono::milliseconds(250);
    fs::last_write_time(a, when);
    copy_file_keep_time(a, b);
    EXPECT_EQ(read_file(b), "new bytes");
    EXPECT_EQ(fs::last_write_time(b), fs::last_write_time(a));
    // A missing source throws and leaves the target as it was.
    EXPECT_THROW(copy_file_replacing(dir.path() / "missing.csv", b), fs::filesystem_error);
    EXPECT_EQ(read_file(b), "new bytes");
    // So does a missing target folder.
    EXPECT_THROW(copy_file_replacing(a, dir.path() / "no" / "b.csv"), fs::filesystem_error);
}

TEST(Files, ModificationTimesTellWritesWithinASecondApart) {
    namespace fs = std::filesystem;
    corvane::testing::TempDir dir;
    const fs::path file = dir.path() / path_from("st\u00e9.db");
    EXPECT_FALSE(modified_time_ns(file).has_value());
    write_file_atomic(file, "one");
    const auto first = modified_time_ns(file);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(modified_time_ns(file), first);
    // Two writes 50 ms apart: whole seconds (Windows' last_write_time) would
    // usually take them for one.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    write_file_atomic(file, "two");
    const auto second = modified_time_ns(file);
    ASSERT_TRUE(second.has_value());
    EXPECT_GT(*second, *first);
    EXPECT_LT(*second - *first, std::int64_t{60} * 1000000000);
}

TEST(Files, TextFilesEndTheirLinesAsThePlatformReadsThem) {
#ifdef _WIN32
    const std::string eol = "\r\n";
#else
    const std::string eol = "\n";
#endif
    EXPECT_EQ(TEXT_LINE_END, eol);
    EXPECT_EQ(text_file_lines({}), "");
    EXPECT_EQ(text_file_lines({"# Title", "", "é|x"}), "# Title" + eol + eol + "é|x" + eol);
    EXPECT_EQ(text_file_line_ends("a,b\n1,2\n"), "a,b" + eol + "1,2" + eol);
    EXPECT_EQ(text_file_line_ends("no end"), "no end");
    EXPECT_EQ(text_file_line_ends("\n\n"), eol + eol);
}

// A run clears a folder it writes into of what its killed writes left,
// whatever file each was for, at once (no age waited for); a write still
// running keeps its own, and every other name stays.
TEST(Files, AbandonedTemporariesOfAFolderAreRemovedWhateverTheirFile) {
    namespace fs = std::filesystem;
    corvane::testing::TempDir dir;
    const auto plant = [&](const std::string& name) {
        const fs::path p = dir.path() / path_from(name);
        write_file_atomic(p, "left");
        return p;
    };
    const std::vector<fs::path> left = {plant(".District_Nethercombe.json.2718281828.tmp"),
                                        plant(".REGION.json.1.tmp"), plant(".a.b.c.42.tmp")};
    std::vector<fs::path> others;
    for (const char* name : {"District_Dunor.json", "..1.tmp", ".x.tmp", ".x.1a.tmp", "x.1.tmp", ".x.1.tmp.bak", ".writing"})
        others.push_back(plant(name));
    std::vector<fs::path> removed;
    write_file_atomic(dir.path() / "REGION.json", [&](const ByteSink& sink) {
        sink("new");
        removed = remove_abandoned_temporaries_in(dir.path(), std::chrono::seconds(0));
    });
    std::sort(removed.begin(), removed.end());
    std::vector<fs::path> expected = left;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    EXPECT_EQ(read_file(dir.path() / "REGION.json"), "new");
    for (const auto& p : others) EXPECT_TRUE(fs::exists(p)) << path_text(p);
    EXPECT_TRUE(remove_abandoned_temporaries_in(dir.path() / "missing").empty());
}

// Writes side by side in one folder, each run clearing the folder first as
// a report does: however the threads interleave, no clearing takes the
// temporary of a write that has yet to rename it into place (between the
// closing flush and the rename the writer still holds it), so every write
// succeeds and every file holds its last bytes.
TEST(Files, AClearingBesideRunningWritesNeverTakesTheirTemporaries) {
    namespace fs = std::filesystem;
    corvane::testing::TempDir dir;
    constexpr int WRITERS = 4, WRITES = 50;
    std::atomic<int> writing{WRITERS};
    std::atomic<std::size_t> removed{0};
    std::vector<std::string> failures(WRITERS);
    std::vector<std::thread> threads;
    for (int w = 0; w < WRITERS; ++w)
        threads.emplace_back([&, w] {
            const fs::path target = dir.path() / path_from("report_" + std::to_string(w) + ".docx");
            try {
                for (int i = 0; i < WRITES; ++i) {
                    write_file_atomic(target, "write " + std::to_string(i));
                    write_file_replacing(target, "write " + std::to_string(i) + " again");
                }
            } catch (const std::exception& e) {
                failures[std::size_t(w)] = e.what();
            }
            --writing;
        });
    // A clearing that never rests, as a second run's would.
    threads.emplace_back([&] {
        while (writing.load() > 0)
            removed += remove_abandoned_temporaries_in(dir.path(), std::chrono::seconds(0)).size();
    });
    for (std::thread& t : threads) t.join();
    for (int w = 0; w < WRITERS; ++w) {
        SCOPED_TRACE(w);
        EXPECT_EQ(failures[std::size_t(w)], "");
        EXPECT_EQ(read_file(dir.path() / path_from("report_" + std::to_string(w) + ".docx")),
                  "write " + std::to_string(WRITES - 1) + " again");
    }
    EXPECT_EQ(removed.load(), 0u);
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, WRITERS);
}

// A file staged beside its target takes its place only when committed;
// dropped, it leaves the target and no temporary behind.
TEST(Files, AStagedFileTakesItsPlaceOnlyWhenCommitted) {
    namespace fs = std::filesystem;
    corvane::testing::TempDir dir;
    const fs::path target = dir.path() / "list.json";
    write_file_atomic(target, "old");
    {
        StagedFile dropped(target, "dropped");
        EXPECT_EQ(read_file(target), "old");
    }
    EXPECT_EQ(read_file(target), "old");
    {
        StagedFile staged(target, "new");
        EXPECT_EQ(read_file(target), "old");
        staged.commit();
        EXPECT_EQ(read_file(target), "new");
    }
    EXPECT_EQ(read_file(target), "new");
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) n += e.is_regular_file();
    EXPECT_EQ(n, 1);
    EXPECT_THROW(StagedFile(dir.path() / "no" / "folder.json", "x"), std::system_error);
}

// A copy staged with its source's time and permissions arrives with them,
// over the file it replaces, while the source keeps its own.
TEST(Files, AStagedFileKeepingItsSourcesTimeArrivesWithIt) {
    namespace fs = std::filesystem;
    corvane::testing::TempDir dir;
    const fs::path source = dir.path() / "source.json", target = dir.path() / "target.json";
    write_file_atomic(source, "reference");
    write_file_atomic(target, "older copy");
    const fs::file_time_type then = fs::last_write_time(source) - std::chrono::hours(24 * 400);
    fs::last_write_time(source, then);
    fs::permissions(source, fs::perms::owner_write, fs::perm_options::remove);
    const fs::perms source_perms = fs::status(source).permissions();
    {
        StagedFile staged(target, read_file(source));
        staged.keep_time_and_permissions_of(source);
        EXPECT_EQ(read_file(target), "older copy");
        staged.commit();
    }
    EXPECT_EQ(read_file(target), "reference");
    EXPECT_EQ(fs::last_write_time(target), then);
    EXPECT_EQ(fs::status(target).permissions(), source_perms);
    EXPECT_EQ(fs::last_write_time(source), then);
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    fs::permissions(source, fs::perms::owner_write, fs::perm_options::add);
}

// A staged file is a write under way until it is committed or dropped: a
// clearing of the folder meanwhile leaves its temporary.
TEST(Files, AStagedFileIsNoAbandonedTemporaryTillItIsCommitted) {
    corvane::testing::TempDir dir;
    const std::filesystem::path target = dir.path() / "list.json";
    StagedFile staged(target, "new");
    EXPECT_TRUE(remove_abandoned_temporaries_in(dir.path(), std::chrono::seconds(0)).empty());
    EXPECT_TRUE(remove_abandoned_temporaries(target, std::chrono::seconds(0)).empty());
    staged.commit();
    EXPECT_EQ(read_file(target), "new");
}
