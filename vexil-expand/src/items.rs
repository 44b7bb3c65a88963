//! Finds, in a file's trees, the items that derive vexil's `Error`: those
//! with a `#[derive(...)]` holding a path that the `use` items in scope lead
//! to `vexil::Error` (see `scope`). Nothing is expanded or configured first:
//! `cfg` is not evaluated, and macro bodies (`macro_rules!` definitions and
//! invocations) are skipped.

use std::ops::Range;

use crate::scope::{Derive, Scope};
use crate::tree::{Delimiter, Tree};

/// What the viewer reports, in source order.
pub enum Found {
    Item(Item),
    /// A macro whose body holds a derive of `Error`, which is skipped.
    SkippedMacro {
        name: String,
        at: Range<usize>,
    },
    /// An item that derives `Error` only through `#[cfg_attr]`, which is
    /// not evaluated, so it is not shown.
    UnderCfgAttr {
        name: String,
        at: Range<usize>,
    },
    /// An item that derives an `Error` other than vexil's, or one the
    /// viewer cannot trace to vexil's, which is not shown.
    OtherDerive {
        name: String,
        /// The path as the derive writes it.
        written: String,
        derive: Derive,
        at: Range<usize>,
    },
}

pub struct Item {
    /// `struct`, `enum` or `union`.
    pub keyword: String,
    pub name: String,
    pub name_at: Range<usize>,
    /// The tokens the compiler hands the derive: the item without the
    /// `#[derive]` that names `Error`.
    pub tokens: Vec<Tree>,
    /// The path `Error` in that derive, where the compiler puts the call site.
    pub call_site: Range<usize>,
    /// Whether a `#[cfg]` or `#[cfg_attr]` stands on it or inside it.
    pub has_cfg: bool,
}

pub fn find(trees: &[Tree]) -> Vec<Found> {
    let mut found = Vec::new();
    scan(trees, &Scope::new(trees, None, true), &mut found);
    found
}

// Reads a run of trees where items may stand, and descends into every
// group, since items also stand in modules, functions and blocks.
fn scan(trees: &[Tree], scope: &Scope, found: &mut Vec<Found>) {
    let mut i = 0;
    while i < trees.len() {
        let start = i;
        let mut attrs = Vec::new();
        while is_outer_attribute(trees, i) {
            attrs.push(i);
            i += 2;
        }
        if let Some(end) = item_end(trees, i) {
            if let Some(f) = derived_item(trees, scope, start, &attrs, i, end) {
                found.push(f);
            } else if let Some((name, at)) = derived_under_cfg_attr(trees, scope, &attrs, i) {
                found.push(Found::UnderCfgAttr { name, at });
            }
            i = end;
            continue;
        }
        if i > start {
            continue; // attributes on something else
        }
        if let Some(len) = macro_body(trees, i, found) {
            i += len;
            continue;
        }
        if let Tree::Group {
            trees: inner,
            delimiter,
            ..
        } = &trees[i]
        {
            // `mod name { ... }` starts a module, which sees no names from
            // around it but through `super`; a block sees them all.
            let module = *delimiter == Delimiter::Brace
                && i >= 2
                && trees[i - 2].is_ident("mod")
                && matches!(trees[i - 1], Tree::Ident { .. });
            scan(inner, &Scope::new(inner, Some(scope), module), found);
        }
        i += 1;
    }
}

/// Whether `#[...]` stands at `i`: two trees, `#` and the brackets.
fn is_outer_attribute(trees: &[Tree], i: usize) -> bool {
    trees.get(i).is_some_and(|t| t.is_punct('#'))
        && trees
            .get(i + 1)
            .is_some_and(|t| t.group(Delimiter::Bracket).is_some())
}

