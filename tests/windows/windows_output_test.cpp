// The Word, PowerPoint and Excel files and chart pictures the Windows build
// wrote for the suite's fixtures (build/test-output-win, under wine), read
// as a user's machine would: every package part parses, python-docx and
// openpyxl open them, LibreOffice converts them. Each is also compared with
// the native build's file of the same name (build/test-output), and the
// comparison is written to comparison.txt beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/files.hpp"
#include "base/platform.hpp"
#include "base/process.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
using corvane::base::path_text;

namespace {

fs::path windows_dir() { return t::source_dir() / "build" / "test-output-win"; }
fs::path native_dir() { return t::source_dir() / "build" / "test-output"; }

bool is_document(const fs::path& p) {
    const std::string ext = path_text(p.extension());
    return ext == ".docx" || ext == ".pptx" || ext == ".xlsx";
}

// The files of one kind the Windows run wrote, relative to its folder; the
// LibreOffice conversions of the native tests (pdf/ folders) are left out.
std::vector<fs::path> written(bool (*kind)(const fs::path&)) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(windows_dir(), ec)) return out;
    for (auto it = fs::recursive_directory_iterator(windows_dir()); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_regular_file() && kind(it->path()) && !path_text(it->path().filename()).starts_with("~$"))
            out.push_back(it->path().lexically_relative(windows_dir()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The files are judged only in the step of scripts/test-windows that
// follows the run under wine: in a native run of the suite alone, files left
// by an older Windows run would be compared with newer native ones.
bool after_windows_run() { return corvane::base::env_text("CORVANE_WINDOWS_OUTPUT").value_or("") == "1"; }

#define NEEDS_WINDOWS_RUN(files)                                                                    \
    if (!after_windows_run())                                                                      \
        GTEST_SKIP() << "checked only after a run under wine (scripts/test-windows runs this step)"; \
    if ((files).empty()) GTEST_SKIP() << "no Windows run wrote documents yet (scripts/test-windows writes them)"

}  // namespace

TEST(WindowsOutput, EveryPackagePartParses) {
    const auto files = written(is_document);
    NEEDS_WINDOWS_RUN(files);
    for (const fs::path& rel : files) {
        SCOPED_TRACE(path_text(rel));
        const fs::path file = windows_dir() / rel;
        std::vector<std::string> names;
        ASSERT_NO_THROW(names = t::ooxml::zip_names(file));
        EXPECT_NE(std::find(names.begin(), names.end(), "[Content_Types].xml"), names.end());
        for (const std::string& name : names) {
            if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
            EXPECT_TRUE(t::ooxml::Xml::lenient(file, name).ok()) << name;
        }
    }
}

TEST(WindowsOutput, PythonReadersOpenThem) {
    CORVANE_NATIVE_TOOLS_ONLY();
    const auto files = written(is_document);
    NEEDS_WINDOWS_RUN(files);
    if (t::run_command("/usr/bin/python3 -c 'import docx, openpyxl'").status != 0)
        GTEST_SKIP() << "python3-docx or python3-openpyxl missing";
    // A test may write a deliberately broken package; those are the ones the
    // native suite's readers refuse too, so each file is judged against its
    // native twin.
    const std::string script =
        "import sys, docx, openpyxl\n"
        "for f in sys.argv[1:]:\n"
        "    try:\n"
        "        if f.endswith('.docx'): docx.Document(f)\n"
        "        elif f.endswith('.xlsx'): openpyxl.load_workbook(f)\n"
        "        print('ok', f)\n"
        "    except Exception as e:\n"
        "        print('refused', f, type(e).__name__)\n";
    std::vector<std::string> args{"-c", script};
    for (const fs::path& rel : files) {
        if (path_text(rel.extension()) == ".pptx") continue;
        args.push_back(path_text(windows_dir() / rel));
        if (fs::exists(native_dir() / rel)) args.push_back(path_text(native_dir() / rel));
    }
    const auto r = t::run_program("/usr/bin/python3", args);
    ASSERT_EQ(r.status, 0) << r.output;
    std::map<std::string, bool> opened;
    std::istringstream in(r.output);
    for (std::string verdict, file, rest; in >> verdict >> file;) {
        opened[file] = verdict == "ok";
        if (verdict != "ok") std::getline(in, rest);
    }
    int checked = 0;
    for (const fs::path& rel : files) {
        if (path_text(rel.extension()) == ".pptx") continue;
        const std::string win = path_text(windows_dir() / rel);
        const std::string native = path_text(native_dir() / rel);
        const bool native_opens = opened.count(native) ? opened[native] : true;
        EXPECT_EQ(opened[win], native_opens) << win;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(WindowsOutput, LibreOfficeConvertsThem) {
    CORVANE_NATIVE_TOOLS_ONLY();
    if (!t::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    auto files = written(is_document);
    NEEDS_WINDOWS_RUN(files);
    // One document of each kind from each test folder, converted by up to
    // eight LibreOffice runs side by side (each with its own profile): one
    // run converts one file after another, and this check runs last, alone,
    // so its time is the run's tail.
    std::map<std::string, fs::path> pick;
    for (const fs::path& rel : files) {
        const std::string key = path_text(rel.parent_path()) + path_text(rel.extension());
        if (!pick.count(key)) pick[key] = rel;
    }
    const fs::path out = t::output_dir("windows-pdf");
    const std::size_t kRuns = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 4, 8);
    std::vector<std::vector<fs::path>> groups(kRuns);
    std::vector<fs::path> chosen;
    for (const auto& [key, rel] : pick) {
        // Copied under unique names: two folders may hold the same file name.
        const fs::path copy = out / corvane::base::path_from(std::to_string(chosen.size()) + "-" +
                                                                   path_text(rel.filename()));
        corvane::base::copy_file_replacing(windows_dir() / rel, copy);
        groups[chosen.size() % kRuns].push_back(copy);
        chosen.push_back(copy);
    }
    std::vector<corvane::base::ProcessResult> results(kRuns);
    std::vector<std::unique_ptr<t::TempDir>> profiles;
    std::vector<std::thread> runs;
    for (std::size_t i = 0; i < kRuns; ++i) {
        if (groups[i].empty()) continue;
        profiles.push_back(std::make_unique<t::TempDir>("lo-profile"));
        std::vector<std::string> args{"--headless", "--norestore", "--nolockcheck",
                                      "-env:UserInstallation=file://" + path_text(profiles.back()->path()),
                                      "--convert-to", "pdf", "--outdir", path_text(out)};
        for (const fs::path& copy : groups[i]) args.push_back(path_text(copy));
        runs.emplace_back([&results, i, args = std::move(args)] {
            corvane::base::ProcessOptions options;
            options.timeout = std::chrono::minutes(10);
            results[i] = corvane::base::run_process("soffice", args, options);
        });
    }
    for (std::thread& run : runs) run.join();
    std::string output;
    for (std::size_t i = 0; i < kRuns; ++i) {
        if (groups[i].empty()) continue;
        EXPECT_EQ(results[i].exit_code, 0) << results[i].output;
        output += results[i].output;
    }
    for (const fs::path& copy : chosen) {
        const fs::path pdf = out / (copy.stem().string() + ".pdf");
        EXPECT_TRUE(fs::exists(pdf)) << path_text(copy) << "\n" << output;
        if (fs::exists(pdf)) EXPECT_GT(t::pdf_page_count(pdf), 0) << path_text(pdf);
    }
}

namespace {

// The parts of two packages that differ, embedded packages (the charts'
// workbooks) compared part by part in turn; the time stamps of
// docProps/core.xml (when the file was written) are left out.
std::vector<std::string> differing_parts(const std::string& a_bytes, const std::string& b_bytes,
                                         const std::string& prefix, const t::TempDir& scratch) {
    const fs::path a_file = scratch.path() / "a.zip";
    const fs::path b_file = scratch.path() / "b.zip";
    corvane::base::write_file_atomic(a_file, a_bytes);
    corvane::base::write_file_atomic(b_file, b_bytes);
    const auto a = t::ooxml::unzip(a_file);
    const auto b = t::ooxml::unzip(b_file);
    std::vector<std::string> out;
    for (const auto& [name, bytes] : a) {
        auto it = b.find(name);
        if (it == b.end()) {
            out.push_back(prefix + name + " (only under Windows)");
        } else if (it->second != bytes && name != "docProps/core.xml") {
            if (name.ends_with(".xlsx")) {
                for (auto& inner : differing_parts(bytes, it->second, prefix + name + "!", scratch))
                    out.push_back(inner);
            } else {
                out.push_back(prefix + name);
            }
        }
    }
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) out.push_back(prefix + name + " (only native)");
    return out;
}

}  // namespace

TEST(WindowsOutput, ComparedWithTheNativeFiles) {
    auto kind = [](const fs::path& p) { return is_document(p) || path_text(p.extension()) == ".png"; };
    const auto files = written(kind);
    NEEDS_WINDOWS_RUN(files);
    t::TempDir scratch("corvane-compare");
    std::string report;
    int same = 0, stamps = 0, differ = 0, alone = 0;
    for (const fs::path& rel : files) {
        const fs::path native = native_dir() / rel;
        if (!fs::exists(native)) {
            ++alone;
            report += "only-windows " + path_text(rel) + "\n";
            continue;
        }
        const std::string win_bytes = corvane::base::read_file(windows_dir() / rel);
        const std::string native_bytes = corvane::base::read_file(native);
        if (win_bytes == native_bytes) {
            ++same;
            report += "identical    " + path_text(rel) + "\n";
            continue;
        }
        // Charts are drawn from the same fonts by the same libraries: a
        // picture that differs is a platform fault.
        EXPECT_TRUE(is_document(rel)) << path_text(rel) << " differs from the native picture";
        std::vector<std::string> parts;
        if (is_document(rel)) parts = differing_parts(win_bytes, native_bytes, "", scratch);
        if (parts.empty() && is_document(rel)) {
            ++stamps;
            report += "time-stamps  " + path_text(rel) + "\n";
            continue;
        }
        ++differ;
        std::string list;
        for (const auto& p : parts) list += " " + p;
        report += "differs      " + path_text(rel) + ":" + list + "\n";
    }
    corvane::base::write_file_atomic(windows_dir() / "comparison.txt", report);
    std::printf("%d identical, %d differing only in when they were written, %d differing beyond that, %d written "
                "only under Windows; see %s\n",
                same, stamps, differ, alone, path_text(windows_dir() / "comparison.txt").c_str());
    EXPECT_GT(same + stamps + differ, 0) << "no file of the Windows run has a native twin";
}
