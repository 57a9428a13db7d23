#pragma once
// The parts of a new word-processing document, written by this program.
#include <string>

namespace corvane::office::docx::detail {

std::string default_document_xml();
std::string default_styles_xml();
std::string default_numbering_xml();
std::string default_settings_xml();
// An empty header (w:hdr) or footer (w:ftr) holding one empty paragraph.
std::string default_header_xml(bool footer);

}  // namespace corvane::office::docx::detail
