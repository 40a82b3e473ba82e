#include "wallpaper/windows/WindowsActiveDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/WideText.h"
#include "wallpaper/ComApartment.h"
#include "wallpaper/windows/SystemErrorText.h"

namespace drivane {
namespace {

// The shell's published identifiers, written out again so that a wrong one in the code shows.
constexpr CLSID kActiveDesktopClass = {
    0x75048700, 0xEF1F, 0x11D0, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};
constexpr IID kActiveDesktopInterface = {
    0xF490EB00, 0x1240, 0x11D1, {0x98, 0x88, 0x00, 0x60, 0x97, 0xDE, 0xAC, 0xF9}};

// Counts its references; answers for IUnknown and, when it is one, IActiveDesktop.
class FakeObject : public IActiveDesktop {
public:
    explicit FakeObject(bool isActiveDesktop) : isActiveDesktop_(isActiveDesktop) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || (isActiveDesktop_ && riid == kActiveDesktopInterface)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }

    // What the shell of Wine 8 answers: SetWallpaper is not implemented; ApplyChanges fails too.
    STDMETHODIMP ApplyChanges(DWORD flags) override {
        calls.push_back("ApplyChanges " + std::to_string(flags));
        return E_FAIL;
    }
    STDMETHODIMP SetWallpaper(PCWSTR path, DWORD reserved) override {
        calls.push_back("SetWallpaper " + wide::Narrow(path) + " " + std::to_string(reserved));
        return E_NOTIMPL;
    }

    STDMETHODIMP GetWallpaper(PWSTR, UINT, DWORD) override { return Unexpected("GetWallpaper"); }
    STDMETHODIMP GetWallpaperOptions(LPWALLPAPEROPT, DWORD) override {
        return Unexpected("GetWallpaperOptions");
    }
    STDMETHODIMP SetWallpaperOptions(LPCWALLPAPEROPT, DWORD) override {
        return Unexpected("SetWallpaperOptions");
    }
    STDMETHODIMP GetPattern(PWSTR, UINT, DWORD) override { return Unexpected("GetPattern"); }
    STDMETHODIMP SetPattern(PCWSTR, DWORD) override { return Unexpected("SetPattern"); }
    STDMETHODIMP GetDesktopItemOptions(LPCOMPONENTSOPT, DWORD) override {
        return Unexpected("GetDesktopItemOptions");
    }
    STDMETHODIMP SetDesktopItemOptions(LPCCOMPONENTSOPT, DWORD) override {
        return Unexpected("SetDesktopItemOptions");
    }
    STDMETHODIMP AddDesktopItem(LPCCOMPONENT, DWORD) override { return Unexpected("AddDesktopItem"); }
    STDMETHODIMP AddDesktopItemWithUI(HWND, LPCOMPONENT, DWORD) override {
        return Unexpected("AddDesktopItemWithUI");
    }
    STDMETHODIMP ModifyDesktopItem(LPCCOMPONENT, DWORD) override { return Unexpected("ModifyDesktopItem"); }
    STDMETHODIMP RemoveDesktopItem(LPCCOMPONENT, DWORD) override { return Unexpected("RemoveDesktopItem"); }
    STDMETHODIMP GetDesktopItemCount(int*, DWORD) override { return Unexpected("GetDesktopItemCount"); }
    STDMETHODIMP GetDesktopItem(int, LPCOMPONENT, DWORD) override { return Unexpected("GetDesktopItem"); }
    STDMETHODIMP GetDesktopItemByID(ULONG_PTR, LPCOMPONENT, DWORD) override {
        return Unexpected("GetDesktopItemByID");
    }
    STDMETHODIMP GenerateDesktopItemHtml(PCWSTR, LPCOMPONENT, DWORD) override {
        return Unexpected("GenerateDesktopItemHtml");
    }
    STDMETHODIMP AddUrl(HWND, PCWSTR, LPCOMPONENT, DWORD) override { return Unexpected("AddUrl"); }
    STDMETHODIMP GetDesktopItemBySource(PCWSTR, LPCOMPONENT, DWORD) override {
        return Unexpected("GetDesktopItemBySource");
    }

