//! The byte format of `engine/abi.h`, both ways.
//!
//! Every user's build compiles this unoptimised, and runs it so for every
//! derive: plain loops and matches, few generic types (each `Vec<T>`,
//! `Result<T, _>` with `?`, closure or `format!` is code of its own), and
//! as few calls per token as can be.

use std::str::FromStr;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

use crate::literal::{is_valid_literal, plain, Plain};

use crate::abi::{
    vexil_derive, vexil_free, Output, TAG_CLOSE, TAG_IDENT, TAG_LITERAL, TAG_OPEN, TAG_PUNCT,
    TAG_REEMIT, TAG_SOURCE, VEXIL_OK,
};

/// The input as the engine sees it, with the spans and trees it names.
struct Encoded {
    bytes: Vec<u8>,
    spans: Vec<Span>,
    trees: Vec<TokenTree>,
    /// How deep the engine's parser may recurse on it, at most: the deepest
    /// group, plus every token that can open a type inside a type.
    nesting: usize,
}

/// Inputs nested no deeper than this run on the compiler's own thread; the
/// engine then needs a megabyte of stack at most.
const INLINE_NESTING: usize = 256;
/// The deepest the engine's parser reads: `kMaxNesting` groups in one
/// another, and as many types in one another
/// (`engine/platform/syntax/parse.h`); past that it reports an error.
const MAX_NESTING: usize = 2 * 16384;
/// Stack for one level, with room for an unoptimised engine.
const STACK_PER_LEVEL: usize = 4 << 10;
const STACK_BASE: usize = 1 << 20;

pub fn expand(input: TokenStream) -> Result<TokenStream, String> {
    let mut encoded = Encoded {
        bytes: Vec::new(),
        spans: Vec::new(),
        trees: Vec::new(),
        nesting: 0,
    };
    // No flags: joining spans is not available on stable. The tree count
    // follows once it is known.
    encoded.bytes.extend_from_slice(&[0; 8]);
    encoded.spans.push(Span::call_site());
    encode(input, &mut encoded);
    let count = encoded.trees.len() as u32;
    encoded.bytes[4..8].copy_from_slice(&count.to_le_bytes());

    let mut out = Output {
        data: std::ptr::null_mut(),
        len: 0,
    };
    let answer = Answer(&mut out);
    match timed!(Engine, run_engine(&encoded, answer.0)) {
        Ok(VEXIL_OK) => {}
        Ok(status) => return Err(fault("the engine failed with status ", &status)),
        Err(problem) => return Err(problem),
    }
    counted!(AnswerBytes, answer.bytes().len());
    let output = decode(answer.bytes(), &encoded);
    timed!(EngineFree, drop(answer));
    // Only groups hold a handle that dropping gives back to the compiler.
    #[cfg(feature = "profile")]
    let groups = encoded
        .trees
        .iter()
        .filter(|t| matches!(t, TokenTree::Group(_)));
    timed!(InDrop, groups.count(), drop(encoded));
    output
}

/// Calls the engine, on a thread with a stack to match when the input nests
/// deeply: its parser recurses once per level.
fn run_engine(encoded: &Encoded, out: &mut Output) -> Result<i32, String> {
    let call = EngineCall {
        input: encoded.bytes.as_ptr(),
        len: encoded.bytes.len(),
        out,
    };
    if encoded.nesting <= INLINE_NESTING {
        return Ok(call.run());
    }
    let stack = STACK_BASE + STACK_PER_LEVEL * encoded.nesting.min(MAX_NESTING);
    // Not a scoped thread, whose machinery costs every build more code: the
    // thread is joined here, before the input or the output is used again.
    let engine = std::thread::Builder::new()
        .stack_size(stack)
        .spawn(move || call.run());
    match engine {
        Ok(engine) => match engine.join() {
            Ok(status) => Ok(status),
            Err(_) => Err("the engine's thread failed".to_string()),
        },
        Err(e) => Err(fault("no thread for the engine: ", &e)),
    }
}

/// One call of the engine, which may run on a thread of its own.
struct EngineCall {
    input: *const u8,
    len: usize,
    out: *mut Output,
}

// SAFETY: the engine's thread is the only one to touch the input and the
// output until `run_engine` has joined it.
unsafe impl Send for EngineCall {}

impl EngineCall {
    // A method, so that a closure takes the whole call, not its fields.
    fn run(self) -> i32 {
        // SAFETY: the input buffer outlives the call, and `out` is a valid
        // place for the engine's answer.
        unsafe { vexil_derive(self.input, self.len, self.out) }
    }
}

