// The local file behind an image argument. A path is used as it is; an
// "http://" address is fetched with wget into a private folder of its own
// under the context's download subfolder of the current directory, which
// is removed again when the operation is done with the file.
#pragma once

#include <string>

#include "vezezevora/recognition_context.h"

// Longer than 7 characters and starting with "http://".
bool IsImageAddress(const char* image);

// The name a fetched image is stored under: the text after the address's
// last '/'. Empty when that text cannot be a file name ("", "." or "..",
// longer than a name may be).
std::string DownloadFileName(const std::string& address);

struct DownloadedImage {
  std::string path;    // empty when nothing could be fetched
  std::string folder;  // the private folder holding it, when one was made
};

// Runs wget with an argument vector (no shell ever sees the address) and
// waits for it. Whether the fetch worked shows only in whether path then
// holds a loadable image.
DownloadedImage DownloadCardImage(const std::string& address, const RecognitionContext& context);

class LocalCardImage {
 public:
  // image may be null: the path is then empty and loads nothing.
  LocalCardImage(const char* image, const RecognitionContext& context);
  ~LocalCardImage();
  LocalCardImage(const LocalCardImage&) = delete;
  LocalCardImage& operator=(const LocalCardImage&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string privateFolder_;
};
