"""The benchmark's generated crates: one model of N error types, written out
as each flavour would write it (vexil's derive, hand-written impls, the
minimal syn derive, derive_more), and the single items of the scale sweeps.

Everything is drawn from a seeded generator, so a crate depends only on N.
Per 500 types the model has 361 enums with 2,799 variants, 139 structs, 20
generic types, 360 `#[from]` fields, 71 transparent bodies and 70 `Option`
sources, the shape of a large application's errors.
"""

import random
import re

# Leaf error types from the standard library a `#[from]` or a source can hold.
STD_ERRORS = [
    "io::Error", "ParseIntError", "ParseFloatError", "fmt::Error", "std::str::Utf8Error",
    "std::string::FromUtf8Error", "std::num::TryFromIntError", "std::str::ParseBoolError",
    "std::char::ParseCharError", "std::net::AddrParseError", "std::time::SystemTimeError",
    "std::env::VarError", "std::sync::mpsc::RecvError", "std::char::CharTryFromError",
    "std::array::TryFromSliceError",
]

# How to build a value of each source type, for the samples.
STD_VALUES = {
    "io::Error": 'io::Error::new(io::ErrorKind::NotFound, "not found")',
    "ParseIntError": '"x".parse::<u8>().unwrap_err()',
    "ParseFloatError": '"x".parse::<f32>().unwrap_err()',
    "fmt::Error": "fmt::Error",
    "std::str::Utf8Error": 'std::str::from_utf8(&[0xff][..]).unwrap_err()',
    "std::string::FromUtf8Error": "String::from_utf8(vec![0xff]).unwrap_err()",
    "std::num::TryFromIntError": "u8::try_from(300i32).unwrap_err()",
    "std::str::ParseBoolError": '"x".parse::<bool>().unwrap_err()',
    "std::char::ParseCharError": '"xy".parse::<char>().unwrap_err()',
    "std::net::AddrParseError": '"x".parse::<std::net::IpAddr>().unwrap_err()',
    "std::time::SystemTimeError":
        "std::time::UNIX_EPOCH.duration_since(std::time::SystemTime::now()).unwrap_err()",
    "std::env::VarError": "std::env::VarError::NotPresent",
    "std::sync::mpsc::RecvError": "std::sync::mpsc::RecvError",
    "std::char::CharTryFromError": "char::try_from(0xd800u32).unwrap_err()",
    "std::array::TryFromSliceError": "<[u8; 2]>::try_from(&[1u8][..]).unwrap_err()",
}

WORDS = ["config", "socket", "index", "journal", "lease", "manifest", "quota", "replica",
         "schema", "session", "snapshot", "token", "upload", "volume", "worker", "cache"]


class Body:
    """One struct body or enum variant: its shape, its fields and message."""

    def __init__(self, shape, name, src=None):
        self.shape = shape  # one of SHAPES
        self.name = name    # the variant's name; None for a struct
        self.src = src      # the source type, for the shapes that hold one


class Item:
    def __init__(self, index, is_enum, generic, bodies):
        self.index = index
        self.name = f"E{index}"
        self.is_enum = is_enum
        self.generic = generic
        self.bodies = bodies


def scaled(n, per_500):
    return round(n * per_500 / 500)


