#pragma once

#include <string_view>

#include "settings/DateTime.h"
#include "settings/IniFile.h"
#include "settings/RegionalFormats.h"

namespace drivane {

// The access object's date-time operations. Read: `def` when the value is missing, empty or cannot be
// converted under `formats` (no message). Write: `formats.FormatDateTime`; may throw as WriteString does.
TDateTime ReadDateTime(IniFile& file, std::string_view section, std::string_view ident, TDateTime def,
                       const RegionalFormats& formats = RegionalFormats::System());
void WriteDateTime(IniFile& file, std::string_view section, std::string_view ident, TDateTime value,
                   const RegionalFormats& formats = RegionalFormats::System());

}  // namespace drivane
