// The disk work of a FILELIST run and nothing else, for bench/run.py: read
// every area's FILES.BBS, list and stat its directory, write one backup file
// of all lists, then write every FILES.BBS again through FILES.BB$ (synced),
// keep the old one as FILES.Bak and rename the new one into place.
//
//   korvex_baseline                 the whole run, from the board's folder
//   korvex_baseline --read-only     only reading the lists and the directories
//   korvex_baseline --changed DIR.. reads and lists every area, then does the
//                                   whole run's work for the areas DIR... only
//                                   (their backup goes to backup.bbs.bench, so
//                                   that korvex's own backup.bbs stays as it is)
//   korvex_baseline --area DIR      one area's work: read, list, write
//   korvex_baseline --write-copy F  writes the bytes of the files F... again,
//                                   each through F.$$$ (synced) and a rename
//
// The first four take --lists F... last: the bytes of the files F... are
// written again after the run, as --write-copy does (the file lists).
//
// The times of the parts go to standard error as "part seconds" lines.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Entry {
  std::string name;
  off_t size;
  time_t mtime;
};

struct Area {
  std::string dir;
  std::string list;
  std::vector<Entry> entries;
};

bool ReadFile(const std::string& path, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return false;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < out.size()) {
    ssize_t n = read(fd, out.data() + got, out.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  close(fd);
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool WriteSynced(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

bool IEquals(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The Download lines of filearea.ctl and of the files it includes.
void ReadAreas(const std::string& ctl, std::vector<Area>& areas, int depth) {
  std::string text;
  if (depth > 8 || !ReadFile(ctl, text)) return;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    char word[64], value[1024];
    if (std::sscanf(line.c_str(), " %63s %1023s", word, value) != 2) continue;
    if (IEquals(word, "Download")) {
      std::string dir = value;
      if (!dir.empty() && dir.back() != '/') dir += '/';
      areas.push_back(Area{dir, dir + "FILES.BBS", {}});
    } else if (IEquals(word, "Include")) {
      ReadAreas(value, areas, depth + 1);
    }
  }
}

void ListDirectory(Area& area) {
  int dir_fd = open(area.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return;
  DIR* d = fdopendir(dir_fd);
  if (!d) {
    close(dir_fd);
    return;
  }
  while (struct dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    struct stat st;
    if (fstatat(dir_fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    area.entries.push_back(Entry{e->d_name, st.st_size, st.st_mtime});
  }
  closedir(d);
}

// The old list is kept under FILES.Bak before the new one replaces it.
bool ReplaceList(const Area& area, const std::string& bytes) {
  std::string temp = area.list.substr(0, area.list.size() - 1) + "$";
  std::string bak = area.list.substr(0, area.list.size() - 2) + "ak";
  if (!WriteSynced(temp, bytes)) return false;
  struct stat st;
  if (lstat(bak.c_str(), &st) != 0) {
    (void)link(area.list.c_str(), bak.c_str());
  } else {
    std::string bak_temp = bak + ".tmp";
    if (link(area.list.c_str(), bak_temp.c_str()) == 0) (void)rename(bak_temp.c_str(), bak.c_str());
  }
  if (rename(temp.c_str(), area.list.c_str()) != 0) return false;
  return stat(area.list.c_str(), &st) == 0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int WriteCopies(int argc, char** argv) {
  std::vector<std::string> bytes(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    if (!ReadFile(argv[i], bytes[static_cast<size_t>(i)])) {
      std::fprintf(stderr, "korvex_baseline: cannot read %s\n", argv[i]);
      return 1;
    }
  }
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < argc; ++i) {
    std::string temp = std::string(argv[i]) + ".$$$";
    if (!WriteSynced(temp, bytes[static_cast<size_t>(i)]) || rename(temp.c_str(), argv[i]) != 0) {
      std::fprintf(stderr, "korvex_baseline: cannot write %s\n", argv[i]);
      return 1;
    }
  }
  std::fprintf(stderr, "write %.6f\n", Seconds(start));
  return 0;
}

}  // namespace

enum class Mode { kWhole, kReadOnly, kChanged, kArea };

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--write-copy") == 0)
    return WriteCopies(argc - 2, argv + 2);
  Mode mode = Mode::kWhole;
  std::vector<std::string> chosen;
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "--read-only") == 0) {
    mode = Mode::kReadOnly;
    ++arg;
  } else if (arg < argc &&
             (std::strcmp(argv[arg], "--changed") == 0 || std::strcmp(argv[arg], "--area") == 0)) {
    mode = std::strcmp(argv[arg], "--area") == 0 ? Mode::kArea : Mode::kChanged;
    for (++arg; arg < argc && std::strcmp(argv[arg], "--lists") != 0; ++arg)
      chosen.push_back(argv[arg]);
  }
  int lists_at = argc;
  if (arg < argc && std::strcmp(argv[arg], "--lists") == 0) lists_at = arg + 1;
  // The list bytes are read before the clock starts: korvex has them in memory.
  std::vector<std::string> list_bytes;
  for (int i = lists_at; i < argc; ++i) {
    list_bytes.emplace_back();
    if (!ReadFile(argv[i], list_bytes.back())) {
      std::fprintf(stderr, "korvex_baseline: cannot read %s\n", argv[i]);
      return 1;
    }
  }

  auto start = std::chrono::steady_clock::now();
  std::vector<Area> areas;
  ReadAreas("filearea.ctl", areas, 0);
  auto is_chosen = [&](const Area& area) {
    if (mode == Mode::kWhole || mode == Mode::kReadOnly) return true;
    for (const std::string& dir : chosen)
      if (area.dir == dir || area.dir == dir + "/") return true;
    return false;
  };
  std::vector<std::string> lists(areas.size());
  size_t entries = 0;
  size_t worked = 0;
  for (size_t i = 0; i < areas.size(); ++i) {
    if (mode == Mode::kArea && !is_chosen(areas[i])) continue;
    if (!ReadFile(areas[i].list, lists[i])) std::fprintf(stderr, "no %s\n", areas[i].list.c_str());
    ListDirectory(areas[i]);
    entries += areas[i].entries.size();
    worked += is_chosen(areas[i]) ? 1 : 0;
  }
  std::fprintf(stderr, "read+list %.6f\n", Seconds(start));
  std::fprintf(stderr, "areas %zu entries %zu chosen %zu\n", areas.size(), entries, worked);
  if (worked != (mode == Mode::kWhole || mode == Mode::kReadOnly ? areas.size() : chosen.size())) {
    std::fprintf(stderr, "korvex_baseline: %zu of the %zu areas asked for are in filearea.ctl\n",
                 worked, chosen.size());
    return 1;
  }
  if (mode == Mode::kReadOnly) return 0;

  if (mode != Mode::kArea) {
    auto backup_start = std::chrono::steady_clock::now();
    const char* name = mode == Mode::kWhole ? "backup.bbs" : "backup.bbs.bench";
    std::string backup;
    for (size_t i = 0; i < areas.size(); ++i) {
      if (!is_chosen(areas[i])) continue;
      backup += areas[i].list;
      backup += '\0';
      backup += std::to_string(lists[i].size());
      backup += '\0';
      backup += lists[i];
    }
    std::string temp = std::string(name) + ".tmp";
    if (!WriteSynced(temp, backup) || rename(temp.c_str(), name) != 0) {
      std::fprintf(stderr, "korvex_baseline: cannot write %s\n", name);
      return 1;
    }
    std::fprintf(stderr, "backup %.6f\n", Seconds(backup_start));
  }

  auto write_start = std::chrono::steady_clock::now();
  int failed = 0;
  for (size_t i = 0; i < areas.size(); ++i) {
    if (is_chosen(areas[i]) && !ReplaceList(areas[i], lists[i])) ++failed;
  }
  std::fprintf(stderr, "write %.6f\n", Seconds(write_start));

  auto lists_start = std::chrono::steady_clock::now();
  for (int i = lists_at; i < argc; ++i) {
    std::string temp = std::string(argv[i]) + ".$$$";
    const std::string& bytes = list_bytes[static_cast<size_t>(i - lists_at)];
    if (!WriteSynced(temp, bytes) || rename(temp.c_str(), argv[i]) != 0) ++failed;
  }
  if (lists_at < argc) std::fprintf(stderr, "lists %.6f\n", Seconds(lists_start));
  std::fprintf(stderr, "total %.6f\n", Seconds(start));
  return failed == 0 ? 0 : 3;
}
