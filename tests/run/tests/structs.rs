//! Derived structs at run time: the messages they display, the sources they
//! return, the conversions they offer, and what generic ones ask of their
//! parameters.

use std::error::Error;
use std::fmt::Display;
use std::io;
use std::marker::PhantomData;
use std::num::ParseIntError;
use std::path::PathBuf;

mod common;

use common::{chain, is_same, Leaf, Marked};

// Messages.

#[derive(vexil::Error, Debug)]
#[error("connection refused")]
struct Refused;

#[derive(vexil::Error, Debug)]
#[error("{{field}} and }}{{")]
struct Braces {
    field: u8,
}

#[derive(vexil::Error, Debug)]
#[error("line {line} of {file:?}")]
struct Named {
    line: u32,
    file: String,
}

#[derive(vexil::Error, Debug)]
#[error("code {0}, data {1:?}")]
struct Tuple(i32, Vec<u8>);

#[derive(vexil::Error, Debug)]
#[error("{0:#?}")]
struct Pretty((u8, &'static str));

#[derive(vexil::Error, Debug)]
#[error("{n:x} {n:X} {n:o} {n:b} [{n:>8}] [{n:<4}] [{n:^7}] {n:#x} {n:#b} {n:08}")]
struct Radix {
    n: u32,
}

#[derive(vexil::Error, Debug)]
#[error("{f:e} {f:E} [{f:08.3}] [{f:.1}] {f:+}")]
struct Float {
    f: f64,
}

#[derive(vexil::Error, Debug)]
#[error("{} failed with {}", self.name, self.code)]
struct Positional {
    name: &'static str,
    code: i32,
}

// `{0}` is the first argument here, since no field is numbered.
#[derive(vexil::Error, Debug)]
#[error("{0} failed with {code}", self.name.to_uppercase())]
struct NumberedArgument {
    name: &'static str,
    code: i32,
}

#[derive(vexil::Error, Debug)]
#[error("bad {type} in {fn}, {type:?}")]
struct Raw {
    r#type: &'static str,
    r#fn: &'static str,
}

#[derive(vexil::Error, Debug)]
#[error("cannot open {path}")]
struct Open {
    path: PathBuf,
}

#[derive(vexil::Error, Debug)]
#[error("{name}, {name} again, then {name:?} and {0}", self.name.len())]
struct Repeated {
    name: String,
}

#[derive(vexil::Error, Debug)]
#[error("{1}-{0}-{1}")]
struct Reordered(u8, char);

// Fields named in the text follow the user's arguments, trailing comma and all.
#[derive(vexil::Error, Debug)]
#[error("{name} took {} ms, {:?}", self.millis, (self.millis, 1,),)]
struct TrailingComma {
    name: &'static str,
    millis: u32,
}

#[test]
fn messages_write_text_and_fields() {
    let cases: [(&dyn Display, &str); 15] = [
        (&Refused, "connection refused"),
        (&Braces { field: 1 }, "{field} and }{"),
        (
            &Named {
                line: 7,
                file: "a.toml".into(),
            },
            r#"line 7 of "a.toml""#,
        ),
        (&Tuple(-3, vec![1, 2]), "code -3, data [1, 2]"),
        (&Pretty((1, "x")), "(\n    1,\n    \"x\",\n)"),
        (
            &Radix { n: 202 },
            "ca CA 312 11001010 [     202] [202 ] [  202  ] 0xca 0b11001010 00000202",
        ),
        (
            &Float { f: 1234.5 },
            "1.2345e3 1.2345E3 [1234.500] [1234.5] +1234.5",
        ),
        (
            &Float { f: 0.03125 },
            "3.125e-2 3.125E-2 [0000.031] [0.0] +0.03125",
        ),
        (
            &Positional {
                name: "sync",
                code: 2,
            },
            "sync failed with 2",
        ),
        (
            &NumberedArgument {
                name: "sync",
                code: 2,
            },
            "SYNC failed with 2",
        ),
        (
            &Raw {
                r#type: "u8",
                r#fn: "main",
            },
            r#"bad u8 in main, "u8""#,
        ),
        (
            &Open {
                path: PathBuf::from("/etc/vexil.toml"),
            },
            "cannot open /etc/vexil.toml",
        ),
        (
            &Repeated { name: "db".into() },
            r#"db, db again, then "db" and 2"#,
        ),
        (&Reordered(4, 'z'), "z-4-z"),
        (
            &TrailingComma {
                name: "sync",
                millis: 5,
            },
            "sync took 5 ms, (5, 1)",
        ),
    ];
    for (error, expected) in cases {
        assert_eq!(error.to_string(), expected);
    }
}

#[derive(vexil::Error, Debug)]
#[error("at {0:p}")]
struct Address(&'static u8);

#[derive(vexil::Error, Debug)]
#[error("buffer {data:p} of {len}")]
struct Buffer {
    data: Box<[u8]>,
    len: usize,
}

#[test]
fn pointers_print_the_address_the_field_holds() {
    static BYTE: u8 = 0;
    let address = Address(&BYTE);
    assert_eq!(address.to_string(), format!("at {:p}", address.0));
    assert_eq!(address.to_string(), format!("at {:p}", &BYTE));

    let buffer = Buffer {
        data: vec![1, 2, 3].into_boxed_slice(),
        len: 3,
    };
    assert_eq!(buffer.to_string(), format!("buffer {:p} of 3", buffer.data));
}

// Sources.

#[derive(vexil::Error, Debug)]
#[error("named source")]
struct ByName {
    source: Leaf,
}

#[derive(vexil::Error, Debug)]
#[error("both")]
struct MarkedOverName {
    source: Leaf,
    #[source]
    cause: Leaf,
}

#[derive(vexil::Error, Debug)]
#[error("raw name")]
struct RawName {
    r#source: Leaf,
}

#[derive(vexil::Error, Debug)]
#[error("wrapper")]
struct Unmarked(Leaf);

#[derive(vexil::Error, Debug)]
#[error("positional source")]
struct MarkedTuple(u8, #[source] Leaf);

#[derive(vexil::Error, Debug)]
#[error("retry")]
struct Retry {
    source: Option<Leaf>,
}

#[derive(vexil::Error, Debug)]
#[error("task")]
struct Task {
    #[source]
    cause: Box<dyn Error + Send + Sync>,
}

#[derive(vexil::Error, Debug)]
#[error("maybe task")]
struct MaybeTask {
    #[source]
    cause: Option<Box<dyn Error + Send + Sync>>,
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
struct Forward(Marked);

#[derive(vexil::Error, Debug)]
#[error(transparent)]
struct ForwardNamed {
    inner: io::Error,
}

#[test]
fn source_is_the_marked_or_named_field_itself() {
    let marked = Marked { cause: Leaf(1) };
    assert!(is_same(marked.source(), &marked.cause));

    let by_name = ByName { source: Leaf(2) };
    assert!(is_same(by_name.source(), &by_name.source));

    let both = MarkedOverName {
        source: Leaf(3),
        cause: Leaf(4),
    };
    assert!(is_same(both.source(), &both.cause));

    let tuple = MarkedTuple(0, Leaf(5));
    assert!(is_same(tuple.source(), &tuple.1));

    // Neither a raw `r#source` nor a positional field is found by name.
    assert!(RawName { r#source: Leaf(6) }.source().is_none());
    assert!(Unmarked(Leaf(7)).source().is_none());
    assert!(Refused.source().is_none());
}

#[test]
fn optional_sources_are_returned_when_present() {
    let some = Retry {
        source: Some(Leaf(1)),
    };
    assert!(is_same(some.source(), some.source.as_ref().unwrap()));
    assert!(Retry { source: None }.source().is_none());

    let boxed = MaybeTask {
        cause: Some(Box::new(Leaf(2))),
    };
    let leaf = boxed
        .cause
        .as_ref()
        .unwrap()
        .downcast_ref::<Leaf>()
        .unwrap();
    assert!(is_same(boxed.source(), leaf));
    assert!(MaybeTask { cause: None }.source().is_none());
}

#[test]
fn boxed_sources_are_the_boxed_error() {
    let task = Task {
        cause: Box::new(Leaf(3)),
    };
    let leaf = task.cause.downcast_ref::<Leaf>().unwrap();
    assert!(is_same(task.source(), leaf));
    assert_eq!(chain(&task), ["leaf 3"]);

    let io = Task {
        cause: io::Error::other("disk full").into(),
    };
    assert_eq!(chain(&io), ["disk full"]);
}

#[test]
fn transparent_structs_display_and_source_as_their_field() {
    let forward = Forward(Marked { cause: Leaf(1) });
    assert_eq!(forward.to_string(), forward.0.to_string());
    assert_eq!(forward.to_string(), "read failed");
    // The field's source, not the field: the wrapper adds no link.
    assert!(is_same(forward.source(), &forward.0.cause));
    assert_eq!(chain(&forward), ["leaf 1"]);

    assert_eq!(chain(&forward), chain(&forward.0));

    let io = ForwardNamed {
        inner: io::Error::other(Marked { cause: Leaf(3) }),
    };
    assert_eq!(io.to_string(), "read failed");
    assert_eq!(io.to_string(), io.inner.to_string());
    assert_eq!(chain(&io), chain(&io.inner));
}

#[derive(vexil::Error, Debug)]
#[error("request {id} failed")]
struct Request {
    id: u32,
    #[source]
    cause: Marked,
}

#[test]
fn chains_lead_through_every_link() {
    let request = Request {
        id: 9,
        cause: Marked { cause: Leaf(4) },
    };
    assert_eq!(request.to_string(), "request 9 failed");
    assert_eq!(chain(&request), ["read failed", "leaf 4"]);
    assert!(is_same(request.source(), &request.cause));
    let middle = request.source().unwrap();
    assert!(is_same(middle.source(), &request.cause.cause));
    assert!(middle.source().unwrap().source().is_none());

    let boxed: Box<dyn Error + Send + Sync> = Box::new(request);
    let outer = Task { cause: boxed };
    assert_eq!(chain(&outer), ["request 9 failed", "read failed", "leaf 4"]);
}

// Conversions.

#[derive(vexil::Error, Debug)]
#[error("bad port")]
struct Port {
    #[from]
    cause: ParseIntError,
}

#[derive(vexil::Error, Debug)]
#[error("config unreadable")]
struct Config(#[from] io::Error);

#[derive(vexil::Error, Debug)]
#[error("maybe a port")]
struct MaybePort {
    #[from]
    source: Option<ParseIntError>,
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
struct Transparent(#[from] Marked);

fn parse_port(text: &str) -> Result<u16, Port> {
    Ok(text.parse()?)
}

fn read_config(path: &str) -> Result<String, Config> {
    Ok(std::fs::read_to_string(path)?)
}

fn parse_maybe(text: &str) -> Result<u16, MaybePort> {
    Ok(text.parse()?)
}

#[test]
fn from_fields_convert_and_become_the_source() {
    let cause = "80a".parse::<u16>().unwrap_err();
    let expected = cause.to_string();
    let port = Port::from(cause);
    assert_eq!(port.cause.to_string(), expected);
    assert!(is_same(port.source(), &port.cause));

    let config: Config = io::Error::from(io::ErrorKind::NotFound).into();
    assert_eq!(config.0.kind(), io::ErrorKind::NotFound);
    assert!(is_same(config.source(), &config.0));

    let transparent = Transparent::from(Marked { cause: Leaf(1) });
    assert_eq!(transparent.to_string(), "read failed");
    assert!(is_same(transparent.source(), &transparent.0.cause));
}

#[test]
fn optional_from_fields_convert_from_the_inner_type() {
    let maybe = MaybePort::from("x".parse::<u8>().unwrap_err());
    let inner = maybe
        .source
        .as_ref()
        .expect("the conversion fills the field");
    assert!(is_same(maybe.source(), inner));
    assert!(MaybePort { source: None }.source().is_none());
}

#[test]
fn question_mark_converts_into_the_struct() {
    assert_eq!(parse_port("8080").unwrap(), 8080);
    let error = parse_port("99999").unwrap_err();
    assert_eq!(error.to_string(), "bad port");
    assert_eq!(chain(&error), ["number too large to fit in target type"]);

    let error = read_config("/nonexistent/vexil/config").unwrap_err();
    assert_eq!(error.0.kind(), io::ErrorKind::NotFound);

    let error = parse_maybe("").unwrap_err();
    assert_eq!(chain(&error), ["cannot parse integer from empty string"]);
}

// Generic structs.

#[derive(vexil::Error, Debug)]
#[error("{0}")]
struct Shown<T>(T);

#[derive(vexil::Error, Debug)]
#[error("got {0:?}")]
struct Debugged<T>(T);

#[derive(vexil::Error, Debug)]
#[error("{value:x} and {value:#?}")]
struct HexAndDebug<T> {
    value: T,
}

/// Debug and nothing else: no `Display`, no `Error`.
#[derive(Debug)]
struct Opaque;

#[derive(vexil::Error, Debug)]
#[error("nothing to show")]
struct Marker<T> {
    marker: PhantomData<T>,
}

#[derive(vexil::Error, Debug)]
#[error("{count} items dropped")]
struct Dropped<T> {
    items: Vec<T>,
    count: usize,
}

#[derive(vexil::Error, Debug)]
#[error("wrapped")]
struct Wrapped<E> {
    #[source]
    inner: E,
}

#[derive(vexil::Error, Debug)]
#[error("maybe wrapped")]
struct MaybeWrapped<E> {
    source: Option<E>,
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
struct ForwardAny<E>(E);

#[derive(vexil::Error, Debug)]
#[error("{input:?} at {} of {N}", self.offset)]
struct Located<'a, T, const N: usize>
where
    T: Copy,
{
    input: &'a str,
    offset: usize,
    seen: [T; N],
}

#[test]
fn displayed_parameters_need_only_display() {
    let errors: [Box<dyn Error>; 4] = [
        Box::new(Shown(7_u32)),
        Box::new(Shown("plain text")),
        Box::new(Debugged(Opaque)),
        Box::new(HexAndDebug { value: 255_u8 }),
    ];
    let messages: Vec<String> = errors.iter().map(ToString::to_string).collect();
    assert_eq!(messages, ["7", "plain text", "got Opaque", "ff and 255"]);
    assert!(errors.iter().all(|error| error.source().is_none()));
}

#[test]
fn unformatted_parameters_need_only_what_debug_needs() {
    let errors: [Box<dyn Error>; 2] = [
        Box::new(Marker::<Opaque> {
            marker: PhantomData,
        }),
        Box::new(Dropped {
            items: vec![Opaque, Opaque],
            count: 2,
        }),
    ];
    let messages: Vec<String> = errors.iter().map(ToString::to_string).collect();
    assert_eq!(messages, ["nothing to show", "2 items dropped"]);
}

#[test]
fn generic_sources_are_returned() {
    let wrapped = Wrapped { inner: Leaf(1) };
    assert!(is_same(wrapped.source(), &wrapped.inner));

    let nested = Wrapped {
        inner: Wrapped {
            inner: io::Error::other("deep"),
        },
    };
    assert_eq!(chain(&nested), ["wrapped", "deep"]);

    let some = MaybeWrapped {
        source: Some(Leaf(2)),
    };
    assert!(is_same(some.source(), some.source.as_ref().unwrap()));
    assert!(MaybeWrapped::<Leaf> { source: None }.source().is_none());
}

/// An error that borrows, so it is not `'static`.
#[derive(vexil::Error, Debug)]
#[error("bad number {input:?}")]
struct BadNumber<'a> {
    input: &'a str,
    #[source]
    cause: ParseIntError,
}

#[test]
fn transparent_parameters_need_not_be_static() {
    let input = String::from("4x");
    let cause = input.parse::<u8>().unwrap_err();
    let forward = ForwardAny(BadNumber {
        input: &input,
        cause,
    });
    assert_eq!(forward.to_string(), r#"bad number "4x""#);
    assert!(is_same(forward.source(), &forward.0.cause));
}

#[test]
fn lifetimes_constants_and_where_clauses_are_kept() {
    let input = String::from("key = ");
    let located = Located {
        input: &input,
        offset: 6,
        seen: ['=', ' '],
    };
    assert_eq!(located.to_string(), r#""key = " at 6 of 2"#);
    assert_eq!(located.seen.len(), 2);
    let error: &dyn Error = &located;
    assert!(error.source().is_none());
}
