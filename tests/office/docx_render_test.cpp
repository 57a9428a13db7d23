// Independent readers of the written documents: LibreOffice renders each
// to PDF with at least one page, and python-docx opens each.
#include <gtest/gtest.h>

#include "docx_samples_test.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
using corvane::testing::run_command;
using corvane::testing::shell_quote;

namespace {
// Each test calls this for itself, so neither relies on the other having run first. The returned
// order is that of write_all().
std::vector<fs::path> documents() {
    fs::path dir = corvane::testing::own_output_dir("office/docx-readers");
    return corvane::office::samples::write_all(dir);
}
}  // namespace

TEST(DocxReadersTest, LibreOfficeRendersEveryDocument) {
    CORVANE_NATIVE_TOOLS_ONLY();
    if (!corvane::testing::have_soffice()) GTEST_SKIP() << "LibreOffice is not installed";
    fs::path pdf_dir = corvane::testing::own_output_dir("office/docx-readers/pdf");
    for (const fs::path& doc : documents()) {
        std::string log;
        auto pdf = corvane::testing::soffice_convert(doc, "pdf", pdf_dir, &log);
        // This is an assertion because the next line dereferences pdf. A failed conversion ends
        // the test there, while a wrong page count still lets the remaining documents be checked.
        ASSERT_TRUE(pdf) << doc << " did not convert: " << log;
        EXPECT_GT(corvane::testing::pdf_page_count(*pdf), 0) << doc;
    }
}

TEST(DocxReadersTest, PythonDocxOpensEveryDocument) {
    const char* python = "/usr/bin/python3";
    CORVANE_NATIVE_TOOLS_ONLY();
    // The bare import separates a missing module, which skips the test, from a document that fails
    // to open, which fails it.
    if (run_command(std::string(python) + " -c 'import docx'").status != 0) GTEST_SKIP() << "python3-docx is not installed";
    for (const fs::path& doc : documents()) {
        // The comprehensions walk styles, rows and header links, so a fault beyond the initial
        // open also raises an exception and gives a nonzero status.
        auto r = run_command(std::string(python) +
                             " -c 'import docx,sys; d=docx.Document(sys.argv[1]); "
                             "[p.style.name for p in d.paragraphs]; [len(t.rows) for t in d.tables]; "
                             "[s.header.is_linked_to_previous for s in d.sections]' " +
                             shell_quote(doc.string()));
        EXPECT_EQ(r.status, 0) << doc << ": " << r.output;
    }
}
