//! Generated code as readable text: our own layout (one statement, item,
//! attribute or match arm a line, four spaces a level), or rustfmt's when
//! it is on the PATH and wanted.

use std::io::Write as _;
use std::process::{Command, Stdio};

use crate::tree::{Delimiter, Tree};

/// Words after which `(`, `::` and the like are spaced, as they start
/// something rather than name it.
const KEYWORDS: &[&str] = &[
    "as", "async", "break", "const", "continue", "dyn", "else", "enum", "extern", "fn", "for",
    "if", "impl", "in", "let", "loop", "match", "mod", "move", "mut", "pub", "ref", "return",
    "static", "struct", "trait", "type", "unsafe", "use", "where", "while",
];

/// Operators written with a space on both sides.
const SPACED: &[&str] = &[
    "=", "==", "!=", "=>", "->", "+", "-", "*", "/", "%", "&&", "||", "+=", "-=", "|", "^", "<=",
    ">=", "..", "..=", "@", "<<",
];

/// What was written last, which decides the space before what follows.
#[derive(Clone, PartialEq)]
enum Last {
    Nothing,
    Word {
        keyword: bool,
    },
    Op(String),
    Open(Delimiter),
    Close(Delimiter),
    ImplGenericsEnd,
    /// A unary minus or a range without a start, written close to its
    /// operand.
    Prefix,
}

#[derive(Clone, Copy, PartialEq, PartialOrd)]
enum Break {
    None,
    Line,
    Blank,
}

struct Printer {
    out: String,
    indent: usize,
    last: Last,
    pending: Break,
    /// For each `<` not closed yet, whether it opens an `impl`'s generics,
    /// after whose `>` a path is spaced: `impl<T> ::core::fmt::Display`.
    angles: Vec<bool>,
}

/// Our own layout of `trees`, a run of items.
pub fn layout(trees: &[Tree]) -> String {
    let mut p = Printer {
        out: String::new(),
        indent: 0,
        last: Last::Nothing,
        pending: Break::None,
        angles: Vec::new(),
    };
    p.statements(trees, 0);
    p.out.push('\n');
    p.out
}

/// Why rustfmt gave no text.
enum Fault {
    /// It could not be started: no other run will start it either.
    Absent,
    Failed,
}

/// `text` through rustfmt.
fn run_rustfmt(text: &str) -> Result<String, Fault> {
    let mut child = Command::new("rustfmt")
        .args(["--edition", "2021"])
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::null())
        .spawn()
        .map_err(|_| Fault::Absent)?;
    let mut stdin = child.stdin.take().ok_or(Fault::Failed)?;
    // rustfmt reads all its input before it writes, so a large text cannot
    // fill both pipes at once.
    let written = stdin.write_all(text.as_bytes());
    drop(stdin);
    let output = child.wait_with_output().map_err(|_| Fault::Failed)?;
    if written.is_err() || !output.status.success() {
        return Err(Fault::Failed);
    }
    String::from_utf8(output.stdout).map_err(|_| Fault::Failed)
}

/// Each of `texts` as rustfmt formats it alone, from one run over all of
/// them: rustfmt takes tens of milliseconds to start, and a file can hold
/// thousands of items. The texts are joined by a comment line, which
/// rustfmt leaves where it stands, and split there again. When rustfmt
/// rejects the whole, each half is tried apart, so a text it rejects costs
/// the others nothing and a handful of them costs a handful of runs.
pub fn rustfmt_each(texts: &[&str]) -> Vec<Option<String>> {
    let mut out = Vec::with_capacity(texts.len());
    let boundary = boundary(texts);
    if format_part(texts, &boundary, &mut out).is_err() {
        out.resize(texts.len(), None);
    }
    out
}

/// Formats `texts` into `out`, or fails when rustfmt is not there.
fn format_part(texts: &[&str], boundary: &str, out: &mut Vec<Option<String>>) -> Result<(), ()> {
    match texts {
        [] => return Ok(()),
        [text] => {
            out.push(match run_rustfmt(text) {
                Ok(formatted) => Some(formatted),
                Err(Fault::Failed) => None,
                Err(Fault::Absent) => return Err(()),
            });
            return Ok(());
        }
        _ => {}
    }
    let mut joined = String::new();
    for (i, text) in texts.iter().enumerate() {
        if i > 0 {
            joined.push_str(boundary);
            joined.push('\n');
        }
        joined.push_str(text);
        if !text.ends_with('\n') {
            joined.push('\n');
        }
    }
    let formatted = match run_rustfmt(&joined) {
        Ok(formatted) => formatted,
        Err(Fault::Absent) => return Err(()),
        Err(Fault::Failed) => String::new(),
    };
    let parts: Vec<&str> = formatted.split(&format!("\n{boundary}\n")).collect();
    // A failed run, or one that moved a comment: each half is tried apart.
    if parts.len() != texts.len() {
        let half = texts.len() / 2;
        format_part(&texts[..half], boundary, out)?;
        return format_part(&texts[half..], boundary, out);
    }
    // Alone, a text's formatting starts at its first line and ends in one
    // newline.
    out.extend(
        parts
            .iter()
            .map(|p| Some(format!("{}\n", p.trim_matches('\n')))),
    );
    Ok(())
}

