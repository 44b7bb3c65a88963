//! `vexil-expand FILE.rs`: shows, for every item of a Rust source file that
//! derives vexil's `Error`, the code the derive generates for it, or the
//! error it reports, as the compiler would get them. No nightly compiler
//! is needed: the viewer runs the derive's own engine on the file's tokens.

mod diagnostic;
mod engine;
mod items;
mod literal;
mod print;
mod scope;
mod tree;

use std::fmt::Write as _;
use std::process::ExitCode;

use diagnostic::SourceFile;
use items::{Found, Item};
use literal::{raw_string, unquote};
use scope::Derive;
use tree::Tree;

const USAGE: &str = "usage: vexil-expand [--no-rustfmt] FILE.rs...

Prints the code `#[derive(vexil::Error)]` generates for each item of FILE.rs
that derives it, or the error the derive reports. Code goes through rustfmt
when it is on the PATH; --no-rustfmt (or VEXIL_EXPAND_NO_RUSTFMT=1) keeps the
viewer's own layout. `cfg` is not evaluated and macros are not expanded.
Exits with 1 when a file cannot be read or does not lex.";

fn main() -> ExitCode {
    let mut use_rustfmt =
        !std::env::var_os("VEXIL_EXPAND_NO_RUSTFMT").is_some_and(|v| !v.is_empty());
    let mut files = Vec::new();
    for arg in std::env::args().skip(1) {
        match arg.as_str() {
            "--no-rustfmt" => use_rustfmt = false,
            "-h" | "--help" => {
                println!("{USAGE}");
                return ExitCode::SUCCESS;
            }
            _ if arg.starts_with('-') => {
                eprintln!("vexil-expand: unknown option {arg}\n\n{USAGE}");
                return ExitCode::from(2);
            }
            _ => files.push(arg),
        }
    }
    if files.is_empty() {
        eprintln!("{USAGE}");
        return ExitCode::from(2);
    }
    let mut status = ExitCode::SUCCESS;
    for (n, path) in files.iter().enumerate() {
        if n > 0 {
            println!();
        }
        match std::fs::read(path) {
            Err(e) => {
                eprintln!("vexil-expand: cannot read {path}: {e}");
                status = ExitCode::FAILURE;
            }
            Ok(bytes) => match String::from_utf8(bytes) {
                Err(_) => {
                    eprintln!("vexil-expand: {path} is not UTF-8, as Rust source must be");
                    status = ExitCode::FAILURE;
                }
                Ok(text) => {
                    let (shown, ok) = view(path, &text, use_rustfmt);
                    print!("{shown}");
                    if !ok {
                        status = ExitCode::FAILURE;
                    }
                }
            },
        }
    }
    status
}

/// The view of one file, and whether it lexed.
fn view(path: &str, text: &str, use_rustfmt: bool) -> (String, bool) {
    // The compiler drops a byte-order mark before it counts columns.
    let text = text.strip_prefix('\u{feff}').unwrap_or(text);
    let file = SourceFile::new(path, text);
    let start = code_start(text);
    let mut trees = match engine::lex(&text[start..], start) {
        Ok(trees) => trees,
        Err(e) => return (file.error(&e.message, e.at), false),
    };
    raw_docs(&mut trees, text);
    let found = items::find(&trees);
    // What each found thing shows, and the code that follows it in our own
    // layout, to be formatted for all items at once.
    let mut shown = Vec::with_capacity(found.len());
    for f in &found {
        shown.push(match f {
            Found::SkippedMacro { name, at } => (
                format!(
                    "// note: {}: the items in `{name}` are skipped, as the viewer expands no macro\n",
                    file.location(at.start)
                ),
                None,
            ),
            Found::UnderCfgAttr { name, at } => (
                format!(
                    "// note: {}: `{name}` derives `Error` only under `#[cfg_attr]`, which the \
                     viewer does not evaluate, so it is not shown\n",
                    file.location(at.start)
                ),
                None,
            ),
            Found::OtherDerive {
                name,
                written,
                derive,
                at,
            } => (
                format!(
                    "// note: {}: `{name}` derives {}, so it is not shown\n",
                    file.location(at.start),
                    not_vexil(written, derive)
                ),
                None,
            ),
            Found::Item(item) => view_item(&file, item),
        });
    }
    let codes: Vec<&str> = shown
        .iter()
        .filter_map(|(_, code)| code.as_deref())
        .collect();
    let formatted = if use_rustfmt {
        print::rustfmt_each(&codes)
    } else {
        Vec::new()
    };
    let mut formatted = formatted.into_iter();
    let mut out = String::new();
    if !found.iter().any(|f| matches!(f, Found::Item(_))) {
        let _ = writeln!(out, "// no item in {path} derives `Error`");
    }
    for (text, code) in shown {
        // One blank line between items; an error ends in one already.
        if !out.is_empty() && !out.ends_with("\n\n") {
            out.push('\n');
        }
        out.push_str(&text);
        if let Some(own) = code {
            out.push_str(&formatted.next().flatten().unwrap_or(own));
        }
    }
    (out, true)
}

