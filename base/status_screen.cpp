/*
 * Keeps an 80 x 25 picture of character cells and sends the terminal what changed in it. Most
 * operations take the same path: lock TerminalMutex(), ask Live() whether the screen is still up,
 * change cells in the buffer, then call SendChanges(). Draw fills the buffer from a template and
 * sets drawn_; Leave blanks it and gives the terminal back. A second thread shows the elapsed time
 * about once a second through the same lock, while its start time and stop flag are kept under
 * clock_mutex_.
 */
#include "base/status_screen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

#include "base/console.h"
#include "base/log.h"
#include "base/status_screen_messages.h"

namespace {

// The high four bits are the background, the low four the foreground: 0x1A is colour 10 on colour
// 1. Only kAttrClosed has background 0.
constexpr uint8_t kAttrLabel = 0x1A;
constexpr uint8_t kAttrScreen = 0x1B;
constexpr uint8_t kAttrOffline = 0x1C;
constexpr uint8_t kAttrTitle = 0x1E;
constexpr uint8_t kAttrProduct = 0x1F;
constexpr uint8_t kAttrBarFilled = 0x13;
constexpr uint8_t kAttrClosed = 0x07;

constexpr ScreenCell kBlank{' ', kAttrScreen};

// Codes of CP437, one byte to a cell; turning them into UTF-8 is left to the renderer.
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kShade = 0xB1;
constexpr uint8_t kDoubleH = 0xCD;
constexpr uint8_t kSingleH = 0xC4;
constexpr uint8_t kDoubleV = 0xBA;
constexpr uint8_t kSingleV = 0xB3;

// The bars cover columns 3 to 56 and 61 to 77 of row 17. The shade runs in WriteTemplate() cover
// the same columns and must change along with these.
constexpr int kOverallCells = 54;
constexpr int kStepCells = 17;

// A text shorter than MOST comes back whole. The result points into the caller's text.
std::string_view Cut(std::string_view text, size_t most) { return text.substr(0, most); }

// One template row: blanks, then runs and texts placed at their columns.
class TemplateRow {
 public:
  TemplateRow() : text_(ScreenBuffer::kCols, ' ') {}
  // A later call overwrites an earlier one, so a row can start from StatsRow() and then replace
  // pieces of its border.
  TemplateRow& At(int col, std::string_view text) {
    // Texts of the template always fit their row.
    std::copy(text.begin(), text.end(), text_.begin() + col);
    return *this;
  }
  TemplateRow& At(int col, uint8_t ch) { return Run(col, col, ch); }
  // Both ends are included: Run(3, 56, ch) sets 54 cells.
  TemplateRow& Run(int first, int last, uint8_t ch) {
    for (int c = first; c <= last; ++c) text_[static_cast<size_t>(c)] = static_cast<char>(ch);
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Rows 19 to 23 share their left part: the box side and the log window.
TemplateRow StatsRow() { return TemplateRow().At(0, kDoubleV).At(40, kSingleV).At(79, kSingleV); }

}  // namespace

// PLATFORM is kept by reference, as terminal and as clock, so it must outlive the screen.
TextStatusScreen::TextStatusScreen(Platform& platform, bool utf8, TerminalControl* terminal)
    : output_(platform), time_(platform), terminal_(terminal), renderer_(utf8) {}

// The clock thread uses this object's members, so it has to end before they go; destroying a
// std::thread that is still joinable would also end the program.
TextStatusScreen::~TextStatusScreen() {
  ClockStop();
  JoinClock();
  Close();
}

void TextStatusScreen::WriteTemplate() {
  TemplateRow rows[ScreenBuffer::kRows];
  rows[0]
      .At(0, 0xC9)
      .At(1, kDoubleH)
      .At(3, kScreenFileArea)
      .Run(12, 57, kDoubleH)
      .At(58, 0xBB)
      .At(59, 0xDA)
      .At(60, kSingleH)
      .At(62, kScreenFile)
      .Run(67, 78, kSingleH)
      .At(79, 0xBF);
  for (int row = 1; row <= 15; ++row) {
    rows[row].At(0, kDoubleV).At(58, kDoubleV).At(59, kSingleV).At(79, kSingleV);
  }
  rows[16]
      .At(0, 0xC7)
      .At(1, kSingleH)
      .At(3, kScreenCurrentProgress)
      .Run(19, 57, kSingleH)
      .At(58, 0xBD)
      .At(59, 0xC0)
      .Run(60, 78, kSingleH)
      .At(79, 0xB4);
  rows[17].At(0, kDoubleV).Run(3, 56, kShade).Run(61, 77, kShade).At(79, kSingleV);
  rows[18]
      .At(0, 0xC7)
      .At(1, kSingleH)
      .At(3, kScreenTracking)
      .Run(12, 39, kSingleH)
      .At(40, 0xBF)
      .At(43, kScreenElapsedTime)
      .At(61, kScreenZeroTime)
      .At(79, kSingleV);
  rows[19] = StatsRow()
                 .At(40, 0xC3)
                 .At(41, kSingleH)
                 .At(43, kScreenStatistics)
                 .Run(54, 78, kSingleH)
                 .At(79, 0xB4);
  // The zeros stand where the last digit of a counter lands: "%8u" from column 50 ends at 57,
  // "%11u" from column 66 ends at 76.
  rows[20] = StatsRow().At(43, kScreenFiles).At(57, "0").At(61, kScreenSize).At(76, "0");
  rows[21] = StatsRow().At(43, kScreenNew).At(57, "0").At(61, kScreenSize).At(76, "0");
  rows[22] =
      StatsRow().At(43, kScreenOffline).At(57, "0").At(59, 0xDA).Run(60, 78, kSingleH).At(79, 0xB4);
  rows[23] =
      StatsRow().At(43, kScreenMemory).At(57, "0").At(59, kSingleV).At(61, Cut(kScreenProduct, 17));
  rows[24]
      .At(0, 0xC8)
      .Run(1, 39, kDoubleH)
      .At(40, 0xCF)
      .Run(41, 58, kDoubleH)
      .At(59, 0xCF)
      .Run(60, 78, kDoubleH)
      .At(79, 0xBE);

  // Clears what an earlier draw or console output left in the buffer.
  for (int row = 0; row < ScreenBuffer::kRows; ++row) {
    buffer_.Fill(row, 0, ScreenBuffer::kCols, kBlank);
  }
  for (int row = 0; row < ScreenBuffer::kRows; ++row) buffer_.WriteChars(row, 0, rows[row].text());

  // The lengths repeat those of the label texts, such as 8 for kScreenFileArea and 16 for
  // kScreenCurrentProgress; a label of another length needs its number changed here.
  buffer_.SetAttributes(0, 3, 8, kAttrLabel);
  buffer_.SetAttributes(0, 62, 4, kAttrLabel);
  buffer_.SetAttributes(16, 3, 16, kAttrTitle);
  buffer_.SetAttributes(17, 3, kOverallCells, kAttrTitle);
  buffer_.SetAttributes(17, 61, kStepCells, kAttrTitle);
  buffer_.SetAttributes(18, 3, 8, kAttrTitle);
  buffer_.SetAttributes(19, 43, 10, kAttrTitle);
  buffer_.SetAttributes(20, 43, 5, kAttrLabel);
  buffer_.SetAttributes(20, 61, 4, kAttrLabel);
  buffer_.SetAttributes(21, 43, 3, kAttrLabel);
  buffer_.SetAttributes(21, 61, 4, kAttrLabel);
  buffer_.SetAttributes(22, 43, 7, kAttrOffline);
  buffer_.SetAttributes(23, 43, 6, kAttrTitle);
  buffer_.SetAttributes(23, 61, 17, kAttrProduct);
}

void TextStatusScreen::SendChanges() {
  // After Enter() the next Update sends every cell, which repaints the whole screen.
  if (terminal_ && terminal_->TakeRedrawRequest()) output_.WriteStdout(renderer_.Enter());
  std::string bytes = renderer_.Update(buffer_);
  if (!bytes.empty()) output_.WriteStdout(bytes);
}

namespace {

// Both measures must reach the minimum: 100 x 24 does not fit.
bool Fits(const std::optional<TerminalSize>& size) {
  return !size || (size->cols >= ScreenBuffer::kCols && size->rows >= ScreenBuffer::kRows);
}

}  // namespace

std::optional<TerminalSize> TextStatusScreen::too_small() const {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  return too_small_;
}

bool TextStatusScreen::Live() {
  if (!drawn_.load()) return false;
  // Without a TerminalControl no resize is noticed. With one, it is acted on at the next
  // operation, not when it happens.
  if (!terminal_ || !terminal_->TakeResize()) return true;
  std::optional<TerminalSize> size = output_.StdoutTerminalSize();
  if (!Fits(size)) {
    // Kept so that too_small() can still tell the reason once the screen is closed.
    too_small_ = size;
    Leave();
    return false;
  }
  // The terminal may have cleared or moved what it showed.
  output_.WriteStdout(renderer_.Enter());
  // Sends the buffer as it was before the caller's change; the caller's own SendChanges() then
  // adds that change.
  SendChanges();
  return true;
}

void TextStatusScreen::Draw() {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  too_small_.reset();
  // A screen already drawn is neither measured nor entered again; it only gets a fresh template.
  if (!drawn_.load()) {
    std::optional<TerminalSize> size = output_.StdoutTerminalSize();
    if (!Fits(size)) {
      too_small_ = size;
      return;
    }
    std::string restore = "\x18";  // cancels a sequence cut short by a signal
    restore.append(ScreenRenderer::Leave());
    // Handed over before Enter() is written, so the bytes that restore the terminal are known by
    // the time the alternate screen appears.
    if (terminal_) terminal_->Hold(restore);
    output_.WriteStdout(renderer_.Enter());
  }
  WriteTemplate();
  // Written under the lock but atomic, because drawn() reads it without one.
  drawn_.store(true);
  SendChanges();
}

void TextStatusScreen::Close() {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (drawn_.load()) Leave();
}

// The blanked cells are not sent; they are what Snapshot() and later console output find while the
// screen is closed.
void TextStatusScreen::Leave() {
  drawn_.store(false);
  for (int row = 0; row < ScreenBuffer::kRows; ++row) {
    buffer_.Fill(row, 0, ScreenBuffer::kCols, ScreenCell{' ', kAttrClosed});
  }
  // The normal screen comes back as it was before the draw.
  output_.WriteStdout(ScreenRenderer::Leave());
  // Given up last, so the hold lasts until the restoring bytes have been written.
  if (terminal_) terminal_->Release();
}

void TextStatusScreen::PaneTitle(std::string_view text) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  // Blanks all 54 columns first, or a short title would leave the end of a longer one standing.
  buffer_.Fill(1, 3, 54, kBlank);
  buffer_.WriteChars(1, 3, Cut(text, 54), kAttrTitle);
  SendChanges();
}

void TextStatusScreen::AreaLine(std::string_view text) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  // Row 1 holds the pane title, so scrolling starts at row 2. An empty text still scrolls and
  // leaves a blank line.
  buffer_.ScrollUp(2, 3, 15, 57, kBlank);
  if (!text.empty()) buffer_.WriteChars(15, 3, Cut(text, 54));
  SendChanges();
}

