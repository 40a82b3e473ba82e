/*
 * Hands a wallpaper to the shell's Active Desktop through COM. The factory made here only stores
 * how to create the object; creation, and the exceptions for its failure, come when the factory is
 * called. The resulting object takes a path in SetWallpaper, which takes effect only with
 * ApplyChanges. COM must already be initialised on the thread that calls the factory.
 */
#include "wallpaper/windows/WindowsActiveDesktop.h"

#include <cstdio>
#include <utility>

#include "platform/WideText.h"
#include "wallpaper/windows/SystemErrorText.h"

namespace drivane {

namespace {

// {75048700-EF1F-11D0-9888-006097DEACF9}, the shell's published Active Desktop class.
constexpr CLSID kActiveDesktopClass = {
    0x75048700, 0xEF1F, 0x11D0, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};
// {F490EB00-1240-11D1-9888-006097DEACF9}
constexpr IID kActiveDesktopInterface = {
    0xF490EB00, 0x1240, 0x11D1, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};

// E_FAIL without a system text would give "OLE error 80004005": eight hex digits, so 18 characters
// and the terminator fit the buffer.
std::string OleErrorMessage(HRESULT code) {
    std::string text = SystemErrorText(static_cast<DWORD>(code));
    if (text.empty()) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "OLE error %.8lx", static_cast<unsigned long>(code));
        text = buffer;
    }
    return text;
}

// Owns one reference to a COM object.
template <typename Interface>
class ComRef {
public:
    ComRef() = default;
    // A copy would release the same reference twice.
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (object_ != nullptr) {
            object_->Release();
        }
    }
    // Call this only while the holder is empty: the callee overwrites the pointer, and a reference
    // held before would never be released.
    Interface** Out() { return &object_; }
    Interface* operator->() const { return object_; }
    Interface* Get() const { return object_; }

private:
    Interface* object_ = nullptr;
};

class ComActiveDesktop final : public ShellActiveDesktop {
public:
    explicit ComActiveDesktop(const ComObjectFactory& create) {
        if (const HRESULT status = create(kActiveDesktopClass, object_.Out()); FAILED(status)) {
            throw EOleSysError(status);
        }
        // The null test comes before the query because a factory may report success without
        // handing out an object. A throw from here still releases what was obtained, since both
        // members are already constructed and get destroyed on the way out.
        if (object_.Get() == nullptr ||
            FAILED(object_->QueryInterface(kActiveDesktopInterface,
                                           reinterpret_cast<void**>(activeDesktop_.Out()))) ||
            activeDesktop_.Get() == nullptr) {
            throw EIntfCastError("Interface not supported");
        }
    }

    void SetWallpaper(const std::string& path) override {
        activeDesktop_->SetWallpaper(wide::Widen(path).c_str(), 0);
    }

    void ApplyChanges() override { activeDesktop_->ApplyChanges(AD_APPLY_ALL | AD_APPLY_FORCE); }

private:
    // Released in reverse order: the interface, then the object.
    ComRef<IUnknown> object_;
    ComRef<IActiveDesktop> activeDesktop_;
};

}  // namespace

EOleSysError::EOleSysError(HRESULT code) : Exception(OleErrorMessage(code)), code_(code) {}

HRESULT CreateComObject(REFCLSID classId, IUnknown** object) {
    return CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                            reinterpret_cast<void**>(object));
}

ShellActiveDesktopFactory ComShellActiveDesktop(ComObjectFactory create) {
    return [create = std::move(create)]() -> std::unique_ptr<ShellActiveDesktop> {
        return std::make_unique<ComActiveDesktop>(create);
    };
}

// Windows has the Active Desktop (or says why not when asked for it).
ShellActiveDesktopFactory SystemShellActiveDesktop() {
    return ComShellActiveDesktop();
}

}  // namespace drivane
