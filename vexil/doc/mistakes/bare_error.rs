#[derive(vexil::Error, Debug)]
#[error]
pub struct Bare;