    ULONG references = 0;
    std::vector<std::string> calls;

private:
    // Out of line: inlined into each method with its literal, GCC 12 warns falsely (-Warray-bounds) about
    // the string's copy.
    [[gnu::noinline]] HRESULT Unexpected(const char* method) {
        calls.push_back(method);
        return E_NOTIMPL;
    }
    bool isActiveDesktop_;
};

// A factory that hands out `object` (when the status is a success) and remembers the class asked for.
ComObjectFactory Handing(FakeObject* object, CLSID& asked, HRESULT status = S_OK) {
    return [object, &asked, status](REFCLSID classId, IUnknown** out) {
        asked = classId;
        if (SUCCEEDED(status)) {
            object->AddRef();
            *out = object;
        }
        return status;
    };
}

std::string MessageOfMaking(const ShellActiveDesktopFactory& make) {
    try {
        make();
    } catch (const Exception& error) {
        return error.what();
    }
    return "<no error>";
}

TEST(WindowsActiveDesktop, HandsThePathOverAndAppliesWithAllFlagsIgnoringTheShellsAnswers) {
    FakeObject shell(true);
    CLSID asked{};
    const ShellActiveDesktopFactory make = ComShellActiveDesktop(Handing(&shell, asked));
    {
        const std::unique_ptr<ShellActiveDesktop> desktop = make();
        EXPECT_TRUE(IsEqualCLSID(asked, kActiveDesktopClass));
        EXPECT_NO_THROW(desktop->SetWallpaper("C:\\users\\\xc3\xa5sa\\drivane.bmp"));
        EXPECT_NO_THROW(desktop->ApplyChanges());
        EXPECT_GT(shell.references, 0u);
    }
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"SetWallpaper C:\\users\\\xc3\xa5sa\\drivane.bmp 0",
                                                     "ApplyChanges 15"}));
    EXPECT_EQ(shell.references, 0u);  // both references released with the shell object
}

TEST(WindowsActiveDesktop, AnObjectThatCannotBeMadeGivesTheSystemsText) {
    FakeObject unused(true);
    CLSID asked{};
    // A system without the Active Desktop. Windows has a text for the code; Wine 8 has none, so there the
    // message is the code.
    const std::string notRegistered = SystemErrorText(static_cast<DWORD>(REGDB_E_CLASSNOTREG)).empty()
                                          ? "OLE error 80040154"
                                          : "Class not registered";
    EXPECT_EQ(MessageOfMaking(ComShellActiveDesktop(Handing(&unused, asked, REGDB_E_CLASSNOTREG))),
              notRegistered);
    // Wine: "Out of memory"; Windows: "Not enough memory resources are available to complete this operation".
    const std::string outOfMemory =
        MessageOfMaking(ComShellActiveDesktop(Handing(&unused, asked, E_OUTOFMEMORY)));
    EXPECT_TRUE(outOfMemory.starts_with("Out of memory") || outOfMemory.starts_with("Not enough memory"))
        << outOfMemory;
    // A code the system has no text for.
    EXPECT_EQ(MessageOfMaking(ComShellActiveDesktop(Handing(&unused, asked, HRESULT(0x8004ABCD)))),
              "OLE error 8004abcd");
    EXPECT_EQ(unused.references, 0u);
    try {
        ComShellActiveDesktop(Handing(&unused, asked, REGDB_E_CLASSNOTREG))();
    } catch (const EOleSysError& error) {
        EXPECT_EQ(error.Code(), REGDB_E_CLASSNOTREG);
    }
}

TEST(WindowsActiveDesktop, AnObjectWithoutTheInterfaceIsRefusedAndReleased) {
    FakeObject notActiveDesktop(false);
    CLSID asked{};
    EXPECT_EQ(MessageOfMaking(ComShellActiveDesktop(Handing(&notActiveDesktop, asked))),
              "Interface not supported");
    EXPECT_EQ(notActiveDesktop.references, 0u);
    EXPECT_TRUE(notActiveDesktop.calls.empty());
}

// The system's own Active Desktop: Wine makes the object, and its SetWallpaper answers E_NOTIMPL, which
// goes unreported like any answer of the shell.
TEST(WindowsActiveDesktop, TheSystemsObjectIsMadeAndUsedOnTheUserInterfaceThreadsApartment) {
    const ComApartment apartment;
    ASSERT_TRUE(apartment.Initialised());
    std::unique_ptr<ShellActiveDesktop> desktop;
    ASSERT_NO_THROW(desktop = SystemShellActiveDesktop()());
    EXPECT_NO_THROW(desktop->SetWallpaper("C:\\nowhere\\drivane.bmp"));
    EXPECT_NO_THROW(desktop->ApplyChanges());
}

TEST(ComApartment, UninitialisesOnlyWhatItInitialised) {
    std::thread([] {
        {
            const ComApartment apartment;
            EXPECT_TRUE(apartment.Initialised());
        }
        // Balanced: the thread is back to no apartment, so it may choose another.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            // A thread in the other apartment already: not ours to end.
            const ComApartment apartment;
            EXPECT_FALSE(apartment.Initialised());
        }
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);  // still initialised
        CoUninitialize();
        CoUninitialize();
    }).join();
}

}  // namespace
}  // namespace drivane
