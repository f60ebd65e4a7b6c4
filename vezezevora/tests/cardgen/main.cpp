// cardgen: writes generated answer cards with their truth sidecars.
#include <iostream>
#include <string>
#include <vector>

#include "vezezevora/tests/cardgen/command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return cardgen::RunCommand(args, std::cout, std::cerr);
}
