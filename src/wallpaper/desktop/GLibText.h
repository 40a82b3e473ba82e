#pragma once

#include <glib.h>

#include <memory>

namespace drivane {

// Text that GLib allocated, freed with g_free.
struct GLibTextFree {
    void operator()(gchar* text) const { g_free(text); }
};
using CharsPtr = std::unique_ptr<gchar, GLibTextFree>;

}  // namespace drivane
