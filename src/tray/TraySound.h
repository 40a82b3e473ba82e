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

// The system's names of the two events' sounds: freedesktop theme sound names on Linux, sound event
// aliases on Windows.
const char* TraySoundName(TraySoundEvent event);

// The system's event sounds, one file per system: libcanberra's theme sounds where Drivane was built with
// it, silence otherwise (TraySoundCanberra.cpp); the system's sound events on Windows (TraySoundWin32.cpp).
std::unique_ptr<TraySound> MakeDesktopTraySound();

}  // namespace drivane
