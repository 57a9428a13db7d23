#pragma once
// The words of a PDF as pdftotext places them (-raw -bbox: in the order
// they are drawn, each with its box), for the checks that read a document
// as LibreOffice drew it. What a program drew outside a page is not there.
#include <filesystem>
#include <string>
#include <vector>

namespace corvane::testing {

// One word of a PDF page, in points from the page's top-left corner.
struct PdfWord {
    double left = 0, top = 0, right = 0, bottom = 0;
    std::string text;
};

struct PdfPage {
    double width = 0, height = 0;
    std::vector<PdfWord> words;  // in the order they are drawn
};

// Every page of a PDF, its words in drawing order (the word list is written
// beside the PDF, as .words.html). A failed pdftotext fails the test.
std::vector<PdfPage> pdf_pages(const std::filesystem::path& pdf);

// The words of a text split at blanks, line feeds, no-break and narrow
// no-break spaces, as pdftotext splits what it reads.
std::vector<std::string> blank_split(const std::string& text);

}  // namespace corvane::testing
