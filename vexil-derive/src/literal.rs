//! Checks the text of a literal the engine made. `Literal::from_str` accepts
//! some text that the compiler then rejects with an error of its own (a bad
//! escape, say), so the bridge reports such text as its own fault instead.
//!
//! Plain loops over bytes: this is compiled in every user's build, where
//! iterator adapters, closures and `from_str_radix` each cost code.

/// Whether `text` is a well-formed Rust literal token.
pub fn is_valid_literal(text: &str) -> bool {
    let b = text.as_bytes();
    let second = if b.len() > 1 { b[1] } else { 0 };
    match (b.first(), second) {
        (Some(b'"'), _) => quoted(b, 1, false),
        (Some(b'\''), _) => char_literal(b, 1, false),
        (Some(b'r'), _) => raw_string(b, 1),
        (Some(b'b'), b'"') => quoted(b, 2, true),
        (Some(b'b'), b'\'') => char_literal(b, 2, true),
        (Some(b'b' | b'c'), b'r') => raw_string(b, 2),
        (Some(b'c'), b'"') => quoted(b, 2, false),
        (Some(b'0'..=b'9'), _) => number(b),
        _ => false,
    }
}

/// A literal the bridge can make without the compiler parsing its text:
/// `Literal::string` and `Literal::u32_unsuffixed` give the very token that
/// parsing this text would.
#[cfg_attr(test, derive(Debug, PartialEq))]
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
        let mut i = 1;
        while i < b.len() - 1 {
            if !PLAIN_IN_STRING[b[i] as usize] {
                return None;
            }
            i += 1;
        }
        return Some(Plain::Str(&text[1..text.len() - 1]));
    }
    // Ten digits at most, which a u64 holds.
    if b.is_empty() || b.len() > 10 || (b[0] == b'0' && b.len() > 1) {
        return None;
    }
    let mut n: u64 = 0;
    let mut i = 0;
    while i < b.len() {
        if !b[i].is_ascii_digit() {
            return None;
        }
        n = n * 10 + (b[i] - b'0') as u64;
        i += 1;
    }
    if n > u32::MAX as u64 {
        return None;
    }
    Some(Plain::Int(n as u32))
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

/// The body of a quoted literal from `i`, after its opening quote, then a
/// suffix. `bytes`: a byte string, where escapes and text are ASCII.
fn quoted(b: &[u8], mut i: usize, bytes: bool) -> bool {
    while i < b.len() {
        match b[i] {
            b'"' => return suffix(b, i + 1),
            b'\\' => match escape(b, i + 1, bytes, true) {
                0 => return false,
                n => i += 1 + n,
            },
            b'\r' if b.get(i + 1) != Some(&b'\n') => return false,
            0x80.. if bytes => return false,
            _ => i += 1,
        }
    }
    false
}

/// A character literal from `i`, after its opening quote, then a suffix.
fn char_literal(b: &[u8], i: usize, bytes: bool) -> bool {
    let len = match b.get(i) {
        Some(b'\\') => match escape(b, i + 1, bytes, false) {
            0 => return false,
            n => 1 + n,
        },
        Some(b'\'' | b'\n' | b'\r' | b'\t') | None => return false,
        Some(0x80..) if bytes => return false,
        // The text is UTF-8: its first byte tells a character's length.
        Some(&c) => match c {
            0..=0x7f => 1,
            0xc0..=0xdf => 2,
            0xe0..=0xef => 3,
            _ => 4,
        },
    };
    b.get(i + len) == Some(&b'\'') && suffix(b, i + len + 1)
}

