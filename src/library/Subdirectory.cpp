#include "library/Subdirectory.h"

#include "platform/AsciiCase.h"
#include "platform/Paths.h"

namespace drivane {

bool IsSubdirectoryOf(std::string_view path, std::string_view parent) {
    if (parent.empty() || parent.size() >= path.size() ||
        !EqualsIgnoringAsciiCase(path.substr(0, parent.size()), parent)) {
        return false;
    }
    // A plain prefix is not enough: "Pics2" is a sibling of "Pics", not a subdirectory.
    return paths::IsSeparator(parent.back()) || paths::IsSeparator(path[parent.size()]);
}

}  // namespace drivane
