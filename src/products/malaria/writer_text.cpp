// Runs, rich text, headings, paragraphs and lists of the letter.
#include "products/malaria/writer.hpp"

namespace corvane::products::malaria::word {

namespace detail {

// The letter's running text is written here, each piece into the document and, for most methods,
// into blocks and md as well. Text with markup is cut by rich_pieces into plain, bold and
// bracketed pieces, and rich writes one run for each. Headings, paragraphs and lists add a
// paragraph, set its spacing, fill it with runs and then append their records, so all three
// outputs keep the order of the calls. The records keep the markup that the document turns into
// formatting.
void spacing(od::Paragraph paragraph, double before, double after, std::optional<double> line) {
    paragraph.set_space_before(before).set_space_after(after);
    if (line && *line != 0) paragraph.set_line_spacing(*line);
}

od::Run run(od::Paragraph paragraph, std::string_view text, std::optional<double> size, bool bold, bool italic,
            std::optional<Rgb> colour, std::string_view font) {
    od::Run r = paragraph.add_run(text);
    // A size of 0 counts as not given, and the run then keeps the size of its style.
    if (size && *size != 0) r.set_size(*size);
    // Both always written, so the paragraph's style never shows through.
    r.set_bold(bold).set_italic(italic);
    if (colour) r.set_color(colour->hex());
    // The East Asian font is set along with the main one, so characters of those scripts do not
    // fall back to the style's font.
    if (!font.empty()) r.set_font(font).set_font_attr("eastAsia", font);
    return r;
}

// Splits the text without losing anything: the pieces joined together give the input back, markers
// included. "a **b** [c]" becomes "a ", "**b**", " " and "[c]". Empty text gives no pieces.
std::vector<std::string> rich_pieces(std::string_view text) {
    // The spans are "**" + one or more characters but a line feed, as few
    // as possible, + "**"; and "[" + one or more characters but "]" + "]".
    // At each position the bold form is tried first.
    auto span_at = [&](std::size_t i) -> std::size_t {
        if (text.compare(i, 2, "**") == 0) {
            // The search starts one character past the opening stars, so at least one character
            // must stand between the markers; "****" is not a bold span.
            const std::size_t close = text.find("**", i + 3);
            if (close != std::string_view::npos && text.substr(i + 2, close - i - 2).find('\n') == std::string_view::npos)
                return close + 2 - i;
        }
        if (text[i] == '[') {
            const std::size_t close = text.find(']', i + 1);
            // "[]" has nothing inside and stays plain text.
            if (close != std::string_view::npos && close > i + 1) return close + 1 - i;
        }
        return 0;
    };
    std::vector<std::string> pieces;
    // plain marks where the text not yet handed out begins; it is flushed when a span starts and
    // once more at the end.
    std::size_t plain = 0, i = 0;
    while (i < text.size()) {
        const std::size_t n = span_at(i);
        if (n == 0) {
            ++i;
            continue;
        }
        if (i > plain) pieces.emplace_back(text.substr(plain, i - plain));
        pieces.emplace_back(text.substr(i, n));
        i += n;
        plain = i;
    }
    if (plain < text.size()) pieces.emplace_back(text.substr(plain));
    return pieces;
}

void rich(od::Paragraph paragraph, std::string_view text, std::optional<double> size, std::optional<Rgb> colour) {
    for (const std::string& piece : rich_pieces(text)) {
        const bool starts_bold = piece.starts_with("**"), ends_bold = piece.ends_with("**");
        if (starts_bold && ends_bold) {
            // A stray "**" can arrive as a plain piece of its own and passes the test above. The
            // length check keeps size() - 4 from wrapping round; such a piece gives an empty run.
            const std::string inner = piece.size() > 4 ? piece.substr(2, piece.size() - 4) : std::string();
            run(paragraph, inner, size, true, false, colour);
        } else if (piece.starts_with("[") && piece.ends_with("]")) {
            // The brackets stay visible, and the red overrides the colour passed in, so bracketed
            // text stands out in grey small print too.
            run(paragraph, piece, size, false, true, RED);
        } else {
            run(paragraph, piece, size, false, false, colour);
        }
    }
}

void bottom_rule(od::Paragraph paragraph, std::string_view colour, int size) {
    paragraph.set_bottom_border(od::Border{.val = "single", .size = size, .space = 2, .color = std::string(colour)});
}

}  // namespace detail

using namespace detail;

void Writer::heading(std::string_view text, int level, bool new_page) {
    od::Paragraph p = doc->add_paragraph({}, level == 1 ? "Heading 1" : "Heading 2");
    // The run is added directly because the run helper always writes bold and italic, which would
    // switch off the heading style's bold.
    if (!text.empty()) p.add_run(text);
    if (level == 1)
        spacing(p, 14, 8);
    else
        spacing(p, 10, 6);
    // The break is a property of the heading itself, so no empty paragraph is needed to force the
    // new page.
    p.set_page_break_before(new_page);
    if (level == 1) bottom_rule(p);
    blocks.push_back(Block{{"kind", level == 1 ? "h1" : "h2"}, {"text", text}});
    // Headings start at "##" in md, because the single "#" is used for the title on the cover.
    md.push_back((level == 1 ? "## " : "### ") + std::string(text));
    md.emplace_back();
}

void Writer::h1(std::string_view text, bool new_page) { heading(text, 1, new_page); }
void Writer::h2(std::string_view text, bool new_page) { heading(text, 2, new_page); }

void Writer::para(std::string_view text, bool bold, bool italic, std::optional<double> size) {
    od::Paragraph p = doc->add_paragraph();
    // With the whole paragraph bold or italic, the text becomes a single run: the star pairs are
    // dropped and brackets get no special colour. Otherwise rich reads the markup.
    if (bold || italic) {
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text.compare(i, 2, "**") == 0) {
                ++i;
                continue;
            }
            plain += text[i];
        }
        run(p, plain, size, bold, italic);
    } else {
        rich(p, text, size);
    }
    // Bold is recorded by putting stars round the text as passed in. Italic and size are not
    // recorded and show only in the document.
    const std::string recorded = bold ? "**" + std::string(text) + "**" : std::string(text);
    blocks.push_back(Block{{"kind", "para"}, {"text", recorded}});
    md.push_back(recorded);
    md.emplace_back();
}

