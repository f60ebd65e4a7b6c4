// Placeholders for the card readings whose readers join the library later;
// see card_readings.h.
#include "vezezevora/card_readings.h"

#include "vezezevora/result_codes.h"

int ReadCodeAndBoxes(RecognitionContext&, const cv::Mat&, int, CardResultRecord&, std::string&) {
  return kResultBlockUnread;
}

int ReadVersion5Card(RecognitionContext&, const cv::Mat&, CardResultRecord&, std::string&) {
  return kResultBlockUnread;
}