/// Says which derive of `Error` the path `written` is, and that it is not
/// vexil's.
fn not_vexil(written: &str, derive: &Derive) -> String {
    let which = |path: &str| {
        if path == written {
            format!("`{written}`")
        } else {
            format!("`{written}`, that is `{path}`")
        }
    };
    match derive {
        Derive::Crate(path) => format!("{}, another crate's", which(path)),
        Derive::Local(path) => format!(
            "{}, which the viewer does not follow to vexil's",
            which(path)
        ),
        Derive::Glob(glob) => {
            format!("`{written}`, which `use {glob}::*` may bring from another crate")
        }
        Derive::Vexil => format!("`{written}`"),
    }
}

/// Doc comments reach a derive as `#[doc = r"text"]`, a raw string with
/// as many `#` as its text needs, where the lexer writes a plain string.
fn raw_docs(trees: &mut [Tree], text: &str) {
    for t in trees {
        match t {
            Tree::Literal { text: literal, at } => {
                let written = &text[at.clone()];
                if written.starts_with("//") || written.starts_with("/*") {
                    *literal = raw_string(&unquote(literal));
                }
            }
            Tree::Group { trees, .. } => raw_docs(trees, text),
            _ => {}
        }
    }
}

/// Where the tokens start: after a `#!` line that is no inner attribute,
/// which the compiler skips too.
fn code_start(text: &str) -> usize {
    if text.starts_with("#!") && !text[2..].trim_start().starts_with('[') {
        return text.find('\n').unwrap_or(text.len());
    }
    0
}

/// What an item shows before its code, and that code in our own layout.
fn view_item(file: &SourceFile, item: &Item) -> (String, Option<String>) {
    let mut out = format!(
        "// #[derive(Error)] on {} {} ({})\n",
        item.keyword,
        item.name,
        file.location(item.name_at.start)
    );
    if item.has_cfg {
        out.push_str(
            "// note: `cfg` is not evaluated: items, fields and variants under `#[cfg]` are kept, \
             and the attributes inside `#[cfg_attr]` are not applied\n",
        );
    }
    let encoded = engine::encode(&item.tokens, item.call_site.clone());
    let output = match engine::derive(&encoded) {
        Ok(output) => output,
        Err(problem) => {
            let _ = writeln!(
                out,
                "vexil-expand: the engine's answer is unreadable: {problem}"
            );
            return (out, None);
        }
    };
    let (errors, code) = split_errors(&output);
    for (message, at) in &errors {
        out.push_str(&file.error(message, at.clone()));
        out.push('\n'); // a blank line after each error, as the compiler leaves
    }
    if code.is_empty() {
        return (out, None);
    }
    if !errors.is_empty() {
        out.push_str("// and the placeholder implementations that keep the error the only one:\n");
    }
    (out, Some(print::layout(&code)))
}

/// Splits `::core::compile_error! { "message" }` invocations off the
/// derive's output, each as its message and the range the compiler points
/// at: from the path's first token to the braces.
fn split_errors(output: &[Tree]) -> (Vec<(String, std::ops::Range<usize>)>, Vec<Tree>) {
    let mut errors = Vec::new();
    let mut code = Vec::new();
    let mut i = 0;
    while i < output.len() {
        let path_end = (i..output.len())
            .take_while(|&j| matches!(output[j], Tree::Ident { .. } | Tree::Punct { ch: ':', .. }))
            .last();
        if let Some(last) = path_end {
            let is_error = output[last].is_ident("compile_error")
                && output.get(last + 1).is_some_and(|t| t.is_punct('!'));
            if let (true, Some(Tree::Group { trees, close, .. })) = (is_error, output.get(last + 2))
            {
                let message = match trees.as_slice() {
                    [Tree::Literal { text, .. }] => unquote(text),
                    _ => String::from("(a compile error without a message)"),
                };
                let start = output[i].range().start;
                let at = if close.end > start {
                    start..close.end
                } else {
                    output[i].range()
                };
                errors.push((message, at));
                i = last + 3;
                continue;
            }
        }
        code.push(output[i].clone());
        i += 1;
    }
    (errors, code)
}

