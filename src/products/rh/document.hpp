#pragma once
// The RH review document: the banners of a build made before the MPDSR
// mapping is confirmed. The writer itself comes with the district document.
#include <string_view>

namespace corvane::products::rh::document {

inline constexpr std::string_view PREVIEW_WATERMARK =
    "TEST GENERATION: the MPDSR mapping is not yet confirmed by the DMO. Not for circulation.";
inline constexpr std::string_view PREVIEW_WATERMARK_FR =
    "GÉNÉRATION D'ESSAI : la correspondance SDMPR n'est pas encore validée par le MCD. Ne pas diffuser.";

}  // namespace corvane::products::rh::document
