// corvane-rh REGION on the whole-region sample home: the regional review
// documents it writes, read back as a reader would (XPath, LibreOffice,
// python-docx), and the regional content the sample plants.
#include <gtest/gtest.h>

#include <fstream>

#include "base/files.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
using t::ooxml::Xml;

namespace {

// The store the fixture rh_region_home builds.
fs::path region_store() { return t::output_dir("rh-region-home") / "region" / "corvane.db"; }

// A home with its own copy of that store (other tests run commands on the
// shared one at the same time) and reports of its own.
struct Home {
    t::TempDir dir{"rh-regional-home"};
    Home() { fs::copy_file(region_store(), dir.path() / "corvane.db"); }
    fs::path reports() const { return dir.path() / "reports"; }
    t::CommandResult rh(const std::string& args) const {
        auto env = t::home_env(dir.path());
        env.emplace_back("CORVANE_HOME", corvane::base::path_text(dir.path()));
        return t::run_program(t::program_path("corvane-rh"), t::words(args), env);
    }
};

std::string python(const std::string& script, const std::vector<fs::path>& args) {
    return t::run_python(script, args);
}

// python-docx: the regional headings, the tile grid and the district table.
const char* DOCX_CHECK = R"(
import sys, docx
path, lang = sys.argv[1], sys.argv[2]
d = docx.Document(path)
errors = []
fr = lang == 'fr'
heads = [p.text for p in d.paragraphs if p.style.name.startswith('Heading')]
for h in (['1. Synthèse', '5. Transmission des rapports par district', '8. Valeurs aberrantes par district',
           'Annexe A. Plan d’actions par district (à compléter)'] if fr else
          ['1. Executive summary', '5. Report submission by district', '8. Outliers by district',
           'Annex A. Action plan by district (to be completed)']):
    if h not in heads: errors.append('heading ' + h)
if not [t for t in d.tables if len(t.rows) == 3 and len(t.columns) == 4]: errors.append('tiles')
if not [t for t in d.tables if t.rows and t.rows[0].cells[0].text == 'District' and len(t.columns) == 6]:
    errors.append('district table')
print('ok' if not errors else ' / '.join(errors))
)";

// The orientation of the section a paragraph holding `text` ends in ("" is
// portrait); the contents lists are passed over.
std::string orientation_after(const Xml& body, const std::string& text) {
    return body.str("string((//w:p[not(.//w:instrText[contains(., 'TOC')])][contains(., '" + text +
                    "')]/following::w:sectPr)[1]/w:pgSz/@w:orient)");
}

struct Expect {
    std::string args, stem, lang, programme, header;
    std::vector<std::string> in_order;  // Markdown texts, in this order
};

void check_region(const Expect& e) {
    Home h;
    auto r = h.rh(e.args);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("  Word: "), std::string::npos) << r.output;
    const fs::path md = h.reports() / (e.stem + ".md"), docx = h.reports() / (e.stem + ".docx");
    ASSERT_TRUE(fs::exists(md)) << md;
    ASSERT_TRUE(fs::exists(docx)) << docx;
    for (const auto& f : {md, docx})
        corvane::base::copy_file_replacing(f, t::output_dir("rh") / f.filename());

    const std::string text = corvane::base::read_file(md);
    std::size_t at = 0;
    for (const auto& want : e.in_order) {
        std::size_t found = text.find(want, at);
        EXPECT_NE(found, std::string::npos) << "not found (in order): " << want;
        if (found != std::string::npos) at = found;
    }

    const bool fr = e.lang == "fr";
    Xml body(docx, "word/document.xml");
    const std::string all = body.str("string(/)");
    EXPECT_NE(all.find(e.programme), std::string::npos) << e.programme;
    std::string headers;
    for (const auto& name : t::ooxml::zip_names(docx))
        if (name.rfind("word/header", 0) == 0) headers += Xml(docx, name).str("string(/)") + "\n";
    EXPECT_NE(headers.find(e.header), std::string::npos) << headers;
    // Section 7 (with its cross-check table) landscape, back to portrait for
    // section 8; Annex A landscape to the end.
    EXPECT_EQ(orientation_after(body, fr ? "6. Complétude des éléments obligatoires"
                                         : "6. Completeness of required data elements"),
              "");
    EXPECT_EQ(orientation_after(body, fr ? "7. Où sont les problèmes" : "7. Where the problems are"), "landscape");
    EXPECT_EQ(orientation_after(body, fr ? "8. Valeurs aberrantes par district" : "8. Outliers by district"), "");
    EXPECT_EQ(orientation_after(body, fr ? "Annexe A. Plan" : "Annex A. Action plan"), "landscape");
    EXPECT_EQ(body.str("string((//w:sectPr)[last()]/w:pgSz/@w:orient)"), "landscape");
    EXPECT_EQ(all.find("Update Field"), std::string::npos);
    if (!t::native_tools()) return;  // read natively afterwards
    EXPECT_EQ(python(DOCX_CHECK, {docx, e.lang}), "ok\n");
    if (t::have_soffice()) {
        t::TempDir out("rh-regional-pdf");
        std::string log;
        const auto pdf = t::soffice_convert(docx, "pdf", out.path(), &log);
        ASSERT_TRUE(pdf) << log;
        EXPECT_GT(t::pdf_page_count(*pdf), 0);
    }
}

}  // namespace

