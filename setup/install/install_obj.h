// The installation worker: one request, handled on the worker thread of its
// own queue, lists the payload's files in the install folder (so a cut
// install is listed), unpacks the payload, makes the menu and desktop
// entries and the log-in start the user chose, writes the uninstall entry
// and tells the wizard. A step that fails takes back everything written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"
#include "shell/req_pack_queue.h"

class CLogFile;
class FileJournal;

namespace install {

// Posted to the wizard: after each file entry (wParam its index from 0,
// lParam the number of entries, folders included), and once at the end
// (wParam 0 installed, 1 failed: LastFailure() says what).
inline constexpr UINT WM_INSTALL_PROGRESS = 2034;
inline constexpr UINT WM_INSTALL_DONE = 2035;
inline constexpr UINT WM_INSTALL_RESERVED = 2036;  // accepted, does nothing

inline constexpr std::int32_t kInstallRequest = 100;

class ZInstallObj : public CPackHandle {
 public:
  ZInstallObj();
  ~ZInstallObj() override;  // finishes a request in progress

  // Set by the wizard before Start; 0 or 1.
  std::int32_t m_nDesktopShortcut = 1;
  std::int32_t m_nQuickLaunch = 1;  // nothing to pin on Linux: logged only
  std::int32_t m_nAutoRun = 1;

  // Waits for a queued installation to end, then stops the worker; the
  // program calls it before it returns from main (GetInstallObj's object is
  // never destroyed), so closing the wizard never cuts an install short.
  void Finish();

  // Queues the one installation into folder (absolute, already checked);
  // a second call queues nothing. False when nothing was queued.
  bool Start(const std::string& folder, HWND wnd);

  // After WM_INSTALL_DONE: what failed (empty after success); an entry
  // that could not be made is named in it.
  std::string LastFailure() const;

  // The payload archive's bytes; by default the program's own, when whole.
  void SetPayloadForTest(std::string_view bytes);

  // Sums of the payload's entries, compressed and uncompressed, in 32 bits
  // (the uninstall entry's EstimatedSize); false when it cannot be read.
  bool GetPayloadSize(std::uint32_t& compressed, std::uint32_t& uncompressed);
  // The room the unpacked payload takes, for CheckInstallFolder; 0 when
  // it cannot be read.
  std::uint64_t GetPayloadBytesNeeded();

  void OnPackFinish(CReqPack* pack) override;

 private:
  struct State;

  std::optional<std::string_view> Payload() const;
  // Unpacks and registers, or on a failure takes back what it wrote; what
  // failed, or empty.
  std::string Install(const std::string& folder, HWND wnd);
  // The same, every change noted in journal.
  std::string InstallNoted(const std::string& folder, HWND wnd, FileJournal& journal, CLogFile& log);

  State* state_;
  CReqPackQueue queue_;
};

// The process-wide worker the wizard uses; never destroyed (see Finish).
ZInstallObj& GetInstallObj();

}  // namespace install
