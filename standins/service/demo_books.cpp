// The demo world's books: English textbooks of the two services by grade,
// each with a catalogue of units, lessons and sections and a review node,
// the modules and resources of each node (follow-reading, listening-
// speaking, video explanation and online answer), the papers of every
// listening-speaking, video and online-answer resource with their reference
// answers, and the books the demo classes study on their own.
//
// Ids follow one scheme so that the demo homework can name them: unit u of
// book b is catalogue "<b><u>" with resources "v<b>-<u><kind><n>" (kind 0
// follow-reading, 5 listening-speaking, 3 video, 4 online answer) under the
// parent version "v<b>-<u>"; its lessons are "<b><u>-<l>", their sections
// "<b><u>-<l>-<s>", with resources under "v<b>-<u>-<l>" and "v<b>-<u>-<l>-<s>".
//
// What the wizard reaches: the leaves of the catalogue. The first section of
// every unit's first lesson holds one resource of each of the five kinds
// (words and a text to read after, big questions, a video, an online
// answer); the second section has no package yet (no download address) and
// no work; the second lesson lists its modules interleaved, follow-reading,
// online answer, then follow-reading again, as some answers of the service
// do. Grades are the service's grade ids (1103 for grade 3).
#include <array>
#include <map>
#include <string>
#include <vector>

#include <json/json.h>

#include "standins/service/demo_assets.h"
#include "standins/service/demo_data.h"
#include "standins/service/demo_media.h"
#include "standins/service/demo_tools.h"

