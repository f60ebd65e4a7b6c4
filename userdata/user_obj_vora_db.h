// The answer-card template database update: after a sign-in the user object
// compares "mksd.db" of the program folder with the digest published in a
// small XML description ("VezezeVoraDb" with "MD5" and "DownUrl") and, when
// they differ, downloads the new file, checks it against the published
// digest and puts it in place with one rename. The old file stays whenever
// anything goes wrong, and the answer-card library, which opens the file for
// each call, sees the old file or the new one, never a part.
//
// ZUserObj::UpdateVezezeVoraDb runs this for the program folder and the
// brand's description address; the routines here take both as arguments.
#pragma once

#include <string>

inline constexpr char kVoraDbFileName[] = "mksd.db";
inline constexpr char kVoraDbDownloadName[] = "mksddbtmp";

// Renames source onto target in one step (no delete first, so the target is
// never missing); false, with both files as they were, when it fails.
bool ReplaceFile(const std::string& source, const std::string& target);

// Fetches the description: false when it cannot be fetched or read, or has
// no "VezezeVoraDb" element; an absent child gives an empty text.
bool ReadVoraDbUpdateInfo(const std::string& descriptionUrl, std::string& md5, std::string& downUrl);

enum class VoraDbUpdate {
  kUpToDate,        // the local file has the published digest (any case)
  kReplaced,        // the new file is in place
  kNoDescription,   // no usable description (server down, bad XML, bad digest text)
  kDownloadFailed,  // the old file stays
  kDigestMismatch,  // the download was not the published file; the old file stays
  kReplaceFailed,   // the rename failed; the old file stays
  kNoFolder,        // the program folder is unknown; nothing was fetched
};

// The whole update for one program folder; blocks until done.
VoraDbUpdate UpdateVoraDbIn(const std::string& programFolder, const std::string& descriptionUrl);
