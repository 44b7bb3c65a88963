//! The engine behind the derive, called as the bridge calls it: the same
//! C entry with the same wire input (`vexil-derive/engine/abi.h`), and the
//! tool-only lexer entry (`engine/tool/lex_abi.h`) for the file itself.

use std::ops::Range;

use crate::tree::{Delimiter, Tree};

#[path = "../../vexil-derive/src/abi.rs"]
mod abi;

use abi::{
    vexil_derive, vexil_free, Output, TAG_CLOSE, TAG_IDENT, TAG_LITERAL, TAG_OPEN, TAG_PUNCT,
    TAG_REEMIT, TAG_SOURCE, VEXIL_OK,
};

/// The tool-only lexer of `engine/tool/lex_abi.h`.
const VEXIL_LEX_ERROR: i32 = 3;

extern "C" {
    fn vexil_lex(source: *const u8, len: usize, out: *mut Output) -> i32;
}

/// Calls an entry and copies its answer out before freeing it.
fn call(
    entry: unsafe extern "C" fn(*const u8, usize, *mut Output) -> i32,
    input: &[u8],
) -> (i32, Vec<u8>) {
    let mut out = Output {
        data: std::ptr::null_mut(),
        len: 0,
    };
    // SAFETY: the buffer outlives the call, and `out` is a valid place for
    // the engine's answer.
    let status = unsafe { entry(input.as_ptr(), input.len(), &mut out) };
    let answer = if out.data.is_null() {
        Vec::new()
    } else {
        // SAFETY: the engine hands over `len` initialised bytes, valid
        // until `vexil_free`.
        unsafe { std::slice::from_raw_parts(out.data, out.len) }.to_vec()
    };
    // SAFETY: `out` came from the entry and is freed once.
    unsafe { vexil_free(&mut out) };
    (status, answer)
}

/// Where and why a source text does not lex.
#[derive(Debug)]
pub struct LexError {
    pub at: Range<usize>,
    pub message: String,
}

/// Lexes `source` into trees, their ranges counted from `base`.
pub fn lex(source: &str, base: usize) -> Result<Vec<Tree>, LexError> {
    let (status, answer) = call(vexil_lex, source.as_bytes());
    let fault = |message: String| LexError { at: 0..0, message };
    match status {
        VEXIL_OK => read_trees(&answer, &Answer::Lexed { base }).map_err(fault),
        VEXIL_LEX_ERROR => {
            let mut r = Reader::new(&answer);
            let at = r.range(base).map_err(fault)?;
            let message = r.text().map_err(fault)?.to_string();
            Err(LexError { at, message })
        }
        status => Err(fault(format!("the lexer failed with status {status}"))),
    }
}

/// An item encoded as the bridge encodes the compiler's tokens, with the
/// tables the engine's answer indexes: spans numbered from 1 in preorder (a
/// group taking three), 0 being `call_site`, and trees from 0 in preorder.
pub struct Encoded {
    bytes: Vec<u8>,
    spans: Vec<Range<usize>>,
    trees: Vec<Tree>,
}

pub fn encode(item: &[Tree], call_site: Range<usize>) -> Encoded {
    // No flags: the bridge never offers joined spans on stable. The tree
    // count follows once it is known.
    let mut e = Encoded {
        bytes: vec![0; 8],
        spans: vec![call_site],
        trees: Vec::new(),
    };
    encode_trees(item, &mut e);
    let count = e.trees.len() as u32;
    e.bytes[4..8].copy_from_slice(&count.to_le_bytes());
    e
}

