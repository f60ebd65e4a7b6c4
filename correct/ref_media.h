// Reference-answer media: the recordings, pictures and videos that the
// reference answers of listening-speaking, online-answer and video work name
// by web address. While correcting, every named file is downloaded into the
// work version's media folder (<version folder>/Res); when work is handed to
// the correcting program, the reference file is rewritten so that each
// address whose file is on disk points at the local copy.
//
// Addresses are found in the raw bytes of a JSON file by two patterns: every
// non-empty "file_url" value, and every "http://" address up to the first
// backslash, comma, apostrophe or double quote after it. A file name is the
// text after an address's last '/'; names that are empty, "." or "..", or
// hold '/', '\' or NUL, are neither downloaded nor rewritten. Addresses that
// hold "letv://" belong to an outside video service and are never
// downloaded.
//
// Not here: the work package and its reference file (work_package.h), the
// check files (check_files.h).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

struct DoWorkRecord;

// Each address once, in ascending byte order.
using MediaUrlSet = std::set<std::string>;

// Looks for start at or after pos; puts the text between it and the next end
// into out and returns the position just after end. -1 when pos is not
// inside the text, start is missing or ends the text, or end is missing.
std::int64_t FindBetween(std::int64_t pos, std::string_view start, std::string_view end, std::string_view text,
                         std::string& out);
// Looks for start at or after pos; puts the text from the start of the mark
// up to the first of stops after it into out and returns the position just
// after that character; -1 as above, or when no stop character follows.
std::int64_t FindUntilAnyOf(std::int64_t pos, std::string_view start, std::string_view stops, std::string_view text,
                            std::string& out);

// Adds the addresses of the text to urls; always 1.
int CollectMediaUrls(std::string_view text, MediaUrlSet& urls);

// The text after the last '/'; empty when there is none.
std::string GetUrlFileName(std::string_view url);
// Whether a file name may be used inside the media folder.
bool IsPlainMediaFileName(std::string_view name);
// "file://" and the path of the file in the media folder.
std::string LocalMediaUrl(const std::string& mediaFolder, const std::string& fileName);

// Downloads each address of the JSON file whose file is not yet in the media
// folder (created when missing), one at a time on the calling thread. A
// failed download leaves nothing behind and is tried again by the next call.
// Nothing happens when the file cannot be read.
void DownloadJsonMedia(const std::string& jsonPath, const std::string& mediaFolder);

// Rewrites the JSON file with every whole address whose file is in the
// media folder replaced by its local form, longest addresses first, through
// a temporary file. A second rewrite changes nothing. False when the file
// could not be read, was empty, or could not be replaced.
bool RewriteMediaUrlsToLocal(const std::string& jsonPath, const std::string& mediaFolder);

// The work version's folder of the teacher:
// GetHomeworkFolder(teacherId, eWorkType, strWorkId) + "/" + strVersionId;
// empty when either id is not a plain folder name.
std::string GetWorkVersionFolder(std::int32_t teacherId, const DoWorkRecord& record);
// <version folder>/Res, or empty.
std::string GetWorkVersionMediaFolder(std::int32_t teacherId, const DoWorkRecord& record);

// DownloadJsonMedia for the listening-speaking reference file of the
// student's package, into the version's media folder.
void DownloadListenSpeakRefMedia(std::int32_t teacherId, const DoWorkRecord& record);
// RewriteMediaUrlsToLocal for the reference file of the record's module
// (15, 123 or 124; nothing for any other).
void LocalizeRefAnswerMedia(std::int32_t teacherId, const DoWorkRecord& record);
