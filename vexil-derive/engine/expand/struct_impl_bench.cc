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

// A message that names fields, a source, and a `#[from]` field with a
// backtrace beside it.
constexpr const char* kTypicalStruct = R"(
#[error("cannot load the configuration: {cause}")]
/// Failed to load a configuration file.
pub struct LoadError {
    #[from]
    cause: std::io::Error,
    backtrace: std::backtrace::Backtrace,
}
)";

// More fields, formatted with and without specs, and a source.
constexpr const char* kNamedStruct = R"(
#[error("cannot read {path:?} at line {line}: {reason}")]
pub struct ReadError {
    path: std::path::PathBuf,
    line: u32,
    reason: String,
    #[source]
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

void BM_DeriveNamedStruct(benchmark::State& state) { derive_call(state, kNamedStruct); }
BENCHMARK(BM_DeriveNamedStruct);

void BM_DeriveGenericStruct(benchmark::State& state) { derive_call(state, kGenericStruct); }
BENCHMARK(BM_DeriveGenericStruct);

}  // namespace
}  // namespace vexil
