#include "app/InstanceMessage.h"

#include <array>
#include <utility>

namespace drivane::instance_message {

namespace {

// The version number lets a later Drivane change the format without an older running copy misreading it.
constexpr std::array<std::pair<Command, QByteArrayView>, 4> kRequests = {{
    {Command::Start, "drivane 1 start\n"},
    {Command::Show, "drivane 1 show\n"},
    {Command::Change, "drivane 1 change\n"},
    {Command::Quit, "drivane 1 quit\n"},
}};

}  // namespace

QByteArray Request(Command command) {
    for (const auto& [known, line] : kRequests) {
        if (known == command) {
            return line.toByteArray();
        }
    }
    return {};
}

std::optional<Command> ReadRequest(QByteArrayView line) {
    for (const auto& [command, known] : kRequests) {
        if (line == known) {
            return command;
        }
    }
    return std::nullopt;
}

}  // namespace drivane::instance_message
