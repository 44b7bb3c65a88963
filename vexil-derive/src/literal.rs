//! Checks the text of a literal the engine made. `Literal::from_str` accepts
//! some text that the compiler then rejects with an error of its own (a bad
//! escape, say), so the bridge reports such text as its own fault instead.

/// Whether `text` is a well-formed Rust literal token.
pub fn is_valid_literal(text: &str) -> bool {
    let b = text.as_bytes();
    match b.first() {
        Some(b'"') => quoted(&b[1..], b'"', Escapes::Unicode),
        Some(b'\'') => char_literal(&b[1..], Escapes::Unicode),
        Some(b'r') => raw_string(&b[1..]),
        Some(b'b') => match b.get(1) {
            Some(b'"') => quoted(&b[2..], b'"', Escapes::Byte),
            Some(b'\'') => char_literal(&b[2..], Escapes::Byte),
            Some(b'r') => raw_string(&b[2..]),
            _ => false,
        },
        Some(b'c') => match b.get(1) {
            Some(b'"') => quoted(&b[2..], b'"', Escapes::Unicode),
            Some(b'r') => raw_string(&b[2..]),
            _ => false,
        },
        Some(c) if c.is_ascii_digit() => number(b),
        _ => false,
    }
}

/// A literal the bridge can make without the compiler parsing its text:
/// `Literal::string` and `Literal::u32_unsuffixed` give the very token that
/// parsing this text would.
#[derive(Debug, PartialEq)]
pub enum Plain<'a> {
    /// A string's body, which `Literal::string` writes back unchanged.
    Str(&'a str),
    Int(u32),
}

/// `text` as a plain literal, if it is one: a string of printable ASCII
/// without escapes or quotes (which `Literal::string` would escape its own
/// way), or a decimal integer without suffix or leading zeros.
pub fn plain(text: &str) -> Option<Plain<'_>> {
    let b = text.as_bytes();
    if b.len() >= 2 && b[0] == b'"' && b[b.len() - 1] == b'"' {
        let body = &b[1..b.len() - 1];
        let mut i = 0;
        while i < body.len() {
            if !PLAIN_IN_STRING[body[i] as usize] {
                return None;
            }
            i += 1;
        }
        return Some(Plain::Str(&text[1..text.len() - 1]));
    }
    if b.is_empty() || (b[0] == b'0' && b.len() > 1) || !b.iter().all(u8::is_ascii_digit) {
        return None;
    }
    text.parse().ok().map(Plain::Int)
}

/// Bytes a plain string holds: printable ASCII but the quote and the
/// backslash. A table, as this runs unoptimised over every message.
static PLAIN_IN_STRING: [bool; 256] = {
    let mut table = [false; 256];
    let mut b = b' ';
    while b <= b'~' {
        table[b as usize] = b != b'"' && b != b'\\';
        b += 1;
    }
    table
};

#[derive(Clone, Copy, PartialEq)]
enum Escapes {
    Unicode,
    Byte,
}

/// The body of a quoted literal after its opening quote, then a suffix.
fn quoted(b: &[u8], quote: u8, escapes: Escapes) -> bool {
    let mut i = 0;
    while i < b.len() {
        match b[i] {
            c if c == quote => return suffix(&b[i + 1..]),
            b'\\' => match escape(&b[i + 1..], escapes, true) {
                Some(n) => i += 1 + n,
                None => return false,
            },
            b'\r' if b.get(i + 1) != Some(&b'\n') => return false,
            c if escapes == Escapes::Byte && c >= 0x80 => return false,
            _ => i += 1,
        }
    }
    false
}

fn char_literal(b: &[u8], escapes: Escapes) -> bool {
    let len = match b.first() {
        Some(b'\\') => match escape(&b[1..], escapes, false) {
            Some(n) => 1 + n,
            None => return false,
        },
        Some(b'\'' | b'\n' | b'\r' | b'\t') | None => return false,
        Some(&c) if escapes == Escapes::Byte && c >= 0x80 => return false,
        Some(_) => match std::str::from_utf8(b).ok().and_then(|s| s.chars().next()) {
            Some(c) => c.len_utf8(),
            None => return false,
        },
    };
    b.get(len) == Some(&b'\'') && suffix(&b[len + 1..])
}

/// Length of the escape after a backslash, if it is valid.
fn escape(b: &[u8], escapes: Escapes, in_string: bool) -> Option<usize> {
    match *b.first()? {
        b'n' | b'r' | b't' | b'\\' | b'0' | b'\'' | b'"' => Some(1),
        b'x' => {
            let hex = b.get(1..3)?;
            let value = u8::from_str_radix(std::str::from_utf8(hex).ok()?, 16).ok()?;
            (escapes == Escapes::Byte || value < 0x80).then_some(3)
        }
        b'u' if escapes == Escapes::Unicode => {
            let close = b.iter().position(|&c| c == b'}')?;
            let digits: String = std::str::from_utf8(b.get(2..close)?).ok()?.replace('_', "");
            let ok = b.get(1) == Some(&b'{')
                && (1..=6).contains(&digits.len())
                && u32::from_str_radix(&digits, 16)
                    .ok()
                    .and_then(char::from_u32)
                    .is_some();
            ok.then_some(close + 1)
        }
        b'\n' if in_string => {
            let rest = b[1..]
                .iter()
                .take_while(|c| c.is_ascii_whitespace())
                .count();
            Some(1 + rest)
        }
        _ => None,
    }
}

