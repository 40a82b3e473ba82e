#include "library/PseudoFileSystems.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace drivane {

namespace {

// Magic numbers of statfs(2) for the file systems the kernel makes up from its own state. Some have no
// constant in older kernel headers, so the values are spelled out (from the kernel's magic.h).
constexpr long kPseudoMagic[] = {
    PROC_SUPER_MAGIC,  // proc
    0x62656572,        // sysfs
    0x1cd1,            // devpts
    0x27e0eb,          // cgroup
    0x63677270,        // cgroup2
    0x64626720,        // debugfs
    0x74726163,        // tracefs
    0x73636673,        // securityfs
    0xcafe4a11,        // bpf
    0x6165676C,        // pstore
    0x62656570,        // configfs
    0x65735543,        // fusectl
    0x19800202,        // mqueue
    0x42494e4d,        // binfmt_misc
    0xde5e81e4,        // efivarfs
    0x6e736673,        // nsfs
    0xf97cff8c,        // selinuxfs
    0x43415d53,        // smackfs
};

// devtmpfs reports tmpfs's magic number, like every user's /tmp; only the mount table tells them apart.
bool IsDevtmpfs(dev_t device) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    const std::string number = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    while (std::getline(table, line)) {
        // "36 35 0:5 / /dev rw,nosuid - devtmpfs udev rw": the third field is the device, the one after
        // the lone "-" the file system's type.
        std::istringstream fields(line);
        std::string id;
        std::string parent;
        std::string mounted;
        fields >> id >> parent >> mounted;
        if (mounted != number) {
            continue;
        }
        const std::size_t separator = line.find(" - ");
        return separator != std::string::npos && line.compare(separator + 3, 9, "devtmpfs ") == 0;
    }
    return false;
}

bool IsPseudo(int fd, dev_t device) {
    struct statfs system {};
    if (fstatfs(fd, &system) != 0) {
        return false;
    }
    const long magic = static_cast<long>(system.f_type);
    if (std::find(std::begin(kPseudoMagic), std::end(kPseudoMagic), magic) != std::end(kPseudoMagic)) {
        return true;
    }
    return magic == TMPFS_MAGIC && IsDevtmpfs(device);
}

}  // namespace

bool PseudoFileSystems::Holds(int fd, dev_t device) {
    const auto [entry, added] = known_.try_emplace(device, false);
    if (added) {
        entry->second = IsPseudo(fd, device);
    }
    return entry->second;
}

}  // namespace drivane