/// Length of the escape at `i`, after a backslash; 0 if it is not valid.
fn escape(b: &[u8], i: usize, bytes: bool, in_string: bool) -> usize {
    let Some(&first) = b.get(i) else {
        return 0;
    };
    match first {
        b'n' | b'r' | b't' | b'\\' | b'0' | b'\'' | b'"' => 1,
        // Two hex digits, at most 0x7f outside byte strings.
        b'x' if i + 2 < b.len() => match (hex_digit(b[i + 1]), hex_digit(b[i + 2])) {
            (Some(high), Some(_)) if bytes || high < 8 => 3,
            _ => 0,
        },
        b'u' if !bytes && b.get(i + 1) == Some(&b'{') => {
            // One to six hex digits, the first not an underscore, making
            // a character.
            let mut at = i + 2;
            let mut digits = 0;
            let mut value: u32 = 0;
            while at < b.len() && b[at] != b'}' {
                match hex_digit(b[at]) {
                    Some(d) if digits < 6 => {
                        value = value * 16 + d;
                        digits += 1;
                    }
                    None if b[at] == b'_' && digits > 0 => {}
                    _ => return 0,
                }
                at += 1;
            }
            if at == b.len() || digits == 0 || char::from_u32(value).is_none() {
                return 0;
            }
            at + 1 - i
        }
        b'\n' if in_string => {
            let mut at = i + 1;
            while at < b.len() && b[at].is_ascii_whitespace() {
                at += 1;
            }
            at - i
        }
        _ => 0,
    }
}

fn hex_digit(c: u8) -> Option<u32> {
    match c {
        b'0'..=b'9' => Some((c - b'0') as u32),
        b'a'..=b'f' => Some((c - b'a' + 10) as u32),
        b'A'..=b'F' => Some((c - b'A' + 10) as u32),
        _ => None,
    }
}

/// `#*"..."#*` from `i`, after the `r`, then a suffix.
fn raw_string(b: &[u8], i: usize) -> bool {
    let mut body = i;
    while body < b.len() && b[body] == b'#' {
        body += 1;
    }
    let hashes = body - i;
    if body == b.len() || b[body] != b'"' || hashes > 255 {
        return false;
    }
    let mut at = body + 1;
    while at < b.len() {
        if b[at] == b'"' {
            let mut end = at + 1;
            while end < b.len() && end - at - 1 < hashes && b[end] == b'#' {
                end += 1;
            }
            if end - at - 1 == hashes {
                return suffix(b, end);
            }
        }
        if b[at] == b'\r' && b.get(at + 1) != Some(&b'\n') {
            return false;
        }
        at += 1;
    }
    false
}

fn number(b: &[u8]) -> bool {
    let (radix, start) = match (b[0], b.get(1)) {
        (b'0', Some(b'x')) => (16, 2),
        (b'0', Some(b'o')) => (8, 2),
        (b'0', Some(b'b')) => (2, 2),
        _ => (10, 0),
    };
    let mut i = start;
    let mut digits = false;
    while i < b.len() {
        match hex_digit(b[i]) {
            Some(d) if d < radix => digits = true,
            None if b[i] == b'_' => {}
            _ => break,
        }
        i += 1;
    }
    if !digits {
        return false;
    }
    if radix == 10 {
        if b.get(i) == Some(&b'.') && i + 1 < b.len() && b[i + 1].is_ascii_digit() {
            i = decimal_digits(b, i + 1).0;
        }
        if matches!(b.get(i), Some(b'e' | b'E')) {
            i += 1;
            if matches!(b.get(i), Some(b'+' | b'-')) {
                i += 1;
            }
            let (end, digits) = decimal_digits(b, i);
            if !digits {
                return false;
            }
            i = end;
        }
    }
    suffix(b, i)
}

/// Where the run of decimal digits and underscores from `i` ends, and
/// whether it holds a digit.
fn decimal_digits(b: &[u8], mut i: usize) -> (usize, bool) {
    let mut digits = false;
    while i < b.len() && (b[i].is_ascii_digit() || b[i] == b'_') {
        digits |= b[i] != b'_';
        i += 1;
    }
    (i, digits)
}

/// From `i` to the end: nothing, or an identifier.
fn suffix(b: &[u8], i: usize) -> bool {
    let Ok(s) = std::str::from_utf8(&b[i..]) else {
        return false;
    };
    let mut first = true;
    for c in s.chars() {
        if !(c == '_'
            || if first {
                c.is_alphabetic()
            } else {
                c.is_alphanumeric()
            })
        {
            return false;
        }
        first = false;
    }
    true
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
            r#""\u{1F_600}""#,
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
            // Hex digits only, six at most: no sign, and no underscore first.
            r#""\x+f""#,
            r#""\u{+41}""#,
            r#""\u{_41}""#,
            r#""\u{1234567}""#,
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
