/*
 * Sets up the out-of-memory handler and interrupt catching, then returns RunKorvex's result as the
 * exit status.
 */
#include <string>
#include <vector>

#include "app/flavour.h"
#include "app/run_modes.h"
#include "base/memory_tally.h"
#include "base/platform_posix.h"

int main(int argc, char** argv) {
  InstallNewHandler();
  std::vector<std::string> args(argv + 1, argv + argc);
  PosixPlatform platform;
  PosixPlatform::CatchInterrupts();
  return RunKorvex(args, kProgramFlavour, platform);
}
