#include "wallpaper/ComApartment.h"

namespace drivane {

// No COM on this system: nothing to initialise.
ComApartment::ComApartment() : initialised_(false) {}

ComApartment::~ComApartment() = default;

}  // namespace drivane
