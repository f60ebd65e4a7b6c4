// Test helper: writes <size> bytes of a fixed pseudo-random sequence, so a
// large resource has every byte value in every position.
//   win_resource_test_blob <path> <size>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <path> <size>\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) return 1;
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  std::vector<unsigned char> chunk(1 << 16);
  for (long left = std::atol(argv[2]); left > 0;) {
    for (auto& byte : chunk) {
      state ^= state << 13, state ^= state >> 7, state ^= state << 17;
      byte = static_cast<unsigned char>(state >> 24);
    }
    std::size_t n = left < static_cast<long>(chunk.size()) ? static_cast<std::size_t>(left) : chunk.size();
    if (std::fwrite(chunk.data(), 1, n, out) != n) return 1;
    left -= static_cast<long>(n);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
