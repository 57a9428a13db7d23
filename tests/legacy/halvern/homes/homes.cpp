/*
 * Gives the tests their sample folders, copies a district's tree for them to work on, and checks
 * that finished Word documents can be opened and converted. The document check runs in two stages,
 * first through python-docx and then through LibreOffice where it is installed.
 */
#include "legacy/halvern/homes/homes.hpp"

#include <sstream>

#include <gtest/gtest.h>

#include "base/files.hpp"

#include "legacy/halvern/program/setup_tool.hpp"
#include "support/support.hpp"

namespace corvane::testing::halvern {

namespace fs = std::filesystem;

fs::path dunor_sample() { return output_dir("halvern") / "dunor"; }
fs::path region_sample() { return output_dir("halvern") / "region"; }

namespace {
// The folder's files with their modification times (the population
// exports are read newest first).
void copy_folder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        // Keeps the layout below the root: from/a/b lands in to/a/b. The iterator yields a folder
        // before its contents, so the target folder exists when its files arrive.
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory()) fs::create_directories(target);
        else if (entry.is_regular_file()) corvane::base::copy_file_keep_time(entry.path(), target);
    }
}
}  // namespace

// The district must have a _metadata folder, whereas a listed folder it lacks is skipped. The
// bundle goes in last, over the district's own metadata.
void copy_district_tree(const fs::path& district, const fs::path& to, const std::vector<std::string>& folders) {
    copy_folder(district / "_metadata", to / "_metadata");
    for (const std::string& f : folders)
        if (fs::exists(district / f)) copy_folder(district / f, to / f);
    std::ostringstream quiet;
    corvane::legacy::halvern::setup_tool::copy_bundle(source_dir() / "metadata", to / "_metadata", true, quiet);
}

void expect_word_documents_readable(const std::vector<fs::path>& documents, const std::string& kept_in,
                                    int pictures) {
    CORVANE_NATIVE_TOOLS_ONLY();
    // The first argument is the least number of pictures, the rest are paths. A failed assert ends
    // the script before it prints ok.
    const std::string check = "import docx,sys\n"
                              "for p in sys.argv[2:]:\n"
                              "    d = docx.Document(p)\n"
                              "    assert len(d.tables) > 5 and len(d.inline_shapes) >= int(sys.argv[1]), p\n"
                              "print('ok')\n";
    std::vector<fs::path> args = {fs::path(std::to_string(pictures))};
    args.insert(args.end(), documents.begin(), documents.end());
    EXPECT_EQ(run_python(check, args), "ok\n");
    // Skipping only here leaves the python-docx result standing without LibreOffice.
    if (!have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    const fs::path kept = output_dir(kept_in);
    std::vector<fs::path> copies;
    for (const fs::path& document : documents) {
        // Copies keep just the file name, so documents passed together need distinct names.
        copies.push_back(kept / document.filename());
        corvane::base::copy_file_replacing(document, copies.back());
    }
    std::string log;
    const auto pdfs = soffice_convert_all(copies, "pdf", kept / "pdf", &log);
    ASSERT_EQ(pdfs.size(), copies.size());
    // Results pair with copies by position, and each is tested before it is dereferenced.
    for (std::size_t i = 0; i < pdfs.size(); ++i) {
        ASSERT_TRUE(pdfs[i]) << copies[i] << ": " << log;
        EXPECT_GT(pdf_page_count(*pdfs[i]), 3) << copies[i];
    }
}

}  // namespace corvane::testing::halvern
