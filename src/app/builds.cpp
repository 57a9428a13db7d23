// The product builds: each runs its review, hands the results to its
// writer and adds the two keys every build gives (draft, notes). Nothing is
// caught here: a refusal or failure reaches the caller unchanged, and the
// files written before it stay.
#include "app/builds.hpp"

#include "base/files.hpp"
#include "core/render/slides.hpp"
#include "products/malaria/document.hpp"
#include "products/malaria/review.hpp"
#include "products/rh/document.hpp"
#include "products/rh/review.hpp"
#include "products/rh/variables.hpp"

namespace corvane::app::actions {

namespace builds {

BuildResult malaria_review(const BuildRequest& request) {
    // `draft` is accepted and ignored: the letter names each missing month
    // and never refuses an incomplete period.
    const auto review = products::malaria::review::run(request.scope, request.period);
    const auto written = products::malaria::document::write(review, request.lang, request.fmt);
    BuildResult out;
    out.markdown = base::path_from(written.markdown);
    if (written.docx) out.docx = base::path_from(*written.docx);
    if (written.pptx) out.pptx = base::path_from(*written.pptx);
    out.slides = written.slides;
    out.draft = false;
    out.notes = std::vector<std::string>{};
    return out;
}

bool test_generation(const products::rh::variables::Rules& rules) {
    for (const auto& [name, v] : rules.variables())
        if (v.mpdsr && !v.parts.empty() && !v.confirmed) return true;
    return false;
}

BuildResult rh_review(const BuildRequest& request) {
    namespace rh = products::rh;
    // `draft` is accepted and ignored: the review never refuses an
    // incomplete period; the readiness notes name what is missing.
    auto rules = rh::variables::load();
    std::string_view watermark;
    std::string_view suffix;
    if (test_generation(rules)) {
        // The death sections are computed and shown before the District
        // Medical Officer signs the mapping off, under a watermark and a name
        // no final report takes.
        rules = rules.with_confirmed();
        watermark = request.lang == "fr" ? rh::document::PREVIEW_WATERMARK_FR : rh::document::PREVIEW_WATERMARK;
        suffix = "_TEST";
    }
    const auto results = rh::review::run(request.scope, request.period, std::move(rules));
    const auto written = rh::document::write(results, request.lang, watermark, suffix, request.fmt);
    BuildResult out;
    const auto text = [&](const char* key) -> std::optional<std::filesystem::path> {
        auto it = written.find(key);
        if (it == written.end() || it->second.empty()) return std::nullopt;
        return base::path_from(it->second);
    };
    out.markdown = text("markdown");
    out.docx = text("docx");
    out.pptx = text("pptx");
    if (auto it = written.find("slides"); it != written.end() && !it->second.empty())
        out.slides = std::stoi(it->second);
    out.draft = false;
    out.notes = readiness_lines(results.readiness, request.scope, request.lang);
    return out;
}

}  // namespace builds

BuildResult deck_from_markdown(const std::filesystem::path& markdown, std::string_view lang, std::string_view footer,
                               std::string_view scope, const std::vector<std::string>& skip) {
    std::filesystem::path deck = markdown;
    deck.replace_extension(".pptx");
    const auto written = core::render::slides::from_markdown(markdown, deck, footer, lang, scope, true, skip);
    BuildResult out;
    out.pptx = base::path_from(written.pptx);
    out.slides = static_cast<int>(written.slides);
    return out;
}

}  // namespace corvane::app::actions
