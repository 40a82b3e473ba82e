#include <gtest/gtest.h>

#include <string>

#include "tray/TraySound.h"

namespace drivane {
namespace {

TEST(TraySoundWin32, TheSystemsOwnSoundEvents) {
    EXPECT_STREQ(TraySoundName(TraySoundEvent::Minimize), "Minimize");
    EXPECT_STREQ(TraySoundName(TraySoundEvent::Restore), "RestoreUp");
}

// Wine here has no sound card and no sounds for the events: playing them neither fails nor waits.
TEST(TraySoundWin32, PlayingWithoutSoundIsSilence) {
    const std::unique_ptr<TraySound> sound = MakeDesktopTraySound();
    ASSERT_NE(sound, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(sound->Play(TraySoundEvent::Minimize));
        EXPECT_NO_THROW(sound->Play(TraySoundEvent::Restore));
    }
}

}  // namespace
}  // namespace drivane
