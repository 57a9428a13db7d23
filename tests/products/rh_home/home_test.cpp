// corvane-rh on a sample data home of Dunor: the review documents it
// writes, read back as a reader would (XPath, LibreOffice, python-docx).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "base/files.hpp"
#include "base/regex.hpp"
#include "core/render/slides.hpp"
#include "core/store/importer.hpp"
#include "sample/exports.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"
#include "home.hpp"

using t::ooxml::Xml;

namespace {

t::CommandResult rh(const fs::path& home, const std::string& args) {
    auto env = t::home_env(home);
    env.emplace_back("CORVANE_HOME", corvane::base::path_text(home));
    return t::run_program(t::program_path("corvane-rh"), t::words(args), env);
}

std::string python(const std::string& script, const std::vector<fs::path>& args) {
    return t::run_python(script, args);
}

// Opens the document with python-docx: the abbreviation table comes first,
// the tile grid holds twelve cells.
const char* DOCX_CHECK = R"(
import sys, docx
path, lang = sys.argv[1], sys.argv[2]
d = docx.Document(path)
errors = []
fr = lang == 'fr'
heads = [p.text for p in d.paragraphs if p.style.name.startswith('Heading')]
for h in (['Abréviations', '1. Synthèse', '2. Introduction et méthode', '6. Complétude des éléments obligatoires', '7. Contrôles de cohérence', '9. Classement de la qualité des données',
           '10. Conclusions et recommandations'] if fr else
          ['Abbreviations', '1. Executive summary', '2. Introduction and methodology', '6. Completeness of required data elements',
           '7. Data coherence checks', '9. Data quality ranking', '10. Conclusions and recommendations']):
    if h not in heads: errors.append('heading ' + h)
body = [t for t in d.tables if t.rows and (t.rows[0].cells[0].text in ('Abbreviation', 'Abréviation'))]
if not body: errors.append('abbreviations')
tiles = [t for t in d.tables if len(t.rows) == 3 and len(t.columns) == 4]
if not tiles: errors.append('tiles')
print('ok' if not errors else ' / '.join(errors))
)";

// The twelve parts of the review, in the document's order.
std::vector<std::string> parts(const std::string& lang) {
    if (lang == "fr")
        return {"Abréviations",
                "1. Synthèse",
                "2. Introduction et méthode",
                "3. Performance du programme",
                "4. Surveillance des décès maternels, néonatals et périnatals et riposte",
                "5. Complétude et promptitude des rapports",
                "6. Complétude des éléments obligatoires",
                "7. Contrôles de cohérence",
                "8. Valeurs aberrantes par rapport à l'historique de chaque formation",
                "9. Classement de la qualité des données",
                "10. Conclusions et recommandations",
                "Annexe A. Plan d\u2019actions correctrices (à compléter)"};
    return {"Abbreviations",
            "1. Executive summary",
            "2. Introduction and methodology",
            "3. Programme performance",
            "4. Maternal, neonatal and perinatal death surveillance and response",
            "5. Reporting completeness and timeliness",
            "6. Completeness of required data elements",
            "7. Data coherence checks",
            "8. Outliers compared with each facility's own history",
            "9. Data quality ranking",
            "10. Conclusions and recommendations",
            "Annex A. Corrective action plan (to be completed)"};
}

