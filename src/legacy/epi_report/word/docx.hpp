#pragma once
// The immunisation (EPI) report's own Word renderer. It turns the report
// Markdown into the A4 document beside it (report.md -> report.docx): the
// ministry letterhead and cover, the three contents lists that Word fills on
// opening, the body (headings, pipe tables with grade fills, numbered
// captions, pictures and the native charts of their chart-data files) and,
// on a draft, a red banner on every page.
//
//   epi_docx::Renderer renderer;
//   fs::path docx = renderer.render(md, "Dunor", "fr", draft_note);
//
// It reads a subset of the report dialect (core/render/markdown.hpp): the
// title, headings, table captions, page markers, figure lines, pipe tables,
// bullet and numbered items; every other line is a paragraph, its bold and
// bracketed spans applied (a "[[BREAK]]" line or a "> " box stays text).
// Only the four strong grade letters colour a cell.
//
// Nothing is caught: a Markdown file that cannot be read or is not UTF-8,
// and a target held by another program or in a folder that refuses it
// (office::FileLockedError, naming the file), end the call. The Markdown,
// the pictures and the document already there stay as they were, and no
// other name is tried.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/render/docx.hpp"
#include "core/render/profiles.hpp"

namespace corvane::legacy::epi_report::epi_docx {

namespace od = office::docx;
using core::render::docx::ContentsList;
using core::render::profiles::DISTRICT_PROFILE;
using core::render::profiles::EN_LINES;
using core::render::profiles::FR_LINES;
using core::render::profiles::GREY;
using core::render::profiles::Profile;
using core::render::profiles::RED;
using core::render::profiles::REGIONAL_PROFILE;
using core::render::profiles::REGIONAL_SCOPES;
using core::render::profiles::Rgb;

// REGIONAL_PROFILE when the scope, upper-cased and not trimmed, is one of
// REGIONAL_SCOPES; DISTRICT_PROFILE for every other scope.
using core::render::docx::profile_for;

// The lists after the cover, in their order: contents, figures, tables.
extern const std::array<ContentsList, 3> CONTENTS_LISTS;

// The crest picture, looked for in the shipped assets folder.
inline constexpr std::string_view kCrestFile = "kolvara_logo.png";
// A native chart is this share of the text width high.
inline constexpr long long kChartHeightPercent = 52;

// The path of the document rendered from a Markdown file: its last
// extension replaced by ".docx" (added when it has none).
std::filesystem::path target_of(const std::filesystem::path& markdown_path);

// One EPI Word document being built, to one profile. Each operation appends
// to the end of the body (the section in force).
class Writer {
public:
    // A new document, its first section A4 portrait at the profile's
    // margins and its styles in the profile's fonts, sizes and colours;
    // `base` is the folder relative picture paths are taken from.
    Writer(const Profile& profile, std::filesystem::path base);

    const Profile& profile() const { return frame_.profile(); }
    od::Document& document() { return frame_.document(); }

    // Letterhead (with the crest picture `crest`, or the bold word without
    // the file), cover page and the three list pages; the body then starts
    // on a new page. An empty `generated` leaves out the generation line,
    // an absent or empty draft note the cover's draft line.
    void front_matter(std::string_view title, std::string_view scope, std::string_view generated,
                      const std::optional<std::string>& draft_note, const std::filesystem::path& crest);
    // The bold red banner in the first section's default header, which the
    // later sections show: call it while the document has one section.
    void watermark(std::string_view text);
    // A new section on a new page: landscape A4 with the margins turned for
    // exactly "LANDSCAPE", portrait A4 for anything else.
    void page_section(std::string_view orientation);
    // "<label> <n>: <text>" in the Caption style, centred; n is a SEQ field
    // of begin, instruction and end only, which Word numbers on opening.
    od::Paragraph caption(std::string_view label, std::string_view text);
    // One pipe table from its Markdown lines, its caption above it; nothing
    // at all when only separator rows are left.
    void table(const std::vector<std::string>& lines, const std::optional<std::string>& caption);
    // The picture at the text width (or the chart of its ".json" sidecar),
    // its caption below; a missing picture gives only the red notice.
    void figure(std::string_view caption, std::string_view path);
    // The report body from the Markdown lines.
    void body(const std::vector<std::string>& lines);
    // Asks Word to refresh every field when it opens the file, then saves.
    void save(const std::filesystem::path& target);

private:
    core::render::docx::Renderer frame_;  // document, profile, styles, sections, headings, banner
};

// The renderer object: it keeps the profile in force, chosen from the scope
// at the start of every render and kept after it returns.
class Renderer {
public:
    // Renders the Markdown file into target_of(markdown_path), replacing a
    // document of that name, and returns that path. A `lang` beginning with
    // "fr" in any case makes the document French (and leaves the EPI report
    // language so); a non-empty draft note makes it a draft. The cover date
    // is epi_clock::today(), the crest read from the EPI assets folder.
    std::filesystem::path render(const std::filesystem::path& markdown_path, std::string_view scope,
                                 std::string_view lang = "en",
                                 const std::optional<std::string>& draft_note = std::nullopt);
    // The same from the Markdown text a build has just written to
    // `markdown_path`: what another build may have put there since is not
    // read, nor the pictures it links.
    std::filesystem::path render_text(const std::filesystem::path& markdown_path, std::string_view markdown,
                                      std::string_view scope, std::string_view lang = "en",
                                      const std::optional<std::string>& draft_note = std::nullopt);

    // DISTRICT_PROFILE before the first render, then the last document's.
    const Profile& profile() const { return *profile_; }

private:
    const Profile* profile_ = &DISTRICT_PROFILE;
};

}  // namespace corvane::legacy::epi_report::epi_docx
