// The zip package: parts, relationships, content types, core properties,
// untouched parts kept byte for byte, and the locked-target refusal.
#include <gtest/gtest.h>

#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "base/error.hpp"
#include "base/files.hpp"
#include "office/package.hpp"
#include "office/xml.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace office = corvane::office;
namespace xml = corvane::office::xml;
using corvane::testing::TempDir;

namespace {

// Builds a small package with a main document, a picture, and a chart with its workbook. The order
// of the relate calls matters: the picture gets rId1 and the chart rId2, which the relationship
// test relies on.
office::Package sample_package() {
    office::Package pkg;
    xmlDocPtr doc = xml::new_document("w:document", {"r"});
    xml::append(xml::append(xmlDocGetRootElement(doc), "w:body"), "w:p");
    // This reference is used again after more parts have been added, so a part must keep its
    // address while the package grows.
    office::Part& main = pkg.add_xml_part("/word/document.xml", office::content_type::wml_document, doc);
    pkg.relate(main, office::reltype::office_document);
    // The bytes need not be a real picture, since the package stores them without looking inside.
    office::Part& img = pkg.add_part("/word/media/image1.png", office::content_type::png, std::string("\x89PNG", 4));
    main.relate(img, office::reltype::image);
    office::Part& chart = pkg.add_part("/word/charts/chart1.xml", office::content_type::chart, "<c/>");
    main.relate(chart, office::reltype::chart);
    pkg.add_part("/word/embeddings/Microsoft_Excel_Sheet1.xlsx", office::content_type::xlsx, "PK");
    // Chart and workbook lie in sibling folders, so this relationship needs a target that climbs
    // with "../".
    chart.relate(*pkg.part("/word/embeddings/Microsoft_Excel_Sheet1.xlsx"), office::reltype::package);
    return pkg;
}

}  // namespace

TEST(PackageTest, RoundTripKeepsPartsRelationshipsAndContentTypes) {
    office::Package pkg = sample_package();
    office::CoreProperties core;
    // The ampersand has to be escaped in the XML and come back as a single character.
    core.title = "Rapport & revue";
    core.creator = "Corvane";
    pkg.set_core_properties(core);
    std::string bytes = pkg.to_bytes();

    office::Package back = office::Package::from_bytes(bytes);
    // The main part is found through the package's own relationship, not by a fixed name.
    office::Part* main = back.related_part(office::reltype::office_document);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->name(), "/word/document.xml");
    EXPECT_EQ(main->content_type(), office::content_type::wml_document);
    ASSERT_EQ(main->related_of_type(office::reltype::image).size(), 1u);
    EXPECT_EQ(main->related_of_type(office::reltype::image)[0]->name(), "/word/media/image1.png");
    // Targets are written relative to the folder of the part that owns the relationship, here
    // /word/.
    EXPECT_EQ(main->rels().all()[0].target, "media/image1.png");
    office::Part* chart = back.part("/word/charts/chart1.xml");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->content_type(), office::content_type::chart);
    ASSERT_EQ(chart->rels().all().size(), 1u);
    EXPECT_EQ(chart->rels().all()[0].target, "../embeddings/Microsoft_Excel_Sheet1.xlsx");
    EXPECT_EQ(chart->related(chart->rels().all()[0].id)->name(), "/word/embeddings/Microsoft_Excel_Sheet1.xlsx");
    EXPECT_EQ(back.part("/word/embeddings/Microsoft_Excel_Sheet1.xlsx")->content_type(), office::content_type::xlsx);
    EXPECT_EQ(back.core_properties().title, "Rapport & revue");
    EXPECT_EQ(back.core_properties().creator, "Corvane");
    // No creation time was assigned above, so one must have been filled in on the way.
    EXPECT_FALSE(back.core_properties().created.empty());

}