void TextStatusScreen::FileLine(std::string_view text, uint8_t attr) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  buffer_.ScrollUp(1, 62, 15, 78, kBlank);
  buffer_.WriteChars(15, 62, Cut(text, 15), attr);
  SendChanges();
}

void TextStatusScreen::MemberLine(std::string_view text, uint8_t attr) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  buffer_.ScrollUp(1, 62, 15, 78, kBlank);
  // Shares the window of FileLine but starts two columns further in; 15 characters from column 64
  // end at 78, just before the border.
  buffer_.WriteChars(15, 64, Cut(text, 15), attr);
  SendChanges();
}

void TextStatusScreen::OverallProgress(int percent) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  // Rounds down: 50 percent gives 27 cells, 99 gives 53, and only 100 fills all 54.
  int n = std::clamp(percent, 0, 100) * kOverallCells / 100;
  buffer_.Fill(17, 3, n, ScreenCell{kFullBlock, kAttrBarFilled});
  buffer_.Fill(17, 3 + n, kOverallCells - n, ScreenCell{kShade, kAttrTitle});
  SendChanges();
}

void TextStatusScreen::StepProgress(int percent) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  int n = std::clamp(percent, 0, 100) * kStepCells / 100;
  // Several percentages give the same bar, 48 to 52 all being 8 cells, so those calls write
  // nothing.
  if (n == step_cells_) return;
  buffer_.Fill(17, 61, n, ScreenCell{kFullBlock, kAttrBarFilled});
  buffer_.Fill(17, 61 + n, kStepCells - n, ScreenCell{kShade, kAttrTitle});
  step_cells_ = n;
  SendChanges();
}

