//! The byte format of `engine/abi.h`, both ways.

use std::fmt::Write as _;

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
        // No flags: joining spans is not available on stable. The tree
        // count follows once it is known.
        bytes: [0u8; 8].to_vec(),
        spans: vec![Span::call_site()],
        trees: Vec::new(),
        nesting: 0,
    };
    encode(input, &mut encoded);
    let count = encoded.trees.len() as u32;
    encoded.bytes[4..8].copy_from_slice(&count.to_le_bytes());

    let mut out = Output {
        data: std::ptr::null_mut(),
        len: 0,
    };
    let answer = Answer(&mut out);
    let status = timed!(Engine, run_engine(&encoded, answer.0))?;
    if status != VEXIL_OK {
        return Err(format!("the engine failed with status {status}"));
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
    let input = &encoded.bytes[..];
    if encoded.nesting <= INLINE_NESTING {
        // SAFETY: the buffer outlives the call, and `out` is a valid place
        // for the engine's answer.
        return Ok(unsafe { vexil_derive(input.as_ptr(), input.len(), out) });
    }
    let stack = STACK_BASE + STACK_PER_LEVEL * encoded.nesting.min(MAX_NESTING);
    let place = OutputPlace(out);
    std::thread::scope(|scope| {
        let engine = std::thread::Builder::new()
            .stack_size(stack)
            .spawn_scoped(scope, move || {
                // SAFETY: as above; the thread ends before both are used again.
                unsafe { vexil_derive(input.as_ptr(), input.len(), place.get()) }
            })
            .map_err(|e| format!("no thread for the engine: {e}"))?;
        engine
            .join()
            .map_err(|_| "the engine's thread failed".to_string())
    })
}

/// Where the engine's thread writes the answer.
struct OutputPlace<'a>(&'a mut Output);

// SAFETY: only the engine's thread touches the output until it is joined.
unsafe impl Send for OutputPlace<'_> {}

impl OutputPlace<'_> {
    // A method, so that a closure takes the whole place, not its field.
    fn get(self) -> *mut Output {
        self.0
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
    let mut open = vec![timed!(InIntoIter, stream.into_iter())];
    let mut openers = 0;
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
                e.bytes.push(TAG_IDENT);
                e.bytes.push(0);
                let raw_at = e.bytes.len() - 1;
                let text_at = timed!(InIdentText, push_shown(&mut e.bytes, ident));
                if e.bytes[text_at..].starts_with(b"r#") {
                    e.bytes[raw_at] = 1;
                    e.bytes.drain(text_at..text_at + 2);
                    let len = (e.bytes.len() - text_at) as u32;
                    e.bytes[text_at - 4..text_at].copy_from_slice(&len.to_le_bytes());
                }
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
                timed!(InLiteralText, push_shown(&mut e.bytes, literal));
            }
            TokenTree::Group(group) => {
                counted!(InGroup, 1);
                e.spans.push(timed!(InSpan, group.span()));
                e.spans.push(timed!(InSpan, group.span_open()));
                e.spans.push(timed!(InSpan, group.span_close()));
                e.bytes.push(TAG_OPEN);
                e.bytes
                    .push(delimiter_code(timed!(InPunct, group.delimiter())));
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

/// Writes what `shown` displays after its length, straight into the buffer:
/// `to_string` would make a string of it first. Returns where it starts.
fn push_shown(bytes: &mut Vec<u8>, shown: &dyn std::fmt::Display) -> usize {
    let len_at = bytes.len();
    // Byte by byte and through `fmt::Write`: unoptimised, array extends and
    // `io::Write`'s adapters cost more than the copying.
    bytes.push(0);
    bytes.push(0);
    bytes.push(0);
    bytes.push(0);
    let _ = write!(Sink(bytes), "{shown}");
    let len = (bytes.len() - len_at - 4) as u32;
    bytes[len_at..len_at + 4].copy_from_slice(&len.to_le_bytes());
    len_at + 4
}

struct Sink<'a>(&'a mut Vec<u8>);

impl std::fmt::Write for Sink<'_> {
    fn write_str(&mut self, s: &str) -> std::fmt::Result {
        self.0.extend_from_slice(s.as_bytes());
        Ok(())
    }
}

fn delimiter_code(d: Delimiter) -> u8 {
    match d {
        Delimiter::Parenthesis => 0,
        Delimiter::Brace => 1,
        Delimiter::Bracket => 2,
        Delimiter::None => 3,
    }
}

struct Reader<'a> {
    bytes: &'a [u8],
    at: usize,
    // The last span made by `resolved_at`: runs of tokens share one, and
    // each making is a call into the compiler.
    resolved: Option<(usize, usize, Span)>,
}

