// xoshiro256** streams seeded through splitmix64; the tag is hashed with
// FNV-1a so that stream names, not creation order, select the numbers.
#include "vezezevora/tests/cardgen/seeded_random.h"

namespace cardgen {
namespace {

uint64_t SplitMix(uint64_t& x) {
  // x is advanced through the reference, so repeated calls on one variable yield a sequence of
  // mixed words.
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t HashTag(std::string_view tag) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : tag) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

// Called here with k 7 and 45 only.
uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

// Each value is mixed into the previous output before the next mixing step, so changing any one of
// the three changes the result.
uint64_t MixBits(uint64_t a, uint64_t b, uint64_t c) {
  uint64_t x = a;
  uint64_t h = SplitMix(x);
  x = h ^ b;
  h = SplitMix(x);
  x = h ^ c;
  return SplitMix(x);
}

SeededRandom::SeededRandom(uint64_t seed, std::string_view tag, int64_t a, int64_t b) {
  // The seed, the tag's hash and a and b are all mixed in, then four successive SplitMix outputs
  // fill the state.
  uint64_t x = MixBits(seed, HashTag(tag), MixBits(static_cast<uint64_t>(a), static_cast<uint64_t>(b)));
  for (uint64_t& word : state_) word = SplitMix(x);
}

uint64_t SeededRandom::NextBits() {
  const uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
  const uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = RotateLeft(state_[3], 45);
  return result;
}

// The top 53 bits scaled by 2^-53 give a value in [0, 1), never 1.
double SeededRandom::Uniform() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-53; }

double SeededRandom::Uniform(double low, double high) { return low + (high - low) * Uniform(); }

int SeededRandom::Int(int low, int high) {
  // An empty or inverted range returns low.
  if (high <= low) return low;
  // The span is taken in 64 bits so that a full int range cannot overflow; for example, Int(1, 3)
  // has a span of 3.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
  return static_cast<int>(low + static_cast<int64_t>(NextBits() % span));
}

bool SeededRandom::Chance(double probability) { return Uniform() < probability; }

double SeededRandom::Normal() {
  // Four 16-bit uniforms of one draw: variance 4/12, scaled to 1.
  const uint64_t bits = NextBits();
  double sum = 0;
  for (int i = 0; i < 4; ++i) sum += static_cast<double>((bits >> (16 * i)) & 0xFFFF) / 65536.0;
  // Subtracting the mean of 2 and scaling by √3 (the variance is 1/3) gives unit variance; results
  // are bounded by about ±3.46.
  return (sum - 2.0) * 1.7320508075688772;
}

}  // namespace cardgen