/// A comment line found in none of `texts`, so that it only stands where
/// it was put: a literal can hold any line.
fn boundary(texts: &[&str]) -> String {
    let mut boundary = String::from("// vexil-expand: next item");
    while texts.iter().any(|t| t.contains(boundary.as_str())) {
        boundary.push('~');
    }
    boundary
}

impl Printer {
    fn emit(&mut self, text: &str, next: Last) {
        if self.out.is_empty() {
            self.pending = Break::None;
        }
        match self.pending {
            Break::None => {
                if spaced(&self.last, &next) {
                    self.out.push(' ');
                }
            }
            Break::Line | Break::Blank => {
                self.out.push('\n');
                if self.pending == Break::Blank {
                    self.out.push('\n');
                }
                self.out.push_str(&"    ".repeat(self.indent));
            }
        }
        self.pending = Break::None;
        self.out.push_str(text);
        self.last = next;
    }

    fn break_at_least(&mut self, b: Break) {
        if b > self.pending {
            self.pending = b;
        }
    }

    /// Trees where statements, items, fields or match arms stand one a
    /// line: the top level (at `depth` 0) and block-shaped braces.
    fn statements(&mut self, trees: &[Tree], depth: usize) {
        // Commas end a line between match arms and between fields, but not
        // in a where clause or a list of statements.
        let is_list =
            depth > 0 && (holds_fat_arrow(trees) || !trees.iter().any(|t| t.is_punct(';')));
        let mut i = 0;
        while i < trees.len() {
            let t = &trees[i];
            if t.is_punct('#')
                && matches!(trees.get(i + 1), Some(g) if g.group(Delimiter::Bracket).is_some())
            {
                self.emit("#", Last::Op("#".into()));
                self.tree(&trees[i + 1]);
                self.break_at_least(Break::Line);
                i += 2;
                continue;
            }
            i = self.token(trees, i);
            let last = &trees[i - 1];
            if last.is_punct(';') || (last.is_punct(',') && is_list) {
                self.break_at_least(Break::Line);
            } else if ends_statement(last, trees.get(i)) {
                self.break_at_least(if depth == 0 {
                    Break::Blank
                } else {
                    Break::Line
                });
            }
        }
    }

    /// Writes the token at `i` (an operator takes its joint characters,
    /// a lifetime its name) and returns the index after it.
    fn token(&mut self, trees: &[Tree], i: usize) -> usize {
        match &trees[i] {
            Tree::Punct { ch: '\'', .. }
                if matches!(trees.get(i + 1), Some(Tree::Ident { .. })) =>
            {
                let Some(Tree::Ident { name, .. }) = trees.get(i + 1) else {
                    unreachable!()
                };
                self.emit(&format!("'{name}"), Last::Word { keyword: false });
                i + 2
            }
            Tree::Punct { .. } => {
                let (op, end) = operator(trees, i);
                let last = self.operator_kind(&op);
                self.emit(&op, last);
                end
            }
            t => {
                self.tree(t);
                i + 1
            }
        }
    }

    /// What an operator leaves as the last thing written, keeping count
    /// of angle brackets and telling prefix operators from binary ones.
    fn operator_kind(&mut self, op: &str) -> Last {
        if op == "<" {
            self.angles
                .push(matches!(self.last, Last::Word { keyword: true }));
        } else if matches!(op, "-" | ".." | "..=")
            && !matches!(self.last, Last::Word { .. } | Last::Close(_))
        {
            return Last::Prefix;
        } else if is_closing_angles(op) {
            let mut impl_end = false;
            for _ in 0..op.len() {
                impl_end = self.angles.pop().unwrap_or(false);
            }
            if impl_end {
                return Last::ImplGenericsEnd;
            }
        }
        Last::Op(op.to_string())
    }

    fn tree(&mut self, t: &Tree) {
        match t {
            Tree::Ident { name, raw, .. } => {
                let keyword = !raw && KEYWORDS.contains(&name.as_str());
                let text = if *raw {
                    format!("r#{name}")
                } else {
                    name.clone()
                };
                self.emit(&text, Last::Word { keyword });
            }
            Tree::Literal { text, .. } => self.emit(text, Last::Word { keyword: false }),
            Tree::Punct { ch, .. } => self.emit(&ch.to_string(), Last::Op(ch.to_string())),
            Tree::Group {
                delimiter, trees, ..
            } => self.group(*delimiter, trees),
        }
    }

