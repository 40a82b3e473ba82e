/*
 * Completes a message by its last character's code; empty text stays empty.
 */
#include "app/ErrorReport.h"

namespace drivane {

QString ErrorReportText(const QString& message) {
    if (!message.isEmpty() && message.back() > QChar('.')) {
        return message + QChar('.');
    }
    return message;
}

}  // namespace drivane
