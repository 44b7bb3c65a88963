//! The derive's documentation shows, after each example of a mistake, what
//! the compiler prints for it first: the error's line and where it points.
//! These are checked against the records of the fixtures that compile the
//! very example files (`documented_mistakes.rs` under `fail/`, and under
//! `fail_without_std/` for what only shows without the runtime's `std`
//! feature), which `compile_fail.rs` checks against the compiler. The page
//! also says that each example is one error, in the example's own tokens:
//! that is checked here too.

use std::collections::BTreeMap;
use std::fs;
use std::path::Path;

/// Where the examples are, as the documentation names them.
const EXAMPLES: &str = "vexil/doc/mistakes/";
const DOCUMENTATION: &str = "vexil/src/lib.rs";
const RECORDS: [&str; 2] = [
    "tests/compile/fail/documented_mistakes.stderr",
    "tests/compile/fail_without_std/documented_mistakes.stderr",
];

fn read(path: &str) -> String {
    let full = Path::new(env!("CARGO_MANIFEST_DIR"))
        .join("../..")
        .join(path);
    fs::read_to_string(&full).unwrap_or_else(|e| panic!("cannot read {}: {e}", full.display()))
}

/// An error as a record holds it: its first line, and where its first
/// primary span starts, if it has one.
#[derive(Debug, PartialEq)]
struct Recorded {
    line: String,
    at: Option<(String, String)>,
}

/// The errors of each record, by the file their span is in (the fixture's
/// own errors under its name), in order.
fn recorded(record: &str, fixture: &str) -> BTreeMap<String, Vec<Recorded>> {
    let mut errors: Vec<Recorded> = Vec::new();
    for line in record.lines() {
        if let Some(span) = line.trim_start().strip_prefix("--> ") {
            let error = errors.last_mut().expect("a span follows its error");
            if error.at.is_none() {
                // `file:line:column..line:column`, the file omitted in the fixture.
                let (file, start) = match span.split(':').collect::<Vec<_>>()[..] {
                    [file, line, column, _] => (file, format!("{line}:{column}")),
                    [line, column, _] => (fixture, format!("{line}:{column}")),
                    _ => panic!("a span reads `{span}`"),
                };
                let start = start.split("..").next().unwrap_or_default().to_owned();
                error.at = Some((file.to_owned(), start));
            }
        } else if !line.is_empty() {
            errors.push(Recorded {
                line: line.to_owned(),
                at: None,
            });
        }
    }
    let mut by_file: BTreeMap<String, Vec<Recorded>> = BTreeMap::new();
    for error in errors {
        let file = error.at.as_ref().map_or(fixture, |(file, _)| file.as_str());
        let name = file.rsplit('/').next().unwrap_or(file).to_owned();
        let in_examples = file.ends_with(&format!("{EXAMPLES}{name}"));
        let key = if in_examples {
            name
        } else {
            format!("not an example: {file}")
        };
        by_file.entry(key).or_default().push(error);
    }
    by_file
}

/// Each example the documentation includes, with the lines of the first
/// text block after it.
fn quoted(documentation: &str) -> Vec<(String, Option<Vec<String>>)> {
    let mut examples: Vec<(String, Option<Vec<String>>)> = Vec::new();
    let mut block: Option<Vec<String>> = None;
    let include = "include_str!(\"../doc/mistakes/";
    for line in documentation.lines() {
        if let Some(at) = line.find(include) {
            let name = &line[at + include.len()..];
            let name = name.split('"').next().unwrap_or_default();
            examples.push((name.to_owned(), None));
            continue;
        }
        let Some((_, quote)) = examples.last_mut() else {
            continue;
        };
        let Some(doc) = line.strip_prefix("///") else {
            continue;
        };
        let doc = doc.strip_prefix(' ').unwrap_or(doc);
        match (&mut block, doc) {
            (None, "```text") if quote.is_none() => block = Some(Vec::new()),
            (Some(_), "```") => *quote = block.take(),
            (Some(lines), doc) => lines.push(doc.to_owned()),
            _ => {}
        }
    }
    examples
}

#[test]
fn each_example_quotes_the_one_error_its_fixture_records() {
    let mut records: BTreeMap<String, Vec<Recorded>> = BTreeMap::new();
    for record in RECORDS {
        records.extend(recorded(&read(record), "documented_mistakes.rs"));
    }
    let mut wrong = Vec::new();
    let examples = quoted(&read(DOCUMENTATION));
    assert!(
        examples.len() > 10,
        "{DOCUMENTATION} shows the examples of mistakes"
    );
    for (name, quote) in &examples {
        let Some(quote) = quote else {
            wrong.push(format!("{name}: no ```text block after the example"));
            continue;
        };
        let Some(errors) = records.remove(name) else {
            wrong.push(format!("{name}: no fixture records its errors"));
            continue;
        };
        if errors.len() != 1 {
            wrong.push(format!("{name}: {} errors recorded, not one", errors.len()));
        }
        // As the compiler prints them, from the repository's root; the
        // indentation of `-->` depends on the rest of the error.
        let mut expected = Vec::new();
        for error in &errors {
            expected.push(error.line.clone());
            if let Some((_, start)) = &error.at {
                expected.push(format!("--> {EXAMPLES}{name}:{start}"));
            }
        }
        let shown: Vec<String> = quote.iter().map(|line| line.trim().to_owned()).collect();
        if shown != expected {
            wrong.push(format!(
                "{name}: the documentation shows\n    {}\nbut the record says\n    {}",
                shown.join("\n    "),
                expected.join("\n    ")
            ));
        }
    }
    for (name, errors) in records {
        let lines: Vec<&str> = errors.iter().map(|error| error.line.as_str()).collect();
        wrong.push(format!(
            "{name}: recorded, not documented: {}",
            lines.join("; ")
        ));
    }
    assert!(wrong.is_empty(), "{}", wrong.join("\n"));
}

#[test]
fn records_and_documentation_are_read_as_written() {
    let record = "error: one\n  --> ../../../vexil/doc/mistakes/a.rs:2:1..2:9\n\
                  error[E0277]: two\n  --> 5:3..5:4\n  --> ../b.rs:1:1..1:2\n";
    let by_file = recorded(record, "fixture.rs");
    assert_eq!(
        by_file["a.rs"],
        [Recorded {
            line: "error: one".into(),
            at: Some(("../../../vexil/doc/mistakes/a.rs".into(), "2:1".into())),
        }]
    );
    assert_eq!(
        by_file["not an example: fixture.rs"][0].line,
        "error[E0277]: two"
    );

    let documentation = concat!(
        "/// Prose.\n",
        "#[doc = concat!(\"```compile_fail\\n\", include_str!(\"../doc/mistakes/a.rs\"), \"```\")]\n",
        "/// ```text\n",
        "/// error: one\n",
        "///  --> vexil/doc/mistakes/a.rs:2:1\n",
        "/// ```\n",
        "/// ```text\n",
        "/// not a quote\n",
        "/// ```\n",
        "#[doc = concat!(\"```ignore\\n\", include_str!(\"../doc/mistakes/b.rs\"), \"```\")]\n",
    );
    assert_eq!(
        quoted(documentation),
        [
            (
                "a.rs".to_owned(),
                Some(vec![
                    "error: one".to_owned(),
                    " --> vexil/doc/mistakes/a.rs:2:1".to_owned()
                ])
            ),
            ("b.rs".to_owned(), None),
        ]
    );
}
