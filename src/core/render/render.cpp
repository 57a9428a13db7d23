// Rendering a report Markdown file into the Word document beside it.
#include "core/render/render.hpp"
#include "base/platform.hpp"

#include <ctime>

#include "base/error.hpp"
#include "base/files.hpp"
#include "base/unicode.hpp"
#include "core/i18n.hpp"
#include "core/render/markdown.hpp"
#include "core/render/refresh.hpp"

namespace corvane::core::render::docx {

namespace fs = std::filesystem;

// Reads and checks the Markdown, gives one Renderer the front matter and then the body, adds the
// optional banner and running text, and saves once at the end. The language is set first because
// the fallback title is picked by it. Marking the fields for update and seeding the contents lists
// work on the document itself, so they run after the body is in place and before the save.
std::optional<std::string> detail::title_line(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.size() >= 2 && line[0] == '#' && line[1] == ' ') return base::strip(std::string_view(line).substr(2));
    return std::nullopt;
}

std::string detail::today() { return base::format_time(base::local_time_now(), "%Y-%m-%d"); }

fs::path render(const fs::path& markdown_path, std::string_view scope, std::string_view lang,
                const RenderOptions& options) {
    const fs::path source = markdown_path;
    i18n::set_lang(lang);
    const Cover cover = options.cover.value_or(Cover{});

    // A given profile replaces the look chosen by scope, but scope still reaches the front matter
    // below.
    const Profile& profile = options.profile ? *options.profile : profile_for(scope);
    Renderer renderer(profile, source.parent_path());
    {
        // The Markdown is let go before the document is saved (a long
        // review's runs to megabytes).
        const std::string bytes = base::read_file(source);
        if (!base::is_valid_utf8(bytes))
            throw base::ValueError("The report file " + base::path_text(source) + " is not valid UTF-8 text.");
        const std::vector<std::string> lines = markdown::split_lines(bytes);

        std::string title = i18n::T(cover.fallback_title_en, cover.fallback_title_fr);
        // A line "# Malaria review" replaces the fallback with "Malaria review"; "## Part" does
        // not match, as its second character is '#'.
        if (auto line = detail::title_line(lines)) title = *line;
        renderer.front_matter(title, scope, cover, detail::today(), options.watermark);
        renderer.body(lines);
    }
    if (options.watermark && !options.watermark->empty()) renderer.watermark(*options.watermark);
    // The footer is tested for presence only, since an empty one still asks for the page number;
    // an empty header asks for nothing.
    if ((options.running_header && !options.running_header->empty()) || options.running_footer)
        renderer.running_text(options.running_header, options.running_footer);
    update_fields_on_open(renderer.document());
    if (options.seed_contents) seed_contents(renderer.document());

    fs::path target = source;
    target.replace_extension(".docx");
    renderer.document().save(target);
    return target;
}

}  // namespace corvane::core::render::docx
