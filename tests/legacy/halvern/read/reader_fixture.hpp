#pragma once
// The programme readers' tests: a scratch data tree, with the element
// catalogue written from (id, name) pairs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "legacy/halvern/read/tree_support.hpp"

namespace corvane::testing {

class ReaderTree : public ::testing::Test {
protected:
    std::filesystem::path root() const { return tree_.root(); }

    // Writes `bytes` at root()/relative (UTF-8), creating its folders.
    void write(const std::string& relative, const std::string& bytes) const {
        tree_.put(std::filesystem::path(std::u8string(relative.begin(), relative.end())), bytes);
    }

    // _metadata/all_dataelements.json of these (id, name) pairs.
    void catalogue(const std::vector<std::pair<std::string, std::string>>& elements) const {
        std::string text = "[";
        for (std::size_t i = 0; i < elements.size(); ++i)
            text += (i ? ", " : "") + std::string("{\"id\": \"") + elements[i].first + "\", \"name\": \"" +
                    elements[i].second + "\"}";
        write("_metadata/all_dataelements.json", text + "]");
    }

private:
    halvern::ScratchTree tree_;
};

}  // namespace corvane::testing
