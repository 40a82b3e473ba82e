#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "settings/IniFile.h"
#include "support/TempHome.h"

namespace drivane {

inline std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class IniFileTest : public ::testing::Test {
protected:
    test::TempHome home;
    const std::string folder = home.file(".config/drivane");
    const std::string path = folder + "/drivane.ini";

    auto WriteError() const {
        return ::testing::ThrowsMessage<EIniFileException>(::testing::StrEq("Unable to write to " + path));
    }
};

}  // namespace drivane
