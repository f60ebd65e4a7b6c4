#include "setup/update/file_swap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "shell/keep_old_bytes.h"

namespace update {

namespace {

std::function<void(const std::string&)>& AfterMoveHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

struct Planned {
  const SwapItem* item = nullptr;
  std::string backup;  // empty: nothing to put back, the target was new
  bool moved = false;
};

std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

void RemoveBackups(const std::vector<Planned>& plan) {
  for (const Planned& p : plan) {
    if (!p.backup.empty()) unlink(p.backup.c_str());
  }
}

// Undoes the moves, newest first. The new bytes stay under the temporary
// name where they can, so the next run need not download them again.
void PutBack(std::vector<Planned>& plan, std::string* error) {
  for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
    if (!it->moved) continue;
    const std::string& target = it->item->target;
    const std::string& temporary = it->item->temporary;
    if (it->backup.empty()) {
      if (rename(target.c_str(), temporary.c_str()) != 0) {
        *error += "; " + Reason("cannot take back", target);
      }
    } else {
      KeepOldBytes(target, temporary);
      if (rename(it->backup.c_str(), target.c_str()) != 0) {
        *error += "; " + Reason("cannot restore", target);
        continue;
      }
      it->backup.clear();
    }
    it->moved = false;
  }
}

// The new bytes reach the disk before a rename makes them the program's, so
// a power cut cannot leave an empty file under a program's name.
bool SyncFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

}  // namespace

unsigned ModeForNewFile(const std::string& path) {
  char head[4] = {};
  ssize_t got = 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    got = read(fd, head, sizeof head);
    close(fd);
  }
  const bool elf = got == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0;
  const bool script = got >= 2 && head[0] == '#' && head[1] == '!';
  return elf || script ? 0755 : 0644;
}

void SetAfterMoveHookForTesting(std::function<void(const std::string& target)> hook) {
  AfterMoveHook() = std::move(hook);
}

bool SwapFilesIn(const std::vector<SwapItem>& items, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  error->clear();

  std::vector<Planned> plan;
  plan.reserve(items.size());
  // Before any move: every download is there, has its mode and every
  // existing target its backup.
  for (const SwapItem& item : items) {
    Planned p;
    p.item = &item;
    struct stat tmp {};
    const bool found = lstat(item.temporary.c_str(), &tmp) == 0;
    if (!found || !S_ISREG(tmp.st_mode)) {
      if (found) errno = EINVAL;
      *error = Reason("no downloaded file", item.temporary);
      RemoveBackups(plan);
      return false;
    }
    unsigned mode = 0;
    struct stat old {};
    if (lstat(item.target.c_str(), &old) == 0) {
      // A folder in the way cannot be backed up; its rename fails below
      // and everything goes back.
      if (!S_ISDIR(old.st_mode)) {
        p.backup = item.target + kBackupSuffix;
        if ((unlink(p.backup.c_str()) != 0 && errno != ENOENT) ||
            KeepOldBytes(item.target, p.backup) != 0) {
          *error = Reason("cannot back up", item.target);
          p.backup.clear();
          RemoveBackups(plan);
          return false;
        }
        mode = S_ISREG(old.st_mode) ? (old.st_mode & 07777) : ModeForNewFile(item.temporary);
      } else {
        mode = ModeForNewFile(item.temporary);
      }
    } else {
      mode = ModeForNewFile(item.temporary);
    }
    plan.push_back(std::move(p));
    if (chmod(item.temporary.c_str(), mode) != 0 || !SyncFile(item.temporary)) {
      *error = Reason("cannot prepare", item.temporary);
      RemoveBackups(plan);
      return false;
    }
  }

  for (Planned& p : plan) {
    if (rename(p.item->temporary.c_str(), p.item->target.c_str()) != 0) {
      *error = Reason("cannot move over", p.item->target);
      PutBack(plan, error);
      RemoveBackups(plan);
      return false;
    }
    p.moved = true;
    if (AfterMoveHook()) AfterMoveHook()(p.item->target);
  }
  RemoveBackups(plan);
  return true;
}

}  // namespace update
