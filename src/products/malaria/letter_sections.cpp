// Sections 3 to 10 and the annex of the letter. They are still to be
// written: each builder writes nothing yet, so the letter goes from its
// section 2 to its end.
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

void Letter::surveillance() {}
void Letter::completeness() {}
void Letter::coherence() {}
void Letter::signals() {}
void Letter::priorities() {}
void Letter::rules() {}
void Letter::ranking() {}
void Letter::next_steps() {}
void Letter::annex() {}

}  // namespace corvane::products::malaria::document
