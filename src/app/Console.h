#pragma once

#include <QString>

namespace drivane {

// What the command line prints: help and version on standard output, errors on standard error (in the
// terminal Drivane was started from, also on Windows).
void PrintOutput(const QString& text);
void PrintError(const QString& text);

}  // namespace drivane
