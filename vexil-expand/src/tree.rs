//! Token trees as the viewer holds them: the file's, the item's it sends
//! to the engine, and the engine's answer. Each token knows the bytes of
//! the file it stands on.

use std::ops::Range;

#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum Delimiter {
    Parenthesis,
    Brace,
    Bracket,
    None,
}

impl Delimiter {
    /// Its code in the engine's wire format.
    pub fn code(self) -> u8 {
        match self {
            Delimiter::Parenthesis => 0,
            Delimiter::Brace => 1,
            Delimiter::Bracket => 2,
            Delimiter::None => 3,
        }
    }

    pub fn from_code(code: u8) -> Option<Delimiter> {
        Some(match code {
            0 => Delimiter::Parenthesis,
            1 => Delimiter::Brace,
            2 => Delimiter::Bracket,
            3 => Delimiter::None,
            _ => return None,
        })
    }

    /// The delimiter's two characters; an invisible group has none.
    pub fn chars(self) -> (&'static str, &'static str) {
        match self {
            Delimiter::Parenthesis => ("(", ")"),
            Delimiter::Brace => ("{", "}"),
            Delimiter::Bracket => ("[", "]"),
            Delimiter::None => ("", ""),
        }
    }
}

#[derive(Clone, Debug, PartialEq, Eq)]
pub enum Tree {
    Ident {
        name: String, // without `r#`
        raw: bool,
        at: Range<usize>,
    },
    Punct {
        ch: char,
        joint: bool,
        at: Range<usize>,
    },
    Literal {
        text: String,
        at: Range<usize>,
    },
    Group {
        delimiter: Delimiter,
        open: Range<usize>,
        close: Range<usize>,
        trees: Vec<Tree>,
    },
}

impl Tree {
    /// The bytes from the tree's first character to its last.
    pub fn range(&self) -> Range<usize> {
        match self {
            Tree::Ident { at, .. } | Tree::Punct { at, .. } | Tree::Literal { at, .. } => {
                at.clone()
            }
            Tree::Group { open, close, .. } => open.start..close.end.max(open.end),
        }
    }

    /// An identifier spelled `word`, raw or not.
    pub fn is_ident(&self, word: &str) -> bool {
        matches!(self, Tree::Ident { name, .. } if name == word)
    }

    pub fn is_punct(&self, c: char) -> bool {
        matches!(self, Tree::Punct { ch, .. } if *ch == c)
    }

    pub fn group(&self, d: Delimiter) -> Option<&[Tree]> {
        match self {
            Tree::Group {
                delimiter, trees, ..
            } if *delimiter == d => Some(trees),
            _ => None,
        }
    }

    /// Moves every token of the tree to `at`: for code the engine writes
    /// at the call site.
    pub fn place_at(&mut self, at: &Range<usize>) {
        match self {
            Tree::Ident { at: a, .. } | Tree::Punct { at: a, .. } | Tree::Literal { at: a, .. } => {
                *a = at.clone()
            }
            Tree::Group {
                open, close, trees, ..
            } => {
                *open = at.clone();
                *close = at.clone();
                for t in trees {
                    t.place_at(at);
                }
            }
        }
    }
}
