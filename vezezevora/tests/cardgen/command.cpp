// Command-line parsing and the two modes (one card, one named set). Numbers
// are read with std::from_chars, so the locale never changes their meaning.
#include "vezezevora/tests/cardgen/command.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <ostream>

#include "vezezevora/tests/cardgen/card_files.h"
#include "vezezevora/tests/cardgen/card_sets.h"

namespace cardgen {
namespace {

// Printed in full after every parse error and for --help.
const char kUsage[] =
    "usage: cardgen [card options] --out FILE.png|.jpg|.bmp\n"
    "       cardgen --set NAME --dir FOLDER [--seed N] [--dpi N]\n"
    "       cardgen --list-sets\n"
    "card:  --version 1|2|2.1|3|5  --family A|B|C  --dpi 50..600  --seed N\n"
    "       --format png|jpeg|bmp  --jpeg-quality 1..100  --no-handwriting\n"
    "       --code DIGITS ('-' for a blank column)  --answers 1:A,2:BC,3:\n"
    "       --seven-of-five 1:C,2:G\n"
    "scan:  --rotate 0|90|180|270  --skew DEG  --perspective 0..0.03  --scale 0.7..1.05\n"
    "       --blur SIGMA  --noise SIGMA  --lighting 0..0.6  --streaks N  --dither\n"
    "       --light-pencil SHARE  --ticks SHARE  --erasures N\n"
    "       --random-degradations mild|strong  (drawn from the seed; explicit options win)\n";

// The whole text must be used: "12x", "" and " 12" all fail, from_chars accepts no leading "+",
// and an unsigned target rejects "-1".
template <typename T>
bool ParseNumber(const std::string& text, T* out) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, *out);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// Always returns false, so a parse can be chained with || to set the message and fail in one
// expression.
bool CommandFail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

using Setter = std::function<bool(CardRequest&, const std::string&)>;

// T is deduced from the member, so each option is parsed as the type of the field it writes, for
// example whole numbers for rotate and streaks.
template <typename T>
Setter Field(T Degradation::*member) {
  return [member](CardRequest& request, const std::string& value) { return ParseNumber(value, &(request.degrade.*member)); };
}

// Options that change the scan, applied after any drawn degradations.
const std::map<std::string, Setter>& DegradationOptions() {
  // Built once on first use. --dither is absent because it takes no value.
  static const std::map<std::string, Setter> options = {
      {"--rotate", Field(&Degradation::rotate)},
      {"--skew", Field(&Degradation::skewDegrees)},
      {"--perspective", Field(&Degradation::perspective)},
      {"--scale", Field(&Degradation::scale)},
      {"--blur", Field(&Degradation::blurSigma)},
      {"--noise", Field(&Degradation::noiseSigma)},
      {"--lighting", Field(&Degradation::lighting)},
      {"--streaks", Field(&Degradation::streaks)},
      {"--light-pencil", Field(&Degradation::lightPencil)},
      {"--ticks", Field(&Degradation::ticks)},
      {"--erasures", Field(&Degradation::erasures)},
  };
  return options;
}

// Version and family are stored unchecked here; only card mode runs ValidateRequest on them later.
// An unknown option name fails with its name in the message.
bool SetCardOption(CommandRequest& command, const std::string& name, const std::string& value, std::string* error) {
  CardRequest& card = command.card;
  if (name == "--version") card.version = value;
  else if (name == "--family") card.family = value;
  else if (name == "--dpi") return ParseNumber(value, &card.dpi) || CommandFail(error, "--dpi: a whole number is expected");
  else if (name == "--seed") return ParseNumber(value, &card.seed) || CommandFail(error, "--seed: an unsigned number is expected");
  else if (name == "--jpeg-quality")
    return ParseNumber(value, &card.jpegQuality) || CommandFail(error, "--jpeg-quality: a whole number is expected");
  else if (name == "--format") {
    const std::optional<ImageFormat> format = FormatByName(value);
    if (!format) return CommandFail(error, "--format: png, jpeg or bmp");
    card.format = *format;
  } else if (name == "--code") {
    card.answerCode = value;
  } else if (name == "--answers" || name == "--seven-of-five") {
    // An empty value gives an empty map, which is stored as a present but empty answer list.
    std::optional<std::map<int, std::vector<int>>> answers = ParseAnswerList(value, error);
    if (!answers) return false;
    (name == "--answers" ? card.answers : card.sevenOfFiveAnswers) = std::move(answers);
  } else if (name == "--out") {
    command.outPath = value;
  } else if (name == "--set") {
    command.setName = value;
    command.mode = CommandRequest::Mode::kSet;
  } else if (name == "--dir") {
    command.folder = value;
  } else {
    return CommandFail(error, "unknown option " + name);
  }
  return true;
}

// Only these four take no value; every other argument takes the next one as its value.
bool TakesNoValue(const std::string& name) {
  return name == "--dither" || name == "--no-handwriting" || name == "--list-sets" || name == "--help";
}

}  // namespace