/// The engine's answer, freed when dropped: also when decoding panics.
struct Answer<'a>(&'a mut Output);

impl Answer<'_> {
    fn bytes(&self) -> &[u8] {
        if self.0.data.is_null() {
            return &[];
        }
        // SAFETY: the engine hands over `len` initialised bytes, which stay
        // valid until `vexil_free`.
        unsafe { std::slice::from_raw_parts(self.0.data, self.0.len) }
    }
}

impl Drop for Answer<'_> {
    fn drop(&mut self) {
        // SAFETY: the output came from `vexil_derive` (or is still empty)
        // and is freed once, here; freeing empties it.
        unsafe { vexil_free(self.0) };
    }
}

fn encode(stream: TokenStream, e: &mut Encoded) {
    // Groups are entered through a stack of their streams, not recursion:
    // a deeply nested item must not exhaust the compiler's stack.
    let mut open = Vec::new();
    open.push(timed!(InIntoIter, stream.into_iter()));
    let mut openers = 0;
    // Where an identifier or literal displays itself: one string for all,
    // written through `String`'s own `fmt::Write`, which std has compiled.
    let mut text = String::new();
    while let Some(trees) = open.last_mut() {
        let Some(tree) = timed!(InNext, trees.next()) else {
            open.pop();
            if !open.is_empty() {
                e.bytes.push(TAG_CLOSE);
            }
            continue;
        };
        match &tree {
            TokenTree::Ident(ident) => {
                counted!(InIdent, 1);
                e.spans.push(timed!(InSpan, ident.span()));
                timed!(InIdentText, show(&mut text, ident));
                // A raw identifier is flagged, and its name has no `r#`.
                let name = text.as_bytes();
                let raw = name.len() >= 2 && name[0] == b'r' && name[1] == b'#';
                e.bytes.push(TAG_IDENT);
                e.bytes.push(raw as u8);
                push_text(&mut e.bytes, if raw { &name[2..] } else { name });
            }
            TokenTree::Punct(punct) => {
                counted!(InPunct, 1);
                e.spans.push(timed!(InSpan, punct.span()));
                // Punctuation is ASCII, one byte.
                let ch = timed!(InPunct, punct.as_char()) as u8;
                // `<`, `&`, `*` and `->` may each open a type in a type.
                openers += matches!(ch, b'<' | b'&' | b'*' | b'-') as usize;
                let joint = (timed!(InPunct, punct.spacing()) == Spacing::Joint) as u8;
                e.bytes.push(TAG_PUNCT);
                e.bytes.push(ch);
                e.bytes.push(joint);
            }
            TokenTree::Literal(literal) => {
                counted!(InLiteral, 1);
                e.spans.push(timed!(InSpan, literal.span()));
                e.bytes.push(TAG_LITERAL);
                timed!(InLiteralText, show(&mut text, literal));
                push_text(&mut e.bytes, text.as_bytes());
            }
            TokenTree::Group(group) => {
                counted!(InGroup, 1);
                e.spans.push(timed!(InSpan, group.span()));
                e.spans.push(timed!(InSpan, group.span_open()));
                e.spans.push(timed!(InSpan, group.span_close()));
                e.bytes.push(TAG_OPEN);
                e.bytes.push(match timed!(InPunct, group.delimiter()) {
                    Delimiter::Parenthesis => 0,
                    Delimiter::Brace => 1,
                    Delimiter::Bracket => 2,
                    Delimiter::None => 3,
                });
                let stream = timed!(InGroupStream, group.stream());
                open.push(timed!(InIntoIter, stream.into_iter()));
                e.nesting = e.nesting.max(open.len() - 1);
            }
        }
        // Kept, not cloned: a group's clone and its drop are each a call
        // into the compiler.
        e.trees.push(tree);
    }
    e.nesting += openers;
}

/// Makes `text` what `shown` displays.
fn show(text: &mut String, shown: &dyn std::fmt::Display) {
    text.clear();
    let _ = std::fmt::write(text, format_args!("{shown}"));
}

/// Writes `text` after its length.
fn push_text(bytes: &mut Vec<u8>, text: &[u8]) {
    let len = (text.len() as u32).to_le_bytes();
    // Byte by byte: unoptimised, an array extend costs more than these.
    bytes.push(len[0]);
    bytes.push(len[1]);
    bytes.push(len[2]);
    bytes.push(len[3]);
    bytes.extend_from_slice(text);
}

