#include "library/Subdirectory.h"

#include "platform/Paths.h"

namespace drivane {

namespace {

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool IsSubdirectoryOf(std::string_view path, std::string_view parent) {
    if (parent.empty() || parent.size() >= path.size()) {
        return false;
    }
    for (std::size_t i = 0; i < parent.size(); ++i) {
        if (AsciiUpper(path[i]) != AsciiUpper(parent[i])) {
            return false;
        }
    }
    // A plain prefix is not enough: "Pics2" is a sibling of "Pics", not a subdirectory.
    return parent.back() == paths::kSeparator || path[parent.size()] == paths::kSeparator;
}

}  // namespace drivane
