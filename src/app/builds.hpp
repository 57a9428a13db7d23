#pragma once
// The product builds the catalogue names, one per product, each meeting the
// build contract of actions.hpp.
#include "app/actions.hpp"
#include "products/rh/variables.hpp"

namespace corvane::app::actions::builds {

// The malaria review: the review run over the store, then the letter (Word)
// or its deck; "draft" false and no notes.
BuildResult malaria_review(const BuildRequest& request);

// The RH review: the rules loaded, the review run, then the document (Word)
// or its deck; "draft" false and the readiness lines as notes. While an MPDSR
// variable read from DHIS2 lines is not confirmed, a test generation: every
// MPDSR variable counted as confirmed, the preview watermark ("fr" exactly
// gives the French one) and the stem suffix "_TEST".
BuildResult rh_review(const BuildRequest& request);
// Whether the rules make a test generation: an MPDSR variable with parts
// that is not confirmed.
bool test_generation(const products::rh::variables::Rules& rules);

}  // namespace corvane::app::actions::builds
