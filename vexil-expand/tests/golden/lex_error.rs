// A file that does not lex is reported where it fails.
#[derive(vexil::Error, Debug)]
#[error("unterminated)]
pub struct Open;
