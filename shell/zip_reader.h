// The program's ZIP archive reader: a small handle API over stored and
// deflated entries of an archive in a file (or in memory). Every routine
// answers with one of the result codes below and keeps it as the last
// result. A handle is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Result codes.
inline constexpr std::int32_t kZipOk = 0;
inline constexpr std::int32_t kZipNoFile = 0x200;             // the archive file cannot be opened
inline constexpr std::int32_t kZipMore = 0x600;               // buffer filled; the entry may hold more
inline constexpr std::int32_t kZipLocalMismatch = 0x700;      // local header does not match its central entry
inline constexpr std::int32_t kZipReadFailed = 0x800;         // reading the archive failed
inline constexpr std::int32_t kZipBadArgument = 0x10000;      // null handle, index out of range
inline constexpr std::int32_t kZipNotReader = 0x80000;        // the handle is not an archive reader
inline constexpr std::int32_t kZipAlreadyOpen = 0x1000000;    // the reader is already open
inline constexpr std::int32_t kZipInflateFailed = 0x5000000;  // decompression failed
inline constexpr std::int32_t kZipCrcMismatch = 0x5000001;    // the data's CRC-32 is not the stored one
inline constexpr std::int32_t kZipSizeMismatch = 0x5000002;   // more or less data than the sizes stored
inline constexpr std::int32_t kZipNoEndRecord = -1;           // no end record, or a read error while opening
inline constexpr std::int32_t kZipBadDirectory = -103;        // end record or central directory invalid

// File attributes of an entry, in the values the program compares.
inline constexpr std::uint32_t kZipAttrReadOnly = 0x1;
inline constexpr std::uint32_t kZipAttrHidden = 0x2;
inline constexpr std::uint32_t kZipAttrSystem = 0x4;
inline constexpr std::uint32_t kZipAttrDirectory = 0x10;
inline constexpr std::uint32_t kZipAttrArchive = 0x20;
inline constexpr std::uint32_t kZipAttrNormal = 0x80;

inline constexpr std::size_t kZipMaxNameChars = 259;

struct ZipEntry {
  std::int32_t nIndex = 0;  // for index -1: the number of entries
  std::string strName;      // UTF-8, '/' between folders, a folder's name ends in '/'
  std::uint32_t nAttr = 0;  // kZipAttr* bits
  std::int64_t ftAccess = 0;  // times in seconds since 1970 (UTC)
  std::int64_t ftCreate = 0;
  std::int64_t ftModify = 0;
  std::int32_t nCompSize = 0;
  std::int32_t nUncompSize = 0;
  // The high half of the external attributes: the file's mode (type and
  // permissions) when a Unix-like system made the archive, 0 from most others.
  std::uint32_t nUnixMode = 0;
  // The name could not be kept exactly (bytes invalid in its encoding, or
  // longer than kZipMaxNameChars): fit for showing, never for a file name.
  bool bNameLossy = false;
};

class CZipArchive;

// nKind is 1 for a reader; anything else is refused with kZipNotReader.
struct ZipHandle {
  int nKind = 0;
  CZipArchive* pReader = nullptr;
};

// Opens an archive file; null on failure (ZipLastResult() tells why).
ZipHandle* ZipOpen(const std::string& path);
// Opens an archive held in memory; the block must outlive the handle.
ZipHandle* ZipOpenMemory(const void* data, std::size_t size);

// Index -1 gives the number of entries in nIndex. Any entry open for reading
// is closed first.
std::int32_t ZipGetEntry(ZipHandle* handle, std::int32_t index, ZipEntry* entry);

// Reads the next bytes of an entry's uncompressed data: kZipMore while some
// were read (the count goes to *bytesRead), then kZipOk once the whole entry
// was read and its size and CRC-32 checked, or the error that ended it.
std::int32_t ZipReadEntry(ZipHandle* handle, std::int32_t index, void* buffer, std::uint32_t size,
                          std::uint32_t* bytesRead = nullptr);

// Closes the archive and frees the handle.
std::int32_t ZipClose(ZipHandle* handle);

// The result of the latest archive routine on any thread (informative only).
std::int32_t ZipLastResult();
