//! Derives two error types with vexil and prints what the derive gives them
//! so far.

use std::io;

/// Reading a file failed.
#[derive(vexil::Error, Debug)]
#[error("cannot read {path}")]
struct ReadError {
    path: String,
    #[source]
    cause: io::Error,
}

/// What a key-value store can report.
#[derive(vexil::Error, Debug)]
enum StoreError {
    #[error("missing key {0:?}")]
    Missing(String),
    #[error(transparent)]
    Io(#[from] io::Error),
}

fn main() {
    println!("vexil demo\n");
    println!(
        "The derive accepts these types with their #[error], #[source] and #[from] attributes:\n"
    );

    let read = ReadError {
        path: "store.db".into(),
        cause: io::ErrorKind::NotFound.into(),
    };
    println!("{read:?}");
    println!(
        "  path {:?}, and the field marked #[source]: {}",
        read.path, read.cause
    );

    let errors = [
        StoreError::Missing("user:7".into()),
        StoreError::Io(io::ErrorKind::PermissionDenied.into()),
    ];
    for error in &errors {
        println!("{error:?}");
        match error {
            StoreError::Missing(key) => println!("  the key {key:?}"),
            StoreError::Io(cause) => println!("  the field marked #[from]: {cause}"),
        }
    }

    println!();
    println!("The Display, source() and From implementations these attributes describe");
    println!("arrive as the engine grows: today the derive emits nothing for a valid struct");
    println!("or enum.");
}
