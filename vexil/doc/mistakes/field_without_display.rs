#[derive(Debug)]
pub struct Opaque;

#[derive(vexil::Error, Debug)]
#[error("bad value {opaque}")]
pub struct ValueError {
    opaque: Opaque,
}
