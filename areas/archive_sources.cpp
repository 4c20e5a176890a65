/*
 * Gives an archive's record its description from the first source that has one: the archive
 * itself, then the header file beside it, then the default lines of its kind. An empty
 * record.lines means that the search is still on. IdentifyArchive keeps a RAR or ZIP open in
 * opened_ and SourceArchive takes it out again, so the two belong together, one after the other,
 * for the same path. After a RAR or ZIP search the header's flags decide what is added to the
 * archive and whether the header file goes.
 */
#include "areas/archive_sources.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "areas/archive_sources_messages.h"
#include "areas/header_file.h"
#include "base/log.h"

namespace {

// The lists give an archive's size after an add; its date stays.
void TakeSize(FileRecord& record, std::optional<uint64_t> size) {
  using Size = decltype(record.size);
  // No size leaves the record's as it was. A size beyond the field's range is clamped, not
  // wrapped: an unsigned 32-bit field would hold 4294967295 for a 5000000000 byte archive.
  if (size)
    record.size = static_cast<Size>(std::min<uint64_t>(*size, std::numeric_limits<Size>::max()));
}

}  // namespace

ArchiveSources::ArchiveSources(int start_drive, std::string start_directory,
                               FileIdDizWriter write_file_id_diz)
    : start_drive_(start_drive),
      start_directory_(std::move(start_directory)),
      write_file_id_diz_(std::move(write_file_id_diz)) {}

DescriptionOps ArchiveSources::Ops(DescribeContext& ctx) {
  // The pointer to work_directory_exists_ lets what is learned for one file serve the next, though
  // the bundle is built anew each time.
  return DescriptionOps{
      ArchiverContext{ctx.config, ctx.platform, ctx.macros, start_drive_, start_directory_},
      ctx.tally, ctx.screen, write_file_id_diz_, &work_directory_exists_};
}

bool ArchiveSources::HeaderExists(DescribeContext& ctx, const DescribeTarget& target) const {
  // A true result therefore also promises that auto_uue is not null; the callers dereference it on
  // that ground.
  if (target.auto_uue == nullptr) return false;
  const std::string header = HeaderPath(target.path);
  // Opened only as a probe and closed at once. A missing header is silently false, while a refused
  // one is also logged and noted.
  if (ctx.platform.OpenRead(header) != nullptr) return true;
  if (ctx.platform.LastReadRefused()) RefuseSource(ctx, header);
  return false;
}

void ArchiveSources::ReadHeader(DescribeContext& ctx, DescribeTarget& target,
                                const std::string& header) {
  lprintf(kModReadFile, kLevelTrace, "%s", kSourceExtractingHeader);
  FreeLines(target.record.lines);
  target.record.lines =
      ReadHeaderDescription(ctx.platform, header, *target.auto_uue, ctx.macros, ctx.tally);
}

int ArchiveSources::IdentifyArchive(DescribeContext& ctx, std::string_view path) {
  OpenedArchive opened = OpenArchive(ctx.platform, ctx.config, path);
  // A null source alone is no refusal; the platform has to be asked, and before its next read.
  if (!opened.src && ctx.platform.LastReadRefused()) {
    RefuseSource(ctx, path);
    return kArchiveKindRefused;
  }
  // Only the built-in readers read the file again.
  if (opened.kind == kArchiveKindRar || opened.kind == kArchiveKindZip) {
    opened_path_ = std::string(path);
    opened_ = std::move(opened.src);
  } else {
    // Closes what an earlier RAR or ZIP may have left open.
    opened_.reset();
  }
  return opened.kind;
}

void ArchiveSources::SourceHeader(DescribeContext& ctx, DescribeTarget& target) {
  if (HeaderExists(ctx, target)) ReadHeader(ctx, target, HeaderPath(target.path));
}

