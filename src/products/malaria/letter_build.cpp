// The letter's order of sections and its output files.
#include <cstdio>

#include "base/file_names.hpp"
#include "base/files.hpp"
#include "core/i18n.hpp"
#include "core/paths.hpp"
#include "core/render/refresh.hpp"
#include "core/render/slides.hpp"
#include "office/errors.hpp"
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

namespace fs = std::filesystem;
namespace i18n = core::i18n;
using i18n::T;

// Each section appends to the one writer `w`, so the order of the calls is the order of the
// letter, and a second call on the same Letter would append everything again. The section numbers
// are written into the headings, so moving a call here also means renumbering them.
word::Writer& Letter::build() {
    cover();
    front();
    w.start_body(T(where_en + " \u00B7 Malaria data review feedback \u00B7 " + month,
                   where_fr + " \u00B7 R\u00E9tro-information sur les donn\u00E9es du paludisme \u00B7 " + month));
    summary();
    numbers();
    surveillance();
    completeness();
    coherence();
    signals();
    priorities();
    // Remembers where the next section's blocks will begin. word_only() marks from there to the
    // current end, so it must run before ranking() adds its own. With 40 blocks here and 3 added
    // by rules(), blocks 40 to 42 are marked.
    std::size_t start = w.blocks.size();
    rules();
    word_only(start);
    ranking();
    next_steps();
    start = w.blocks.size();
    annex();
    // When annex() had nothing to write, `start` equals the block count and nothing is marked.
    word_only(start);
    return w;
}

void Letter::word_only(std::size_t start) {
    for (std::size_t i = start; i < w.blocks.size(); ++i) w.blocks[i]["word_only"] = true;
}

std::string file_stem(std::string_view scope, std::string_view period, std::string_view lang) {
    std::string blanks(scope);
    for (char& c : blanks)
        if (c == ' ') c = '_';
    return "Malaria_Review_" + base::safe_file_part(blanks) + "_" + base::safe_file_part(period) + "_" +
           base::safe_file_part(lang);
}

namespace {

// The name is UTF-8. Going through char8_t makes the path read it as such, instead of in the
// platform's narrow encoding, which would garble accented names on Windows.
fs::path in_reports(const std::string& name) {
    return core::paths::reports_dir() / fs::path(std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

// "_HHMM" of the local time now.
std::string time_suffix() {
    // At 09:05 the result is "_0905". The remainders keep each part to two digits, so the text
    // fits the buffer.
    const std::tm now = clock()();
    char buf[16];
    std::snprintf(buf, sizeof buf, "_%02d%02d", now.tm_hour % 100, now.tm_min % 100);
    return buf;
}

// Saves through `save`, once more under the time-suffixed name when the
// first target is held by another program.
template <class Save>
auto save_or_retry(const std::string& stem, const std::string& ext, Save&& save) {
    // Only a locked file leads to the second try; other errors, and a failure of the second try,
    // reach the caller. `save` may run twice, so it must be repeatable.
    try {
        return save(in_reports(stem + ext));
    } catch (const office::FileLockedError&) {
        return save(in_reports(stem + time_suffix() + ext));
    }
}

}  // namespace

Written write(const Review& review, std::string_view lang, std::string_view fmt) {
    // T() takes no language argument, so the language is set before any text is composed.
    i18n::set_lang(lang);
    core::paths::ensure_dirs();
    Letter letter(review, lang);
    word::Writer& w = letter.build();
    const std::string stem = file_stem(review.scope, review.period, lang);

    Written out;
    const fs::path md_path = in_reports(stem + ".md");
    // The Markdown is written for every format, before the deck or the Word file, so it is already
    // there if a later save fails.
    base::write_file_atomic(md_path, base::text_file_lines(w.md));
    out.markdown = base::path_text(md_path);

    // The deck branch returns without making a Word file. Every other format value leads to the
    // .docx below.
    if (fmt == "pptx") {
        const bool regional = review.regional();
        const std::string where = regional ? T("Lowmarch Region", "R\u00E9gion du Basmarche")
                                           : T(review.scope + " Health District", "District de sant\u00E9 " + i18n::de_name(review.scope));
        const std::string footer =
            T("Malaria data review \u00B7 ", "Revue des donn\u00E9es du paludisme \u00B7 ") + where + " \u00B7 " + letter.month;
        const auto blocks = deck_blocks(w.blocks);
        const std::string scope = regional ? "REGION" : review.scope;
        const auto written = save_or_retry(stem, ".pptx", [&](const fs::path& p) {
            return core::render::slides::write(blocks, p, footer, letter.lang, scope);
        });
        out.pptx = written.pptx;
        out.slides = static_cast<int>(written.slides);
        return out;
    }
    // Without a word processor to refresh the file, the contents lists are
    // written in before the one save.
    const bool word = core::render::docx::system_word() != nullptr;
    if (!word) w.seed_contents();
    const fs::path saved = save_or_retry(stem, ".docx", [&](const fs::path& p) { return w.save(p); });
    // Works on the file on disk, so it follows the save and uses the returned path, which may be
    // the time-suffixed one.
    if (word) core::render::docx::refresh_fields(saved);
    out.docx = base::path_text(saved);
    return out;
}

// Builds the letter for its Markdown alone and skips the saving done in write(). The lines are
// copied out, so they outlive the local Letter.
std::vector<std::string> lines(const Review& review, std::string_view lang) {
    Letter letter(review, lang);
    return letter.build().md;
}

}  // namespace corvane::products::malaria::document
