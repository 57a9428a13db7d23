// Sections 4 to 10 of the letter. They are still to be written: each
// builder writes nothing yet, so the letter goes from its section 3 to its
// annex.
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

void Letter::completeness() {}
void Letter::coherence() {}
void Letter::signals() {}
void Letter::priorities() {}
void Letter::rules() {}
void Letter::ranking() {}
void Letter::next_steps() {}

}  // namespace corvane::products::malaria::document
