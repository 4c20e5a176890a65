/*
 * Tells which archiver a file belongs to and runs the configured commands that extract from
 * archives or add to them. Identification yields a kind number; for an external kind, that number
 * less kArchiveKindExternal is the index RunArchiver expects in request.external. A run goes from
 * the request's use to its traits and command template, then through the macro values to one shell
 * line, its capture files and its directory. The macro values belong to the caller's context and
 * are overwritten by each run that has a command. Archive and directory paths keep the board's
 * spelling until HostPath turns them into what the command can use.
 */
#include "archives/archiver.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "archives/archiver_messages.h"
#include "archives/byte_source.h"
#include "archives/rar5_reader.h"
#include "archives/rar_reader.h"
#include "base/log.h"

namespace {

// Must stay at least as long as the longest signature IdentifyArchive tests, since the markers are
// looked for in this one read.
constexpr size_t kLeadingBytes = 12;
constexpr std::array<uint8_t, 4> kZipLocalHeader = {0x50, 0x4B, 0x03, 0x04};
// The platform's current directory is read into a buffer of this size.
constexpr size_t kCwdBuffer = 80;

// A definition without IDENT bytes matches whatever the file holds, even if its offset is
// negative. Otherwise the whole sequence must be there: a failed read, or one cut short by the end
// of the file, is no match. The negative test has to precede the cast, which would turn -1 into a
// huge offset.
bool IdentMatches(ByteSource& src, const ArcDef& def) {
  if (def.ident_bytes.empty()) return true;
  if (def.ident_offset < 0) return false;
  std::vector<uint8_t> bytes(def.ident_bytes.size());
  std::optional<size_t> got = src.ReadAt(static_cast<uint64_t>(def.ident_offset), bytes);
  return got && *got == bytes.size() && bytes == def.ident_bytes;
}

bool IsRoot(std::string_view path) { return path == "\\" || path == "/"; }

// Without drive, one trailing separator removed; a root stays a root.
std::string DirectoryOf(std::string_view path) {
  // The drive goes first so that the root test sees "C:\" as "\" and keeps it. "C:\TMP\" becomes
  // "\TMP", and a bare "C:" becomes empty.
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  if (IsRoot(path)) return std::string(path);
  std::string dir(path);
  if (!dir.empty() && dir.back() == PathSeparatorOf(dir)) dir.pop_back();
  return dir;
}

// The command may run in another directory, so the capture file is anchored at the start
// directory; without one the bare name is used.
std::string CapturePath(const ArchiverContext& ctx, const char* name) {
  if (ctx.start_directory.empty()) return name;
  return WithTrailingSeparator(ctx.start_directory) + name;
}

// What differs between the uses apart from the command itself; module, first_line and first_level
// shape the log line that opens a run.
struct UseTraits {
  int module;
  const char* first_line;
  int first_level;
  bool work_directory;  // else the area's download directory
  bool diz_is_path;     // $(DIZ) names a file of ours, not a member
};

UseTraits TraitsOf(ArchiverUse use) {
  switch (use) {
    case ArchiverUse::kRarExtract:
      return {kModReadRar, kArchiverExtract, kLevelDetail, true, false};
    case ArchiverUse::kRarAddDescription:
      return {kModReadRar, kArchiverAdd, kLevelProgress, true, true};
    case ArchiverUse::kRarAddHeader:
      return {kModReadRar, kArchiverAdd, kLevelProgress, false, false};
    case ArchiverUse::kZipAddDescription:
      return {kModReadZip, kArchiverAdd, kLevelProgress, true, true};
    case ArchiverUse::kZipAddHeader:
      return {kModReadZip, kArchiverAdd, kLevelProgress, false, false};
    case ArchiverUse::kExternalExtract:
      return {kModReadFile, kArchiverExtract, kLevelDetail, true, false};
  }
  // Reached only by a value outside the enumeration, which is treated as a RAR extraction. The
  // switch has no default, so compilers can warn when a new use is not handled.
  return {kModReadRar, kArchiverExtract, kLevelDetail, true, false};
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A relative path names a file from the start directory; a command that runs
// in the work directory gets it from there.
std::string FromStartDirectory(const ArchiverContext& ctx, std::string_view path) {
  // The drive is skipped for the test and dropped when the path is joined: from "/bbs", "D:TMP"
  // gives "/bbs/TMP". A rooted path such as "D:\TMP" comes back whole, drive included, and so does
  // an empty one.
  std::string_view rest = path;
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
  if (ctx.start_directory.empty() || rest.empty() || IsSeparator(rest.front())) {
    return std::string(path);
  }
  return WithTrailingSeparator(ctx.start_directory) + std::string(rest);
}

// Another program cannot read the board's conventions: it gets the path as
// our own calls find it on the host.
std::string HostPathOf(const ArchiverContext& ctx, std::string_view path) {
  return ctx.platform.HostPath(FromStartDirectory(ctx, path));
}

// A member's folders as the archivers of this host name them: RAR archives
// made on DOS store them with '\'.
std::string MemberNameOnHost(std::string_view name) {
  std::string host(name);
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

// NAME in DIR as spelt on disk, still a bare name for a command run in DIR.
std::string HostNameIn(const ArchiverContext& ctx, std::string_view dir, std::string_view name) {
  // Without this, an empty name would resolve to the directory and yield a piece of its path as if
  // it were a file.
  if (name.empty()) return std::string();
  const std::string host = HostPathOf(
      ctx, dir.empty() ? std::string(name) : WithTrailingSeparator(dir) + std::string(name));
  const size_t slash = host.rfind('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// The result points into config, which must outlive its use. Null means the block has no such
// command or the external index is out of range.
const MacroString* CommandOf(const Config& config, const ArchiverRequest& request) {
  auto get = [](const std::optional<MacroString>& c) { return c ? &*c : nullptr; };
  switch (request.use) {
    case ArchiverUse::kRarExtract: return get(config.rar_def.extract);
    case ArchiverUse::kRarAddDescription:
    case ArchiverUse::kRarAddHeader: return get(config.rar_def.add);
    case ArchiverUse::kZipAddDescription:
    case ArchiverUse::kZipAddHeader: return get(config.zip_def.add);
    case ArchiverUse::kExternalExtract:
      if (request.external >= config.external_defs.size()) return nullptr;
      return get(config.external_defs[request.external].extract);
  }
  return nullptr;
}

// Only logs; the caller still gets the raw result. For a RAR add any nonzero result is logged as
// an error with errno, while for a ZIP add only -1 is, and other statuses are logged as they are.
// Extractions log nothing here.
void Judge(ArchiverUse use, int result, int error) {
  switch (use) {
    case ArchiverUse::kRarAddDescription:
    case ArchiverUse::kRarAddHeader:
      if (result != 0) {
        lprintf(kModReadRar, kLevelTrace, kArchiverError, error);
      } else {
        lprintf(kModReadRar, kLevelTrace, "%s", kArchiverReturnOk);
      }
      break;
    case ArchiverUse::kZipAddDescription:
    case ArchiverUse::kZipAddHeader:
      if (result == -1) {
        lprintf(kModReadZip, kLevelTrace, kArchiverError, error);
      } else {
        lprintf(kModReadZip, kLevelTrace, kArchiverReturn, result);
      }
      break;
    case ArchiverUse::kRarExtract:
    case ArchiverUse::kExternalExtract: break;
  }
}

}  // namespace

int IdentifyArchive(ByteSource& src, const Config& config) {
  std::array<uint8_t, kLeadingBytes> lead{};
  // A failed read counts as zero bytes, so no built-in signature is found, but the external
  // definitions are still tried.
  size_t got = src.ReadAt(0, lead).value_or(0);
  std::span<const uint8_t> head(lead.data(), got);

  int kind = kArchiveKindNone;
  if (StartsWithRarMarker(head) || StartsWithRar5Marker(head)) kind = kArchiveKindRar;
  // The size test guards std::equal, which reads four bytes from head whatever its length.
  if (head.size() >= kZipLocalHeader.size() &&
      std::equal(kZipLocalHeader.begin(), kZipLocalHeader.end(), head.begin())) {
    kind = kArchiveKindZip;
  }
  // Runs after the built-in tests and overrides them, so a definition can take over RAR or ZIP
  // files. The definition at index 2 gives kind 102.
  for (size_t i = 0; i < config.external_defs.size(); ++i) {
    if (IdentMatches(src, config.external_defs[i])) {
      return kArchiveKindExternal + static_cast<int>(i);
    }
  }
  return kind;
}

OpenedArchive OpenArchive(FileSystem& files, const Config& config, std::string_view path) {
  OpenedArchive opened;
  opened.src = FileByteSource::Open(files, path);
  if (!opened.src) {
    lprintf(kModReadFile, kLevelWarning, kArchiverCannotOpen, std::string(path).c_str());
    return opened;
  }
  opened.kind = IdentifyArchive(*opened.src, config);
  return opened;
}

// The opened file is closed again on return, as the temporary that owns it is destroyed.
int IdentifyArchive(FileSystem& files, const Config& config, std::string_view path) {
  return OpenArchive(files, config, path).kind;
}

std::string WorkDirectory(const Config& config) {
  if (config.tmp_dir.empty()) return std::string();
  return DirectoryOf(config.tmp_dir);
}

// Keeps the drive of ARC.TMP_DIR, unlike WorkDirectory.
std::string WorkFilePath(const Config& config, std::string_view name) {
  if (config.tmp_dir.empty()) return std::string(name);
  return WithTrailingSeparator(config.tmp_dir) + std::string(name);
}

std::string DownloadDirectory(std::string_view download_path) { return DirectoryOf(download_path); }

std::string_view PathBaseName(std::string_view path) {
  // The colon counts as a separator, so "C:A.RAR" gives "A.RAR"; a path ending in a separator
  // gives an empty name. The result is a view into the argument and lives no longer than its text.
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

int RunArchiver(ArchiverContext& ctx, const ArchiverRequest& request) {
  const UseTraits traits = TraitsOf(request.use);
  const MacroString* command = CommandOf(ctx.config, request);
  // Copied because a string_view need not end in a null character, which %s relies on.
  const std::string left(request.shown_left);
  const std::string right(request.shown_right);
  lprintf(traits.module, traits.first_level, traits.first_line, left.c_str(), right.c_str());
  // The opening line is already logged, so a missing command still leaves a trace of the attempt.
  // The macro values are left untouched.
  if (command == nullptr) return -1;

  // A command in the work directory needs the full path of an archive that lies elsewhere, whereas
  // a header add runs beside its archive and gets bare names. For extractions $(DIZ) is a name
  // inside the archive, so only its separators are changed and it is never looked up on disk.
  if (traits.work_directory) {
    ctx.macros.arc = HostPathOf(ctx, request.arc);
    ctx.macros.diz = traits.diz_is_path ? HostPathOf(ctx, request.diz)
                                        : MemberNameOnHost(request.diz);
  } else {
    ctx.macros.arc = HostNameIn(ctx, request.download_path, request.arc);
    ctx.macros.diz = HostNameIn(ctx, request.download_path, request.diz);
  }
  // Values are quoted for the shell: names from upload directories and
  // archives must not change what the command does.
  const std::string line = ExpandMacroString(command, ctx.macros, MacroQuoting::kShell);

  CommandCapture capture;
  if (request.use == ArchiverUse::kExternalExtract) {
    capture.stdout_path = CapturePath(ctx, kCaptureExternalOut);
    capture.stdout_append = true;
    capture.stderr_path = CapturePath(ctx, kCaptureExternalErr);
    capture.stderr_append = true;
  } else {
    capture.stdout_path = CapturePath(ctx, kCaptureArchiver);
    // A RAR extraction starts its capture file afresh; the adds append to that same file.
    capture.stdout_append = request.use != ArchiverUse::kRarExtract;
  }
  lprintf(kModReadRar, kLevelDetail, kArchiverExecuting, line.c_str());

  // The platform runs the command in this directory and leaves our own
  // current directory, the start directory, as it was.
  const std::string board_dir = traits.work_directory ? WorkDirectory(ctx.config)
                                                      : DownloadDirectory(request.download_path);
  // An empty board_dir stays empty here, and dir with it. Both forms are kept because
  // DirectoryExists is asked with the board's spelling while the command gets the host path.
  const std::string from_start = FromStartDirectory(ctx, board_dir);
  const std::string dir = board_dir.empty() ? std::string() : ctx.platform.HostPath(from_start);
  if (request.use == ArchiverUse::kExternalExtract) {
    const bool entered = !dir.empty() && ctx.platform.DirectoryExists(from_start);
    std::string shown = entered ? dir : ctx.platform.CurrentDirectory();
    // Leaves at most 79 characters, as a buffer of 80 with its terminating null would.
    if (shown.size() >= kCwdBuffer) shown.resize(kCwdBuffer - 1);
    lprintf(kModReadFile, kLevelTrace, kArchiverCwd, entered ? 0 : -1, shown.c_str());
  }

  // Cleared after the logging and directory calls above, so that an error left by them is not
  // taken for the command's.
  errno = 0;
  // An add changes an archive of the board: a platform that keeps the board
  // as it is may leave it out.
  const bool adds = request.use != ArchiverUse::kRarExtract &&
                    request.use != ArchiverUse::kExternalExtract;
  const int result = adds ? ctx.platform.RunChangingCommand(line, dir, capture)
                          : ctx.platform.RunCommand(line, dir, capture);
  // Saved before Judge logs, since logging may itself change errno.
  const int error = errno;
  Judge(request.use, result, error);
  return result;
}