#[cfg(test)]
mod tests {
    use super::*;

    /// Every token in order, as kind and text; a punctuation character
    /// says whether it joins the next one when that is punctuation too.
    fn flat(trees: &[Tree], out: &mut Vec<String>) {
        for (i, t) in trees.iter().enumerate() {
            match t {
                Tree::Ident { name, raw, .. } => {
                    out.push(format!("{}{name}", if *raw { "r#" } else { "" }))
                }
                Tree::Literal { text, .. } => out.push(text.clone()),
                Tree::Punct { ch, joint, .. } => {
                    // Spacing only matters where the two form an operator.
                    let pair = match trees.get(i + 1) {
                        Some(Tree::Punct { ch: next, .. }) => format!("{ch}{next}"),
                        _ => String::new(),
                    };
                    let joins = *joint
                        && !pair.is_empty()
                        && print::OPERATORS.iter().any(|op| op.starts_with(&pair));
                    out.push(format!("{ch}{}", if joins { "+" } else { "" }));
                }
                Tree::Group {
                    delimiter, trees, ..
                } => {
                    let (open, close) = delimiter.chars();
                    out.push(open.to_string());
                    flat(trees, out);
                    out.push(close.to_string());
                }
            }
        }
    }

    fn flattened(trees: &[Tree]) -> Vec<String> {
        let mut out = Vec::new();
        flat(trees, &mut out);
        out
    }

    // The own layout loses nothing: read back, it is the derive's output,
    // token for token.
    #[test]
    fn the_layout_reads_back_as_the_derived_tokens() {
        let dir = concat!(env!("CARGO_MANIFEST_DIR"), "/tests/golden");
        let mut checked = 0;
        for entry in std::fs::read_dir(dir).unwrap() {
            let path = entry.unwrap().path();
            if path.extension().and_then(|e| e.to_str()) != Some("rs") {
                continue;
            }
            let text = std::fs::read_to_string(&path).unwrap();
            let start = code_start(&text);
            let Ok(trees) = engine::lex(&text[start..], start) else {
                continue; // the file that does not lex
            };
            for found in items::find(&trees) {
                let Found::Item(item) = found else { continue };
                let output = engine::derive(&engine::encode(&item.tokens, item.call_site)).unwrap();
                let (_, code) = split_errors(&output);
                let read_back = engine::lex(&print::layout(&code), 0).unwrap();
                assert_eq!(
                    flattened(&read_back),
                    flattened(&code),
                    "{}: {}",
                    path.display(),
                    item.name
                );
                checked += 1;
            }
        }
        assert!(checked > 0, "no golden item was read");
    }

    /// The own layout of the code of each item in `text`.
    fn codes(text: &str) -> Vec<String> {
        let start = code_start(text);
        let Ok(trees) = engine::lex(&text[start..], start) else {
            return Vec::new(); // the file that does not lex
        };
        let mut codes = Vec::new();
        for found in items::find(&trees) {
            let Found::Item(item) = found else { continue };
            let output = engine::derive(&engine::encode(&item.tokens, item.call_site)).unwrap();
            let (_, code) = split_errors(&output);
            if !code.is_empty() {
                codes.push(print::layout(&code));
            }
        }
        codes
    }

    /// A file of many shapes, rejected ones among them, whose names grow
    /// so that rustfmt breaks lines at different places.
    fn generated_file() -> String {
        let mut out = String::new();
        for i in 0..48 {
            let name = format!("Item{i}{}", "Long".repeat(i % 9));
            let ty = ["u8", "String", "std::path::PathBuf", "Vec<u64>"][i % 4];
            let item = match i % 4 {
                0 => {
                    let variants: String = (0..=i % 6)
                        .map(|v| {
                            format!(
                                "#[error(\"variant {v} of {name}: {{value}}\")] \
                                 Variant{v}{name} {{ value: {ty}, #[source] cause: std::io::Error }},"
                            )
                        })
                        .collect();
                    format!("pub enum {name} {{ {variants} }}")
                }
                1 => format!(
                    "#[error(\"{{field:?}} in {name}\")] pub struct {name}<T: std::fmt::Debug + 'static> \
                     where T: Send {{ field: T, #[from] parsed: std::num::ParseIntError }}"
                ),
                2 => format!("#[error(transparent)] pub struct {name}(#[from] std::io::Error);"),
                _ => format!("#[error(\"{{missing}}\")] pub struct {name} {{ present: {ty} }}"),
            };
            out.push_str(&format!("#[derive(vexil::Error, Debug)]\n{item}\n"));
        }
        out
    }