    fn group(&mut self, delimiter: Delimiter, trees: &[Tree]) {
        let (open, close) = delimiter.chars();
        if delimiter == Delimiter::Brace && trees.is_empty() {
            self.emit("{}", Last::Close(delimiter));
            return;
        }
        self.emit(open, Last::Open(delimiter));
        if delimiter == Delimiter::Brace && is_block_inside(trees) {
            self.indent += 1;
            self.break_at_least(Break::Line);
            self.statements(trees, 1);
            self.indent -= 1;
            self.pending = Break::Line;
        } else {
            let mut i = 0;
            while i < trees.len() {
                i = self.token(trees, i);
            }
        }
        self.emit(close, Last::Close(delimiter));
    }
}

/// Multi-character operators, longest first; other runs of joint
/// punctuation are read one character at a time (`<&`, `::<::`).
pub const OPERATORS: &[&str] = &[
    "..=", "...", "<<=", ">>=", "::", "->", "=>", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=",
    "*=", "/=", "%=", "^=", "&=", "|=", "..", "<<", ">>",
];

/// The operator at `i`, from its joint characters, and the index after it.
fn operator(trees: &[Tree], i: usize) -> (String, usize) {
    let mut chars = String::new();
    let mut j = i;
    while let Some(Tree::Punct { ch, joint, .. }) = trees.get(j) {
        if *ch == '\'' && j > i {
            break;
        }
        chars.push(*ch);
        j += 1;
        if !joint || chars.len() == 3 {
            break;
        }
    }
    let op = OPERATORS
        .iter()
        .find(|op| chars.starts_with(**op))
        .map_or(&chars[..1], |op| op);
    (op.to_string(), i + op.len())
}

/// A brace group laid out one statement a line.
fn is_block(t: &Tree) -> bool {
    matches!(t, Tree::Group { delimiter: Delimiter::Brace, trees, .. }
        if !trees.is_empty() && is_block_inside(trees))
}

/// Braces stay on one line (`Self { a, b }`, `{ source }`, `{ "text" }`)
/// when they hold a list of fields or one token, and nothing that reads as
/// statements.
fn is_block_inside(trees: &[Tree]) -> bool {
    let statement = holds_fat_arrow(trees)
        || trees
            .iter()
            .any(|t| t.is_punct(';') || t.is_punct('#') || t.group(Delimiter::Brace).is_some());
    let list = trees
        .iter()
        .enumerate()
        .any(|(i, t)| t.is_punct(',') || (t.is_punct(':') && !is_colon_pair(trees, i)))
        || matches!(trees, [Tree::Ident { .. } | Tree::Literal { .. }])
        || matches!(
            trees,
            [
                Tree::Punct {
                    ch: '.',
                    joint: true,
                    ..
                },
                Tree::Punct { ch: '.', .. }
            ]
        );
    statement || !list
}

fn holds_fat_arrow(trees: &[Tree]) -> bool {
    trees.windows(2).any(|w| {
        matches!(
            w[0],
            Tree::Punct {
                ch: '=',
                joint: true,
                ..
            }
        ) && w[1].is_punct('>')
    })
}

fn is_colon_pair(trees: &[Tree], i: usize) -> bool {
    let joint_before = i > 0
        && matches!(
            trees[i - 1],
            Tree::Punct {
                ch: ':',
                joint: true,
                ..
            }
        );
    let joint_here = matches!(trees[i], Tree::Punct { joint: true, .. })
        && trees.get(i + 1).is_some_and(|t| t.is_punct(':'));
    joint_before || joint_here
}

/// Whether a line ends after `last`, a block or empty braces, given what
/// follows: not in `} else {`, `},`, `});`, `}.x`, nor in `Self {} = self`.
fn ends_statement(last: &Tree, next: Option<&Tree>) -> bool {
    let empty = last.group(Delimiter::Brace).is_some_and(|t| t.is_empty());
    if !empty && !is_block(last) {
        return false;
    }
    next.is_some_and(|t| {
        !(t.is_ident("else")
            || t.is_punct(',')
            || t.is_punct(';')
            || t.is_punct('.')
            || t.is_punct('?')
            || (empty && t.is_punct('=')))
    })
}