/// Where a struct, enum or union starting at `i` (after its attributes)
/// ends: after its braced body or its `;`, outside any `<...>`.
fn item_end(trees: &[Tree], i: usize) -> Option<usize> {
    let keyword = item_keyword(trees, i)?;
    let mut depth = 0usize;
    let mut j = keyword + 2;
    while let Some(t) = trees.get(j) {
        match t {
            Tree::Punct { ch: '<', .. } => depth += 1,
            Tree::Punct { ch: '>', .. } if !is_arrow(trees, j) => depth = depth.saturating_sub(1),
            Tree::Punct { ch: ';', .. } if depth == 0 => return Some(j + 1),
            // Braces inside `<...>` are a const argument or default, after
            // `<`, `,` or `=`; elsewhere they are the body, even of an item
            // whose generics are left open.
            Tree::Group {
                delimiter: Delimiter::Brace,
                ..
            } if depth == 0
                || !trees[j - 1].is_punct('<')
                    && !trees[j - 1].is_punct(',')
                    && !trees[j - 1].is_punct('=') =>
            {
                return Some(j + 1)
            }
            _ => {}
        }
        j += 1;
    }
    Some(trees.len())
}

fn is_arrow(trees: &[Tree], j: usize) -> bool {
    j > 0
        && matches!(
            trees[j - 1],
            Tree::Punct {
                ch: '-' | '=',
                joint: true,
                ..
            }
        )
}

/// The index of `struct`, `enum` or `union` in an item at `i`, after its
/// visibility, when a name follows it.
fn item_keyword(trees: &[Tree], mut i: usize) -> Option<usize> {
    if trees.get(i)?.is_ident("pub") {
        i += 1;
        if trees.get(i)?.group(Delimiter::Parenthesis).is_some() {
            i += 1;
        }
    }
    let is_keyword = matches!(trees.get(i)?, Tree::Ident { name, raw: false, .. }
        if name == "struct" || name == "enum" || name == "union");
    let named = matches!(trees.get(i + 1), Some(Tree::Ident { .. }));
    (is_keyword && named).then_some(i)
}

/// The name of an item at `body` whose derive of `Error` stands in a
/// `#[cfg_attr]` among `attrs`, and where that attribute stands.
fn derived_under_cfg_attr(
    trees: &[Tree],
    scope: &Scope,
    attrs: &[usize],
    body: usize,
) -> Option<(String, Range<usize>)> {
    let keyword = item_keyword(trees, body)?;
    let Tree::Ident { name, .. } = &trees[keyword + 1] else {
        return None;
    };
    let attr = attrs
        .iter()
        .find(|&&a| cfg_attr_derive_of_error(&trees[a + 1], scope))?;
    Some((name.clone(), trees[*attr].range()))
}

/// The item at `body` when one of its `attrs` derives `Error`: vexil's,
/// or else another, which is only named.
fn derived_item(
    trees: &[Tree],
    scope: &Scope,
    start: usize,
    attrs: &[usize],
    body: usize,
    end: usize,
) -> Option<Found> {
    let derives = attrs.iter().flat_map(|&a| {
        derive_paths(&trees[a + 1]).filter_map(move |path| Some((a, path, scope.derive(path)?)))
    });
    let mut other = None;
    let mut vexil = None;
    for (a, path, derive) in derives {
        if derive == Derive::Vexil {
            vexil = Some((a, path));
            break;
        }
        other.get_or_insert((path, derive));
    }
    let keyword = item_keyword(trees, body)?;
    let (Tree::Ident { name: kw, .. }, Tree::Ident { name, at, .. }) =
        (&trees[keyword], &trees[keyword + 1])
    else {
        return None;
    };
    let Some((derive, path)) = vexil else {
        let (path, derive) = other?;
        return Some(Found::OtherDerive {
            name: name.clone(),
            written: written(path),
            derive,
            at: path_range(path),
        });
    };
    let tokens: Vec<Tree> = trees[start..end]
        .iter()
        .enumerate()
        .filter(|&(k, _)| start + k != derive && start + k != derive + 1)
        .map(|(_, t)| t.clone())
        .collect();
    let has_cfg = holds_cfg(&tokens);
    Some(Found::Item(Item {
        keyword: kw.clone(),
        name: name.clone(),
        name_at: at.clone(),
        tokens,
        call_site: path_range(path),
        has_cfg,
    }))
}

