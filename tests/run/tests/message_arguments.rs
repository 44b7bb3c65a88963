//! Messages whose arguments name the fields with a leading dot (`.code`,
//! `.0`, `.0.1`) or pass named arguments: each displays what `format!`
//! prints for the same arguments written out by hand.

use std::collections::BTreeMap;

// Field shorthands.

#[derive(vexil::Error, Debug)]
#[error("{} at line {}", .path, .line)]
struct At {
    path: String,
    line: u32,
}

#[derive(vexil::Error, Debug)]
#[error("{} then {:?}", .0, .1)]
struct Pair(u8, String);

#[derive(vexil::Error, Debug)]
#[error("{} of {}", .0.1, .0.0)]
struct Nested((u8, &'static str));

#[derive(vexil::Error, Debug)]
#[error("{} has {} bytes, {:?} uppercase", .name, .name.len(), .name.to_uppercase())]
struct Methods {
    name: String,
}

fn apply(n: &u32, f: impl Fn(&u32) -> u32) -> u32 {
    f(n)
}

#[derive(vexil::Error, Debug)]
#[error("{} {} {}", apply(.n, |n| n * 2), .items.iter().map(|i| i + *.n).sum::<u32>(), { let m = *.n; m + 1 })]
struct Closures {
    n: u32,
    items: Vec<u32>,
}

#[derive(Debug, Clone, Copy)]
enum Level {
    Low,
    High(u8),
}

#[derive(vexil::Error, Debug)]
#[error("{} {}", if *.urgent { "urgent" } else { "calm" }, match .level { Level::Low => 0, Level::High(n) => *n })]
struct Conditional {
    urgent: bool,
    level: Level,
}

#[derive(vexil::Error, Debug)]
#[error("{} {} {} {:?}", u64::from(*.small) << 40, *.small as f64 / 4.0, Vec::<u8>::with_capacity(*.small as usize).capacity() >= *.small as usize, ..*.small)]
struct PathsAndCasts {
    small: u8,
}

#[derive(vexil::Error, Debug)]
#[error("{:?} {}", .map.get::<str>("k"), .map.len() as i64 - 3)]
struct Turbofish {
    map: BTreeMap<String, u8>,
}

fn at() -> At {
    At {
        path: "a.rs".into(),
        line: 12,
    }
}

#[test]
fn field_shorthands_in_arguments() {
    let e = at();
    assert_eq!(e.to_string(), format!("{} at line {}", e.path, e.line));

    let e = Pair(7, "seven".into());
    assert_eq!(e.to_string(), format!("{} then {:?}", e.0, e.1));

    let e = Nested((3, "three"));
    assert_eq!(e.to_string(), format!("{} of {}", e.0 .1, e.0 .0));

    let e = Methods {
        name: "näme".into(),
    };
    assert_eq!(
        e.to_string(),
        format!(
            "{} has {} bytes, {:?} uppercase",
            e.name,
            e.name.len(),
            e.name.to_uppercase()
        )
    );
}

#[test]
fn expressions_around_shorthands() {
    let e = Closures {
        n: 5,
        items: vec![1, 2, 3],
    };
    assert_eq!(
        e.to_string(),
        format!(
            "{} {} {}",
            apply(&e.n, |n| n * 2),
            e.items.iter().map(|i| i + e.n).sum::<u32>(),
            {
                let m = e.n;
                m + 1
            }
        )
    );

    for (urgent, level) in [(true, Level::Low), (false, Level::High(9))] {
        let e = Conditional { urgent, level };
        let expected = format!(
            "{} {}",
            if e.urgent { "urgent" } else { "calm" },
            match e.level {
                Level::Low => 0,
                Level::High(n) => n,
            }
        );
        assert_eq!(e.to_string(), expected);
    }

    let e = PathsAndCasts { small: 6 };
    assert_eq!(
        e.to_string(),
        format!(
            "{} {} {} {:?}",
            u64::from(e.small) << 40,
            e.small as f64 / 4.0,
            Vec::<u8>::with_capacity(e.small as usize).capacity() >= e.small as usize,
            ..e.small
        )
    );

    let e = Turbofish {
        map: BTreeMap::from([("k".to_string(), 1)]),
    };
    assert_eq!(
        e.to_string(),
        format!("{:?} {}", e.map.get::<str>("k"), e.map.len() as i64 - 3)
    );
}

// Named arguments.

#[derive(vexil::Error, Debug)]
#[error("{code}", code = 7)]
struct Shadowed {
    code: u8,
}

#[derive(vexil::Error, Debug)]
#[error("{code} {code:?} twice {twice}", code = .code + 1, twice = *.code * 2)]
struct ShadowedByField {
    code: u8,
}

// The field's binding would be `__display_f`, which the argument takes.
#[derive(vexil::Error, Debug)]
#[error("{f} {__display_f}", __display_f = "arg")]
struct BindingNameTaken {
    f: u8,
}

#[derive(vexil::Error, Debug)]
#[error("{} {label} {} {label:?} {0}", .a, .b * 2, label = "mid")]
struct Mixed {
    a: u8,
    b: u8,
}

#[test]
fn named_arguments_come_before_fields() {
    let e = Shadowed { code: 1 };
    assert_eq!(e.to_string(), "7");
    assert_eq!(e.to_string(), format!("{code}", code = 7));

    let e = ShadowedByField { code: 4 };
    assert_eq!(
        e.to_string(),
        format!(
            "{code} {code:?} twice {twice}",
            code = e.code + 1,
            twice = e.code * 2
        )
    );

    let e = BindingNameTaken { f: 3 };
    assert_eq!(
        e.to_string(),
        format!("{} {__display_f}", e.f, __display_f = "arg")
    );

    let e = Mixed { a: 1, b: 2 };
    assert_eq!(
        e.to_string(),
        format!("{} {label} {} {label:?} {0}", e.a, e.b * 2, label = "mid")
    );
}

// The same in enum variants, and in a message that variants inherit.

#[derive(vexil::Error, Debug)]
enum Op {
    #[error("{} + {} = {}", .0, .1, .0 + .1)]
    Add(i32, i32),
    #[error("{} failed: {reason}", .name.trim(), reason = .reason.to_uppercase())]
    Named { name: String, reason: String },
    #[error("{}", match .0 { Some(v) => *v, None => 0 })]
    Maybe(Option<u8>),
    #[error("{:?} {}", .0.1, .0.0)]
    Nested((u8, char)),
}

#[derive(vexil::Error, Debug)]
#[error("code {} of {}", .0, .0 * 10)]
enum Inherited {
    A(u8),
    #[error("b {}", .0)]
    B(u8),
}

#[test]
fn variant_messages() {
    let e = Op::Add(2, 3);
    assert_eq!(e.to_string(), format!("{} + {} = {}", 2, 3, 2 + 3));

    let e = Op::Named {
        name: " sync ".into(),
        reason: "timeout".into(),
    };
    if let Op::Named { name, reason } = &e {
        assert_eq!(
            e.to_string(),
            format!(
                "{} failed: {reason}",
                name.trim(),
                reason = reason.to_uppercase()
            )
        );
    }

    assert_eq!(Op::Maybe(Some(4)).to_string(), format!("{}", 4));
    assert_eq!(Op::Maybe(None).to_string(), format!("{}", 0));
    assert_eq!(Op::Nested((1, 'x')).to_string(), format!("{:?} {}", 'x', 1));

    assert_eq!(
        Inherited::A(4).to_string(),
        format!("code {} of {}", 4, 4 * 10)
    );
    assert_eq!(Inherited::B(5).to_string(), format!("b {}", 5));
}

// Fields the arguments name without a dot, bound though no placeholder
// names them: as an identifier, or captured by a format string of their
// own, escapes included.

#[derive(vexil::Error, Debug)]
#[error("{} {} {}", code, format!("{b}-{c:?}"), format!(r#"{0}"#, [d].len()))]
struct NamedWithoutDot {
    a: u8,
    code: u8,
    b: u8,
    c: &'static str,
    d: u8,
    e: u8,
}

#[derive(vexil::Error, Debug)]
#[error("{}", format!("{\u{62}}"))]
struct Escaped {
    a: u8,
    b: u8,
}

#[derive(vexil::Error, Debug)]
#[error("{}", _1)]
struct Positional(u8, u8, u8);

#[allow(dead_code)]
#[derive(vexil::Error, Debug)]
enum NamedInVariants {
    #[error("{}", format!("{b}"))]
    A { a: u8, b: u8 },
    #[error("{} {}", _0, stringify!(x))]
    B(u8, u8),
}

#[test]
fn fields_named_without_a_dot() {
    let e = NamedWithoutDot {
        a: 1,
        code: 2,
        b: 3,
        c: "c",
        d: 4,
        e: 5,
    };
    assert_eq!(e.to_string(), format!("{} {} {}", 2, "3-\"c\"", 1));
    assert_eq!(Escaped { a: 1, b: 2 }.to_string(), "2");
    assert_eq!(Positional(1, 2, 3).to_string(), "2");
    assert_eq!(NamedInVariants::A { a: 1, b: 2 }.to_string(), "2");
    assert_eq!(NamedInVariants::B(3, 4).to_string(), "3 x");
}
