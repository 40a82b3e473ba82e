#include "settings/IniDateTime.h"

#include <string>

namespace drivane {

TDateTime ReadDateTime(IniFile& file, std::string_view section, std::string_view ident, TDateTime def,
                       const RegionalFormats& formats) {
    const std::string text = file.ReadString(section, ident, "");
    TDateTime value = def;
    // A value the user mangled by hand is treated as absent rather than reported.
    if (text.empty() || !formats.TryParseDateTime(text, value)) {
        return def;
    }
    return value;
}

void WriteDateTime(IniFile& file, std::string_view section, std::string_view ident, TDateTime value,
                   const RegionalFormats& formats) {
    file.WriteString(section, ident, formats.FormatDateTime(value));
}

}  // namespace drivane