void ArchiveSources::SourceArchive(DescribeContext& ctx, DescribeTarget& target, int kind) {
  std::unique_ptr<ByteSource> opened = std::move(opened_);
  // A source left over from another file must not be read as this one; the reader then gets null.
  if (opened && opened_path_ != target.path) opened.reset();
  if (kind == kArchiveKindRar || kind == kArchiveKindZip) {
    SourceRarOrZip(ctx, target, kind, std::move(opened));
  } else if (kind >= kArchiveKindExternal &&
             static_cast<size_t>(kind - kArchiveKindExternal) < ctx.config.external_defs.size()) {
    // The kind less the base is the index: with two definitions, 101 gives index 1, while 102 is
    // out of range and ends with the default lines of an unknown format.
    SourceExternal(ctx, target, static_cast<size_t>(kind - kArchiveKindExternal));
  } else {
    DescriptionSources::SourceArchive(ctx, target, kind);
  }
}

void ArchiveSources::SourceRarOrZip(DescribeContext& ctx, DescribeTarget& target, int kind,
                                    std::unique_ptr<ByteSource> opened) {
  const bool rar = kind == kArchiveKindRar;
  const ArcDef& def = rar ? ctx.config.rar_def : ctx.config.zip_def;
  DescriptionOps ops = Ops(ctx);
  FileRecord& record = target.record;

  lprintf(kModReadFile, kLevelTrace, "%s", rar ? kSourceRarLooking : kSourceZipLooking);
  // A ZIP is always searched, a RAR only when its definition has extract set.
  if (!rar) {
    record.lines = FindDescriptionInZip(ops, target.path, std::move(opened));
  } else if (def.extract) {
    record.lines = FindDescriptionInRar(ops, target.path, std::move(opened));
  }
  // A RAR that was not searched still has its source open here; it is closed before the steps
  // below change the archive.
  opened.reset();

  const std::string header = HeaderPath(target.path);
  const bool header_exists = HeaderExists(ctx, target);
  if (record.lines.empty() && header_exists) {
    ReadHeader(ctx, target, header);
    // Reached only when the archive had no description of its own, so the one just read from the
    // header is what gets added.
    if ((target.auto_uue->hdr_flags & kHdrAddDiz) != 0 && def.add) {
      TakeSize(record, AddDescriptionToArchive(ops, kind, target.area, record, target.path));
    }
  }
  // Comes after the add above, so that default lines are not added to the archive as its
  // description.
  MarkRecord(ctx, record, kSourceNoDescription, def.no_desc);
  if (!header_exists) return;
  // Unlike the description, the header is added even when the archive already described itself.
  if ((target.auto_uue->hdr_flags & kHdrAddHdr) != 0 && def.add) {
    TakeSize(record,
             AddHeaderToArchive(ops, kind, target.area, record, HeaderPath(record.name.view())));
  }
  // Last, since the steps above still need the header file.
  if ((target.auto_uue->hdr_flags & kHdrDelHdr) != 0) (void)ctx.platform.RemoveFile(header);
}

void ArchiveSources::SourceExternal(DescribeContext& ctx, DescribeTarget& target, size_t external) {
  const ArcDef& def = ctx.config.external_defs[external];
  DescriptionOps ops = Ops(ctx);
  FileRecord& record = target.record;

  // An external archive takes the same order of sources, but nothing is added to it here.
  record.lines = ExtractWithExternal(ops, external, target.path);
  const std::string header = HeaderPath(target.path);
  const bool header_exists = HeaderExists(ctx, target);
  if (record.lines.empty() && header_exists) ReadHeader(ctx, target, header);
  MarkRecord(ctx, record, kSourceNoDescription, def.no_desc);
  if (header_exists && (target.auto_uue->hdr_flags & kHdrDelHdr) != 0) {
    (void)ctx.platform.RemoveFile(header);
  }
}

void ArchiveSources::AddMissingDescription(DescribeContext& ctx, DescribeTarget& target) {
  DescriptionOps ops = Ops(ctx);
  // The leading colons call the free function; without them the name would find this method.
  const MissingDescriptionResult added = ::AddMissingDescription(ops, target.area, target.record);
  if (added.refused) RefuseSource(ctx, target.path);
  TakeSize(target.record, added.size);
}
