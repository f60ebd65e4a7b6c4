// The registry: keys and values kept in one text file per user,
// $XDG_CONFIG_HOME/brelo/registry. Keys are written as on Windows
// ("HKEY_CURRENT_USER\Software\Brelo\Run"); machine-wide keys live in the same
// per-user file because installs are per user. Key and value names compare
// without regard to ASCII case, as on Windows. Values are texts (REG_SZ) or
// 32-bit numbers (REG_DWORD).
//
// The file reads like this (any byte below 0x20, 0x7F, '%', '"', '[' and ']'
// is written %XX, so every name and value survives whole):
//
//   BRELO-REGISTRY 1
//   [HKEY_CURRENT_USER\Software\Brelo]
//   "Path"=sz:"/home/ann/Brelo"
//   "Count"=dword:0000002a
//   END 3
//
// The closing line counts the lines between, so a file cut short or edited
// into a wrong shape is noticed: reading it gives RegStatus::kCorrupt. The
// next write moves the broken file aside to "registry.bad" (replacing an
// older one) and starts a new, empty registry, so the program can go on
// while the old content stays for the user to recover.
//
// Every write takes an advisory lock (flock on "registry.lock"), reads the
// file afresh, changes it and replaces it atomically, so writers in several
// threads or processes never lose each other's changes. The environment is
// read at each call.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

enum class RegStatus {
  kOk,
  kNotFound,     // no such key or value
  kWrongType,    // the value exists with the other type
  kInvalidName,  // a key outside the known roots, or a name too long
  kCorrupt,      // the file is malformed
  kIoError,      // the file or its lock could not be read or written
};

const char* RegStatusText(RegStatus status);

enum class RegType { kText, kNumber };

struct RegValue {
  std::string name;
  RegType type = RegType::kText;
  std::string text;          // for kText
  std::uint32_t number = 0;  // for kNumber
  bool operator==(const RegValue&) const = default;
};

// "HKCU\\Software\\\\X\\" -> "HKEY_CURRENT_USER\Software\X": roots spelled
// out, empty parts dropped. nullopt for an unknown root or a path longer
// than 4096 bytes.
std::optional<std::string> CanonicalKeyPath(std::string_view key);

// The registry in memory, with the file format's reader and writer.
class RegistryData {
 public:
  // Strict: anything the writer would not have written is kCorrupt, with a
  // reason in *error.
  static RegStatus Parse(std::string_view bytes, RegistryData& out, std::string* error = nullptr);
  std::string Serialize() const;

  RegStatus SetValue(std::string_view key, const RegValue& value);
  RegStatus GetValue(std::string_view key, std::string_view name, RegValue& value) const;
  RegStatus DeleteValue(std::string_view key, std::string_view name);
  // Removes the key with all its sub-keys.
  RegStatus DeleteKey(std::string_view key);
  // The values of one key (not of its sub-keys), ordered by name.
  RegStatus ListValues(std::string_view key, std::vector<RegValue>& values) const;

  bool operator==(const RegistryData&) const = default;

 private:
  struct Key {
    std::string path;
    std::map<std::string, RegValue> values;  // by case-folded name
    bool operator==(const Key&) const = default;
  };

  RegStatus ParseLine(std::string_view line, std::string& currentKey, std::string& error);

  std::map<std::string, Key> keys_;  // by case-folded canonical path
};

// $XDG_CONFIG_HOME/brelo/registry
std::string RegistryFilePath();

RegStatus RegSetText(std::string_view key, std::string_view name, std::string_view value);
RegStatus RegSetNumber(std::string_view key, std::string_view name, std::uint32_t value);
RegStatus RegGetText(std::string_view key, std::string_view name, std::string& value);
RegStatus RegGetNumber(std::string_view key, std::string_view name, std::uint32_t& value);
RegStatus RegDeleteValue(std::string_view key, std::string_view name);
RegStatus RegDeleteKey(std::string_view key);
RegStatus RegListValues(std::string_view key, std::vector<RegValue>& values);

}  // namespace win
