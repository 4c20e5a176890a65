/*
 * Sorts the lines of a FILES.BBS into file lines, comments and continuations, and builds the
 * area's records from them. ReadFilesBbs keeps the bytes as the area's image, cuts them into lines
 * and hands each to a FilesBbsReader, whose state says whether the open record is a file or a
 * comment block. Lines without tabs become views, so the image has to live as long as the records.
 * Finish must follow the last line, to close the last record.
 */
#include <memory>
#include <string>
#include <string_view>

#include "areas/files_bbs.h"
#include "areas/files_bbs_messages.h"
#include "base/ascii.h"
#include "base/log.h"
#include "base/text_util.h"

namespace {

// A first word longer than this makes the line a comment line.
constexpr size_t kMaxFileWord = 13;

bool IsKilled(const Config& config, std::string_view text) {
  for (const std::string& kill : config.desc_kill) {
    if (EqualsIgnoringCase(kill, text)) return true;
  }
  return false;
}

bool IsIgnored(const Config& config, std::string_view name) {
  for (const std::string& mask : config.files_ignore) {
    if (strcmpx(mask, name)) return true;
  }
  return false;
}

bool IsDigitOrBlank(char c) { return c == ' ' || (c >= '0' && c <= '9'); }

class FilesBbsReader {
 public:
  FilesBbsReader(FileArea& area, const Config& config, MemoryTally& tally)
      : area_(area), config_(config), tally_(tally) {}

  // Where the line's bytes are: in the area's image, which the lines may
  // view, or in a buffer of the caller's.
  enum Source { kInImage, kCopied };

  // A first word of 13 characters still opens a file, one of 14 makes a comment. The blank test
  // comes first, so an indented dash is a continuation.
  void Line(std::string_view line, Source source) {
    in_image_ = source == kInImage;
    if (line.empty() || line[0] == ' ') {
      Continuation(line);
      return;
    }
    size_t word_end = line.find(' ');
    if (word_end == std::string_view::npos) word_end = line.size();
    if (line[0] == '-' || word_end > kMaxFileWord) {
      Comment(line);
    } else {
      File(line, word_end);
    }
  }

  void Finish() { Close(); }

 private:
  enum class State { kStart, kInFile, kInComment };

  // Only a file record loses its trailing empty lines; a comment block keeps them.
  void Close() {
    if (state_ == State::kInFile) TrimTrailingEmpty(current_->lines, tally_);
  }

  // The buffer for expanded lines is used again for the next one, so text from there has to be
  // copied.
  void Append(std::string_view text) {
    if (in_image_) {
      AppendLineView(current_->lines, text, tally_);
    } else {
      AppendLine(current_->lines, text, tally_);
    }
  }

  void StartComment() {
    current_ = &AppendRecord(area_.records, tally_);
    (void)current_->name.Set(kCommentBlockName);
    state_ = State::kInComment;
  }

  void Comment(std::string_view line) {
    if (state_ == State::kStart) {
      StartComment();
    } else if (state_ == State::kInFile) {
      // Looked at before Close trims the empty lines: a blank line between a file and a comment
      // moves to the head of the comment block instead of being lost.
      bool ended_empty = !current_->lines.empty() && current_->lines.back().text.empty();
      Close();
      StartComment();
      if (ended_empty) AppendLine(current_->lines, std::string_view(), tally_);
    }
    Append(line);
  }

  void Continuation(std::string_view line) {
    std::string_view text = line;
    if (state_ == State::kStart) {
      StartComment();
    } else if (state_ == State::kInFile) {
      // Takes off at most long_desc_read blanks, and no character of the text: with 10, a line
      // indented by 12 keeps two blanks, and one indented by 4 loses just those 4.
      size_t first = line.find_first_not_of(' ');
      if (first == std::string_view::npos) first = line.size();
      text = line.substr(std::min<size_t>(first, config_.long_desc_read));
    }
    if (skip_ || IsKilled(config_, text)) return;
    Append(text);
  }

