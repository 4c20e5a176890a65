#pragma once
// The status screen of the full build. Every operation does nothing while the
// screen is not drawn; the base class is the plain build's screen, which is
// never drawn.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "base/platform.h"
#include "base/platform_terminal.h"
#include "base/screen_buffer.h"
#include "base/screen_renderer.h"

class StatusScreen {
 public:
  virtual ~StatusScreen() = default;
  virtual void Draw() {}
  virtual void Close() {}
  virtual bool drawn() const { return false; }
  // The size of the terminal that kept the last Draw from drawing or made
  // the screen leave since: smaller than the screen.
  virtual std::optional<TerminalSize> too_small() const { return std::nullopt; }
  virtual void PaneTitle(std::string_view) {}
  virtual void AreaLine(std::string_view) {}
  virtual void FileLine(std::string_view, uint8_t) {}
  virtual void MemberLine(std::string_view, uint8_t) {}
  virtual void OverallProgress(int) {}
  virtual void StepProgress(int) {}
  virtual void FilesCount(uint32_t) {}
  virtual void FilesSize(uint32_t) {}
  virtual void NewCount(uint32_t) {}
  virtual void NewSize(uint32_t) {}
  virtual void OfflineCount(uint32_t) {}
  virtual void Memory(uint32_t) {}
  virtual void LogWindowLine(std::string_view, uint8_t) {}
  // Console output while the screen is shown lands on the screen itself.
  virtual void ConsoleWrite(std::string_view, uint8_t) {}
  virtual void ElapsedTime(int64_t) {}
  virtual void ClockStart() {}
  virtual void ClockStop() {}
};

// The 80 x 25 screen on the cell buffer, sent to PLATFORM's standard output
// through the renderer. Buffer and terminal writes happen under
// TerminalMutex(): the clock thread writes the elapsed time.
//
// It is drawn only on a terminal of at least 80 x 25 (or one that does not
// tell its size). When the terminal shrinks below that while it is drawn,
// the next operation leaves the screen as Close does, and the screen stays
// closed until the next Draw.
class TextStatusScreen : public StatusScreen {
 public:
  // TERMINAL, when given, is held from draw to close so that the terminal
  // is given back however the program ends.
  TextStatusScreen(Platform& platform, bool utf8, TerminalControl* terminal);
  // Stops and joins the clock; closes a screen still drawn.
  ~TextStatusScreen() override;
  TextStatusScreen(const TextStatusScreen&) = delete;
  TextStatusScreen& operator=(const TextStatusScreen&) = delete;

  void Draw() override;
  void Close() override;
  bool drawn() const override { return drawn_.load(); }
  std::optional<TerminalSize> too_small() const override;
  void PaneTitle(std::string_view text) override;
  void AreaLine(std::string_view text) override;
  void FileLine(std::string_view text, uint8_t attr) override;
  void MemberLine(std::string_view text, uint8_t attr) override;
  void OverallProgress(int percent) override;
  void StepProgress(int percent) override;
  void FilesCount(uint32_t count) override;
  void FilesSize(uint32_t kilobytes) override;
  void NewCount(uint32_t count) override;
  void NewSize(uint32_t kilobytes) override;
  void OfflineCount(uint32_t count) override;
  void Memory(uint32_t bytes) override;
  void LogWindowLine(std::string_view text, uint8_t attr) override;
  void ElapsedTime(int64_t seconds) override;
  void ClockStart() override;
  void ClockStop() override;

  // Console output at the cursor in ATTR (cursor, newline, carriage
  // return, scrolling), drawn or not.
  void ConsoleWrite(std::string_view text, uint8_t attr) override;

  // A copy of the cells, taken under the lock.
  ScreenBuffer Snapshot() const;

 private:
  // Callers hold TerminalMutex().
  // Whether the screen is drawn; first leaves it when the terminal has
  // shrunk below it, and sends it afresh after any other resize.
  bool Live();
  void Leave();
  void WriteTemplate();
  void WriteNumber(int row, int col, const char* format, uint32_t value);
  void SendChanges();
  void ClockLoop();
  void JoinClock();

  // All the clock thread reaches of the platform: the files and their
  // cached names stay with the main thread.
  Terminal& output_;
  Clock& time_;
  TerminalControl* terminal_;
  ScreenBuffer buffer_;
  ScreenRenderer renderer_;
  std::atomic<bool> drawn_{false};
  std::optional<TerminalSize> too_small_;  // under TerminalMutex()
  int step_cells_ = 0;                     // never reset, not even by a second draw

  std::mutex clock_mutex_;
  std::condition_variable clock_wake_;
  bool clock_running_ = false;  // under clock_mutex_
  int64_t clock_start_ = 0;
  std::thread clock_;
};
