// A tuple struct whose message names its fields by position, with format
// specs and an explicit argument using the `.0` shorthand.
#[derive(vexil::Error, Debug)]
#[error("code {0:>8} from {1:?}, next {next}", next = .0 + 1)]
pub struct Status(pub u16, String);