/// Whether a space goes between what was written last and what comes
/// next; the first rule that matches decides.
fn spaced(last: &Last, next: &Last) -> bool {
    use Last::*;
    match (last, next) {
        (Nothing, _) => false,
        (ImplGenericsEnd, Op(op)) if op == "," => false,
        (ImplGenericsEnd, _) => true,
        (_, ImplGenericsEnd) => false,
        (Open(Delimiter::Brace), _) | (_, Close(Delimiter::Brace)) => true,
        (Prefix, _) => false,
        (Op(op), Open(Delimiter::Brace)) if op == "!" => true,
        (Open(_), _) | (_, Close(_)) => false,
        (_, Op(op)) if matches!(op.as_str(), "," | ";" | "." | "?" | ":") => false,
        (Op(op), _)
            if matches!(
                op.as_str(),
                "." | "#" | "#!" | "::" | "&" | "*" | "!" | "<" | "'" | "$"
            ) =>
        {
            false
        }
        (Op(op), _) if is_closing_angles(op) => match next {
            Word { .. } | Open(Delimiter::Brace) => true,
            Op(o) => SPACED.contains(&o.as_str()) || o == "&" || o == "#",
            _ => false,
        },
        (Word { keyword: false }, Open(Delimiter::Parenthesis | Delimiter::Bracket)) => false,
        (Close(_), Open(Delimiter::Parenthesis | Delimiter::Bracket)) => false,
        (_, Op(op)) if op == "::" => match last {
            Word { keyword } => *keyword,
            Op(o) => SPACED.contains(&o.as_str()) || matches!(o.as_str(), ":" | "," | ";"),
            _ => false,
        },
        (Word { keyword: false } | Close(_), Op(op)) if op == "!" => false,
        (Word { .. }, Op(op)) if op == "<" => false,
        (_, Op(op)) if is_closing_angles(op) => false,
        _ => true,
    }
}

fn is_closing_angles(op: &str) -> bool {
    !op.is_empty() && op.chars().all(|c| c == '>')
}

#[cfg(test)]
mod tests {
    use super::*;
    use crate::engine::lex;

    fn laid_out(source: &str) -> String {
        layout(&lex(source, 0).unwrap())
    }

    #[test]
    fn lays_out_generated_code() {
        let cases = [
            // Items apart, statements one a line, short braces inline.
            (
                "#[automatically_derived] impl<T: ::core::fmt::Debug> ::vexil::__private::Error for S<T> where T: 'static { fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> { use ::vexil::__private::SourceField as _; [&self.cause].vexil_source() } } impl X for Y {}",
                "#[automatically_derived]\nimpl<T: ::core::fmt::Debug> ::vexil::__private::Error for S<T> where T: 'static {\n    fn source(&self) -> ::core::option::Option<&(dyn ::vexil::__private::Error + 'static)> {\n        use ::vexil::__private::SourceField as _;\n        [&self.cause].vexil_source()\n    }\n}\n\nimpl X for Y {}\n",
            ),
            // Match arms one a line; a pattern's braces and a tuple inline.
            (
                "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result { #[allow(unused_variables, deprecated)] let Self { line, cause } = self; match (line.as_display(),) { (__display_line,) => ::core::write!(__formatter, \"bad {__display_line}\"), } }",
                "fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {\n    #[allow(unused_variables, deprecated)]\n    let Self { line, cause } = self;\n    match (line.as_display(),) {\n        (__display_line,) => ::core::write!(__formatter, \"bad {__display_line}\"),\n    }\n}\n",
            ),
            (
                "match self { E::A { source: transparent, .. } => { ::core::fmt::Display::fmt(transparent, f) } E::B(_0) => {} }",
                "match self {\n    E::A { source: transparent, .. } => {\n        ::core::fmt::Display::fmt(transparent, f)\n    }\n    E::B(_0) => {}\n}\n",
            ),
            (
                "fn provide<'_request>(&'_request self, r: &mut ::core::error::Request<'_request>) { r.provide_ref::<::std::backtrace::Backtrace>(&self.b); } fn from(source: Inner) -> Self { Self { source, backtrace: ::core::convert::From::from(::std::backtrace::Backtrace::capture()) } }",
                "fn provide<'_request>(&'_request self, r: &mut ::core::error::Request<'_request>) {\n    r.provide_ref::<::std::backtrace::Backtrace>(&self.b);\n}\n\nfn from(source: Inner) -> Self {\n    Self { source, backtrace: ::core::convert::From::from(::std::backtrace::Backtrace::capture()) }\n}\n",
            ),
            ("r#type::<Vec<Vec<u8>>>(!x, *y, &mut z, -1) ", "r#type::<Vec<Vec<u8>>>(!x, *y, &mut z, -1)\n"),
            // Binary operators spaced, prefix ones close to their operand.
            ("f(a<<4, a - -b, ..c, a..b, x as u8 >= 2)", "f(a << 4, a - -b, ..c, a .. b, x as u8 >= 2)\n"),
            // A block's last expression on a line of its own; a lone field inline.
            ("const _: () = { let a = 1; a }; Self { source }", "const _: () = {\n    let a = 1;\n    a\n};\nSelf { source }\n"),
        ];
        for (source, expected) in cases {
            assert_eq!(laid_out(source), expected, "{source}");
        }
    }
}