TEST(PackageTest, ContentTypeListHasDefaultsAndOverrides) {
    office::Package pkg = sample_package();
    corvane::testing::TempDir dir;
    auto path = dir.path() / "p.docx";
    pkg.save(path);
    std::string types = corvane::testing::ooxml::unzip(path).at("[Content_Types].xml");
    // These searches compare raw text, so they also depend on the order of the attributes and the
    // spacing.
    EXPECT_NE(types.find("<Default Extension=\"png\" ContentType=\"image/png\"/>"), std::string::npos)
        << types;
    EXPECT_NE(types.find("<Default Extension=\"xlsx\" ContentType=\"" + std::string(office::content_type::xlsx)),
              std::string::npos);
    EXPECT_NE(types.find("<Override PartName=\"/word/charts/chart1.xml\" ContentType=\"" +
                              std::string(office::content_type::chart)),
              std::string::npos);
    EXPECT_NE(types.find("<Override PartName=\"/word/document.xml\""), std::string::npos);
    // The png default already covers the picture, so it must have no entry of its own. The chart
    // and the main document need one because their types are not the general type of .xml files.
    EXPECT_EQ(types.find("PartName=\"/word/media/image1.png\""), std::string::npos);
}

TEST(PackageTest, NextIndexFillsGapsAndIgnoresOtherNames) {
    office::Package pkg;
    // Only digits between prefix and suffix count: chart.xml has none and "Ex2" is not a number,
    // while "02" is read as 2. That leaves 1, 2 and 3 taken.
    for (const char* n : {"/word/charts/chart1.xml", "/word/charts/chart3.xml", "/word/charts/chart.xml",
                          "/word/charts/chartEx2.xml", "/word/charts/chart02.xml"})
        pkg.add_part(n, office::content_type::chart, "<c/>");
    // chart02 uses 2, so the first free number is 4.
    EXPECT_EQ(pkg.next_index("/word/charts/chart", ".xml"), 4);
    pkg.remove_part("/word/charts/chart02.xml");
    // With chart02 gone, the gap at 2 is filled before 4 is considered.
    EXPECT_EQ(pkg.next_index("/word/charts/chart", ".xml"), 2);
    EXPECT_EQ(pkg.next_part_name("/word/media/image", ".png"), "/word/media/image1.png");
    // A name already in use is refused instead of replacing the part, and so is a name without the
    // leading slash.
    EXPECT_THROW(pkg.add_part("/word/charts/chart1.xml", "x"), corvane::base::ValueError);
    EXPECT_THROW(pkg.add_part("word/x.xml", "x"), corvane::base::ValueError);
}

TEST(PackageTest, RelationshipIdsAreFreshAndReused) {
    office::Package pkg = sample_package();
    office::Part* main = pkg.part("/word/document.xml");
    office::Part* img = pkg.part("/word/media/image1.png");
    std::string again = main->relate(*img, office::reltype::image);
    // The same target and type give back the existing id instead of a second entry.
    EXPECT_EQ(again, "rId1");
    std::string link = main->relate_external("https://example.org/a?b&c", office::reltype::hyperlink);
    // The sample already uses rId1 and rId2, so the next new id is 3.
    EXPECT_EQ(link, "rId3");
    // An external target has no part in the package, so the lookup gives null and callers must
    // check for it.
    EXPECT_EQ(main->related(link), nullptr);
    office::Package back = office::Package::from_bytes(pkg.to_bytes());
    const office::Relationship* r = back.part("/word/document.xml")->rels().find(link);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->external);
    // The ampersand in the address must survive being written as an XML attribute and read again.
    EXPECT_EQ(r->target, "https://example.org/a?b&c");
}

