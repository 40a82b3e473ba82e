/*
 * Checks the one-line request format between copies, by writing and reading back each command and
 * by refusing near misses, and then how a session's display becomes a name and a file name part.
 */
#include <gtest/gtest.h>

#include "app/InstanceAddress.h"
#include "app/InstanceMessage.h"

namespace drivane {
namespace {

using namespace instance_message;

TEST(InstanceMessageTest, EveryCommandReadsBackAsItself) {
    for (const Command command : {Command::Start, Command::Show, Command::Change, Command::Quit}) {
        const QByteArray request = Request(command);
        EXPECT_TRUE(request.endsWith('\n'));
        EXPECT_LT(request.size(), kMaxRequestSize);
        // ReadRequest gives an optional, so a refused request also fails here: an empty optional
        // equals no command.
        EXPECT_EQ(ReadRequest(request), command) << request.toStdString();
    }
}

TEST(InstanceMessageTest, AnythingButOneKnownLineIsRefused) {
    // The entry with a NUL gives its size, 16 letters and spaces plus NUL and line end, because a
    // plain literal would stop at the NUL.
    const QByteArray refused[] = {
        "",
        "drivane 1 change",  // no line end
        "drivane 1 change\r\n",
        "drivane 1 change\n\n",
        " drivane 1 change\n",
        "DRIVANE 1 CHANGE\n",
        "drivane 2 change\n",  // another version of the format
        "drivane 1 chang\n",
        "drivane 1 changes\n",
        QByteArray("drivane 1 change\0\n", 18),
        "drivane 1 --change\n",
        QByteArray(kMaxRequestSize * 4, 'x') + '\n',
    };
    for (const QByteArray& line : refused) {
        EXPECT_FALSE(ReadRequest(line).has_value()) << line.toStdString();
    }
}

TEST(InstanceAddressTest, OneNamePerDisplay) {
    // A non-empty first argument wins. Otherwise the screen number after the dot goes, so :0.0 and
    // :0.1 both give :0.
    EXPECT_EQ(DisplayName("", ":0"), ":0");
    EXPECT_EQ(DisplayName("", ":0.0"), ":0");
    EXPECT_EQ(DisplayName("", ":0.1"), ":0");
    EXPECT_EQ(DisplayName("", "localhost:10.0"), "localhost:10");
    EXPECT_EQ(DisplayName("", ":10"), ":10");
    EXPECT_EQ(DisplayName("wayland-1", ":0"), "wayland-1");
    EXPECT_EQ(DisplayName("", ""), "");

    // Slashes, backslashes, colons and spaces become one underscore each, while dots and hyphens
    // stay.
    EXPECT_EQ(NamePart(":0"), "_0");
    EXPECT_EQ(NamePart("wayland-1"), "wayland-1");
    EXPECT_EQ(NamePart("../../x y/\\z"), ".._.._x_y__z");
    EXPECT_EQ(NamePart(QString::fromUtf8("Zoë")), "Zo_");
}

}  // namespace
}  // namespace drivane