// The outline read back from the Word document: the twelve parts in order
// among the top headings; the pages of 4.2, of section 6 and of Annex A are
// landscape, and the pages after 4.2 and after section 6 portrait again; no
// chart part (the charts are pictures). Without a confirmed death mapping
// section 4 is one note and 4.2 with its landscape pages is not there.
void check_outline(const fs::path& docx, const std::string& lang, bool deaths_confirmed) {
    Xml body(docx, "word/document.xml");
    const auto heads = body.strs("//w:body/w:p[w:pPr/w:pStyle/@w:val='Heading1']");
    const auto wanted = parts(lang);
    std::size_t found = 0;
    for (const auto& h : heads)
        if (found < wanted.size() && h == wanted[found]) ++found;
    std::string listed;
    for (const auto& h : heads) listed += h + " / ";
    EXPECT_EQ(found, wanted.size()) << "missing " << (found < wanted.size() ? wanted[found] : "") << " in " << listed;
    // A section's page is set by the first section break after its heading.
    auto orientation = [&](const std::string& start) {
        const std::string heading = "//w:body/w:p[w:pPr/w:pStyle[starts-with(@w:val, 'Heading')]][starts-with(normalize-space(.), '" +
                                    start + "')]";
        EXPECT_EQ(body.count(heading), 1) << start;
        std::string o = body.str("string((" + heading + "/following::w:sectPr)[1]/w:pgSz/@w:orient)");
        return o.empty() ? std::string("portrait") : o;
    };
    const bool assessed = body.count("//w:body/w:p[w:pPr/w:pStyle/@w:val='Heading2'][starts-with(normalize-space(.), '4.2 ')]") == 1;
    if (deaths_confirmed) EXPECT_TRUE(assessed);
    if (assessed) {
        EXPECT_EQ(orientation("4.1 "), "portrait");
        EXPECT_EQ(orientation("4.2 "), "landscape");
    } else {
        EXPECT_EQ(orientation("4. "), "portrait");
    }
    EXPECT_EQ(orientation("5. "), "portrait");
    EXPECT_EQ(orientation("6. "), "landscape");
    EXPECT_EQ(orientation("7. "), "portrait");
    EXPECT_EQ(orientation(lang == "fr" ? "Annexe A." : "Annex A."), "landscape");
    for (const auto& name : t::ooxml::zip_names(docx)) EXPECT_EQ(name.rfind("word/charts/", 0), std::string::npos) << name;
    if (lang == "fr") {
        const std::string all = body.str("string(/)");
        EXPECT_NE(all.find("\u202F%"), std::string::npos);  // 93 %
        EXPECT_TRUE(corvane::base::Regex("[0-9],[0-9]").contains(all));  // 87,5
    }
}

// Checks one written review and keeps copies under build/test-output/rh/.
void check_review(const Home& h, const std::string& stem, const std::string& lang, const std::string& programme,
                  const std::string& header, bool watermark, bool deaths_confirmed = false) {
    const fs::path md = h.reports() / (stem + ".md"), docx = h.reports() / (stem + ".docx");
    ASSERT_TRUE(fs::exists(md)) << md;
    ASSERT_TRUE(fs::exists(docx)) << docx;
    const std::string bytes = corvane::base::read_file(md);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.back(), '\n');
    for (const auto& f : {md, docx})
        corvane::base::copy_file_replacing(f, t::output_dir("rh") / f.filename());

    Xml body(docx, "word/document.xml");
    const std::string all = body.str("string(/)");
    EXPECT_NE(all.find(programme), std::string::npos) << programme;
    std::string headers;
    int header_parts = 0;
    for (const auto& name : t::ooxml::zip_names(docx)) {
        if (name.rfind("word/header", 0) == 0) ++header_parts;
        if (name.rfind("word/header", 0) == 0 || name.rfind("word/footer", 0) == 0)
            headers += Xml(docx, name).str("string(/)") + "\n";
    }
    EXPECT_NE(headers.find(header), std::string::npos) << headers;
    EXPECT_EQ(headers.find("TEST GENERATION") != std::string::npos || headers.find("ESSAI") != std::string::npos,
              watermark);
    // The contents lists are written in (no field placeholder left).
    EXPECT_EQ(all.find("Update Field"), std::string::npos);
    // Annex A is the last section, landscape.
    EXPECT_EQ(body.str("string((//w:sectPr)[last()]/w:pgSz/@w:orient)"), "landscape");
    check_outline(docx, lang, deaths_confirmed);
    // Under Windows these readers are not there; the native suite reads the
    // copies afterwards.
    if (!t::native_tools()) return;
    EXPECT_EQ(python(DOCX_CHECK, {docx, lang}), "ok\n");
    EXPECT_TRUE(converts(docx));
}


