#pragma once

#include <QString>
#include <exception>
#include <new>
#include <utility>

#include "app/Application.h"

namespace drivane {

// The text of the error report: the message with "." appended when its last character sorts after ".",
// so "Unable to write to /x/drivane.ini" gains a period and a message ending in "." or "!" does not.
QString ErrorReportText(const QString& message);

// The one guard at an entry from the event loop (a click, a menu action, a timer tick, start-up): an error
// ends the work that was started there, is shown in the error report, and the program goes on. No error
// may cross Qt's event loop. Nested handler calls do not guard, so an error stops their caller too.
template <typename Handler>
void Guarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        Application().ShowException(error);
    } catch (...) {
        Application().ShowException(std::runtime_error("Unexpected error"));
    }
}

}  // namespace drivane
