#include "converter/converter_flavour.h"
#include "converter/sorbel.h"
#include "core/console.h"
#include "core/platform_posix.h"

int main() {
  PosixPlatform platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  return RunSorbel(kConverterFlavour, platform);
}
