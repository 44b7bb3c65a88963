// `#[error(transparent)]` forwards to exactly one field, which is the source
// by itself, and stands on the item or the variant, never on a field.

use std::error::Error;

#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct TwoFields(std::io::Error, u32);

#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct NoField;

#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub struct MarkedSource {
    #[source]
    inner: std::io::Error,
}

// A variant's field count is reported over the whole variant.
#[derive(vexil::Error, Debug)]
pub enum VariantTwoFields {
    #[error("a")]
    A(std::io::Error),
    #[error(transparent)]
    B { inner: std::io::Error, code: u32 },
}

// So it is when the variant takes `transparent` from the enum.
#[derive(vexil::Error, Debug)]
#[error(transparent)]
pub enum InheritedTwoFields {
    A(std::io::Error),
    B(std::io::Error, u32),
}

#[derive(vexil::Error, Debug)]
pub enum VariantMarkedSource {
    #[error(transparent)]
    A(#[source] std::io::Error),
}

#[derive(vexil::Error, Debug)]
#[error("x")]
pub struct OnField {
    #[error(transparent)]
    inner: std::io::Error,
}

fn describe(error: &dyn Error) -> String {
    error.to_string()
}

fn main() {
    let _ = |e: &TwoFields| describe(e);
    let _ = |e: &NoField| describe(e);
    let _ = |e: &MarkedSource| describe(e);
    let _ = |e: &VariantTwoFields| describe(e);
    let _ = |e: &InheritedTwoFields| describe(e);
    let _ = |e: &VariantMarkedSource| describe(e);
    let _ = |e: &OnField| describe(e);
}
