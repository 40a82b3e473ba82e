#pragma once

#include <stdexcept>
#include <string>

namespace drivane {

// Errors are exceptions that carry the text the user sees. Exactly one guard at each entry from the event
// loop catches them and shows the error report (app/ErrorReport.h); nothing else catches them.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A settings file that cannot be written: "Unable to write to <path>".
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// A text that should hold a number and does not: "'<text>' is not a valid integer value".
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The desktop wallpaper values cannot be stored: "Failed to create key <key>" or "Failed to set data for
// '<value name>'", the wording users of the desktop settings know.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// An operation the window system refuses, such as showing a visible window modally.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

}  // namespace drivane
