#![doc = include_str!("../README.md")]

// The derive the compiler loads. The work is done by a C++ engine behind a
// narrow C interface (`engine/abi.h`): this bridge encodes the item's
// tokens into a buffer, calls the engine once, and rebuilds the engine's
// answer as tokens. Spans stay on this side, named by index.

/// Times a call into `proc_macro` or the engine in a measuring build
/// (feature `profile`); elsewhere it is the expression alone.
#[cfg(feature = "profile")]
macro_rules! timed {
    ($phase:ident, $e:expr) => {
        timed!($phase, 1, $e)
    };
    ($phase:ident, $calls:expr, $e:expr) => {{
        let calls = $calls as u64;
        let since = std::time::Instant::now();
        let value = $e;
        crate::profile::record(crate::profile::Phase::$phase, calls, since);
        value
    }};
}
#[cfg(not(feature = "profile"))]
macro_rules! timed {
    ($phase:ident, $e:expr) => {
        $e
    };
    ($phase:ident, $calls:expr, $e:expr) => {
        $e
    };
}

/// Counts tokens in a measuring build; nothing elsewhere.
#[cfg(feature = "profile")]
macro_rules! counted {
    ($what:ident, $n:expr) => {
        crate::profile::count(crate::profile::Count::$what, $n as u64)
    };
}
#[cfg(not(feature = "profile"))]
macro_rules! counted {
    ($what:ident, $n:expr) => {};
}

mod abi;
mod literal;
#[cfg(feature = "profile-total")]
mod profile;
mod wire;

use proc_macro::TokenStream;

// Undocumented here: `vexil` re-exports it with the reference, and rustdoc
// would append any text of this one to the end of that page.
#[proc_macro_derive(Error, attributes(backtrace, error, from, source))]
pub fn derive_error(input: TokenStream) -> TokenStream {
    #[cfg(feature = "profile-total")]
    let started = profile::start();
    let outcome = std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| wire::expand(input)));
    let output = match outcome {
        Ok(Ok(output)) => output,
        Ok(Err(problem)) => internal_error(&problem),
        Err(_) => internal_error("the bridge panicked"),
    };
    #[cfg(feature = "profile-total")]
    profile::finish(started, &output);
    output
}

/// `::core::compile_error! { "..." }` at the call site.
fn internal_error(problem: &str) -> TokenStream {
    let mut message = String::from("vexil internal error: ");
    message.push_str(problem);
    message.push_str("; please report this");
    let text = format!("::core::compile_error! {{ {message:?} }}");
    match text.parse() {
        Ok(stream) => stream,
        Err(_) => TokenStream::new(),
    }
}
