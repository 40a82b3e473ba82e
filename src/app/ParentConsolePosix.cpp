#include "app/ParentConsole.h"

namespace drivane {

void AttachToParentConsole() {}

}  // namespace drivane
