// Placeholders that name what is not there are the compiler's to report,
// at the message: a raw name as its plain form, a width from a field that
// is not a `usize`, and a width named by an underscore and a number that
// is no field's.

#[derive(vexil::Error, Debug)]
#[error("{r#missing}")]
pub struct RawMissing {
    present: u8,
}

#[derive(vexil::Error, Debug)]
#[error("{name:>width$}")]
pub struct WrongWidth {
    name: String,
    width: u32,
}

#[derive(vexil::Error, Debug)]
pub enum Tuples {
    #[error("{0:.1$}")]
    WrongPrecision(f64, i32),
    #[error("{_2}")]
    NoSuchField(u8, u8),
}

fn main() {}
