//! Error types that carry helper attributes on the item, its variants and
//! its fields stay the types they were written as.

use std::io;

#[derive(vexil::Error, Debug)]
#[error("cannot read {path}")]
struct ReadError {
    path: String,
    #[source]
    cause: io::Error,
}

#[derive(vexil::Error, Debug)]
enum StoreError {
    #[error("missing key {0:?}")]
    Missing(String),
    #[error(transparent)]
    Io(#[from] io::Error),
    #[error("corrupt at offset {offset}")]
    Corrupt {
        offset: u64,
        #[source]
        cause: ReadError,
    },
}

fn read_error() -> ReadError {
    ReadError {
        path: "store.db".into(),
        cause: io::ErrorKind::NotFound.into(),
    }
}

#[test]
fn struct_keeps_its_fields() {
    let error = read_error();
    assert_eq!(error.path, "store.db");
    assert_eq!(error.cause.kind(), io::ErrorKind::NotFound);
}

#[test]
fn enum_keeps_its_variants_and_fields() {
    let errors = [
        StoreError::Missing("user:7".into()),
        StoreError::Io(io::ErrorKind::PermissionDenied.into()),
        StoreError::Corrupt {
            offset: 512,
            cause: read_error(),
        },
    ];
    let described: Vec<String> = errors
        .iter()
        .map(|error| match error {
            StoreError::Missing(key) => format!("missing {key}"),
            StoreError::Io(cause) => format!("io {:?}", cause.kind()),
            StoreError::Corrupt { offset, cause } => format!("corrupt {offset} {}", cause.path),
        })
        .collect();
    assert_eq!(
        described,
        [
            "missing user:7",
            "io PermissionDenied",
            "corrupt 512 store.db"
        ]
    );
}
