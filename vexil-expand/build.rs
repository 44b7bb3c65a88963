//! Links the engine the derive uses, with the lexer that reads source
//! files, so the viewer shows exactly what the compiler gets.

use std::env;
use std::path::PathBuf;

#[path = "../vexil-derive/build.rs"]
#[allow(dead_code)] // its `main` is vexil-derive's own
mod engine_build;

fn main() {
    let manifest = PathBuf::from(env::var_os("CARGO_MANIFEST_DIR").unwrap());
    println!("cargo:rerun-if-changed=build.rs");
    println!("cargo:rerun-if-changed=../vexil-derive/build.rs");
    println!("cargo:rerun-if-changed=../vexil-derive/build");
    engine_build::build_engine(
        &manifest.join("../vexil-derive/engine"),
        engine_build::Parts::WithLexer,
    );
}