def model(n, seed=20261221):
    """The N error types, as a list of `Item`."""
    rng = random.Random(seed)
    enums = set(rng.sample(range(n), scaled(n, 361)))
    generic = set(rng.sample(range(n), scaled(n, 20)))
    enum_list = sorted(enums)
    # Variant counts: at least two each, the rest spread at random.
    counts = {i: 2 for i in enum_list}
    for _ in range(max(0, scaled(n, 2799) - 2 * len(enum_list))):
        counts[rng.choice(enum_list)] += 1
    bodies_total = sum(counts.values()) + (n - len(enum_list))
    # The shapes, with the exact counts the model asks for; the ordinary
    # shapes fill the rest.
    special = (["from"] * (scaled(n, 360) - scaled(n, 50)) + ["transparent_from"] * scaled(n, 50)
               + ["transparent_box"] * scaled(n, 21) + ["option_source"] * scaled(n, 70))
    ordinary = ["unit", "named", "tuple", "path_source", "explicit", "source_named"]
    shapes = special + [ordinary[k % len(ordinary)] for k in range(bodies_total - len(special))]
    rng.shuffle(shapes)
    items = []
    for i in range(n):
        count = counts.get(i, 1)
        drawn, shapes = shapes[:count], shapes[count:]
        if i in generic:
            # A generic type holds no conversions (they would need its
            # parameter): its special shapes trade places with later
            # ordinary ones, and one body shows the parameter.
            for k, shape in enumerate(drawn):
                if shape in special:
                    at = next(j for j, s in enumerate(shapes) if s in ordinary)
                    drawn[k], shapes[at] = shapes[at], shape
            drawn[0] = "generic"
        # Sources come from the standard library and from earlier types,
        # distinct within an item so that no two `From` impls collide.
        pool = STD_ERRORS + [f"E{j}" for j in range(max(0, i - 40), i) if j not in generic]
        rng.shuffle(pool)
        bodies = []
        for k, shape in enumerate(drawn):
            name = f"{WORDS[(i + k) % len(WORDS)].capitalize()}{k}" if i in enums else None
            bodies.append(Body(shape, name, pool[k % len(pool)]))
        items.append(Item(i, i in enums, i in generic, bodies))
    return items


# Per shape: the fields as (name or None for positional, type, role), the
# message (None when transparent), and the explicit arguments.
def fields_of(body, item):
    k = item.index
    s = body.shape
    if s == "unit":
        return []
    if s == "named":
        return [("code", "u16", None), ("host", "String", None), ("retries", "u8", None)]
    if s == "tuple":
        return [(None, "i32", None), (None, "Vec<u8>", None)]
    if s == "path_source":
        return [("path", "PathBuf", None), ("cause", body.src, "source")]
    if s in ("from", "transparent_from"):
        return [(None, body.src, "from")]
    if s == "transparent_box":
        return [("inner", "Box<dyn Error + Send + Sync + 'static>", "transparent")]
    if s == "option_source":
        return [("step", "u32", None), ("cause", f"Option<{body.src}>", "source")]
    if s == "explicit":
        return [("name", "String", None), ("code", "u32", None)]
    if s == "source_named":
        return [("text", "String", None), ("line", "u32", None), ("source", body.src, "named")]
    if s == "generic":
        return [("input", "String", None), ("value", "T", None)]
    raise ValueError(s)


def message_of(body, item):
    """The message as (format, explicit arguments as field names); None when
    transparent. Placeholders name fields as `{name}`, `{name:?}` or `{0}`."""
    w = WORDS[item.index % len(WORDS)]
    s = body.shape
    if s in ("transparent_from", "transparent_box"):
        return None
    return {
        "unit": (f"{w} {item.index} refused", []),
        "named": (f"request {{code}} to {{host}} failed after {{retries}} retries", []),
        "tuple": (f"{w} code {{0}}, data {{1:?}}", []),
        "path_source": (f"cannot open {w} {{path}}", []),
        "from": (f"while loading {w} {item.index}", []),
        "option_source": (f"step {{step}} of {w} failed", []),
        "explicit": (f"{{}} failed with code {{code:#x}}", ["name"]),
        "source_named": (f"bad number {{text:?}} on line {{line}}", []),
        "generic": (f"parse of {{input:?}} failed at {{value:?}}", []),
    }[s]


PLACEHOLDER = re.compile(r"\{([A-Za-z_0-9]*)(:[^}]*)?\}")


def rewrite_placeholders(fmt, fields, positional, display):
    """The message for a flavour that binds positional fields as
    `positional` + index and shows a path through `display` (with `{}` for
    its name) as an extra argument; returns it with those arguments."""
    types = {n: t for n, t, _ in fields if n}
    extra = []

    def placeholder(mt):
        name, spec = mt.group(1), mt.group(2) or ""
        if name.isdigit():
            return "{" + positional + name + spec + "}"
        if types.get(name) == "PathBuf" and not spec:
            extra.append(display.format(name))
            return "{}"
        return mt.group(0)

    return PLACEHOLDER.sub(placeholder, fmt), extra


