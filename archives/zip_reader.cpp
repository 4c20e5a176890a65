/*
 * Finds the description file in a ZIP archive and unpacks it into the work directory. WalkZip
 * hands each member to Extractor::Visit, which passes over encrypted and non-matching ones,
 * unpacks the first match it can create a file for, and stops the walk. The outcome collects in
 * the extractor's result, which ExtractZipDescription copies, completes with the walk's end and
 * turns into log lines. ZipHasDescription runs the same name test without writing anything.
 */
#include "archives/zip_reader.h"

#include <cstdlib>

#include "archives/archiver.h"
#include "archives/archiver_messages.h"
#include "archives/description_name.h"
#include "archives/zip_messages.h"
#include "base/ascii.h"
#include "base/log.h"
#include "base/memory_tally.h"
#include "base/run_failure.h"

namespace {

// Gives the stem that kZipMethodLine completes with its ending. Visit logs it before testing
// whether the method is supported, so every method number needs an answer here.
const char* MethodWord(uint16_t method) {
  switch (method) {
    case 0: return kZipWordCopy;
    case 1: return kZipWordUnshrink;
    case 2:
    case 3:
    case 4:
    case 5: return kZipWordExpand;
    case 6: return kZipWordExplod;
    case 7: return kZipWordNone;
    case 8: return kZipWordInflat;
    default: return kZipWordUnknown;
  }
}

// Writes through an OutputFile, counting the CRC of what it writes; bytes
// past the limit are refused.
class CheckedFileSink : public CrcSink {
 public:
  // The file is held by reference and must outlive the sink.
  CheckedFileSink(OutputFile& file, uint64_t limit) : CrcSink(limit), file_(file) {}

 protected:
  // CrcSink makes Accept final, so the file write hooks in here; returning false reports a write
  // error.
  bool PassOn(std::span<const uint8_t> bytes) override {
    return file_.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

 private:
  OutputFile& file_;
};

// Serves one walk: result_ keeps its defaults until a member is written, and Visit then stops the
// walk, so it is filled at most once. The references and the name span must stay valid for that
// long.
class Extractor {
 public:
  Extractor(FileSystem& files, std::string_view tmp_dir, StatusScreen& screen,
            std::span<const std::string> desc_names)
      : files_(files),
        out_dir_(WithTrailingSeparator(AsciiUppered(tmp_dir))),
        screen_(screen),
        desc_names_(desc_names) {}

