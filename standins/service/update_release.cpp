// The update host's release and the `release` command; see update_release.h.
#include "standins/service/update_release.h"

#include <fcntl.h>
#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "platform/win/md5.h"
#include "platform/win/shell_folders.h"
#include "shell/brand/deployment.h"
#include "standins/service/endpoint_checks.h"
#include "standins/service/standin_call.h"

namespace standin {
namespace fs = std::filesystem;

namespace {

// The layout below the data folder is update/current.json, the record of the live release, plus
// one "release-XXXXXX" folder per published release.
constexpr char kUpdateFolder[] = "update";
constexpr char kRecordName[] = "current.json";
constexpr char kReleaseFolderPrefix[] = "release-";

// Two description lines, the first of which names the version.
std::vector<std::string> DescribeLines(const std::string& version) {
  return {"升级到 " + version + " 版。", "修正了已知的问题。"};
}

// Escapes the five XML special characters so any text stays inside its double-quoted attribute.
std::string XmlAttribute(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// ` Size="<n>"` as the release states sizes, or nothing.
std::string SizeAttribute(const Release& release, std::int64_t size) {
  // kNone omits the attribute, kZero states 0, kLarger overstates by kLargerSizeBy, and kExact
  // states the true size.
  switch (release.sizes) {
    case SizeListing::kNone: return {};
    case SizeListing::kZero: return " Size=\"0\"";
    case SizeListing::kLarger: return " Size=\"" + std::to_string(size + kLargerSizeBy) + "\"";
    case SizeListing::kExact: break;
  }
  return " Size=\"" + std::to_string(size) + "\"";
}

// Every byte but the unreserved ones and the parts' '/' as %XX.
std::string UrlPath(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // Bytes are taken as unsigned so a byte above 0x7f gives two hex digits: a space becomes "%20"
  // and a UTF-8 byte 0xE4 becomes "%E4". '/' is kept so nested names stay paths.
  for (unsigned char c : name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}

// One to four decimal parts joined by points.
bool IsVersionText(std::string_view text) {
  int parts = 0;
  std::size_t digits = 0;
  for (char c : text) {
    if (c == '.') {
      if (digits == 0) return false;
      ++parts;
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 9) {
      ++digits;
    } else {
      return false;
    }
  }
  return digits > 0 && parts < 4;
}

// Written in the exact shape FileOfJson demands back, with the size kept as a 64-bit integer.
Json::Value FileJson(const ReleaseFile& file) {
  Json::Value entry(Json::objectValue);
  entry["name"] = file.name;
  entry["md5"] = file.md5;
  entry["size"] = Json::Int64(file.size);
  entry["spoil"] = std::string(ReleaseSpoilName(file.spoil));
  return entry;
}

// All four fields must have the right JSON types; an unknown spoil name or a negative size also
// rejects the entry.
std::optional<ReleaseFile> FileOfJson(const Json::Value& entry) {
  if (!entry.isObject() || !entry["name"].isString() || !entry["md5"].isString() || !entry["size"].isInt64() ||
      !entry["spoil"].isString())
    return std::nullopt;
  std::optional<ReleaseSpoil> spoil = ReleaseSpoilByName(entry["spoil"].asString());
  if (!spoil || entry["size"].asInt64() < 0) return std::nullopt;
  return ReleaseFile{entry["name"].asString(), entry["md5"].asString(), entry["size"].asInt64(), *spoil};
}

std::string UpdateFolderOf(const std::string& dataFolder) { return dataFolder + "/" + kUpdateFolder; }

// ---- the command ----

int Fail(const std::string& message) {
  // Every failure of the release command exits with status 2.
  std::fprintf(stderr, "standin-service release: %s\n", message.c_str());
  return 2;
}

constexpr char kUsage[] =
    "usage: standin-service release --data DIR --from FOLDER --version V [--lowest V] [--full PACKAGE]\n"
    "       [--sizes exact|none|zero|larger] [--spoil NAME=corrupt|truncated|wrong-digest]...";

struct ReleaseRequest {
  std::string dataFolder;
  std::string from;
  std::string version;
  std::string lowest = "0.0.0.0";
  std::string package;
  SizeListing sizes = SizeListing::kExact;
  std::vector<std::pair<std::string, ReleaseSpoil>> spoils;
};

// Arguments are consumed as flag/value pairs. A repeated flag keeps its last value, except
// --spoil, which accumulates.
std::optional<ReleaseRequest> ParseReleaseArgs(const std::vector<std::string>& args, std::string* error) {
  ReleaseRequest request;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // A lone last argument is an error: "needs a value" if it looks like a flag, otherwise
    // "unexpected".
    if (i + 1 >= args.size()) {
      *error = flag + (flag.starts_with("--") ? " needs a value" : ": unexpected");
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (flag == "--data") {
      request.dataFolder = value;
    } else if (flag == "--from") {
      request.from = value;
    } else if (flag == "--version") {
      request.version = value;
    } else if (flag == "--lowest") {
      request.lowest = value;
    } else if (flag == "--full") {
      request.package = value;
    } else if (flag == "--sizes") {
      std::optional<SizeListing> sizes = SizeListingByName(value);
      if (!sizes) {
        *error = "--sizes takes exact, none, zero or larger, not " + value;
        return std::nullopt;
      }
      request.sizes = *sizes;
    } else if (flag == "--spoil") {
      // The split is at the last '=', so "a=b=corrupt" spoils the file named "a=b". A missing '=',
      // an empty name, an unknown spoil or "none" is refused.
      const std::size_t equals = value.rfind('=');
      std::optional<ReleaseSpoil> spoil =
          equals == std::string::npos ? std::nullopt : ReleaseSpoilByName(value.substr(equals + 1));
      if (!spoil || *spoil == ReleaseSpoil::kNone || equals == 0) {
        *error = "--spoil takes NAME=corrupt, NAME=truncated or NAME=wrong-digest, not " + value;
        return std::nullopt;
      }
      request.spoils.emplace_back(value.substr(0, equals), *spoil);
    } else {
      *error = "unknown argument " + flag;
      return std::nullopt;
    }
  }
  // The data folder, source folder and version have no defaults.
  if (request.dataFolder.empty() || request.from.empty() || request.version.empty()) {
    *error = "--data, --from and --version are required";
    return std::nullopt;
  }
  // The default lowest version is checked too, so both values in the record are always well
  // formed.
  for (const std::string* version : {&request.version, &request.lowest}) {
    if (!IsVersionText(*version)) {
      *error = "a version is one to four decimal numbers joined by points, not \"" + *version + "\"";
      return std::nullopt;
    }
  }
  return request;
}

// The regular files below the folder, as '/'-joined names, sorted; folders
// whose names start with '.' are left out. A link or a special file fails.
bool CollectFiles(const fs::path& folder, const std::string& prefix, std::set<std::string>* names,
                  std::string* error) {
  // The iteration stops at the first filesystem error, which is reported after the loop.
  std::error_code fsError;
  for (fs::directory_iterator it(folder, fsError), end; !fsError && it != end; it.increment(fsError)) {
    const std::string leaf = it->path().filename().string();
    const std::string name = prefix.empty() ? leaf : prefix + "/" + leaf;
    // symlink_status inspects the entry itself, so a link is caught here instead of being followed
    // to its target.
    const fs::file_status status = it->symlink_status(fsError);
    if (fsError) break;
    if (fs::is_symlink(status)) {
      *error = "refused the link " + it->path().string();
      return false;
    }
    if (fs::is_directory(status)) {
      // Only dot-named folders are skipped; a dot-named file is still collected.
      if (leaf.starts_with('.')) continue;
      if (!CollectFiles(it->path(), name, names, error)) return false;
    } else if (fs::is_regular_file(status)) {
      if (!IsPlainReleaseName(name)) {
        *error = "a file list cannot name " + it->path().string();
        return false;
      }
      // The set keeps the names unique and sorted, which fixes the order of the file list.
      names->insert(name);
    } else {
      *error = "neither a file nor a folder: " + it->path().string();
      return false;
    }
  }
  if (fsError) {
    *error = "cannot read " + folder.string() + ": " + fsError.message();
    return false;
  }
  return true;
}

// Copies a regular file (a link is refused) to a new file.
bool CopyRegularFile(const std::string& from, const std::string& to, std::string* error) {
  // O_NOFOLLOW makes opening a link fail, and the fstat on the open descriptor confirms that what
  // was opened is a regular file.
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat status {};
  if (in < 0 || fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
    *error = "cannot read the file " + from + (in < 0 ? std::string(": ") + std::strerror(errno) : "");
    if (in >= 0) close(in);
    return false;
  }
  // O_EXCL means the target must not exist yet; the copy takes the source's permission bits.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 0777);
  bool copied = out >= 0;
  char buffer[1 << 16];
  // The copy goes in 64 KiB chunks until read returns 0; a read error or a short write ends the
  // loop as a failure.
  while (copied) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    copied = n > 0 && write(out, buffer, static_cast<std::size_t>(n)) == n;
  }
  // A failed close of the target also counts as a failed copy, since buffered data may not have
  // reached the file.
  if (out >= 0 && close(out) != 0) copied = false;
  close(in);
  if (!copied) *error = "cannot copy " + from + " to " + to + ": " + std::strerror(errno);
  return copied;
}

// The bytes served stop matching the listed digest: one byte in the middle
// is inverted.
bool CorruptCopy(const std::string& path, std::int64_t size, std::string* error) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  unsigned char byte = 0;
  // The middle byte is at size / 2; a 10-byte file has byte 5 inverted. AddFile never calls this
  // for an empty file.
  const off_t middle = static_cast<off_t>(size / 2);
  bool done = fd >= 0 && pread(fd, &byte, 1, middle) == 1;
  // Inverting all bits always gives a different byte, so the digest can no longer match.
  byte = static_cast<unsigned char>(~byte);
  done = done && pwrite(fd, &byte, 1, middle) == 1;
  if (fd >= 0 && close(fd) != 0) done = false;
  if (!done) *error = "cannot spoil " + path + ": " + std::strerror(errno);
  return done;
}

// A digest that is not the file's: its first digit moved on by one.
std::string WrongDigest(std::string md5) {
  // The first digit moves on cyclically through 0–9a–f: '9' becomes 'a', 'f' becomes '0', and
  // "3f…" becomes "4f…".
  if (!md5.empty()) md5[0] = md5[0] == '9' ? 'a' : md5[0] == 'f' ? '0' : static_cast<char>(md5[0] + 1);
  return md5;
}

// Copies one file into the release folder and lists it with its spoil.
bool AddFile(const std::string& source, const std::string& target, ReleaseFile* file, std::string* error) {
  std::error_code fsError;
  // Nested names such as "bin/a.dll" need their parent folders inside the release folder before
  // the copy.
  fs::create_directories(fs::path(target).parent_path(), fsError);
  if (fsError) {
    *error = "cannot make the folder of " + target + ": " + fsError.message();
    return false;
  }
  if (!CopyRegularFile(source, target, error)) return false;
  // The size and digest are taken from the untouched copy, so the listed digest is the clean
  // file's; a corrupt spoil then changes the bytes to no longer match it.
  file->size = static_cast<std::int64_t>(fs::file_size(target, fsError));
  file->md5 = win::FileMd5Hex(target);
  if (fsError || file->md5.empty()) {
    *error = "cannot read the copy " + target;
    return false;
  }
  // An empty file has no middle byte to invert and nothing to cut.
  if ((file->spoil == ReleaseSpoil::kCorrupt || file->spoil == ReleaseSpoil::kTruncated) && file->size == 0) {
    *error = "an empty file cannot be " + std::string(ReleaseSpoilName(file->spoil)) + ": " + file->name;
    return false;
  }
  if (file->spoil == ReleaseSpoil::kCorrupt) return CorruptCopy(target, file->size, error);
  // A wrong digest leaves the bytes intact and only changes what is listed. A truncated spoil
  // leaves the copy whole here and is kept only in the record.
  if (file->spoil == ReleaseSpoil::kWrongDigest) file->md5 = WrongDigest(file->md5);
  return true;
}

// The folder is stored as a bare name and only rejoined with the update folder when the record is
// read, by CurrentRelease.
Json::Value ReleaseJson(const Release& release, const std::string& folderName) {
  Json::Value record(Json::objectValue);
  record["version"] = release.version;
  record["lowestVersion"] = release.lowestVersion;
  record["updateType"] = release.updateType;
  Json::Value describe(Json::arrayValue);
  for (const std::string& line : release.describe) describe.append(line);
  record["describe"] = describe;
  record["installFolderName"] = release.installFolderName;
  record["sizes"] = std::string(SizeListingName(release.sizes));
  record["folder"] = folderName;
  Json::Value files(Json::arrayValue);
  for (const ReleaseFile& file : release.files) files.append(FileJson(file));
  record["files"] = files;
  if (release.package) record["package"] = FileJson(*release.package);
  return record;
}

// Drops earlier releases' copies but the one the record named until now,
// which a download begun before the switch may still be reading.
void RemoveOldReleases(const std::string& updateFolder, const std::string& keep, const std::string& previous) {
  // Entries without the release prefix, the new folder and the previously live one are left alone;
  // removal errors are ignored.
  std::error_code fsError;
  for (fs::directory_iterator it(updateFolder, fsError), end; !fsError && it != end; it.increment(fsError)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(kReleaseFolderPrefix) || name == keep || name == previous) continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

}  // namespace

std::optional<ReleaseSpoil> ReleaseSpoilByName(std::string_view name) {
  if (name == "none") return ReleaseSpoil::kNone;
  if (name == "corrupt") return ReleaseSpoil::kCorrupt;
  if (name == "truncated") return ReleaseSpoil::kTruncated;
  if (name == "wrong-digest") return ReleaseSpoil::kWrongDigest;
  return std::nullopt;
}

std::optional<SizeListing> SizeListingByName(std::string_view name) {
  if (name == "exact") return SizeListing::kExact;
  if (name == "none") return SizeListing::kNone;
  if (name == "zero") return SizeListing::kZero;
  if (name == "larger") return SizeListing::kLarger;
  return std::nullopt;
}

std::string_view SizeListingName(SizeListing listing) {
  switch (listing) {
    case SizeListing::kNone: return "none";
    case SizeListing::kZero: return "zero";
    case SizeListing::kLarger: return "larger";
    case SizeListing::kExact: break;
  }
  return "exact";
}

std::string_view ReleaseSpoilName(ReleaseSpoil spoil) {
  switch (spoil) {
    case ReleaseSpoil::kCorrupt: return "corrupt";
    case ReleaseSpoil::kTruncated: return "truncated";
    case ReleaseSpoil::kWrongDigest: return "wrong-digest";
    case ReleaseSpoil::kNone: break;
  }
  return "none";
}

// The name is split on '/' and no part may be empty, "." or "..". So "a/b.txt" passes, while "/a",
// "a//b", "a/" and "../x" fail.
bool IsPlainReleaseName(std::string_view name) {
  if (name.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = name.find('/', start);
    // With no further slash, substr with npos takes the rest of the name as the last part.
    const std::string_view part = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  for (unsigned char c : name) {
    // Control bytes and backslashes are refused so a name cannot break the file list or its
    // backslash paths.
    if (c < 0x20 || c == 0x7f || c == '\\') return false;
  }
  return true;
}

// A linear search; the pointer stays valid only while files is not changed.
const ReleaseFile* Release::FindFile(std::string_view name) const {
  for (const ReleaseFile& file : files) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

std::string Release::FilePath(const ReleaseFile& file) const { return folder + "/files/" + file.name; }

// Empty when the release has no package.
std::string Release::PackagePath() const { return package ? folder + "/package/" + package->name : std::string(); }

// Used when nothing has been published: it has no files, no package, no folder and no install
// folder name.
Release DemoRelease() {
  Release release;
  release.version = BRELO_STANDIN_RELEASE_VERSION;
  release.lowestVersion = "0.0.0.0";
  release.updateType = "1";
  release.describe = DescribeLines(release.version);
  return release;
}

std::optional<Release> CurrentRelease(const std::string& dataFolder, std::string* error) {
  const std::string updateFolder = UpdateFolderOf(dataFolder);
  const std::string recordPath = updateFolder + "/" + kRecordName;
  struct stat status {};
  // Only a record that does not exist falls back to the demo; any other failure to read it is an
  // error.
  if (lstat(recordPath.c_str(), &status) != 0 && errno == ENOENT) return DemoRelease();
  std::ifstream in(recordPath, std::ios::binary);
  if (!in) {
    *error = "cannot read the published release " + recordPath;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  std::optional<Json::Value> record = ParseJsonText(bytes);
  auto broken = [&](const std::string& why) -> std::optional<Release> {
    *error = "the published release is broken: " + why;
    return std::nullopt;
  };
  if (!record || !record->isObject()) return broken("not a JSON object");
  const Json::Value& root = *record;
  // These five keys must be strings before anything is copied; "describe", "files" and "package"
  // are read after these checks.
  for (const char* key : {"version", "lowestVersion", "updateType", "installFolderName", "folder"}) {
    if (!root[key].isString()) return broken(std::string("no ") + key);
  }
  Release release;
  release.version = root["version"].asString();
  release.lowestVersion = root["lowestVersion"].asString();
  release.updateType = root["updateType"].asString();
  release.installFolderName = root["installFolderName"].asString();
  // Records written before sizes could be left out list them exactly.
  if (root.isMember("sizes")) {
    const std::optional<SizeListing> sizes =
        root["sizes"].isString() ? SizeListingByName(root["sizes"].asString()) : std::nullopt;
    if (!sizes) return broken("its sizes");
    release.sizes = *sizes;
  }
  const std::string folderName = root["folder"].asString();
  // The folder must be a single plain name with the release prefix, so the release always lies
  // directly in the update folder.
  if (!folderName.starts_with(kReleaseFolderPrefix) || !IsPlainReleaseName(folderName) ||
      folderName.find('/') != std::string::npos)
    return broken("its folder is " + folderName);
  release.folder = updateFolder + "/" + folderName;
  for (const Json::Value& line : root["describe"]) release.describe.push_back(line.asString());
  for (const Json::Value& entry : root["files"]) {
    std::optional<ReleaseFile> file = FileOfJson(entry);
    // Listed names must pass the same plainness rule as when publishing; the package name must
    // also contain no slash.
    if (!file || !IsPlainReleaseName(file->name)) return broken("a file entry");
    release.files.push_back(std::move(*file));
  }
  if (root.isMember("package")) {
    std::optional<ReleaseFile> package = FileOfJson(root["package"]);
    if (!package || !IsPlainReleaseName(package->name) || package->name.find('/') != std::string::npos)
      return broken("the package entry");
    release.package = std::move(*package);
  }
  return release;
}

// Without a package the URL is empty, the size is stated as 0 and no MD5 attribute is written.
std::string UpdateDescriptionXml(const Release& release) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<UpdateDesc>\r\n";
  xml += "  <Header Version=\"" + XmlAttribute(release.version) + "\" LowestVersion=\"" +
         XmlAttribute(release.lowestVersion) + "\" UpdateType=\"" + XmlAttribute(release.updateType) + "\"/>\r\n";
  std::string url;
  std::string size = " Size=\"0\"";
  std::string md5;
  if (release.package) {
    // The package URL is the brand's update host, the package prefix and the percent-encoded name.
    url = std::string(brand::kUpdateHost) + kUpdatePackagePrefix + UrlPath(release.package->name);
    size = SizeAttribute(release, release.package->size);
    md5 = " MD5=\"" + XmlAttribute(release.package->md5) + "\"";
  }
  xml += "  <SetupPackURL URL=\"" + XmlAttribute(url) + "\"" + size + md5 + "/>\r\n";
  xml += "  <UpdateDescribeList>\r\n";
  for (const std::string& line : release.describe) xml += "    <Describe Value=\"" + XmlAttribute(line) + "\"/>\r\n";
  xml += "  </UpdateDescribeList>\r\n</UpdateDesc>\r\n";
  return xml;
}

std::string FileListXml(const Release& release) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<FileList>\r\n";
  for (const ReleaseFile& file : release.files) {
    // For example, folder "app" and name "bin/a.dll" give "app\bin\a.dll", while the DownUrl keeps
    // the '/' form.
    std::string fullPathName = release.installFolderName + "\\" + file.name;
    for (char& c : fullPathName) {
      if (c == '/') c = '\\';
    }
    xml += "  <File FullPathName=\"" + XmlAttribute(fullPathName) + "\" MD5=\"" + XmlAttribute(file.md5) +
           "\" DownUrl=\"" + XmlAttribute(std::string(brand::kUpdateHost) + kUpdateFilesPrefix + UrlPath(file.name)) +
           "\"" + SizeAttribute(release, file.size) + "/>\r\n";
  }
  xml += "</FileList>\r\n";
  return xml;
}

int RunReleaseCommand(const std::vector<std::string>& args) {
  std::string error;
  std::optional<ReleaseRequest> request = ParseReleaseArgs(args, &error);
  if (!request) return Fail(error + "\n" + kUsage);

  std::error_code fsError;
  // A trailing separator leaves no filename, so the parent's is used ("dist/" gives "dist"); a
  // root folder gives an empty name and fails.
  const fs::path from = fs::absolute(request->from, fsError).lexically_normal();
  const fs::path fromName = from.has_filename() ? from.filename() : from.parent_path().filename();
  // symlink_status makes a link to a folder fail the directory test.
  if (fsError || !fs::is_directory(fs::symlink_status(from, fsError)) || fromName.empty())
    return Fail("not a folder (a link is refused): " + request->from);
  std::set<std::string> names;
  if (!CollectFiles(from, "", &names, &error)) return Fail(error);

  Release release;
  release.version = request->version;
  release.lowestVersion = request->lowest;
  // Update type "0" is used when a setup package is published and "1" when only files are.
  release.updateType = request->package.empty() ? "1" : "0";
  release.describe = DescribeLines(request->version);
  release.installFolderName = fromName.string();
  release.sizes = request->sizes;
  if (!IsPlainReleaseName(release.installFolderName)) return Fail("a file list cannot name the folder " + request->from);
  std::string packageName;
  if (!request->package.empty()) {
    packageName = fs::path(request->package).filename().string();
    if (!IsPlainReleaseName(packageName)) return Fail("not a package file: " + request->package);
  }
  // Every spoil must name a collected file or the package before anything is written.
  for (const auto& [name, spoil] : request->spoils) {
    const bool isPackage = !packageName.empty() && name == packageName;
    if (!isPackage && !names.count(name)) return Fail("--spoil names neither a file below the folder nor the package: " + name);
  }
  // The first matching --spoil wins for a name; a file that shares the package's name gets the
  // same spoil.
  auto spoilOf = [&](const std::string& name) {
    for (const auto& [spoiled, spoil] : request->spoils) {
      if (spoiled == name) return spoil;
    }
    return ReleaseSpoil::kNone;
  };

  const std::string updateFolder = UpdateFolderOf(request->dataFolder);
  fs::create_directories(updateFolder, fsError);
  // mkdtemp creates a new uniquely named folder each time, so the live release's copies are never
  // written over.
  std::string folder = updateFolder + "/" + kReleaseFolderPrefix + "XXXXXX";
  if (fsError || !mkdtemp(folder.data())) return Fail("cannot make a release folder in " + updateFolder);
  release.folder = fs::absolute(folder).string();
  // Any failure after this point removes the partial release folder before reporting.
  auto failed = [&](const std::string& why) {
    std::error_code ignored;
    fs::remove_all(release.folder, ignored);
    return Fail(why);
  };
  for (const std::string& name : names) {
    ReleaseFile file{name, {}, 0, spoilOf(name)};
    if (!AddFile((from / name).string(), release.FilePath(file), &file, &error)) return failed(error);
    release.files.push_back(std::move(file));
  }
  if (!packageName.empty()) {
    ReleaseFile package{packageName, {}, 0, spoilOf(packageName)};
    // The package entry is set first so PackagePath can name the copy's target, then replaced with
    // the entry AddFile completed.
    release.package = package;
    if (!AddFile(request->package, release.PackagePath(), &package, &error)) return failed(error);
    release.package = std::move(package);
  }

  // The live folder is read before the switch; an unreadable record or the demo release leaves
  // previous empty.
  std::string previous;
  {
    std::string ignored;
    std::optional<Release> current = CurrentRelease(request->dataFolder, &ignored);
    if (current && !current->folder.empty()) previous = fs::path(current->folder).filename().string();
  }
  const std::string folderName = fs::path(release.folder).filename().string();
  // Replacing the record atomically is the switch to the new release; if the write fails, the old
  // record stays live and the new folder is removed.
  if (!win::WriteFileAtomically(updateFolder + "/" + kRecordName, CompactJsonText(ReleaseJson(release, folderName)),
                                0644))
    return failed("cannot write the release record: " + std::string(std::strerror(errno)));
  // Cleanup runs only after the switch and spares the folder that was live until now.
  RemoveOldReleases(updateFolder, folderName, previous);

  // The temporary package text lives until the end of the full expression, so its c_str stays
  // valid while printf runs.
  std::printf("published %s: %zu files%s\n", release.version.c_str(), release.files.size(),
              release.package ? (", package " + release.package->name).c_str() : "");
  return 0;
}

}  // namespace standin
