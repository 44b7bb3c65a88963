// Writes the fuzz targets' seed corpora from the repository's fixtures:
// each derived item as the bridge sends it (for the wire target) and as
// source text (for the lexer target).
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/corpus_test_util.h"
#include "platform/lexer.h"
#include "platform/wire.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_corpus REPOSITORY WIRE_DIR SOURCE_DIR\n");
    return 2;
  }
  size_t n = 0;
  for (const std::string& item : vexil::fixture_items(argv[1])) {
    vexil::Result<vexil::TokenStream> tokens = vexil::lex(item);
    if (!tokens.ok()) continue;
    std::vector<uint8_t> wire = vexil::encode_input(*tokens, false);
    std::string name = "/item" + std::to_string(n++);
    std::ofstream(argv[2] + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(wire.data()),
               static_cast<std::streamsize>(wire.size()));
    std::ofstream(argv[3] + name, std::ios::binary) << item;
  }
  std::printf("%zu seed items\n", n);
  return n == 0;
}
