/*
 * Turns failures into text for the log. A Failure records the call stack in its constructor, since
 * the frames that raised it are gone once it is caught. describe_failure later rethrows the stored
 * exception to learn its type, and adds the trace when there is one.
 */
#include "startup/failure.h"

#include <execinfo.h>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace purrl {
namespace {

std::string capture_trace() {
    void* frames[48];
    const int count = backtrace(frames, 48);
    // backtrace_symbols allocates one block for all the strings, so freeing the array frees them
    // too.
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    if (!symbols) return {};
    std::string text = "Stack trace (most recent call first):";
    for (int i = 1; i < count; ++i) {  // frame 0 is this function
        text += "\n  ";
        text += symbols.get()[i];
    }
    return text;
}

std::string type_name(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? name.get() : type.name();
}

}  // namespace

Failure::Failure(const std::string& description) : std::runtime_error(description), trace_(capture_trace()) {}

std::string describe_failure(std::exception_ptr failure) {
    if (!failure) return "unknown failure";
    try {
        std::rethrow_exception(failure);
    } catch (const Failure& known) {
        // Caught by reference, so typeid names a derived type too. This handler stands first
        // because the std::exception one would also take a Failure and drop its trace.
        std::string text = type_name(typeid(known)) + ": " + known.what();
        if (!known.trace().empty()) text += "\n" + known.trace();
        return text;
    } catch (const std::exception& other) {
        return type_name(typeid(other)) + ": " + other.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace purrl
