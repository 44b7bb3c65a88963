//! String literals between the forms the lexer, the engine and the
//! compiler write them in.

/// `r"value"`, with one `#` more than the longest run of them after a `"`.
pub fn raw_string(value: &str) -> String {
    let mut hashes = 0;
    let mut run = 0;
    for c in value.chars() {
        run = match c {
            '"' => 1,
            '#' if run > 0 => run + 1,
            _ => 0,
        };
        hashes = hashes.max(run);
    }
    let fence = "#".repeat(hashes);
    format!("r{fence}\"{value}\"{fence}")
}

/// The value of a string literal as the engine writes one.
pub fn unquote(literal: &str) -> String {
    let Some(body) = literal.strip_prefix('"').and_then(|l| l.strip_suffix('"')) else {
        return literal.to_string();
    };
    let mut out = String::new();
    let mut chars = body.chars();
    while let Some(c) = chars.next() {
        if c != '\\' {
            out.push(c);
            continue;
        }
        match chars.next() {
            Some('n') => out.push('\n'),
            Some('r') => out.push('\r'),
            Some('t') => out.push('\t'),
            Some('0') => out.push('\0'),
            Some('x') => {
                let hex: String = chars.by_ref().take(2).collect();
                out.extend(u8::from_str_radix(&hex, 16).ok().map(char::from));
            }
            Some('u') => {
                let code: String = chars.by_ref().skip(1).take_while(|&c| c != '}').collect();
                out.extend(u32::from_str_radix(&code, 16).ok().and_then(char::from_u32));
            }
            Some(other) => out.push(other),
            None => {}
        }
    }
    out
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn raw_strings_take_the_hashes_their_text_needs() {
        let cases = [
            (" plain", "r\" plain\""),
            (" say \"hi\"", "r#\" say \"hi\"\"#"),
            ("\"# and \"##", "r###\"\"# and \"##\"###"),
            ("a # b", "r\"a # b\""),
            ("back\\slash\n", "r\"back\\slash\n\""),
        ];
        for (value, raw) in cases {
            assert_eq!(raw_string(value), raw, "{value:?}");
        }
    }

    #[test]
    fn unquotes_the_escapes_the_engine_writes() {
        let cases = [
            (r#""plain""#, "plain"),
            (r#""a \"b\" \\ c""#, "a \"b\" \\ c"),
            (r#""\n\r\t\0\x7f\u{e9}""#, "\n\r\t\0\x7f\u{e9}"),
            ("r\"raw\"", "r\"raw\""),
        ];
        for (literal, value) in cases {
            assert_eq!(unquote(literal), value, "{literal}");
        }
    }
}