const ENDS_EARLY: &str = "the engine's answer ends early";

/// The little-endian u32 at `at` of `b`, which the caller has checked is
/// there. A macro: unoptimised, a function call costs as much as the read.
macro_rules! le_u32 {
    ($b:expr, $at:expr) => {{
        let (b, at): (&[u8], usize) = ($b, $at);
        b[at] as u32 | (b[at + 1] as u32) << 8 | (b[at + 2] as u32) << 16 | (b[at + 3] as u32) << 24
    }};
}

/// Returns the error unless `n` more bytes are there after `r.at`.
macro_rules! need {
    ($r:expr, $n:expr) => {
        if $r.bytes.len() - $r.at < $n {
            return Err(ENDS_EARLY.to_string());
        }
    };
}

// Plain code, no closures or `from_le_bytes`, and as few calls and `?` as
// can be: the bridge runs unoptimised in most builds, and these run for
// every token of the answer.
impl<'a> Reader<'a> {
    fn u8(&mut self) -> Result<u8, String> {
        need!(self, 1);
        self.at += 1;
        Ok(self.bytes[self.at - 1])
    }

    fn u32(&mut self) -> Result<u32, String> {
        need!(self, 4);
        let v = le_u32!(self.bytes, self.at);
        self.at += 4;
        Ok(v)
    }

    fn text(&mut self) -> Result<&'a str, String> {
        need!(self, 4);
        let len = le_u32!(self.bytes, self.at) as usize;
        self.at += 4;
        need!(self, len);
        let b = &self.bytes[self.at..self.at + len];
        self.at += len;
        std::str::from_utf8(b).map_err(|_| "the engine's answer holds invalid UTF-8".to_string())
    }

    /// A span: u8 op, u32 a, u32 b.
    fn span(&mut self, spans: &[Span]) -> Result<Span, String> {
        need!(self, 9);
        let op = self.bytes[self.at];
        let a = le_u32!(self.bytes, self.at + 1) as usize;
        let b = le_u32!(self.bytes, self.at + 5) as usize;
        self.at += 9;
        if a >= spans.len() || b >= spans.len() {
            return Err(format!("no span {a} or {b}"));
        }
        match op {
            0 => Ok(spans[a]),
            1 => {
                if let Some((last_a, last_b, span)) = self.resolved {
                    if last_a == a && last_b == b {
                        return Ok(span);
                    }
                }
                let span = timed!(ResolvedAt, spans[a].resolved_at(spans[b]));
                self.resolved = Some((a, b, span));
                Ok(span)
            }
            // Joining is never offered on stable, so the engine never asks.
            _ => Err(format!("unknown span operation {op}")),
        }
    }
}

