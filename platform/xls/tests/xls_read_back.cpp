// Test-side readers of our .xls files; see xls_read_back.h.
#include "platform/xls/tests/xls_read_back.h"

#include <fcntl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "platform/xls/xls_text.h"
#include "testing/test_env.h"

// Passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace xls_test {

// Little-endian: the bytes 09 08 give 0x0809. at + 1 must lie inside b.
std::uint16_t U16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                    static_cast<std::uint8_t>(b[at + 1]) << 8);
}

std::uint32_t U32(const std::string& b, std::size_t at) {
  return U16(b, at) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

// A failure to open the file, to read it as a compound file, or to read its Workbook stream gives
// an empty string, the same result as an empty stream.
std::string ReadWorkbookStream(const std::string& path) {
  GError* error = nullptr;
  GsfInput* input = gsf_input_stdio_new(path.c_str(), &error);
  if (!input) {
    g_clear_error(&error);
    return {};
  }
  GsfInfile* ole = gsf_infile_msole_new(input, &error);
  g_object_unref(input);
  if (!ole) {
    g_clear_error(&error);
    return {};
  }
  std::string bytes;
  if (GsfInput* stream = gsf_infile_child_by_name(ole, "Workbook")) {
    const gsf_off_t size = gsf_input_size(stream);
    bytes.resize(static_cast<std::size_t>(size));
    if (size > 0 && !gsf_input_read(stream, size, reinterpret_cast<guint8*>(bytes.data()))) bytes.clear();
    g_object_unref(stream);
  }
  g_object_unref(ole);
  return bytes;
}

// Each record is a 2-byte type, a 2-byte length and the body. Parsing stops at a truncated header
// or at a body that runs past the end, reported through error when given. It also stops once the
// EOF that closes the outermost BOF leaves only zero bytes, which would otherwise parse as empty
// records of type 0.
std::vector<Record> ParseRecords(const std::string& stream, std::string* error) {
  std::vector<Record> records;
  std::size_t at = 0;
  int depth = 0;  // BOF opens a substream, EOF closes it
  while (at + 4 <= stream.size()) {
    Record record;
    record.type = U16(stream, at);
    const std::size_t length = U16(stream, at + 2);
    record.offset = at;
    if (at + 4 + length > stream.size()) {
      if (error) *error = "record at " + std::to_string(at) + " runs past the end";
      break;
    }
    record.body = stream.substr(at + 4, length);
    at += 4 + length;
    records.push_back(record);
    if (record.type == 0x0809) ++depth;
    if (record.type == 0x000A && --depth == 0 && stream.find_first_not_of('\0', at) == std::string::npos) break;
  }
  return records;
}

namespace {

// Wide bytes pair into little-endian UTF-16 units, dropping an odd last byte; each narrow byte
// becomes the unit of the same value.
std::string DecodeChars(const std::string& bytes, bool wide) {
  std::u16string units;
  if (wide) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) units.push_back(static_cast<char16_t>(U16(bytes, i)));
  } else {
    for (unsigned char c : bytes) units.push_back(c);
  }
  return xls::Utf16ToUtf8(units);
}

}  // namespace

