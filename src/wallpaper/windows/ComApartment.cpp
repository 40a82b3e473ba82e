/*
 * Keeps COM initialised for the object's lifetime; S_FALSE counts as success and is balanced too.
 */
#include "wallpaper/ComApartment.h"

#include <objbase.h>

namespace drivane {

ComApartment::ComApartment() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}

ComApartment::~ComApartment() {
    if (initialised_) {
        CoUninitialize();
    }
}

}  // namespace drivane
