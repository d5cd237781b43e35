/*
 * Builds the exception for a dead or empty handle, with the type's name made readable.
 */
#include "core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

namespace Engine::detail {

void ThrowMissingReference(const std::type_info& type, bool wasSet) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must go back through free; on failure
    // the raw name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    const std::string readable = status == 0 && name ? std::string(name.get()) : std::string(type.name());
    throw MissingReferenceException("The '" + readable + "' this handle refers to " +
                                    (wasSet ? "was destroyed" : "was never given"));
}

}  // namespace Engine::detail
