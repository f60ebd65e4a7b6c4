// The unpacked homework package of one submission: its Res folder holds
// "main.json" (the task head) and the student's answer file it names, and
// the loaders here read them into the content records of each work type.
// Names taken from the package must stay inside the Res folder; a name that
// leaves it, JSON that does not parse or a value of the wrong kind fails the
// load, and a failed load leaves its target as it was. An empty image or
// recording name stays an empty path. Every loader returns 1 on success and
// 0 otherwise.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "records/follow_read_content.h"
#include "records/work_content.h"

// One scanned card image with the card's corner points.
struct CardImageItem {
  std::vector<std::pair<float, float>> vtPoint;
  std::string strImagePath;  // absolute: under the Res folder
};

// A unit-test package as the answer-card correction reads it.
struct UnitTestPackage {
  std::vector<CardImageItem> vtCardImage;  // in answer-file order
  WorkContentHead head;
  std::string strMediaDir;             // Res folder + "/media"
  std::string strMainJsonFile;         // Res folder + "/main.json"
  std::string strUserAnswersJsonFile;  // Res folder + "/" + the answer file name
};

// Reads "main.json" at path into head; 1 when it parsed, its values have
// their kinds and it names an answer file inside the package.
int ParseMainJson(const std::string& path, WorkContentHead& head);

// The answer-file parsers: 1 when the file parsed and its root is an array
// whose elements have the kinds their work type wants.
int ParseUnitTestAnswers(const std::string& path, UnitTestPackage& package);
int ParseListenSpeakAnswers(const std::string& path,
                            ContentItemScore<AnswerContentItem<AnswerTextItem>>& scores);
int ParseOnlineAnswers(const std::string& path,
                       ContentItemScore<AnswerContentItem<OnlineAnswerTextItem>>& scores);
int ParseVideoLearnRecords(const std::string& path, ContentItemScore<VideoWorkAnswerItem>& scores);
// Recording paths become resDir + "/" + "audioUrl".
int ParseFollowReadAnswers(const std::string& resDir, const std::string& path,
                           FollowReadContent& content);

// Follow-read work: outResDir gets resDir back.
int LoadFollowReadPackage(const std::string& resDir, std::string& outResDir,
                          FollowReadContent& content);
// Unit tests: the package must also hold a "media" folder.
int LoadUnitTestPackage(const std::string& resDir, UnitTestPackage& package);

// Unpacks workFolder/Res.zip into a fresh folder inside workFolder and makes
// its one top folder workFolder/Res once complete, setting an old Res aside.
// False when the archive did not unpack whole or has no single top folder;
// nothing is then written outside workFolder and an old Res stays.
bool UnpackWorkPackage(const std::string& workFolder);
