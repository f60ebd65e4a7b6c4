/*
 * Provides one log4cpp-backed logger per process, configured from config/log.conf under the
 * executable's folder when that file exists. LogError and LogWarn format their arguments through
 * FormatLogText and write the result to the "sub3" or "sub2" category. Errors are also echoed to
 * stderr while a tracer is attached. Instance creates the logger lazily under a lock, and
 * ResetForTesting deletes it and strips log4cpp's categories back to their unconfigured state.
 */
#include "browser/components/public/logger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include <log4cpp/Category.hh>
#include <log4cpp/Configurator.hh>
#include <log4cpp/Priority.hh>
#include <log4cpp/PropertyConfigurator.hh>

#include "browser/components/public/helper.h"

namespace {

// Guards both creation in Instance and deletion in ResetForTesting. The atomic pointer lets
// callers skip the lock once the logger exists.
std::mutex g_instanceLock;
std::atomic<Logger*> g_instance{nullptr};

// The shipped configuration writes under ~/.cache/brelo; the file appender
// does not make folders.
void MakeLogFolder() {
  const char* home = std::getenv("HOME");
  // Without HOME no folder is made, and the configured file appender may then fail to open.
  if (!home || !*home) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(home) / ".cache" / "brelo", ec);
}

// What OutputDebugString is on Windows: seen only when a debugger listens.
bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // "TracerPid:" is 10 characters long. A nonzero pid after it means a debugger or tracer is
    // attached.
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  }
  return false;
}

}  // namespace

std::string FormatLogText(const char* format, va_list args) {
  std::vector<char> buffer(1024);
  for (;;) {
    va_list copy;
    // vsnprintf consumes a va_list, so each attempt works on a fresh copy. The caller's args stays
    // usable for the retry.
    va_copy(copy, args);
    int n = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (n < 0) return {};  // a bad conversion: nothing sensible to write
    if (static_cast<std::size_t>(n) < buffer.size()) {
      // strnlen stops at an embedded NUL, for example one produced by %c with 0, so the string
      // ends there.
      return std::string(buffer.data(), strnlen(buffer.data(), static_cast<std::size_t>(n)));
    }
    // n excludes the terminator, so the second pass fits exactly. A 1500-character text grows the
    // buffer to 1501.
    buffer.resize(static_cast<std::size_t>(n) + 1);
  }
}

Logger& Logger::Instance() {
  // This acquire pairs with the release store below, so a non-null pointer is seen only after
  // construction has finished.
  if (Logger* logger = g_instance.load(std::memory_order_acquire)) return *logger;
  std::lock_guard<std::mutex> guard(g_instanceLock);
  Logger* logger = g_instance.load(std::memory_order_relaxed);
  if (!logger) {
    logger = new Logger();
    g_instance.store(logger, std::memory_order_release);
  }
  return *logger;
}

void Logger::ResetForTesting() {
  std::lock_guard<std::mutex> guard(g_instanceLock);
  delete g_instance.exchange(nullptr);
  // log4cpp's categories live for the process: back to the state before any
  // configuration (their appenders, and so the files they hold, go too).
  std::unique_ptr<std::vector<log4cpp::Category*>> categories(log4cpp::Category::getCurrentCategories());
  log4cpp::Category* root = &log4cpp::Category::getRoot();
  for (log4cpp::Category* category : *categories) {
    category->removeAllAppenders();
    category->setAdditivity(true);
    category->setPriority(category == root ? log4cpp::Priority::INFO : log4cpp::Priority::NOTSET);
  }
}

Logger::Logger() {
  std::string folder = Helper::GetExeDirectory();
  // An executable in "/" gives "/config/log.conf" rather than "//config/log.conf".
  m_configPath = (folder == "/" ? std::string() : folder) + "/config/log.conf";
  std::error_code ec;
  if (std::filesystem::is_regular_file(m_configPath, ec)) {
    MakeLogFolder();
    try {
      log4cpp::PropertyConfigurator::configure(m_configPath);
    } catch (const log4cpp::ConfigureFailure&) {
      // A bad file leaves the defaults, as a missing one does.
    }
  }
  // The categories are fetched after configuration, so they carry whatever appenders and
  // priorities the file set.
  m_root = &log4cpp::Category::getRoot();
  m_sub1 = &log4cpp::Category::getInstance("sub1");
  m_sub2 = &log4cpp::Category::getInstance("sub2");
  m_sub3 = &log4cpp::Category::getInstance("sub3");
}

void Logger::LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatLogText(format, args);
  va_end(args);
  m_sub3->log(log4cpp::Priority::ERROR, text);
  // The text is printed through "%s", so any % it contains is not read as a format.
  if (DebuggerAttached()) std::fprintf(stderr, "%s\n", text.c_str());
}

void Logger::LogWarn(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatLogText(format, args);
  va_end(args);
  m_sub2->log(log4cpp::Priority::WARN, text);
}
