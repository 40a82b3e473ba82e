// What Drivane costs while it waits in the tray, and what the smallest Qt Widgets program costs: one of
// the two sits idle for a while, then prints its resident size and how often it woke up.
//
//   bench_tray_idle   tray     [seconds [linger]]   a tray icon with a 16x16 image on a hidden owner window
//   bench_minimal_qt  minimal  [seconds [linger]]   a plain QWidget, shown
//   bench_minimal_qt  controls [seconds [linger]]   a window of Qt's own controls of the kinds Drivane's
//                                                   window holds, shown, then hidden behind a tray icon as
//                                                   Drivane's is: what showing text and controls costs
//
// The two are one source built twice: the minimal program links Qt Widgets alone, so that none of Drivane's
// libraries (the tray's sound library, for one) loads into the reference.
//
// `linger` keeps the program idle that many seconds more after it printed, so that a caller can look at its
// memory from outside (smaps) at the same moment as at another program's.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef IDLE_BENCH_WITH_TRAY
#include "tray/ImageList.h"
#include "tray/NotifyIcon.h"
#endif

namespace {

// A field of a /proc status file, in its own unit (kB for sizes).
long long StatusField(const QString& path, const QByteArray& name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(name + ':')) {
            return line.mid(name.size() + 1).trimmed().split(' ').front().toLongLong();
        }
    }
    return -1;
}

// Sleeps that each thread of the process ended: every one is a wake-up.
long long VoluntarySwitches() {
    long long total = 0;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        total += StatusField("/proc/self/task/" + task + "/status", "voluntary_ctxt_switches");
    }
    return total;
}

// Counts the timer events the program receives, whoever started the timer.
class TimerCounter : public QObject {
public:
    explicit TimerCounter(const QObject* ignored) : ignored_(ignored) {}
    long long count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer && watched != ignored_) {
            ++count;
        }
        return false;
    }

private:
    const QObject* ignored_;
};

// Labels, buttons, check boxes in a group, a check list, a combo box and an edit with text in them.
void AddControls(QWidget& window) {
    auto* grid = new QGridLayout(&window);
    grid->addWidget(new QLabel(QStringLiteral("Last image loaded at:")), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("/home/user/Pictures/holiday/beach.jpg")), 0, 1);
    auto* list = new QListWidget;
    for (const char* folder : {"/home/user/Pictures", "/home/user/Pictures/holiday", "/srv/photos"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(folder), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    grid->addWidget(list, 1, 0, 1, 2);
    auto* options = new QGroupBox(QStringLiteral("Options"));
    auto* optionsGrid = new QGridLayout(options);
    for (int i = 0; i < 6; ++i) {
        optionsGrid->addWidget(new QCheckBox(QStringLiteral("Option number %1").arg(i)), i / 2, i % 2);
    }
    grid->addWidget(options, 2, 0, 1, 2);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("Every hour"), QStringLiteral("Every day")});
    grid->addWidget(combo, 3, 0);
    grid->addWidget(new QLineEdit(QStringLiteral("30")), 3, 1);
    grid->addWidget(new QPushButton(QStringLiteral("Change Now")), 4, 0);
    grid->addWidget(new QToolButton, 4, 1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool tray = argc > 1 && std::strcmp(argv[1], "tray") == 0;
    const bool controls = argc > 1 && std::strcmp(argv[1], "controls") == 0;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
    const int linger = argc > 3 ? std::atoi(argv[3]) : 0;

    QWidget window;
    bool trayAvailable = false;
#ifdef IDLE_BENCH_WITH_TRAY
    std::unique_ptr<drivane::TNotifyIcon> icon;
    if (tray) {
        auto* images = new drivane::TImageList(16, 16, &window);
        QPixmap picture(16, 16);
        picture.fill(Qt::darkCyan);
        images->Add(QIcon(picture));
        icon = std::make_unique<drivane::TNotifyIcon>(&window);
        icon->SetHint(QStringLiteral("Drivane"));
        icon->SetImageList(images);
        icon->SetMinFormToTray(true);
        icon->SetActive(true);
        trayAvailable = icon->TrayAvailable();
    }
#endif
    QSystemTrayIcon controlsIcon;
    if (controls) {
        AddControls(window);
        QPixmap picture(16, 16);
        picture.fill(Qt::darkCyan);
        controlsIcon.setIcon(QIcon(picture));
        controlsIcon.show();
        window.show();
        QTimer::singleShot(200, &window, &QWidget::hide);
    } else if (!tray) {
        window.resize(200, 100);
        window.show();
    }

    // One second to settle (the tray embeds the icon, the window is mapped), then the idle span.
    QTimer phase;
    TimerCounter timers(&phase);
    long long switchesBefore = 0;
    phase.setSingleShot(true);
    QObject::connect(&phase, &QTimer::timeout, [&] {
        if (switchesBefore == 0) {
            switchesBefore = VoluntarySwitches();
            app.installEventFilter(&timers);
            phase.start(seconds * 1000);
            return;
        }
        const long long wakeups = VoluntarySwitches() - switchesBefore;
        std::printf(
            "%s rss_kib=%lld hwm_kib=%lld threads=%lld timer_events=%lld wakeups=%lld seconds=%d tray=%s\n",
            tray       ? "tray"
            : controls ? "controls"
                       : "minimal",
            StatusField("/proc/self/status", "VmRSS"), StatusField("/proc/self/status", "VmHWM"),
            StatusField("/proc/self/status", "Threads"), timers.count, wakeups, seconds,
            tray ? (trayAvailable ? "yes" : "no") : "-");
        std::fflush(stdout);
        QTimer::singleShot(linger * 1000, &app, &QApplication::quit);
    });
    phase.start(1000);
    return app.exec();
}