const ENDS_EARLY: &str = "the engine's answer ends early";

/// A span as the answer writes it: u8 op, u32 a, u32 b.
type SpanBytes = [u8; 9];

/// What decoding keeps besides the answer's bytes: the input's spans, and
/// the last span made by `resolved_at` (runs of tokens share one, and each
/// making is a call into the compiler).
struct Spans<'a> {
    input: &'a [Span],
    resolved: Option<(usize, usize, Span)>,
}

impl Spans<'_> {
    /// The span `b` stands for; `None` if it names no span or no known
    /// operation.
    fn read(&mut self, b: SpanBytes) -> Option<Span> {
        let [op, a0, a1, a2, a3, b0, b1, b2, b3] = b;
        let first = u32::from_le_bytes([a0, a1, a2, a3]) as usize;
        let second = u32::from_le_bytes([b0, b1, b2, b3]) as usize;
        if first >= self.input.len() || second >= self.input.len() {
            return None;
        }
        match op {
            0 => Some(self.input[first]),
            1 => {
                if let Some((last_first, last_second, span)) = self.resolved {
                    if last_first == first && last_second == second {
                        return Some(span);
                    }
                }
                let span = timed!(
                    ResolvedAt,
                    self.input[first].resolved_at(self.input[second])
                );
                self.resolved = Some((first, second, span));
                Some(span)
            }
            // Joining is never offered on stable, so the engine never asks.
            _ => None,
        }
    }
}

/// The span that `$b` stands for, or the error that tells why there is none.
macro_rules! span {
    ($spans:expr, $b:expr) => {
        match $spans.read($b) {
            Some(span) => span,
            None => return Err(bad_span($b, $spans.input.len())),
        }
    };
}

/// The text of `$len` bytes at `$at` of `$bytes`, and `$at` moved past it.
macro_rules! text {
    ($bytes:expr, $at:expr, $len:expr) => {{
        let len = $len as usize;
        if $bytes.len() - $at < len {
            return Err(ENDS_EARLY.to_string());
        }
        let text = match std::str::from_utf8(&$bytes[$at..$at + len]) {
            Ok(text) => text,
            Err(_) => return Err("the engine's answer holds invalid UTF-8".to_string()),
        };
        $at += len;
        text
    }};
}

/// An open group while its trees are decoded: its delimiter, span and where
/// its trees and streams start among the pending ones.
struct Frame {
    delimiter: Delimiter,
    span: Span,
    level: Level,
}

