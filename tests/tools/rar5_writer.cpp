// Writes a RAR5 archive of stored members, for the end-to-end tests:
//   rar5_writer ARCHIVE MEMBER=FILE...
// Each MEMBER is the name stored in the archive, FILE the bytes it holds.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/rar5_builder.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: rar5_writer ARCHIVE MEMBER=FILE...\n");
    return 2;
  }
  Rar5Bytes archive;
  archive.Main();
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "rar5_writer: %s: not MEMBER=FILE\n", argv[i]);
      return 2;
    }
    std::ifstream in(arg.substr(eq + 1), std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "rar5_writer: cannot read %s\n", arg.substr(eq + 1).c_str());
      return 1;
    }
    std::stringstream data;
    data << in.rdbuf();
    archive.File({.name = arg.substr(0, eq), .data = data.str()});
  }
  archive.End();
  std::ofstream out(argv[1], std::ios::binary);
  out << archive.Build();
  out.close();
  if (!out) {
    std::fprintf(stderr, "rar5_writer: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