void TextStatusScreen::WriteNumber(int row, int col, const char* format, uint32_t value) {
  char text[16];
  // FORMAT must take one unsigned value. Its padding overwrites the digits of an earlier, longer
  // number; the widest result here, from "%11u", is 11 characters.
  std::snprintf(text, sizeof text, format, value);
  buffer_.WriteChars(row, col, text);
}

// The counters are unsigned: "%8d" of a count past 2^31 would show a minus.
void TextStatusScreen::FilesCount(uint32_t count) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  WriteNumber(20, 50, "%8u", count);
  SendChanges();
}

void TextStatusScreen::FilesSize(uint32_t kilobytes) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  WriteNumber(20, 66, "%11u", kilobytes);
  SendChanges();
}

void TextStatusScreen::NewCount(uint32_t count) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  WriteNumber(21, 50, "%8u", count);
  SendChanges();
}

void TextStatusScreen::NewSize(uint32_t kilobytes) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  WriteNumber(21, 66, "%11u", kilobytes);
  SendChanges();
}

void TextStatusScreen::OfflineCount(uint32_t count) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  WriteNumber(22, 50, "%8u", count);
  SendChanges();
}

void TextStatusScreen::Memory(uint32_t bytes) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  WriteNumber(23, 50, "%8u", bytes);
  SendChanges();
}

