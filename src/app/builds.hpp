#pragma once
// The product builds the catalogue names, one per product, each meeting the
// build contract of actions.hpp.
#include "app/actions.hpp"

namespace corvane::app::actions::builds {

// The malaria review: the review run over the store, then the letter (Word)
// or its deck; "draft" false and no notes.
BuildResult malaria_review(const BuildRequest& request);

}  // namespace corvane::app::actions::builds
