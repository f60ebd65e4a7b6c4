// A host process as far as the web-log keeper goes: builds the keeper,
// reports what it holds in one line, and keeps it until its standard input
// closes. Copied under another file name it plays that name's role.
#include <unistd.h>

#include <cstdio>

#include "browser/host/weblog_keeper.h"

int main() {
  WebLogKeeper& keeper = WebLogKeeper::Instance();
  std::printf("ready uploader=%d folder=%d logmutex=%d event=%d business=%d upload=%d\n", keeper.IsUploader(),
              keeper.HasLogFolder(), keeper.HoldsLogMutex(), keeper.HoldsLogEvent(), keeper.HoldsBusinessKeeper(),
              keeper.OwnsUploadKeeper());
  std::fflush(stdout);
  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
