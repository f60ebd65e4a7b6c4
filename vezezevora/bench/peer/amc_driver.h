// One running AMC-detect process (fetched by fetch_peer.sh) and the reading
// of a card through it: `load FILE`, `optim3` with the four page-corner
// discs, then one `mesure0 0.8 square xmin xmax ymin ymax` per box. Every
// command is answered on the process's output up to a line "__END__"; a
// line beginning with "!" is the detector refusing the command.
//
//   AmcDetect amc("/path/AMC-detect", 210, 244, 4.5);
//   PeerReading r = amc.ReadCard("card.jpg", discs, boxes);
//
// All commands of a card go out in one write (a card's commands stay well
// under a pipe's buffer) and the time runs from that write to the last
// "__END__": the work inside the running process, decoding included.
#pragma once

#include <sys/types.h>

#include <array>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace marksight_bench {

struct PeerBox {
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;  // page millimetres
};

struct PeerReading {
  bool rejectedCorners = false;  // "!" on load or optim3, or the process died there
  bool rejectedBoxes = false;    // "!" on a mesure0, or the process died there
  std::string rejection;         // the first "!" line
  std::vector<double> blackShare;  // per box: black / total pixels, -1 when unread
  double milliseconds = 0;
};

class AmcDetect {
 public:
  AmcDetect(std::string program, double pageWidthMm, double pageHeightMm, double discDiameterMm);
  ~AmcDetect();
  AmcDetect(const AmcDetect&) = delete;
  AmcDetect& operator=(const AmcDetect&) = delete;

  // discs: page millimetres of the discs the detector should take as its
  // frame's top-left, top-right, bottom-right and bottom-left.
  PeerReading ReadCard(const std::string& file, const std::array<cv::Point2d, 4>& discs,
                       const std::vector<PeerBox>& boxes);
  // Time to start the detector and have it end on empty input.
  double StartMilliseconds() const { return startMs_; }
  bool Running() const { return pid_ > 0; }

 private:
  bool Start();
  double StartAndEndMilliseconds();
  void Stop();
  // The next line of output; false when the process ended.
  bool ReadLine(std::string& line);

  std::string program_;
  std::vector<std::string> args_;
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string pending_;
  double startMs_ = 0;
};

}  // namespace marksight_bench
