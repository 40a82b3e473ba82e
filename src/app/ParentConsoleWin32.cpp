#include <windows.h>

#include <cstdio>

#include "app/ParentConsole.h"

namespace drivane {

namespace {

// A stream already handed to the program (a redirection into a file or a pipe) stays where it goes.
void ReopenOnConsole(DWORD handleId, FILE* stream) {
    const HANDLE handle = GetStdHandle(handleId);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        if (std::freopen("CONOUT$", "w", stream) != nullptr) {
            std::setvbuf(stream, nullptr, _IONBF, 0);
        }
    }
}

}  // namespace

void AttachToParentConsole() {
    static const bool attached = [] {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
            return false;  // started from Explorer, or the console is gone: nowhere to print
        }
        ReopenOnConsole(STD_OUTPUT_HANDLE, stdout);
        ReopenOnConsole(STD_ERROR_HANDLE, stderr);
        return true;
    }();
    (void)attached;
}

}  // namespace drivane
