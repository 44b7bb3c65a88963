//! Placeholder forms real error types write: each message displays what
//! `format!` prints for the same values.

use std::fmt::Display;
use std::path::PathBuf;

// `{_0}` names a tuple's field as `{0}` does: bound, adapted and given a
// bound like it.

#[derive(vexil::Error, Debug)]
#[error("invalid value: {_0}")]
struct Invalid(String);

#[derive(vexil::Error, Debug)]
#[error("{_1:?} then {_0} and {0}, not {_01}", _01 = "arg")]
struct Positions(u8, &'static str);

// A name, not a number: beside a positional argument it is no ambiguity.
#[derive(vexil::Error, Debug)]
#[error("{_0} and {}", .1)]
struct BesidePositional(u8, u8);

#[derive(vexil::Error, Debug)]
#[error("cannot open {_0}")]
struct CannotOpen(PathBuf);

#[derive(vexil::Error, Debug)]
#[error("generic {_0}")]
struct Generic<T>(T);

#[derive(vexil::Error, Debug)]
enum Tuples<T> {
    #[error("variant {_0}")]
    Shown(T),
    #[error("missing {_0}")]
    Missing(PathBuf),
    // An explicit argument wins over the field.
    #[error("{_0}", _0 = "explicit")]
    Explicit(u8),
}

fn display<T: Display>(value: &T) -> String {
    value.to_string()
}

#[test]
fn underscore_numbers_name_tuple_fields() {
    assert_eq!(
        Invalid("x".into()).to_string(),
        format!("invalid value: {}", "x")
    );
    assert_eq!(
        Positions(1, "one").to_string(),
        format!("{:?} then {} and {}, not {}", "one", 1, 1, "arg")
    );
    assert_eq!(BesidePositional(1, 2).to_string(), "1 and 2");
    assert_eq!(
        CannotOpen(PathBuf::from("/etc/x")).to_string(),
        "cannot open /etc/x"
    );
    assert_eq!(display(&Generic(5)), "generic 5");
    assert_eq!(display(&Tuples::Shown(6)), "variant 6");
    assert_eq!(
        Tuples::<u8>::Missing(PathBuf::from("a/b")).to_string(),
        "missing a/b"
    );
    assert_eq!(Tuples::<u8>::Explicit(7).to_string(), "explicit");
}

// `{r#type}` means `{type}`: the field written `r#type`, or the argument.

#[derive(vexil::Error, Debug)]
#[error("{r#type} {type:?} {r#code}")]
struct RawNames {
    r#type: &'static str,
    code: u8,
}

#[derive(vexil::Error, Debug)]
enum RawVariants {
    #[error("{r#type} {r#match:?}")]
    Named { r#type: u8, r#match: bool },
    #[error("{r#type}", r#type = "argument")]
    Argument { r#type: u8 },
}

#[test]
fn raw_placeholders_mean_the_plain_name() {
    let e = RawNames {
        r#type: "t",
        code: 2,
    };
    assert_eq!(e.to_string(), format!("{} {:?} {}", "t", "t", 2));
    let e = RawVariants::Named {
        r#type: 3,
        r#match: true,
    };
    assert_eq!(e.to_string(), "3 true");
    assert_eq!(RawVariants::Argument { r#type: 4 }.to_string(), "argument");
}

// Widths and precisions taken from fields, as `format!` takes them from
// arguments.

#[derive(vexil::Error, Debug)]
#[error("[{name:>width$}] [{ratio:.prec$}] [{name:-^width$.prec$}] [{:0width$}]", .prec)]
struct Counts {
    name: &'static str,
    width: usize,
    ratio: f64,
    prec: usize,
}

#[derive(vexil::Error, Debug)]
#[error("{1}: [{0:>1$}] [{0:<_1$}]")]
struct TupleCounts(u8, usize);

#[derive(vexil::Error, Debug)]
enum VariantCounts {
    #[error("[{0:>1$.2$}] [{r#type:>r#type$}]", r#type = 4)]
    Tuple(f32, usize, usize),
    #[error("[{text:w$}] [{text:>0$}]", 3)]
    Named { text: &'static str, w: usize },
}

#[test]
fn widths_and_precisions_name_fields() {
    let e = Counts {
        name: "ab",
        width: 5,
        ratio: 0.123456,
        prec: 2,
    };
    assert_eq!(
        e.to_string(),
        format!(
            "[{:>5}] [{:.2}] [{:-^5.2}] [{:05}]",
            "ab", 0.123456, "ab", 2
        )
    );
    assert_eq!(
        TupleCounts(7, 4).to_string(),
        format!("{}: [{:>4}] [{:<4}]", 4, 7, 7)
    );
    assert_eq!(
        VariantCounts::Tuple(1.5, 6, 1).to_string(),
        format!("[{:>6.1}] [{:>4}]", 1.5, 4)
    );
    assert_eq!(
        VariantCounts::Named { text: "x", w: 2 }.to_string(),
        format!("[{:2}] [{:>3}]", "x", "x")
    );
}