// The year 2025: every group of the priority recommendations, in order,
// and each regional table with content.
TEST(RhRegionalHome, Region2025) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    check_region({"REGION 2025",
                  "RH_DQ_REGION_2025_en",
                  "en",
                  "Lowmarch Region \u00B7 ",
                  "RH performance and data quality \u2013 Lowmarch Region \u2013 ",
                  {"### 1.2 Priority recommendations", "**RMA reports received below 80%**: ", " (red); ",
                   "% or more of facilities in ", "*Table: RMA reports by district, ",
                   "*Table: Completeness by district, ", "*Table: Facilities flagged by check and district, ",
                   "*Table: Cross-checks flagged outside the score, ", "## 8. Outliers by district",
                   "*Table: Action plan by district"}});
}

// With the MPDSR lines confirmed (the preview), the year gives the groups
// of the priority recommendations its figures support, in order, and the
// district death table.
TEST(RhRegionalHome, Region2025PreviewRecommendations) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    Home h;
    auto r = h.rh("REGION 2025 --preview-mpdsr");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string text = corvane::base::read_file(h.reports() / "RH_DQ_REGION_2025_en_TEST.md");
    std::size_t at = 0;
    for (const std::string want :
         {"### 1.2 Priority recommendations", "maternal death awaiting notification or review at ",
          "death notified weekly but not on the RMA at ", "**RMA reports received below 80%**: ", " (red); ", "% or more of facilities in ",
          "*Table: Deaths, notification and review by district, ", "[[PAGE:LANDSCAPE]]",
          "*Table: Action plan by district"}) {
        std::size_t found = text.find(want, at);
        EXPECT_NE(found, std::string::npos) << "not found (in order): " << want;
        if (found != std::string::npos) at = found;
    }
    // The 2025 form has no fresh or macerated stillbirth lines, so the
    // perinatal count (stillbirths fresh + macerated + early neonatal) is
    // missing and no district is said to review too few perinatal deaths.
    EXPECT_EQ(text.find("**Perinatal deaths not fully reviewed**"), std::string::npos);
    // The mortality summary of section 4.1 is captioned for the region.
    const fs::path docx = h.reports() / "RH_DQ_REGION_2025_en_TEST.docx";
    corvane::base::copy_file_replacing(docx, t::output_dir("rh") / docx.filename());
    Xml body(docx, "word/document.xml");
    EXPECT_EQ(body.count("//w:p[w:pPr/w:pStyle/@w:val='Caption'][contains(., 'Regional mortality and MPDSR summary, ')]"),
              1);
}

TEST(RhRegionalHome, SecondQuarterInFrench) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    check_region({"REGION 2026Q2 --lang fr",
                  "RH_DQ_REGION_2026Q2_fr",
                  "fr",
                  "Région du Basmarche \u00B7 ",
                  "Performance et qualité des données SR \u2013 Région du Basmarche \u2013 ",
                  {"*Table: Qualité des données par district, ", "### 1.2 Recommandations prioritaires",
                   "*Table: RMA par district, ", "*Table: Formations signalées par contrôle et district, ",
                   "*Table: Plan d'actions par district"}});
}
