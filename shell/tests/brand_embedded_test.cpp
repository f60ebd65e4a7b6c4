// The brand record this build ships, linked in as the program links it:
// Load finds it, and it holds every key with the type the reader expects.
#include "shell/project_module_controller.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <regex>

#include "platform/win/resource.h"
#include "shell/brand/deployment.h"
#include "testing/test_env.h"
#include "testing/tree_paths.h"

namespace {

TEST(ShippedBrand, IsLinkedInAndPreferredToAFileBesideTheProgram) {
  // The record is linked in as JSON resource 206, while the file beside the program names another
  // project, so every name below coming out as Brelo shows that the resource wins.
  ASSERT_TRUE(win::FindResource("JSON", 206));
  const std::string folder = testenv::MakeTempDir("module") + "/";
  testenv::WriteFile(folder + "ProjectController.json", R"({"projectname": "FromFile"})");

  CProjectModuleController c;
  ASSERT_TRUE(c.Load(folder));
  EXPECT_EQ(c.projectname, "Brelo");
  EXPECT_EQ(c.mainWindowClass, "ZMainFrameBrelo");
  EXPECT_EQ(c.instanceMark, "DEFAULTMARK_VESTRA_Brelo");
  // The data path is derived from that same project name.
  EXPECT_TRUE(c.GetDataPath().ends_with("/Brelo/Data"));

  // Another program's id finds no record here and falls back to the file.
  CProjectModuleController updater;
  ASSERT_TRUE(updater.Load(folder, CProjectModuleController::kUpdaterResourceId));
  EXPECT_EQ(updater.projectname, "FromFile");
}

TEST(ShippedBrand, HoldsTheServiceIdentityOfThisBuild) {
  CProjectModuleController c;
  // Load with no arguments finds the linked record as well.
  ASSERT_TRUE(c.Load());
  EXPECT_EQ(c.producttype, 1);
  EXPECT_EQ(c.brandid, 556353970);
  EXPECT_EQ(c.hprop, 100115);
  EXPECT_EQ(c.clientid, "100115");
  // Only the form of the secret is checked: exactly 32 lowercase hex digits.
  EXPECT_TRUE(std::regex_match(c.clientsecret, std::regex("[0-9a-f]{32}"))) << c.clientsecret;
  EXPECT_EQ(c.regdisplayversion, "1.3.55");
  EXPECT_EQ(c.regpublisher, "");
  EXPECT_EQ(c.brandcopyrightowner, "");
  EXPECT_FALSE(c.brandname.empty());
  EXPECT_FALSE(c.aboutdesc.empty());
  EXPECT_EQ(c.workApiHost, brand::kSecondApiHost);
  // Each of these seven addresses must contain .example.
  for (const std::string& address : {c.userApiHost, c.workApiHost, c.cardDbUpdateUrl, c.updatefilelisturl,
                                     c.updatedescurl, c.commonproblemurl, c.messageHost}) {
    EXPECT_NE(address.find(".example"), std::string::npos) << address;
  }
}

TEST(ShippedBrand, FileIsMarkedUtf8WithEveryKeyOfItsType) {
  const std::string bytes = testenv::ReadFile(testenv::SourcePath(BRAND_RECORD_FILE));
  // The file must begin with the UTF-8 byte order mark; the parse starts three bytes in, past the
  // mark.
  ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
  Json::Value root;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  ASSERT_TRUE(reader->parse(bytes.data() + 3, bytes.data() + bytes.size(), &root, &errors)) << errors;
  // Number keys must be JSON integers and text keys JSON strings, since the reader takes a value
  // of any other type as missing.
  for (const char* key : {"brandid", "hprop", "producttype"}) {
    EXPECT_TRUE(root.isMember(key) && root[key].isInt()) << key;
  }
  // An empty string passes here, as regpublisher and brandcopyrightowner hold above; only the key
  // and its type are required.
  for (const char* key : {"clientid", "clientsecret", "projectname", "brandname", "brandcopyrightowner",
                          "updatedescurl", "updatefilelisturl", "commonproblemurl", "regdisplayversion",
                          "regpublisher", "aboutdesc"}) {
    EXPECT_TRUE(root.isMember(key) && root[key].isString()) << key;
  }
}

}  // namespace
