#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

#include "app/Command.h"

namespace drivane {

// What a second start sends the running copy: one line naming the command, "drivane 1 <command>\n", and
// what the running copy answers once it has taken the command, "ok\n". The socket is open to the user's own
// programs only, yet whatever arrives on it is read as outside input: a known line or nothing.
namespace instance_message {

// Longer than every request; a sender that has said more without ending its line is cut off.
inline constexpr qsizetype kMaxRequestSize = 32;
inline constexpr QByteArrayView kAccepted = "ok\n";

QByteArray Request(Command command);
// The command of one request line (with its line end), or nothing when the line is not exactly one of ours.
std::optional<Command> ReadRequest(QByteArrayView line);

}  // namespace instance_message

}  // namespace drivane
