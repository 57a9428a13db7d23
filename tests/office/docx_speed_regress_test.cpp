// The package writer's own zip container: large parts deflated in pieces
// on several threads must still read back whole, the bytes must not depend
// on the run, and a document big enough to take that path must reopen as
// written, with its properties still in schema order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <zip.h>

#include "office/docx.hpp"
#include "office/package.hpp"
#include "office/xml.hpp"
#include "support/support.hpp"

namespace office = corvane::office;
namespace docx = corvane::office::docx;
namespace xml = corvane::office::xml;

namespace {

// Bytes that barely compress, so pieces end far from their input size.
std::string noise(std::size_t n, std::uint32_t seed) {
    std::string out(n, '\0');
    for (auto& c : out) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return out;
}

// Every entry of the archive, read with libzip (CRC checked on reading).
std::vector<std::pair<std::string, std::string>> read_entries(const std::string& bytes, std::vector<int>* methods = nullptr) {
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    zip_t* za = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err) : nullptr;
    EXPECT_NE(za, nullptr) << zip_error_strerror(&err);
    std::vector<std::pair<std::string, std::string>> out;
    if (!za) {
        if (src) zip_source_free(src);
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        std::string data(static_cast<std::size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        EXPECT_NE(f, nullptr) << st.name;
        if (!f) continue;
        zip_int64_t got = st.size ? zip_fread(f, data.data(), st.size) : 0;
        EXPECT_EQ(got, static_cast<zip_int64_t>(st.size)) << st.name;
        EXPECT_EQ(zip_fclose(f), 0) << st.name << ": CRC or stream error";
        if (methods) methods->push_back(st.comp_method);
        out.emplace_back(st.name, std::move(data));
    }
    zip_close(za);
    return out;
}

office::CoreProperties fixed_properties() {
    office::CoreProperties props;
    props.title = "Speed";
    props.created = "2026-01-31T08:00:00Z";
    props.modified = "2026-01-31T08:00:00Z";
    return props;
}

}  // namespace

TEST(PackageZip, PartsOfEverySizeReadBackWholeAndTheSameEveryTime) {
    // Empty, small, exactly one piece, just over, several pieces of text and
    // of noise, and a stored picture: sizes around the piece boundaries.
    const std::size_t piece = std::size_t{1} << 20;
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string text;
    while (text.size() < 3 * piece + 12345) text += "<w:p><w:r><w:t>District " + std::to_string(text.size()) + "</w:t></w:r></w:p>";
    std::vector<Case> cases = {
        {"/empty.xml", ""},
        {"/small.xml", "<a/>"},
        {"/one_piece.bin", noise(piece, 1)},
        {"/just_over.bin", noise(piece + 1, 2)},
        {"/text.xml", text},
        {"/noise.bin", noise(2 * piece + 777, 3)},
        {"/media/image1.png", noise(300000, 4)},
    };
    auto build = [&] {
        office::Package pkg;
        for (const auto& c : cases) pkg.add_part(c.name, "application/octet-stream", c.bytes);
        pkg.set_core_properties(fixed_properties());
        return pkg.to_bytes();
    };
    const std::string first = build();
    EXPECT_EQ(first, build()) << "the same parts gave different bytes";

    std::vector<int> methods;
    auto entries = read_entries(first, &methods);
    for (const auto& c : cases) {
        bool found = false;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if ("/" + entries[i].first != c.name) continue;
            found = true;
            EXPECT_EQ(entries[i].second.size(), c.bytes.size()) << c.name;
            EXPECT_TRUE(entries[i].second == c.bytes) << c.name << " came back changed";
            EXPECT_EQ(methods[i], std::string(c.name).ends_with(".png") ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << c.name;
        }
        EXPECT_TRUE(found) << c.name;
    }

    // And the package reader takes it back.
    office::Package again = office::Package::from_bytes(first);
    for (const auto& c : cases) {
        office::Part* p = again.part(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_TRUE(p->bytes() == c.bytes) << c.name;
    }
}

TEST(PackageZip, LargeTableDocumentReopensAsWrittenInSchemaOrder) {
    docx::Document doc;
    doc.set_core_properties(fixed_properties());
    for (int page = 0; page < 60; ++page) {
        docx::Table t = doc.add_table(40, 6);
        t.set_autofit(false);
        t.set_style("Table Grid");  // added after the width and layout: must still come first
        t.set_column_widths({docx::mm(50), docx::mm(25), docx::mm(25), docx::mm(25), docx::mm(25), docx::mm(20)});
        std::vector<docx::Row> rows = t.rows();
        rows[0].set_header().set_cant_split();
        for (int r = 0; r < 40; ++r) {
            std::vector<docx::Cell> cells = rows[static_cast<std::size_t>(r)].cells();
            for (int c = 0; c < 6; ++c) {
                docx::Paragraph p = cells[static_cast<std::size_t>(c)].first_paragraph();
                p.set_alignment(docx::Align::right).set_space_after(0);  // spacing ranks before jc
                docx::Run run = p.add_run("v" + std::to_string(page * 1000 + r * 10 + c));
                run.set_size(8.5);
                run.set_bold(true);  // b ranks before sz
                if ((r + c) % 5 == 0) cells[static_cast<std::size_t>(c)].set_shading("FCE4D6");
            }
        }
    }
    const std::string bytes = doc.to_bytes();
    EXPECT_EQ(bytes, doc.to_bytes());
    const std::string document_xml = doc.main_part().bytes();
    ASSERT_GT(document_xml.size(), std::size_t{2} << 20) << "too small to be cut in pieces";

    auto out = corvane::testing::output_dir("docx_speed") / "large_tables.docx";
    doc.save(out);
    auto reopened = docx::Document::open(out);
    EXPECT_EQ(reopened->main_part().bytes(), document_xml);
    ASSERT_EQ(reopened->tables().size(), 60u);
    docx::Cell last = reopened->tables().back().cell(39, 5);
    EXPECT_EQ(last.text(), "v59395");

    // Spot checks of the order the schema asks for.
    EXPECT_NE(document_xml.find("<w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
                                "<w:tblLayout w:type=\"fixed\"/>"),
              std::string::npos);
    EXPECT_NE(document_xml.find("<w:pPr><w:spacing w:after=\"0\"/><w:jc w:val=\"right\"/></w:pPr>"), std::string::npos);
    EXPECT_NE(document_xml.find("<w:rPr><w:b/><w:sz w:val=\"17\"/></w:rPr>"), std::string::npos);
    EXPECT_NE(document_xml.find("<w:tcPr><w:tcW w:w=\"1133\" w:type=\"dxa\"/><w:shd w:val=\"clear\" w:color=\"auto\" "
                                "w:fill=\"FCE4D6\"/></w:tcPr>"),
              std::string::npos);
}
