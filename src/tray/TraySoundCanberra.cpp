#include "tray/TraySound.h"

#ifdef DRIVANE_HAVE_CANBERRA
#include <canberra.h>
#endif

namespace drivane {

const char* TraySoundName(TraySoundEvent event) {
    // Names from the freedesktop sound naming list; a theme without them plays nothing.
    return event == TraySoundEvent::Minimize ? "window-minimized" : "window-unminimized";
}

namespace {

#ifdef DRIVANE_HAVE_CANBERRA
class CanberraTraySound final : public TraySound {
public:
    CanberraTraySound() = default;
    CanberraTraySound(const CanberraTraySound&) = delete;
    CanberraTraySound& operator=(const CanberraTraySound&) = delete;
    ~CanberraTraySound() override {
        if (context_ != nullptr) {
            ca_context_destroy(context_);
        }
    }

    void Play(TraySoundEvent event) override {
        // The context (and with it the connection to the sound server) is made at the first sound, not
        // at start-up: most runs of Drivane never minimise.
        if (context_ == nullptr) {
            if (ca_context_create(&context_) != CA_SUCCESS) {
                context_ = nullptr;
                return;
            }
            ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Drivane", CA_PROP_APPLICATION_ID,
                                    "drivane", nullptr);
        }
        // ca_context_play returns at once and plays in the background; its errors (no theme sound, no
        // server, sounds switched off) all mean silence.
        ca_context_play(context_, 0, CA_PROP_EVENT_ID, TraySoundName(event), nullptr);
    }

private:
    ca_context* context_ = nullptr;
};
#else
class SilentTraySound final : public TraySound {
public:
    void Play(TraySoundEvent) override {}
};
#endif

}  // namespace

std::unique_ptr<TraySound> MakeDesktopTraySound() {
#ifdef DRIVANE_HAVE_CANBERRA
    return std::make_unique<CanberraTraySound>();
#else
    return std::make_unique<SilentTraySound>();
#endif
}

}  // namespace drivane
