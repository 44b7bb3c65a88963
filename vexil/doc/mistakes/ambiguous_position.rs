#[derive(vexil::Error, Debug)]
#[error("{0} then {}", .0 + 1)]
pub struct Step(u32);