/// `#*"..."#*` after the `r`, then a suffix.
fn raw_string(b: &[u8]) -> bool {
    let hashes = b.iter().take_while(|&&c| c == b'#').count();
    if b.get(hashes) != Some(&b'"') || hashes > 255 {
        return false;
    }
    let body = &b[hashes + 1..];
    let mut i = 0;
    while i < body.len() {
        if body[i] == b'"'
            && body[i + 1..]
                .iter()
                .take(hashes)
                .filter(|&&c| c == b'#')
                .count()
                == hashes
        {
            return suffix(&body[i + 1 + hashes..]);
        }
        if body[i] == b'\r' && body.get(i + 1) != Some(&b'\n') {
            return false;
        }
        i += 1;
    }
    false
}

fn number(b: &[u8]) -> bool {
    let (radix, digits_start) = match b {
        [b'0', b'x', ..] => (16, 2),
        [b'0', b'o', ..] => (8, 2),
        [b'0', b'b', ..] => (2, 2),
        _ => (10, 0),
    };
    let is_digit = |c: u8| (c as char).is_digit(radix) || c == b'_';
    let mut i = digits_start;
    while i < b.len() && is_digit(b[i]) {
        i += 1;
    }
    if !b[digits_start..i].iter().any(|&c| c != b'_') {
        return false;
    }
    if radix == 10 {
        if b.get(i) == Some(&b'.') && b.get(i + 1).is_some_and(u8::is_ascii_digit) {
            i += 1;
            while i < b.len() && (b[i].is_ascii_digit() || b[i] == b'_') {
                i += 1;
            }
        }
        if matches!(b.get(i), Some(b'e' | b'E')) {
            i += 1;
            if matches!(b.get(i), Some(b'+' | b'-')) {
                i += 1;
            }
            let start = i;
            while i < b.len() && (b[i].is_ascii_digit() || b[i] == b'_') {
                i += 1;
            }
            if !b[start..i].iter().any(u8::is_ascii_digit) {
                return false;
            }
        }
    }
    suffix(&b[i..])
}

/// Nothing, or an identifier.
fn suffix(b: &[u8]) -> bool {
    match std::str::from_utf8(b) {
        Ok("") => true,
        Ok(s) => {
            let mut chars = s.chars();
            chars.next().is_some_and(|c| c == '_' || c.is_alphabetic())
                && chars.all(|c| c == '_' || c.is_alphanumeric())
        }
        Err(_) => false,
    }
}

#[cfg(test)]
mod tests {
    use super::{is_valid_literal, plain, Plain};

    #[test]
    fn plain_literals_are_those_made_back_unchanged() {
        for (text, made) in [
            (
                r#""cannot open {path}: {source:?}""#,
                Some(Plain::Str("cannot open {path}: {source:?}")),
            ),
            (r#""""#, Some(Plain::Str(""))),
            (r#""it's {{}} ~""#, Some(Plain::Str("it's {{}} ~"))),
            ("0", Some(Plain::Int(0))),
            ("4294967295", Some(Plain::Int(u32::MAX))),
            // `Literal::string` would write these escapes its own way, or
            // escape what is written plainly here.
            (r#""a\"b""#, None),
            (r#""a\x41""#, None),
            ("\"tab\there\"", None),
            ("\"\u{7f}\"", None),
            (r#""é""#, None),
            // Not strings or integers as `u32_unsuffixed` makes them.
            (r#""s"suffix"#, None),
            (r##"r"raw""##, None),
            ("\"", None),
            ("007", None),
            ("4294967296", None),
            ("1u8", None),
            ("1_000", None),
            ("0x1f", None),
            ("1.5", None),
            ("'c'", None),
            ("", None),
        ] {
            assert_eq!(plain(text), made, "{text}");
        }
    }

    #[test]
    fn accepts_the_literal_forms() {
        for text in [
            r#""plain""#,
            r#""esc \n \t \\ \" \x7f \u{1F600} \0""#,
            "\"line \\\n   continued\"",
            r##"r"raw \q""##,
            r###"r#"a "quote" b"#"###,
            r#"b"bytes \xff""#,
            "b'\\x00'",
            "'a'",
            "'\\u{7f}'",
            "'é'",
            r#"c"cstr""#,
            r##"cr#"x"#"##,
            "0",
            "10u32",
            "0x_ff",
            "0b101i8",
            "1.5",
            "1e3",
            "2.5E-3f64",
            "1_000",
            r#""s"suffix"#,
        ] {
            assert!(is_valid_literal(text), "{text}");
        }
    }

    #[test]
    fn rejects_what_the_compiler_would_report() {
        for text in [
            "",
            r#""bad \q""#,
            r#""open"#,
            r#""\x80""#,
            r#""\u{110000}""#,
            r#""\u{}""#,
            "'ab'",
            "''",
            "'\\'",
            "b\"é\"",
            r##"r#"x""##,
            "0x",
            "1e",
            "1.0.0",
            "x",
            "-1",
            r#""a"1"#,
        ] {
            assert!(!is_valid_literal(text), "{text}");
        }
    }
}
