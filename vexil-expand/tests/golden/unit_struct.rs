// A unit struct, and one with no message, whose Display the user writes.
#[derive(vexil::Error, Debug)]
#[error("the queue is closed")]
pub struct Closed;

#[derive(vexil::Error, Debug)]
pub struct Opaque;

impl std::fmt::Display for Opaque {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("opaque")
    }
}
