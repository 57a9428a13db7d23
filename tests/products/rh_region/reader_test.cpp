// The RH reviews of the whole region as a reader meets them: the year 2025,
// whose outlier test has no history to compare with (the home begins in
// January 2025), says so with its counts in the document and the deck; and
// the decks of REGION 2025 and Dunor June 2026, read back from the .pptx,
// keep every text frame of a content slide inside the body area, its text
// measured at the frame's width and fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/files.hpp"
#include "core/i18n.hpp"
#include "core/render/slides.hpp"
#include "office/text_measure.hpp"
#include "products/rh/deck.hpp"
#include "products/rh/document.hpp"
#include "products/rh/review.hpp"
#include "products/rh/variables.hpp"
#include "support/ooxml.hpp"
#include "support/support.hpp"

namespace fs = std::filesystem;
namespace t = corvane::testing;
namespace rh = corvane::products::rh;
namespace slides = corvane::core::render::slides;
namespace i18n = corvane::core::i18n;
using t::ooxml::Xml;

namespace {

fs::path home() { return t::output_dir("rh-region-home") / "region"; }

rh::review::Results run(const std::string& scope, const std::string& period, bool preview = false) {
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(home()));
    auto rules = rh::variables::load();
    if (preview) rules = rules.with_confirmed();
    return rh::review::run(scope, period, std::move(rules), [] { return std::string("202612"); });
}

// One text frame of a content slide, read back.
struct Frame {
    int slide = 0;
    std::string text;
    long long top = 0, height = 0;  // EMU, as written
    long long needed = 0;           // EMU, the height its text takes
};

long long attr(const Xml& x, const std::string& expr, xmlNodePtr at, long long fallback) {
    const std::string v = x.str(expr, at);
    return v.empty() ? fallback : std::stoll(v);
}

// The text frames of the body of every content slide (the cover and the
// closing slide left out; the title above the body, the footer and the page
// number below it), each measured: its lines at the frame's width less its
// insets, in its paragraph's font, size and weight, with the space after
// each paragraph and the insets above and below.
std::vector<Frame> body_frames(const fs::path& pptx) {
    const auto& measurer = corvane::office::text_measurer();
    const int count = Xml(pptx, "ppt/presentation.xml").count("//p:sldIdLst/p:sldId");
    std::vector<Frame> out;
    for (int n = 2; n < count; ++n) {
        Xml x(pptx, "ppt/slides/slide" + std::to_string(n) + ".xml");
        for (xmlNodePtr sp : x.nodes("//p:sp[p:nvSpPr/p:cNvSpPr/@txBox and p:txBody]")) {
            Frame f;
            f.slide = n;
            f.top = attr(x, "string(p:spPr/a:xfrm/a:off/@y)", sp, 0);
            f.height = attr(x, "string(p:spPr/a:xfrm/a:ext/@cy)", sp, 0);
            if (f.top < slides::TOP - slides::in(0.2) || f.top >= slides::TOP + slides::BODY_H) continue;
            const long long width = attr(x, "string(p:spPr/a:xfrm/a:ext/@cx)", sp, 0);
            const double side = static_cast<double>(attr(x, "string(p:txBody/a:bodyPr/@lIns)", sp, 91440) +
                                                    attr(x, "string(p:txBody/a:bodyPr/@rIns)", sp, 91440)) /
                                12700.0;
            double needed = static_cast<double>(attr(x, "string(p:txBody/a:bodyPr/@tIns)", sp, 45720) +
                                                attr(x, "string(p:txBody/a:bodyPr/@bIns)", sp, 45720)) /
                            12700.0;
            for (xmlNodePtr p : x.nodes("p:txBody/a:p", sp)) {
                std::string text;
                for (xmlNodePtr c = p->children; c != nullptr; c = c->next) {
                    if (c->type != XML_ELEMENT_NODE) continue;
                    const std::string name = reinterpret_cast<const char*>(c->name);
                    if (name == "r") text += x.str("string(a:t)", c);
                    if (name == "br") text += '\n';
                }
                corvane::office::TextFont font;
                font.size = 0;
                for (const auto& sz : x.strs("a:r/a:rPr/@sz", p)) font.size = std::max(font.size, std::stod(sz) / 100);
                if (font.size == 0) font.size = 18;
                font.bold = x.count("a:r/a:rPr[@b='1']", p) > 0;
                const std::string face = x.str("string(a:r/a:rPr/a:latin/@typeface)", p);
                if (!face.empty()) font.family = face;
                const double after = static_cast<double>(attr(x, "string(a:pPr/a:spcAft/a:spcPts/@val)", p, 0)) / 100;
                const double inner = static_cast<double>(width) / 12700.0 - side;
                needed += static_cast<double>(measurer.line_count(text, font, inner)) * measurer.line_height(font) + after;
                f.text += text + "\n";
            }
            f.needed = static_cast<long long>(needed * 12700);
            out.push_back(std::move(f));
        }
    }
    return out;
}

