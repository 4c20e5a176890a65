/*
 * Installs the new-handler before building the argument list, then returns RunKorvex's result as
 * the exit status.
 */
#include <string>
#include <vector>

#include "core/flavour.h"
#include "core/memory_tally.h"
#include "core/platform_posix.h"
#include "core/run_modes.h"

int main(int argc, char** argv) {
  InstallNewHandler();
  std::vector<std::string> args(argv + 1, argv + argc);
  PosixPlatform platform;
  return RunKorvex(args, kProgramFlavour, platform);
}
