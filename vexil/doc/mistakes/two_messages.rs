#[derive(vexil::Error, Debug)]
#[error("cannot connect")]
#[error(transparent)]
pub struct Connect(std::io::Error);