/// In an attribute's brackets, the paths that `derive(...)` lists.
fn derive_paths(attr: &Tree) -> impl Iterator<Item = &[Tree]> {
    let list = match attr.group(Delimiter::Bracket) {
        Some([word, list]) => derive_list(word, list),
        _ => &[],
    };
    paths(list)
}

/// The paths of `derive(...)`, as `word` and `list`, and nothing for
/// another attribute.
fn derive_list<'t>(word: &Tree, list: &'t Tree) -> &'t [Tree] {
    match list.group(Delimiter::Parenthesis) {
        Some(paths) if word.is_ident("derive") => paths,
        _ => &[],
    }
}

// `Error`, `vexil::Error`, `::vexil::Error`: words joined by `::`.
fn paths(list: &[Tree]) -> impl Iterator<Item = &[Tree]> {
    list.split(|t| t.is_punct(',')).filter(|path| {
        !path.is_empty()
            && path
                .iter()
                .all(|t| matches!(t, Tree::Ident { .. } | Tree::Punct { ch: ':', .. }))
    })
}

fn path_range(path: &[Tree]) -> Range<usize> {
    path[0].range().start..path[path.len() - 1].range().end
}

fn written(path: &[Tree]) -> String {
    path.iter()
        .map(|t| match t {
            Tree::Ident {
                name, raw: true, ..
            } => format!("r#{name}"),
            Tree::Ident { name, .. } => name.clone(),
            _ => String::from(":"),
        })
        .collect()
}

/// In an attribute's brackets, `cfg_attr(condition, ..., derive(...))`
/// whose derive holds vexil's `Error`.
fn cfg_attr_derive_of_error(attr: &Tree, scope: &Scope) -> bool {
    let Some([word, args]) = attr.group(Delimiter::Bracket) else {
        return false;
    };
    let args = args.group(Delimiter::Parenthesis).unwrap_or_default();
    word.is_ident("cfg_attr")
        && args.windows(2).any(|w| {
            paths(derive_list(&w[0], &w[1])).any(|path| scope.derive(path) == Some(Derive::Vexil))
        })
}

/// Whether `#[cfg(...)]` or `#[cfg_attr(...)]` stands anywhere in `trees`.
fn holds_cfg(trees: &[Tree]) -> bool {
    trees.iter().enumerate().any(|(i, t)| {
        let is_cfg = t.group(Delimiter::Bracket).is_some_and(|inside| {
            i > 0
                && trees[i - 1].is_punct('#')
                && inside
                    .first()
                    .is_some_and(|w| w.is_ident("cfg") || w.is_ident("cfg_attr"))
        });
        is_cfg || matches!(t, Tree::Group { trees: inner, .. } if holds_cfg(inner))
    })
}

/// A macro at `i`: `macro_rules! name { ... }` or `path! { ... }`. Its
/// length in trees; a note when its body holds a derive of `Error`.
fn macro_body(trees: &[Tree], i: usize, found: &mut Vec<Found>) -> Option<usize> {
    let Tree::Ident { name, at, .. } = trees.get(i)? else {
        return None;
    };
    if !trees.get(i + 1)?.is_punct('!') {
        return None;
    }
    let (shown, body) = match trees.get(i + 2) {
        Some(Tree::Ident { name: defined, .. }) if name == "macro_rules" => {
            (format!("macro_rules! {defined}"), i + 3)
        }
        _ => (format!("{name}!"), i + 2),
    };
    let Some(Tree::Group { trees: inner, .. }) = trees.get(body) else {
        return None;
    };
    if mentions_derive_of_error(inner) {
        found.push(Found::SkippedMacro {
            name: shown,
            at: at.clone(),
        });
    }
    Some(body + 1 - i)
}

// What a macro's body imports is not read: any path ending in `Error`
// counts.
fn mentions_derive_of_error(trees: &[Tree]) -> bool {
    trees.iter().any(|t| {
        derive_paths(t).any(|path| path.last().is_some_and(|t| t.is_ident("Error")))
            || matches!(t, Tree::Group { trees: inner, .. } if mentions_derive_of_error(inner))
    })
}