def is_transparent(body):
    return body.shape in ("transparent_from", "transparent_box")


def decl_fields(fields, attrs, vis):
    """The field list of a declaration; `attrs(role)` gives each field's
    attribute text."""
    if not fields:
        return ""
    if fields[0][0] is None:
        return "(" + ", ".join(f"{attrs(r)}{vis}{t}" for _, t, r in fields) + ")"
    return " { " + ", ".join(f"{attrs(r)}{vis}{n}: {t}" for n, t, r in fields) + " }"


def generics_of(item):
    return ("<T>", " where T: fmt::Debug") if item.generic else ("", "")


def declaration(item, derive, type_attrs, body_attrs, field_attrs):
    """An item's declaration with the flavour's attributes."""
    params, where = generics_of(item)
    out = [derive, f"/// Failure number {item.index}."]
    if item.is_enum:
        out += type_attrs
        out.append(f"pub enum {item.name}{params}{where} {{")
        for b in item.bodies:
            fields = fields_of(b, item)
            for a in body_attrs(b):
                out.append(f"    {a}")
            out.append(f"    {b.name}{decl_fields(fields, field_attrs(b), '')},")
        out.append("}")
    else:
        b = item.bodies[0]
        out += type_attrs + body_attrs(b)
        fields = fields_of(b, item)
        decl = decl_fields(fields, field_attrs(b), "pub ")
        if decl.startswith("("):
            out.append(f"pub struct {item.name}{params}{decl}{where};")
        elif decl:
            out.append(f"pub struct {item.name}{params}{where}{decl}")
        else:
            out.append(f"pub struct {item.name};")
    return out


# --- vexil -----------------------------------------------------------------

def vexil_message(body, item):
    m = message_of(body, item)
    if m is None:
        return "#[error(transparent)]"
    fmt, args = m
    return "#[error(" + ", ".join([f'"{fmt}"'] + [f".{a}" for a in args]) + ")]"


def vexil_field_attr(role):
    return {"source": "#[source] ", "from": "#[from] "}.get(role, "")


def vexil_item(item):
    return declaration(item, "#[derive(vexil::Error, Debug)]", [],
                       lambda b: [vexil_message(b, item)], lambda b: vexil_field_attr)


def syn_item(item):
    return declaration(item, "#[derive(bench_syn_derive::Error, Debug)]", [],
                       lambda b: [vexil_message(b, item)], lambda b: vexil_field_attr)


# --- derive_more -----------------------------------------------------------

def derive_more_display(body, item):
    """`#[display(...)]`: derive_more binds named fields by name and
    positional ones as `_0`, `_1`; a path shows through `display()`."""
    fields = fields_of(body, item)
    m = message_of(body, item)
    if m is None:
        return '#[display(fmt = "{}", ' + (fields[0][0] or "_0") + ")]"
    fmt, args = m
    fmt, extra = rewrite_placeholders(fmt, fields, "_", '"{}.display()"')
    return "#[display(" + ", ".join([f'fmt = "{fmt}"'] + args + extra) + ")]"


def derive_more_needs_own_error(item):
    # derive_more 0.99 has no `Option` sources: such types write `Error`.
    return any(b.shape == "option_source" for b in item.bodies)


def derive_more_field_attr(item, body):
    def attr(role):
        if derive_more_needs_own_error(item):
            return ""
        if role == "source":
            return "#[error(source)] "
        if role == "transparent":
            return "#[error(not(source))] "  # `Box<dyn Error>` is no `Error`
        return ""  # a lone tuple field and a field named `source` are sources
    return attr


