// brelo: the teacher's main program.
#include <csignal>

#include "app/vestra_app.h"

int main() {
  // A file-size limit fails the write through its usual error (an export's
  // "导出Excel失败") instead of killing the teacher's session.
  std::signal(SIGXFSZ, SIG_IGN);
  GetApp().InitInstance();
  return 0;
}
