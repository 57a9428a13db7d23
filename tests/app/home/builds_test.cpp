// The product builds on the Dunor sample home: the keys of each result and
// the files they name, read back as a reader would.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/actions.hpp"
#include "app/smoke.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace a = corvane::app::actions;
namespace fs = std::filesystem;
using corvane::testing::ScopedEnv;

namespace {
const fs::path HOME_DIR = CORVANE_APP_HOME;
}

TEST(Builds, MalariaDocxAndPptxInBothLanguages) {
    ScopedEnv env("CORVANE_HOME", HOME_DIR.string());
    const a::Product& item = a::product("malaria_review");
    for (const char* lang : {"en", "fr"}) {
        for (const char* fmt : {"docx", "pptx"}) {
            for (bool draft : {false, true}) {
                const a::BuildResult r = item.build({"Dunor", "202511", lang, draft, fmt, std::nullopt});
                const std::string label = std::string(lang) + " " + fmt + (draft ? " draft" : "");
                ASSERT_TRUE(r.markdown && fs::exists(*r.markdown)) << label;
                EXPECT_EQ(r.draft, false) << label;
                ASSERT_TRUE(r.notes.has_value()) << label;
                EXPECT_TRUE(r.notes->empty()) << label;
                EXPECT_FALSE(r.findings || r.workbook || r.feedback || r.imported) << label;
                if (std::string(fmt) == "docx") {
                    ASSERT_TRUE(r.docx && fs::exists(*r.docx)) << label;
                    EXPECT_FALSE(r.pptx || r.slides) << label;
                    EXPECT_GT(corvane::testing::ooxml::Xml(*r.docx, "word/document.xml").count("//w:p"), 10);
                } else {
                    EXPECT_FALSE(r.docx) << label;
                    ASSERT_TRUE(r.pptx && fs::exists(*r.pptx)) << label;
                    ASSERT_TRUE(r.slides.has_value());
                    EXPECT_GT(*r.slides, 1) << label;
                }
            }
        }
    }
    // The packaged check's row.
    const auto detail = corvane::app::smoke::build_check(item, {"malaria_review", "Dunor", "202511", "docx", std::nullopt});
    EXPECT_TRUE(detail.starts_with("Malaria_Review_Dunor_202511")) << detail;
    const auto python = corvane::testing::run_command(
        "/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); print(len(d.paragraphs))\" " +
        corvane::testing::shell_quote((HOME_DIR / "reports").string()) + "/Malaria_Review_Dunor_202511*.docx");
    EXPECT_EQ(python.status, 0) << python.output;
}
