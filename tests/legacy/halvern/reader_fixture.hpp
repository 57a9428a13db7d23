#pragma once
// A scratch data tree for the programme readers' tests: the data home set
// to a fresh folder for the life of the fixture, with helpers that write
// its files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "legacy/halvern/apppaths.hpp"
#include "support/support.hpp"

namespace corvane::testing {

class ReaderTree : public ::testing::Test {
protected:
    ReaderTree() : root_(tmp_.path() / "tree") {
        legacy::halvern::apppaths::set_DATA(root_);
    }
    ~ReaderTree() override { legacy::halvern::apppaths::reset_DATA(); }

    const std::filesystem::path& root() const { return root_; }

    // Writes `bytes` at root()/relative, creating its folders.
    void write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = root_ / std::filesystem::path(std::u8string(relative.begin(), relative.end()));
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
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
    TempDir tmp_;
    std::filesystem::path root_;
};

}  // namespace corvane::testing
