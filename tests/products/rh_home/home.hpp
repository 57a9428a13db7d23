#pragma once
// The Dunor sample home that the setup test builds once, a fresh home that
// shares its store, and the LibreOffice conversion check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/files.hpp"

#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;

namespace corvane::testing::rh_home {

inline fs::path homes() { return t::output_dir("rh-homes"); }

// A home sharing the store, with reports of its own: the temporary folder
// itself, or the folder `under` it (UTF-8, "/" between folders).
struct Home {
    t::TempDir dir{"rh-home"};
    fs::path root;
    explicit Home(std::string_view under = {})
        : root(under.empty() ? dir.path() : dir.path() / corvane::base::path_from(under)) {
        fs::create_directories(root);
#ifdef _WIN32
        // Windows makes symbolic links for administrators only (wine for
        // none): a copy of the store there.
        fs::copy_file(homes() / "dunor" / "corvane.db", root / "corvane.db");
#else
        fs::create_symlink(homes() / "dunor" / "corvane.db", root / "corvane.db");
#endif
    }
    fs::path reports() const { return root / "reports"; }
    // The chart pictures of the one build of `stem` this home has seen: the
    // numbered folder of its own under reports/figures/<stem>/ (empty when
    // there is none, or more than one).
    fs::path figures(const std::string& stem) const {
        fs::path found;
        int folders = 0;
        const fs::path common = reports() / "figures" / corvane::base::path_from(stem);
        if (fs::is_directory(common))
            for (const auto& e : fs::directory_iterator(common))
                if (e.is_directory()) {
                    found = e.path();
                    ++folders;
                }
        return folders == 1 ? found : fs::path();
    }
};

// Converts the file to PDF with LibreOffice (when it is installed) and
// gives its page count, or 0.
inline int converted_pages(const fs::path& file) {
    t::TempDir out("rh-pdf");
    std::string log;
    const auto pdf = t::soffice_convert(file, "pdf", out.path(), &log);
    EXPECT_TRUE(pdf) << file << ": " << log;
    return pdf ? t::pdf_page_count(*pdf) : 0;
}

inline bool converts(const fs::path& file) {
    if (!t::have_soffice()) return true;
    return converted_pages(file) > 0;
}

}  // namespace corvane::testing::rh_home

using namespace corvane::testing::rh_home;