// Takes the first SST and every CONTINUE right after it as one table, and checks each body against
// 8,224 bytes. It then walks the unique strings: a 2-byte count, a flag byte with bit 0 for wide,
// then the characters. Header offsets and record indices are kept for the EXTSST check. Returns at
// the first break in structure, with the texts read so far.
SharedStrings ReadSharedStrings(const std::vector<Record>& records) {
  SharedStrings out;
  std::size_t first = 0;
  while (first < records.size() && records[first].type != 0x00FC) ++first;
  if (first == records.size()) {
    out.problems.push_back("no SST record");
    return out;
  }
  std::vector<const Record*> parts{&records[first]};
  for (std::size_t i = first + 1; i < records.size() && records[i].type == 0x003C; ++i) parts.push_back(&records[i]);
  for (const Record* part : parts) {
    out.record_lengths.push_back(part->body.size());
    if (part->body.size() > 8224) out.problems.push_back("a record of " + std::to_string(part->body.size()) + " bytes");
  }
  const std::string& sst = parts[0]->body;
  if (sst.size() < 8) {
    out.problems.push_back("SST shorter than its counts");
    return out;
  }
  out.total = U32(sst, 0);
  const std::uint32_t unique = U32(sst, 4);
  std::size_t part = 0, at = 8;
  std::vector<std::size_t> starts;  // stream offsets of each string header
  auto problem = [&](const std::string& what) {
    out.problems.push_back("string " + std::to_string(out.texts.size()) + ": " + what);
  };
  for (std::uint32_t s = 0; s < unique; ++s) {
    // A header may start a CONTINUE with no encoding byte before it, unlike characters that carry
    // on into one.
    if (at == parts[part]->body.size()) {
      if (++part == parts.size()) {
        problem("the records end before the string");
        return out;
      }
      at = 0;
    }
    const std::string& body = parts[part]->body;
    if (at + 3 > body.size()) {
      problem("its header is split across records");
      return out;
    }
    const std::size_t chars = U16(body, at);
    const bool wide = body[at + 2] & 1;
    if (body[at + 2] & ~1) problem("rich text or phonetic flags set");
    // This is the case header_moves covers: a narrow header at 8,221 ends at 8,224 with no
    // character after it.
    if (at + 3 == body.size() || (wide && at + 4 == body.size())) problem("its header ends a record without a character");
    // The record offset, plus its 4-byte header, plus the position in the body.
    starts.push_back(parts[part]->offset + 4 + at);
    out.record_of.push_back(part);
    at += 3;
    std::string bytes;
    std::size_t left = chars * (wide ? 2 : 1);
    while (left > 0) {
      if (wide && at + 1 == parts[part]->body.size()) {
        problem("a character is split across records");
        return out;
      }
      if (at == parts[part]->body.size()) {
        // The last unit is a high surrogate when masking it with 0xFC00 gives 0xD800. bytes holds
        // an even count here, because take is rounded down to even.
        if (wide && !bytes.empty() && (U16(bytes, bytes.size() - 2) & 0xFC00) == 0xD800) {
          problem("a surrogate pair is split across records");
        }
        if (++part == parts.size()) {
          problem("the records end inside the characters");
          return out;
        }
        at = 0;
        const std::string& next = parts[part]->body;
        // Continued characters must repeat the string's encoding byte: 1 for wide, 0 for narrow.
        if (next.empty() || static_cast<unsigned char>(next[0]) != (wide ? 1 : 0)) {
          problem("a CONTINUE in the characters does not repeat the encoding byte");
          return out;
        }
        at = 1;
      }
      const std::string& cur = parts[part]->body;
      std::size_t take = std::min(left, cur.size() - at);
      // A record that ends mid-character leaves 0 here and is reported.
      if (wide) take &= ~std::size_t{1};
      if (take == 0) {
        problem("a character is split across records");
        return out;
      }
      bytes.append(cur, at, take);
      at += take;
      left -= take;
    }
    out.texts.push_back(DecodeChars(bytes, wide));
    out.wide.push_back(wide);
  }
  // The last string must end exactly at the end of the last part.
  if (part + 1 != parts.size() || at != parts[part]->body.size()) out.problems.push_back("bytes after the last string");

  // EXTSST right after the string table.
  const std::size_t ext = first + parts.size();
  if (ext >= records.size() || records[ext].type != 0x00FF) {
    out.problems.push_back("no EXTSST after the SST");
    return out;
  }
  const std::string& body = records[ext].body;
  const std::uint16_t per = U16(body, 0);
  // For 3,000 unique strings: 3,000 / 128 + 1 = 24 per group, giving 125 groups. Small tables
  // still get 8 per group.
  const std::size_t expected_per = std::max<std::size_t>(unique / 128 + 1, 8);
  if (per != expected_per) out.problems.push_back("EXTSST groups " + std::to_string(per) + " strings");
  const std::size_t buckets = (body.size() - 2) / 8;
  if (buckets != (unique + per - 1) / per) out.problems.push_back("EXTSST has " + std::to_string(buckets) + " groups");
  // Each 8-byte group holds the stream position of its first string header, then that header's
  // offset from the record start, including the 4-byte record header; its last 2 bytes go unread.
  // Only the first string of each group is checked.
  for (std::size_t b = 0; b < buckets && b * per < starts.size(); ++b) {
    const std::uint32_t position = U32(body, 2 + 8 * b);
    const std::uint16_t in_record = U16(body, 2 + 8 * b + 4);
    const std::size_t string = b * per;
    const Record* holder = parts[out.record_of[string]];
    if (position != starts[string] || holder->offset + in_record != position) {
      out.problems.push_back("EXTSST group " + std::to_string(b) + " points to " + std::to_string(position) + "/" +
                             std::to_string(in_record) + ", its string starts at " + std::to_string(starts[string]));
    }
  }
  return out;
}

