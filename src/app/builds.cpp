// The product builds: each runs its review, hands the results to its
// writer and adds the two keys every build gives (draft, notes). Nothing is
// caught here: a refusal or failure reaches the caller unchanged, and the
// files written before it stay.
#include "app/actions.hpp"
#include "core/render/slides.hpp"

namespace corvane::app::actions {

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
