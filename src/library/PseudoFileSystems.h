#pragma once

#include <sys/types.h>

#include <map>

namespace drivane {

// Tells folders of the kernel's pseudo file systems (proc, sysfs, devtmpfs, cgroup and the like) from real
// ones. A scan of "/" must not enter them: /proc alone holds links to every process's working and root
// folder, so a picture reached through it would be recorded under a path like /proc/self/task/7/cwd/a.jpg,
// and /sys and /dev hold nothing a user calls a picture. Judged by the folder's file system, not its name,
// so a bind mount or a link to one is known too. Remembers the answer per device.
class PseudoFileSystems {
public:
    // Whether the open folder `fd`, on device `device`, belongs to a pseudo file system.
    bool Holds(int fd, dev_t device);

private:
    std::map<dev_t, bool> known_;
};

}  // namespace drivane