// "1:A,2:BC,3:" gives {1: [1], 2: [2, 3], 3: []}. Options may be letters A–G in either case or
// digits 1–7, and they are not checked against the card here. A repeated option such as "1:AA" is
// kept twice. A repeated question, or an item with no colon, is an error.
std::optional<std::map<int, std::vector<int>>> ParseAnswerList(const std::string& text, std::string* error) {
  std::map<int, std::vector<int>> answers;
  size_t start = 0;
  // Empty text yields an empty map. A trailing comma leaves an empty last item with no colon, and
  // that item is rejected.
  while (start <= text.size() && !text.empty()) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t colon = item.find(':');
    int question = 0;
    if (colon == std::string::npos || !ParseNumber(item.substr(0, colon), &question) || question < 1 ||
        answers.count(question)) {
      CommandFail(error, "answers: \"" + item + "\" is not QUESTION:OPTIONS");
      return std::nullopt;
    }
    std::vector<int>& options = answers[question];
    for (char c : item.substr(colon + 1)) {
      int option = 0;
      if (c >= 'A' && c <= 'G') option = c - 'A' + 1;
      else if (c >= 'a' && c <= 'g') option = c - 'a' + 1;
      else if (c >= '1' && c <= '7') option = c - '0';
      else {
        CommandFail(error, "answers: bad option '" + std::string(1, c) + "' in \"" + item + "\"");
        return std::nullopt;
      }
      options.push_back(option);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return answers;
}

std::optional<CommandRequest> ParseCommandLine(const std::vector<std::string>& args, std::string* error) {
  CommandRequest command;
  std::vector<std::pair<std::string, std::string>> scan;
  std::optional<bool> randomStrong;
  bool formatGiven = false;
  bool dither = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // When several of these mode flags are given, the last one wins; --set also sets the mode.
    if (TakesNoValue(name)) {
      if (name == "--dither") dither = true;
      if (name == "--no-handwriting") command.card.handwriting = false;
      if (name == "--list-sets") command.mode = CommandRequest::Mode::kListSets;
      if (name == "--help") command.mode = CommandRequest::Mode::kHelp;
      continue;
    }
    // A last word with no value gets "needs a value" if it starts with "--", and otherwise
    // "unexpected argument".
    if (i + 1 >= args.size()) {
      CommandFail(error, name.rfind("--", 0) == 0 ? name + " needs a value" : "unexpected argument " + name);
      return std::nullopt;
    }
    // The value is taken even if it looks like an option, so "--out --dpi" takes "--dpi" as the
    // file name.
    const std::string& value = args[++i];
    if (name == "--format") formatGiven = true;
    // Scan options are only recorded here and applied after the loop, so an explicit value wins
    // over --random-degradations in whichever order they appear.
    if (DegradationOptions().count(name)) {
      scan.emplace_back(name, value);
    } else if (name == "--random-degradations") {
      if (value != "mild" && value != "strong") {
        CommandFail(error, "--random-degradations: mild or strong");
        return std::nullopt;
      }
      randomStrong = value == "strong";
    } else if (!SetCardOption(command, name, value, error)) {
      return std::nullopt;
    }
  }
  // In set mode the resolution is overridden only when --dpi was actually given; otherwise setDpi
  // keeps its default and each card keeps its own dpi.
  if (command.mode == CommandRequest::Mode::kSet &&
      std::find(args.begin(), args.end(), "--dpi") != args.end()) {
    if (command.card.dpi < 50 || command.card.dpi > 600) {
      CommandFail(error, "dpi must lie in 50..600");
      return std::nullopt;
    }
    command.setDpi = command.card.dpi;
  }
  // Help, list and set modes return here without validating the card or applying scan options; set
  // mode still uses the parsed seed.
  if (command.mode != CommandRequest::Mode::kCard) return command;

  // The random draw replaces the whole Degradation first, and then each explicit option overwrites
  // its own field.
  if (randomStrong) command.card.degrade = RandomDegradation(command.card.seed, *randomStrong);
  for (const auto& [name, value] : scan)
    if (!DegradationOptions().at(name)(command.card, value)) {
      CommandFail(error, name + ": a number is expected");
      return std::nullopt;
    }
  if (dither) command.card.degrade.dither = true;
  if (command.outPath.empty()) {
    CommandFail(error, "--out FILE is needed");
    return std::nullopt;
  }
  // The format always comes from the file name; --format only has to agree with it, so "--format
  // jpeg --out a.png" fails.
  const std::optional<ImageFormat> byName = FormatForPath(command.outPath);
  if (!byName) {
    CommandFail(error, "--out: the name must end in .png, .jpg, .jpeg or .bmp");
    return std::nullopt;
  }
  if (formatGiven && *byName != command.card.format) {
    CommandFail(error, "--format does not match the --out name");
    return std::nullopt;
  }
  command.card.format = *byName;
  if (!ValidateRequest(command.card, error)) return std::nullopt;
  return command;
}

// Exit codes: 2 for bad usage (including --set without --dir), 1 when generating or writing fails,
// and 0 on success.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<CommandRequest> request = ParseCommandLine(args, &error);
  if (!request) {
    err << "cardgen: " << error << "\n" << kUsage;
    return 2;
  }
  switch (request->mode) {
    case CommandRequest::Mode::kHelp: out << kUsage; return 0;
    case CommandRequest::Mode::kListSets:
      for (const std::string& name : SetNames()) out << name << "\n";
      return 0;
    case CommandRequest::Mode::kSet: {
      if (request->folder.empty()) {
        err << "cardgen: --set needs --dir FOLDER\n";
        return 2;
      }
      const std::optional<int> count =
          WriteNamedSet(request->setName, request->folder, request->card.seed, request->setDpi, &error);
      if (!count) {
        err << "cardgen: " << error << "\n";
        return 1;
      }
      out << "wrote " << *count << " cards to " << request->folder << "\n";
      return 0;
    }
    case CommandRequest::Mode::kCard: break;
  }
  // Reached only in card mode; the card is generated and then written with its sidecar.
  const std::optional<GeneratedCard> card = GenerateCard(request->card, &error);
  if (!card || !WriteCardFiles(*card, request->outPath, &error)) {
    err << "cardgen: " << error << "\n";
    return 1;
  }
  out << "wrote " << request->outPath << " and " << SidecarPathFor(request->outPath) << "\n";
  return 0;
}

}  // namespace cardgen
