#pragma once

#include <QString>
#include <string>

#include "settings/RegionalFormats.h"

namespace drivane {

// A Windows date or time picture (as LOCALE_SSHORTDATE and LOCALE_STIMEFORMAT give it) in Qt's letters:
// "M/d/yyyy" stays, "h:mm:ss tt" becomes "h:mm:ss Ap".
QString QtFormatFromWindowsPicture(const QString& picture);

// The regional settings of a Windows locale, by name ("de-DE"), read with GetLocaleInfoEx: the short date,
// the long time, the date and time separators and the AM/PM designators.
RegionalFormats RegionalFormatsOfWindowsLocale(const std::wstring& localeName);

}  // namespace drivane