  ZipVisit Visit(const ZipMember& m, ByteSource& src) {
    ZipMemberName name = ConvertMemberName(m.name);
    // Tested before the name, so an encrypted description is passed over and a later unencrypted
    // one can still be chosen.
    if (m.encrypted()) {
      screen_.MemberLine(name.base, kMemberLineEncrypted);
      lprintf(kModReadZip, kLevelDetail, kZipEncryptedFile, name.full.c_str());
      return ZipVisit::kNext;
    }
    if (!IsDescriptionMember(name, desc_names_)) {
      screen_.MemberLine(name.base, kMemberLineSkipped);
      return ZipVisit::kNext;
    }
    // Only the base name is used, so folders stored in the archive play no part in the output
    // path. out_dir_ already ends with a separator.
    std::string path = out_dir_ + name.base;
    // A file that cannot be created leaves result_ untouched, and the walk goes on to the next
    // match.
    auto file = CreateFreshFile(files_, path);
    if (!file) {
      screen_.MemberLine(name.base, kMemberLineSkipped);
      return ZipVisit::kNext;
    }
    screen_.MemberLine(name.base, kMemberLineExtracted);
    lprintf(kModReadZip, kLevelDetail, kZipMethodLine, MethodWord(m.method), name.full.c_str());

    CheckedFileSink sink(*file, kZipDescriptionLimit);
    // An unsupported method writes nothing to the file just created, yet the member still ends the
    // walk as kWritten; only the unzip status tells the difference.
    if (!IsSupportedMethod(m.method)) {
      lprintf(kModReadZip, kLevelDetail, "%s", kZipUnknownType);
      result_.unzip = UnzipStatus::kUnknownMethod;
    } else if (auto data = ReadMemberData(src, m, kZipDescriptionInputLimit)) {
      result_.unzip = UnzipMember(m.method, m.flags, *data, m.uncompressed_size, sink);
      if (result_.unzip == UnzipStatus::kNoMemory) ZipOutOfMemory();
      // A cut member can still decode as kOk: shrink has no end mark, so Unshrink just stops where
      // its input does. With 60 of 100 compressed bytes available, the kOk becomes kInputEnded,
      // while an earlier error is kept.
      if (m.available < m.compressed_size && result_.unzip == UnzipStatus::kOk) {
        result_.unzip = UnzipStatus::kInputEnded;
      }
    } else {
      result_.unzip = UnzipStatus::kInputEnded;
    }
    // False also when decoding did not end in kOk, so the flag means a wrong CRC only together
    // with kOk.
    result_.crc_matches = result_.unzip == UnzipStatus::kOk && sink.crc32() == m.crc32;
    // Both calls are made before either result is tested, so the file is closed even after a
    // failed flush. A decoding error takes precedence over a write error.
    bool flushed = file->Flush();
    bool closed = file->Close();
    if ((!flushed || !closed) && result_.unzip == UnzipStatus::kOk) {
      result_.unzip = UnzipStatus::kWriteError;
    }
    (void)files_.SetFileTime(path, DosDateTime{m.date, m.time});
    // Set whatever the unzip status is, because partly decoded output is kept too.
    result_.status = ZipExtractStatus::kWritten;
    result_.path = path;
    result_.member = name.base;
    return ZipVisit::kStop;
  }

  ZipExtraction& result() { return result_; }

