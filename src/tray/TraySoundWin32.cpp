#include <windows.h>
// mmsystem.h needs the types of windows.h first.
#include <mmsystem.h>

#include "tray/TraySound.h"

namespace drivane {

const char* TraySoundName(TraySoundEvent event) {
    // The system's own sound events, which the user sets up in the sound control panel.
    return event == TraySoundEvent::Minimize ? "Minimize" : "RestoreUp";
}

namespace {

class SystemEventTraySound final : public TraySound {
public:
    void Play(TraySoundEvent event) override {
        // SND_ASYNC returns at once; SND_NOWAIT gives up rather than wait when the sound device is busy;
        // SND_NODEFAULT keeps an event without a sound silent instead of playing the default beep. The
        // result is not looked at: no sound card or no sound for the event is silence.
        PlaySoundA(TraySoundName(event), nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT | SND_NOWAIT);
    }
};

}  // namespace

std::unique_ptr<TraySound> MakeDesktopTraySound() {
    return std::make_unique<SystemEventTraySound>();
}

}  // namespace drivane
