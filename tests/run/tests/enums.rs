//! Derived enums at run time: the message each variant displays (its own, the
//! enum's, a user function's or its field's), the source each variant
//! returns, the conversions into variants, and what generic enums ask of
//! their parameters.

use std::error::Error;
use std::fmt::{self, Display};
use std::io;
use std::marker::PhantomData;
use std::num::ParseIntError;
use std::path::PathBuf;
use std::str::Utf8Error;

mod common;

use common::{chain, is_same, Leaf, Marked};

// Messages.

#[derive(vexil::Error, Debug)]
enum Message {
    #[error("connection refused")]
    Unit,
    #[error("no fields numbered")]
    EmptyTuple(),
    #[error("no fields named")]
    EmptyStruct {},
    #[error("fixed text")]
    Unused { line: u32 },
    #[error("code {0}, data {1:?}")]
    Tuple(i32, Vec<u8>),
    #[error("{1}-{0}-{1}")]
    Reordered(u8, char),
    #[error("{0:#?}")]
    Pretty((u8, &'static str)),
    #[error("line {line} of {file:?}")]
    Named { line: u32, file: String },
    #[error("{{line}} and }}{{")]
    Braces { line: u8 },
    #[error("{n:x} {n:X} {n:o} {n:b} [{n:>8}] [{n:<4}] [{n:^7}] {n:#x} {n:#b} {n:08} {n:+}")]
    Radix { n: i32 },
    #[error("{f:e} {f:E} [{f:08.3}] [{f:.1}] {f:?}")]
    Float { f: f64 },
    #[error("bad {type} in {fn}, {type:?}")]
    Raw {
        r#type: &'static str,
        r#fn: &'static str,
    },
    #[error("cannot open {path}")]
    Open { path: PathBuf },
    #[error("{name}, {name} again, then {name:?}")]
    Repeated { name: String },
}

#[test]
fn variants_write_text_and_fields() {
    let cases = [
        (Message::Unit, "connection refused"),
        (Message::EmptyTuple(), "no fields numbered"),
        (Message::EmptyStruct {}, "no fields named"),
        (Message::Unused { line: 3 }, "fixed text"),
        (Message::Tuple(-3, vec![1, 2]), "code -3, data [1, 2]"),
        (Message::Reordered(4, 'z'), "z-4-z"),
        (Message::Pretty((1, "x")), "(\n    1,\n    \"x\",\n)"),
        (
            Message::Named {
                line: 7,
                file: "a.toml".into(),
            },
            r#"line 7 of "a.toml""#,
        ),
        (Message::Braces { line: 1 }, "{line} and }{"),
        (
            Message::Radix { n: 202 },
            "ca CA 312 11001010 [     202] [202 ] [  202  ] 0xca 0b11001010 00000202 +202",
        ),
        (
            Message::Float { f: 1234.5 },
            "1.2345e3 1.2345E3 [1234.500] [1234.5] 1234.5",
        ),
        (
            Message::Raw {
                r#type: "u8",
                r#fn: "main",
            },
            r#"bad u8 in main, "u8""#,
        ),
        (
            Message::Open {
                path: PathBuf::from("/etc/vexil.toml"),
            },
            "cannot open /etc/vexil.toml",
        ),
        (
            Message::Repeated { name: "db".into() },
            r#"db, db again, then "db""#,
        ),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), expected, "{error:?}");
    }
}

#[derive(vexil::Error, Debug)]
enum Arguments {
    #[error("{} failed with {}", "sync", 2)]
    Positional,
    // `{0}` is the first argument here, since no field is numbered.
    #[error("{0} failed with {code}", "SYNC")]
    NumberedArgument { code: i32 },
}

#[test]
fn arguments_are_passed_beside_the_fields() {
    let cases = [
        (Arguments::Positional, "sync failed with 2"),
        (
            Arguments::NumberedArgument { code: 2 },
            "SYNC failed with 2",
        ),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), expected, "{error:?}");
    }
}

