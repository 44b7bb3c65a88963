/*
 * Measures how fast quote() fills one large template with values made ready beforehand. The pieces
 * are lexed and the identifiers built once, before the timed loop, so lexing is not part of the
 * result. Each pass writes into a new stream, and the token count of the last pass becomes both a
 * counter and the base of the throughput figure.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/ident.h"
#include "platform/lexer.h"
#include "platform/quote.h"

namespace vexil {
namespace {

// The error impl of a generic struct with a source and two provided fields:
// about 210 tokens once filled in, most of a typical struct's expansion.
constexpr Template kErrorImpl{R"(
  #[allow(unused_qualifications)]
  #[automatically_derived]
  impl #impl_generics ::vexil::__private::Error for #ty #ty_generics #where_clause {
    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {
      use ::vexil::__private::SourceField as _;
      [&self.#source].vexil_source()
    }
    fn provide<'_request>(&'_request self, request: &mut ::core::error::Request<'_request>) {
      #(request.provide_ref::<#provided>(&self.#provided_member);)*
      if let ::core::option::Option::Some(source) = ::vexil::__private::Error::source(self) {
        ::vexil::__private::Error::provide(source, request);
      }
    }
  })"};

TokenStream lexed(std::string_view source) {
  Result<TokenStream> tokens = lex(source);
  // Text that does not lex gives an empty stream, so a mistake in a piece shows up as a lower
  // `tokens` counter, not as an error.
  return tokens ? std::move(*tokens) : TokenStream();
}

void BM_QuoteErrorImpl(benchmark::State& state) {
  TokenStream impl_generics = lexed("<'a, T: ::core::fmt::Debug + 'a>");
  TokenStream ty_generics = lexed("<'a, T>");
  TokenStream where_clause = lexed("where T: ::core::fmt::Display + 'static");
  Ident ty{"ParseError", false, Span::input(3)};
  Ident source{"cause", false, Span::input(20)};
  // `provided` and `members` fill two holes of one repetition, so they must have the same length;
  // with two entries the `provide_ref` line is written twice.
  std::vector<TokenStream> provided = {lexed("::std::backtrace::Backtrace"), lexed("Location")};
  std::vector<Ident> members = {Ident{"backtrace", false, Span::input(30)},
                                Ident{"location", false, Span::input(40)}};
  size_t tokens = 0;
  for (auto _ : state) {
    TokenStream out;
    quote(out, Span::call_site(), kErrorImpl,
          {{"impl_generics", impl_generics},
           {"ty", ty},
           {"ty_generics", ty_generics},
           {"where_clause", where_clause},
           {"source", source},
           {"provided", provided},
           {"provided_member", members}});
    tokens = out.trees().size();
    benchmark::DoNotOptimize(out.trees().data());
  }
  state.counters["tokens"] = static_cast<double>(tokens);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tokens));
}
BENCHMARK(BM_QuoteErrorImpl);

}  // namespace
}  // namespace vexil
