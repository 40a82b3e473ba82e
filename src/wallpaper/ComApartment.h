#pragma once

namespace drivane {

// COM for the user-interface thread, from program start to program end, where the system has COM (Windows:
// the Active Desktop is a COM object; elsewhere this does nothing): a single-threaded apartment, as
// CoInitialize(nullptr) makes it. CoUninitialize runs only when the initialisation succeeded (S_FALSE, the
// thread already had this apartment, counts: it is counted, too). Made before the main window.
class ComApartment {
public:
    ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment();
    bool Initialised() const { return initialised_; }

private:
    bool initialised_;
};

}  // namespace drivane
