// A constant-time median filter on column histograms: each column keeps the
// histogram of its k pixels around the current row; the window's histogram
// slides along the row by adding the column entering and taking off the one
// leaving. Histograms have 16 coarse bins and 16 fine bins under each; a
// coarse bin's fine bins are brought up to date only when the median falls
// into it, which on a card is nearly always the paper's bin or the ink's.
// With k <= 15 a window holds at most 225 pixels, so every count fits a
// byte and 16 bins fit one SSE2 register.
#include "vezezevora/common/median_filter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <opencv2/imgproc.hpp>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int kSmallestWindow = 7;  // below this OpenCV's sorting networks are faster
constexpr int kLargestWindow = 15;  // 15 x 15 = 225 pixels: counts fit a byte

struct alignas(16) Bins16 {
  std::array<uint8_t, 16> n{};
};

struct ColumnHistogram {
  Bins16 coarse;
  std::array<Bins16, 16> fine;
};

#ifdef __SSE2__
inline __m128i Load(const Bins16& b) { return _mm_load_si128(reinterpret_cast<const __m128i*>(b.n.data())); }
inline void Store(Bins16& b, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(b.n.data()), v); }

// to += entering - leaving, bin by bin (counts wrap as bytes and come out
// right, as every true count is below 256).
inline void Slide(Bins16& to, const Bins16& entering, const Bins16& leaving) {
  Store(to, _mm_sub_epi8(_mm_add_epi8(Load(to), Load(entering)), Load(leaving)));
}

inline void Add(Bins16& to, const Bins16& from) { Store(to, _mm_add_epi8(Load(to), Load(from))); }

// The first bin at which the running count reaches need (1..255); below is
// the count of the bins before it. 16 when the bins hold fewer.
inline int FirstBinReaching(const Bins16& bins, int need, int& below) {
  const __m128i counts = Load(bins);
  __m128i sums = _mm_add_epi8(counts, _mm_slli_si128(counts, 1));
  sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 2));
  sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 4));
  sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 8));
  const __m128i reached = _mm_cmpeq_epi8(_mm_max_epu8(sums, _mm_set1_epi8(static_cast<char>(need))), sums);
  const int mask = _mm_movemask_epi8(reached);
  if (mask == 0) return 16;
  // The bins not yet reaching need are exactly those before the first that does.
  const __m128i before = _mm_sad_epu8(_mm_andnot_si128(reached, counts), _mm_setzero_si128());
  below = _mm_cvtsi128_si32(before) + _mm_cvtsi128_si32(_mm_srli_si128(before, 8));
  return __builtin_ctz(static_cast<unsigned>(mask));
}

// The count in the bins before bin (0..15).
inline int CountBelow(const Bins16& bins, int bin) {
  static const std::array<Bins16, 16> kLower = [] {
    std::array<Bins16, 16> lower{};
    for (size_t b = 0; b < 16; ++b)
      for (size_t i = 0; i < b; ++i) lower[b].n[i] = 0xff;
    return lower;
  }();
  const __m128i kept = _mm_and_si128(Load(bins), Load(kLower[static_cast<size_t>(bin)]));
  const __m128i sums = _mm_sad_epu8(kept, _mm_setzero_si128());
  return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
}
#else
inline void Slide(Bins16& to, const Bins16& entering, const Bins16& leaving) {
  for (size_t i = 0; i < 16; ++i) to.n[i] = static_cast<uint8_t>(to.n[i] + entering.n[i] - leaving.n[i]);
}

inline void Add(Bins16& to, const Bins16& from) {
  for (size_t i = 0; i < 16; ++i) to.n[i] = static_cast<uint8_t>(to.n[i] + from.n[i]);
}

inline int FirstBinReaching(const Bins16& bins, int need, int& below) {
  int sum = 0;
  for (int bin = 0; bin < 16; ++bin) {
    if (sum + bins.n[static_cast<size_t>(bin)] >= need) {
      below = sum;
      return bin;
    }
    sum += bins.n[static_cast<size_t>(bin)];
  }
  return 16;
}

inline int CountBelow(const Bins16& bins, int bin) {
  int sum = 0;
  for (int b = 0; b < bin; ++b) sum += bins.n[static_cast<size_t>(b)];
  return sum;
}
#endif

// FirstBinReaching, tried first at the bin the last pixel's median fell in:
// along a row it nearly always falls there again.
inline int BinReaching(const Bins16& bins, int need, int guess, int& below) {
  below = CountBelow(bins, guess);
  if (below < need && below + bins.n[static_cast<size_t>(guess)] >= need) return guess;
  return FirstBinReaching(bins, need, below);
}

