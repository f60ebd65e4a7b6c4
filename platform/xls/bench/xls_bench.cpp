// The writer on the largest sheet an export makes (65,535 rows x 10
// columns: five text columns from a pool of 500 Chinese and Latin texts,
// five number columns), against python3-xlwt on the same values: time,
// file size and peak memory of each in a process of its own, and xlrd's
// word that both files hold the same cells. Google Benchmark times our
// save on its own first.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/xls/xls_workbook.h"

namespace {

// Rows of the sheet. Each per-row vector in Values holds kRows times its column count, so row r's
// values start at r * 5, r * 3 and r * 2.
constexpr int kRows = 65535;
constexpr int kTextColumns = 5;

// The cell values, built once so that the timed loop, the --save-once child and the TSV handed to
// xlwt all write the same cells. Text cells hold 16-bit indexes into pool rather than copies of
// the text.
struct Values {
  std::vector<std::string> pool;
  std::vector<std::uint16_t> texts;  // kRows * 5 indexes into the pool
  std::vector<std::int32_t> integers;  // kRows * 3
  std::vector<double> doubles;         // kRows * 2
};

const Values& BenchValues() {
  // A function-local static builds the values on the first call only. Callers call BenchValues
  // before timing, so the build stays out of every measured time.
  static const Values values = [] {
    Values v;
    const char* family[] = {"张", "王", "李", "赵", "陈", "刘", "杨", "黄", "周", "吴"};
    const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "洋", "艳"};
    // Even indexes make a Chinese text from a family name, a given name, a middle dot and the
    // index. For example, i = 12 takes family[2] and given[1] and gives 李芳·12班. Odd indexes make
    // Latin texts with an accented letter. Every text carries its index, so all 500 differ.
    for (int i = 0; i < 500; ++i) {
      if (i % 2 == 0) {
        v.pool.push_back(std::string(family[i % 10]) + given[(i / 10) % 10] + "·" + std::to_string(i) + "班");
      } else {
        v.pool.push_back("Student " + std::to_string(i) + " café");
      }
    }
    // A 64-bit linear congruential generator with a fixed seed. It returns the top 31 bits (state
    // >> 33), so every draw is below 2^31 and every run and process sees the same values.
    std::uint64_t state = 42;
    auto next = [&state] {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<std::uint32_t>(state >> 33);
    };
    for (int r = 0; r < kRows; ++r) {
      // Each row draws in a fixed order: five texts, the score, the wide integer, then two
      // doubles. Reordering these calls changes every later value.
      for (int c = 0; c < kTextColumns; ++c) v.texts.push_back(static_cast<std::uint16_t>(next() % 500));
      v.integers.push_back(r + 1);                                            // serial
      v.integers.push_back(static_cast<std::int32_t>(next() % 151));         // score
      // Draws from 0 to 2^31 - 1, shifted down by 2^30, so the values range from -2^30 to 2^30 -
      // 1.
      v.integers.push_back(static_cast<std::int32_t>(next()) - 0x40000000);  // wide range, often not RK
      // Whole hundredths from 0.00 to 100.00. For example, a draw of 12345 gives 12345 % 10001 =
      // 2344, which is stored as 23.44.
      v.doubles.push_back((next() % 10001) / 100.0);                          // two decimals
      // A 31-bit draw divided by seven, so the value usually has a long fraction.
      v.doubles.push_back(next() / 7.0);
    }
    return v;
  }();
  return values;
}

// Builds a fresh workbook from the shared values and saves it, so each call times both filling the
// cells and writing the file. Columns 0-4 hold texts, 5-7 hold integers and 8-9 hold doubles.
bool SaveOurs(const std::string& path) {
  const Values& v = BenchValues();
  XlsWorkbook book;
  XlsWorksheet* sheet = book.AddWorksheet("bench");
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kTextColumns; ++c) sheet->Cell(r, c)->SetWString(v.pool[v.texts[r * 5 + c]]);
    for (int k = 0; k < 3; ++k) sheet->Cell(r, 5 + k)->SetInteger(v.integers[r * 3 + k]);
    for (int k = 0; k < 2; ++k) sheet->Cell(r, 8 + k)->SetDouble(v.doubles[r * 2 + k]);
  }
  return SaveXlsWorkbook(book, path);
}

std::string BenchFolder() {
  static const std::string folder = [] {
    // mkdtemp fills in the XXXXXX of pattern in place, so pattern names the new folder on success.
    // If it fails, /tmp itself is used.
    char pattern[] = "/tmp/xls-bench-XXXXXX";
    return std::string(mkdtemp(pattern) ? pattern : "/tmp");
  }();
  return folder;
}

// BenchValues runs first so that its one-off build falls outside the timed loop. Every iteration
// writes over the same file.
void BM_SaveFullExportSheet(benchmark::State& state) {
  BenchValues();
  const std::string path = BenchFolder() + "/ours-loop.xls";
  for (auto _ : state) {
    if (!SaveOurs(path)) state.SkipWithError("save failed");
  }
  // Items are cells, 10 to a row, so each iteration counts 655,350.
  state.SetItemsProcessed(state.iterations() * kRows * 10);
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveFullExportSheet)->Unit(benchmark::kMillisecond);