void Writer::small(std::string_view text) {
    od::Paragraph p = doc->add_paragraph();
    spacing(p, 2, 8);
    rich(p, text, 8, GREY);
    blocks.push_back(Block{{"kind", "small"}, {"text", text}});
    md.emplace_back(text);
    md.emplace_back();
}

void Writer::bullets(const std::vector<std::string>& items, std::optional<std::string> title) {
    // An empty title writes no line in the document or md, but the block keeps it as an empty
    // string; null there means no title was passed.
    if (title && !title->empty()) {
        od::Paragraph p = doc->add_paragraph();
        spacing(p, 4, 2);
        run(p, *title, 10, true, false, NAVY_TEXT);
        md.push_back("**" + *title + "**");
        md.emplace_back();
    }
    for (const std::string& item : items) {
        od::Paragraph p = doc->add_paragraph({}, "List Bullet");
        spacing(p, 0, 3);
        rich(p, item);
        md.push_back("- " + item);
    }
    Block block{{"kind", "bullets"}, {"items", items}, {"title", nullptr}};
    if (title) block["title"] = *title;
    blocks.push_back(std::move(block));
    md.emplace_back();
}

void Writer::numbered(const std::vector<std::pair<std::string, std::string>>& items) {
    std::vector<std::string> recorded;
    int n = 0;
    for (const auto& [lead, rest] : items) {
        ++n;
        od::Paragraph p = doc->add_paragraph();
        // Typed numbers with a hanging indent: no list numbering, no tab.
        p.set_indent_left(od::mm(6)).set_indent_hanging(od::mm(6));
        spacing(p, 0, 4);
        run(p, std::to_string(n) + ".  ");
        run(p, lead + " ", std::nullopt, true);
        rich(p, rest);
        md.push_back(std::to_string(n) + ". **" + lead + "** " + rest);
        // The block's items leave out the number, which is given by their order; md carries it
        // typed, as the document does.
        recorded.push_back("**" + lead + "** " + rest);
    }
    blocks.push_back(Block{{"kind", "numbered"}, {"items", recorded}});
    md.emplace_back();
}

// Affects only the document: blocks and md get no entry for the break.
void Writer::page_break() { doc->add_paragraph().add_page_break(); }

}  // namespace corvane::products::malaria::word
