//! The compiler's diagnostics, reduced to what a fixture's expectation
//! records: level, code, message and the ranges of the primary spans.

use super::json::Json;

#[derive(Debug, PartialEq)]
pub struct Diagnostic {
    /// `error`, `warning`, or another level the compiler reports.
    pub level: String,
    /// An error code such as `E0277`, or the name of a lint.
    pub code: Option<String>,
    pub message: String,
    pub primary_spans: Vec<SpanRange>,
}

/// Where a span points: line and column, both from 1, of its first
/// character and of the position just past its last one.
#[derive(Debug, PartialEq)]
pub struct SpanRange {
    pub file: String,
    pub start: (u64, u64),
    pub end: (u64, u64),
}

impl Diagnostic {
    /// Reads the diagnostics from the compiler's JSON output, one per line,
    /// dropping the closing summaries and other kinds of message. Output that
    /// is not such JSON (such as the text of a compiler crash) is returned
    /// whole as the error.
    pub fn parse_all(output: &str) -> Result<Vec<Diagnostic>, String> {
        let mut diagnostics = Vec::new();
        for line in output.lines().filter(|line| !line.trim().is_empty()) {
            let json = Json::parse(line).map_err(|_| output.to_owned())?;
            let kind = json.get("$message_type").and_then(Json::as_str);
            if kind.is_some_and(|kind| kind != "diagnostic") {
                continue;
            }
            match Diagnostic::from_json(&json) {
                Some(diagnostic) if !diagnostic.is_summary() => diagnostics.push(diagnostic),
                Some(_) => {}
                None => return Err(output.to_owned()),
            }
        }
        Ok(diagnostics)
    }

    fn from_json(json: &Json) -> Option<Diagnostic> {
        let code = json.get("code")?;
        Some(Diagnostic {
            level: json.get("level")?.as_str()?.to_owned(),
            code: code.get("code").and_then(Json::as_str).map(str::to_owned),
            message: json.get("message")?.as_str()?.to_owned(),
            primary_spans: json
                .get("spans")?
                .elements()
                .iter()
                .filter(|span| span.get("is_primary").and_then(Json::as_bool) == Some(true))
                .map(SpanRange::from_json)
                .collect::<Option<_>>()?,
        })
    }

    pub fn is_error(&self) -> bool {
        self.level.starts_with("error")
    }

    pub fn is_warning(&self) -> bool {
        self.level == "warning"
    }

    /// The counts the compiler prints last, which say nothing of their own.
    fn is_summary(&self) -> bool {
        self.primary_spans.is_empty()
            && (self.message.starts_with("aborting due to")
                || self.message.ends_with("warning emitted")
                || self.message.ends_with("warnings emitted"))
    }

    /// Appends the diagnostic's record, one line for the message and one per
    /// primary span; spans in `fixture` omit the file name.
    pub fn render(&self, fixture: &str, out: &mut String) {
        out.push_str(&self.level);
        if let Some(code) = &self.code {
            out.push_str(&format!("[{code}]"));
        }
        out.push_str(&format!(": {}\n", self.message));
        for span in &self.primary_spans {
            out.push_str("  --> ");
            if span.file != fixture {
                out.push_str(&format!("{}:", span.file));
            }
            let (start, end) = (span.start, span.end);
            out.push_str(&format!("{}:{}..{}:{}\n", start.0, start.1, end.0, end.1));
        }
    }
}

impl SpanRange {
    fn from_json(json: &Json) -> Option<SpanRange> {
        let number = |key: &str| json.get(key).and_then(Json::as_u64);
        Some(SpanRange {
            file: json.get("file_name")?.as_str()?.to_owned(),
            start: (number("line_start")?, number("column_start")?),
            end: (number("line_end")?, number("column_end")?),
        })
    }
}

/// The records of `diagnostics`, in order.
pub fn render_all<'a>(
    diagnostics: impl IntoIterator<Item = &'a Diagnostic>,
    fixture: &str,
) -> String {
    let mut out = String::new();
    for diagnostic in diagnostics {
        diagnostic.render(fixture, &mut out);
    }
    out
}

#[test]
fn keeps_primary_spans_and_drops_summaries() {
    // Compiler output for a type mismatch (explanation shortened), with the
    // closing summary lines it always adds.
    let output = concat!(
        r#"{"$message_type":"diagnostic","message":"mismatched types","code":{"code":"E0308","explanation":"Expected type did not match.\n"},"level":"error","spans":["#,
        r#"{"file_name":"d.rs","byte_start":29,"byte_end":32,"line_start":2,"line_end":2,"column_start":18,"column_end":21,"is_primary":true,"text":[],"label":"expected `u32`, found `&str`","suggested_replacement":null,"suggestion_applicability":null,"expansion":null},"#,
        r#"{"file_name":"d.rs","byte_start":23,"byte_end":26,"line_start":2,"line_end":2,"column_start":12,"column_end":15,"is_primary":false,"text":[],"label":"expected due to this","suggested_replacement":null,"suggestion_applicability":null,"expansion":null}"#,
        r#"],"children":[],"rendered":"error[E0308]: mismatched types\n"}"#,
        "\n",
        r#"{"$message_type":"diagnostic","message":"aborting due to 1 previous error","code":null,"level":"error","spans":[],"children":[],"rendered":"error: aborting\n"}"#,
        "\n",
        r#"{"$message_type":"diagnostic","message":"For more information about this error, try `rustc --explain E0308`.","code":null,"level":"failure-note","spans":[],"children":[],"rendered":""}"#,
        "\n",
    );
    let diagnostics = Diagnostic::parse_all(output).unwrap();
    assert_eq!(
        render_all(&diagnostics, "d.rs"),
        "error[E0308]: mismatched types\n  --> 2:18..2:21\n\
         failure-note: For more information about this error, try `rustc --explain E0308`.\n"
    );
    assert!(diagnostics[0].is_error());
    assert!(!diagnostics[1].is_error() && !diagnostics[1].is_warning());
}

#[test]
fn renders_spans_outside_the_fixture_and_spanless_messages() {
    let diagnostic = |spans: Vec<SpanRange>| Diagnostic {
        level: "error".into(),
        code: None,
        message: "union as errors are not supported".into(),
        primary_spans: spans,
    };
    let span = |file: &str| SpanRange {
        file: file.into(),
        start: (3, 1),
        end: (7, 2),
    };
    let cases = [
        (
            diagnostic(vec![]),
            "error: union as errors are not supported\n",
        ),
        (
            diagnostic(vec![span("union.rs"), span("other.rs")]),
            "error: union as errors are not supported\n  --> 3:1..7:2\n  --> other.rs:3:1..7:2\n",
        ),
    ];
    for (diagnostic, expected) in cases {
        assert_eq!(render_all(&[diagnostic], "union.rs"), expected);
    }
}

#[test]
fn skips_other_messages_and_hands_back_output_that_is_not_json() {
    let crash = "thread 'rustc' panicked at compiler/src/lib.rs:1:1\n";
    assert_eq!(Diagnostic::parse_all(crash), Err(crash.to_owned()));
    let not_a_diagnostic = "{\"artifact\":\"x.rmeta\",\"emit\":\"metadata\"}\n";
    assert!(Diagnostic::parse_all(not_a_diagnostic).is_err());
    let other_message = "{\"$message_type\":\"artifact\",\"artifact\":\"x.rmeta\"}\n\n";
    assert_eq!(Diagnostic::parse_all(other_message), Ok(vec![]));
}