void TextStatusScreen::LogWindowLine(std::string_view text, uint8_t attr) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  buffer_.ScrollUp(19, 3, 23, 38, kBlank);
  buffer_.WriteChars(23, 3, Cut(text, 35), attr);
  SendChanges();
}

void TextStatusScreen::ElapsedTime(int64_t seconds) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  if (!Live()) return;
  // A start time later than the present one gives a negative difference, shown as 00:00:00.
  if (seconds < 0) seconds = 0;
  char text[32];
  // 3661 seconds give 01:01:01. Hours are not wrapped at 24.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
  buffer_.WriteChars(18, 61, text);
  SendChanges();
}

void TextStatusScreen::ConsoleWrite(std::string_view text, uint8_t attr) {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  // Written before Live() is asked, unlike in the other operations, so the buffer takes console
  // output while the screen is closed too.
  buffer_.ConsoleWrite(text, attr);
  if (Live()) SendChanges();
}

ScreenBuffer TextStatusScreen::Snapshot() const {
  std::lock_guard<std::mutex> lock(TerminalMutex());
  return buffer_;
}

void TextStatusScreen::ClockLoop() {
  std::unique_lock<std::mutex> lock(clock_mutex_);
  while (clock_running_) {
    int64_t start = clock_start_;
    // ElapsedTime() waits for TerminalMutex() and writes to the terminal. Letting go of
    // clock_mutex_ first keeps ClockStop() from waiting on that, and the loop never holds both
    // locks.
    lock.unlock();
    ElapsedTime(time_.SecondsNow() - start);
    lock.lock();
    // The predicate ends the wait as soon as the clock is stopped and ignores stray wakeups.
    clock_wake_.wait_for(lock, std::chrono::seconds(1), [this] { return !clock_running_; });
  }
}

void TextStatusScreen::JoinClock() {
  if (clock_.joinable()) clock_.join();
}

void TextStatusScreen::ClockStart() {
  // A clock of an earlier draw ends at its next check; wait for it here.
  ClockStop();
  // Assigning to a std::thread that is still joinable would end the program. The caller must not
  // hold TerminalMutex(): the thread waited for may need it to finish.
  JoinClock();
  {
    std::lock_guard<std::mutex> lock(clock_mutex_);
    clock_start_ = time_.SecondsNow();
    // Set before the thread exists, or its loop could end on the first check.
    clock_running_ = true;
  }
  try {
    clock_ = std::thread([this] { ClockLoop(); });
  } catch (const std::system_error& error) {
    {
      std::lock_guard<std::mutex> lock(clock_mutex_);
      // No thread is running, so the flag goes back; the screen carries on without a ticking
      // clock.
      clock_running_ = false;
    }
    lprintf(kModKorvex, kLevelWarning, kClockThreadError, static_cast<long>(error.code().value()));
  }
}

// Does not wait for the thread, so one more time may still be shown after this returns. The join
// is left to the next ClockStart() or the destructor.
void TextStatusScreen::ClockStop() {
  {
    std::lock_guard<std::mutex> lock(clock_mutex_);
    clock_running_ = false;
  }
  clock_wake_.notify_all();
}
