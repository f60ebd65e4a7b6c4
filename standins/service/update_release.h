// The release of the program that the update host offers: its description
// (versions, kind, the lines the update window shows), the list of program
// files with their digests and addresses, and where the published bytes lie.
//
// `standin-service release` publishes one under the data folder: a copy of
// the files in <data>/update/release-XXXXXX/ and the record
// <data>/update/current.json, written last by rename, so a running server,
// which reads the record for each request, sees the old release or the new
// one. Without a published release the host offers the demo one: the build's
// own version, nothing to download.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// How `release --spoil` damages what the client gets.
enum class ReleaseSpoil {
  kNone,
  kCorrupt,      // the served bytes differ from the listed digest (same length)
  kTruncated,    // the whole length is announced, the connection closes early
  kWrongDigest,  // the listed digest is not the file's
};

std::optional<ReleaseSpoil> ReleaseSpoilByName(std::string_view name);
std::string_view ReleaseSpoilName(ReleaseSpoil spoil);

// How `release --sizes` states the sizes in the file list and the
// description: as they are, not at all (no Size attribute), as "0", or
// 1 MiB larger than they are. Services differ; the updater must not depend
// on them.
enum class SizeListing { kExact, kNone, kZero, kLarger };
inline constexpr std::int64_t kLargerSizeBy = std::int64_t{1} << 20;

std::optional<SizeListing> SizeListingByName(std::string_view name);
std::string_view SizeListingName(SizeListing listing);

struct ReleaseFile {
  std::string name;  // below the install folder, '/'-joined; the package's file name
  std::string md5;   // as listed
  std::int64_t size = 0;
  ReleaseSpoil spoil = ReleaseSpoil::kNone;
};

struct Release {
  std::string version;
  std::string lowestVersion;
  std::string updateType;  // "0": the setup package; "1": the file list
  std::vector<std::string> describe;
  std::string installFolderName;  // the first part of every FullPathName
  SizeListing sizes = SizeListing::kExact;
  std::vector<ReleaseFile> files;
  std::optional<ReleaseFile> package;
  // Absolute folder holding files/<name> and package/<name>; empty for the
  // demo release, which has nothing to serve.
  std::string folder;

  const ReleaseFile* FindFile(std::string_view name) const;
  std::string FilePath(const ReleaseFile& file) const;
  std::string PackagePath() const;
};

// Where the update host serves files and the package.
inline constexpr char kUpdateFilesPrefix[] = "/brelo/files/";
inline constexpr char kUpdatePackagePrefix[] = "/brelo/package/";

// The release offered now: the one published under the data folder, or the
// demo release when none was. Nothing, with the reason, when the record is
// there but cannot be read.
std::optional<Release> CurrentRelease(const std::string& dataFolder, std::string* error);
Release DemoRelease();

// The documents the client downloads, UTF-8.
std::string UpdateDescriptionXml(const Release& release);
std::string FileListXml(const Release& release);

// A name below the install folder: '/'-separated parts, none empty, "."
// or ".."; no backslash (the list separates parts by it) and no NUL.
bool IsPlainReleaseName(std::string_view name);

// `standin-service release` after the word: its exit code (0, or 2 with a
// message on stderr).
int RunReleaseCommand(const std::vector<std::string>& args);

}  // namespace standin
