#pragma once
// The status screen of the full build. Every operation does nothing while the
// screen is not drawn.

#include <cstdint>
#include <string_view>

class StatusScreen {
 public:
  virtual ~StatusScreen() = default;
  virtual void Draw() {}
  virtual void Close() {}
  virtual bool drawn() const { return false; }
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
  virtual void ClockStart() {}
  virtual void ClockStop() {}
};