// The columns' histograms, with r copies of the edge columns on either
// side, so that the window never needs a bounds check: at(x) for x in
// -r .. width-1+r is the column x stands for.
class Columns {
 public:
  Columns(int width, int r) : width_(width), pad_(r), all_(static_cast<size_t>(width + 2 * pad_)) {}

  int width() const { return width_; }
  const ColumnHistogram* at() const { return all_.data() + pad_; }

  // Counts a row's pixels in (sign 1) or out (sign -1), then renews the
  // edge copies.
  void Count(const uchar* row, int sign) {
    ColumnHistogram* column = all_.data() + pad_;
    for (int x = 0; x < width_; ++x) {
      const uchar v = row[x];
      uint8_t& coarse = column[x].coarse.n[v >> 4];
      uint8_t& fine = column[x].fine[v >> 4].n[v & 15];
      coarse = static_cast<uint8_t>(coarse + sign);
      fine = static_cast<uint8_t>(fine + sign);
    }
    for (int i = 1; i <= pad_; ++i) {
      column[-i] = column[0];
      column[width_ - 1 + i] = column[width_ - 1];
    }
  }

 private:
  const int width_;
  const int pad_;
  std::vector<ColumnHistogram> all_;
};

// One row of output from the columns' histograms.
class RowMedian {
 public:
  RowMedian(const Columns& columns, int k) : columns_(columns), k_(k), r_(k / 2) {}

  void Run(uchar* out) {
    const ColumnHistogram* column = columns_.at();
    const int width = columns_.width();
    const int need = k_ * k_ / 2 + 1;
    Bins16 window;
    for (int dx = -r_; dx <= r_; ++dx) Add(window, column[dx].coarse);
    fineAt_.fill(kStale);
    int coarse = 0, bin = 0;
    for (int x = 0; x < width; ++x) {
      if (x > 0) Slide(window, column[x + r_].coarse, column[x - r_ - 1].coarse);
      int below = 0;
      coarse = BinReaching(window, need, coarse, below);
      const Bins16& fine = FineAt(column, coarse, x);
      int belowFine = 0;
      bin = BinReaching(fine, need - below, bin, belowFine);
      out[x] = static_cast<uchar>(coarse * 16 + bin);
    }
  }

 private:
  static constexpr int kStale = -1'000'000;

  // The window's fine bins under one coarse bin at column x: slid forward
  // from where they were last made, or made anew when that is cheaper.
  const Bins16& FineAt(const ColumnHistogram* column, int coarse, int x) {
    const auto c = static_cast<size_t>(coarse);
    Bins16& fine = fine_[c];
    int& at = fineAt_[c];
    if (x - at > r_) {
      fine = Bins16{};
      for (int dx = -r_; dx <= r_; ++dx) Add(fine, column[x + dx].fine[c]);
    } else {
      for (int j = at + 1; j <= x; ++j) Slide(fine, column[j + r_].fine[c], column[j - r_ - 1].fine[c]);
    }
    at = x;
    return fine;
  }

  const Columns& columns_;
  const int k_;
  const int r_;
  std::array<Bins16, 16> fine_{};
  std::array<int, 16> fineAt_{};
};

void HistogramMedian(const cv::Mat& src, cv::Mat& dst, int k) {
  const int r = k / 2;
  const int last = src.rows - 1;
  Columns columns(src.cols, r);
  for (int dy = -r; dy <= r; ++dy) columns.Count(src.ptr<uchar>(std::clamp(dy, 0, last)), 1);
  RowMedian median(columns, k);
  for (int y = 0; y < src.rows; ++y) {
    if (y > 0) {
      columns.Count(src.ptr<uchar>(std::clamp(y - r - 1, 0, last)), -1);
      columns.Count(src.ptr<uchar>(std::clamp(y + r, 0, last)), 1);
    }
    median.Run(dst.ptr<uchar>(y));
  }
}

}  // namespace

void MedianBlur(const cv::Mat& src, cv::Mat& dst, int ksize) {
  if (src.type() != CV_8UC1 || src.empty() || ksize < kSmallestWindow || ksize > kLargestWindow || ksize % 2 == 0) {
    cv::medianBlur(src, dst, ksize);
    return;
  }
  // The rows ahead are still read after a row is written.
  const cv::Mat source = src.data == dst.data ? src.clone() : src;
  dst.create(source.size(), CV_8UC1);
  HistogramMedian(source, dst, ksize);
}
