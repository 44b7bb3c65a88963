// Reading a derive input into the model, from the buffer the bridge hands
// over (lexing is outside the measurement, as it is in a real derive).
#include <benchmark/benchmark.h>

#include <string>

#include "abi.h"
#include "ast.h"
#include "platform/lexer.h"
#include "platform/syntax/derive.h"
#include "platform/wire.h"

namespace vexil {
namespace {

// A typical error enum: ten variants with messages, sources and conversions
// (about 300 tokens).
constexpr const char* kTypicalEnum = R"(
/// Errors of the store.
#[derive(Debug)]
pub enum StoreError<'a, T: Clone> where T: Send {
    #[error("key {key} not found")] Missing { key: &'a str },
    #[error("io: {0}")] Io(#[from] std::io::Error),
    #[error("parse at line {line}")] Parse { line: u32, #[source] cause: ParseError },
    #[error(transparent)] Other(#[from] Box<dyn std::error::Error + Send + Sync>),
    #[error("locked by {owner:?}")] Locked { owner: Option<String>, since: u64 },
    #[error("value {0} of {1}")] Value(T, usize),
    #[error("corrupt page {page:#x}")] Corrupt { page: u64, #[backtrace] trace: Backtrace },
    #[error("full")] Full,
    #[error("timeout after {secs}s")] Timeout { secs: u32 },
    #[error("closed")] Closed(#[source] std::sync::mpsc::RecvError),
}
)";

std::string enum_with_variants(int n) {
  std::string s = "pub enum E<T: Clone> {\n";
  for (int i = 0; i < n; ++i)
    s += "  #[error(\"variant {code}\")] V" + std::to_string(i) +
         " { code: u32, #[source] cause: Inner<T> },\n";
  return s + "}\n";
}

struct Corpus {
  explicit Corpus(const std::string& source) : text(source) {
    Result<TokenStream> lexed = lex(text);
    tokens = lexed->trees().size();
    bytes = encode_input(*lexed, false);
  }
  std::string text;
  size_t tokens = 0;
  std::vector<uint8_t> bytes;
};

void read_model(benchmark::State& state, const Corpus& corpus) {
  for (auto _ : state) {
    std::optional<WireInput> in = decode_input(corpus.bytes.data(), corpus.bytes.size());
    Result<syntax::DeriveInput> item = syntax::parse_derive_input(in->tokens);
    Input model;
    Result<void> built = Input::from_tree(*item, model);
    benchmark::DoNotOptimize(built);
    benchmark::DoNotOptimize(model);
  }
  state.SetItemsProcessed(state.iterations() * corpus.tokens);
  state.counters["tokens"] = static_cast<double>(corpus.tokens);
}

void BM_ReadTypicalEnum(benchmark::State& state) {
  static const Corpus corpus(kTypicalEnum);
  read_model(state, corpus);
}
BENCHMARK(BM_ReadTypicalEnum);

// The cost per token should stay flat as the item grows.
void BM_ReadEnumOfSize(benchmark::State& state) {
  const Corpus corpus(enum_with_variants(static_cast<int>(state.range(0))));
  read_model(state, corpus);
  state.SetComplexityN(static_cast<int64_t>(corpus.tokens));
}
BENCHMARK(BM_ReadEnumOfSize)->RangeMultiplier(4)->Range(4, 1024)->Complexity(benchmark::oN);

// The whole call behind the C interface: decoding, parsing, the model, the
// output and its encoding.
void derive_call(benchmark::State& state, const Corpus& corpus) {
  for (auto _ : state) {
    vexil_output out;
    vexil_derive(corpus.bytes.data(), corpus.bytes.size(), &out);
    benchmark::DoNotOptimize(out.data);
    vexil_free(&out);
  }
  state.SetItemsProcessed(state.iterations() * corpus.tokens);
  state.counters["tokens"] = static_cast<double>(corpus.tokens);
}

void BM_DeriveTypicalEnum(benchmark::State& state) {
  static const Corpus corpus(kTypicalEnum);
  derive_call(state, corpus);
}
BENCHMARK(BM_DeriveTypicalEnum);

// The whole call should also cost the same per token as the item grows.
void BM_DeriveEnumOfSize(benchmark::State& state) {
  const Corpus corpus(enum_with_variants(static_cast<int>(state.range(0))));
  derive_call(state, corpus);
  state.SetComplexityN(static_cast<int64_t>(corpus.tokens));
}
BENCHMARK(BM_DeriveEnumOfSize)->RangeMultiplier(4)->Range(4, 1024)->Complexity(benchmark::oN);

// An item rejected with the fallback.
void BM_DeriveUnionFallback(benchmark::State& state) {
  static const Corpus corpus("pub union U<'a, T: Copy> where T: Clone { a: &'a T, b: u32 }");
  derive_call(state, corpus);
}
BENCHMARK(BM_DeriveUnionFallback);

}  // namespace
}  // namespace vexil
