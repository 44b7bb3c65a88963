"""Writes the crate the bridge is measured on: N error types shaped as an
application's errors (enums of a few variants, structs with named and tuple
fields, messages with placeholders and format specs, `#[source]`, `#[from]`,
transparent bodies, a few generic types). Seeded, so a crate depends only
on N. Items are cut at `//~ item` lines, as the engine's expansion tool
(bench/compile-time/expand.cc) reads them, so the same crate can also be
pasted as source.
"""

import random

STD_ERRORS = [
    "std::io::Error", "std::num::ParseIntError", "std::num::ParseFloatError", "std::fmt::Error",
    "std::str::Utf8Error", "std::string::FromUtf8Error", "std::num::TryFromIntError",
    "std::str::ParseBoolError", "std::char::ParseCharError", "std::net::AddrParseError",
]
NOT_DISPLAY = {"std::path::PathBuf", "Vec<u8>", "Option<String>"}
FIELD_TYPES = ["String", "u32", "u64", "usize", "i64", "bool", "char", "f64",
               "std::path::PathBuf", "Vec<u8>", "Option<String>", "&'static str"]
WORDS = ["config", "parse", "read", "write", "open", "connect", "decode", "encode", "lookup",
         "resolve", "store", "fetch", "send", "load", "bind", "query", "render", "index"]
NOUNS = ["file", "path", "key", "value", "line", "column", "name", "port", "host", "size",
         "offset", "limit", "count", "id", "kind", "user", "token", "entry"]


def camel(words):
    return "".join(w.capitalize() for w in words)


class Gen:
    def __init__(self, seed):
        self.rng = random.Random(seed)

    def fields(self, k):
        names = self.rng.sample(NOUNS, k)
        return [(n, self.rng.choice(FIELD_TYPES)) for n in names]

    def message(self, fields, tuple_fields=False):
        """A message naming some of `fields` (name, type) or their
        positions, with format specs their types take."""
        verb = self.rng.choice(WORDS)
        parts = [f"cannot {verb}"]
        for i, (n, t) in enumerate(fields[:3]):
            key = str(i) if tuple_fields else n
            if t in NOT_DISPLAY:
                spec = self.rng.choice([":?", ":#?"])
            else:
                spec = self.rng.choice(["", "", "", ":?", ":>8"])
            parts.append(f"{NOUNS[i % len(NOUNS)]} {{{key}{spec}}}")
        return " ".join(parts)

    def named_body(self, k, source=None, attr=None):
        """Lines of a `{ ... }` body with k plain fields and maybe a source."""
        fs = self.fields(k)
        lines = [f"        {n}: {t}," for n, t in fs]
        if source:
            lines.append(f"        {attr}")
            lines.append(f"        source: {source},")
            fs.append(("source", source))
        return fs, lines


def item_lines(g, index):
    rng = g.rng
    vis = rng.choice(["pub ", "pub ", "pub(crate) ", ""])
    name = camel([rng.choice(WORDS), rng.choice(NOUNS)]) + f"Error{index}"
    out = ["//~ item", "#[derive(vexil::Error, Debug)]"]
    roll = rng.random()
    if roll < 0.70:
        # An enum of 2 to 8 variants.
        out.append(f"{vis}enum {name} {{")
        froms = rng.sample(STD_ERRORS, 3)
        for v in range(rng.randint(2, 8)):
            vname = camel([rng.choice(NOUNS), rng.choice(WORDS)]) + str(v)
            shape = rng.random()
            if shape < 0.2:
                out += [f'    #[error("{g.message([])}")]', f"    {vname},"]
            elif shape < 0.45:
                k = rng.randint(1, 3)
                types = [rng.choice(FIELD_TYPES) for _ in range(k)]
                out += [f'    #[error("{g.message([(None, t) for t in types], tuple_fields=True)}")]',
                        f"    {vname}({', '.join(types)}),"]
            elif shape < 0.75:
                src = rng.choice(STD_ERRORS) if rng.random() < 0.4 else None
                names, lines = g.named_body(rng.randint(1, 3), src, "#[source]")
                out += [f'    #[error("{g.message(names)}")]', f"    {vname} {{", *lines, "    },"]
            elif froms:
                if rng.random() < 0.5:
                    out += ["    #[error(transparent)]", f"    {vname}(#[from] {froms.pop()}),"]
                else:
                    out += [f'    #[error("{g.message([])}: {{0}}")]', f"    {vname}(#[from] {froms.pop()}),"]
            else:
                out += [f'    #[error("{g.message([(None, "Box")], tuple_fields=True)}")]',
                        f"    {vname}(Box<dyn std::error::Error + Send + Sync>),"]
        out.append("}")
    elif roll < 0.85:
        src = rng.choice(STD_ERRORS) if rng.random() < 0.6 else None
        names, lines = g.named_body(rng.randint(1, 4), src, rng.choice(["#[source]", "#[from]"]) if src else None)
        if src and "#[from]" in lines[-2]:
            # A #[from] field stands alone.
            names, lines = [("source", src)], [l.strip() for l in lines[-2:]]
        lines = ["    " + l.strip() for l in lines]
        out += [f'#[error("{g.message(names)}")]', f"{vis}struct {name} {{", *lines, "}"]
    elif roll < 0.95:
        if rng.random() < 0.5:
            out += ["#[error(transparent)]", f"{vis}struct {name}(#[from] {rng.choice(STD_ERRORS)});"]
        else:
            types = [rng.choice(FIELD_TYPES) for _ in range(rng.randint(1, 3))]
            out += [f'#[error("{g.message([(None, t) for t in types], tuple_fields=True)}")]',
                    f"{vis}struct {name}({', '.join('pub ' + t for t in types)});"]
    else:
        out += ['#[error("{inner} failed at {at}")]',
                f"{vis}struct {name}<T: std::fmt::Debug + std::fmt::Display> {{",
                "    inner: T,", "    at: usize,", "}"]
    return out


def crate_source(n, seed=1):
    g = Gen(seed)
    out = ["#![allow(dead_code)]"]
    for i in range(n):
        out += item_lines(g, i)
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    import sys
    sys.stdout.write(crate_source(int(sys.argv[1]) if len(sys.argv) > 1 else 500))
