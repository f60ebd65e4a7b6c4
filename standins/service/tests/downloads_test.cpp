// The stand-in's update and download hosts: the description names the
// database's digest and address on the host that was asked, the database
// holds the answer-card library's four tables and its demo templates, the
// pictures named by a number (head images, message pictures, advisers) are
// PNGs for numeric names only, the media that papers name are served as the
// kind their names promise, and none of it is served on the other hosts.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "shell/helpers_digest.h"
#include "standins/service/demo_assets.h"
#include "standins/service/testing/standin_service_process.h"
#include "testing/test_env.h"

namespace {

using standin::testing::StandinServiceProcess;

httplib::Result Get(const StandinServiceProcess& service, const std::string& host, const std::string& target) {
  httplib::Client client("127.0.0.1", service.port());
  return client.Get(target.c_str(), httplib::Headers{{"Host", host}});
}

// The first column of every row, as text.
std::vector<std::string> Texts(const std::string& path, const char* sql) {
  std::vector<std::string> texts;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        texts.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return texts;
}

int Count(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      count = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return count;
}

TEST(StandinDownloads, TheDescriptionNamesTheDatabaseOfItsHost) {
  StandinServiceProcess service;
  ASSERT_TRUE(service.IsRunning()) << service.error();
  struct Place {
    const char* host;
    const char* folder;
  };
  for (const Place& place : {Place{"update.brelo.example", "/vestra/mksd/"},
                             Place{"download.brelo.example", "/penwright/mksd/"}}) {
    SCOPED_TRACE(place.host);
    httplib::Result description = Get(service, place.host, std::string(place.folder) + "mksd_update.xml");
    ASSERT_TRUE(description);
    EXPECT_EQ(description->status, 200);
    httplib::Result database = Get(service, place.host, std::string(place.folder) + "mksd.db");
    ASSERT_TRUE(database);
    ASSERT_EQ(database->status, 200);
    const std::string digest = GetStdStringMd5(database->body);
    EXPECT_NE(description->body.find("<VezezeVoraDb>"), std::string::npos);
    EXPECT_NE(description->body.find("<MD5>" + digest + "</MD5>"), std::string::npos) << description->body;
    EXPECT_NE(description->body.find("<DownUrl>http://" + std::string(place.host) + place.folder + "mksd.db</DownUrl>"),
              std::string::npos)
        << description->body;
    EXPECT_EQ(digest, standin::demo::CardDatabaseMd5());

    std::string file = testenv::MakeTempDir("db") + "/mksd.db";
    testenv::WriteFile(file, database->body);
    EXPECT_EQ(Count(file, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                          "('tb_vezezevora', 'tb_rect', 'tb_rect_rel', 'tb_vezezevora_json')"),
              4);
    EXPECT_EQ(Count(file, "SELECT COUNT(*) FROM tb_vezezevora_json WHERE length(id) = 32 AND json LIKE '{%}'"), 3);
  }
  // Other hosts do not serve it.
  httplib::Result elsewhere = Get(service, "api.brelo.example", "/vestra/mksd/mksd_update.xml");
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->status, 404);
}