def derive_more_item(item):
    has_from = any(fields_of(b, item) and fields_of(b, item)[0][2] == "from" for b in item.bodies)
    derives = ["Debug", "derive_more::Display"]
    if not derive_more_needs_own_error(item):
        derives.append("derive_more::Error")
    if has_from:
        derives.append("derive_more::From")

    def body_attrs(b):
        out = [derive_more_display(b, item)]
        if item.is_enum and has_from and b.shape not in ("from", "transparent_from"):
            out.append("#[from(ignore)]")
        return out

    lines = declaration(item, f"#[derive({', '.join(derives)})]", [], body_attrs,
                        lambda b: derive_more_field_attr(item, b))
    if derive_more_needs_own_error(item):
        lines += hand_error(item)
    return lines


# --- hand-written ----------------------------------------------------------

def pattern(body, item, prefix, used):
    """A match pattern binding the fields in `used`: named fields by name,
    positional ones as `f0`, `f1`; the rest are skipped."""
    fields = fields_of(body, item)
    path = f"{prefix}{body.name}" if body.name else prefix
    if not fields:
        return path
    if fields[0][0] is None:
        return path + "(" + ", ".join(f"f{i}" if f"f{i}" in used else "_"
                                      for i in range(len(fields))) + ")"
    names = [n for n, _, _ in fields if n in used]
    rest = ", .." if len(names) < len(fields) else ""
    return path + " { " + ", ".join(names) + rest + " }" if names else path + " { .. }"


def used_by_write(text):
    """The bindings a `write!` (or a source expression) names."""
    return set(re.findall(r"[A-Za-z_][A-Za-z_0-9]*", text))


def hand_write(body, item):
    """The `write!` of one body, with the fields bound as `pattern` binds them."""
    fields = fields_of(body, item)
    m = message_of(body, item)
    if m is None:
        return f"fmt::Display::fmt({fields[0][0] or 'f0'}, f)"
    fmt, args = m
    fmt, shown = rewrite_placeholders(fmt, fields, "f", "{}.display()")
    extra = list(args) + shown
    if not PLACEHOLDER.search(fmt) and not extra:
        return f'f.write_str("{fmt}")'
    return "write!(" + ", ".join(["f", f'"{fmt}"'] + extra) + ")"


def hand_source(body, item):
    """The `source()` value of one body, or None when it has none."""
    fields = fields_of(body, item)
    for i, (n, _, role) in enumerate(fields):
        var = n or f"f{i}"
        if role == "transparent" or (role == "from" and body.shape == "transparent_from"):
            return f"{var}.source()"
        if role in ("source", "from", "named"):
            if body.shape == "option_source":
                return f"{var}.as_ref().map(|e| e as &(dyn Error + 'static))"
            return f"Some({var})"
    return None


def impl_head(item, trait):
    params, where = generics_of(item)
    return f"impl{params} {trait} for {item.name}{params}{where} {{"


def match_arms(item, arm):
    """`body` of a method: a `match self` over the bodies, `arm(b)` giving
    each arm's value (None falls to a `_ => None` arm)."""
    lines = ["        match self {"]
    rest = False
    for b in item.bodies:
        value = arm(b)
        if value is None:
            rest = True
            continue
        pat = pattern(b, item, "Self::" if item.is_enum else "Self", used_by_write(value))
        lines.append(f"            {pat} => {value},")
    if rest:
        lines.append("            _ => None,")
    lines.append("        }")
    return lines


def hand_error(item):
    lines = [impl_head(item, "Error")]
    if any(hand_source(b, item) for b in item.bodies):
        lines.append("    fn source(&self) -> Option<&(dyn Error + 'static)> {")
        lines += match_arms(item, lambda b: hand_source(b, item))
        lines.append("    }")
    lines.append("}")
    return lines


def hand_item(item):
    lines = declaration(item, "#[derive(Debug)]", [], lambda b: [], lambda b: lambda r: "")
    lines.append(impl_head(item, "fmt::Display"))
    lines.append("    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {")
    if item.is_enum:
        lines += match_arms(item, lambda b: hand_write(b, item))
    else:
        b = item.bodies[0]
        write = hand_write(b, item)
        if fields_of(b, item) and used_by_write(write) & {n or f"f{k}" for k, (n, _, _)
                                                          in enumerate(fields_of(b, item))}:
            lines.append(f"        let {pattern(b, item, 'Self', used_by_write(write))} = self;")
        lines.append(f"        {write}")
    lines.append("    }")
    lines.append("}")
    lines += hand_error(item)
    for b in item.bodies:
        fields = fields_of(b, item)
        if fields and fields[0][2] == "from":
            path = f"Self::{b.name}" if b.name else "Self"
            lines += [f"impl From<{b.src}> for {item.name} {{",
                      f"    fn from(source: {b.src}) -> Self {{",
                      f"        {path}(source)",
                      "    }", "}"]
    return lines


