// A backtrace field needs `provide()`, which stable Rust lacks: one error
// over the field's `#[backtrace]`, or its type, saying what is needed.
use std::backtrace::Backtrace;

#[derive(vexil::Error, Debug)]
#[error("by type")]
pub struct ByType {
    trace: Backtrace,
}

#[derive(vexil::Error, Debug)]
#[error("by attribute")]
pub struct ByAttribute {
    #[backtrace]
    trace: Option<Backtrace>,
}

#[derive(vexil::Error, Debug)]
pub enum Variants {
    #[error("plain")]
    Plain,
    #[error("first")]
    First { trace: std::backtrace::Backtrace },
    #[error("second")]
    Second {
        #[backtrace]
        trace: Backtrace,
    },
}

// Everything else of these types works: they are errors and display.
pub fn uses(a: ByType, b: ByAttribute, c: Variants) -> Vec<Box<dyn std::error::Error>> {
    let _ = (a.to_string(), b.to_string(), c.to_string());
    vec![Box::new(a), Box::new(b), Box::new(c)]
}

fn main() {}
