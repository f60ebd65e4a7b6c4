// The demo items of the section choosers. Word lists and texts are picked
// from small banks by the version id, so neighbouring units list different
// words; big questions come from the resource's own paper, so the chooser
// and the paper agree on what there is to choose.
#include "standins/service/demo_tools.h"

#include <array>
#include <cstdint>
#include <vector>

namespace standin::demo {
namespace {

// A word and its Chinese meaning, as listed in a words chooser.
struct Word {
  const char* word;
  const char* meaning;
};

using WordList = std::vector<Word>;

// Eight lists, in step with WordThemes; Pick's result indexes this bank through at().
const std::vector<WordList>& WordBank() {
  static const std::vector<WordList> bank{
      {{"hello", "你好"}, {"hi", "嗨"}, {"goodbye", "再见"}, {"morning", "早晨；上午"}, {"afternoon", "下午"},
       {"name", "名字"}, {"friend", "朋友"}, {"teacher", "老师"}, {"student", "学生"}, {"nice", "令人愉快的"},
       {"meet", "遇见；认识"}, {"class", "班级"}},
      {{"father", "父亲；爸爸"}, {"mother", "母亲；妈妈"}, {"brother", "兄；弟"}, {"sister", "姐；妹"},
       {"grandfather", "祖父；外祖父"}, {"grandmother", "祖母；外祖母"}, {"family", "家；家庭"}, {"baby", "婴儿"},
       {"uncle", "叔叔；舅舅"}, {"aunt", "阿姨；姑姑"}, {"cousin", "堂（表）兄弟姐妹"}},
      {{"red", "红色的"}, {"blue", "蓝色的"}, {"yellow", "黄色的"}, {"green", "绿色的"}, {"black", "黑色的"},
       {"white", "白色的"}, {"orange", "橙色的"}, {"purple", "紫色的"}, {"pink", "粉红色的"}, {"brown", "棕色的"},
       {"colour", "颜色"}},
      {{"panda", "熊猫"}, {"tiger", "老虎"}, {"elephant", "大象"}, {"monkey", "猴子"}, {"rabbit", "兔子"},
       {"bird", "鸟"}, {"duck", "鸭子"}, {"giraffe", "长颈鹿"}, {"lion", "狮子"}, {"zoo", "动物园"},
       {"animal", "动物"}, {"kangaroo", "袋鼠"}},
      {{"classroom", "教室"}, {"window", "窗户"}, {"door", "门"}, {"picture", "图画；照片"}, {"board", "写字板"},
       {"light", "电灯"}, {"desk", "书桌"}, {"chair", "椅子"}, {"computer", "计算机"}, {"floor", "地板"},
       {"clean", "打扫；干净的"}},
      {{"schoolbag", "书包"}, {"pencil", "铅笔"}, {"pen", "钢笔"}, {"ruler", "尺子"}, {"eraser", "橡皮"},
       {"book", "书"}, {"notebook", "笔记本"}, {"crayon", "蜡笔"}, {"storybook", "故事书"},
       {"pencil box", "铅笔盒"}, {"sharpener", "卷笔刀"}, {"candy", "糖果"}},
      {{"Monday", "星期一"}, {"Tuesday", "星期二"}, {"Wednesday", "星期三"}, {"Thursday", "星期四"},
       {"Friday", "星期五"}, {"Saturday", "星期六"}, {"Sunday", "星期日"}, {"weekend", "周末"}, {"week", "星期；周"},
       {"often", "常常"}, {"homework", "家庭作业"}},
      {{"bus", "公共汽车"}, {"bike", "自行车"}, {"train", "火车"}, {"subway", "地铁"}, {"plane", "飞机"},
       {"ship", "轮船"}, {"taxi", "出租车"}, {"on foot", "步行"}, {"traffic lights", "交通信号灯"}, {"stop", "停下"},
       {"slow down", "慢下来"}, {"museum", "博物馆"}, {"hospital", "医院"}},
  };
  return bank;
}

using Text = std::vector<const char*>;

// Five texts, one for each TextThemes entry; every paragraph becomes a separate chooser item.
const std::vector<Text>& TextBank() {
  static const std::vector<Text> bank{
      {"Hello! I'm Sarah. What's your name?", "Hi! My name's Mike. Nice to meet you.",
       "Nice to meet you, too. This is my friend Chen Jie.", "Good morning, Chen Jie. How are you?",
       "I'm fine, thank you. Let's go to school together!", "OK. Let's go!"},
      {"Who's that man? He's my father.", "Who's that woman? She's my mother.",
       "Is she your sister? Yes, she is. Her name is Amy.", "Is he your brother? No, he isn't. He's my friend.",
       "This is my family: my father, my mother, my sister and me.", "We love each other very much."},
      {"Look! What colour is the bird? It's blue.", "I see green trees and a red flower.",
       "Colour it yellow, please. OK!", "My schoolbag is black and white.",
       "What colour do you like? I like purple.", "The rainbow has seven colours. How beautiful!"},
      {"Welcome to the zoo! Look at the elephant.", "It has a long nose and big ears.",
       "Look at the giraffe. It's so tall!", "The monkey has a long tail. It's funny.",
       "The panda is black and white. It's lovely.", "I like animals. Do you like animals?",
       "Yes, I do. Let's come again on Sunday."},
      {"Let's go to the library. How can we get there?", "Go straight and turn left at the bookstore.",
       "Is it far from here? No, it's near the post office.", "How do you go to school? I usually go on foot.",
       "Sometimes I go by bus. My father goes to work by subway.", "Stop at a red light and go at a green light.",
       "What are you going to do this weekend?", "I'm going to visit my grandparents and read a new storybook."},
  };
  return bank;
}

using Themes = std::vector<std::vector<const char*>>;

// What the word bank's entries are about, in its order.
const Themes& WordThemes() {
  // Row i holds the keywords for WordBank()[i]. Pick only returns indexes below this list's size,
  // so a bank list without a row here would never be picked.
  static const Themes themes{{"hello", "greeting", "name"},
                             {"family", "sister", "father", "mother"},
                             {"colour", "color"},
                             {"zoo", "animal", "panda", "hen", "caterpillar", "bear", "goldilocks"},
                             {"classroom", "home"},
                             {"schoolbag", "pencil", "toy", "pen pal"},
                             {"week", "often", "exercise"},
                             {"get there", "go to school", "get to school", "vacation", "ways"}};
  return themes;
}

// What the text bank's entries are about, in its order.
const Themes& TextThemes() {
  // Row i holds the keywords for TextBank()[i]; both lists must keep the same length and order.
  static const Themes themes{{"hello", "greeting", "name", "friend"},
                             {"family", "sister"},
                             {"colour", "color"},
                             {"zoo", "animal", "panda", "hen", "caterpillar", "bear"},
                             {"get there", "go to school", "get to school", "weekend", "ways", "vacation"}};
  return themes;
}

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Only ASCII capitals change; every other byte, including those of Chinese characters, passes
    // through unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The bank entry whose theme the resource's name mentions, so a unit about
// colours lists colours; otherwise one the version id picks, the same in
// every run.
std::size_t Pick(const std::string& versionId, std::string_view resourceName, const Themes& themes) {
  const std::string name = Lowercase(resourceName);
  for (std::size_t i = 0; i < themes.size(); ++i) {
    for (const char* keyword : themes[i]) {
      // Keywords are matched as substrings of the lowercased name, theme by theme in bank order,
      // so the earliest match wins. "Unit 2 Colours 课文动画" contains "colour" and gives entry 2; a
      // name mentioning both "hello" and "family" gives 0.
      if (name.find(keyword) != std::string::npos) return i;
    }
  }
  // When no keyword matches, the id's bytes are hashed (xor then multiply per byte, with 32-bit
  // wrap-around) and taken modulo the number of themes, so the same id always picks the same
  // entry.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : versionId) hash = (hash ^ c) * 16777619u;
  return hash % themes.size();
}

// Chinese numerals for the first ten big questions; after that ToolsExaminationItems uses Arabic
// numbers.
constexpr std::array<const char*, 10> kNumerals{"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

// Maps qtype to a question kind; any other value, including 0 for a missing qtype, gets the
// generic name.
const char* QuestionKindName(int qtype) {
  switch (qtype) {
    case 1:
      return "听后选择";
    case 11:
      return "模仿朗读";
    case 12:
      return "情景问答";
    case 13:
      return "话题简述";
    default:
      return "听说练习";
  }
}

}  // namespace

std::optional<ToolsKind> ToolsKindOf(std::string_view resourceType, std::int64_t moduleId,
                                     std::string_view resourceName) {
  // The resource type is checked first. Only when it names none of the three kinds does the module
  // id decide: module 10 lists words if the name contains "单词" and paragraphs otherwise, module 15
  // lists examination items, and any other module has no chooser.
  if (resourceType == kWordsResourceType) return ToolsKind::kWords;
  if (resourceType == kParagraphsResourceType) return ToolsKind::kParagraphs;
  if (resourceType == kListenSpeakResourceType) return ToolsKind::kExamination;
  if (moduleId == 10) {
    return resourceName.find("单词") != std::string_view::npos ? ToolsKind::kWords : ToolsKind::kParagraphs;
  }
  if (moduleId == 15) return ToolsKind::kExamination;
  return std::nullopt;
}

Json::Value ToolsWordItems(const std::string& versionId, std::string_view resourceName) {
  Json::Value items(Json::arrayValue);
  // Pick with WordThemes returns an index below 8, which is within the bank's size.
  const WordList& words = WordBank().at(Pick(versionId, resourceName, WordThemes()));
  int n = 0;
  for (const Word& word : words) {
    Json::Value item(Json::objectValue);
    // Ids count from 1 in bank order: version "v1" gives "v1-w1", then "v1-w2", and so on.
    item["id"] = versionId + "-w" + std::to_string(++n);
    item["word"] = word.word;
    item["meaning"] = word.meaning;
    items.append(item);
  }
  return items;
}

Json::Value ToolsParagraphItems(const std::string& versionId, std::string_view resourceName) {
  Json::Value items(Json::arrayValue);
  const Text& text = TextBank().at(Pick(versionId, resourceName, TextThemes()));
  int n = 0;
  for (const char* paragraph : text) {
    Json::Value item(Json::objectValue);
    item["id"] = versionId + "-p" + std::to_string(++n);
    // Paragraphs are numbered from 1 in their titles; for example, the second is "第2段".
    item["title"] = "第" + std::to_string(n) + "段";
    item["text"] = paragraph;
    items.append(item);
  }
  return items;
}

Json::Value ToolsExaminationItems(const std::string& versionId, const Json::Value& paper) {
  Json::Value items(Json::arrayValue);
  // A paper without a questions array yields an empty list rather than an error.
  if (!paper.isObject() || !paper["questions"].isArray()) return items;
  std::size_t n = 0;
  for (const Json::Value& question : paper["questions"]) {
    // Questions without an integral sid are skipped and do not advance n, so the numbering stays
    // contiguous over the questions that are listed.
    if (!question.isObject() || !question["sid"].isIntegral()) continue;
    const int qtype = question["qtype"].isIntegral() ? question["qtype"].asInt() : 0;
    Json::Value item(Json::objectValue);
    // The id reuses the paper's sid, so a chooser item and its question share a number; sid 7
    // gives "<versionId>-q7".
    item["id"] = versionId + "-q" + std::to_string(question["sid"].asInt());
    // n counts from 0: the first listed question is "第一大题" and the eleventh is "第11大题".
    const std::string numeral = n < kNumerals.size() ? kNumerals[n] : std::to_string(n + 1);
    item["title"] = "第" + numeral + "大题 " + QuestionKindName(qtype);
    // Content or score that is missing or of the wrong type becomes an empty string or 0.
    item["content"] = question["content"].isString() ? question["content"].asString() : "";
    item["score"] = question["score"].isNumeric() ? question["score"].asDouble() : 0.0;
    items.append(item);
    ++n;
  }
  return items;
}

}  // namespace standin::demo