# --- the crate -------------------------------------------------------------

def sample_value(body, item, items):
    """An expression building a value of `body`; sources come from their
    own samples."""
    def value(t):
        if t in STD_VALUES:
            return STD_VALUES[t]
        if t.startswith("E"):
            return f"make_{t[1:]}()"
        if t.startswith("Option<"):
            return f"Some({value(t[7:-1])})"
        return {"u16": "503", "u8": "3", "u32": str(item.index), "i32": f"-{item.index}",
                "String": f'"s{item.index}".into()', "Vec<u8>": "vec![1, 2]",
                "PathBuf": f'"/etc/{item.index}.toml".into()', "T": str(item.index),
                "Box<dyn Error + Send + Sync + 'static>":
                    f'Box::new(io::Error::other("disk {item.index} full"))'}[t]
    fields = fields_of(body, item)
    path = f"{item.name}::{body.name}" if body.name else item.name
    if not fields:
        return path
    if fields[0][0] is None:
        return path + "(" + ", ".join(value(t) for _, t, _ in fields) + ")"
    return path + " { " + ", ".join(f"{n}: {value(t)}" for n, t, _ in fields) + " }"


PRELUDE = """#![allow(clippy::all, dead_code, unused_imports)]

use std::error::Error;
use std::fmt;
use std::io;
use std::num::{ParseFloatError, ParseIntError};
use std::path::PathBuf;

/// What `error` displays, and what its source displays.
pub fn describe(error: &dyn Error) -> String {
    format!("{} / {:?}", error, error.source().map(|s| s.to_string()))
}
"""


def crate_source(items, flavour):
    """src/lib.rs of `flavour` (vexil, hand, syn, derive_more); vexil's
    chunks are cut at `//~ item` lines for the expansion tool."""
    render = {"vexil": vexil_item, "hand": hand_item, "syn": syn_item,
              "derive_more": derive_more_item}[flavour]
    out = [PRELUDE]
    for item in items:
        out.append("//~ item")
        out += render(item)
        out.append("//~ item")
        body = item.bodies[item.index % len(item.bodies)]
        ret = f"{item.name}<u64>" if item.generic else item.name
        out.append(f"pub fn make_{item.index}() -> {ret} {{ {sample_value(body, item, items)} }}")
    # The report in functions of 25 samples each, as no real crate has
    # one function of thousands of statements.
    chunks = [items[k:k + 25] for k in range(0, len(items), 25)]
    for c, chunk in enumerate(chunks):
        out.append("//~ item")
        out.append(f"fn report_{c}(out: &mut Vec<String>) {{")
        out += [f"    out.push(describe(&make_{i.index}()));" for i in chunk]
        out.append("}")
    out.append("//~ item")
    out.append("pub fn report() -> Vec<String> {")
    out.append("    let mut out = Vec::new();")
    out += [f"    report_{c}(&mut out);" for c in range(len(chunks))]
    out.append("    out")
    out.append("}")
    return "\n".join(out) + "\n"


def census(items):
    """The counts the model promises, from the model itself."""
    bodies = [b for i in items for b in i.bodies]
    return {
        "types": len(items),
        "enums": sum(i.is_enum for i in items),
        "variants": sum(len(i.bodies) for i in items if i.is_enum),
        "structs": sum(not i.is_enum for i in items),
        "generic": sum(i.generic for i in items),
        "from": sum(b.shape in ("from", "transparent_from") for b in bodies),
        "transparent": sum(is_transparent(b) for b in bodies),
        "option": sum(b.shape == "option_source" for b in bodies),
    }