  void File(std::string_view line, size_t word_end) {
    Close();
    // The name as written; every comparison of names folds case.
    std::string_view name = line.substr(0, word_end);
    if (IsIgnored(config_, name)) {
      // State and current record stay as they are; skip_ alone drops the continuation lines that
      // follow, until a later name is accepted.
      skip_ = true;
      return;
    }
    current_ = &AppendRecord(area_.records, tally_);
    // A word of at most 13 characters always fits the record's name.
    (void)current_->name.Set(name);
    lprintf(kModReadBbs, kLevelDetail, kBbsAcceptedFile, current_->name.c_str());

    size_t p = line.find_first_not_of(' ', word_end);
    if (p == std::string_view::npos) p = line.size();
    // Blanks past the description column belong to the text: with short_desc_read 13 and the text
    // at 15, the description starts with two blanks.
    size_t start = std::min<size_t>(p, config_.short_desc_read);
    // A name that reaches the description column has its description after
    // the blank that follows it; otherwise a 13-character name would gain a
    // leading blank, and lose its counter, on every run.
    if (word_end >= config_.short_desc_read) start = p;
    size_t flag_end = line.find(' ', p);
    if (flag_end == std::string_view::npos) flag_end = line.size();
    std::string_view flag = line.substr(p, flag_end - p);
    if (EqualsIgnoringCase(flag, "/t") || EqualsIgnoringCase(flag, "/tb") ||
        EqualsIgnoringCase(flag, "/b")) {
      start = flag_end + 1;
    }
    start = std::min(start, line.size());
    start = ReadCounter(line, start);

    std::string_view first = line.substr(std::min(start, line.size()));
    if (!IsKilled(config_, first)) Append(first);
    state_ = State::kInFile;
    skip_ = false;
  }

  // The counter field at start, if there is one; returns where the
  // description begins.
  size_t ReadCounter(std::string_view line, size_t start) {
    // Whatever does not pass as a counter returns start unchanged, so its text stays in the
    // description. With brackets as the marks, "[0012] Text" gives 12 and the position of "Text";
    // the blank skipped after the end mark is the one the writer puts before the description.
    if (config_.dlc_start == 0 || start >= line.size() || line[start] != config_.dlc_start) {
      return start;
    }
    size_t end = line.find(config_.dlc_end, start + 1);
    if (config_.dlc_end == 0 || end == std::string_view::npos) return start;
    size_t inner = end - start - 1;
    if (inner < 1 || inner > static_cast<size_t>(config_.dlc_length) + 5) return start;
    std::string_view digits = line.substr(start + 1, inner);
    for (char c : digits) {
      if (!IsDigitOrBlank(c)) return start;
    }
    uint32_t value = 0;
    size_t i = digits.find_first_not_of(' ');
    // Stops at the first blank after a digit, so "12 3" counts as 12; a field of blanks alone
    // skips the loop and gives 0.
    for (; i < digits.size() && digits[i] != ' '; ++i) {
      value = value * 10 + static_cast<uint32_t>(digits[i] - '0');
    }
    current_->downloads = static_cast<uint16_t>(value & 0xFFFF);
    size_t after = end + 1;
    if (after < line.size() && line[after] == ' ') ++after;
    return after;
  }

  FileArea& area_;
  const Config& config_;
  MemoryTally& tally_;
  State state_ = State::kStart;
  FileRecord* current_ = nullptr;
  bool skip_ = false;
  bool in_image_ = false;
};

}  // namespace

void ReadFilesBbs(std::string bytes, FileArea& area, const Config& config, MemoryTally& tally) {
  // The old records may view the old image, so they go before it is replaced.
  area.records.clear();
  auto image = std::make_shared<const std::string>(std::move(bytes));
  area.list_image = image;
  FilesBbsReader reader(area, config, tally);
  MemText text{image->data(), static_cast<uint32_t>(image->size()), 0};
  std::string_view raw;
  std::string expanded;
  // Whole lines: a NUL byte or an overlong line must survive the rewrite.
  while (NextRawLine(text, raw)) {
    if (raw.find('\t') == std::string_view::npos) {
      reader.Line(raw, FilesBbsReader::kInImage);
    } else {
      ExpandWholeTabs(raw, expanded);
      reader.Line(expanded, FilesBbsReader::kCopied);
    }
  }
  reader.Finish();
}

void ReadFilesBbs(MemText& text, FileArea& area, const Config& config, MemoryTally& tally) {
  std::string bytes(text.data + text.pos, text.size - text.pos);
  text.pos = text.size;
  ReadFilesBbs(std::move(bytes), area, config, tally);
}
