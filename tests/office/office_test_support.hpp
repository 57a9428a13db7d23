#pragma once
// Small helpers shared by the office tests: where they leave the documents
// they write, and the lookups they repeat in the parts they read back.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "office/xml.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace corvane::testing::office_tests {

// build/test-output/office/<suite>.<test>: every document a test writes
// stays in a folder of its own, so that no two tests running at once write
// or read the same file (Windows refuses to replace a file another opened).
inline std::filesystem::path out_dir() { return own_output_dir("office"); }

// The target of the relationship with the given id ("" when there is none).
inline std::string rel_target(const ooxml::Xml& rels, const std::string& id) {
    return rels.str("string(//rel:Relationship[@Id='" + id + "']/@Target)");
}

// The target of the first relationship of the given type ("" when none).
inline std::string rel_target_of_type(const ooxml::Xml& rels, const std::string& type) {
    return rels.str("string(//rel:Relationship[@Type='" + type + "']/@Target)");
}

// Expects the element children `names` (local names, WordprocessingML) of a
// `container` such as "w:rPr" to stand in the writer's schema order; `label`
// names the container in a failure.
inline void expect_in_schema_order(const std::string& container, const std::vector<std::string>& names,
                                   const std::string& label) {
    int last = -1;
    for (const auto& n : names) {
        int rank = corvane::office::xml::order_rank(container, "w:" + n);
        EXPECT_GE(rank, last) << label << " " << n;
        last = rank;
    }
}

}  // namespace corvane::testing::office_tests