// The pipe is close-on-exec, so the only copy the child keeps is the one placed on its stdout.
// args[0] is taken as a path and is not looked up. Returns the exit status, or -1 when the pipe or
// the spawn fails or the child did not exit normally.
int RunProgram(const std::vector<std::string>& argv, std::string* out) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without this close, read would never see end of file.
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    return -1;
  }
  char buffer[1 << 16];
  ssize_t got;
  // Stdout is drained even when out is null, so the child never blocks on a full pipe; interrupted
  // reads are retried.
  while ((got = read(pipe_fds[0], buffer, sizeof buffer)) != 0) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (out) out->append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs xls_read.py from the test executable's folder with the mode and the paths. A nonzero exit,
// or output that is not JSON, gives a null value. Only stdout is read.
Json::Value ReadWithPython(const std::string& mode, const std::vector<std::string>& paths) {
  std::vector<std::string> argv{"/usr/bin/python3", testenv::ExecutableDir() + "/xls_read.py", mode};
  argv.insert(argv.end(), paths.begin(), paths.end());
  std::string out;
  if (RunProgram(argv, &out) != 0) return Json::Value();
  Json::Value parsed;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(out);
  if (!Json::parseFromStream(builder, in, &parsed, &errors)) return Json::Value();
  return parsed;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Rows of fields; quoted fields may hold separators, quotes and newlines.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  // A quote also opens quoting inside an unquoted field, so a"b"c reads as abc. CR, LF and CRLF
  // each end a row, and an empty line gives a row of one empty field.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field.push_back(c);
      }
      continue;
    }
    // Set before the quote test, so a last line holding only a quoted field still becomes a row; a
    // text ending in a newline adds no extra row.
    any = true;
    if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      any = false;
    } else {
      field.push_back(c);
    }
  }
  if (any) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

int ConvertToCsvWithLibreOffice(const std::vector<std::string>& paths, const std::string& outFolder,
                                std::string* log) {
  // A fresh profile folder keeps this run apart from other LibreOffice profiles. In the filter
  // options, 44 and 34 are the character codes of comma and double quote, as ParseCsv expects, and
  // the final -1 asks for every sheet. Returns soffice's exit status, with its stdout in log.
  const std::string profile = testenv::MakeTempDir("profile");
  std::vector<std::string> argv = {
      "/usr/bin/soffice", "-env:UserInstallation=file://" + profile, "--headless", "--norestore",
      "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
      "--outdir", outFolder};
  argv.insert(argv.end(), paths.begin(), paths.end());
  return RunProgram(argv, log);
}

Json::Value FirstSheet(const std::string& path) {
  // Null when the script fails; otherwise the first sheet under the path's entry.
  Json::Value all = ReadWithPython("cells", {path});
  return all.isObject() ? all[path]["sheets"][0] : Json::Value();
}

Json::Value CellAt(const Json::Value& sheet, int row, int column) {
  // A linear search in which each cell is an array starting with its row and column; returns null
  // when no cell matches.
  for (const Json::Value& cell : sheet["cells"])
    if (cell[0].asInt() == row && cell[1].asInt() == column) return cell;
  return Json::Value();
}

}  // namespace xls_test
