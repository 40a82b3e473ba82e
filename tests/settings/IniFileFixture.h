#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "settings/IniFile.h"
#include "support/TempHome.h"

namespace drivane {

class IniFileTest : public ::testing::Test {
protected:
    test::TempHome home;
    const std::string folder = home.file(".config/drivane");
    const std::string path = folder + "/drivane.ini";

    auto WriteError() const {
        return ::testing::ThrowsMessage<EIniFileException>(::testing::StrEq("Unable to write to " + path));
    }

    // Something other than a file stands where the settings file should be: reads give the default,
    // writes fail, deletes do nothing, and the thing stays as it was, with no temporary beside it.
    void ExpectNeitherReadNorReplaced(const std::function<bool()>& stillThere) {
        IniFile ini(path);
        EXPECT_EQ(ini.ReadString("DRIVANE", "STRETCH", "<default>"), "<default>");
        EXPECT_THAT([&] { ini.WriteString("DRIVANE", "STRETCH", "0"); }, WriteError());
        EXPECT_NO_THROW(ini.DeleteKey("DRIVANE", "STRETCH"));
        EXPECT_TRUE(stillThere());
        EXPECT_THAT(test::EntryNames(folder), ::testing::ElementsAre("drivane.ini"));
    }
};

}  // namespace drivane
