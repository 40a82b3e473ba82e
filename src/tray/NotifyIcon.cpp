#include "tray/NotifyIcon.h"

namespace drivane {

TNotifyIcon::TNotifyIcon(QObject* owner) : QObject(owner) {}

}  // namespace drivane
