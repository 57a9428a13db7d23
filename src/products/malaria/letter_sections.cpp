// Sections 6, 7 and 9 of the letter. They are still to be written: each
// builder writes nothing yet.
#include "products/malaria/document.hpp"

namespace corvane::products::malaria::document {

void Letter::signals() {}
void Letter::priorities() {}
void Letter::ranking() {}

}  // namespace corvane::products::malaria::document
