/*
 * Runs pdftotext on a PDF and turns the HTML word list it writes into pages and words. The list is
 * scanned line by line with plain string searches, not with an XML parser, so it relies on each
 * page tag and each word element standing on a line of its own. blank_split cuts ordinary text at
 * the same blanks, so that expected text can be compared with those words.
 */
#include "support/pdf_words.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "base/files.hpp"
#include "support/support.hpp"

namespace corvane::testing {

namespace fs = std::filesystem;

namespace {

// "&amp;" has to come last: "&amp;lt;" stands for the text "&lt;", and replacing it first would
// turn that into "<". Searching on from at + 1 likewise keeps a replacement from being read again.
std::string xml_unescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, std::string_view(from).size(), to);
    return text;
}

// For width="595.28" the number starts past the name, the equals sign and the quote, hence the +
// 2; stod stops at the closing quote. A missing attribute gives 0.
double number_after(const std::string& line, const std::string& name) {
    const std::size_t at = line.find(name + "=\"");
    return at == std::string::npos ? 0 : std::stod(line.substr(at + name.size() + 2));
}

}  // namespace

std::vector<PdfPage> pdf_pages(const fs::path& pdf) {
    const fs::path html = fs::path(pdf).replace_extension(".words.html");
    const auto r = run_command("pdftotext -raw -bbox " + shell_quote(base::path_text(pdf)) + " " +
                               shell_quote(base::path_text(html)));
    // A failed expectation marks the test but does not stop this function, so the reading below
    // still runs.
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<PdfPage> pages;
    const std::string text = base::read_file(html);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.find("<page ") != std::string::npos) {
            pages.push_back({number_after(line, "width"), number_after(line, "height"), {}});
        } else if (line.find("<word ") != std::string::npos && !pages.empty()) {
            // A ">" within the word is written as "&gt;", so the first one ends the opening tag.
            const std::size_t open = line.find('>');
            const std::size_t close = line.rfind("</word>");
            pages.back().words.push_back({number_after(line, "xMin"), number_after(line, "yMin"),
                                          number_after(line, "xMax"), number_after(line, "yMax"),
                                          xml_unescaped(line.substr(open + 1, close - open - 1))});
        }
    }
    return pages;
}

std::vector<std::string> blank_split(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    // Going one step past the end acts as a final blank, which flushes the last word.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool blank = i == text.size() || text[i] == ' ' || text[i] == '\n' ||
                           text.compare(i, 2, "\u00a0") == 0 || text.compare(i, 3, "\u202f") == 0;
        if (!blank) {
            word += text[i];
            continue;
        }
        if (!word.empty()) out.push_back(word);
        word.clear();
        // The no-break space is two bytes in UTF-8 and the narrow one three; the loop's own step
        // covers the first, so 1 or 2 are added. Otherwise the remaining bytes would begin the
        // next word.
        if (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80) i += text.compare(i, 2, "\u00a0") == 0 ? 1 : 2;
    }
    return out;
}

}  // namespace corvane::testing
