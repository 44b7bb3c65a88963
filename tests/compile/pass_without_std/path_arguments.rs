// What the documentation suggests for a path field when the runtime's `std`
// feature is off: the argument written out, or its `Debug`.

use std::path::PathBuf;

#[derive(vexil::Error, Debug)]
#[error("cannot read {}", .path.display())]
pub struct ReadError {
    path: PathBuf,
}

#[derive(vexil::Error, Debug)]
#[error("cannot write {path:?}")]
pub struct WriteError {
    path: PathBuf,
}

fn main() {
    let _ = ReadError {
        path: PathBuf::from("a"),
    }
    .to_string();
    let _ = WriteError {
        path: PathBuf::from("b"),
    }
    .to_string();
}
