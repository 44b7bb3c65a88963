//! Which derive a path in `#[derive(...)]` names, read from the `use` items
//! in scope: those of its module and of the blocks around it, and through
//! `self`, `super` and `crate` those of other modules of the file. The
//! viewer knows only what is imported: a path through anything else stays
//! as written. A bare `Error` that nothing imports is taken for vexil's, as
//! in a file that shows no `use` at all.

use std::collections::{HashMap, HashSet};

use crate::tree::{Delimiter, Tree};

/// The names one module or block imports.
pub struct Scope<'a> {
    /// Each imported name, and the paths it stands for as the `use` items
    /// write them (a leading `::` as a segment of its own).
    names: HashMap<String, Vec<Vec<String>>>,
    /// The paths of `use path::*`.
    globs: Vec<Vec<String>>,
    /// The modules declared here, which a path may start at.
    modules: HashSet<String>,
    /// The module or block around this one. A block sees its names; a
    /// module reaches them only as `super`.
    outer: Option<&'a Scope<'a>>,
    module: bool,
}

/// What a derive path names, when it is a derive of `Error`.
#[derive(Debug, PartialEq)]
pub enum Derive {
    Vexil,
    /// Another crate's derive, by its full path.
    Crate(String),
    /// A path through this crate's own items, which the viewer does not
    /// follow.
    Local(String),
    /// `Error` that only `use path::*` of another crate may bring: the path.
    Glob(String),
}

/// Where a path leads.
enum Resolved {
    /// A path into a crate, which starts at its name.
    Path(Vec<String>),
    /// A path through this crate's items, which the viewer does not follow.
    Local(Vec<String>),
    /// A single name that nothing here imports.
    Unbound,
    /// A single name that only the glob of another crate may import.
    Glob(Vec<String>),
}

/// How deep imports may lead through one another: deeper is a cycle.
const MAX_DEPTH: usize = 32;

