/*
 * Installs a console for the whole run, then returns RunSorbel's status for the arguments after
 * the program name.
 */
#include <string>
#include <vector>

#include "base/console.h"
#include "base/platform_posix.h"
#include "converter/converter_flavour.h"
#include "converter/sorbel.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  PosixPlatform platform;
  Console console(platform, false);
  ScopedConsole scoped(console);
  return RunSorbel(kConverterFlavour, platform, args);
}
