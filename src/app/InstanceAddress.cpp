/*
 * Derives name pieces from display variables and free text, so that equal input gives equal names.
 */
#include "app/InstanceAddress.h"

#include <QRegularExpression>

namespace drivane {

QString DisplayName(const QString& waylandDisplay, const QString& x11Display) {
    if (!waylandDisplay.isEmpty()) {
        return waylandDisplay;
    }
    // host:display.screen; every screen of one display shows the same session.
    static const QRegularExpression screen(QStringLiteral("(:[0-9]+)\\.[0-9]+$"));
    // Only digits after a colon and number are cut: "localhost:10.0" becomes "localhost:10", while
    // dots in the host name stay.
    QString display = x11Display;
    display.replace(screen, QStringLiteral("\\1"));
    return display;
}

QString NamePart(const QString& text) {
    QString part;
    part.reserve(text.size());
    for (const QChar c : text) {
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u'.' || c == u'_' || c == u'-';
        // Different texts can meet in one name: "a:0" and "a/0" both become "a_0".
        part.append(kept ? c : QChar(u'_'));
    }
    return part;
}

}  // namespace drivane
