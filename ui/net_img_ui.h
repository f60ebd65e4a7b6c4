// ZNetImgUI: a picture that lives on the service (a head image, a book
// cover). It shows its default picture, looks for the picture in the
// network-image cache folder (files named by the MD5 of their address) and,
// when it is missing, has ZNetImgDownLoadCenter download it; when the
// download has finished, every ZNetImgUI of the centre's notify window that
// shows that address switches to the file. A picture is downloaded once per
// cache folder; files of 0 bytes count as missing.
//
// The cache folder and the map of addresses whose file is known to be
// complete are process-wide and belong to the UI thread.
#pragma once

#include <string>

#include "platform/toolkit/ui_event.h"
#include "ui/z_control_ui.h"

class ZNetImgUI : public ZControlUI, public IMessageFilterUI {
 public:
  // Ellipse drawing is off; the caller may turn it on for round head images.
  explicit ZNetImgUI(const std::string& defaultImage = "", const std::string& url = "");
  // Leaves its paint manager's message filters.
  ~ZNetImgUI() override;

  std::string GetClass() const override;                 // "ZNetImgUI"
  void* GetInterface(const std::string& name) override;  // "ZNetImg"

  // Registers as a message filter, makes this window the download centre's
  // notify window and loads the stored address.
  void DoInit() override;

  // An empty address changes nothing. Otherwise the address is kept and its
  // picture shown from the map, else from its cache file when that exists
  // and is not empty, else after its download (the default stays meanwhile).
  void LoadUrl(const std::string& url);
  const std::string& GetUrl() const { return m_sUrl; }
  const std::string& GetLocalPathOfControl() const { return m_sLocalPath; }

  // The cache file of an address: the cache folder, '/', the MD5 of the
  // address. Also used by the sign-in window to find a cached head image.
  static std::string GetLocalPath(const std::string& url);
  // Makes the folder (with its parents); when that fails the cache folder
  // is the documents project folder followed by "/img". Another folder than
  // the one before starts with no address known to be complete.
  static void SetCacheFolder(const std::string& folder);
  static std::string GetCacheFolder();

  // Reacts to the centre's "finished" message for this control's address;
  // never marks a message handled, so every control of the window sees it.
  LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

 private:
  void ShowFile(const std::string& path);

  std::string m_sUrl;
  std::string m_sLocalPath;
  CPaintManagerUI* m_pFilterManager = nullptr;  // where this control is a filter
};
