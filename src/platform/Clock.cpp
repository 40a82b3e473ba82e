/*
 * Reads the system's wall clock through Qt, as local time.
 */
#include "platform/Clock.h"

namespace drivane {

QDateTime SystemClock::Now() const {
    return QDateTime::currentDateTime();
}

}  // namespace drivane