fn decode(bytes: &[u8], input: &Encoded) -> Result<TokenStream, String> {
    let mut r = Reader {
        bytes,
        at: 0,
        resolved: None,
    };
    // Each open group: its delimiter, span and where its trees and streams
    // start among the pending ones.
    let mut stack: Vec<(Delimiter, Span, Level)> = Vec::new();
    let mut top = Level::default();
    let mut pending = Pending::default();
    while r.at < bytes.len() {
        let tag = bytes[r.at];
        r.at += 1;
        let tree = match tag {
            TAG_IDENT => {
                let raw = r.u8()? != 0;
                let span = r.span(&input.spans)?;
                let name = r.text()?;
                if !is_valid_ident(name, raw) {
                    return Err(format!("invalid identifier {name:?}"));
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
                need!(r, 2);
                let ch = bytes[r.at] as char;
                let spacing = if bytes[r.at + 1] != 0 {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                r.at += 2;
                let span = r.span(&input.spans)?;
                if !matches!(
                    ch,
                    '=' | '<'
                        | '>'
                        | '!'
                        | '~'
                        | '+'
                        | '-'
                        | '*'
                        | '/'
                        | '%'
                        | '^'
                        | '&'
                        | '|'
                        | '@'
                        | '.'
                        | ','
                        | ';'
                        | ':'
                        | '#'
                        | '$'
                        | '?'
                        | '\''
                ) {
                    return Err(format!("invalid punctuation {ch:?}"));
                }
                counted!(TagPunct, 1);
                let mut punct = timed!(PunctNew, Punct::new(ch, spacing));
                timed!(SetSpan, punct.set_span(span));
                TokenTree::Punct(punct)
            }
            TAG_LITERAL => {
                let span = r.span(&input.spans)?;
                let text = r.text()?;
                counted!(TagLiteral, 1);
                // Made here where the text allows: parsing it is a call into
                // the compiler, which registers a source file for it.
                let mut literal = match plain(text) {
                    Some(Plain::Str(body)) => timed!(LiteralMake, Literal::string(body)),
                    Some(Plain::Int(n)) => timed!(LiteralMake, Literal::u32_unsuffixed(n)),
                    None => {
                        if !is_valid_literal(text) {
                            return Err(format!("invalid literal {text:?}"));
                        }
                        timed!(LiteralParse, text.parse::<Literal>())
                            .map_err(|_| format!("invalid literal {text:?}"))?
                    }
                };
                timed!(SetSpan, literal.set_span(span));
                TokenTree::Literal(literal)
            }
            TAG_OPEN => {
                let delimiter = match r.u8()? {
                    0 => Delimiter::Parenthesis,
                    1 => Delimiter::Brace,
                    2 => Delimiter::Bracket,
                    3 => Delimiter::None,
                    d => return Err(format!("unknown delimiter {d}")),
                };
                counted!(TagOpen, 1);
                let span = r.span(&input.spans)?;
                stack.push((delimiter, span, top));
                top = pending.level();
                continue;
            }
            TAG_CLOSE => {
                let (delimiter, span, outer) = stack.pop().ok_or("unbalanced group")?;
                let stream = pending.finish(top);
                top = outer;
                let mut group = timed!(GroupNew, Group::new(delimiter, stream));
                timed!(SetSpan, group.set_span(span));
                TokenTree::Group(group)
            }
            TAG_REEMIT => {
                counted!(TagReemit, 1);
                let k = r.u32()? as usize;
                let tree = input
                    .trees
                    .get(k)
                    .ok_or_else(|| format!("no input tree {k}"))?;
                timed!(Reemit, tree.clone())
            }
            TAG_SOURCE => {
                // One parse for a run of call-site tokens costs the compiler
                // far less than making each token on its own.
                let text = r.text()?;
                counted!(TagSource, 1);
                counted!(SourceBytes, text.len());
                let run: TokenStream = timed!(SourceParse, text.parse())
                    .map_err(|_| format!("invalid source text {text:?}"))?;
                pending.push_stream(top, run);
                continue;
            }
            tag => return Err(format!("unknown tag {tag}")),
        };
        pending.trees.push(tree);
    }
    if !stack.is_empty() {
        return Err("unbalanced group".to_string());
    }
    Ok(pending.finish(top))
}

/// The trees of the open groups as they are decoded, the innermost's last,
/// in two vectors for all groups rather than two for each. Streams parsed
/// from source text are kept whole: splitting them into trees and joining
/// them again would make the compiler convert every token twice.
#[derive(Default)]
struct Pending {
    streams: Vec<TokenStream>,
    trees: Vec<TokenTree>,
}

/// Where one open group's own trees and streams start in `Pending`.
#[derive(Clone, Copy, Default)]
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

    fn push_stream(&mut self, level: Level, stream: TokenStream) {
        self.flush(level);
        self.streams.push(stream);
    }

    fn flush(&mut self, level: Level) {
        if self.trees.len() > level.trees {
            let trees = self.trees.drain(level.trees..);
            self.streams.push(timed!(CollectTrees, trees.collect()));
        }
    }

    /// The stream of the innermost group, which is closed.
    fn finish(&mut self, level: Level) -> TokenStream {
        if self.streams.len() == level.streams {
            let trees = self.trees.drain(level.trees..);
            return timed!(CollectTrees, trees.collect());
        }
        self.flush(level);
        let streams = self.streams.drain(level.streams..);
        timed!(CollectStreams, streams.collect())
    }
}

/// `Ident::new` panics on text that is not an identifier; say so instead.
fn is_valid_ident(name: &str, raw: bool) -> bool {
    let bytes = name.as_bytes();
    // An index, not a slice iterator, whose `next` is a call when
    // unoptimised.
    let ascii = !bytes.is_empty() && !bytes[0].is_ascii_digit() && {
        let mut ok = true;
        let mut i = 0;
        while i < bytes.len() {
            ok &= ASCII_IDENT_CONTINUE[bytes[i] as usize];
            i += 1;
        }
        ok
    };
    // Beyond ASCII the compiler's rule (Unicode XID) decides, which std
    // cannot tell: `a·b` is an identifier though `·` is not alphanumeric.
    // Such names come from the input; `Ident::new` still checks them.
    let well_formed = ascii
        || (!bytes.is_empty()
            && !bytes[0].is_ascii_digit()
            && name.chars().all(|c| {
                c == '_'
                    || c.is_ascii_alphanumeric()
                    || (!c.is_ascii() && !c.is_whitespace() && !c.is_control())
            }));
    well_formed && !(raw && matches!(name, "_" | "self" | "super" | "crate" | "Self"))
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
