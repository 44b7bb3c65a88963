// A whole derive call for a typical struct, behind the C interface as the
// bridge makes it: decoding, parsing, the model, the three implementations
// and the encoded answer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "abi.h"
#include "platform/lexer.h"
#include "platform/wire.h"

namespace vexil {
namespace {

// A message that names fields, a source and a `#[from]` field.
constexpr const char* kTypicalStruct = R"(
#[error("cannot load {path:?} at line {line}: {cause}")]
/// Failed to load a configuration file.
pub struct LoadError {
    path: std::path::PathBuf,
    line: u32,
    #[source]
    #[from]
    cause: std::io::Error,
}
)";

constexpr const char* kGenericStruct = R"(
#[error("cannot parse {input:?} at {position}")]
pub struct ParseError<'a, T: Clone> where T: Send {
    input: &'a str,
    #[source] inner: Option<T>,
    position: usize,
}
)";

void derive_call(benchmark::State& state, const char* source) {
  Result<TokenStream> lexed = lex(source);
  std::vector<uint8_t> bytes = encode_input(*lexed, false);
  for (auto _ : state) {
    vexil_output out;
    vexil_derive(bytes.data(), bytes.size(), &out);
    benchmark::DoNotOptimize(out.data);
    vexil_free(&out);
  }
  state.counters["tokens"] = static_cast<double>(lexed->trees().size());
}

void BM_DeriveTypicalStruct(benchmark::State& state) { derive_call(state, kTypicalStruct); }
BENCHMARK(BM_DeriveTypicalStruct);

void BM_DeriveGenericStruct(benchmark::State& state) { derive_call(state, kGenericStruct); }
BENCHMARK(BM_DeriveGenericStruct);

}  // namespace
}  // namespace vexil
