// brelo_card_database_file <path>: writes the answer-card template database
// the stand-in's hosts publish, so that an installation starts with the same
// "mksd.db" the service would hand out and the first start downloads nothing.
#include <cstdio>

#include "platform/win/shell_folders.h"
#include "standins/service/demo_assets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brelo_card_database_file <path>\n");
    return 2;
  }
  const std::string& bytes = standin::demo::CardDatabaseBytes();
  if (bytes.empty()) {
    std::fprintf(stderr, "brelo_card_database_file: SQLite could not make the database\n");
    return 1;
  }
  if (!win::WriteFileAtomically(argv[1], bytes, 0644)) {
    std::fprintf(stderr, "brelo_card_database_file: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
