// What the recognition of one unit-test answer card produced, kept in the
// submission's folder so that a later correction scores the stored answers
// again instead of reading the card once more.
//
// File form (little-endian, no padding): magics 0xBBAA8899 and 0xFFEEDDCC,
// version 0xFF000002, student number, card version, seven texts (package
// address, pictures A, B and C, three reserved), then the objective and the
// seven-choose-five maps (an entry count, then key and text per entry in
// ascending key order). A text is a byte count N and N bytes of UTF-16LE
// code units ending in one NUL unit, so an empty text is the count 2 and two
// zero bytes. The picture paths are stored without the work root.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct CardProgressRecord {
  std::int32_t studentNumber = 0;
  std::int32_t cardVersion = 0;  // 1: matched by question number, 3: by question type
  std::string packageUrl;
  std::string picA;
  std::string picB;
  std::string picC;
  std::string reserved[3];
  std::map<std::int32_t, std::string> objectiveAnswers;
  std::map<std::int32_t, std::string> sevenChooseFiveAnswers;

  // 1 when the file is a whole record of this version; 0 otherwise (missing,
  // other magics or version, a count running past the end, an odd byte count
  // or a text without its NUL), and then the record is a fresh one. Pictures
  // are read back under the program's work root, or the one given.
  int Load(const std::string& path);
  int Load(const std::string& path, const std::string& workRoot);

  // Writes through a temporary file renamed over the old one, creating the
  // folders on the way; false when the file could not be written.
  bool Save(const std::string& path) const;
  bool Save(const std::string& path, const std::string& workRoot) const;

  bool operator==(const CardProgressRecord&) const = default;
};