namespace standin::demo {
namespace {

constexpr char kAssetHost[] = "http://download.brelo.example";
constexpr std::int64_t kEnglishSubjectId = 3;
constexpr std::int64_t kGivenAt = 1694131200;  // 2023-09-08

constexpr std::int64_t kFollowRead = 10;
constexpr std::int64_t kListenSpeak = 15;
constexpr std::int64_t kVideo = 123;
constexpr std::int64_t kOnlineAnswer = 124;

struct DemoBook {
  std::int64_t packageId;
  std::int64_t serviceId;
  const char* name;
  std::int64_t gradeId;
  const char* unitWord;
  std::array<const char*, 4> unitTitles;
  // Its videos answer the version id "0" and name the real one as parent.
  bool sharedVideoVersions;
};

const std::vector<DemoBook>& Books() {
  static const std::vector<DemoBook> books{
      {3056, 11, "三年级英语上册（同步练）", 1103, "Unit", {"Hello!", "My family", "Colours", "At the zoo"}, true},
      {3057, 11, "三年级英语下册（外研版）", 1103, "Module", {"Greetings", "Colours", "Toys", "Animals"}, false},
      {3058, 11, "四年级英语上册（同步练）", 1104, "Unit", {"My classroom", "My schoolbag", "My friends", "My home"},
       false},
      {3059, 11, "五年级英语上册（同步练）", 1105, "Unit",
       {"What's he like?", "My week", "What would you like?", "What can you do?"}, false},
      {3060, 11, "六年级英语上册（同步练）", 1106, "Unit",
       {"How can I get there?", "Ways to go to school", "My weekend plan", "I have a pen pal"}, false},
      {3061, 11, "三年级英语绘本阅读", 1103, "Book",
       {"The Little Red Hen", "Goldilocks", "The Hungry Caterpillar", "Brown Bear"}, true},
      {3062, 11, "三年级英语自然拼读", 1103, "Lesson", {"Aa Bb Cc", "Dd Ee Ff", "Gg Hh Ii", "Jj Kk Ll"}, false},
      {3063, 11, "三年级英语口语天天练", 1103, "Week", {"Hello!", "My family", "Colours", "At the zoo"}, false},
      {3070, 12, "七年级英语上册（听说训练）", 1107, "Unit",
       {"My name's Gina.", "This is my sister.", "Is this your pencil?", "Where's my schoolbag?"}, false},
      {3071, 12, "七年级英语下册（听说训练）", 1107, "Unit",
       {"Can you play the guitar?", "How do you get to school?", "Don't eat in class.", "Why do you like pandas?"},
       false},
      {3072, 12, "八年级英语上册（听说训练）", 1108, "Unit",
       {"Where did you go on vacation?", "How often do you exercise?", "I'm more outgoing than my sister.",
        "What's the best movie theater?"},
       false},
      {3073, 12, "中考英语听说模拟", 1109, "Test", {"模拟一", "模拟二", "模拟三", "模拟四"}, false},
  };
  return books;
}

// Which classes study which books on their own.
struct ClassBook {
  std::int64_t classId;
  std::int64_t packageId;
};
constexpr ClassBook kClassBooks[] = {{52011, 3056}, {52011, 3061}, {52012, 3056},
                                     {52013, 3058}, {52013, 3057}, {52014, 3070}};

bool IsPrimary(const DemoBook& book) { return book.gradeId <= 1106; }

std::array<const char*, 3> LessonNames(const DemoBook& book) {
  if (IsPrimary(book)) return {"Part A Let's talk", "Part B Let's learn", "Let's check"};
  return {"Section A", "Section B", "Self Check"};
}

std::array<const char*, 2> SectionNames(const DemoBook& book) {
  if (IsPrimary(book)) return {"对话 1", "对话 2"};
  return {"1a-1c", "2a-2d"};
}

// ---- Papers ------------------------------------------------------------------

Json::Value Question(int sid, int qtype, bool objective, double score, const std::string& content,
                     const std::vector<std::string>& answers) {
  Json::Value question(Json::objectValue);
  question["sid"] = sid;
  question["showId"] = std::to_string(sid);
  question["qtype"] = qtype;
  question["isObjective"] = objective ? 1 : 0;
  question["score"] = score;
  question["content"] = content;
  Json::Value answerList(Json::arrayValue);
  for (const std::string& answer : answers) answerList.append(answer);
  question["answer"] = answerList;
  return question;
}

Json::Value Questions(std::int64_t moduleId, const std::string& versionId, const std::string& title) {
  Json::Value questions(Json::arrayValue);
  if (moduleId == kListenSpeak) {
    Json::Value reading = Question(1, 11, false, 8, "模仿朗读：" + title, {title});
    reading["file_url"] = MediaUrl(versionId, "read.wav");
    questions.append(reading);
    Json::Value dialogue = Question(2, 12, false, 6, "情景问答：What's your name?", {"My name's Amy.", "I'm Amy."});
    dialogue["file_url"] = MediaUrl(versionId, "ask.wav");
    questions.append(dialogue);
    questions.append(Question(3, 13, false, 6, "话题简述：介绍你的家人。", {"This is my family."}));
    return questions;
  }
  const char* choices[] = {"A", "C", "B"};
  for (int sid = 1; sid <= 3; ++sid) {
    Json::Value choice = Question(sid, 1, true, 2, "听录音，选择正确的图片。第" + std::to_string(sid) + "题",
                                  {choices[sid - 1]});
    choice["file_url"] = MediaUrl(versionId, "q" + std::to_string(sid) + ".wav");
    questions.append(choice);
  }
  if (moduleId == kOnlineAnswer) {
    // Its recording is named without a dot, as some papers name their files.
    Json::Value dialogue = Question(4, 2, true, 2, "听录音补全对话：___ go to the zoo!", {"Let's"});
    dialogue["file_url"] = MediaUrl(versionId, "dialogue");
    questions.append(dialogue);
    questions.append(Question(5, 5, false, 4, "用英语写一句话介绍自己。", {"I'm a student."}));
  }
  return questions;
}

std::string PaperText(std::int64_t moduleId, const std::string& versionId, const std::string& resourceName,
                      const std::string& resourceType) {
  Json::Value paper(Json::objectValue);
  paper["versionId"] = versionId;
  paper["resourceName"] = resourceName;
  paper["resourceType"] = resourceType;
  paper["moduleId"] = Json::Int64(moduleId);
  Json::Value questions = Questions(moduleId, versionId, resourceName);
  double total = 0;
  for (const Json::Value& question : questions) total += question["score"].asDouble();
  paper["totalScore"] = total;
  paper["questions"] = questions;
  if (moduleId == kVideo) {
    Json::Value video(Json::objectValue);
    video["title"] = resourceName;
    video["file_url"] = OutsideVideoUrl(versionId);
    video["cover"] = MediaUrl(versionId, "cover.png");
    paper["videos"].append(video);
  }
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, paper);
}

// ---- Catalogue rows ----------------------------------------------------------------

struct DemoResource {
  std::string versionId;
  std::string parentVersionId;
  std::string name;
  const char* type;
};

struct DemoModule {
  std::int64_t moduleId;
  std::vector<DemoResource> resources;  // may be empty: a module announced, nothing in it yet
};

// A follow-reading resource is a word list when its name says so, else a text.
const char* ResourceType(std::int64_t moduleId, const std::string& name) {
  switch (moduleId) {
    case kFollowRead:
      return name.find("单词") != std::string::npos ? kWordsResourceType : kParagraphsResourceType;
    case kListenSpeak:
      return kListenSpeakResourceType;
    case kVideo:
      return kVideoResourceType;
    default:
      return kOnlineAnswerResourceType;
  }
}

// Appends a resource to the module the chapter lists last when it is of the
// resource's kind, else to a new module after the others (so a kind may
// come twice, interleaved with another).
void AddResource(std::vector<DemoModule>& modules, std::int64_t moduleId, std::string versionId,
                 std::string parentVersionId, std::string name) {
  if (modules.empty() || modules.back().moduleId != moduleId) modules.push_back(DemoModule{moduleId, {}});
  const char* type = ResourceType(moduleId, name);
  modules.back().resources.push_back(
      DemoResource{std::move(versionId), std::move(parentVersionId), std::move(name), type});
}

const char* ModuleName(std::int64_t moduleId) {
  switch (moduleId) {
    case kFollowRead:
      return "课文跟读";
    case kListenSpeak:
      return "听说训练";
    case kVideo:
      return "视频讲解";
    default:
      return "在线答题";
  }
}

class BookSeeder {
 public:
  explicit BookSeeder(StandinStore& store) : store_(store) {}

