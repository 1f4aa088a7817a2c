/*
 * Reads the script through the platform's INI call and writes the log through the C library, so
 * the two need opposite path forms: the script's name becomes a platform path, the log's name a
 * host path. Both environment variables are looked up at each call; an unset or empty one yields
 * the fallback or no log line.
 */
#include "host/standins/common/standinio.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/internal.h"
#include "platform/win32.h"

namespace standin {
namespace {

std::u16string PlatformPathOf(const char* hostOrPlatform) {
  const std::string text = hostOrPlatform;
  if (text.size() >= 2 && text[1] == ':') return qvplat::FromUtf8(text);
  return qvplat::WindowsPath(text);
}

std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::string ScriptValue(const char* section, const char* key, const std::string& fallback) {
  const char* script = std::getenv("QV_STANDIN_SCRIPT");
  if (script == nullptr || *script == '\0') return fallback;
  const std::u16string file = PlatformPathOf(script);
  const std::u16string wideSection = qvplat::FromUtf8(section);
  const std::u16string wideKey = qvplat::FromUtf8(key);
  // Marks an absent key, so that a key present with an empty value returns the empty text and not
  // the fallback.
  constexpr char16_t kMissing[] = u"\x01missing\x01";
  WCHAR value[4096] = {};
  GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), kMissing, value, 4096, file.c_str());
  const std::u16string text(value);
  if (text == kMissing) return fallback;
  return qvplat::ToUtf8(text);
}

long ScriptNumber(const char* section, const char* key, long fallback) {
  const std::string text = ScriptValue(section, key);
  if (text.empty()) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 0);
  // The whole text must be a number: "0x10" gives 16, "12a" gives the fallback.
  return end != nullptr && *end == '\0' ? value : fallback;
}

void Log(const std::string& line) {
  const char* path = std::getenv("QV_STANDIN_LOG");
  if (path == nullptr || *path == '\0') return;
  std::string host = path;
  if (host.size() >= 2 && host[1] == ':') host = qvplat::HostPath(qvplat::FromUtf8(host));
  // Held from open to close, so that threads append whole lines one after another.
  std::lock_guard<std::mutex> guard(LogLock());
  if (std::FILE* file = std::fopen(host.c_str(), "a")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

}  // namespace standin
