#pragma once
// Loads a krvx.ctl text through a FakePlatform and keeps what was printed.

#include <string>
#include <string_view>

#include "base/console.h"
#include "config/config.h"
#include "tests/support/fake_platform.h"

struct CtlLoad {
  bool ok = false;
  std::string printed;
  Config config;
};

inline CtlLoad LoadCtl(std::string_view text, int start_drive = 3) {
  FakePlatform platform;
  platform.AddFile("krvx.ctl", text);
  Console console(platform, false);
  ScopedConsole scoped(console);
  CtlLoad result;
  result.ok = LoadConfig(result.config, platform, "krvx.ctl", start_drive);
  result.printed = platform.stdout_text();
  return result;
}
