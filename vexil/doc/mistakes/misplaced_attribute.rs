#[derive(vexil::Error, Debug)]
#[error("cannot save")]
pub struct SaveError {
    #[error("the file")]
    path: String,
}