// The peak resident memory of this process image in kB. VmHWM starts
// afresh at exec, while ru_maxrss carries the parent's size over.
long PeakKb() {
  // VmHWM's line reads like "VmHWM:   51234 kB". atol skips the spaces after the six-character tag
  // and stops at " kB", giving 51234. The result is -1 when no such line is found.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Our writer alone in a fresh process (this program started again with
// --save-once), so that its peak memory is its own.
void SaveOnceAndReport(const std::string& path) {
  // The values are built before base is read. Base then includes them, and peak minus base is the
  // writer's own growth.
  BenchValues();
  const long base = PeakKb();
  const auto start = std::chrono::steady_clock::now();
  const bool ok = SaveOurs(path);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Seconds, then base and peak in kB, on one line. CompareWithXlwt parses them with sscanf in the
  // same order.
  std::printf("%.6f %ld %ld\n", elapsed, base, PeakKb());
  // Exits here, so the child never reaches benchmark::Initialize or the comparison in main. The
  // exit code tells the parent whether the save worked.
  std::exit(ok ? 0 : 1);
}

// A program of the comparison: its output and peak memory.
bool RunProgram(const std::vector<std::string>& args, std::string* out) {
  // Runs args[0] by its path, since execv does no PATH search. The child's standard output comes
  // back through the pipe into *out. The result is true only when the child exits with code 0; 127
  // means exec itself failed.
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // The write end becomes the child's stdout. Both original ends are closed so that the only
    // writer left is the child's stdout.
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent closes its write end first; otherwise read would never see end of file. Reading
  // everything before waitpid keeps the child from blocking on a full pipe.
  close(fds[1]);
  char buffer[4096];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) out->append(buffer, static_cast<std::size_t>(got));
  close(fds[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ScriptPath() {
  // /proc/self/exe gives this executable's real path, and the script is expected in the same
  // folder.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/xlwt_bench.py";
}

// Writes the values as TSV for the script, then runs our writer and xlwt, each in a process of its
// own. It asks the script whether the two files hold the same cells, prints the table and removes
// the three files.
void CompareWithXlwt() {
  const Values& v = BenchValues();
  const std::string folder = BenchFolder();
  const std::string values_path = folder + "/values.tsv";
  {
    // The inner block closes the stream, so the file is complete before the script reads it.
    std::ofstream values(values_path);
    char number[64];
    for (int r = 0; r < kRows; ++r) {
      // Each field is tagged s:, i: or d: for its type. The pool's texts hold no tab or newline,
      // so fields and rows split unambiguously.
      for (int c = 0; c < kTextColumns; ++c) values << (c ? "\t" : "") << "s:" << v.pool[v.texts[r * 5 + c]];
      for (int k = 0; k < 3; ++k) values << "\ti:" << v.integers[r * 3 + k];
      for (int k = 0; k < 2; ++k) {
        // %.17g gives enough significant digits for any double to parse back to the same value, so
        // xlwt writes exactly our numbers.
        std::snprintf(number, sizeof number, "%.17g", v.doubles[r * 2 + k]);
        values << "\td:" << number;
      }
      values << "\n";
    }
  }
  const std::string ours = folder + "/ours.xls";
  const std::string theirs = folder + "/xlwt.xls";
  std::string answer;
  // Starts this executable again with --save-once, which main hands straight to SaveOnceAndReport.
  if (!RunProgram({std::filesystem::read_symlink("/proc/self/exe").string(), "--save-once", ours}, &answer)) {
    std::printf("our writer failed\n");
    return;
  }
  double our_seconds = 0;
  long our_base = 0, our_peak = 0;
  // If the child printed nothing readable, the zeros above stay.
  std::sscanf(answer.c_str(), "%lf %ld %ld", &our_seconds, &our_base, &our_peak);
  answer.clear();
  if (!RunProgram({"/usr/bin/python3", ScriptPath(), "write", values_path, theirs}, &answer)) {
    std::printf("xlwt failed: %s\n", answer.c_str());
    return;
  }
  double xlwt_seconds = 0;
  long xlwt_base = 0, xlwt_peak = 0;
  std::sscanf(answer.c_str(), "%lf %ld %ld", &xlwt_seconds, &xlwt_base, &xlwt_peak);
  std::string same;
  // The check's result is not tested; the script's own output is printed as the verdict.
  RunProgram({"/usr/bin/python3", ScriptPath(), "same", ours, theirs}, &same);

  std::printf("\n65,535 rows x 10 columns, one process each (build and save; peak resident memory, and its growth\nafter the values were loaded)\n");
  std::printf("%-8s %10s %12s %14s %16s\n", "writer", "seconds", "file bytes", "peak MB", "peak - values MB");
  std::printf("%-8s %10.3f %12ju %14.1f %16.1f\n", "ours", our_seconds,
              static_cast<std::uintmax_t>(std::filesystem::file_size(ours)), our_peak / 1024.0,
              (our_peak - our_base) / 1024.0);
  std::printf("%-8s %10.3f %12ju %14.1f %16.1f\n", "xlwt", xlwt_seconds,
              static_cast<std::uintmax_t>(std::filesystem::file_size(theirs)), xlwt_peak / 1024.0,
              (xlwt_peak - xlwt_base) / 1024.0);
  // For example, 2.4 s for xlwt against 0.3 s for ours prints 8.0x.
  std::printf("speed-up %.1fx; xlrd reads both: %s\n", xlwt_seconds / our_seconds, same.c_str());
  std::filesystem::remove(values_path);
  std::filesystem::remove(ours);
  std::filesystem::remove(theirs);
}

}  // namespace

int main(int argc, char** argv) {
  // SaveOnceAndReport never returns, so a --save-once run skips the benchmark setup entirely.
  if (argc == 3 && std::string(argv[1]) == "--save-once") SaveOnceAndReport(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The comparison runs before Google Benchmark's own timings and shares BenchFolder with them.
  // The folder is removed only after both are done.
  CompareWithXlwt();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchFolder());
  return 0;
}
