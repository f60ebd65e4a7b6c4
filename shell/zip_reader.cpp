// The handle routines of the archive reader (see zip_reader.h).
#include "shell/zip_reader.h"

#include <atomic>

#include "shell/zip_archive.h"

namespace {

// All handles on all threads share this value; relaxed order is enough for an informative value.
std::atomic<std::int32_t> g_lastResult{kZipOk};

std::int32_t Keep(std::int32_t result) {
  g_lastResult.store(result, std::memory_order_relaxed);
  return result;
}

std::int32_t Check(const ZipHandle* handle) {
  if (!handle) return kZipBadArgument;
  // A handle of another kind, or a reader without an archive, is refused.
  if (handle->nKind != 1 || !handle->pReader) return kZipNotReader;
  return kZipOk;
}

template <typename OpenFn>
ZipHandle* OpenWith(OpenFn open) {
  // On failure the reader is freed here; on success the handle owns it until ZipClose.
  auto* reader = new CZipArchive;
  std::int32_t rc = Keep(open(*reader));
  if (rc != kZipOk) {
    delete reader;
    return nullptr;
  }
  return new ZipHandle{1, reader};
}

}  // namespace

ZipHandle* ZipOpen(const std::string& path) {
  return OpenWith([&](CZipArchive& reader) { return reader.OpenFile(path); });
}

ZipHandle* ZipOpenMemory(const void* data, std::size_t size) {
  // A null block with size 0 is passed on to OpenMemory.
  if (!data && size > 0) {
    Keep(kZipBadArgument);
    return nullptr;
  }
  return OpenWith([&](CZipArchive& reader) { return reader.OpenMemory(data, size); });
}

std::int32_t ZipGetEntry(ZipHandle* handle, std::int32_t index, ZipEntry* entry) {
  if (std::int32_t rc = Check(handle); rc != kZipOk) return Keep(rc);
  if (!entry) return Keep(kZipBadArgument);
  return Keep(handle->pReader->GetEntry(index, entry));
}

std::int32_t ZipReadEntry(ZipHandle* handle, std::int32_t index, void* buffer, std::uint32_t size,
                          std::uint32_t* bytesRead) {
  // The count is zeroed before any check, so callers see 0 on every error.
  if (bytesRead) *bytesRead = 0;
  if (std::int32_t rc = Check(handle); rc != kZipOk) return Keep(rc);
  return Keep(handle->pReader->ReadEntry(index, buffer, size, bytesRead));
}

std::int32_t ZipClose(ZipHandle* handle) {
  if (std::int32_t rc = Check(handle); rc != kZipOk) return Keep(rc);
  // The handle is freed along with its reader and must not be used again.
  delete handle->pReader;
  delete handle;
  return Keep(kZipOk);
}

std::int32_t ZipLastResult() { return g_lastResult.load(std::memory_order_relaxed); }
