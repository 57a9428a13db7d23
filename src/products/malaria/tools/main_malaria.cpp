// corvane-malaria: runs one malaria data review from the console and writes
// its letter (or, with --console, prints its summary only).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/platform.hpp"
#include "products/malaria/document.hpp"
#include "products/malaria/review.hpp"

namespace malaria = corvane::products::malaria;

int main(int argc, char** argv) {
    // UTF-8 arguments on every system (Windows hands argv over in its ANSI
    // code page).
    const std::vector<std::string> args = corvane::base::program_arguments(argc, argv);
    const auto write = [](const malaria::engine::Review& review, std::string_view lang, std::string_view fmt) {
        const malaria::document::Written written = malaria::document::write(review, lang, fmt);
        std::map<std::string, std::string> paths{{"markdown", written.markdown}};
        if (written.docx) paths["docx"] = *written.docx;
        if (written.pptx) paths["pptx"] = *written.pptx;
        return paths;
    };
    try {
        return malaria::review::main(args, write);
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "corvane-malaria: error: " << e.what() << "\n";
        return 1;
    }
}
