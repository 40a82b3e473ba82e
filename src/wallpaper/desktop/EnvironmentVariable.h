#pragma once

#include <cstdlib>
#include <string>

namespace drivane {

// The variable's value, or "" when it is not set.
inline std::string EnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace drivane
