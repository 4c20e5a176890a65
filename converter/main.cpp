#include "base/console.h"
#include "base/platform_posix.h"
#include "converter/converter_flavour.h"
#include "converter/sorbel.h"

int main() {
  PosixPlatform platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  return RunSorbel(kConverterFlavour, platform);
}