fn encode_trees(trees: &[Tree], e: &mut Encoded) {
    for tree in trees {
        e.trees.push(tree.clone());
        match tree {
            Tree::Ident { name, raw, at } => {
                e.spans.push(at.clone());
                e.bytes.extend([TAG_IDENT, u8::from(*raw)]);
                push_text(&mut e.bytes, name);
            }
            Tree::Punct { ch, joint, at } => {
                e.spans.push(at.clone());
                e.bytes.extend([TAG_PUNCT, *ch as u8, u8::from(*joint)]);
            }
            Tree::Literal { text, at } => {
                e.spans.push(at.clone());
                e.bytes.push(TAG_LITERAL);
                push_text(&mut e.bytes, text);
            }
            Tree::Group {
                delimiter,
                open,
                close,
                trees,
            } => {
                e.spans.extend([tree.range(), open.clone(), close.clone()]);
                e.bytes.extend([TAG_OPEN, delimiter.code()]);
                encode_trees(trees, e);
                e.bytes.push(TAG_CLOSE);
            }
        }
    }
}

fn push_text(bytes: &mut Vec<u8>, text: &str) {
    bytes.extend((text.len() as u32).to_le_bytes());
    bytes.extend(text.as_bytes());
}

/// Runs the derive on an encoded item; the answer's tokens stand where the
/// spans they carry point.
pub fn derive(input: &Encoded) -> Result<Vec<Tree>, String> {
    let (status, answer) = call(vexil_derive, &input.bytes);
    if status != VEXIL_OK {
        return Err(format!("the engine failed with status {status}"));
    }
    read_trees(&answer, &Answer::Derived { input })
}

/// Whose answer is read: the lexer's, whose tokens carry byte ranges
/// (counted from `base`), or the derive's, whose tokens carry spans of its
/// input and may copy input trees or come as source text.
enum Answer<'e> {
    Lexed { base: usize },
    Derived { input: &'e Encoded },
}

impl Answer<'_> {
    fn locate(&self, r: &mut Reader) -> Result<Range<usize>, String> {
        match self {
            Answer::Lexed { base } => r.range(*base),
            Answer::Derived { input } => r.span(&input.spans),
        }
    }
}

fn read_trees(bytes: &[u8], answer: &Answer) -> Result<Vec<Tree>, String> {
    let mut r = Reader::new(bytes);
    let mut stack: Vec<(Delimiter, Range<usize>, Vec<Tree>)> = Vec::new();
    let mut top = Vec::new();
    while !r.done() {
        let tree = match (r.u8()?, answer) {
            (TAG_IDENT, _) => {
                let raw = r.u8()? != 0;
                let at = answer.locate(&mut r)?;
                let name = r.text()?.to_string();
                Tree::Ident { name, raw, at }
            }
            (TAG_PUNCT, _) => {
                let ch = char::from(r.u8()?);
                let joint = r.u8()? != 0;
                let at = answer.locate(&mut r)?;
                Tree::Punct { ch, joint, at }
            }
            (TAG_LITERAL, _) => {
                let at = answer.locate(&mut r)?;
                let text = r.text()?.to_string();
                Tree::Literal { text, at }
            }
            (TAG_OPEN, _) => {
                let delimiter = Delimiter::from_code(r.u8()?).ok_or("unknown delimiter")?;
                let open = answer.locate(&mut r)?;
                stack.push((delimiter, open, std::mem::take(&mut top)));
                continue;
            }
            (TAG_CLOSE, _) => {
                let (delimiter, open, outer) = stack.pop().ok_or("unbalanced group")?;
                // A group the derive builds has one span for both delimiters.
                let close = match answer {
                    Answer::Lexed { base } => r.range(*base)?,
                    Answer::Derived { .. } => open.clone(),
                };
                let trees = std::mem::replace(&mut top, outer);
                Tree::Group {
                    delimiter,
                    open,
                    close,
                    trees,
                }
            }
            (TAG_REEMIT, Answer::Derived { input }) => {
                let k = r.u32()? as usize;
                input
                    .trees
                    .get(k)
                    .cloned()
                    .ok_or_else(|| format!("no input tree {k}"))?
            }
            (TAG_SOURCE, Answer::Derived { input }) => {
                let text = r.text()?;
                let mut run = lex(text, 0)
                    .map_err(|e| format!("invalid source text {text:?}: {}", e.message))?;
                for t in &mut run {
                    t.place_at(&input.spans[0]);
                }
                top.extend(run);
                continue;
            }
            (tag, _) => return Err(format!("unknown tag {tag}")),
        };
        top.push(tree);
    }
    if !stack.is_empty() {
        return Err("unbalanced group".to_string());
    }
    Ok(top)
}

