/*
 * Runs the converter from command line to exit status. The three-argument RunSorbel enters the
 * requested directories first, since the control file and the paths in it are opened only
 * afterwards, then calls the two-argument one. That one reads the control file into a SorbelConfig
 * and has Convert turn each record into text: per block, SelectLine picks a template and
 * ExpandTemplateLine fills it in. Failures come back up as status values and end as a SorbelExit.
 */
#include "converter/sorbel.h"

#include "base/console.h"
#include "base/run_failure.h"
#include "base/run_failure_messages.h"
#include "base/start_directory.h"
#include "base/start_directory_messages.h"
#include "base/text_util.h"
#include "converter/converter_messages.h"

namespace {

void PrintBanner(const ConverterFlavour& flavour) {
  // The std::string temporaries give each %s a terminated string and live until the call returns.
  ConsolePrint(kSorbelBanner, std::string(flavour.name).c_str(), kSorbelVersion,
               std::string(flavour.title).c_str(), std::string(flavour.build_date).c_str(),
               std::string(flavour.build_time).c_str());
  ConsolePrint("%s", kSorbelNotice);
  ConsolePrint("\n");
}

std::string WithUnderscores(std::string tag) {
  for (char& c : tag) {
    if (c == '.') c = '_';
  }
  return tag;
}

// Opens both files and converts; the output is opened only once the input is.
int OpenAndConvert(const SorbelConfig& cfg, const ConverterFlavour& flavour, Platform& platform) {
  std::unique_ptr<InputFile> allfix = platform.OpenRead(cfg.af_path);
  if (!allfix) {
    ConsolePrint(kCannotOpenAllfix, cfg.af_path.c_str());
    return kSorbelOpenFailed;
  }
  // Opening truncates, so a missing ALLFIX file has to be found before this line or an earlier
  // output would be lost.
  std::unique_ptr<OutputFile> output = platform.OpenWrite(cfg.ctl_path, WriteMode::kTruncate);
  if (!output) {
    ConsolePrint(kCannotOpenOutput, cfg.ctl_path.c_str());
    return kSorbelOpenFailed;
  }
  TextWriter writer(std::move(output));
  ConvertStatus status = Convert(cfg, flavour, *allfix, writer);
  // Closed before the status is examined, because a write error may show only at the close. After
  // a read error the result of the close is not reported.
  bool closed = writer.Close();
  if (status == ConvertStatus::kReadError) {
    ConsolePrint(kAllfixReadError, cfg.af_path.c_str());
    return kSorbelIoFailed;
  }
  if (status == ConvertStatus::kWriteError || !closed) {
    ConsolePrint(kOutputWriteError, cfg.ctl_path.c_str());
    return kSorbelIoFailed;
  }
  return kSorbelOk;
}

}  // namespace

const TemplateLine* SelectLine(const TemplateBlock& block, std::string_view tag) {
  const TemplateLine* selected = nullptr;
  for (const TemplateLine& line : block) {
    if (strcmpx(line.pattern, tag, kConverterComponentMax)) selected = &line;
  }
  return selected;
}

// Each node is a literal run followed by one macro. Text "ab" with nodes (0, 1, kCodeTag) and (1,
// 1, kCodeNone) and the tag "X" gives "aXb". Offsets must lie within the text, or substr throws.
std::string ExpandTemplateLine(const TemplateLine& line, const AllfixArea& area, uint64_t counter) {
  std::string out;
  std::string_view text = line.text.text;
  for (const MacroNode& node : line.text.nodes) {
    out += text.substr(static_cast<size_t>(node.offset), static_cast<size_t>(node.length));
    switch (node.macro) {
      case kCodeCounter: out += std::to_string(counter); break;
      case kCodeTag: out += area.tag; break;
      case kCodeTagUnderscore: out += WithUnderscores(area.tag); break;
      case kCodeDesc: out += area.description; break;
      case kCodeDownload: out += area.download; break;
      default: break;
    }
  }
  return out;
}

ConvertStatus Convert(const SorbelConfig& cfg, const ConverterFlavour& flavour, InputFile& allfix,
                      TextWriter& out) {
  if (!out.Printf(kOutputHeader, std::string(flavour.name).c_str(), kSorbelVersion)) {
    return ConvertStatus::kWriteError;
  }
  AllfixReader reader(allfix);
  AllfixRecord record;
  // Counts records, not lines written: when record 2 matches no template, record 3 still gets 3.
  uint64_t counter = 1;
  for (;;) {
    RecordRead read = reader.Next(record);
    if (read == RecordRead::kEnd) return ConvertStatus::kOk;
    if (read == RecordRead::kError) return ConvertStatus::kReadError;
    AllfixArea area = DecodeAllfixRecord(record);
    // One record's lines are gathered in block order and written with a single call.
    std::string lines;
    for (const TemplateBlock& block : cfg.blocks) {
      // A block with no line for this tag writes nothing.
      const TemplateLine* line = SelectLine(block, area.tag);
      if (line == nullptr) continue;
      lines += ExpandTemplateLine(*line, area, counter);
      lines += '\n';
    }
    if (!out.Write(lines)) return ConvertStatus::kWriteError;
    ++counter;
  }
}

int RunSorbel(const ConverterFlavour& flavour, Platform& platform) {
  PrintBanner(flavour);
  if (flavour.progress_lines) ConsolePrint("%s", kReadingCtl);
  SorbelConfig cfg;
  int status = kSorbelOk;
  // ReadCTL has already printed its errors, so only the status is set here.
  if (ReadCTL(platform, kSorbelCtlName, cfg) != CtlStatus::kOk) {
    status = kSorbelCtlFailed;
  } else if (cfg.af_path.empty()) {
    ConsolePrint("%s", kNoAfPath);
    status = kSorbelCtlFailed;
  } else if (cfg.ctl_path.empty()) {
    ConsolePrint("%s", kNoCtlPath);
    status = kSorbelCtlFailed;
  } else {
    if (flavour.progress_lines) ConsolePrint(kWritingOutput, cfg.ctl_path.c_str());
    status = OpenAndConvert(cfg, flavour, platform);
  }
  // Every branch meets here, so a failed run prints this line too.
  if (flavour.progress_lines) ConsolePrint("%s", kTerminated);
  TheConsole().Flush();
  return status;
}

int RunSorbel(const ConverterFlavour& flavour, Platform& platform,
              const std::vector<std::string>& args) {
  const DirectoryWords words = TakeDirectoryWords(args);
  std::string failed = words.directory_missing ? kDirectoryWordMissing : "";
  if (failed.empty()) {
    FailureRecord record;
    FailureRecord* outer_record = ActiveFailureRecord();
    // Makes EnterDirectories' failures land in the local record, so the reason can be told below.
    SetActiveFailureRecord(&record);
    if (!EnterDirectories(platform, words.directories)) {
      std::vector<RunFailure> failures = record.Take();
      failed = failures.empty() ? kFailureNoReason : FailureText(failures.front());
    }
    // Restored on success and failure alike, before record goes out of scope and leaves the active
    // pointer dangling.
    SetActiveFailureRecord(outer_record);
  }
  if (failed.empty()) return RunSorbel(flavour, platform);
  TellFailureLine(platform, nullptr, std::string(flavour.program) + ": " + failed);
  return kSorbelCtlFailed;
}
