#pragma once
// Points the programme registry at a folder of its own for one test and back
// at the shipped definitions afterwards. Header-only: only the tests that
// link the indicator engine include it.
#include <filesystem>
#include <fstream>
#include <string>

#include "core/indicators/registry.hpp"
#include "support/support.hpp"

namespace corvane::testing {

class Definitions {
public:
    Definitions() : previous_(core::indicators::registry::DEFINITIONS()) {
        core::indicators::registry::set_definitions(dir_.path());
        core::indicators::registry::reset();
    }
    ~Definitions() {
        core::indicators::registry::set_definitions(previous_);
        core::indicators::registry::reset();
    }
    Definitions(const Definitions&) = delete;
    Definitions& operator=(const Definitions&) = delete;
    void write(const std::string& name, const std::string& text) const {
        std::ofstream out(dir_.path() / name, std::ios::binary);
        out << text;
    }
    void remove(const std::string& name) const { std::filesystem::remove(dir_.path() / name); }
    const std::filesystem::path& path() const { return dir_.path(); }

private:
    TempDir dir_;
    std::filesystem::path previous_;
};

}  // namespace corvane::testing
