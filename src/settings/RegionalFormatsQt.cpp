#include <QLocale>

#include "settings/RegionalFormats.h"

namespace drivane {

// Linux: the system locale as Qt reads it (LC_TIME and friends).
RegionalFormats RegionalFormats::System() {
    return RegionalFormats(QLocale::system());
}

}  // namespace drivane
