#pragma once

#include <windows.h>

#include <string>

namespace drivane {

// The system's message for a Win32 error code or an HRESULT, in UTF-8, without the line break and the
// closing period that the system's texts end with (the error report adds its own period). Empty when the
// system has no text for the code.
std::string SystemErrorText(DWORD code);

// UTF-8 (Drivane's strings) to UTF-16 (the W API) and back.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

}  // namespace drivane