    fn rustfmt_is_there() -> bool {
        let present = std::process::Command::new("rustfmt")
            .arg("--version")
            .output();
        if present.is_ok_and(|o| o.status.success()) {
            return true;
        }
        // Under CI everything is meant to be installed.
        assert!(
            std::env::var("CI").as_deref() != Ok("true"),
            "no rustfmt on the PATH"
        );
        eprintln!("SKIPPED: no rustfmt on the PATH");
        false
    }

    // One rustfmt run over a file's items gives each item what a run over
    // it alone gives, wherever it stands among the others.
    #[test]
    fn formatting_the_items_together_formats_each_as_alone() {
        if !rustfmt_is_there() {
            return;
        }
        let dir = concat!(env!("CARGO_MANIFEST_DIR"), "/tests/golden");
        let mut texts = Vec::new();
        for entry in std::fs::read_dir(dir).unwrap() {
            let path = entry.unwrap().path();
            if path.extension().and_then(|e| e.to_str()) == Some("rs") {
                texts.extend(codes(&std::fs::read_to_string(&path).unwrap()));
            }
        }
        texts.extend(codes(&generated_file()));
        // A line like the one between items, inside a literal, stays there.
        texts.push("const _: &str = r\"\n// vexil-expand: next item\n\";\n".into());
        let texts: Vec<&str> = texts.iter().map(String::as_str).collect();
        let alone: Vec<_> = texts.iter().map(|t| print::rustfmt_each(&[t])).collect();
        assert!(
            alone.iter().all(|f| f[0].is_some()),
            "rustfmt rejects some item"
        );
        let together = print::rustfmt_each(&texts);
        assert_eq!(together.len(), texts.len());
        for ((text, alone), together) in texts.iter().zip(&alone).zip(&together) {
            assert_eq!(together, &alone[0], "{text}");
        }
    }

    #[test]
    fn a_text_rustfmt_rejects_costs_the_others_nothing() {
        if !rustfmt_is_there() {
            return;
        }
        let formatted =
            print::rustfmt_each(&["struct A{}", "fn (", "struct   B;\n", "enum C{X}", "impl {"]);
        let expected = [
            Some("struct A {}\n"),
            None,
            Some("struct B;\n"),
            Some("enum C {\n    X,\n}\n"),
            None,
        ];
        assert_eq!(formatted, expected.map(|f| f.map(String::from)));
    }

    #[test]
    fn doc_comments_become_raw_strings_as_the_compiler_makes_them() {
        let source = "/// \"doc\"\nstruct S;";
        let mut trees = engine::lex(source, 0).unwrap();
        raw_docs(&mut trees, source);
        let Tree::Group { trees: attr, .. } = &trees[1] else {
            panic!("no attribute: {trees:?}")
        };
        assert!(matches!(&attr[2], Tree::Literal { text, .. } if text == "r#\" \"doc\"\"#"));
    }

    #[test]
    fn skips_a_shebang_line() {
        let cases = [
            ("struct S;", 0),
            ("#!/usr/bin/env run\nstruct S;", 18),
            ("#!x", 3),
            // An inner attribute is no shebang, even with space before `[`.
            ("#![allow(x)]", 0),
            ("#! \n [allow(x)]", 0),
        ];
        for (text, start) in cases {
            assert_eq!(code_start(text), start, "{text:?}");
        }
    }

    #[test]
    fn columns_count_from_after_a_byte_order_mark() {
        for text in [
            "#[derive(Error)] union U {}",
            "\u{feff}#[derive(Error)] union U {}",
        ] {
            let (shown, ok) = view("f.rs", text, false);
            assert!(ok);
            assert!(shown.contains(" --> f.rs:1:18\n"), "{text:?}: {shown}");
        }
    }
}
