// The homework packages ("Res.zip") behind the download addresses of the
// students' submissions: built from the submission and the content item it
// answers the first time someone asks, then kept under the data folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standins/service/standin_store.h"
#include "standins/service/unit_test_cards.h"

namespace standin {

// One file of a package: its name inside the archive ('/' between folders)
// and its bytes.
using PackageFile = std::pair<std::string, std::string>;

// What a package is made from.
struct PackageSource {
  std::string doWorkId;
  std::string workId;
  std::int64_t userId = 0;
  std::int64_t moduleId = 0;
  std::int64_t workLong = 0;
  std::int64_t submitDate = 0;
  double actualScore = 0;
  std::string packageId;
  std::string cId;
  std::string versionId;
  std::string resourceName;
  std::string parentVersionId;
  std::string resourceType;
  std::int64_t classId = 0;  // unit tests only
  CardFault cardFault;       // unit tests only: how a test spoilt the card
};

// The submission behind a do-work id: published homework, self-study work
// or a unit test; nothing for an unknown id.
std::optional<PackageSource> FindPackageSource(StandinStore& store, const std::string& doWorkId);

// The files of the package: "main.json", the answer file, the reference
// file (not for follow-reading or unit tests) and under "media" the
// recordings, or for a unit test the two scanned sides of the answer card:
// side A with the student's number and answers, side B with written
// answers (unit_test_cards.h). Empty for a module the stand-in makes
// no packages for.
std::vector<PackageFile> PackageFiles(const PackageSource& source);

// Writes the files as a ZIP archive at path, through a temporary name.
bool WriteZipArchive(const std::string& path, const std::vector<PackageFile>& files);

// The path of the submission's package under dataFolder, built when missing;
// nothing for an unknown do-work id or a failed write (*error says which).
std::optional<std::string> SubmissionPackagePath(StandinStore& store, const std::string& dataFolder,
                                                 const std::string& doWorkId, std::string* error);

// Makes the card of a unit-test hand-in defective as fault says (kNone
// mends it) and drops its package if made, so the next download makes it
// again. A non-member's number must be nine digits at most and not a
// member's of the hand-in's class. False with *error for an unknown
// hand-in, a refused student or a failed write.
bool SetCardFault(StandinStore& store, const std::string& dataFolder, const std::string& doWorkId,
                  const CardFault& fault, std::string* error);

// The folder of the store's database file (the data folder).
std::string DataFolderOf(StandinStore& store);

}  // namespace standin