  bool Seed(const DemoBook& book) {
    if (!store_.Execute("INSERT INTO books VALUES (?,?,?,?,?,?,?)",
                        {book.packageId, book.serviceId, std::string(book.name),
                         BookCoverUrl(book.packageId),
                         kEnglishSubjectId, book.gradeId, bookOrder_++})) {
      return false;
    }
    const std::string b = std::to_string(book.packageId);
    for (int u = 1; u <= static_cast<int>(book.unitTitles.size()); ++u) {
      if (!SeedUnit(book, b, u)) return false;
    }
    // A review node at the top with work of its own and no children.
    const std::string review = b + "R";
    const std::string parent = "v" + b + "-R";
    std::vector<DemoModule> modules;
    AddResource(modules, kFollowRead, parent + "01", parent, "期末复习 课文跟读");
    AddResource(modules, kOnlineAnswer, parent + "41", parent, "期末复习 综合测试");
    return Node(book, review, "", "期末复习", 100) && Modules(review, modules);
  }

 private:
  bool SeedUnit(const DemoBook& book, const std::string& b, int u) {
    const std::string unit = b + std::to_string(u);
    const std::string title = std::string(book.unitWord) + " " + std::to_string(u) + " " + book.unitTitles[u - 1];
    const std::string parent = "v" + b + "-" + std::to_string(u);
    std::vector<DemoModule> unitModules;
    AddResource(unitModules, kFollowRead, parent + "01", parent, title + " 课文跟读");
    AddResource(unitModules, kFollowRead, parent + "02", parent, title + " 单词跟读");
    AddResource(unitModules, kListenSpeak, parent + "51", parent, title + " 听说训练");
    if (book.sharedVideoVersions) {
      AddResource(unitModules, kVideo, "0", parent + "31", title + " 英文动画");
    } else {
      AddResource(unitModules, kVideo, parent + "31", parent, title + " 英文动画");
    }
    AddResource(unitModules, kOnlineAnswer, parent + "41", parent, title + " 在线答题");
    if (!Node(book, unit, "", title, u) || !Modules(unit, unitModules)) return false;
    std::array<const char*, 3> lessons = LessonNames(book);
    for (int l = 1; l <= static_cast<int>(lessons.size()); ++l) {
      const std::string lesson = unit + "-" + std::to_string(l);
      const std::string lessonParent = parent + "-" + std::to_string(l);
      const std::string name = lessons[l - 1];
      std::vector<DemoModule> modules;
      if (l == 1) AddResource(modules, kFollowRead, lessonParent + "01", lessonParent, name + " 对话跟读");
      if (l == 2) {
        AddResource(modules, kFollowRead, lessonParent + "01", lessonParent, name + " 单词跟读");
        AddResource(modules, kOnlineAnswer, lessonParent + "41", lessonParent, name + " 小练习");
        AddResource(modules, kFollowRead, lessonParent + "02", lessonParent, name + " 课文跟读");
      }
      if (l == 3) {
        // The check's speaking module is announced with nothing in it yet.
        modules.push_back(DemoModule{kListenSpeak, {}});
        AddResource(modules, kOnlineAnswer, lessonParent + "41", lessonParent, name + " 单元自测");
      }
      if (!Node(book, lesson, unit, name, l) || !Modules(lesson, modules)) return false;
      if (l != 1) continue;
      std::array<const char*, 2> sections = SectionNames(book);
      const std::string first = lesson + "-1";
      const std::string firstParent = lessonParent + "-1";
      const std::string title = sections[0];
      std::vector<DemoModule> everyKind;
      AddResource(everyKind, kFollowRead, firstParent + "01", firstParent, title + " 课文跟读");
      AddResource(everyKind, kFollowRead, firstParent + "02", firstParent, title + " 单词跟读");
      AddResource(everyKind, kListenSpeak, firstParent + "51", firstParent, title + " 听说训练");
      AddResource(everyKind, kVideo, firstParent + "31", firstParent, title + " 视频讲解");
      AddResource(everyKind, kOnlineAnswer, firstParent + "41", firstParent, title + " 在线答题");
      if (!Node(book, first, lesson, title, 1) || !Modules(first, everyKind)) return false;
      if (!Node(book, lesson + "-2", lesson, sections[1], 2, /*packaged=*/false)) return false;
    }
    return true;
  }

