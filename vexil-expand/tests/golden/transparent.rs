// Forwarding Display and source() to the one field.
#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct Wrapper(#[from] std::io::Error);

#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct Boxed {
    inner: Box<dyn std::error::Error + Send + Sync>,
}
