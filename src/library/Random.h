#pragma once

namespace drivane {

// The program's pseudo-random generator, seeded from the clock.
void Randomize();
// A number from 0 to range - 1; range must be positive.
int RandomInt(int range);

}  // namespace drivane