// Section 3 shows all its tables and charts: three tables, five figures
// drawn into the reports' figures folder (1280 pixels wide at 200 dpi), no
// replacement sentence; in Word the five charts are inline pictures, in
// this order, and the package holds no chart part.
void check_performance(const Home& h, const std::string& stem, const std::string& lang) {
    const std::string md = corvane::base::read_file(h.reports() / (stem + ".md"));
    const auto from = md.find("\n## 3. "), to = md.find("\n## ", from + 1);
    ASSERT_NE(from, std::string::npos);
    const std::string section = md.substr(from, to - from);
    const bool fr = lang == "fr";
    for (const char* caption : fr ? std::vector<const char*>{"*Table: Indicateurs CPN par formation",
                                                            "*Table: Indicateurs d'accouchement par formation",
                                                            "*Table: Indicateurs de planification familiale par formation"}
                                  : std::vector<const char*>{"*Table: ANC indicators by facility",
                                                             "*Table: Delivery indicators by facility",
                                                             "*Table: Family planning indicators by facility"})
        EXPECT_NE(section.find(caption), std::string::npos) << caption;
    for (const char* none : {"No ANC value is held", "No delivery value is held", "No caesarean was reported",
                             "No caesarean value is held", "No postnatal figure for the mother is held",
                             "No postnatal consultation of the newborn is held", "Every reported figure for the",
                             "No family planning value is held", "No method count is held",
                             "No performance score could", "Aucune valeur CPN", "Aucun accouchement pour",
                             "Aucune césarienne n'a été rapportée", "Aucune césarienne pour cette",
                             "Aucune donnée postnatale", "Aucune consultation postnatale du nouveau-né pour",
                             "Chaque chiffre rapporté", "Aucune valeur PF", "Aucun décompte par méthode",
                             "Aucun score de performance"})
        EXPECT_EQ(section.find(none), std::string::npos) << none;
    const std::vector<std::string> charts = {"_cs.png", "_pnc_mother.png", "_pnc_newborn.png", "_fpmix.png",
                                             "_perf.png"};
    std::size_t images = 0;
    for (std::size_t at = section.find("\n!["); at != std::string::npos; at = section.find("\n![", at + 1)) ++images;
    EXPECT_EQ(images, charts.size());
    const fs::path figures = h.figures(stem);
    ASSERT_FALSE(figures.empty()) << "one folder of pictures for " << stem;
    for (const auto& c : charts) {
        const fs::path png = figures / (stem + c);
        EXPECT_NE(section.find(stem + c + ")"), std::string::npos) << c;
        ASSERT_TRUE(fs::exists(png)) << png;
        const std::string bytes = corvane::base::read_file(png);
        ASSERT_GT(bytes.size(), 24u);
        auto be32 = [&](std::size_t at) {
            return (unsigned(static_cast<unsigned char>(bytes[at])) << 24) |
                   (unsigned(static_cast<unsigned char>(bytes[at + 1])) << 16) |
                   (unsigned(static_cast<unsigned char>(bytes[at + 2])) << 8) |
                   unsigned(static_cast<unsigned char>(bytes[at + 3]));
        };
        EXPECT_EQ(be32(16), 1280u) << c;  // IHDR width
        const auto phys = bytes.find("pHYs");
        ASSERT_NE(phys, std::string::npos) << c;
        EXPECT_EQ(be32(phys + 4), 7874u) << c;  // 200 dpi in pixels per metre
    }
    // Pictures only: no chart data beside them.
    for (const auto& e : fs::directory_iterator(figures)) EXPECT_EQ(e.path().extension(), ".png") << e.path();
    const fs::path docx = h.reports() / (stem + ".docx");
    Xml body(docx, "word/document.xml");
    std::vector<std::string> pictures;
    for (const auto& name : body.strs("//w:drawing/wp:inline/wp:docPr/@name"))
        if (name.rfind(stem + "_", 0) == 0) pictures.push_back(name.substr(stem.size()));
    EXPECT_EQ(pictures, charts);
    EXPECT_EQ(body.count("//w:drawing/wp:anchor"), 0);
    EXPECT_EQ(body.count("//c:chart"), 0);
    for (const auto& name : t::ooxml::zip_names(docx)) EXPECT_EQ(name.rfind("word/charts/", 0), std::string::npos) << name;
}

}  // namespace

// ---- The shared home ---------------------------------------------------------