// Each token's fixed-size fields are taken by one slice pattern, which
// checks the length once, rather than by indexing, which checks each byte.
fn decode(bytes: &[u8], input: &Encoded) -> Result<TokenStream, String> {
    let mut spans = Spans {
        input: &input.spans,
        resolved: None,
    };
    let mut stack: Vec<Frame> = Vec::new();
    let mut top = Level {
        streams: 0,
        trees: 0,
    };
    let mut pending = Pending {
        streams: Vec::new(),
        trees: Vec::new(),
    };
    let mut at = 0;
    while at < bytes.len() {
        let tag = bytes[at];
        let rest = &bytes[at + 1..];
        let tree = match tag {
            TAG_IDENT => {
                // u8 raw, span, u32 length, text.
                let [raw, o, a0, a1, a2, a3, b0, b1, b2, b3, l0, l1, l2, l3, ..] = *rest else {
                    return Err(ENDS_EARLY.to_string());
                };
                let span = span!(spans, [o, a0, a1, a2, a3, b0, b1, b2, b3]);
                at += 15;
                let name = text!(bytes, at, u32::from_le_bytes([l0, l1, l2, l3]));
                let raw = raw != 0;
                if !is_valid_ident(name, raw) {
                    return Err(fault_quoted("invalid identifier ", &name));
                }
                counted!(TagIdent, 1);
                TokenTree::Ident(timed!(
                    IdentNew,
                    if raw {
                        Ident::new_raw(name, span)
                    } else {
                        Ident::new(name, span)
                    }
                ))
            }
            TAG_PUNCT => {
                // u8 char, u8 joint, span.
                let [ch, joint, o, a0, a1, a2, a3, b0, b1, b2, b3, ..] = *rest else {
                    return Err(ENDS_EARLY.to_string());
                };
                let spacing = if joint != 0 {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let span = span!(spans, [o, a0, a1, a2, a3, b0, b1, b2, b3]);
                at += 12;
                if !PUNCT[ch as usize] {
                    return Err(fault_quoted("invalid punctuation ", &(ch as char)));
                }
                counted!(TagPunct, 1);
                let mut punct = timed!(PunctNew, Punct::new(ch as char, spacing));
                timed!(SetSpan, punct.set_span(span));
                TokenTree::Punct(punct)
            }
            TAG_LITERAL => {
                // Span, u32 length, text.
                let [o, a0, a1, a2, a3, b0, b1, b2, b3, l0, l1, l2, l3, ..] = *rest else {
                    return Err(ENDS_EARLY.to_string());
                };
                let span = span!(spans, [o, a0, a1, a2, a3, b0, b1, b2, b3]);
                at += 14;
                let text = text!(bytes, at, u32::from_le_bytes([l0, l1, l2, l3]));
                counted!(TagLiteral, 1);
                // Made here where the text allows: parsing it is a call into
                // the compiler, which registers a source file for it.
                let mut literal = match plain(text) {
                    Some(Plain::Str(body)) => timed!(LiteralMake, Literal::string(body)),
                    Some(Plain::Int(n)) => timed!(LiteralMake, Literal::u32_unsuffixed(n)),
                    None => {
                        if !is_valid_literal(text) {
                            return Err(fault_quoted("invalid literal ", &text));
                        }
                        match timed!(LiteralParse, Literal::from_str(text)) {
                            Ok(literal) => literal,
                            Err(_) => return Err(fault_quoted("invalid literal ", &text)),
                        }
                    }
                };
                timed!(SetSpan, literal.set_span(span));
                TokenTree::Literal(literal)
            }
            TAG_OPEN => {
                // u8 delimiter, span.
                let [d, o, a0, a1, a2, a3, b0, b1, b2, b3, ..] = *rest else {
                    return Err(ENDS_EARLY.to_string());
                };
                let delimiter = match d {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    d => return Err(fault("unknown delimiter ", &d)),
                };
                counted!(TagOpen, 1);
                let span = span!(spans, [o, a0, a1, a2, a3, b0, b1, b2, b3]);
                at += 11;
                let level = pending.level();
                stack.push(Frame {
                    delimiter,
                    span,
                    level: std::mem::replace(&mut top, level),
                });
                continue;
            }
            TAG_CLOSE => {
                at += 1;
                let Some(frame) = stack.pop() else {
                    return Err("unbalanced group".to_string());
                };
                let stream = pending.finish(&std::mem::replace(&mut top, frame.level));
                let mut group = timed!(GroupNew, Group::new(frame.delimiter, stream));
                timed!(SetSpan, group.set_span(frame.span));
                TokenTree::Group(group)
            }
            TAG_REEMIT => {
                // u32 index of an input tree.
                let [k0, k1, k2, k3, ..] = *rest else {
                    return Err(ENDS_EARLY.to_string());
                };
                counted!(TagReemit, 1);
                let k = u32::from_le_bytes([k0, k1, k2, k3]) as usize;
                at += 5;
                if k >= input.trees.len() {
                    return Err(fault("no input tree ", &k));
                }
                timed!(Reemit, input.trees[k].clone())
            }
            TAG_SOURCE => {
                // u32 length, text. One parse for a run of call-site tokens
                // costs the compiler far less than making each token on its
                // own.
                let [l0, l1, l2, l3, ..] = *rest else {
                    return Err(ENDS_EARLY.to_string());
                };
                at += 5;
                let text = text!(bytes, at, u32::from_le_bytes([l0, l1, l2, l3]));
                counted!(TagSource, 1);
                counted!(SourceBytes, text.len());
                let Ok(run) = timed!(SourceParse, TokenStream::from_str(text)) else {
                    return Err(fault_quoted("invalid source text ", &text));
                };
                pending.push_stream(&top, run);
                continue;
            }
            tag => return Err(fault("unknown tag ", &tag)),
        };
        pending.trees.push(tree);
    }
    if !stack.is_empty() {
        return Err("unbalanced group".to_string());
    }
    Ok(pending.finish(&top))
}

/// Why the span `b` is none: an index out of range, or an unknown
/// operation.
fn bad_span(b: SpanBytes, spans: usize) -> String {
    let [op, a0, a1, a2, a3, b0, b1, b2, b3] = b;
    let first = u32::from_le_bytes([a0, a1, a2, a3]) as usize;
    let second = u32::from_le_bytes([b0, b1, b2, b3]) as usize;
    if first >= spans || second >= spans {
        format!("no span {first} or {second}")
    } else {
        fault("unknown span operation ", &op)
    }
}

// The messages of the bridge's faults, through `dyn` so that each is one
// function, not one for each type of detail.

fn fault(what: &str, detail: &dyn std::fmt::Display) -> String {
    format!("{what}{detail}")
}

fn fault_quoted(what: &str, detail: &dyn std::fmt::Debug) -> String {
    format!("{what}{detail:?}")
}

/// The characters that a `Punct` may be, by byte.
static PUNCT: [bool; 256] = {
    let mut table = [false; 256];
    let chars = b"=<>!~+-*/%^&|@.,;:#$?'";
    let mut i = 0;
    while i < chars.len() {
        table[chars[i] as usize] = true;
        i += 1;
    }
    table
};

/// The trees of the open groups as they are decoded, the innermost's last,
/// in two vectors for all groups rather than two for each. Streams parsed
/// from source text are kept whole: splitting them into trees and joining
/// them again would make the compiler convert every token twice. A closed
/// group's are split off, not drained: `Drain`'s code for two types costs
/// every build more than a vector's `IntoIter` and a copy at run time.
struct Pending {
    streams: Vec<TokenStream>,
    trees: Vec<TokenTree>,
}

/// Where one open group's own trees and streams start in `Pending`.
struct Level {
    streams: usize,
    trees: usize,
}

impl Pending {
    /// The level of a group opened now.
    fn level(&self) -> Level {
        Level {
            streams: self.streams.len(),
            trees: self.trees.len(),
        }
    }

    fn push_stream(&mut self, level: &Level, stream: TokenStream) {
        self.flush(level);
        self.streams.push(stream);
    }

    fn flush(&mut self, level: &Level) {
        if self.trees.len() > level.trees {
            let trees = self.trees.split_off(level.trees);
            self.streams
                .push(timed!(CollectTrees, TokenStream::from_iter(trees)));
        }
    }

    /// The stream of the innermost group, which is closed.
    fn finish(&mut self, level: &Level) -> TokenStream {
        if self.streams.len() == level.streams {
            let trees = self.trees.split_off(level.trees);
            return timed!(CollectTrees, TokenStream::from_iter(trees));
        }
        self.flush(level);
        let streams = self.streams.split_off(level.streams);
        timed!(CollectStreams, TokenStream::from_iter(streams))
    }
}

/// `Ident::new` panics on text that is not an identifier; say so instead.
fn is_valid_ident(name: &str, raw: bool) -> bool {
    let bytes = name.as_bytes();
    if bytes.is_empty() || bytes[0].is_ascii_digit() {
        return false;
    }
    // An index, not a slice iterator, whose `next` is a call when
    // unoptimised.
    let mut ascii = true;
    let mut i = 0;
    while i < bytes.len() {
        ascii &= ASCII_IDENT_CONTINUE[bytes[i] as usize];
        i += 1;
    }
    // Beyond ASCII the compiler's rule (Unicode XID) decides, which std
    // cannot tell: `a·b` is an identifier though `·` is not alphanumeric.
    // Such names come from the input; `Ident::new` still checks them.
    if !ascii {
        for c in name.chars() {
            if c.is_ascii() && !ASCII_IDENT_CONTINUE[c as usize]
                || c.is_whitespace()
                || c.is_control()
            {
                return false;
            }
        }
    }
    !(raw && matches!(name, "_" | "self" | "super" | "crate" | "Self"))
}

/// Bytes an ASCII identifier may hold; a table, as calls cost much when
/// unoptimised. A static: unoptimised code copies a constant array onto the
/// stack at every use.
static ASCII_IDENT_CONTINUE: [bool; 256] = {
    let mut table = [false; 256];
    let mut b = 0;
    while b < 128 {
        table[b] = (b as u8).is_ascii_alphanumeric() || b == b'_' as usize;
        b += 1;
    }
    table
};

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn the_answer_is_freed_when_decoding_panics() {
        // No trees: the engine answers with a parse error.
        let input = [0u8; 8];
        let mut out = Output {
            data: std::ptr::null_mut(),
            len: 0,
        };
        let unwound = std::panic::catch_unwind(std::panic::AssertUnwindSafe(|| {
            let answer = Answer(&mut out);
            // SAFETY: as in `expand`.
            let status = unsafe { vexil_derive(input.as_ptr(), input.len(), answer.0) };
            assert_eq!(status, VEXIL_OK);
            assert!(!answer.bytes().is_empty());
            panic!("decoding failed");
        }));
        assert!(unwound.is_err());
        assert!(out.data.is_null() && out.len == 0);
    }
}
