#pragma once

// MinGW declares IActiveDesktop only when <wininet.h> comes before <shlobj.h>.
// clang-format off
#include <windows.h>
#include <wininet.h>
#include <shlobj.h>
// clang-format on

#include <functional>

#include "platform/Errors.h"
#include "wallpaper/ActiveDesktopSetter.h"

namespace drivane {

// A COM call failed: the system's text for its status code, or "OLE error <code>" when it has none.
class EOleSysError : public Exception {
public:
    explicit EOleSysError(HRESULT code);
    HRESULT Code() const { return code_; }

private:
    HRESULT code_;
};

// An object lacks the interface asked for: "Interface not supported".
class EIntfCastError : public Exception {
public:
    using Exception::Exception;
};

// Makes a COM object of a class and hands out its IUnknown; the system's status code.
using ComObjectFactory = std::function<HRESULT(REFCLSID, IUnknown**)>;

// CoCreateInstance with no outer object, in or out of process (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER).
HRESULT CreateComObject(REFCLSID classId, IUnknown** object);

// The shell's Active Desktop through IActiveDesktop: each shell object made is a new Active Desktop object,
// released with it. Making one throws EOleSysError when the object cannot be made (a system without the
// Active Desktop says "Class not registered") and EIntfCastError when it does not offer IActiveDesktop.
// The shell's answers to SetWallpaper and ApplyChanges are not looked at: the desktop wallpaper setter
// has already shown the picture, and this hand-over comes on top of it.
ShellActiveDesktopFactory ComShellActiveDesktop(ComObjectFactory create = CreateComObject);

}  // namespace drivane
