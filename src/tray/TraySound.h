#pragma once

#include <memory>

namespace drivane {

enum class TraySoundEvent { Minimize, Restore };

// Plays the desktop's event sound for a window going into the tray or coming back. Never waits for the
// sound and never fails: a missing sound theme, sound server or sound card is silence.
class TraySound {
public:
    virtual ~TraySound() = default;
    virtual void Play(TraySoundEvent event) = 0;
};

// The freedesktop theme sound names for the two events.
const char* TraySoundName(TraySoundEvent event);

// libcanberra's theme sounds where Drivane was built with it, silence otherwise.
std::unique_ptr<TraySound> MakeDesktopTraySound();

}  // namespace drivane
