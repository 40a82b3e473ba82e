#pragma once

#include <functional>
#include <string>
#include <vector>

namespace drivane {

// The candidate a random change applies, or -1 when there is none. One candidate is taken even when it is
// the current image. Of several, a random one that differs from the current image (exact, case-sensitive
// comparison), drawn again until it differs; the first when none differs. `draw(n)` gives 0 to n - 1.
int PickCandidate(const std::vector<std::string>& candidates, const std::string& current,
                  const std::function<int(int)>& draw);

}  // namespace drivane
