#include <QtGlobal>

// The static Qt for MinGW (scripts/windows-deps.sh) was configured with its DirectWrite font database on,
// but Qt 6.4.2 leaves that class out of QtGui when Direct2D is off, while the qwindows platform plugin still
// refers to its constructor: no program would link. The plugin calls it only when the program is started with
// "-platform windows:fontengine=directwrite"; by default it uses the GDI font database. This stands in for
// that one symbol (the class's layout is irrelevant: it never returns).
class QWindowsDirectWriteFontDatabase {
public:
    QWindowsDirectWriteFontDatabase();
};

QWindowsDirectWriteFontDatabase::QWindowsDirectWriteFontDatabase() {
    qFatal("Drivane is built without Qt's DirectWrite font engine; start it without fontengine=directwrite");
}