impl<'a> Scope<'a> {
    /// The scope of the items in `trees`, a module's when `module`.
    pub fn new(trees: &[Tree], outer: Option<&'a Scope<'a>>, module: bool) -> Scope<'a> {
        let mut scope = Scope {
            names: HashMap::new(),
            globs: Vec::new(),
            modules: HashSet::new(),
            outer,
            module,
        };
        for (i, t) in trees.iter().enumerate() {
            // `use` is a keyword: where it stands, a `use` item starts.
            if t.is_ident("use") {
                let rest = &trees[i + 1..];
                let end = rest.iter().position(|t| t.is_punct(';'));
                scope.import(&rest[..end.unwrap_or(rest.len())], Vec::new());
            } else if t.is_ident("mod") {
                if let Some(Tree::Ident { name, .. }) = trees.get(i + 1) {
                    scope.modules.insert(name.clone());
                }
            }
        }
        scope
    }

    /// Reads a use tree under `path`: `a::b`, `a::b as c`, `a::*`, `a::{...}`.
    fn import(&mut self, tokens: &[Tree], mut path: Vec<String>) {
        let mut i = 0;
        if path.is_empty() && tokens.first().is_some_and(|t| t.is_punct(':')) {
            path.push("::".into());
            i = 2;
        }
        while let Some(t) = tokens.get(i) {
            match t {
                Tree::Ident { name, .. } if name == "as" => {
                    if let Some(Tree::Ident { name: alias, .. }) = tokens.get(i + 1) {
                        self.bind(alias.clone(), path);
                    }
                    return;
                }
                Tree::Ident { name, .. } => {
                    path.push(name.clone());
                    i += if tokens.get(i + 1).is_some_and(|t| t.is_punct(':')) {
                        3
                    } else {
                        1
                    };
                }
                Tree::Group {
                    delimiter: Delimiter::Brace,
                    trees,
                    ..
                } => {
                    for tree in trees.split(|t| t.is_punct(',')) {
                        if !tree.is_empty() {
                            self.import(tree, path.clone());
                        }
                    }
                    return;
                }
                Tree::Punct { ch: '*', .. } => {
                    self.globs.push(path);
                    return;
                }
                _ => return,
            }
        }
        if let Some(last) = path.iter().rev().find(|s| *s != "self") {
            self.bind(last.clone(), path);
        }
    }

    fn bind(&mut self, name: String, mut path: Vec<String>) {
        // `a::{self}` imports `a`.
        if path.last().is_some_and(|s| s == "self") {
            path.pop();
        }
        if name != "_" && path.last().is_some_and(|s| s != "::") {
            self.names.entry(name).or_default().push(path);
        }
    }

    /// What the derive path `tokens` (words joined by `::`) names, when it
    /// is a derive of `Error`: one whose path or whose import ends in `Error`.
    pub fn derive(&self, tokens: &[Tree]) -> Option<Derive> {
        let mut path = Vec::new();
        if tokens.first().is_some_and(|t| t.is_punct(':')) {
            path.push(String::from("::"));
        }
        path.extend(tokens.iter().filter_map(|t| match t {
            Tree::Ident { name, .. } => Some(name.clone()),
            _ => None,
        }));
        let written_error = path.last().is_some_and(|s| s == "Error");
        match self.resolve(&path, 0) {
            Resolved::Path(p) if is_vexil(&p) => Some(Derive::Vexil),
            Resolved::Path(p) if written_error || p.last().is_some_and(|s| s == "Error") => {
                Some(Derive::Crate(p.join("::")))
            }
            Resolved::Local(p) if written_error || p.last().is_some_and(|s| s == "Error") => {
                Some(Derive::Local(p.join("::")))
            }
            Resolved::Glob(glob) if written_error => Some(Derive::Glob(glob.join("::"))),
            Resolved::Unbound if written_error => Some(Derive::Vexil),
            _ => None,
        }
    }

    fn resolve(&self, path: &[String], depth: usize) -> Resolved {
        let Some((first, rest)) = path.split_first() else {
            return Resolved::Unbound;
        };
        if depth > MAX_DEPTH {
            return Resolved::Unbound;
        }
        let module = match first.as_str() {
            "::" => return Resolved::Path(rest.to_vec()),
            "crate" => self.root(),
            "self" => self.module(),
            "super" => match self.module().outer {
                Some(outer) => outer.module(),
                None => return Resolved::Unbound,
            },
            _ => return self.look_up(path, depth),
        };
        match module.look_up_here(rest, depth, &mut None) {
            Some(found) => found,
            None if rest.len() > 1 => Resolved::Local(path.to_vec()),
            None => Resolved::Unbound,
        }
    }

    /// A path whose first name is looked up here, then in the blocks around
    /// up to the module's scope.
    fn look_up(&self, path: &[String], depth: usize) -> Resolved {
        let mut glob = None;
        let mut scope = Some(self);
        while let Some(s) = scope {
            if let Some(found) = s.look_up_here(path, depth, &mut glob) {
                return found;
            }
            if path.len() > 1 && s.modules.contains(&path[0]) {
                return Resolved::Local(path.to_vec());
            }
            scope = if s.module { None } else { s.outer };
        }
        // A path through neither an import nor a module starts at a crate.
        match glob {
            _ if path.len() > 1 => Resolved::Path(path.to_vec()),
            Some(glob) => Resolved::Glob(glob),
            None => Resolved::Unbound,
        }
    }

    /// `path` through this scope's imports; a glob of another crate that
    /// may import a single name is kept in `glob`, as a later glob or an
    /// outer scope may name it for sure.
    fn look_up_here(
        &self,
        path: &[String],
        depth: usize,
        glob: &mut Option<Vec<String>>,
    ) -> Option<Resolved> {
        let (first, rest) = path.split_first()?;
        for target in self.names.get(first).into_iter().flatten() {
            let full: Vec<String> = target.iter().chain(rest).cloned().collect();
            if full == path {
                continue; // `use vexil;` names the crate it imports
            }
            match self.resolve(&full, depth + 1) {
                // The standard library has no derive named `Error`: an
                // import of its trait or type leaves the derive's name free.
                Resolved::Path(p) if is_std(&p) => {}
                Resolved::Unbound => {}
                found => return Some(found),
            }
        }
        if !rest.is_empty() {
            return None;
        }
        for target in &self.globs {
            let full: Vec<String> = target.iter().chain(path).cloned().collect();
            match self.resolve(&full, depth + 1) {
                Resolved::Path(p) if is_vexil(&p) => return Some(Resolved::Path(p)),
                Resolved::Path(p) if is_std(&p) => {}
                // A module of this file imports the name for sure.
                found @ Resolved::Path(_) if is_local(target) => return Some(found),
                Resolved::Path(_) => {
                    glob.get_or_insert_with(|| target.clone());
                }
                Resolved::Glob(g) => {
                    glob.get_or_insert(g);
                }
                // What a module the viewer does not follow imports is unknown.
                Resolved::Local(_) | Resolved::Unbound => {}
            }
        }
        None
    }

    fn module(&self) -> &Scope<'a> {
        let mut scope = self;
        while !scope.module {
            match scope.outer {
                Some(outer) => scope = outer,
                None => break,
            }
        }
        scope
    }

    fn root(&self) -> &Scope<'a> {
        let mut scope = self;
        while let Some(outer) = scope.outer {
            scope = outer;
        }
        scope
    }
}

fn is_vexil(path: &[String]) -> bool {
    path.len() == 2 && path[0] == "vexil" && path[1] == "Error"
}

fn is_std(path: &[String]) -> bool {
    path.first()
        .is_some_and(|s| s == "std" || s == "core" || s == "alloc")
}

fn is_local(path: &[String]) -> bool {
    path.first()
        .is_some_and(|s| s == "crate" || s == "self" || s == "super")
}
