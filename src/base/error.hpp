#pragma once
#include <stdexcept>
#include <string>

namespace corvane::base {

// The one error raised for a bad input value: a text that is no period code,
// a refused file, a malformed JSON text. It carries one message.
class ValueError : public std::runtime_error {
public:
    explicit ValueError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace corvane::base
