// The conversion: reading the Markdown, the dialect's rules line by line,
// the heading colour, the save (and the revised name when the first is
// held).
#include "legacy/halvern/word/make_docx.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/error.hpp"
#include "base/file_names.hpp"
#include "base/files.hpp"
#include "base/markdown_safe.hpp"
#include "base/platform.hpp"
#include "base/regex.hpp"
#include "base/unicode.hpp"
#include "legacy/halvern/i18n.hpp"
#include "legacy/halvern/read/apppaths.hpp"
#include "office/errors.hpp"
#include "office/image.hpp"

namespace corvane::legacy::halvern::make_docx {

namespace fs = std::filesystem;

namespace {


// The lines of a text, split at LF, CR LF and CR; a final line end makes no
// empty last line.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string iso_date(const std::tm& t) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return buf;
}

fs::path source_of(std::string_view district, std::string_view period) {
    if (district.ends_with(".md")) return base::path_from(district);
    return apppaths::ROOT() / "reports" /
           base::path_from(base::safe_file_part(district) + "_" + base::safe_file_part(period) + ".md");
}

// What the dialect makes of the body's lines.
class Body {
public:
    Body(docx::Document& doc, fs::path md_dir, std::string title)
        : doc_(doc),
          md_dir_(std::move(md_dir)),
          caption_ctx_(std::move(title)),
          section_(doc.last_section()),
          flow_(points(text_height()), points(section_.text_width())) {}

    void line(const std::string& l) {
        if (l.starts_with("|")) {
            table_buf_.push_back(l);
            return;
        }
        if (!table_buf_.empty()) {
            keep_lead_with_next();
            flow_.table(add_table(doc_, table_buf_, caption_ctx_), !caption_ctx_.empty());
            table_buf_.clear();
            after_heading_ = false;
        }
        auto m = base::FIGURE_BRACKETED_RX().match(l);
        if (!m) m = base::FIGURE_PLAIN_RX().match(l);
        // The one paragraph between a heading and its table or picture.
        std::optional<docx::Paragraph> lead;
        if (m) {
            const fs::path img = (md_dir_ / base::path_from(m->str("path"))).lexically_normal();
            std::error_code ec;
            if (fs::is_regular_file(img, ec)) {
                keep_lead_with_next();
                figure(m->str("caption"), img);
            }
        } else if (l.starts_with("### ")) {
            heading(l.substr(4), 3);
        } else if (l.starts_with("## ")) {
            heading(l.substr(3), 2);
        } else if (l.starts_with("# ")) {
            doc_.add_heading(l.substr(2), 1).set_alignment(docx::Align::center);
            flow_.heading(l.substr(2), 1);
        } else if (l.starts_with("- ")) {
            docx::Paragraph p = doc_.add_paragraph({}, "List Bullet");
            emit_rich(p, std::string_view(l).substr(2));
            flow_.paragraph(std::string_view(l).substr(2), true);
        } else if (base::strip(l).empty()) {
            // A blank line yields nothing (it may have closed a table above).
            return;
        } else if (italic_note(l)) {
            docx::Paragraph p = doc_.add_paragraph();
            emit_rich(p, std::string_view(l).substr(1, l.size() - 2));
            for (docx::Run& r : p.runs()) r.set_italic(true);
            flow_.paragraph(std::string_view(l).substr(1, l.size() - 2));
            if (after_heading_) lead = p;
        } else {
            docx::Paragraph p = doc_.add_paragraph();
            emit_rich(p, l);
            flow_.paragraph(l);
            if (after_heading_) lead = p;
        }
        after_heading_ = l.starts_with("# ") || l.starts_with("## ") || l.starts_with("### ");
        lead_ = lead;
    }

private:
    static double points(docx::Emu e) { return double(e) / double(docx::kEmuPerPoint); }
    docx::Emu text_height() const {
        return section_.page_height() - section_.top_margin() - section_.bottom_margin();
    }
    // A picture at the size figure_extent gives it, or smaller to take the
    // room left on its page, down to half the text width: a chart that
    // cannot stand there whole does not leave the page above it nearly empty.
    void figure(const std::string& caption, const fs::path& img) {
        const office::ImageInfo info = office::read_image_info_file(img);
        const double height_per_width = (info.height_px / info.dpi_y) / (info.width_px / info.dpi_x);
        const Extent whole = figure_extent(height_per_width, section_.text_width(), text_height());
        const double natural = points(whole.height);
        const double minimum =
            std::min(natural, MIN_FIGURE_WIDTH_SHARE * points(section_.text_width()) * height_per_width);
        const double height = flow_.figure(natural, minimum);
        const double scale = natural > 0 ? height / natural : 1.0;
        add_figure(doc_, caption, img,
                   {docx::Emu(double(whole.width) * scale), docx::Emu(double(whole.height) * scale)});
    }
    static bool italic_note(std::string_view l) {
        return l.size() >= 2 && l.front() == '_' && l.back() == '_' && std::count(l.begin(), l.end(), '_') == 2;
    }
    // A heading keeps with the paragraph after it; when that paragraph
    // introduces a table, a picture or a sub-heading it keeps with it in
    // turn, so that a heading never ends a page with only its first line
    // below it.
    void keep_lead_with_next() {
        if (lead_) {
            lead_->set_keep_with_next();
            flow_.keep_last_paragraph();
        }
        lead_.reset();
    }
    void heading(const std::string& text, int level) {
        keep_lead_with_next();
        doc_.add_heading(text, level);
        flow_.heading(text, level);
        caption_ctx_ = caption_context(text);
    }

