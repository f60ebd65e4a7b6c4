// Installs a payload file into a folder under limits a test cannot set on
// itself: a largest file size (a full disk) or another user's rights.
//   worker_install_child <payload> <folder> [--fsize BYTES] [--uid UID]
// Prints the failure, if any, and exits with 2035's wParam (0 installed,
// 1 failed); 3 when 2035 never came, 4 for bad arguments.
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/message.h"
#include "setup/install/install_obj.h"
#include "shell/project_module_controller.h"

int main(int argc, char** argv) {
  if (argc < 3) return 4;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string payload((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.eof() && in.fail()) return 4;
  if (!CProjectModuleController::GetInstance()->Load(CProjectModuleController::kInstallerResourceId)) return 4;

  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const unsigned long long value = std::strtoull(argv[i + 1], nullptr, 10);
    if (option == "--fsize") {
      // A write past the limit then fails with EFBIG instead of killing us.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{value, value};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 4;
    } else if (option == "--uid") {
      const auto id = static_cast<uid_t>(value);
      if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) return 4;
    } else {
      return 4;
    }
  }

  int result = 3;
  HWND window = win::CreateMessageWindow({"InstallChild", "wizard"}, [&](HWND, UINT msg, WPARAM w, LPARAM) {
    if (msg == install::WM_INSTALL_DONE) result = static_cast<int>(w);
    return LRESULT{0};
  });
  install::ZInstallObj& worker = install::GetInstallObj();
  worker.SetPayloadForTest(payload);
  if (!window || !worker.Start(argv[2], window)) {
    worker.Finish();
    return 3;
  }
  win::PumpMessagesUntil([&] { return result != 3; }, 120000);
  worker.Finish();
  std::printf("%s\n", worker.LastFailure().c_str());
  std::fflush(stdout);
  return result;
}
