#[derive(vexil::Error, Debug)]
#[error("cannot read {path}")]
pub struct ReadError {
    path: std::path::PathBuf,
}
