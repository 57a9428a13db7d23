#pragma once
// Sample documents shared by the word-processing tests: each writer puts one
// document that exercises a group of features into a folder, and the
// rendering test converts every one of them. The tests read them back with
// support/ooxml.hpp.
#include <filesystem>
#include <string>
#include <vector>

#include "office/chart.hpp"

namespace corvane::office::samples {

// A PNG of the given size (drawn with cairo) and a small JPEG (34 x 47 px).
std::string png(int width, int height);
std::string jpeg();
// A two-series chart with an absent value.
BarChart chart();

std::filesystem::path write_text_document(const std::filesystem::path& dir);
std::filesystem::path write_table_document(const std::filesystem::path& dir);
std::filesystem::path write_section_document(const std::filesystem::path& dir);
std::filesystem::path write_picture_document(const std::filesystem::path& dir);
std::filesystem::path write_chart_document(const std::filesystem::path& dir);
// All of the above.
std::vector<std::filesystem::path> write_all(const std::filesystem::path& dir);

}  // namespace corvane::office::samples
