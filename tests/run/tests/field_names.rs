//! Fields and placeholders with unusual names: each message displays what
//! `format!` prints for the same values.

use std::fmt;

// Placeholders read as the compiler reads names, in any script.

#[derive(vexil::Error, Debug)]
#[error("{aé} {größe:?} {名前} {a}")]
struct Scripts {
    a: u8,
    aé: u8,
    größe: u8,
    名前: &'static str,
}

// A message that escapes a text-direction control keeps it.

#[derive(vexil::Error, Debug)]
#[error("a\u{202E}b {x} \u{2066}c\u{2069}")]
struct DirectionControls {
    x: u8,
}

#[test]
fn placeholder_names_and_literal_text() {
    let e = Scripts {
        a: 1,
        aé: 2,
        größe: 3,
        名前: "n",
    };
    assert_eq!(e.to_string(), format!("{} {:?} {} {}", 2, 3, "n", 1));
    assert_eq!(
        DirectionControls { x: 4 }.to_string(),
        "a\u{202E}b 4 \u{2066}c\u{2069}"
    );
}

// Fields named as the formatter parameter or the message's bindings are
// told apart from them.

#[derive(vexil::Error, Debug)]
#[error("{__formatter} {} {}", .__formatter1, .__formatter + 1)]
struct FormatterNamed {
    __formatter: u8,
    __formatter1: u8,
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
struct TransparentFormatter {
    __formatter: Inner,
}

#[derive(vexil::Error, Debug)]
#[error("inner")]
struct Inner;

fn render(field: &u8, formatter: &mut fmt::Formatter) -> fmt::Result {
    write!(formatter, "rendered {field}")
}

#[derive(vexil::Error, Debug)]
enum FormatterVariants {
    #[error("{__formatter:?}")]
    Message { __formatter: u8 },
    #[error(fmt = render)]
    Rendered { __formatter: u8 },
    #[error(transparent)]
    Transparent { __formatter: Inner },
    #[error("unused")]
    Unused { __formatter: u8 },
}

// `{a}` binds `__display_a` unless a field or argument has that name.
#[derive(vexil::Error, Debug)]
#[error("{a} {} {__field_a:?}", .__display_a, __field_a = "arg")]
struct BindingNamesTaken {
    a: u8,
    __display_a: &'static str,
}

#[derive(vexil::Error, Debug)]
#[error(
    "{a} {a:?} {} {___display_a} {__display1_a} {__field_a}",
    .__display_a,
    ___display_a = 1,
    __display1_a = 2,
    __field_a = 3
)]
struct ManyTakenNames {
    a: u8,
    __display_a: u8,
}

#[test]
fn no_field_is_mistaken_for_a_generated_name() {
    let e = FormatterNamed {
        __formatter: 1,
        __formatter1: 2,
    };
    assert_eq!(e.to_string(), format!("{} {} {}", 1, 2, 2));
    assert_eq!(
        TransparentFormatter { __formatter: Inner }.to_string(),
        "inner"
    );
    assert_eq!(
        FormatterVariants::Message { __formatter: 3 }.to_string(),
        "3"
    );
    assert_eq!(
        FormatterVariants::Rendered { __formatter: 4 }.to_string(),
        "rendered 4"
    );
    assert_eq!(
        FormatterVariants::Transparent { __formatter: Inner }.to_string(),
        "inner"
    );
    assert_eq!(
        FormatterVariants::Unused { __formatter: 5 }.to_string(),
        "unused"
    );
    let e = BindingNamesTaken {
        a: 6,
        __display_a: "field",
    };
    assert_eq!(e.to_string(), format!("{} {} {:?}", 6, "field", "arg"));
    let e = ManyTakenNames {
        a: 7,
        __display_a: 8,
    };
    assert_eq!(
        e.to_string(),
        format!("{} {:?} {} {} {} {}", 7, 7, 8, 1, 2, 3)
    );
}

// Identifiers the compiler takes beyond letters and digits: `·` continues one.
#[derive(vexil::Error, Debug)]
enum Interpunct {
    #[error("value {a·b}")]
    Named { a·b: u8 },
}

#[derive(vexil::Error, Debug)]
#[error("value {a·b} and {}", .a·b)]
struct InterpunctStruct {
    a·b: u8,
}

#[test]
fn identifiers_beyond_letters_and_digits_are_fields() {
    assert_eq!(Interpunct::Named { a·b: 5 }.to_string(), "value 5");
    assert_eq!(InterpunctStruct { a·b: 6 }.to_string(), "value 6 and 6");
}
