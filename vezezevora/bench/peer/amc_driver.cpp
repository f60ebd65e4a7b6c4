/*
 * Runs the detector as a child process fed through two pipes. Start forks it with its input and
 * output on pipes and its error output sent to /dev/null, and ReadCard sends all of a card's
 * commands in one write, then collects the answers through ReadLine, which keeps partial output in
 * pending_. ReadCard starts the process whenever none is running. A failed read stops it, so the
 * next card starts a fresh one. On the first successful start, a separate run on empty input is
 * timed and kept in startMs_.
 */
#include "vezezevora/bench/peer/amc_driver.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace marksight_bench {
namespace {

// Steady-clock milliseconds since an unspecified epoch, so only differences between two calls mean
// anything.
double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Loops because write may accept only part of the text. With SIGPIPE ignored, a detector that has
// ended makes write fail instead of killing the benchmark.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Four fixed decimals, e.g. 4.5 gives "4.5000".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace

AmcDetect::AmcDetect(std::string program, double pageWidthMm, double pageHeightMm, double discDiameterMm)
    : program_(std::move(program)) {
  // The detector's own defaults beside the page and disc sizes.
  args_ = {program_, "-x", Number(pageWidthMm), "-y", Number(pageHeightMm), "-d", Number(discDiameterMm),
           "-p", "0.2", "-m", "0.2", "-t", "0.6"};
  // A dead detector must not end the benchmark through a write.
  signal(SIGPIPE, SIG_IGN);
}

AmcDetect::~AmcDetect() { Stop(); }

bool AmcDetect::Start() {
  int in[2], out[2];
  if (pipe(in) != 0) return false;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  // The child closes all four pipe ends after dup2. If it kept in[1] open, it would never see end
  // of input when the parent closes toChild_.
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    std::vector<char*> argv;
    for (std::string& arg : args_) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program_.c_str(), argv.data());
    _exit(127);
  }
  // The parent closes its unused ends so that read returns 0 once the child exits. This also runs
  // when fork failed, and Stop then closes the remaining two ends.
  close(in[0]);
  close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
  pending_.clear();
  if (pid_ < 0) {
    Stop();
    return false;
  }
  // Measured only on the first start; later restarts keep the same figure.
  if (startMs_ == 0) startMs_ = StartAndEndMilliseconds();
  return true;
}

// The detector's output is buffered while it reads, so its start shows only
// as a run with empty input: started, given end of input, ended.
double AmcDetect::StartAndEndMilliseconds() {
  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) dup2(null, 0), dup2(null, 1), dup2(null, 2);
    std::vector<char*> argv;
    for (std::string& arg : args_) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(program_.c_str(), argv.data());
    _exit(127);
  }
  if (pid < 0) return 0;
  int status = 0;
  waitpid(pid, &status, 0);
  return NowMs() - start;
}

void AmcDetect::Stop() {
  if (toChild_ >= 0) close(toChild_);
  if (fromChild_ >= 0) close(fromChild_);
  toChild_ = fromChild_ = -1;
  if (pid_ > 0) {
    // Closing its input ends the detector; it is ours, ended by its pid.
    int status = 0;
    // Polls up to 100 times at 10 ms, about one second, before killing the child.
    for (int k = 0; k < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++k) usleep(10000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  pid_ = -1;
}

bool AmcDetect::ReadLine(std::string& line) {
  for (;;) {
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    char buffer[65536];
    // After Stop both descriptors are -1, so later calls return false without reading.
    const ssize_t n = fromChild_ >= 0 ? read(fromChild_, buffer, sizeof buffer) : -1;
    if (n <= 0) {
      Stop();
      return false;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

PeerReading AmcDetect::ReadCard(const std::string& file, const std::array<cv::Point2d, 4>& discs,
                                const std::vector<PeerBox>& boxes) {
  PeerReading reading;
  // Stays -1 for a box unless a "PIX" line in that box's answer sets it.
  reading.blackShare.assign(boxes.size(), -1);
  if (pid_ <= 0 && !Start()) {
    reading.rejectedCorners = true;
    reading.rejection = "cannot start " + program_;
    return reading;
  }
  std::ostringstream commands;
  commands << "load " << file << "\noptim3";
  for (const cv::Point2d& disc : discs) commands << ' ' << Number(disc.x) << ',' << Number(disc.y);
  commands << '\n';
  for (const PeerBox& box : boxes)
    commands << "mesure0 0.8 square " << Number(box.xMin) << ' ' << Number(box.xMax) << ' ' << Number(box.yMin) << ' '
             << Number(box.yMax) << '\n';
  const double start = NowMs();
  const bool sent = WriteAll(toChild_, commands.str());
  // Answers: load, optim3, then one per box, each up to "__END__".
  const size_t answers = boxes.size() + 2;
  std::string line;
  for (size_t answer = 0; answer < answers; ++answer) {
    for (;;) {
      if (!sent || !ReadLine(line)) {
        (answer < 2 ? reading.rejectedCorners : reading.rejectedBoxes) = true;
        if (reading.rejection.empty()) reading.rejection = "detector ended";
        reading.milliseconds = NowMs() - start;
        return reading;
      }
      if (line == "__END__") break;
      if (!line.empty() && line[0] == '!') {
        (answer < 2 ? reading.rejectedCorners : reading.rejectedBoxes) = true;
        if (reading.rejection.empty()) reading.rejection = line;
      }
      int black = 0, total = 0;
      // E.g. "PIX 30 120" gives 0.25 for the box of this answer. A total of 0 leaves -1, and a "!"
      // line does not stop reading up to "__END__".
      if (answer >= 2 && std::sscanf(line.c_str(), "PIX %d %d", &black, &total) == 2 && total > 0)
        reading.blackShare[answer - 2] = static_cast<double>(black) / total;
    }
  }
  reading.milliseconds = NowMs() - start;
  return reading;
}

}  // namespace marksight_bench
