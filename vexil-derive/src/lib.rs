//! The derive the compiler loads. The work is done by a C++ engine behind a
//! narrow C interface (`engine/abi.h`): this bridge encodes the item's
//! tokens into a buffer, calls the engine once, and rebuilds the engine's
//! answer as tokens. Spans stay on this side, named by index.

mod abi;
mod literal;
mod wire;

use proc_macro::TokenStream;

/// The derive behind `vexil::Error`. Depend on `vexil`, which re-exports it
/// with its reference documentation: the generated code names items of
/// `::vexil::__private`.
#[proc_macro_derive(Error, attributes(backtrace, error, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    let outcome = std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| wire::expand(input)));
    match outcome {
        Ok(Ok(output)) => output,
        Ok(Err(problem)) => internal_error(&problem),
        Err(_) => internal_error("the bridge panicked"),
    }
}

/// `::core::compile_error! { "..." }` at the call site.
fn internal_error(problem: &str) -> TokenStream {
    let message = format!("vexil internal error: {problem}; please report this");
    let text = format!("::core::compile_error! {{ {message:?} }}");
    text.parse().unwrap_or_default()
}
