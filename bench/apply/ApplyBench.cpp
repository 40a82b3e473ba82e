// Whole-change benchmark on a running X server: one change of a large JPEG (convert to the wallpaper bitmap,
// store the desktop values, set the root background), each as a child process, paired with xwallpaper
// setting the same file, and the memory a change adds next to what djpeg needs for the same picture.
// Asserts nothing.
//   bench_apply                 the comparison (needs DISPLAY)
//   bench_apply apply <file>    one change, as Drivane makes it; prints what it measured of itself
//   bench_apply apply2 <file>   the same, then a second change, measured alone
//   bench_apply make <file>     writes the 6000x4000 JPEG
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "wallpaper/ActiveDesktop.h"
#include "wallpaper/ApplyWallpaper.h"
#include "wallpaper/desktop/LinuxDesktopWallpaper.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The change as on a system without an Active Desktop: that step costs nothing.
class NoActiveDesktop final : public drivane::ActiveDesktop {
public:
    bool Available() const override { return false; }
    void ActiveDesktopSetWallpaper() override {}
    void ActiveDesktopApplyChanges() override {}
};

class Discard : public drivane::ApplyTarget {
public:
    void SetImageLabels(const QString&, const QString&) override {}
    void SetTimeLabel(const QString&) override {}
    void SetLastChangeTime(drivane::TDateTime) override {}
};

// A size field of /proc/self/status, in KiB.
long StatusKiB(const char* name) {
    QFile file("/proc/self/status");
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            return line.mid(prefix.size()).trimmed().split(' ').front().toLong();
        }
    }
    return -1;
}

// Starts the peak over from the current resident size (Linux 4.0 and later).
bool ResetPeak() {
    FILE* file = std::fopen("/proc/self/clear_refs", "w");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fputs("5", file) >= 0;
    return std::fclose(file) == 0 && written;
}

// One change in this process, as the program makes it once running: the process's peak resident size is
// read before and after, so the figure is what the change adds, not what Qt and the libraries hold anyway.
// A first change loads the libraries the change uses and is measured too; the second is a change in a
// running program.
int Apply(const std::string& file, bool twice) {
    drivane::SystemClock clock;
    const auto desktop = drivane::MakeLinuxDesktopWallpaper();
    NoActiveDesktop activeDesktop;
    Discard target;
    const auto change = [&] {
        const long before = StatusKiB("VmRSS");
        const long peakBefore = StatusKiB("VmHWM");
        const auto start = std::chrono::steady_clock::now();
        drivane::ApplyWallpaper(file, target, {*desktop, activeDesktop, clock});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return std::pair{seconds, StatusKiB("VmHWM") - std::max(before, peakBefore)};
    };
    const auto [firstSeconds, firstAdded] = change();
    if (!twice || !ResetPeak()) {
        std::printf("first_seconds=%.4f first_added_kib=%ld\n", firstSeconds, firstAdded);
        return 0;
    }
    const auto [seconds, added] = change();
    std::printf("first_seconds=%.4f first_added_kib=%ld seconds=%.4f added_kib=%ld\n", firstSeconds,
                firstAdded, seconds, added);
    return 0;
}

struct Run {
    double seconds = -1;
    long peakKiB = -1;
    std::string output;
};

