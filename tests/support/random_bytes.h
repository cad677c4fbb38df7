#pragma once
// Random bytes from a seeded generator, for tests that compare engines on
// the same data run after run.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

inline std::vector<std::uint8_t> RandomBytes(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> bytes(length);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(byte(random));
  return bytes;
}