  bool Node(const DemoBook& book, const std::string& id, const std::string& parent, const std::string& name,
            std::int64_t order, bool packaged = true) {
    std::string url =
        packaged ? std::string(kAssetHost) + "/package/" + std::to_string(book.packageId) + "/" + id + ".zip" : "";
    return store_.Execute("INSERT INTO book_catalogue VALUES (?,?,?,?,?,?)",
                          {id, book.packageId, parent, name, url, order});
  }

  bool Modules(const std::string& chapter, const std::vector<DemoModule>& modules) {
    std::int64_t moduleOrder = 0;
    std::map<std::int64_t, int> seen;  // a kind listed again gets an id of its own
    for (const DemoModule& module : modules) {
      std::string packageCatalogueId = "pc-" + chapter + "-" + std::to_string(module.moduleId);
      if (int again = seen[module.moduleId]++; again > 0) packageCatalogueId += "-" + std::to_string(again + 1);
      if (!store_.Execute("INSERT INTO chapter_modules VALUES (?,?,?,?,?)",
                          {packageCatalogueId, chapter, module.moduleId, std::string(ModuleName(module.moduleId)),
                           moduleOrder++})) {
        return false;
      }
      std::int64_t resourceOrder = 0;
      for (const DemoResource& resource : module.resources) {
        const std::string type = resource.type;
        if (!store_.Execute("INSERT INTO chapter_resources (package_catalogue_id, parent_version_id, version_id,"
                            " resource_name, resource_type, sort_order) VALUES (?,?,?,?,?,?)",
                            {packageCatalogueId, resource.parentVersionId, resource.versionId, resource.name, type,
                             resourceOrder++})) {
          return false;
        }
        if (module.moduleId == kFollowRead) continue;
        // A shared version's paper lies under the version it shares.
        std::string paperVersion = resource.versionId == "0" ? resource.parentVersionId : resource.versionId;
        if (!store_.Execute("INSERT INTO papers VALUES (?,?)",
                            {paperVersion, PaperText(module.moduleId, paperVersion, resource.name, type)})) {
          return false;
        }
      }
    }
    return true;
  }

  StandinStore& store_;
  std::int64_t bookOrder_ = 0;
};

}  // namespace

bool SeedBooks(StandinStore& store) {
  BookSeeder seeder(store);
  for (const DemoBook& book : Books()) {
    if (!seeder.Seed(book)) return false;
  }
  for (const ClassBook& given : kClassBooks) {
    if (!store.Execute("INSERT INTO class_books VALUES (?,?,?)", {given.classId, given.packageId, kGivenAt})) {
      return false;
    }
  }
  return true;
}

}  // namespace standin::demo