#[cfg(test)]
mod tests {
    use super::*;
    use crate::engine::lex;

    fn found(source: &str) -> Vec<String> {
        find(&lex(source, 0).unwrap())
            .into_iter()
            .map(|f| match f {
                Found::Item(item) => {
                    let cfg = if item.has_cfg { " (cfg)" } else { "" };
                    let derive = &source[item.call_site];
                    format!("{} {} by {derive}{cfg}", item.keyword, item.name)
                }
                Found::SkippedMacro { name, .. } => format!("skipped {name}"),
                Found::UnderCfgAttr { name, .. } => format!("under cfg_attr {name}"),
                Found::OtherDerive {
                    name,
                    written,
                    derive,
                    ..
                } => format!("other {name} by {written}: {derive:?}"),
            })
            .collect()
    }

    #[test]
    fn finds_the_items_that_derive_error() {
        let cases: &[(&str, &[&str])] = &[
            ("#[derive(Error)] struct A; struct B;", &["struct A by Error"]),
            (
                "#[derive(Debug)] #[derive(Clone, ::vexil::Error,)] pub(crate) union U { a: u8 }",
                &["union U by ::vexil::Error"],
            ),
            // Only a path ending in `Error` counts.
            ("#[derive(ErrorKind, Error::Kind)] struct A;", &[]),
            // `->` inside generics closes no `<`, and braces after `=` are a
            // const default: the item ends at its own body.
            (
                "#[derive(Error)] struct A<F: Fn() -> u8, const N: usize = {3}> where F: Clone { f: F } #[derive(Error)] enum B {}",
                &["struct A by Error", "enum B by Error"],
            ),
            // Generics left open still end at the body.
            ("#[derive(Error)] struct A<T { t: T } #[derive(Error)] struct B;", &["struct A by Error", "struct B by Error"]),
            // Items in modules, functions, impls and blocks.
            (
                "mod m { fn f() { #[derive(Error)] struct L; } } const _: () = { #[derive(Error)] enum E {} };",
                &["struct L by Error", "enum E by Error"],
            ),
            (
                "#[derive(Error)] #[cfg_attr(x, allow(y))] struct A { #[cfg(z)] a: u8 }",
                &["struct A by Error (cfg)"],
            ),
            // Macro bodies are skipped, and said to be when they hold a derive.
            (
                "macro_rules! m { () => { #[derive(Error)] struct M; } } n! { #[derive(vexil::Error)] enum N {} } o!(1);",
                &["skipped macro_rules! m", "skipped n!"],
            ),
            (
                "#[cfg_attr(feature = \"e\", derive(Debug, Error))] struct O;",
                &["under cfg_attr O"],
            ),
            ("#![allow(x)] #[derive(Error)] fn not_an_item() {}", &[]),
        ];
        for (source, expected) in cases {
            assert_eq!(found(source), *expected, "{source}");
        }
    }

