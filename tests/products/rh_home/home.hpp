#pragma once
// The Dunor sample home that the setup test builds once, a fresh home that
// shares its store, and the LibreOffice conversion check.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;

namespace corvane::testing::rh_home {

inline fs::path homes() { return t::output_dir("rh-homes"); }

// A home sharing the store, with reports of its own.
struct Home {
    t::TempDir dir{"rh-home"};
    Home() {
#ifdef _WIN32
        // Windows makes symbolic links for administrators only (wine for
        // none): a copy of the store there.
        fs::copy_file(homes() / "dunor" / "corvane.db", dir.path() / "corvane.db");
#else
        fs::create_symlink(homes() / "dunor" / "corvane.db", dir.path() / "corvane.db");
#endif
    }
    fs::path reports() const { return dir.path() / "reports"; }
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