#[derive(vexil::Error, Debug)]
enum Pointers {
    #[error("at {0:p}")]
    Address(&'static u8),
    #[error("buffer {data:p} of {len}")]
    Buffer { data: Box<[u8]>, len: usize },
}

#[test]
fn pointers_print_the_address_the_field_holds() {
    static BYTE: u8 = 0;
    let address = Pointers::Address(&BYTE);
    assert_eq!(address.to_string(), format!("at {:p}", &BYTE));

    let data = vec![1, 2, 3].into_boxed_slice();
    let expected = format!("buffer {data:p} of 3");
    let buffer = Pointers::Buffer { data, len: 3 };
    assert_eq!(buffer.to_string(), expected);
}

#[derive(vexil::Error, Debug)]
enum Stuck {
    #[error("stuck in {self:?}")]
    Step { step: u8 },
    #[error("also {self:?}")]
    Phase(char),
}

#[test]
fn messages_may_debug_the_whole_value() {
    assert_eq!(
        Stuck::Step { step: 3 }.to_string(),
        "stuck in Step { step: 3 }"
    );
    assert_eq!(Stuck::Phase('x').to_string(), "also Phase('x')");
}

// Messages written on the enum.

/// The enum's message, read against each variant's own fields.
#[derive(vexil::Error, Debug)]
#[error("code {0}")]
enum Code {
    Small(u8),
    Signed(i64, &'static str),
    Text(String),
    #[error("own message for {0:?}")]
    Own(String),
}

#[derive(vexil::Error, Debug)]
#[error("at line {line}")]
enum Located {
    Parse {
        line: u32,
        token: char,
    },
    Eof {
        line: u64,
    },
    #[error("no line")]
    Unknown,
}

#[derive(vexil::Error, Debug)]
#[error("failed")]
enum Fixed {
    Unit,
    Tuple(u8),
    Struct {
        cause: u8,
    },
    #[error("{0}")]
    Own(u8),
}

#[test]
fn enum_messages_fill_variants_without_their_own() {
    let cases: [(&dyn Display, &str); 11] = [
        (&Code::Small(7), "code 7"),
        (&Code::Signed(-9, "ignored"), "code -9"),
        (&Code::Text("x".into()), "code x"),
        (&Code::Own("y".into()), r#"own message for "y""#),
        (
            &Located::Parse {
                line: 4,
                token: ';',
            },
            "at line 4",
        ),
        (
            &Located::Eof { line: u64::MAX },
            "at line 18446744073709551615",
        ),
        (&Located::Unknown, "no line"),
        (&Fixed::Unit, "failed"),
        (&Fixed::Tuple(1), "failed"),
        (&Fixed::Struct { cause: 2 }, "failed"),
        (&Fixed::Own(3), "3"),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), expected);
    }
}

/// Every variant forwards to its field but the one with a message.
#[derive(vexil::Error, Debug)]
#[error(transparent)]
enum Relay {
    Io(io::Error),
    Marked {
        inner: Marked,
    },
    #[error("own {0}")]
    Own(Leaf),
}

#[test]
fn enum_transparent_fills_variants_without_their_own() {
    let io = Relay::Io(io::Error::other(Marked { cause: Leaf(1) }));
    assert_eq!(io.to_string(), "read failed");
    assert_eq!(chain(&io), ["leaf 1"]);

    let marked = Relay::Marked {
        inner: Marked { cause: Leaf(2) },
    };
    assert_eq!(marked.to_string(), "read failed");
    let Relay::Marked { inner } = &marked else {
        unreachable!()
    };
    assert!(is_same(marked.source(), &inner.cause));

    // Not transparent: its message, and no source (positional, unmarked).
    let own = Relay::Own(Leaf(3));
    assert_eq!(own.to_string(), "own leaf 3");
    assert!(own.source().is_none());
}

// Messages written by a user function.

fn render_code(code: &u32, formatter: &mut fmt::Formatter) -> fmt::Result {
    write!(formatter, "rendered code {code}")
}

fn render_pair(code: &u32, detail: &str, formatter: &mut fmt::Formatter) -> fmt::Result {
    write!(formatter, "{code}: {detail}")
}

fn render_unit(formatter: &mut fmt::Formatter) -> fmt::Result {
    formatter.write_str("rendered unit")
}

fn render_typed<T: Display>(value: &T, formatter: &mut fmt::Formatter) -> fmt::Result {
    write!(formatter, "{} {value}", std::any::type_name::<T>())
}

mod render {
    use std::fmt;

