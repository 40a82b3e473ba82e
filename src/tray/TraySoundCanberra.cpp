#include "tray/TraySound.h"

#ifdef DRIVANE_HAVE_CANBERRA
#include <canberra.h>
#include <dlfcn.h>
#endif

namespace drivane {

const char* TraySoundName(TraySoundEvent event) {
    // Names from the freedesktop sound naming list; a theme without them plays nothing.
    return event == TraySoundEvent::Minimize ? "window-minimized" : "window-unminimized";
}

namespace {

#ifdef DRIVANE_HAVE_CANBERRA
// libcanberra, opened at the first sound instead of linked: it brings its sound decoders and sound
// database along, which would be loaded into every run, and most runs never minimise. Missing on the
// system, it means silence, as a failing sound does.
struct CanberraLibrary {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;

    // The library's functions, or null when it cannot be opened. Opened once and kept: a context's
    // playback may go on in the library's own threads after Drivane asked for the sound.
    static const CanberraLibrary* Get() {
        static const CanberraLibrary* const library = Open();
        return library;
    }

private:
    static const CanberraLibrary* Open() {
        void* handle = dlopen("libcanberra.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr) {
            return nullptr;
        }
        static CanberraLibrary functions;
        functions.create = reinterpret_cast<decltype(create)>(dlsym(handle, "ca_context_create"));
        functions.destroy = reinterpret_cast<decltype(destroy)>(dlsym(handle, "ca_context_destroy"));
        functions.changeProps =
            reinterpret_cast<decltype(changeProps)>(dlsym(handle, "ca_context_change_props"));
        functions.play = reinterpret_cast<decltype(play)>(dlsym(handle, "ca_context_play"));
        if (functions.create == nullptr || functions.destroy == nullptr || functions.changeProps == nullptr ||
            functions.play == nullptr) {
            return nullptr;
        }
        return &functions;
    }
};

class CanberraTraySound final : public TraySound {
public:
    CanberraTraySound() = default;
    CanberraTraySound(const CanberraTraySound&) = delete;
    CanberraTraySound& operator=(const CanberraTraySound&) = delete;
    ~CanberraTraySound() override {
        if (context_ != nullptr) {
            library_->destroy(context_);
        }
    }

    void Play(TraySoundEvent event) override {
        // The library and the context (and with it the connection to the sound server) are made at the
        // first sound, not at start-up.
        if (context_ == nullptr) {
            library_ = CanberraLibrary::Get();
            if (library_ == nullptr || library_->create(&context_) != CA_SUCCESS) {
                context_ = nullptr;
                return;
            }
            library_->changeProps(context_, CA_PROP_APPLICATION_NAME, "Drivane", CA_PROP_APPLICATION_ID,
                                  "drivane", nullptr);
        }
        // ca_context_play returns at once and plays in the background; its errors (no theme sound, no
        // server, sounds switched off) all mean silence.
        library_->play(context_, 0, CA_PROP_EVENT_ID, TraySoundName(event), nullptr);
    }

private:
    const CanberraLibrary* library_ = nullptr;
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
