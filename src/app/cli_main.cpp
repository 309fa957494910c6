// lantaro-cli: the engine's operations for batch use and scripts. Output is UTF-8.

#include <iostream>

#include "cli/cli_program.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = lantaro::platform::utf8_arguments(argc, argv);
  lantaro::platform::use_utf8_console();
  return lantaro::run_cli(std::move(args), lantaro::RunDirectory::of_running_program(),
                          {std::cout, std::cerr, &std::cin});
}