// Head images, message pictures and the advisers' photos and codes are all
// named by a number: a PNG for each, different numbers giving different
// pictures, and 404 for any other name and on the update host.
TEST(StandinDownloads, NumberedPicturesArePngsForNumericNamesOnly) {
  struct Family {
    std::string prefix, suffix;
  };
  const Family families[] = {{"/avatar/", ".png"}, {"/message/", ".png"}, {"/adviser/", ".png"},
                             {"/adviser/", "-qr.png"}};
  StandinServiceProcess service;
  ASSERT_TRUE(service.IsRunning()) << service.error();
  for (const Family& family : families) {
    SCOPED_TRACE(family.prefix + "<n>" + family.suffix);
    httplib::Result first = Get(service, "download.brelo.example", family.prefix + "1000086" + family.suffix);
    httplib::Result second = Get(service, "download.brelo.example", family.prefix + "2000001" + family.suffix);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(first->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_NE(first->body, second->body);
    const std::vector<std::string> badNames{"abc" + family.suffix,  "1000086.jpg",          family.suffix,
                                            "1234567890123" + family.suffix, "12x4" + family.suffix, "-5" + family.suffix};
    for (const std::string& bad : badNames) {
      httplib::Result refused = Get(service, "download.brelo.example", family.prefix + bad);
      ASSERT_TRUE(refused);
      EXPECT_EQ(refused->status, 404) << family.prefix + bad;
    }
    httplib::Result wrongHost = Get(service, "update.brelo.example", family.prefix + "1000086" + family.suffix);
    ASSERT_TRUE(wrongHost);
    EXPECT_EQ(wrongHost->status, 404);
  }
}

// Every media address of every paper, found as the correction engine finds
// them (the "http://" addresses up to a quote, backslash, comma or
// apostrophe), is served from the download host: pictures as PNG, the rest
// (".wav" and names without a dot) as WAV. Some papers name a file without
// a dot and the videos lie at the outside video service.
TEST(StandinDownloads, EveryMediaFileAPaperNamesIsServed) {
  StandinServiceProcess service;
  ASSERT_TRUE(service.IsRunning()) << service.error();
  const std::string database = service.dataFolder() + "/standin.db";
  const std::vector<std::string> papers = Texts(database, "SELECT paper_json FROM papers");
  ASSERT_FALSE(papers.empty());
  const std::regex address(R"(http://download\.brelo\.example(/media/[^"\\,']+))");
  const std::string pngSignature("\x89PNG\r\n\x1a\n", 8);
  std::set<std::string> targets;
  int outsideVideos = 0;
  for (const std::string& paper : papers) {
    for (auto it = std::sregex_iterator(paper.begin(), paper.end(), address); it != std::sregex_iterator(); ++it) {
      targets.insert((*it)[1].str());
    }
    if (paper.find("\"file_url\":\"letv://") != std::string::npos) ++outsideVideos;
  }
  EXPECT_GT(outsideVideos, 0);
  int dotless = 0, pictures = 0, recordings = 0;
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    httplib::Result media = Get(service, "download.brelo.example", target);
    ASSERT_TRUE(media);
    ASSERT_EQ(media->status, 200);
    const std::string name = target.substr(target.rfind('/') + 1);
    if (name.ends_with(".png")) {
      ++pictures;
      EXPECT_EQ(media->get_header_value("Content-Type"), "image/png");
      EXPECT_EQ(media->body.substr(0, 8), pngSignature);
    } else {
      ++recordings;
      dotless += name.find('.') == std::string::npos ? 1 : 0;
      EXPECT_EQ(media->get_header_value("Content-Type"), "audio/wav");
      EXPECT_EQ(media->body.substr(0, 4), "RIFF");
      EXPECT_EQ(media->body.substr(8, 4), "WAVE");
    }
  }
  EXPECT_GT(dotless, 0);
  EXPECT_GT(pictures, 0);
  EXPECT_GT(recordings, 0);
}

TEST(StandinDownloads, MediaOfUnknownVersionsOrOddNamesAreNotFound) {
  StandinServiceProcess service;
  ASSERT_TRUE(service.IsRunning()) << service.error();
  const std::string version = Texts(service.dataFolder() + "/standin.db",
                                    "SELECT version_id FROM papers ORDER BY version_id LIMIT 1")
                                  .at(0);
  httplib::Result known = Get(service, "download.brelo.example", "/media/" + version + "/q1.wav");
  ASSERT_TRUE(known);
  ASSERT_EQ(known->status, 200);
  struct Case {
    const char* host;
    std::string target;
  };
  const Case cases[] = {
      {"download.brelo.example", "/media/no-such-version/q1.wav"},
      {"download.brelo.example", "/media/" + version + "/q1.mp4"},
      {"download.brelo.example", "/media/" + version + "/"},
      {"download.brelo.example", "/media/" + version + "/.."},
      {"download.brelo.example", "/media/" + version + "/a%20b.wav"},
      {"download.brelo.example", "/media/" + version},
      {"download.brelo.example", "/media//q1.wav"},
      {"update.brelo.example", "/media/" + version + "/q1.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + c.target);
    httplib::Result result = Get(service, c.host, c.target);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
  }
}

}  // namespace
