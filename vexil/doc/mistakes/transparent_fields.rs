#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct Wrapper(std::io::Error, String);
