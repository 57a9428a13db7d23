#pragma once
// Reading a saved .docx back as a reader would, through the shared OOXML
// test helpers, plus where the renderer's tests leave their documents.
#include <filesystem>
#include <string>

#include "office/docx.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace corvane::testing::docx_read {

using ooxml::Xml;
using ooxml::zip_entry;
using ooxml::zip_names;

// Saves the document under build/test-output/render/<name> and returns the
// path, so the file can be opened after the run.
inline std::filesystem::path save_output(office::docx::Document& document, const std::string& name) {
    std::filesystem::path out = output_dir("render") / name;
    document.save(out);
    return out;
}

}  // namespace corvane::testing::docx_read
