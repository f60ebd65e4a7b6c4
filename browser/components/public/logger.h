// The browser side's error and warning lines, on log4cpp. One logger per
// process (it lives in the shared brelo_dorvik library), configured from
// "config/log.conf" in the program folder (Helper::GetModuleDirectory); a
// missing or bad file leaves log4cpp's defaults. Lines are UTF-8.
#pragma once

#include <cstdarg>
#include <string>

namespace log4cpp {
class Category;
}

class Logger {
 public:
  // Created on first use (safe from any thread), never destroyed.
  static Logger& Instance();

  // Tests only, with no other thread logging: forgets the logger and what
  // log4cpp was configured with, so the next Instance() reads the then
  // program folder's configuration, as a new process would.
  static void ResetForTesting();

  // printf-style; text from outside goes in as an argument, never as the
  // format. Any length. Errors go to category "sub3" and, while a debugger
  // is attached, to standard error; warnings to "sub2".
  void LogError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LogWarn(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // The configuration file this logger read (or tried to read).
  const std::string& ConfigPath() const { return m_configPath; }

  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

 private:
  Logger();
  ~Logger() = default;  // only through ResetForTesting: the logger outlives every caller

  std::string m_configPath;
  log4cpp::Category* m_sub1;
  log4cpp::Category* m_sub2;
  log4cpp::Category* m_sub3;
  log4cpp::Category* m_root;
};

// An error line in the browser side's form "[FILE:<file> LINE:<n>][<method>]
// [<text>]" (without the line break); `format` is a literal.
#define DORVIK_LOG_ERROR(method, format, ...)                                                            \
  Logger::Instance().LogError("[FILE:%s LINE:%d][%s][" format "]", __FILE_NAME__, __LINE__, (method), \
                              ##__VA_ARGS__)

// The formatted text of a printf format and its arguments, whole however
// long, ending at its first NUL.
std::string FormatLogText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
