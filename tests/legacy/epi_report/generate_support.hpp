#pragma once
// What the report build's tests read back from what it wrote: the lines of
// its Markdown, the places of headings among them, the header parts of a
// Word document and the parts of a package.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/files.hpp"
#include "support/ooxml.hpp"

namespace corvane::testing::epi::generated {

using Texts = std::vector<std::string>;

// The file's lines, split at LF, a CR before it dropped (the Markdown is a
// text file: CR LF on Windows); no empty line after the last newline.
inline Texts markdown_lines(const std::filesystem::path& file) {
    const std::string text = base::read_file(file);
    Texts lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        if (end != std::string::npos && line.ends_with('\r')) line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The first line from `from` on that starts so; lines.size() for none.
inline std::size_t index_of(const Texts& lines, const std::string& start, std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].starts_with(start)) return i;
    return lines.size();
}

inline long count_of(const Texts& lines, const std::string& start) {
    long n = 0;
    for (const auto& line : lines) n += line.starts_with(start) ? 1 : 0;
    return n;
}

// Every header part of a Word document, joined.
inline std::string header_parts(const std::filesystem::path& docx) {
    std::string all;
    for (const auto& name : ooxml::zip_names(docx))
        if (name.starts_with("word/header")) all += ooxml::zip_entry(docx, name);
    return all;
}

// The XML parts of a package whose names start so (ppt/slides/slide: the
// slides).
inline int parts_named(const std::filesystem::path& package, const std::string& prefix) {
    int n = 0;
    for (const auto& name : ooxml::zip_names(package))
        n += name.starts_with(prefix) && name.ends_with(".xml") ? 1 : 0;
    return n;
}

}  // namespace corvane::testing::epi::generated
