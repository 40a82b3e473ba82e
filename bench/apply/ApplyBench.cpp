// Whole-change benchmark on a running X server: one apply of a large JPEG (convert to the wallpaper bitmap,
// store the desktop values, set the root background) against xwallpaper and feh setting the same file.
// Each contender runs as a child process, so start-up and peak memory are measured alike. Asserts nothing.
//   bench_apply                 the comparison (needs DISPLAY)
//   bench_apply apply <file>    one change, as Drivane makes it
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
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

int ApplyOne(const std::string& file) {
    drivane::SystemClock clock;
    const auto desktop = drivane::MakeLinuxDesktopWallpaper();
    NoActiveDesktop activeDesktop;
    Discard target;
    drivane::ApplyWallpaper(file, target, {*desktop, activeDesktop, clock});
    return 0;
}

struct Run {
    double seconds;
    long peakKiB;
};

Run Spawn(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return {-1, -1};
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1, usage.ru_maxrss};
}

Run Median(const std::vector<std::string>& command, int runs) {
    std::vector<Run> results;
    for (int i = 0; i < runs; ++i) {
        results.push_back(Spawn(command));
    }
    std::sort(results.begin(), results.end(),
              [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    return results[results.size() / 2];
}

std::string MakeJpeg(const fs::path& folder) {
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
    const std::string path = (folder / "big.jpg").string();
    image.save(QString::fromStdString(path), "JPG", 90);
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "apply") {
        QCoreApplication app(argc, argv);
        return ApplyOne(argv[2]);
    }
    QCoreApplication app(argc, argv);
    const fs::path folder = fs::temp_directory_path() / ("drivane-apply-bench-" + std::to_string(getpid()));
    fs::create_directories(folder / "home");
    setenv("HOME", (folder / "home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CURRENT_DESKTOP");
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    const std::string jpeg = MakeJpeg(folder);
    constexpr int kRuns = 7;

    const Run ours = Median({argv[0], "apply", jpeg}, kRuns);
    const Run xwallpaper = Median({"xwallpaper", "--stretch", jpeg}, kRuns);
    const Run feh = Median({"feh", "--no-fehbg", "--bg-scale", jpeg}, kRuns);
    std::printf("6000x4000 JPEG onto the X root (median of %d)   seconds  vs xwallpaper  peak MiB\n", kRuns);
    const auto row = [&](const char* name, const Run& run) {
        std::printf("%-46s %8.3f %13.2f %9.1f\n", name, run.seconds, run.seconds / xwallpaper.seconds,
                    run.peakKiB / 1024.0);
    };
    row("xwallpaper --stretch", xwallpaper);
    row("feh --bg-scale", feh);
    row("Drivane apply (convert + store + X11 refresh)", ours);
    fs::remove_all(folder);
    return 0;
}