struct Reader<'a> {
    bytes: &'a [u8],
    at: usize,
}

impl<'a> Reader<'a> {
    fn new(bytes: &'a [u8]) -> Self {
        Reader { bytes, at: 0 }
    }

    fn done(&self) -> bool {
        self.at >= self.bytes.len()
    }

    fn take(&mut self, n: usize) -> Result<&'a [u8], String> {
        let end = self.at.checked_add(n).ok_or("bad length")?;
        let b = self
            .bytes
            .get(self.at..end)
            .ok_or("the engine's answer ends early")?;
        self.at = end;
        Ok(b)
    }

    fn u8(&mut self) -> Result<u8, String> {
        Ok(self.take(1)?[0])
    }

    fn u32(&mut self) -> Result<u32, String> {
        let b = self.take(4)?;
        Ok(u32::from_le_bytes([b[0], b[1], b[2], b[3]]))
    }

    fn text(&mut self) -> Result<&'a str, String> {
        let len = self.u32()? as usize;
        std::str::from_utf8(self.take(len)?).map_err(|_| "invalid UTF-8 in the answer".to_string())
    }

    fn range(&mut self, base: usize) -> Result<Range<usize>, String> {
        let begin = self.u32()? as usize;
        let end = self.u32()? as usize;
        Ok(base + begin..base + end)
    }

    /// A span of the answer, as where it points: a span resolved at
    /// another stands at its own location, and a joined one covers both.
    fn span(&mut self, spans: &[Range<usize>]) -> Result<Range<usize>, String> {
        let op = self.u8()?;
        let a = self.u32()? as usize;
        let b = self.u32()? as usize;
        let (Some(first), Some(second)) = (spans.get(a), spans.get(b)) else {
            return Err(format!("no span {a} or {b}"));
        };
        match op {
            0 | 1 => Ok(first.clone()),
            2 => Ok(first.start..second.end.max(first.end)),
            _ => Err(format!("unknown span operation {op}")),
        }
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn a_malformed_answer_is_an_error() {
        let input = encode(&lex("a", 0).unwrap(), 0..0);
        let span = |a: u32| [[0u8].as_slice(), &a.to_le_bytes(), &0u32.to_le_bytes()].concat();
        let cases: Vec<(Vec<u8>, &str)> = vec![
            (vec![TAG_CLOSE], "unbalanced group"),
            ([vec![TAG_OPEN, 1], span(0)].concat(), "unbalanced group"),
            (vec![TAG_OPEN, 9], "unknown delimiter"),
            (vec![TAG_IDENT, 0], "ends early"),
            ([vec![TAG_PUNCT, b'+', 0], span(7)].concat(), "no span 7"),
            (
                [vec![TAG_REEMIT], 5u32.to_le_bytes().to_vec()].concat(),
                "no input tree 5",
            ),
            (vec![99], "unknown tag 99"),
        ];
        for (bytes, message) in cases {
            let result = read_trees(&bytes, &Answer::Derived { input: &input });
            let error = result.expect_err(message);
            assert!(error.contains(message), "{bytes:?}: {error}");
        }
    }

    #[test]
    fn copies_of_input_trees_and_source_text_stand_where_they_should() {
        let item = lex("struct S;", 10).unwrap();
        let input = encode(&item, 3..8);
        let text = "impl X";
        let bytes = [
            vec![TAG_REEMIT],
            1u32.to_le_bytes().to_vec(),
            vec![TAG_SOURCE],
            (text.len() as u32).to_le_bytes().to_vec(),
            text.as_bytes().to_vec(),
        ]
        .concat();
        let trees = read_trees(&bytes, &Answer::Derived { input: &input }).unwrap();
        let ranges: Vec<_> = trees.iter().map(Tree::range).collect();
        // `S` where it was written; the source text at the call site.
        assert_eq!(ranges, [17..18, 3..8, 3..8]);
    }
}