    pub fn hex(value: &u32, formatter: &mut fmt::Formatter) -> fmt::Result {
        write!(formatter, "{value:#x}")
    }
}

trait Render {
    fn render(&self, formatter: &mut fmt::Formatter) -> fmt::Result;
}

/// Renders itself but has no `Display` (nor `Error`).
#[derive(Debug)]
struct Glyph(char);

impl Render for Glyph {
    fn render(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        write!(formatter, "glyph {}", self.0)
    }
}

struct Upper;

impl Upper {
    fn render(text: &&'static str, formatter: &mut fmt::Formatter) -> fmt::Result {
        formatter.write_str(&text.to_uppercase())
    }
}

#[derive(vexil::Error, Debug)]
enum Rendered {
    #[error(fmt = render_code)]
    Code(u32),
    #[error(fmt = render_pair)]
    Pair { code: u32, detail: String },
    #[error(fmt = render_unit)]
    Unit,
    #[error(fmt = render_typed::<u8>)]
    Typed(u8),
    #[error(fmt = render::hex)]
    InModule { value: u32 },
    #[error(fmt = <Glyph as Render>::render)]
    Qualified(Glyph),
    #[error(fmt = Upper::render)]
    Associated(&'static str),
    #[error("plain {0}")]
    Plain(u32),
}

#[test]
fn fmt_functions_take_the_fields_then_the_formatter() {
    let cases = [
        (Rendered::Code(7), "rendered code 7"),
        (
            Rendered::Pair {
                code: 4,
                detail: "busy".into(),
            },
            "4: busy",
        ),
        (Rendered::Unit, "rendered unit"),
        (Rendered::Typed(9), "u8 9"),
        (Rendered::InModule { value: 255 }, "0xff"),
        (Rendered::Qualified(Glyph('g')), "glyph g"),
        (Rendered::Associated("loud"), "LOUD"),
        (Rendered::Plain(1), "plain 1"),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), expected, "{error:?}");
    }
}

/// The enum's function serves every variant without a message of its own.
#[derive(vexil::Error, Debug)]
#[error(fmt = render_typed)]
enum RenderedByEnum {
    Byte(u8),
    Text {
        text: &'static str,
    },
    #[error(fmt = render_code)]
    Own(u32),
    #[error("message {0}")]
    Message(u8),
}

#[test]
fn enum_fmt_functions_fill_variants_without_their_own() {
    let cases = [
        (RenderedByEnum::Byte(3), "u8 3"),
        (RenderedByEnum::Text { text: "hi" }, "&str hi"),
        (RenderedByEnum::Own(5), "rendered code 5"),
        (RenderedByEnum::Message(6), "message 6"),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), expected, "{error:?}");
    }
}

/// The function is found through the parameter, which needs no `Display`.
#[derive(vexil::Error, Debug)]
enum RenderedBy<T: Render> {
    #[error(fmt = <T as Render>::render)]
    Value(T),
    #[error("nothing")]
    Nothing,
}

#[test]
fn fmt_functions_add_no_display_bound() {
    assert_eq!(RenderedBy::Value(Glyph('z')).to_string(), "glyph z");
    assert_eq!(RenderedBy::<Glyph>::Nothing.to_string(), "nothing");
    let error: Box<dyn Error> = Box::new(RenderedBy::Value(Glyph('y')));
    assert!(error.source().is_none());
}

// Sources.

