/*
 * Keeps one Mersenne Twister for the whole process, built at first use; until Randomize reseeds
 * it, it yields the same sequence in every run.
 */
#include "library/Random.h"

#include <chrono>
#include <random>

namespace drivane {

namespace {

std::mt19937& Generator() {
    static std::mt19937 generator;
    return generator;
}

}  // namespace

void Randomize() {
    Generator().seed(static_cast<std::mt19937::result_type>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

int RandomInt(int range) {
    return std::uniform_int_distribution<int>(0, range - 1)(Generator());
}

}  // namespace drivane
