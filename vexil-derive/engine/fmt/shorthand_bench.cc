// Messages at scale, through the C interface: the engine's time and the
// answer's size must grow linearly with the item, with names that collide
// with the bindings of placeholders, and with fields a message leaves out.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "abi.h"
#include "platform/lexer.h"
#include "platform/wire.h"

namespace vexil {
namespace {

void derive_source(benchmark::State& state, const std::string& source) {
  Result<TokenStream> lexed = lex(source);
  if (!lexed) {
    state.SkipWithError("the item does not lex");
    return;
  }
  std::vector<uint8_t> bytes = encode_input(*lexed, false);
  size_t answer = 0;
  for (auto _ : state) {
    vexil_output out;
    vexil_derive(bytes.data(), bytes.size(), &out);
    answer = out.len;
    benchmark::DoNotOptimize(out.data);
    vexil_free(&out);
  }
  state.SetComplexityN(state.range(0));
  state.counters["input_bytes"] = static_cast<double>(source.size());
  state.counters["answer_bytes"] = static_cast<double>(answer);
}

// `n` placeholders `{a}` beside `n` explicit arguments whose names the
// binding of `a` would take in turn: `__display_a` with ever more leading
// underscores, or with ever higher numbers after the prefix.
std::string colliding_names(int n, bool numbered) {
  std::string message, arguments;
  for (int i = 0; i < n; ++i) {
    message += "{a}";
    std::string name = numbered ? (i == 0 ? "__display_a" : "__display" + std::to_string(i) + "_a")
                                : std::string(static_cast<size_t>(i), '_') + "__display_a";
    arguments += ", " + name + " = 0";
  }
  return "#[error(\"" + message + "\"" + arguments + ")] struct E { a: u8 }";
}

void BM_PlaceholdersBesideUnderscoredNames(benchmark::State& state) {
  derive_source(state, colliding_names(static_cast<int>(state.range(0)), false));
}
BENCHMARK(BM_PlaceholdersBesideUnderscoredNames)->RangeMultiplier(2)->Range(64, 2048)->Complexity();

void BM_PlaceholdersBesideNumberedNames(benchmark::State& state) {
  derive_source(state, colliding_names(static_cast<int>(state.range(0)), true));
}
BENCHMARK(BM_PlaceholdersBesideNumberedNames)->RangeMultiplier(2)->Range(64, 2048)->Complexity();

// `n` fields, of which the message names two.
std::string many_fields(int n, bool tuple) {
  std::string fields;
  for (int i = 0; i < n; ++i) fields += tuple ? "u8, " : "f" + std::to_string(i) + ": u8, ";
  if (tuple) return "#[error(\"{0} {1:?}\")] struct E(" + fields + ");";
  return "#[error(\"{f0} {f1:?}\")] struct E { " + fields + "}";
}

void BM_ManyNamedFieldsTwoMentioned(benchmark::State& state) {
  derive_source(state, many_fields(static_cast<int>(state.range(0)), false));
}
BENCHMARK(BM_ManyNamedFieldsTwoMentioned)->RangeMultiplier(4)->Range(250, 16000)->Complexity();

void BM_ManyTupleFieldsTwoMentioned(benchmark::State& state) {
  derive_source(state, many_fields(static_cast<int>(state.range(0)), true));
}
BENCHMARK(BM_ManyTupleFieldsTwoMentioned)->RangeMultiplier(4)->Range(250, 16000)->Complexity();

}  // namespace
}  // namespace vexil
