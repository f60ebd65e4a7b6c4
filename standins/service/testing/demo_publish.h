// The body the assignment wizard posts to publish a listening-speaking
// homework of the demo book, for tests that need a published homework at
// the stand-in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standins/service/demo_data.h"

namespace standin::testing {

// One resource of the demo book's listening units.
struct DemoListeningUnit {
  std::string cId = "30586";
  std::string versionId = "v3058-61";
  std::string resourceName = "Unit 6 听说训练";
  int readTimes = 2;
};

struct DemoPublishOptions {
  std::string workName = "Unit 6 听说";
  std::vector<demo::DemoClass> classes;
  std::vector<DemoListeningUnit> units = {DemoListeningUnit{}};
  std::int64_t completeDate = 0;  // 0: two days from now
};

// The compact JSON text for ZWebApiObj::PublishWork.
std::string DemoPublishBody(const DemoPublishOptions& options);

}  // namespace standin::testing