TEST(RhHomes, Build) {
    const fs::path home = homes() / "dunor";
    fs::remove_all(home);
    fs::create_directories(home);
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home));
    corvane::sample::Options o;
    o.scope = "Dunor";
    o.first_month = 202501;
    o.last_month = 202606;
    o.gas = false;
    o.population = false;
    o.manifest = false;
    const auto summary = corvane::sample::write_exports(o, home / "inbox");
    std::vector<fs::path> files;
    for (const auto& f : summary.files) files.push_back(home / "inbox" / f);
    const auto record = corvane::core::store::importer::import_files(files, false);
    ASSERT_TRUE(record.errors.empty());
    fs::remove_all(home / "inbox");
}

// ---- District reviews ------------------------------------------------------------

TEST(RhHome, DunorJune) {
    Home h;
    auto r = rh(h.dir.path(), "Dunor 202606");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("  Word: "), std::string::npos);
    check_review(h, "RH_DQ_Dunor_202606_en", "en", "Dunor Health District \u00B7 June 2026",
                 "RH performance and data quality \u2013 Dunor \u2013 June 2026", false);
    check_performance(h, "RH_DQ_Dunor_202606_en", "en");
}

// fontconfig keeps the cache of the shipped fonts in a folder of the
// programs' own and prints nothing about it, even where the user's home and
// cache folders cannot be written: the cache goes to the data home then.
TEST(RhHome, NothingOnStandardErrorWhenTheUsersFoldersCannotBeWritten) {
    Home h;
    t::TempDir locked("read-only-home");
    // A file where the cache folder would be: no account, not even an
    // administrator's, makes a folder below it; and the home read-only.
    const fs::path cache = locked.path() / "cache";
    corvane::base::write_file_atomic(cache, "");
    fs::permissions(locked.path(), fs::perms::owner_read | fs::perms::owner_exec);
    auto env = t::home_env(locked.path());
    env.emplace_back("CORVANE_HOME", corvane::base::path_text(h.root));
    for (const char* name : {"XDG_CACHE_HOME", "LOCALAPPDATA"}) env.emplace_back(name, corvane::base::path_text(cache));
    const auto r = t::run_program(t::program_path("corvane-rh"), {"Dunor", "202606"}, env, true);
    fs::permissions(locked.path(), fs::perms::owner_all);
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    EXPECT_EQ(r.errors, "");
    EXPECT_NE(r.output.find("  Word: "), std::string::npos);
    // Wine names the local application-data folder itself.
    if (t::native_tools()) {
        EXPECT_FALSE(fs::is_empty(h.root / "cache" / "fontconfig"));
    }
}

TEST(RhHome, DunorJunePreview) {
    Home h;
    auto r = rh(h.dir.path(), "Dunor 202606 --preview-mpdsr");
    ASSERT_EQ(r.status, 0) << r.output;
    check_review(h, "RH_DQ_Dunor_202606_en_TEST", "en", "Dunor Health District \u00B7 June 2026",
                 "RH performance and data quality \u2013 Dunor \u2013 June 2026", true, true);
}

TEST(RhHome, DunorSecondQuarterInFrench) {
    Home h;
    auto r = rh(h.dir.path(), "Dunor 2026Q2 --lang fr");
    ASSERT_EQ(r.status, 0) << r.output;
    check_review(h, "RH_DQ_Dunor_2026Q2_fr", "fr", "District de santé de Dunor \u00B7 ",
                 "Performance et qualité des données SR \u2013 Dunor \u2013 ", false);
    check_performance(h, "RH_DQ_Dunor_2026Q2_fr", "fr");
}

TEST(RhHome, SelfTestDocument) {
    Home h;
    auto r = rh(h.dir.path(), "--selftest");
    ASSERT_EQ(r.status, 0) << r.output;
    const fs::path reports = h.dir.path() / "CORVANE/selftest/rh/reports";
    const fs::path docx = reports / "RH_DQ_Sample_202609_en_SELFTEST.docx";
    ASSERT_TRUE(fs::exists(docx)) << r.output;
    // The self-test document's name is the one the document tests keep
    // theirs under: kept in a folder of this test's own.
    corvane::base::copy_file_replacing(docx, t::own_output_dir("rh") / docx.filename());
    check_outline(docx, "en", true);
    if (!t::native_tools()) return;  // read natively afterwards
    EXPECT_EQ(python(DOCX_CHECK, {docx, "en"}), "ok\n");
    EXPECT_TRUE(converts(docx));
}

