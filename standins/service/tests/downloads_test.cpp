// The stand-in's update and download hosts: the description names the
// database's digest and address on the host that was asked, the database
// holds the answer-card library's four tables and its demo templates, the
// pictures named by a number (head images, message pictures, advisers) are
// PNGs for numeric names only, and none of it is served on the other hosts.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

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

}  // namespace
