#pragma once

// A failure the program raises itself. It remembers where it was raised, so that the log can carry
// a stack trace along with the description.

#include <exception>
#include <stdexcept>
#include <string>

namespace purrl {

class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& description);
    const std::string& trace() const { return trace_; }

private:
    std::string trace_;
};

// The description of a caught failure, followed by its stack trace when one is known.
std::string describe_failure(std::exception_ptr failure);

}  // namespace purrl
