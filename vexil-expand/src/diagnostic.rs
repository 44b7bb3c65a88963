//! Positions in the file and errors drawn as the compiler draws them:
//! `error: message`, ` --> file:line:col`, the source lines and carets
//! (or, over several lines, the compiler's bracket) under the range.

use std::fmt::Write as _;
use std::ops::Range;

/// A file's text with where its lines start.
pub struct SourceFile<'a> {
    pub path: &'a str,
    pub text: &'a str,
    line_starts: Vec<usize>,
}

impl<'a> SourceFile<'a> {
    pub fn new(path: &'a str, text: &'a str) -> Self {
        let mut line_starts = vec![0];
        line_starts.extend(text.match_indices('\n').map(|(i, _)| i + 1));
        SourceFile {
            path,
            text,
            line_starts,
        }
    }

    /// Line and column of a byte offset, from 1; columns count characters.
    pub fn line_col(&self, offset: usize) -> (usize, usize) {
        let offset = offset.min(self.text.len());
        let line = self.line_starts.partition_point(|&s| s <= offset) - 1;
        let start = self.line_starts[line];
        let col = self.text[start..floor_char(self.text, offset)]
            .chars()
            .count()
            + 1;
        (line + 1, col)
    }

    /// `file:line:col` of an offset.
    pub fn location(&self, offset: usize) -> String {
        let (line, col) = self.line_col(offset);
        format!("{}:{line}:{col}", self.path)
    }

    /// Line `n` (from 1) without its line break.
    fn line(&self, n: usize) -> &'a str {
        let start = self.line_starts[n - 1];
        let end = self
            .line_starts
            .get(n)
            .map_or(self.text.len(), |&next| next - 1);
        self.text[start..end].trim_end_matches('\r')
    }

    /// An error over `at`, drawn as the compiler draws it.
    pub fn error(&self, message: &str, at: Range<usize>) -> String {
        let (start, end) = (at.start, at.end.max(at.start));
        let (first, col) = self.line_col(start);
        // The line of the last character covered, so that a range ending
        // in a line break stays on its line.
        let last = if end > start {
            self.line_col(end - 1).0
        } else {
            first
        };
        let start_x = self.column(first, start);
        let end_x = self.column(last, end);
        let width = last.to_string().len();
        let pad = " ".repeat(width);
        let mut out = format!(
            "error: {message}\n{pad}--> {}:{first}:{col}\n{pad} |\n",
            self.path
        );
        if first == last {
            let carets = "^".repeat(end_x.saturating_sub(start_x).max(1));
            self.push_line(&mut out, width, first, "");
            let _ = writeln!(out, "{pad} | {}{carets}", " ".repeat(start_x));
            return out;
        }
        // Over several lines: a bracket from the first character to the
        // last, drawn as `/` when only space comes before the start.
        let line_start = self.line_starts[first - 1];
        if self.text[line_start..start].trim().is_empty() {
            self.push_line(&mut out, width, first, "/ ");
        } else {
            self.push_line(&mut out, width, first, "  ");
            let _ = writeln!(out, "{pad} |  {}^", "_".repeat(start_x + 1));
        }
        for n in first + 1..=last {
            self.push_line(&mut out, width, n, "| ");
        }
        let _ = writeln!(out, "{pad} | |{}^", "_".repeat(end_x.max(1)));
        out
    }

    /// Where `offset` falls on line `n` as drawn, from 0: a tab is drawn
    /// as four spaces.
    fn column(&self, n: usize, offset: usize) -> usize {
        let line = self.line(n);
        let upto = floor_char(line, (offset - self.line_starts[n - 1]).min(line.len()));
        line[..upto]
            .chars()
            .map(|c| if c == '\t' { 4 } else { 1 })
            .sum()
    }

    fn push_line(&self, out: &mut String, width: usize, n: usize, margin: &str) {
        let text = self.line(n).replace('\t', "    ");
        let _ = writeln!(out, "{n:>width$} | {margin}{text}");
    }
}

fn floor_char(text: &str, mut offset: usize) -> usize {
    while !text.is_char_boundary(offset) {
        offset -= 1;
    }
    offset
}

#[cfg(test)]
mod tests {
    use super::*;

    struct Case {
        source: &'static str,
        under: &'static str, // the text the error covers, found in `source`
        drawn: &'static str,
    }

    #[test]
    fn draws_errors_as_the_compiler_does() {
        let cases = [
            Case {
                source: "struct S {\n    #[error(x)]\n    a: u8,\n}\n",
                under: "x",
                drawn: "error: msg\n --> f.rs:2:13\n  |\n2 |     #[error(x)]\n  |             ^\n",
            },
            Case {
                source: "#[error(\"é {x}\")] struct S;",
                under: "\"é {x}\"",
                drawn: "error: msg\n --> f.rs:1:9\n  |\n1 | #[error(\"é {x}\")] struct S;\n  |         ^^^^^^^\n",
            },
            // Over lines: from the start, with only space before it...
            Case {
                source: "a\n  struct S {\n    x: u8,\n  }\n",
                under: "struct S {\n    x: u8,\n  }",
                drawn: "error: msg\n --> f.rs:2:3\n  |\n2 | /   struct S {\n3 | |     x: u8,\n4 | |   }\n  | |___^\n",
            },
            // ...or after other text on its first line.
            Case {
                source: "#[a] struct S {\n}",
                under: "struct S {\n}",
                drawn: "error: msg\n --> f.rs:1:6\n  |\n1 |   #[a] struct S {\n  |  ______^\n2 | | }\n  | |_^\n",
            },
            // Line numbers of two digits widen the margin.
            Case {
                source: "\n\n\n\n\n\n\n\n\n\tx\r\n",
                under: "x",
                drawn: "error: msg\n  --> f.rs:10:2\n   |\n10 |     x\n   |     ^\n",
            },
        ];
        for case in cases {
            let start = case.source.find(case.under).unwrap();
            let file = SourceFile::new("f.rs", case.source);
            assert_eq!(
                file.error("msg", start..start + case.under.len()),
                case.drawn,
                "{:?}",
                case.source
            );
        }
    }

    #[test]
    fn an_empty_range_gets_one_caret() {
        let file = SourceFile::new("f.rs", "ab");
        assert_eq!(
            file.error("msg", 1..1),
            "error: msg\n --> f.rs:1:2\n  |\n1 | ab\n  |  ^\n"
        );
    }
}
