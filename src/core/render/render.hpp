#pragma once
// The one entry of the Word renderer: a report Markdown file becomes a Word
// document beside it (same name, ".docx"), with the letterhead, the cover,
// the contents lists (as Word fields), the body, an optional banner on
// every page and an optional running header and page-numbered footer.
//
//   auto docx = render(md, "Dunor", "fr", {.cover = Cover{.programme_en = "..."},
//                                          .watermark = "BROUILLON"});
//   refresh_fields(docx);  // fills the lists (through Word, or written in)
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/render/docx.hpp"

namespace corvane::core::render::docx {

struct RenderOptions {
    // What the cover says beyond the title; absent: every default (no
    // programme or signatory line, "REPORT"/"RAPPORT", lists on).
    std::optional<Cover> cover{};
    // A warning under the cover title and at the top of every page; empty
    // or absent: none.
    std::optional<std::string> watermark{};
    // The look; absent: profile_for(scope).
    std::optional<Profile> profile{};
    // A grey line at the top of every page (when not empty).
    std::optional<std::string> running_header{};
    // The footer text before "Page N of M"; an empty text gives the page
    // number alone; absent (with no running header) gives no footer at all.
    std::optional<std::string> running_footer{};
    // Writes the contents lists in before the one save (seed_contents), for
    // a document no word processor will refresh afterwards.
    bool seed_contents = false;
};

// Renders the Markdown file (strict UTF-8; base::ValueError otherwise) and
// returns the path written: the file's path with its last extension
// replaced by ".docx". Sets the process-wide report language from `lang`
// ("fr..." in any case is French, anything else English). Catches nothing:
// a file that cannot be read, a picture that cannot be placed, or a target
// that cannot be written (office::FileLockedError) reaches the caller, and
// an existing target is then left as it was.
std::filesystem::path render(const std::filesystem::path& markdown_path, std::string_view scope,
                             std::string_view lang = "en", const RenderOptions& options = {});

namespace detail {
// The cover title of a report's lines: the first line that begins "# ",
// from its third character on, trimmed; nullopt when no line does.
std::optional<std::string> title_line(const std::vector<std::string>& lines);
// Today's local date, "YYYY-MM-DD".
std::string today();
}  // namespace detail

}  // namespace corvane::core::render::docx
