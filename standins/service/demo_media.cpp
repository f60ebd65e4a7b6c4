// Media files of the download host; see demo_media.h.
#include "standins/service/demo_media.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace standin::demo {
namespace {

constexpr char kDownloadHost[] = "http://download.brelo.example";

// Accepts only 1 to 100 characters of ASCII letters, digits, '-', '_' and '.', and rejects exactly
// "." and ".."; because '/' and '\\' fail the character test, no accepted name contains a path
// separator.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 100) return false;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || c == '.';
    if (!plain) return false;
  }
  return true;
}

// The same name always gives the same file, different names mostly differ.
std::uint32_t NameHash(std::string_view name) {
  // Starts from a fixed offset and, for each byte, xors and then multiplies with unsigned 32-bit
  // wrap-around. Bytes are read as unsigned, so names with non-ASCII characters hash the same on
  // every platform.
  std::uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return hash;
}

std::string PicturePng(std::uint32_t hash) {
  cv::Mat image(240, 320, CV_8UC3, cv::Scalar(235, 240, 245));
  // Each channel uses a different part of the hash: the low bits, then bits 8 and up, then bits 16
  // and up. Each is taken mod 120 and added to its base, so the channels stay within 60..179,
  // 90..209 and 120..239 and never reach the pale background.
  const cv::Scalar ink(60 + hash % 120, 90 + (hash >> 8) % 120, 120 + (hash >> 16) % 120);
  cv::circle(image, {110, 120}, 50, ink, cv::FILLED, cv::LINE_AA);
  cv::rectangle(image, {180, 70}, {270, 170}, ink, 6, cv::LINE_AA);
  std::vector<unsigned char> png;
  // A failed encoding gives an empty string, which MediaFileNamed turns into no file at all.
  if (!cv::imencode(".png", image, png)) return {};
  return std::string(png.begin(), png.end());
}

}  // namespace

std::string MediaUrl(std::string_view versionId, std::string_view fileName) {
  // For example, version "vr3a0101" and file "a.png" give the host followed by
  // "/media/vr3a0101/a.png".
  return std::string(kDownloadHost) + kMediaPrefix + std::string(versionId) + "/" + std::string(fileName);
}

std::string OutsideVideoUrl(std::string_view versionId) { return "letv://vod/" + std::string(versionId); }

std::string ToneWav(int pitch) {
  // 1600 one-byte samples at 8000 per second make 0.2 seconds of sound; the same count is the data
  // chunk's size.
  const std::uint32_t samples = 1600;
  std::string wav;
  // Both helpers write least significant byte first, as WAV headers require.
  auto put32 = [&wav](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto put16 = [&wav](std::uint16_t v) {
    wav.push_back(static_cast<char>(v & 0xff));
    wav.push_back(static_cast<char>(v >> 8));
  };
  wav += "RIFF";
  // The RIFF size counts everything after this field: 36 header bytes plus the sample bytes.
  put32(36 + samples);
  wav += "WAVEfmt ";
  put32(16);
  // The format chunk is 16 bytes: PCM, one channel, 8000 Hz, 8000 bytes per second and 1 byte per
  // frame, because each sample is a single 8-bit byte.
  put16(1);
  put16(1);
  put32(8000);
  put32(8000);
  put16(1);
  put16(8);
  wav += "data";
  put32(samples);
  for (std::uint32_t i = 0; i < samples; ++i) {
    // Unsigned 8-bit samples centred on 128 with amplitude 60 stay within 68..188. The frequency
    // is 300 + 40*pitch Hz, so pitch 3 gives 420 Hz.
    double v = 128 + 60 * std::sin(2 * M_PI * (300 + 40 * pitch) * i / 8000.0);
    wav.push_back(static_cast<char>(static_cast<std::uint8_t>(v)));
  }
  return wav;
}

std::optional<MediaFile> MediaFileNamed(std::string_view fileName) {
  if (!IsPlainFileName(fileName)) return std::nullopt;
  const std::size_t dot = fileName.rfind('.');
  // The extension keeps its dot and is case-sensitive: "a.PNG" yields ".PNG" and therefore no
  // file, while "song" has no extension and becomes a tone.
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
  const std::uint32_t hash = NameHash(fileName);
  if (extension == ".png") {
    std::string png = PicturePng(hash);
    if (png.empty()) return std::nullopt;
    return MediaFile{std::move(png), "image/png"};
  }
  // The pitch is the hash mod 8, which selects one of eight tones from 300 to 580 Hz.
  if (extension.empty() || extension == ".wav") return MediaFile{ToneWav(static_cast<int>(hash % 8)), "audio/wav"};
  return std::nullopt;
}

}  // namespace standin::demo