#[derive(vexil::Error, Debug)]
enum Sourced {
    #[error("marked")]
    Marked {
        #[source]
        cause: Leaf,
    },
    #[error("by name")]
    ByName { source: Leaf },
    #[error("marked over name")]
    MarkedOverName {
        source: Leaf,
        #[source]
        cause: Leaf,
    },
    #[error("positional")]
    MarkedTuple(u8, #[source] Leaf),
    #[error("raw name")]
    RawName { r#source: Leaf },
    #[error("unmarked")]
    Unmarked(Leaf),
    #[error("unit")]
    Unit,
    #[error("maybe")]
    Maybe { source: Option<Leaf> },
    #[error("boxed")]
    Boxed(#[source] Box<dyn Error + Send + Sync>),
    #[error("maybe boxed")]
    MaybeBoxed {
        #[source]
        cause: Option<Box<dyn Error + Send + Sync>>,
    },
}

#[test]
fn each_variant_returns_its_own_source() {
    let marked = Sourced::Marked { cause: Leaf(1) };
    let Sourced::Marked { cause } = &marked else {
        unreachable!()
    };
    assert!(is_same(marked.source(), cause));

    let by_name = Sourced::ByName { source: Leaf(2) };
    let Sourced::ByName { source } = &by_name else {
        unreachable!()
    };
    assert!(is_same(by_name.source(), source));

    let both = Sourced::MarkedOverName {
        source: Leaf(3),
        cause: Leaf(4),
    };
    let Sourced::MarkedOverName { cause, .. } = &both else {
        unreachable!()
    };
    assert!(is_same(both.source(), cause));

    let tuple = Sourced::MarkedTuple(0, Leaf(5));
    let Sourced::MarkedTuple(_, leaf) = &tuple else {
        unreachable!()
    };
    assert!(is_same(tuple.source(), leaf));

    // Neither a raw `r#source` nor a positional field is found by name.
    let without = [
        Sourced::RawName { r#source: Leaf(6) },
        Sourced::Unmarked(Leaf(7)),
        Sourced::Unit,
    ];
    for error in &without {
        assert!(error.source().is_none(), "{error:?}");
    }
}

#[test]
fn optional_and_boxed_sources_are_returned_when_present() {
    let some = Sourced::Maybe {
        source: Some(Leaf(1)),
    };
    let Sourced::Maybe { source: Some(leaf) } = &some else {
        unreachable!()
    };
    assert!(is_same(some.source(), leaf));
    assert!(Sourced::Maybe { source: None }.source().is_none());

    let boxed = Sourced::Boxed(Box::new(Leaf(2)));
    let Sourced::Boxed(inner) = &boxed else {
        unreachable!()
    };
    assert!(is_same(
        boxed.source(),
        inner.downcast_ref::<Leaf>().unwrap()
    ));
    assert_eq!(chain(&boxed), ["leaf 2"]);

    let maybe_boxed = Sourced::MaybeBoxed {
        cause: Some(io::Error::other("disk full").into()),
    };
    assert_eq!(chain(&maybe_boxed), ["disk full"]);
    assert!(Sourced::MaybeBoxed { cause: None }.source().is_none());
}

#[derive(vexil::Error, Debug)]
enum Forwarding {
    #[error(transparent)]
    Tuple(Marked),
    #[error(transparent)]
    Named { inner: io::Error },
    #[error(transparent)]
    Boxed(Box<dyn Error + Send + Sync>),
    #[error("wrapped")]
    Wrapped(#[source] Marked),
}

#[test]
fn transparent_variants_display_and_source_as_their_field() {
    let tuple = Forwarding::Tuple(Marked { cause: Leaf(1) });
    let Forwarding::Tuple(marked) = &tuple else {
        unreachable!()
    };
    assert_eq!(tuple.to_string(), "read failed");
    // The field's source, not the field: the variant adds no link.
    assert!(is_same(tuple.source(), &marked.cause));
    assert_eq!(chain(&tuple), ["leaf 1"]);

    let named = Forwarding::Named {
        inner: io::Error::other(Marked { cause: Leaf(2) }),
    };
    assert_eq!(named.to_string(), "read failed");
    assert_eq!(chain(&named), ["leaf 2"]);

    let plain = Forwarding::Named {
        inner: io::Error::from(io::ErrorKind::NotFound),
    };
    assert_eq!(plain.to_string(), "entity not found");
    assert!(plain.source().is_none());

    let boxed = Forwarding::Boxed(Box::new(Marked { cause: Leaf(3) }));
    assert_eq!(boxed.to_string(), "read failed");
    assert_eq!(chain(&boxed), ["leaf 3"]);

    // Beside it, a variant with a message adds its field as a link.
    let wrapped = Forwarding::Wrapped(Marked { cause: Leaf(4) });
    assert_eq!(wrapped.to_string(), "wrapped");
    assert_eq!(chain(&wrapped), ["read failed", "leaf 4"]);
}

// Conversions.

#[derive(vexil::Error, Debug)]
enum Load {
    #[error("bad number")]
    Parse(#[from] ParseIntError),
    #[error("unreadable")]
    Io {
        #[from]
        source: io::Error,
    },
    #[error("maybe text")]
    Text {
        #[from]
        cause: Option<Utf8Error>,
    },
    #[error(transparent)]
    Format(#[from] fmt::Error),
    #[error("empty input")]
    Empty,
}

fn load(path: &str) -> Result<u32, Load> {
    let bytes = std::fs::read(path)?;
    let text = std::str::from_utf8(&bytes)?;
    if text.is_empty() {
        return Err(Load::Empty);
    }
    Ok(text.trim().parse()?)
}

fn parse_number(text: &str) -> Result<u32, Load> {
    Ok(text.parse()?)
}

#[test]
fn from_fields_build_their_variant_and_become_its_source() {
    let cause = "80a".parse::<u16>().unwrap_err();
    let expected = cause.to_string();
    let parse = Load::from(cause);
    let Load::Parse(inner) = &parse else {
        panic!("{parse:?}")
    };
    assert_eq!(inner.to_string(), expected);
    assert!(is_same(parse.source(), inner));

    let io: Load = io::Error::from(io::ErrorKind::NotFound).into();
    let Load::Io { source } = &io else {
        panic!("{io:?}")
    };
    assert_eq!(source.kind(), io::ErrorKind::NotFound);
    assert!(is_same(io.source(), source));

    // An optional field converts from its inner type.
    let invalid = String::from_utf8(vec![b'a', 0xff]).unwrap_err();
    let utf8 = Load::from(invalid.utf8_error());
    let Load::Text { cause: Some(cause) } = &utf8 else {
        panic!("{utf8:?}")
    };
    assert!(is_same(utf8.source(), cause));

    let format = Load::from(fmt::Error);
    assert!(matches!(format, Load::Format(fmt::Error)));
    assert_eq!(format.to_string(), fmt::Error.to_string());
}

#[test]
fn question_mark_converts_into_the_variant() {
    assert_eq!(parse_number("8080").unwrap(), 8080);
    let error = parse_number("99999999999").unwrap_err();
    assert!(matches!(error, Load::Parse(_)), "{error:?}");
    assert_eq!(error.to_string(), "bad number");
    assert_eq!(chain(&error), ["number too large to fit in target type"]);

    let error = load("/nonexistent/vexil/number").unwrap_err();
    assert!(
        matches!(&error, Load::Io { source } if source.kind() == io::ErrorKind::NotFound),
        "{error:?}"
    );
    assert_eq!(error.to_string(), "unreadable");
}

// Generic enums.

/// Displays and debugs, and is no error.
#[derive(Debug)]
struct Label(&'static str);

impl Display for Label {
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        write!(formatter, "<{}>", self.0)
    }
}

/// Debug and nothing else: no `Display`, no `Error`.
#[derive(Debug)]
struct Opaque;

/// `T` is displayed in one variant and debugged in another: with
/// `Display + Debug` it needs no more.
#[derive(vexil::Error, Debug)]
enum Mixed<T> {
    #[error("shown {0}")]
    Shown(T),
    #[error("debugged {value:?}")]
    Debugged { value: T },
    #[error("count {0}")]
    Unrelated(u8),
}

/// No message formats `T`: it needs only what `Debug` needs.
#[derive(vexil::Error, Debug)]
enum Unshown<T> {
    #[error("{count} items dropped")]
    Dropped { items: Vec<T>, count: usize },
    #[error("nothing to show")]
    Marker(PhantomData<T>),
}

#[derive(vexil::Error, Debug)]
enum Radixes<T, U> {
    #[error("{0:x} {0:#o}")]
    Hex(T),
    #[error("{0:e} and {1}")]
    Exp(U, T),
}

#[test]
fn parameters_need_the_traits_their_variants_format_them_with() {
    let mixed = [
        Mixed::Shown(Label("a")),
        Mixed::Debugged { value: Label("b") },
        Mixed::Unrelated(3),
    ];
    let messages: Vec<String> = mixed.iter().map(ToString::to_string).collect();
    assert_eq!(messages, ["shown <a>", r#"debugged Label("b")"#, "count 3"]);
    assert!(mixed.iter().all(|error| error.source().is_none()));

    let unshown: [Box<dyn Error>; 2] = [
        Box::new(Unshown::Dropped {
            items: vec![Opaque, Opaque],
            count: 2,
        }),
        Box::new(Unshown::<Opaque>::Marker(PhantomData)),
    ];
    let messages: Vec<String> = unshown.iter().map(ToString::to_string).collect();
    assert_eq!(messages, ["2 items dropped", "nothing to show"]);

    assert_eq!(Radixes::<u8, f64>::Hex(255).to_string(), "ff 0o377");
    assert_eq!(Radixes::Exp(1500.0, 7_u8).to_string(), "1.5e3 and 7");
}

#[derive(vexil::Error, Debug)]
enum Wrap<E> {
    #[error("wrapped")]
    Wrapped {
        #[source]
        inner: E,
    },
    #[error("maybe wrapped")]
    Maybe { source: Option<E> },
    #[error(transparent)]
    Forward(E),
    #[error("converted")]
    Converted(#[from] ParseIntError),
}

#[test]
fn generic_sources_are_returned() {
    let wrapped = Wrap::Wrapped { inner: Leaf(1) };
    let Wrap::Wrapped { inner } = &wrapped else {
        unreachable!()
    };
    assert!(is_same(wrapped.source(), inner));

    let nested = Wrap::Wrapped {
        inner: Wrap::Forward(Marked { cause: Leaf(2) }),
    };
    assert_eq!(chain(&nested), ["read failed", "leaf 2"]);

    let some = Wrap::Maybe {
        source: Some(Leaf(3)),
    };
    let Wrap::Maybe { source: Some(leaf) } = &some else {
        unreachable!()
    };
    assert!(is_same(some.source(), leaf));
    assert!(Wrap::<Leaf>::Maybe { source: None }.source().is_none());

    let converted = Wrap::<io::Error>::from("x".parse::<u8>().unwrap_err());
    assert_eq!(chain(&converted), ["invalid digit found in string"]);
}

/// An error that borrows, so it is not `'static`.
#[derive(vexil::Error, Debug)]
#[error("bad number {input:?}")]
struct BadNumber<'a> {
    input: &'a str,
    #[source]
    cause: ParseIntError,
}

#[derive(vexil::Error, Debug)]
enum Relayed<E> {
    #[error(transparent)]
    Inner(E),
    #[error("other")]
    Other,
}

#[test]
fn transparent_parameters_need_not_be_static() {
    let input = String::from("4x");
    let cause = input.parse::<u8>().unwrap_err();
    let relayed = Relayed::Inner(BadNumber {
        input: &input,
        cause,
    });
    let Relayed::Inner(inner) = &relayed else {
        unreachable!()
    };
    assert_eq!(relayed.to_string(), r#"bad number "4x""#);
    assert!(is_same(relayed.source(), &inner.cause));
    assert!(Relayed::<BadNumber<'_>>::Other.source().is_none());
}

#[derive(vexil::Error, Debug)]
enum Scanned<'a, T, const N: usize>
where
    T: Copy,
{
    #[error("{input:?} at {offset} of {N}")]
    At {
        input: &'a str,
        offset: usize,
        seen: [T; N],
    },
    #[error("{0} left")]
    Rest(&'a str),
}

#[test]
fn lifetimes_constants_and_where_clauses_are_kept() {
    let input = String::from("key = ");
    let at = Scanned::At {
        input: &input,
        offset: 6,
        seen: ['=', ' '],
    };
    assert_eq!(at.to_string(), r#""key = " at 6 of 2"#);
    let rest = Scanned::<char, 2>::Rest(&input[..3]);
    assert_eq!(rest.to_string(), "key left");
    let error: &dyn Error = &at;
    assert!(error.source().is_none());
}

// No variants.

#[derive(vexil::Error, Debug)]
enum Never {}

fn describe(never: &Never) -> String {
    never.to_string()
}

fn cause_of(never: &Never) -> Option<&(dyn Error + 'static)> {
    never.source()
}

#[test]
fn enums_without_variants_are_errors() {
    let parsed: Result<u8, Never> = Ok(1);
    assert_eq!(parsed.as_ref().map_err(describe), Ok(&1));
    assert_eq!(parsed.as_ref().map_err(cause_of).ok(), Some(&1));
    let boxed: Result<u8, Box<dyn Error>> = parsed.map_err(Into::into);
    assert_eq!(boxed.ok(), Some(1));
}
