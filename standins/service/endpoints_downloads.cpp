// Files of the update and download hosts: the answer-card database's update
// description and the database itself (under both product types' folders),
// the users' head images "/avatar/<user id>.png" and the media that papers
// and reference answers name, "/media/<version id>/<file name>", for
// versions that have a paper, the doodles that stored card corrections
// name, "/doodle/<do-work id>.png", and the covers of the books,
// "/cover/<package id>.png".
#include <string>

#include "shell/brand/deployment.h"
#include "standins/service/demo_assets.h"
#include "standins/service/demo_media.h"
#include "standins/service/endpoint_checks.h"
#include "standins/service/endpoints.h"
#include "standins/service/unit_test_cards.h"

namespace standin {
namespace {

// Pairs a host with the folder that holds the card database on it. AddDownloadEndpoints registers
// the update description and the database once for each entry, and only for that entry's host
// role.
struct CardDbFolder {
  const char* host;    // as the brand names it
  HostRole role;
  const char* folder;  // on that host
};

// With two entries, each path pair is registered twice, once per host role. A description's
// DownUrl always names the same host and folder the description was asked for on.
const CardDbFolder kCardDbFolders[] = {
    {brand::kUpdateHost, HostRole::kUpdate, "/vestra/mksd/"},
    {brand::kDownloadHost, HostRole::kDownload, "/penwright/mksd/"},
};

// Builds the description as XML. It holds the database's MD5 and a download URL made by joining
// host, folder and "mksd.db" with nothing in between, e.g. the update host followed by
// "/vestra/mksd/mksd.db".
void AnswerDescription(Call& call, const CardDbFolder& place) {
  const std::string& digest = demo::CardDatabaseMd5();
  // The check is on the bytes, not the digest. When no database could be made, the client gets a
  // 500 instead of a description that points at nothing.
  if (demo::CardDatabaseBytes().empty()) {
    call.AnswerBytes(500, "the card database could not be made", "text/plain");
    return;
  }
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<VezezeVoraDb>\r\n  <MD5>" + digest +
                    "</MD5>\r\n  <DownUrl>" + std::string(place.host) + place.folder +
                    "mksd.db</DownUrl>\r\n</VezezeVoraDb>\r\n";
  call.AnswerBytes(200, xml, "text/xml;charset=UTF-8");
}

// Serves the same bytes whose MD5 the description announces. Empty bytes give the same 500 as the
// description.
void AnswerCardDatabase(Call& call) {
  const std::string& bytes = demo::CardDatabaseBytes();
  if (bytes.empty()) {
    call.AnswerBytes(500, "the card database could not be made", "text/plain");
    return;
  }
  call.AnswerBytes(200, bytes, "application/octet-stream");
}

constexpr char kAvatarPrefix[] = "/avatar/";

void AnswerHeadImage(Call& call) {
  // sizeof counts the terminating NUL, so subtracting 1 gives the prefix length (8). For
  // "/avatar/42.png" the name is "42.png".
  std::string_view name = std::string_view(call.request().path).substr(sizeof kAvatarPrefix - 1);
  AnswerNumberedPng(call, name, ".png", demo::HeadImagePng);
}

constexpr char kCoverPrefix[] = "/cover/";

// Only a book of the store has a cover: another number is no picture (404).
void AnswerBookCover(Call& call) {
  // Same prefix stripping as the head image: "/cover/7.png" leaves "7.png".
  std::string_view name = std::string_view(call.request().path).substr(sizeof kCoverPrefix - 1);
  std::optional<SqlRow> book;
  // A name without ".png" never reaches the query, so book stays empty and the answer is 404.
  if (name.ends_with(".png")) {
    // Compares the id as text, so "7.png" finds package 7 but "07.png" finds nothing, because the
    // cast of 7 is "7".
    book = call.store().QueryOne("SELECT package_id, grade_id FROM books WHERE CAST(package_id AS TEXT) = ?",
                                 {std::string(name.substr(0, name.size() - 4))});
  }
  if (!book) {
    call.AnswerBytes(404, "", "text/plain");
    return;
  }
  // The cover is drawn from the row's package id and grade id.
  std::string png = demo::BookCoverPng(book->Int(0), book->Int(1));
  if (png.empty()) {
    call.AnswerBytes(500, "the cover could not be made", "text/plain");
    return;
  }
  call.AnswerBytes(200, png, "image/png");
}

void AnswerMedia(Call& call) {
  std::string_view rest = std::string_view(call.request().path).substr(sizeof demo::kMediaPrefix - 1);
  const std::size_t slash = rest.find('/');
  std::optional<demo::MediaFile> file;
  // slash > 0 refuses an empty version id, as in "/media//a.png". The version must have a paper
  // row before the file name (everything after the first slash) is looked up.
  if (slash != std::string_view::npos && slash > 0 &&
      call.store().QueryOne("SELECT 1 FROM papers WHERE version_id = ?", {std::string(rest.substr(0, slash))})) {
    file = demo::MediaFileNamed(rest.substr(slash + 1));
  }
  if (!file) {
    call.AnswerBytes(404, "", "text/plain");
    return;
  }
  call.AnswerBytes(200, file->bytes, file->contentType);
}

void AnswerDoodle(Call& call) {
  std::string_view name = std::string_view(call.request().path).substr(sizeof kDoodlePrefix - 1);
  // "abc.png" gives "abc". A name without ".png" gives an empty id, which goes straight to 404
  // without a query.
  const std::string doWorkId(name.ends_with(".png") ? name.substr(0, name.size() - 4) : std::string_view());
  // Only a doodle that a stored card correction names.
  std::optional<SqlRow> row =
      doWorkId.empty() ? std::nullopt
                       : call.store().QueryOne(
                             "SELECT 1 FROM correction_results WHERE do_work_id = ? AND module_id = 5"
                             " AND instr(contents_json, ?) > 0",
                             {doWorkId, "\"" + DoodleUrl(doWorkId) + "\""});
  if (!row) {
    call.AnswerBytes(404, "", "text/plain");
    return;
  }
  // Base-131 polynomial over the id's bytes, wrapping modulo 2^64, so one id always seeds the same
  // picture. For "ab": 97, then 97*131+98 = 12805.
  std::uint64_t seed = 0;
  for (char c : doWorkId) seed = seed * 131 + static_cast<unsigned char>(c);
  std::string png = demo::DoodlePng(seed);
  if (png.empty()) {
    call.AnswerBytes(500, "the doodle could not be made", "text/plain");
    return;
  }
  call.AnswerBytes(200, png, "image/png");
}

}  // namespace

void AddDownloadEndpoints(EndpointTable& table) {
  for (const CardDbFolder& place : kCardDbFolders) {
    table.Add({"GET", std::string(place.folder) + "mksd_update.xml", static_cast<HostRoles>(place.role),
               Access::kOpen, [&place](Call& call) { AnswerDescription(call, place); }});
    table.Add({"GET", std::string(place.folder) + "mksd.db", static_cast<HostRoles>(place.role), Access::kOpen,
               AnswerCardDatabase});
  }
  // "*" takes every path under the prefix. These routes are on the download host only and need no
  // token.
  table.Add({"GET", std::string(kAvatarPrefix) + "*", static_cast<HostRoles>(HostRole::kDownload), Access::kOpen,
             AnswerHeadImage});
  table.Add({"GET", std::string(kCoverPrefix) + "*", static_cast<HostRoles>(HostRole::kDownload), Access::kOpen,
             AnswerBookCover});
  table.Add({"GET", std::string(demo::kMediaPrefix) + "*", static_cast<HostRoles>(HostRole::kDownload),
             Access::kOpen, AnswerMedia});
  table.Add({"GET", std::string(kDoodlePrefix) + "*", static_cast<HostRoles>(HostRole::kDownload), Access::kOpen,
             AnswerDoodle});
}

}  // namespace standin
