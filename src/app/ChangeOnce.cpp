/*
 * Carries out a single wallpaper change from start to end. One block reads what is needed from the
 * settings file into locals and a Candidates object. That object then serves the folder scan
 * twice, as the filter of picture types and as the list collecting the paths found. The filled
 * list goes to a pick for each monitor or to one pick overall, and the apply step gets a target
 * that ignores label updates.
 */
#include "app/ChangeOnce.h"

#include <string>
#include <vector>

#include "library/ChangePick.h"
#include "library/DirectoryNumbers.h"
#include "library/DirectoryScan.h"
#include "library/Random.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"
#include "settings/SettingsKeys.h"
#include "wallpaper/MonitorChange.h"

namespace drivane {

namespace {

// Stands for a missing current image; holds no separator, so it equals no candidate path.
constexpr std::string_view kNoCurrentImage = "NOFILE";

// The picture types of the settings, and the pictures found.
class Candidates final : public ScanTarget {
public:
    explicit Candidates(IniFile& settings)
        : bmp_(Read(settings, keys::kDoBmp)),
          jpg_(Read(settings, keys::kDoJpg)),
          gif_(Read(settings, keys::kDoGif)),
          png_(Read(settings, keys::kDoPng)),
          webp_(Read(settings, keys::kDoWebp)),
          heic_(Read(settings, keys::kDoHeic)) {}
    bool IsBmpEnabled() const override { return bmp_; }
    bool IsJpgEnabled() const override { return jpg_; }
    bool IsGifEnabled() const override { return gif_; }
    bool IsPngEnabled() const override { return png_; }
    bool IsWebpEnabled() const override { return webp_; }
    bool IsHeicEnabled() const override { return heic_; }
    void AddCandidate(const std::string& path) override { found.push_back(path); }

    std::vector<std::string> found;

private:
    // The key's own start default stands in when the settings file has no entry, so a missing
    // entry does not simply mean "off".
    static bool Read(IniFile& settings, keys::BoolKey key) {
        return settings.ReadBool(keys::kDrivane, key.name, key.startDefault);
    }

    bool bmp_;
    bool jpg_;
    bool gif_;
    bool png_;
    bool webp_;
    bool heic_;
};

// Nothing to show the change on: no window.
class NoWindow final : public ApplyTarget {
public:
    void SetImageLabels(const QString&, const QString&) override {}
    void SetTimeLabel(const QString&) override {}
    void SetLastChangeTime(TDateTime) override {}
};

}  // namespace

void ChangeOnce(const ApplyServices& services, const std::function<std::vector<Monitor>()>& monitors) {
    std::vector<ListedFolder> folders;
    std::string current;
    bool eachOnce = false;
    std::vector<Monitor> ownPicture;
    // The locals above are filled by reference inside this block, since only the Candidates object
    // is returned and the IniFile ends with the block.
    Candidates candidates = [&] {
        IniFile settings(paths::SettingsFilePath());
        std::vector<std::string> keyNames;
        settings.ReadSection(keys::kDirectories, keyNames);
        int highestDirNumber = -1;
        FillDirectoryList(settings, keyNames, highestDirNumber, [&](const std::string& path, bool checked) {
            folders.push_back({path, checked});
        });
        current = settings.ReadString(keys::kDrivane, keys::kActualFile.name, kNoCurrentImage);
        eachOnce = settings.ReadBool(keys::kDrivane, keys::kShuffle.name, keys::kShuffle.startDefault);
        ownPicture = MonitorsOfOwnPicture(settings, monitors());
        return Candidates(settings);
    }();  // the settings file is released before the scan, as the window's change does

    Randomize();
    for (const ListedFolder& folder : folders) {
        // The scan takes a folder without its trailing separator (the root as "").
        std::string directory = folder.path;
        // Takes off one separator at most: with "/" as separator, "/home/a/" becomes "/home/a" and
        // "/" becomes "".
        if (!directory.empty() && directory.back() == paths::kSeparator) {
            directory.pop_back();
        }
        ScanDirectory(directory, folder.withSubfolders, candidates);
    }
    NoWindow noWindow;
    // A list with monitors in it selects the change per monitor, which does its own applying; the
    // return keeps the single pick below from running as well.
    if (!ownPicture.empty()) {
        if (!ChangeOnEachMonitor(ownPicture, candidates.found, folders, eachOnce, RandomInt, noWindow,
                                 services)) {
            throw Exception("No picture found in the folders of Drivane's list");
        }
        return;
    }
    // The result is an index into candidates.found, or negative when nothing could be picked. It
    // must be checked before the cast below, which would turn -1 into a huge index.
    const int chosen = PickForChange(candidates.found, current, folders, eachOnce, RandomInt);
    if (chosen < 0) {
        throw Exception("No picture found in the folders of Drivane's list");
    }
    ApplyWallpaper(candidates.found[static_cast<std::size_t>(chosen)], noWindow, services);
}

}  // namespace drivane