Run Spawn(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    Run run;
    char buffer[512];
    for (ssize_t got = 0; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    if (spawned != 0) {
        return {};
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.seconds = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

// A number after "name=" in a child's output; -1 when missing.
double Field(const std::string& output, const std::string& name) {
    const std::size_t at = output.find(name + "=");
    return at == std::string::npos ? -1 : std::atof(output.c_str() + at + name.size() + 1);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

int MakeJpeg(const std::string& path) {
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 6000, 4000);
    gradient.setColorAt(0, QColor(30, 90, 200));
    gradient.setColorAt(1, QColor(240, 180, 60));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 400; ++i) {
        painter.fillRect((i * 977) % 6000, (i * 541) % 4000, 120, 80,
                         QColor::fromHsv((i * 37) % 360, 200, 220));
    }
    painter.end();
    return image.save(QString::fromStdString(path), "JPG", 90) ? 0 : 1;
}

void Ratio(const char* what, double measured, double reference, const char* unit, double aim) {
    const double ratio = measured / reference;
    std::printf("%-44s measured %8.3f %-3s reference %8.3f %-3s ratio %5.2f  aim <= %.1f  %s\n", what,
                measured, unit, reference, unit, ratio, aim, ratio <= aim ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (std::string(argv[1]) == "apply" || std::string(argv[1]) == "apply2")) {
        QCoreApplication app(argc, argv);
        return Apply(argv[2], std::string(argv[1]) == "apply2");
    }
    if (argc == 3 && std::string(argv[1]) == "make") {
        QCoreApplication app(argc, argv);
        return MakeJpeg(argv[2]);
    }
    const fs::path folder = fs::temp_directory_path() / ("drivane-apply-bench-" + std::to_string(getpid()));
    fs::create_directories(folder / "home");
    setenv("HOME", (folder / "home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CURRENT_DESKTOP");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    // Made by a child: a child's peak resident size counts its parent's from before its exec (Linux carries
    // the high-water mark over), so this process stays small for djpeg's figure to be djpeg's own.
    const std::string jpeg = (folder / "big.jpg").string();
    if (Spawn({argv[0], "make", jpeg}).seconds < 0) {
        std::printf("the picture could not be made\n");
        return 1;
    }
    constexpr int kPairs = 9;

    // Paired runs, one of each in turn, so that whatever else the machine does falls on both alike.
    std::vector<double> ours;
    std::vector<double> inProcess;
    std::vector<double> xwallpaper;
    std::vector<double> pairRatios;
    std::vector<double> firstAdded;
    for (int i = 0; i < kPairs; ++i) {
        const Run change = Spawn({argv[0], "apply", jpeg});
        const Run reference = Spawn({"xwallpaper", "--stretch", jpeg});
        if (change.seconds < 0 || reference.seconds < 0) {
            std::printf("a run failed: drivane %.3f, xwallpaper %.3f\n", change.seconds, reference.seconds);
            return 1;
        }
        ours.push_back(change.seconds);
        xwallpaper.push_back(reference.seconds);
        pairRatios.push_back(change.seconds / reference.seconds);
        inProcess.push_back(Field(change.output, "first_seconds"));
        firstAdded.push_back(Field(change.output, "first_added_kib"));
    }
    const double added = Field(Spawn({argv[0], "apply2", jpeg}).output, "added_kib");
    std::vector<double> djpegPeaks;
    for (int i = 0; i < 3; ++i) {
        djpegPeaks.push_back(
            static_cast<double>(Spawn({"djpeg", "-bmp", "-outfile", "/dev/null", jpeg}).peakKiB));
    }
    const Run feh = Spawn({"feh", "--no-fehbg", "--bg-scale", jpeg});

    std::printf("6000x4000 JPEG onto the X root, %d paired runs (medians)\n", kPairs);
    std::printf("  drivane change, whole process       %.3f s (in process, pick to LASTCHANGED: %.3f s)\n",
                Median(ours), Median(inProcess));
    std::printf("  xwallpaper --stretch, whole process %.3f s\n", Median(xwallpaper));
    std::printf("  feh --bg-scale, whole process       %.3f s (one run, for comparison)\n", feh.seconds);
    std::printf(
        "  peak resident size added: first change %.1f MiB, a later change %.1f MiB; djpeg -bmp %.1f MiB\n",
        Median(firstAdded) / 1024, added / 1024, Median(djpegPeaks) / 1024);
    std::printf("  median of the pairs' time ratios: %.2f\n", Median(pairRatios));
    Ratio("change time / xwallpaper --stretch", Median(ours), Median(xwallpaper), "s", 0.8);
    Ratio("peak RSS added by a change / djpeg -bmp", Median(firstAdded) / 1024, Median(djpegPeaks) / 1024,
          "MiB", 0.1);
    fs::remove_all(folder);
    return 0;
}