    #[test]
    fn derives_are_read_through_the_imports_in_scope() {
        let cases: &[(&str, &[&str])] = &[
            ("#[derive(vexil::Error)] struct A;", &["struct A by vexil::Error"]),
            ("use vexil::Error; #[derive(Error)] struct A;", &["struct A by Error"]),
            ("use vexil::Error as Fail; #[derive(Fail)] struct A;", &["struct A by Fail"]),
            (
                "pub(crate) use ::vexil::{Error as Fail, *}; #[derive(Fail)] struct A;",
                &["struct A by Fail"],
            ),
            ("use vexil as v; #[derive(v::Error)] struct A;", &["struct A by v::Error"]),
            ("use vexil::{self}; #[derive(vexil::Error)] struct A;", &["struct A by vexil::Error"]),
            // A bare `Error` that nothing imports is taken for vexil's, and the
            // standard library has no derive to import under that name.
            ("#[derive(Error)] struct A;", &["struct A by Error"]),
            ("use std::{error::Error, fmt}; #[derive(Error)] struct A;", &["struct A by Error"]),
            // A glob imports `Error` unless a `use` names another.
            ("use vexil::*; #[derive(Error)] struct A;", &["struct A by Error"]),
            ("use other::*; use vexil::*; #[derive(Error)] struct A;", &["struct A by Error"]),
            (
                "use vexil::*; use other::Error; #[derive(Error)] struct A;",
                &["other A by Error: Crate(\"other::Error\")"],
            ),
            (
                "use other::*; #[derive(Error)] struct A;",
                &["other A by Error: Glob(\"other\")"],
            ),
            // Another crate's derive named `Error`, or imported as it.
            (
                "use other_crate::Error; #[derive(Error)] struct A;",
                &["other A by Error: Crate(\"other_crate::Error\")"],
            ),
            (
                "#[derive(Debug, other::Error)] struct A;",
                &["other A by other::Error: Crate(\"other::Error\")"],
            ),
            (
                "use other::Fail as Error; #[derive(Error)] struct A;",
                &["other A by Error: Crate(\"other::Fail\")"],
            ),
            (
                "use other::{Error as Fail}; #[derive(Fail)] struct A;",
                &["other A by Fail: Crate(\"other::Error\")"],
            ),
            ("use other::Fail; #[derive(Fail)] struct A;", &[]),
            // A module sees none of the names around it; a block sees them
            // all, and its own first.
            ("use other::Error; mod m { #[derive(Error)] struct A; }", &["struct A by Error"]),
            (
                "use other::Error; fn f() { #[derive(Error)] struct A; }",
                &["other A by Error: Crate(\"other::Error\")"],
            ),
            (
                "use other::Error; fn f() { use vexil::Error; #[derive(Error)] struct A; }",
                &["struct A by Error"],
            ),
            // `super`, `self` and `crate` lead to the imports of other
            // modules; a `self::Error` that nothing imports is a bare `Error`.
            (
                "use vexil::Error as Fail; mod m { use super::Fail as Error; mod n { #[derive(super::Error, crate::Fail)] struct A; #[derive(self::Error)] struct B; } }",
                &["struct A by super::Error", "struct B by self::Error"],
            ),
            (
                "use other::Error; mod m { use super::*; #[derive(Error)] struct A; }",
                &["other A by Error: Crate(\"other::Error\")"],
            ),
            ("use vexil::Error; mod m { use super::*; #[derive(Error)] struct A; }", &["struct A by Error"]),
            // What a module of the file exports is not followed.
            (
                "mod errors { pub use vexil::Error; } #[derive(errors::Error)] struct A; #[derive(crate::errors::Error)] struct B;",
                &[
                    "other A by errors::Error: Local(\"errors::Error\")",
                    "other B by crate::errors::Error: Local(\"crate::errors::Error\")",
                ],
            ),
            // Imports that lead to one another end.
            ("use self::Fail as Error; use self::Error as Fail; #[derive(Error)] struct A;", &["struct A by Error"]),
            // Only vexil's derive under `#[cfg_attr]` is noted.
            ("use other::Error; #[cfg_attr(x, derive(Error))] struct A;", &[]),
            ("use vexil::Error as E; #[cfg_attr(x, derive(E))] struct A;", &["under cfg_attr A"]),
        ];
        for (source, expected) in cases {
            assert_eq!(found(source), *expected, "{source}");
        }
    }

    #[test]
    fn the_derive_gets_the_item_without_its_derive_attribute() {
        let trees = lex(
            "/// d\n#[derive(Debug, Error)] #[error(\"x\")] pub struct A;",
            0,
        )
        .unwrap();
        let [Found::Item(item)] = &find(&trees)[..] else {
            panic!("one item")
        };
        let attrs: Vec<_> = item
            .tokens
            .iter()
            .filter_map(|t| t.group(Delimiter::Bracket))
            .collect();
        assert_eq!(attrs.len(), 2, "the doc and #[error] stay");
        assert!(attrs.iter().all(|inside| !inside[0].is_ident("derive")));
        assert!(item.tokens.last().unwrap().is_punct(';'));
    }
}