// ---- Paths -----------------------------------------------------------------------

namespace {

// The pictures a package shows: for each a:blip of the parts named, the
// bytes of the part its relationship points to ("" when it points nowhere).
std::vector<std::string> shown_pictures(const fs::path& package, const std::vector<std::string>& parts) {
    std::vector<std::string> out;
    for (const std::string& part : parts) {
        const std::size_t slash = part.rfind('/');
        const std::string folder = part.substr(0, slash);
        Xml xml(package, part);
        Xml links(package, folder + "/_rels/" + part.substr(slash + 1) + ".rels");
        for (const std::string& id : xml.strs("//a:blip/@r:embed")) {
            std::string target = links.str("string(//rel:Relationship[@Id='" + id + "']/@Target)");
            std::string dir = folder;
            for (; target.starts_with("../"); target.erase(0, 3)) dir.erase(dir.rfind('/'));
            out.push_back(target.empty() ? "" : t::ooxml::try_zip_entry(package, dir + "/" + target).value_or(""));
        }
    }
    return out;
}

// Which of the charts each shown picture is, in the order shown; pictures
// that are none of them (the crest) are left out.
std::vector<std::size_t> charts_shown(const std::vector<std::string>& shown, const std::vector<std::string>& charts) {
    std::vector<std::size_t> out;
    for (const auto& bytes : shown)
        if (auto it = std::find(charts.begin(), charts.end(), bytes); it != charts.end())
            out.push_back(static_cast<std::size_t>(it - charts.begin()));
    return out;
}

}  // namespace

// A data home under folders whose names hold "(", ")", blanks and an accent
// (a Windows documents folder such as "Santé (2026)"): every chart's figure
// line keeps its whole path, so the five charts are pictures of the Word
// document and of a deck made from the Markdown, each the PNG drawn for it.
TEST(RhHome, PicturesUnderAFolderWithParentheses) {
    Home h("Documents/Sant\u00E9 (2026)/RH review) copy");
    auto r = rh(h.root, "Dunor 202606");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string stem = "RH_DQ_Dunor_202606_en";
    const fs::path md = h.reports() / (stem + ".md"), docx = h.reports() / (stem + ".docx");
    std::vector<std::string> charts;
    const fs::path pictures = h.figures(stem);
    ASSERT_FALSE(pictures.empty()) << "one folder of pictures for " << stem;
    for (const char* c : {"_cs.png", "_pnc_mother.png", "_pnc_newborn.png", "_fpmix.png", "_perf.png"}) {
        const fs::path png = pictures / (stem + c);
        ASSERT_TRUE(fs::exists(png)) << png;
        charts.push_back(corvane::base::read_file(png));
    }
    const std::string text = corvane::base::read_file(md);
    std::string figures = corvane::base::path_text(pictures);
    std::replace(figures.begin(), figures.end(), '\\', '/');
    EXPECT_NE(text.find("](<" + figures + "/" + stem + "_cs.png>)\n"), std::string::npos);

    Xml body(docx, "word/document.xml");
    const std::string all = body.str("string(/)");
    EXPECT_EQ(all.find("Figure missing"), std::string::npos);
    EXPECT_EQ(all.find("]("), std::string::npos) << "no figure line left as text";
    const std::vector<std::size_t> each = {0, 1, 2, 3, 4};
    EXPECT_EQ(charts_shown(shown_pictures(docx, {"word/document.xml"}), charts), each);

    const fs::path pptx = h.reports() / (stem + ".pptx");
    corvane::core::render::slides::from_markdown(md, pptx, "Dunor", "en", "Dunor", false);
    std::vector<std::string> slides;
    for (const auto& name : t::ooxml::zip_names(pptx))
        if (name.starts_with("ppt/slides/slide") && name.ends_with(".xml")) slides.push_back(name);
    std::sort(slides.begin(), slides.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    EXPECT_EQ(charts_shown(shown_pictures(pptx, slides), charts), each);
    for (const auto& f : {docx, pptx})
        corvane::base::copy_file_replacing(f, t::output_dir("rh") /
                                                  ("parentheses_" + corvane::base::path_text(f.filename())));
}
