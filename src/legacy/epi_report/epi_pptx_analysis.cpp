// The analysis slides of the EPI performance deck: routine performance,
// vaccine equity, the tracer vaccines across years and the antigens given
// at one contact.
#include <stdexcept>

#include "legacy/epi_report/epi_pptx_slides.hpp"

namespace corvane::legacy::epi_report::epi_pptx {

void _performance(Deck&, const Context&) { throw std::logic_error("_performance: not built yet"); }

void _equity(Deck&, const Context&, std::string_view) { throw std::logic_error("_equity: not built yet"); }

void _tracers(Deck&, const Context&) { throw std::logic_error("_tracers: not built yet"); }

void _simultaneous(Deck&, const Context&, const std::vector<std::string>&, std::string_view) {
    throw std::logic_error("_simultaneous: not built yet");
}

void _point_at(Deck&, Slide&, const std::vector<std::string>&, std::optional<int>, std::string_view) {
    throw std::logic_error("_point_at: not built yet");
}

}  // namespace corvane::legacy::epi_report::epi_pptx