TEST(PackageTest, TargetsResolveBothWays) {
    struct Case {
        const char* folder;
        const char* part;
        const char* target;
    };
    // Each case is checked in both directions. From /word/charts/ to /word/embeddings/a.xlsx only
    // /word/ is shared, so one "../" leaves charts before the path goes down into embeddings.
    for (const Case& c : {Case{"/word/", "/word/media/image1.png", "media/image1.png"},
                          Case{"/word/charts/", "/word/embeddings/a.xlsx", "../embeddings/a.xlsx"},
                          Case{"/", "/word/document.xml", "word/document.xml"},
                          Case{"/ppt/slides/", "/ppt/charts/chart1.xml", "../charts/chart1.xml"}}) {
        EXPECT_EQ(office::Package::relative_target(c.folder, c.part), c.target);
        EXPECT_EQ(office::Package::resolve_target(c.folder, c.target), c.part);
    }
    // A target that begins with a slash is already a full part name, so the folder is ignored.
    EXPECT_EQ(office::Package::resolve_target("/word/", "/docProps/core.xml"), "/docProps/core.xml");
}

TEST(PackageTest, UntouchedPartsKeepTheirBytes) {
    office::Package pkg = sample_package();
    // The extra spaces and single quotes would not survive writing the XML out anew, so any
    // rewrite of this part shows up.
    pkg.add_part("/word/odd.xml", "application/xml", "<a   b='1'  >text</a>");
    std::string first = pkg.to_bytes();
    office::Package back = office::Package::from_bytes(first);
    // Reading a part does not rewrite it; editing another part leaves it alone.
    back.part("/word/odd.xml")->xml_for_reading();
    // Going through root() gives a tree that can be changed, and that change has to reach the
    // saved bytes.
    xmlNodePtr body = xml::child(back.part("/word/document.xml")->root(), "w:body");
    xml::append(body, "w:p");
    office::Package again = office::Package::from_bytes(back.to_bytes());
    EXPECT_EQ(again.part("/word/odd.xml")->bytes(), "<a   b='1'  >text</a>");
    // One paragraph comes from the sample and one from the edit, which shows that the edited part
    // really was written again.
    EXPECT_EQ(xml::children(xml::child(again.part("/word/document.xml")->root(), "w:body"), "w:p").size(), 2u);
}

TEST(PackageTest, RefusesWhatIsNoPackage) {
    // A web page saved in place of a document must be refused from memory as well as from a file.
    EXPECT_THROW(office::Package::from_bytes("<html>login</html>"), corvane::base::ValueError);
    TempDir dir;
    auto path = dir.path() / "a.zip";
    corvane::base::write_file_atomic(path, "not a zip");
    EXPECT_THROW(office::Package::open(path), corvane::base::ValueError);
}

TEST(PackageTest, LockedTargetRaisesAndKeepsTheOldFile) {
    TempDir dir;
    auto path = dir.path() / "report.docx";
    office::Package pkg = sample_package();
    // A first save without any lock provides the old file that the refused saves must leave
    // intact.
    pkg.save(path);
    std::string before = corvane::base::read_file(path);
    // An office suite's lock file beside the document.
    for (std::string lock : {".~lock.report.docx#", "~$report.docx", "~$port.docx"}) {
        corvane::base::write_file_atomic(dir.path() / lock, "x");
        EXPECT_THROW(pkg.save(path), office::FileLockedError) << lock;
        EXPECT_EQ(corvane::base::read_file(path), before);
        // Each lock is removed before the next is tried, so every name is tested alone and the
        // last save finds none.
        std::filesystem::remove(dir.path() / lock);
    }
    pkg.save(path);  // free again
#ifdef _WIN32
    // Word holds an open document without sharing write access.
    const std::string saved = corvane::base::read_file(path);
    // Sharing only read access means that others can still read the file but cannot write or
    // replace it while the handle is open.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(pkg.save(path), office::FileLockedError);
    // The handle must be closed before the final save, which is expected to succeed.
    CloseHandle(held);
    EXPECT_EQ(corvane::base::read_file(path), saved);
    pkg.save(path);
#else
    // A folder that refuses the temporary file.
    if (::geteuid() != 0) {
        // Without write permission no new file can be created in the folder. Root ignores these
        // permission bits, so the check is skipped for that user.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_THROW(pkg.save(path), office::FileLockedError);
        // The permissions are given back so that the temporary folder can be emptied and deleted
        // at the end.
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    }
#endif
}