 private:
  FileSystem& files_;
  std::string out_dir_;
  StatusScreen& screen_;
  std::span<const std::string> desc_names_;
  ZipExtraction result_;
};

StatusScreen& NoScreen() {
  static StatusScreen none;
  return none;
}

}  // namespace

// For example, docs/file_id.diz gives the full name DOCS\FILE_ID.DIZ and the base FILE_ID.DIZ.
ZipMemberName ConvertMemberName(std::string_view stored) {
  ZipMemberName n;
  n.full = AsciiUppered(stored);
  for (char& c : n.full) {
    if (c == '/') c = '\\';
  }
  std::string_view rest = n.full;
  // Matters for a name without a folder: C:README gets the base README, while the full name keeps
  // its drive. A name that ends in a slash gets an empty base.
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
  size_t slash = rest.rfind('\\');
  n.base = std::string(slash == std::string_view::npos ? rest : rest.substr(slash + 1));
  return n;
}

std::span<const std::string> ZipDescriptionNames(std::span<const std::string> desc_names) {
  // Static because the returned span points into it; otherwise the span views the caller's own
  // strings.
  static const std::string kDefault[] = {kZipDescriptionName};
  return desc_names.empty() ? std::span<const std::string>(kDefault) : desc_names;
}

bool IsDescriptionMember(const ZipMemberName& name, std::span<const std::string> desc_names) {
  // The base name becomes a file in the work directory; a mask such as "*"
  // must not make it the directory or its parent.
  if (name.base == "." || name.base == "..") return false;
  return MatchingDescriptionName(ZipDescriptionNames(desc_names), name.base) != nullptr;
}

// The archive is read through src; archive_path serves only the log lines.
ZipExtraction ExtractZipDescription(FileSystem& files, ByteSource& src,
                                    std::string_view archive_path, std::string_view tmp_dir,
                                    StatusScreen& screen, std::span<const std::string> desc_names) {
  std::string archive = AsciiUppered(archive_path);
  lprintf(kModReadZip, kLevelDetail, kZipExtractingFormat, kZipExtractingFrom, archive.c_str());
  Extractor extractor(files, tmp_dir, screen, desc_names);
  ZipWalkEnd end =
      WalkZip(src, [&](const ZipMember& m, ByteSource& s) { return extractor.Visit(m, s); });
  ZipExtraction result = extractor.result();
  result.walk = end;
  if (result.status == ZipExtractStatus::kWritten) {
    // Another description file is logged as the RAR unpacker's run is.
    if (result.member == kZipDescriptionName) {
      lprintf(kModReadZip, kLevelDetail, kZipExtracted, archive.c_str());
    } else {
      const std::string shown(PathBaseName(archive_path));
      lprintf(kModReadZip, kLevelDetail, kArchiverExtract, shown.c_str(), result.member.c_str());
    }
    // A bomb, a damaged member or a wrong CRC still gives what was decoded;
    // the log says so.
    if (result.unzip == UnzipStatus::kOutputLimit) {
      lprintf(kModReadZip, kLevelWarning, kZipMemberCut, archive.c_str(),
              static_cast<unsigned long>(kZipDescriptionLimit));
    } else if (result.unzip != UnzipStatus::kOk && result.unzip != UnzipStatus::kUnknownMethod &&
               result.unzip != UnzipStatus::kWriteError) {
      // An unknown method was already logged by Visit, and a write error says nothing about the
      // archive, so neither gets this line.
      lprintf(kModReadZip, kLevelWarning, kZipMemberDamaged, archive.c_str());
    } else if (result.unzip == UnzipStatus::kOk && !result.crc_matches) {
      lprintf(kModReadZip, kLevelWarning, kZipMemberCrc, archive.c_str());
    }
  }
  return result;
}

ZipExtraction ExtractZipDescription(FileSystem& files, std::string_view archive_path,
                                    std::string_view tmp_dir, StatusScreen& screen,
                                    std::span<const std::string> desc_names) {
  auto src = FileByteSource::Open(files, archive_path);
  if (!src) {
    ZipExtraction none;
    none.status = ZipExtractStatus::kCannotOpen;
    return none;
  }
  return ExtractZipDescription(files, *src, archive_path, tmp_dir, screen, desc_names);
}

ZipExtraction ExtractZipDescription(FileSystem& files, std::string_view archive_path,
                                    std::string_view tmp_dir,
                                    std::span<const std::string> desc_names) {
  return ExtractZipDescription(files, archive_path, tmp_dir, NoScreen(), desc_names);
}

// Encrypted members count here, unlike in Extractor::Visit, so 1 does not promise that extraction
// will write a file. How the walk ended is ignored: no match before damage gives 0.
int ZipHasDescription(ByteSource& src, std::span<const std::string> desc_names) {
  bool found = false;
  (void)WalkZip(src, [&](const ZipMember& m, ByteSource&) {
    found = IsDescriptionMember(ConvertMemberName(m.name), desc_names);
    // Stopping at the first match also keeps found from being overwritten by the next member.
    return found ? ZipVisit::kStop : ZipVisit::kNext;
  });
  return found ? 1 : 0;
}

int ZipHasDescription(FileSystem& files, std::string_view archive_path,
                      std::span<const std::string> desc_names) {
  auto src = FileByteSource::Open(files, archive_path);
  if (!src) return 0;
  return ZipHasDescription(*src, desc_names);
}

// Does not return, so callers need no path for it. std::exit does not destroy the callers' local
// objects, and the log is closed by hand once the last lines are in it.
void ZipOutOfMemory() {
  lprintf(kModKorvex, kLevelMajor, "%s", kZipNoMemory);
  lprintf(kModKorvex, kLevelMajor, "%s", kZipExiting);
  TellOutOfMemory();
  if (Log* log = ActiveLog()) log->Close();
  std::exit(kExitOutOfMemory);
}
