//! Messages whose arguments a macro_rules macro passes in: each displays
//! what `format!` prints for the same arguments, whether the fields are the
//! macro's or its caller's, and whoever writes the arguments.

// An `$e:expr` keeps its grouping: `$f * 2` with `3 + 4` is 14.

macro_rules! scaled {
    ($name:ident, $f:expr, $neg:expr) => {
        #[derive(vexil::Error, Debug)]
        #[error("{} {} {} {}", $f * 2, -$f, $neg.abs(), if $f == 7 { "seven" } else { "other" })]
        struct $name;
    };
}

scaled!(Scaled, 3 + 4, -5i32);

macro_rules! passed_on {
    ($e:expr) => {
        scaled!(PassedOn, $e - 1, 0i32 - $e);
    };
}

passed_on!(4 + 4);

#[test]
fn expression_fragments_keep_their_grouping() {
    assert_eq!(
        Scaled.to_string(),
        format!("{} {} {} {}", 14, -7, 5, "seven")
    );
    assert_eq!(
        PassedOn.to_string(),
        format!("{} {} {} {}", 14, -7, 8, "seven")
    );
}

// Shorthands for fields the macro declares, in arguments its caller passes.

macro_rules! declares_fields {
    ($($args:tt)*) => {
        #[derive(vexil::Error, Debug)]
        #[error($($args)*)]
        struct MacroNamed {
            a: u8,
            pair: (u8, &'static str),
        }

        #[derive(vexil::Error, Debug)]
        #[error($($args)*)]
        enum MacroEnum {
            V { a: u8, pair: (u8, &'static str) },
        }
    };
}

declares_fields!("{} {} {} {a}", .a, .pair.1, .a + .pair.0);

macro_rules! declares_tuple {
    ($($args:tt)*) => {
        #[derive(vexil::Error, Debug)]
        #[error($($args)*)]
        struct MacroTuple(u8, (u8, &'static str));
    };
}

declares_tuple!("{} {} {}", .0, .1.1, .0 + .1.0);

// Fields the caller names, with shorthands from the caller or the macro.

macro_rules! caller_fields {
    ($name:ident { $($field:ident: $ty:ty),* } $($args:tt)*) => {
        #[derive(vexil::Error, Debug)]
        #[error($($args)*)]
        struct $name { $($field: $ty),* }
    };
}

caller_fields!(CallerNamed { x: u8, y: u8 } "{} {y}", .x);

macro_rules! macro_arguments {
    ($name:ident, $field:ident) => {
        #[derive(vexil::Error, Debug)]
        #[error("{} {}", .$field, $field * 2)]
        struct $name {
            $field: u8,
        }
    };
}

macro_arguments!(MacroShorthand, z);

#[test]
fn shorthands_name_the_items_own_fields() {
    let e = MacroNamed {
        a: 1,
        pair: (2, "two"),
    };
    assert_eq!(e.to_string(), format!("{} {} {} {}", 1, "two", 3, 1));
    let e = MacroEnum::V {
        a: 1,
        pair: (2, "two"),
    };
    assert_eq!(e.to_string(), format!("{} {} {} {}", 1, "two", 3, 1));
    assert_eq!(
        MacroTuple(4, (5, "five")).to_string(),
        format!("{} {} {}", 4, "five", 9)
    );
    assert_eq!(
        CallerNamed { x: 1, y: 2 }.to_string(),
        format!("{} {}", 1, 2)
    );
    assert_eq!(MacroShorthand { z: 5 }.to_string(), format!("{} {}", 5, 10));
}

// A keyword field whose name the caller passes in, its message written by
// the macro or by the caller.

macro_rules! caller_keyword {
    ($name:ident, $variants:ident, $field:ident) => {
        #[derive(vexil::Error, Debug)]
        #[error("{type} {type:?}")]
        struct $name {
            $field: u8,
        }

        #[derive(vexil::Error, Debug)]
        enum $variants {
            #[error("{type}")]
            V { $field: u8 },
        }
    };
}

caller_keyword!(CallerKeyword, CallerKeywordEnum, r#type);

macro_rules! caller_keyword_message {
    ($name:ident, $field:ident, $message:literal) => {
        #[derive(vexil::Error, Debug)]
        #[error($message)]
        struct $name {
            $field: u8,
        }
    };
}

caller_keyword_message!(CallerKeywordMessage, r#type, "{type:>3}");

#[test]
fn keyword_fields_the_caller_names() {
    assert_eq!(CallerKeyword { r#type: 1 }.to_string(), "1 1");
    assert_eq!(CallerKeywordEnum::V { r#type: 2 }.to_string(), "2");
    assert_eq!(CallerKeywordMessage { r#type: 3 }.to_string(), "  3");
}
