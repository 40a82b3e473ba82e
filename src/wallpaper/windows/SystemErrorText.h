#pragma once

#include <windows.h>

#include <string>

namespace drivane {

// The system's message for a Win32 error code or an HRESULT, in UTF-8, without the line break and the
// closing period that the system's texts end with (the error report adds its own period). Empty when the
// system has no text for the code.
std::string SystemErrorText(DWORD code);

}  // namespace drivane