    // A picture shrinks to the room left on its page down to this share of
    // the text width.
    static constexpr double MIN_FIGURE_WIDTH_SHARE = 0.5;

    docx::Document& doc_;
    fs::path md_dir_;
    std::string caption_ctx_;
    std::vector<std::string> table_buf_;
    bool after_heading_ = false;
    std::optional<docx::Paragraph> lead_;
    docx::Section section_;
    PageFlow flow_;
};

// Every heading of the body (not those of table cells) in GREEN.
void colour_headings(docx::Document& doc) {
    for (docx::Paragraph& p : doc.paragraphs())
        if (p.style_name().starts_with("Heading"))
            for (docx::Run& r : p.runs()) r.set_color(GREEN);
}

}  // namespace

std::string title_of(const std::vector<std::string>& lines) {
    for (const auto& l : lines)
        if (l.starts_with("# ")) return base::strip(std::string_view(l).substr(2));
    return "HALVERN";
}

std::string district_of(std::string_view title) {
    static const base::Regex patterns[] = {
        base::Regex("OF ([A-Z\u00C0-\u0178' -]+?) HEALTH DISTRICT"),
        base::Regex("^([A-Z\u00C0-\u0178' -]+?) HEALTH DISTRICT"),
        base::Regex("DISTRICT DE SANT\u00C9 DE ([A-Z\u00C0-\u0178' -]+?)(?:,| \u2014|$)"),
    };
    for (const auto& rx : patterns)
        if (auto m = rx.search(title)) return base::strip(m->str(1));
    return "LOWMARCH";
}

std::optional<std::string> stamped_date(const std::vector<std::string>& lines) {
    static const base::Regex en(R"(generated (\d{4}-\d{2}-\d{2}))");
    static const base::Regex fr("g\u00E9n\u00E9r\u00E9 le (\\d{4}-\\d{2}-\\d{2})");
    for (const auto& l : lines) {
        if (auto m = en.search(l)) return m->str(1);
        if (auto m = fr.search(l)) return m->str(1);
    }
    return std::nullopt;
}

std::string caption_context(std::string_view heading) {
    // Only digits that end at a point, a bracket or a blank: "7b. " labels a
    // section of its own.
    static const base::Regex number(R"(^\d+(?:[.)]\s*|\s+|$))");
    return number.sub("", base::strip(heading), 1);
}

void main(std::string_view district, std::string_view period, std::ostream& out, const Clock& clock) {
    const fs::path src = source_of(district, period);
    render(src, base::read_file(src), out, clock);
}

void render(const fs::path& src, std::string_view text, std::ostream& out, const Clock& clock) {
    if (!base::is_valid_utf8(text)) throw base::ValueError("The report " + base::path_text(src) + " is not UTF-8 text");
    const std::vector<std::string> lines = lines_of(text);
    const std::string src_text = base::path_text(src);
    i18n::set_lang(src_text.ends_with("_fr.md") ? "fr" : "en");

    const std::string title = title_of(lines);
    const std::string region_or_district = district_of(title);
    const std::string gen_date = stamped_date(lines).value_or(iso_date(clock ? clock() : base::local_time_now()));

    docx::Document doc;
    doc.require_style("Normal").set_font("Calibri").set_size(10);
    cover_and_frontmatter(doc, title, gen_date, region_or_district);

    Body body(doc, fs::absolute(src).parent_path(), title);
    for (const auto& l : lines) body.line(l);
    body.line("");
    colour_headings(doc);
    set_update_fields(doc);

    const std::string stem = src_text.substr(0, src_text.size() - 3);
    fs::path written = base::path_from(stem + ".docx");
    try {
        doc.save(written);
    } catch (const office::FileLockedError&) {
        written = base::path_from(stem + " (revised).docx");
        doc.save(written);
    }
    out << "Word report: " << base::path_text(written) << "\n";
}

}  // namespace corvane::legacy::halvern::make_docx
