#[derive(vexil::Error, Debug)]
pub enum CopyError {
    #[error("cannot read")]
    Read(#[from] std::io::Error),
    #[error("cannot write")]
    Write(#[from] std::io::Error),
}
