// The EPI Word renderer's frame: the render call, the cover and its lists,
// the banner, the page sections and the walk over the Markdown lines.
#include "legacy/epi_report/word/docx.hpp"

#include <algorithm>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/render/markdown.hpp"
#include "core/render/refresh.hpp"
#include "legacy/epi_report/config/clock.hpp"
#include "legacy/epi_report/config/config.hpp"
#include "legacy/epi_report/text/i18n.hpp"
#include "office/package.hpp"

namespace corvane::legacy::epi_report::epi_docx {

namespace fs = std::filesystem;
namespace md = core::render::markdown;
namespace cd = core::render::docx;
using i18n::T;

namespace {


// The first line beginning "# " gives the title, trimmed.
std::optional<std::string> title_line(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.starts_with("# ")) return base::strip(std::string_view(line).substr(2));
    return std::nullopt;
}

// The figure line's caption and path: the bracketed form first, so that a
// path holding ")" is still a figure.
// A block of this many written lines at most, without a table or a figure,
// is too small for a page of its own.
constexpr std::size_t kTinyBlock = 4;

// The orientation of the page marker that ends a tiny block starting at
// `from`; none when the block is larger, holds a table or a figure, or no
// marker ends it.
std::optional<std::string> tiny_block_until(const std::vector<std::string>& lines, std::size_t from) {
    std::size_t written = 0;
    for (std::size_t i = from; i < lines.size(); ++i) {
        const std::string line = base::strip(lines[i]);
        if (line.empty()) continue;
        if (auto m = md::PAGE_RX().search(line)) return m->str("orientation");
        if (line.front() == '|' || line.starts_with("![") || ++written > kTinyBlock) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<base::Match> figure_match(const std::string& line) {
    if (auto m = md::IMAGE_BRACKETED_RX().search(line)) return m;
    return md::IMAGE_RX().search(line);
}

// Whether the lines from `from` reach a table, its caption or a figure
// within a tiny block (a heading below counted among its lines), with no
// page marker before it: the lines between a heading and that table or
// figure then go with both.
bool leads_to_table_or_figure(const std::vector<std::string>& lines, std::size_t from) {
    std::size_t written = 0;
    for (std::size_t i = from; i < lines.size(); ++i) {
        const std::string line = base::strip(lines[i]);
        if (line.empty()) continue;
        if (line.front() == '|' || md::CAPTION_RX().search(line) || figure_match(line)) return true;
        if (md::PAGE_RX().search(line) || ++written > kTinyBlock) return false;
    }
    return false;
}

}  // namespace

const std::array<ContentsList, 3> CONTENTS_LISTS = {cd::CONTENTS_LISTS[0], cd::CONTENTS_LISTS[2],
                                                    cd::CONTENTS_LISTS[1]};

fs::path target_of(const fs::path& markdown_path) {
    fs::path target = markdown_path;
    target.replace_extension(".docx");
    return target;
}

// ---- Writer ----

Writer::Writer(const Profile& profile, fs::path base) : frame_(profile, std::move(base)) {}

void Writer::front_matter(std::string_view title, std::string_view scope, std::string_view generated,
                          const std::optional<std::string>& draft_note, const fs::path& crest) {
    od::Document& doc = document();
    const Profile& look = profile();
    cd::detail::letterhead(doc, scope, look.letterhead_size, crest);
    for (int i = 0; i < 6; ++i) doc.add_paragraph();
    const Rgb heading = look.heading_colour();
    cd::centered(doc, title, 20, true, heading, false, 12);
    if (draft_note && !draft_note->empty()) cd::centered(doc, *draft_note, 11, true, RED, false, 12);
    for (int i = 0; i < 6; ++i) doc.add_paragraph();
    cd::centered(doc, T("Expanded Programme on Immunisation", "Programme \u00C9largi de Vaccination"), 12, true,
                 std::nullopt, false, 2);
    cd::centered(doc,
                 T("Regional EPI Officer: ______________________________",
                   "Chef de Service PEV R\u00E9gional : ______________________________"),
                 11, false, std::nullopt, false, 2);
    if (!generated.empty()) {
        const std::string when(generated);
        cd::centered(doc, T("Report generated on " + when, "Rapport g\u00E9n\u00E9r\u00E9 le " + when), 10, false,
                     GREY, true, 6);
    }
    doc.add_page_break();

    const std::string hint = T("Right-click and choose Update Field to build the {} here.",
                               "Clic droit puis Mettre \u00E0 jour les champs pour construire {} ici.");
    for (const ContentsList& list : CONTENTS_LISTS) {
        cd::centered(doc, T(list.heading_en, list.heading_fr), 14, true, heading, false, 6);
        std::string placeholder = hint;
        placeholder.replace(placeholder.find("{}"), 2, T(list.name_en, list.name_fr));
        cd::field(doc.add_paragraph(), list.instruction, placeholder);
        doc.add_page_break();
    }
}

void Writer::watermark(std::string_view text) { frame_.watermark(text); }

void Writer::page_section(std::string_view orientation) { frame_.page_section(orientation); }

void Writer::body(const std::vector<std::string>& lines) {
    std::size_t index = 0;
    std::optional<std::string> pending_caption;
    bool first_heading_used = false;
    // Nothing written since the last page marker: a second marker turns
    // that page instead of leaving it blank.
    bool section_empty = false;
    // The orientation in force.
    std::string orientation = "PORTRAIT";
    // The lines between a heading and the table or figure it opens keep
    // with what follows them, so that the heading never ends a page alone.
    bool keep_lead = false;
    od::Document& doc = document();
    const auto paragraph = [&](const std::string& style) {
        od::Paragraph p = doc.add_paragraph({}, style);
        if (keep_lead) p.set_keep_with_next(true);
        return p;
    };

    while (index < lines.size()) {
        const std::string line = base::rstrip(lines[index]);
        ++index;
        if (line.empty()) continue;

        if (auto m = md::CAPTION_RX().search(line)) {
            pending_caption = m->str("text");
            continue;
        }
        if (auto m = md::PAGE_RX().search(line)) {
            const std::string turn = m->str("orientation");
            // A marker of the orientation in force turns nothing: the page
            // goes on, rather than ending where a few lines spilled onto it.
            if (turn == orientation) continue;
            keep_lead = false;
            // A few lines (a table's notes, a heading) between two pages of
            // the other orientation stay on them, no page of their own: the
            // marker that ends them is then of the orientation in force.
            if (const auto back = tiny_block_until(lines, index); back && *back == orientation) continue;
            orientation = turn;
            if (section_empty)
                frame_.turn_section(m->str("orientation"));
            else
                page_section(m->str("orientation"));
            section_empty = true;
            continue;
        }
        section_empty = false;
        if (auto m = figure_match(line)) {
            keep_lead = false;
            figure(m->str("caption"), m->str("path"));
            pending_caption.reset();
            continue;
        }
        if (line.front() == '|') {
            std::vector<std::string> block{lines[index - 1]};
            while (index < lines.size() && base::strip(lines[index]).starts_with("|")) block.push_back(lines[index++]);
            keep_lead = false;
            table(block, pending_caption);
            pending_caption.reset();
            continue;
        }
        if (line.front() == '#') {
            const std::size_t depth = std::min(line.find_first_not_of('#'), line.size());
            const std::string text = base::strip(std::string_view(line).substr(depth));
            if (depth == 1 && !first_heading_used) {
                first_heading_used = true;  // the title, already on the cover
                continue;
            }
            // A heading never stands alone at the foot of a page.
            frame_.heading(text, static_cast<int>(std::clamp<std::size_t>(depth - 1, 1, 4))).set_keep_with_next(true);
            keep_lead = leads_to_table_or_figure(lines, index);
            continue;
        }
        const std::string left = base::lstrip(line);
        if (left.starts_with("- ") || left.starts_with("* ")) {
            cd::rich_emphasis(paragraph("List Bullet"), base::strip(std::string_view(left).substr(2)));
            continue;
        }
        if (md::NUMBERED_RX().search(left)) {
            cd::rich_emphasis(paragraph("List Number"), md::NUMBERED_MARKER_RX().sub("", left, 1));
            continue;
        }
        cd::rich_emphasis(paragraph({}), line);
    }
}

void Writer::save(const fs::path& target) {
    cd::update_fields_on_open(document());
    // The lists' entries written in as the fields' results: a reader that
    // does not update fields (LibreOffice, a viewer) shows them; Word
    // rebuilds them, with page numbers, when it opens the document.
    cd::seed_contents(document());
    document().save(target);
}

// ---- Renderer ----

fs::path Renderer::render(const fs::path& markdown_path, std::string_view scope, std::string_view lang,
                          const std::optional<std::string>& draft_note) {
    i18n::set_lang(lang);
    // A document held open elsewhere is refused before any work is done
    // (the save checks again).
    office::check_not_locked(target_of(markdown_path));
    return render_text(markdown_path, base::read_file(markdown_path), scope, lang, draft_note);
}

fs::path Renderer::render_text(const fs::path& markdown_path, std::string_view bytes, std::string_view scope,
                               std::string_view lang, const std::optional<std::string>& draft_note) {
    i18n::set_lang(lang);
    const fs::path target = target_of(markdown_path);
    office::check_not_locked(target);

    if (!base::is_valid_utf8(bytes))
        throw base::ValueError("The report file " + base::path_text(markdown_path) + " is not valid UTF-8 text.");
    const std::vector<std::string> lines = md::split_lines(bytes);
    const std::string title =
        title_line(lines).value_or(T("EPI DATA REVIEW REPORT", "RAPPORT DE REVUE DES DONN\u00C9ES PEV"));
    const std::string generated = epi_clock::today();

    profile_ = &profile_for(scope);
    Writer writer(*profile_, markdown_path.parent_path());
    writer.front_matter(title, scope, generated, draft_note, epi_config::folders().ASSETS / base::path_from(kCrestFile));
    if (draft_note && !draft_note->empty()) writer.watermark(*draft_note);
    writer.body(lines);
    writer.save(target);
    return target;
}

}  // namespace corvane::legacy::epi_report::epi_docx