// Writes the deck of a review into a home of its own and checks each frame;
// gives the slide titles.
std::vector<std::string> frames_hold(const rh::review::Results& results, const std::string& lang) {
    t::TempDir dir("rh-region-deck");
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(dir.path()));
    const auto written = rh::document::write(results, lang, "", "", "pptx");
    const fs::path pptx = corvane::base::path_from(written.at("pptx"));
    corvane::base::copy_file_replacing(
        pptx, t::output_dir("rh") / corvane::base::path_from("whole_region_" + corvane::base::path_text(pptx.filename())));
    const auto frames = body_frames(pptx);
    EXPECT_GT(frames.size(), 10u);
    const long long bottom = slides::TOP + slides::BODY_H;
    for (const auto& f : frames) {
        const long long end = f.top + std::max(f.height, f.needed);
        EXPECT_LE(end, bottom) << pptx.filename() << " slide " << f.slide << ": the frame ends "
                               << (end - bottom) / 12700 << " pt below the body:\n"
                               << f.text;
    }
    i18n::set_lang("en");
    std::vector<std::string> titles;
    const int count = Xml(pptx, "ppt/presentation.xml").count("//p:sldIdLst/p:sldId");
    for (int n = 2; n < count; ++n)
        titles.push_back(Xml(pptx, "ppt/slides/slide" + std::to_string(n) + ".xml")
                             .str("string((//p:sp[p:nvSpPr/p:cNvSpPr/@txBox])[1])"));
    return titles;
}

}  // namespace

// No month before January 2025 in the store: no facility has the history
// the outlier test needs; the section and the deck's slide say how many
// reported, why none was tested and which year to fetch.
TEST(RhRegionReader, Year2025OutliersNotAssessed) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    const auto r = run("REGION", "2025");
    std::size_t reported = 0;
    for (const auto& u : r.units) reported += u.status == rh::engine::REPORTED;
    ASSERT_GT(reported, 100u);
    EXPECT_EQ(r.history_gaps.size(), 12u);
    // The builder draws its charts into the home's figures folder: one of
    // this test's own, not the shared region home's nor the user's.
    t::TempDir dir("rh-region-outliers");
    t::ScopedEnv env("CORVANE_HOME", corvane::base::path_text(dir.path()));
    for (const std::string lang : {"en", "fr"}) {
        i18n::set_lang(lang);
        const bool fr = lang == "fr";
        const std::string n = rh::document::count_text(static_cast<long long>(reported));
        const std::string first = fr ? "**Non évalué.** Aucune des " + n + " formations ayant rapporté n'a pu être testée : "
                                     : "**Not assessed.** None of the " + n + " facilities that reported could be tested: ";
        const std::string fetch = fr ? "Téléchargez toute la région pour 2024, puis importez et relancez."
                                     : "Fetch the whole region for 2024, then import and generate again.";
        auto b = rh::document::make_builder(r, lang, "RH_DQ_REGION_2025_" + lang);
        const auto& lines = b->build();
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        const std::size_t section = text.find(fr ? "## 8. Valeurs aberrantes par district" : "## 8. Outliers by district");
        ASSERT_NE(section, std::string::npos);
        const std::string eight = text.substr(section, text.find("## 9.", section) - section);
        EXPECT_NE(eight.find(first), std::string::npos) << eight;
        EXPECT_NE(eight.find(fetch), std::string::npos) << eight;
        EXPECT_EQ(text.find(fr ? "Aucune valeur n'est éloignée" : "No value is far"), std::string::npos);
        // The ranking has no outlier column, and its note names none.
        const std::string nine = text.substr(text.find("## 9."), text.find("## 10.") - text.find("## 9."));
        EXPECT_EQ(nine.find(fr ? "aberrant" : "outlier"), std::string::npos) << nine;
        const auto blocks = rh::deck::blocks(*b);
        bool said = false;
        for (const auto& block : blocks) {
            const std::string t = block.value("text", "");
            said = said || (block.value("kind", "") == "para" && t.find(first) != std::string::npos);
            EXPECT_EQ(t.find(fr ? "Aucune valeur n'est éloignée" : "No value is far"), std::string::npos) << t;
        }
        EXPECT_TRUE(said) << "the deck's outlier slide";
    }
    i18n::set_lang("en");
}

TEST(RhRegionReader, Year2025DeckFramesInsideTheBody) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    frames_hold(run("REGION", "2025"), "en");
    // With the deaths read, the priority actions are more than a slide holds:
    // the list continues on a slide of its own title.
    const auto titles = frames_hold(run("REGION", "2025", true), "fr");
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Actions prioritaires  (suite)"), titles.end());
}

TEST(RhRegionReader, DunorJuneDeckFramesInsideTheBody) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    frames_hold(run("Dunor", "202606"), "en");
}

// Dunor in June 2026 with the death lines read: the first history month,
// June 2025, lies before the twelve months of report counts, yet the store
// holds it (thousands of Dunor values). The weekly death notifications,
// whose zeros DHIS2 does not keep, get the zeros of the received reports
// there as in every other month, so the readiness check asks to fetch
// nothing.
TEST(RhRegionReader, DunorJuneAsksToFetchNothing) {
    CORVANE_WHOLE_REGION_NATIVE_ONLY();
    for (bool preview : {false, true}) {
        const auto r = run("Dunor", "202606", preview);
        std::string rows;
        for (const auto& row : r.readiness) rows += row.group + " ";
        EXPECT_TRUE(r.readiness.empty()) << preview << ": " << rows;
        ASSERT_EQ(r.dataset.history_months.front(), "202506");
        if (!preview) continue;
        bool filled = false;
        for (const auto& [unit, month, variable] : r.dataset.zero_filled)
            filled = filled || (month == "202506" && variable == "MAT_DEATHS_NOTIFIED");
        EXPECT_TRUE(filled) << "the received June 2025 reports' zeros";
    }
}
