#pragma once

#include <QIcon>
#include <QStyle>

class QWidget;

namespace drivane {

// The style's standard icon `which` for `widget`, looked up at its first use (an item view's layout or
// painting) rather than now. The lookup searches the icon theme's folders (thousands of file checks, and
// Qt's image plugins loaded), which a control filled while hidden, as the directory browser is at start-up,
// need not pay for until it shows. `widget` must outlive the icon (the icons of a control's own items do).
QIcon DeferredStyleIcon(const QWidget* widget, QStyle::StandardPixmap which);

}  // namespace drivane
