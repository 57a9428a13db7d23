#pragma once
// The two sample district homes every test of the district tool shares,
// written once by the CTest fixtures halvern_dunor_home and
// halvern_region_home (tests/legacy/halvern/homes): `corvane-sample home`
// with CORVANE_DISTRICT_HOME set, under build/test-output/halvern/<name>/:
//   home/      the data home (Dunor: its inbox of fetch files kept)
//   district/  the district tool's data tree D, January 2025 to June 2026
// halvern writes into its home: a test runs it on a copy of the folders it
// writes (copy_district_tree), never on D itself.
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::testing::halvern {

std::filesystem::path dunor_sample();   // build/test-output/halvern/dunor
std::filesystem::path region_sample();  // build/test-output/halvern/region

// Copies D's _metadata and the named folders of D into `to` (created), then
// the shipped reference metadata into to/_metadata as the first-run setup
// would (a file already there is kept).
void copy_district_tree(const std::filesystem::path& district, const std::filesystem::path& to,
                        const std::vector<std::string>& folders);

// The district tool's Word documents open in python-docx (more than five
// tables, at least `pictures` pictures each) and convert to PDF in one
// LibreOffice process (more than three pages each); copies of them and their
// PDFs stay in build/test-output/<kept_in>. Natively only: under Windows, or
// without LibreOffice, it skips the rest of the calling test.
void expect_word_documents_readable(const std::vector<std::filesystem::path>& documents, const std::string& kept_in,
                                    int pictures);

}  // namespace corvane::testing::halvern
