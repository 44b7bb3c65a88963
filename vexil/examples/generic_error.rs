//! Generic errors: the derive adds the bounds each implementation needs,
//! taken from how the fields are used.
//!
//! `cargo run --example generic_error` retries a few operations and prints
//! each failure with its causes.

use std::error::Error;
use std::fmt::Debug;
use std::io;

/// The last failure of an operation that was retried.
///
/// `last` is the source, so the error trait's implementation gets
/// `where E: Error + 'static`; the message names only `attempts`, so
/// `Display` needs nothing of `E`.
#[derive(vexil::Error, Debug)]
#[error("gave up after {attempts} attempts")]
pub struct RetryError<E> {
    attempts: u32,
    #[source]
    last: E,
}

/// A cache in front of a store whose errors are `E`, with keys `K`.
///
/// `{0:?}` needs `K: Debug` (on `Display` only); the store's error is a
/// `#[from]` source, so `?` converts an `E`, and the error trait needs
/// `E: Error + 'static`.
#[derive(vexil::Error, Debug)]
pub enum CacheError<K, E> {
    #[error("no entry for {0:?}")]
    Missing(K),
    #[error("the store failed")]
    Store(#[from] E),
}

fn retry<T, E>(
    attempts: u32,
    mut operation: impl FnMut(u32) -> Result<T, E>,
) -> Result<T, RetryError<E>> {
    let mut attempt = 1;
    loop {
        match operation(attempt) {
            Ok(value) => return Ok(value),
            Err(last) if attempt == attempts => return Err(RetryError { attempts, last }),
            Err(_) => attempt += 1,
        }
    }
}

fn store_get(key: &str) -> Result<Option<u32>, io::Error> {
    match key {
        "answer" => Ok(Some(42)),
        "offline" => Err(io::Error::new(
            io::ErrorKind::ConnectionRefused,
            "the store is offline",
        )),
        _ => Ok(None),
    }
}

fn cache_get(key: &'static str) -> Result<u32, CacheError<&'static str, io::Error>> {
    store_get(key)?.ok_or(CacheError::Missing(key)) // io::Error -> CacheError::Store
}

fn print_chain(error: &dyn Error) {
    println!("error: {error}");
    let mut cause = error.source();
    while let Some(error) = cause {
        println!("  caused by: {error}");
        cause = error.source();
    }
}

fn main() {
    for key in ["answer", "question", "offline"] {
        println!("get {key:?}");
        match retry(3, |_| cache_get(key)) {
            Ok(value) => println!("  {value}"),
            Err(error) => print_chain(&error),
        }
    }

    // Any error type fits, here one of the caller's own.
    #[derive(vexil::Error, Debug)]
    #[error("attempt {0} timed out")]
    struct Timeout(u32);

    let error = retry(2, |attempt| Err::<(), _>(Timeout(attempt))).unwrap_err();
    print_chain(&error);
}
