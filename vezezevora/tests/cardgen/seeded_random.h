// Reproducible random numbers for the card generator: one independent stream
// per purpose, derived from the card's seed and a tag, with distributions of
// our own so that the same seed gives the same card on every standard library.
#pragma once

#include <cstdint>
#include <string_view>

namespace cardgen {

// Draw each number in a statement of its own: the order in which a function's
// arguments are evaluated differs between compilers, and so would the card.
class SeededRandom {
 public:
  // A stream named by tag and up to two numbers (for instance a question and
  // an option), so that what one purpose draws never shifts another's.
  SeededRandom(uint64_t seed, std::string_view tag, int64_t a = 0, int64_t b = 0);

  uint64_t NextBits();
  // Uniform in [0, 1).
  double Uniform();
  double Uniform(double low, double high);
  // Uniform integer in [low, high], both included.
  int Int(int low, int high);
  bool Chance(double probability);
  // Mean 0, standard deviation 1, from the sum of four uniform draws.
  double Normal();

 private:
  uint64_t state_[4];
};

// A well-mixed 64-bit value of several inputs, for position-keyed texture.
uint64_t MixBits(uint64_t a, uint64_t b, uint64_t c = 0);

}  // namespace cardgen
