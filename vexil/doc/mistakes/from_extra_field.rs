#[derive(vexil::Error, Debug)]
pub enum LoadError {
    #[error("cannot read {path}")]
    Read {
        path: String,
        #[from]
        cause: std::io::Error,
    },
}
