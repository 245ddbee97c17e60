/*
 * Turns type ids into demangled text and trims that text to a bare name. SimpleTypeName edits the
 * result of FullTypeName, so both share the fallback to the raw type.name() when demangling fails.
 */
#include "toolkit/memory/type_names.h"

#include <cstdlib>
#include <memory>

#include <cxxabi.h>

namespace Orvo::CommonToolkit::MemoryManagement {

std::string FullTypeName(std::type_index type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string SimpleTypeName(std::type_index type) {
    std::string name = FullTypeName(type);
    // Template arguments go first, because they may hold "::" themselves: "std::vector<a::B>"
    // becomes "std::vector", then "vector".
    if (const auto arguments = name.find('<'); arguments != std::string::npos) name.resize(arguments);
    if (const auto scope = name.rfind("::"); scope != std::string::npos) name.erase(0, scope + 2);
    return name;
}

}  // namespace Orvo::CommonToolkit::MemoryManagement
