//! Messages that mention some fields and not others, fields with the names
//! generated code uses, names in other scripts, and arguments a macro
//! passes in.

use std::fmt;

#[derive(vexil::Error, Debug)]
#[error("{line} {}", format!("{column:?}"))]
pub struct SomeNamed {
    pub line: u32,
    pub column: u32,
    pub path: String,
}

#[derive(vexil::Error, Debug)]
#[error("{1:?}")]
pub struct SomePositional(pub u8, pub String, pub u8);

#[derive(vexil::Error, Debug)]
#[error("{value} of {}", .limit)]
pub struct SomeGeneric<T: fmt::Debug + fmt::Display, U> {
    pub value: T,
    pub limit: u32,
    pub unused: U,
}

#[derive(vexil::Error, Debug)]
#[error("fixed")]
struct PrivateUnmentioned {
    detail: String,
    code: u8,
}

#[derive(vexil::Error, Debug)]
enum PrivateVariants {
    #[error("fixed")]
    Named { detail: String },
    #[error("{0}")]
    Tuple(u8, String),
}

/// Private types are read by something, as the lints would ask.
#[must_use]
pub fn private_errors() -> Vec<Box<dyn std::error::Error>> {
    vec![
        Box::new(PrivateUnmentioned {
            detail: String::new(),
            code: 1,
        }),
        Box::new(PrivateVariants::Named {
            detail: String::new(),
        }),
        Box::new(PrivateVariants::Tuple(1, String::new())),
        Box::new(FormatterNamed {
            __formatter: 1,
            __formatter1: 2,
        }),
        Box::new(BindingNamed {
            a: 1,
            __display_a: 2,
        }),
        Box::new(FormatterTransparent {
            __formatter: std::io::Error::other("x"),
        }),
    ]
}

#[derive(vexil::Error, Debug)]
#[error("{__formatter} {}", .__formatter1)]
struct FormatterNamed {
    __formatter: u8,
    __formatter1: u8,
}

#[derive(vexil::Error, Debug)]
#[error("{a} {}", .__display_a)]
struct BindingNamed {
    a: u8,
    __display_a: u8,
}

#[derive(vexil::Error, Debug)]
#[error(transparent)]
struct FormatterTransparent {
    __formatter: std::io::Error,
}

/// Writes the field.
///
/// # Errors
///
/// When the formatter does.
pub fn render(field: &str, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
    formatter.write_str(field)
}

#[derive(vexil::Error, Debug)]
pub enum FormatterVariants {
    #[error("{__formatter}")]
    Message { __formatter: u8 },
    #[error(fmt = render)]
    Rendered { __formatter: String },
    #[error(transparent)]
    Transparent { __formatter: std::io::Error },
    #[error("unused")]
    Unused { __formatter: u8 },
}

#[derive(vexil::Error, Debug)]
#[error("{größe} {名前:?} a\u{202E}b")]
pub struct Scripts {
    pub größe: u8,
    pub 名前: u8,
}

macro_rules! from_fragments {
    ($e:expr, $t:ty) => {
        #[derive(vexil::Error, Debug)]
        #[error("{} {} {}", $e * 2, ($e), <$t>::default())]
        pub struct Fragments {
            pub inner: u8,
        }
    };
}

from_fragments!(1 + 2, u16);

macro_rules! macro_fields {
    ($($args:tt)*) => {
        #[derive(vexil::Error, Debug)]
        #[error($($args)*)]
        pub struct MacroFields {
            pub a: u8,
            pub pair: (u8, u8),
        }
    };
}

macro_fields!("{} {}", .a, .pair.1);
