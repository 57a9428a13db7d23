// The product builds: each runs its review, hands the results to its
// writer and adds the two keys every build gives (draft, notes). Nothing is
// caught here: a refusal or failure reaches the caller unchanged, and the
// files written before it stay.
#include "app/builds.hpp"

#include "base/files.hpp"
#include "core/render/slides.hpp"
#include "products/malaria/document.hpp"
#include "products/malaria/review.hpp"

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

}  // namespace builds

BuildResult deck_from_markdown(const std::filesystem::path& markdown, std::string_view lang, std::string_view footer,
                               std::string_view scope, const std::vector<std::string>& skip) {
    std::filesystem::path deck = markdown;
    deck.replace_extension(".pptx");
    const auto written = core::render::slides::from_markdown(markdown, deck, footer, lang, scope, true, skip);
    BuildResult out;
    out.pptx = std::filesystem::path(written.pptx);
    out.slides = static_cast<int>(written.slides);
    return out;
}

}  // namespace corvane::app::actions
