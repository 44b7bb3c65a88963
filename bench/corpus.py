"""The benchmark's generated crates: one model of N error types, written out
as each flavour would write it (vexil's derive, hand-written impls, the
minimal syn derive, derive_more), and the single items of the scale sweeps.

Everything is drawn from a seeded generator, so a crate depends only on N.
Per 500 types the model has 361 enums with 2,799 variants, 139 structs, 20
generic types, 360 `#[from]` fields, 71 transparent bodies and 70 `Option`
sources, the shape of a large application's errors.

The fields' types follow real error types (see DATA_MIX and SOURCE_MIX), so
that a derive which formats a few standard types directly and adapts the
rest is measured on the rest too.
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

# The data fields' types (sources aside), per 100 fields the model draws:
# names, keys and hosts as `String` or `&'static str`, counts, codes and
# lines as integers, the crate's own ids, kinds, versions and addresses,
# and optional context shown with `{:?}`. Application errors hold their own
# domain types about as often as strings or integers, and a few flags.
# A path comes with each `path_source` body instead (a tenth of the data
# fields), and each generic type shows its parameter once. These are an
# estimate from reading error types of applications and libraries, not a
# measured survey.
DATA_MIX = [("string", 24), ("str", 9), ("int", 24), ("bool", 2), ("user", 30), ("option", 11)]

# The sources' types, per 100 sources: `io::Error` is the commonest source
# by far, then the crate's own errors wrapped in its other errors, boxed
# errors from callbacks and plugins, and the standard library's parse and
# conversion errors.
SOURCE_MIX = [("io", 30), ("own", 40), ("boxed", 10), ("std", 20)]

# One in three messages of a body with a source shows the source as well
# (`"cannot open {path}: {source}"`), as many crates do.
SHOWN_SOURCE = 1 / 3

INTEGERS = ["u8", "u16", "u32", "u64", "usize", "i32", "i64"]
BOXED = "Box<dyn Error + Send + Sync + 'static>"

# The crate's own types that errors hold, with a hand-written `Display`
# each (the same text in every flavour): per 500 error types, 25 of them,
# in turn of each kind.
USER_KINDS = ["Id", "Version", "Kind", "Endpoint", "Label"]

WORDS = ["config", "socket", "index", "journal", "lease", "manifest", "quota", "replica",
         "schema", "session", "snapshot", "token", "upload", "volume", "worker", "cache"]


class Body:
    """One struct body or enum variant: its shape, its fields and message."""

    def __init__(self, shape, name, src=None):
        self.shape = shape   # one of the shapes `model` deals
        self.name = name     # the variant's name; None for a struct
        self.src = src       # the source type, for the shapes that hold one
        self.fields = []     # (name or None for positional, type, role)
        self.message = None  # (format, explicit arguments); None when transparent


class Item:
    def __init__(self, index, is_enum, generic, bodies):
        self.index = index
        self.name = f"E{index}"
        self.is_enum = is_enum
        self.generic = generic
        self.bodies = bodies


def scaled(n, per_500):
    return round(n * per_500 / 500)


def user_types(n):
    """The crate's own types that errors hold, as (name, kind)."""
    return [(f"{USER_KINDS[k % len(USER_KINDS)]}{k}", USER_KINDS[k % len(USER_KINDS)])
            for k in range(max(len(USER_KINDS), scaled(n, 25)))]


def weighted(rng, mix):
    return rng.choices([k for k, _ in mix], weights=[w for _, w in mix])[0]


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
    # The types have a generator of their own, so that the shapes above
    # stay what they were whatever the mix.
    types = random.Random(seed + 1)
    users = [name for name, _ in user_types(n)]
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
        own = [f"E{j}" for j in range(max(0, i - 40), i) if j not in generic]
        converted = set()  # an item converts from each type once
        bodies = []
        for k, shape in enumerate(drawn):
            name = f"{WORDS[(i + k) % len(WORDS)].capitalize()}{k}" if i in enums else None
            body = Body(shape, name)
            if shape in ("path_source", "option_source", "source_named"):
                body.src = draw_source(types, own, None)
            elif shape in ("from", "transparent_from"):
                body.src = draw_source(types, own, converted)
            elif shape == "transparent_box":
                body.src = BOXED
            fill(body, i, types, users)
            bodies.append(body)
        items.append(Item(i, i in enums, i in generic, bodies))
    return items


def draw_source(rng, own, taken):
    """A source type drawn from SOURCE_MIX, among `own` for the crate's own
    errors; one in `taken` (the types an item converts from) is drawn again."""
    others = STD_ERRORS[1:]
    while True:
        kind = weighted(rng, SOURCE_MIX)
        if kind == "own" and not own:
            continue
        t = {"io": "io::Error", "boxed": BOXED}.get(kind) or rng.choice(own if kind == "own" else others)
        if taken is None:
            return t
        if t not in taken:
            taken.add(t)
            return t


FIELD_NAMES = {"string": ["name", "host", "key", "table"], "str": ["what", "op", "field"],
               "int": ["code", "line", "retries", "offset", "limit"], "bool": ["forced"],
               "option": ["owner", "hint", "previous"]}


def data_field(rng, users, taken, kinds=None):
    """A data field drawn from DATA_MIX (or the part of it in `kinds`), named
    as its kind suggests and unlike the names in `taken`, which it joins."""
    kind = weighted(rng, [m for m in DATA_MIX if kinds is None or m[0] in kinds])
    if kind == "option":
        inner = data_field(rng, users, set(), ("string", "int", "user"))[1]
        t = f"Option<{inner}>"
    else:
        t = {"string": "String", "str": "&'static str", "bool": "bool"}.get(kind) or rng.choice(
            INTEGERS if kind == "int" else users)
    base = rng.choice(FIELD_NAMES[kind]) if kind in FIELD_NAMES else t.rstrip("0123456789").lower()
    name, k = base, 1
    while name in taken:
        name, k = f"{base}{k}", k + 1
    taken.add(name)
    return name, t


def shown(name, t):
    """The placeholder of a data field: `{:?}` for an `Option`."""
    return "{" + name + (":?" if t.startswith("Option<") else "") + "}"


def fill(body, index, rng, users):
    """Draws `body`'s fields and writes its message."""
    w = WORDS[index % len(WORDS)]
    s, src = body.shape, body.src
    taken = set()
    show_source = rng.random() < SHOWN_SOURCE
    if s == "unit":
        body.message = (f"{w} {index} refused", [])
    elif s == "named":
        fields = [data_field(rng, users, taken) for _ in range(3)]
        body.fields = [(n, t, None) for n, t in fields]
        body.message = (f"{w} request failed: " + ", ".join(f"{n} {shown(n, t)}" for n, t in fields), [])
    elif s == "tuple":
        fields = [data_field(rng, users, taken) for _ in range(2)]
        body.fields = [(None, t, None) for _, t in fields]
        body.message = (f"{w} failed: {shown('0', fields[0][1])} ({shown('1', fields[1][1])})", [])
    elif s == "path_source":
        body.fields = [("path", "PathBuf", None), ("cause", src, "source")]
        body.message = (f"cannot open {w} {{path}}" + (": {cause}" if show_source else ""), [])
    elif s in ("from", "transparent_from"):
        body.fields = [(None, src, "from")]
        if s == "from":
            body.message = (f"{w} {index}: {{0}}" if show_source else f"while loading {w} {index}", [])
    elif s == "transparent_box":
        body.fields = [("inner", src, "transparent")]
    elif s == "option_source":
        n, t = data_field(rng, users, taken)
        body.fields = [(n, t, None), ("cause", f"Option<{src}>", "source")]
        body.message = (f"{w} failed at {n} {shown(n, t)}", [])
    elif s == "explicit":
        # An explicit argument is an expression, which no derive adapts:
        # what it shows displays itself.
        n, t = data_field(rng, users, taken, ("string", "str", "user"))
        body.fields = [(n, t, None), ("code", rng.choice(INTEGERS), None)]
        body.message = ("{} failed with code {code:#x}", [n])
    elif s == "source_named":
        fields = [data_field(rng, users, taken) for _ in range(2)]
        body.fields = [(n, t, None) for n, t in fields] + [("source", src, "named")]
        (a, ta), (b, tb) = fields
        body.message = (f"bad {w} {shown(a, ta)} at {shown(b, tb)}"
                        + (": {source}" if show_source else ""), [])
    elif s == "generic":
        n, t = data_field(rng, users, taken)
        body.fields = [(n, t, None), ("value", "T", None)]
        body.message = (f"parse of {shown(n, t)} failed at {{value}}", [])
    else:
        raise ValueError(s)


def fields_of(body, item):
    return body.fields


def message_of(body, item):
    """The message as (format, explicit arguments as field names); None when
    transparent. Placeholders name fields as `{name}`, `{name:?}` or `{0}`."""
    return body.message


PLACEHOLDER = re.compile(r"\{([A-Za-z_0-9]*)(:[^}]*)?\}")


def rewrite_placeholders(fmt, fields, positional, display):
    """The message for a flavour that binds positional fields as
    `positional` + index and shows a path through `display` (with `{}` for
    its name) as an extra argument; returns it with those arguments."""
    types = {n or str(i): t for i, (n, t, _) in enumerate(fields)}
    extra = []

    def placeholder(mt):
        name, spec = mt.group(1), mt.group(2) or ""
        var = positional + name if name.isdigit() else name
        if types.get(name) == "PathBuf" and not spec:
            extra.append(display.format(var))
            return "{}"
        return "{" + var + spec + "}"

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
    # The parameter is shown with `{}`; the bound on the type serves every
    # flavour alike.
    return ("<T>", " where T: fmt::Debug + fmt::Display") if item.generic else ("", "")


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
    # derive_more 0.99 has no `Option` sources and no boxed ones (it takes
    # the box itself for the error): such types write `Error`.
    return any(b.shape == "option_source" or (b.src == BOXED and b.shape != "transparent_box")
               for b in item.bodies)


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


STRING = re.compile(r'"(?:[^"\\]|\\.)*"')


def used_by_write(text):
    """The bindings a `write!` (or a source expression) names: in its code
    and in its format string's placeholders, not in the message's words."""
    used = set(re.findall(r"[A-Za-z_][A-Za-z_0-9]*", STRING.sub('""', text)))
    for literal in STRING.findall(text):
        used |= {mt.group(1) for mt in PLACEHOLDER.finditer(literal)}
    return used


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
            # A box is no `Error`: the error is what it holds.
            inner = "&**e" if body.src == BOXED else "e"
            if body.shape == "option_source":
                return f"{var}.as_ref().map(|e| {inner} as &(dyn Error + 'static))"
            return f"Some(&**{var})" if body.src == BOXED else f"Some({var})"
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

def user_type(name, kind):
    """The declaration and `Display` impl of one of the crate's own types."""
    decl, show = {
        "Id": (f"pub struct {name}(pub u64);", 'write!(f, "#{}", self.0)'),
        "Version": (f"pub struct {name} {{ pub major: u16, pub minor: u16 }}",
                    'write!(f, "{}.{}", self.major, self.minor)'),
        "Kind": (f"pub enum {name} {{ Read, Write, Remove }}",
                 'f.write_str(match self { Self::Read => "read", Self::Write => "write", '
                 'Self::Remove => "remove" })'),
        "Endpoint": (f"pub struct {name} {{ pub host: String, pub port: u16 }}",
                     'write!(f, "{}:{}", self.host, self.port)'),
        "Label": (f"pub struct {name}(pub String);", "f.write_str(&self.0)"),
    }[kind]
    return ["#[derive(Debug)]", decl, f"impl fmt::Display for {name} {{",
            f"    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {{ {show} }}", "}"]


def user_value(name, kind, k):
    return {"Id": f"{name}({k})", "Version": f"{name} {{ major: 1, minor: {k % 10} }}",
            "Kind": f"{name}::Write", "Endpoint": f'{name} {{ host: "db{k}".into(), port: 5432 }}',
            "Label": f'{name}("l{k}".into())'}[kind]


def sample_value(body, item, users):
    """An expression building a value of `body`; sources come from their
    own samples. `users` maps the crate's own types to their kinds."""
    k = item.index

    def value(t):
        if t in STD_VALUES:
            return STD_VALUES[t]
        if re.fullmatch(r"E\d+", t):
            return f"make_{t[1:]}()"
        if t in users:
            return user_value(t, users[t], k)
        if t.startswith("Option<"):
            return f"Some({value(t[7:-1])})"
        return {"u8": "3", "u16": "503", "u32": str(k), "u64": f"{k}00", "usize": str(k % 7),
                "i32": f"-{k}", "i64": f"-{k}00", "bool": "true",
                "String": f'"s{k}".into()', "&'static str": f'"op{k}"',
                "PathBuf": f'"/etc/{k}.toml".into()', "T": str(k),
                BOXED: f'Box::new(io::Error::other("disk {k} full"))'}[t]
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
    users = dict(user_types(len(items)))
    for name, kind in users.items():
        out.append("//~ item")
        out += user_type(name, kind)
    for item in items:
        out.append("//~ item")
        out += render(item)
        out.append("//~ item")
        body = item.bodies[item.index % len(item.bodies)]
        ret = f"{item.name}<u64>" if item.generic else item.name
        out.append(f"pub fn make_{item.index}() -> {ret} {{ {sample_value(body, item, users)} }}")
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


# The mix's rows, in the order the report shows them; the first four are
# the standard types a derive could format without an adapter.
MIX_ROWS = ["`String`", "`&'static str`", "integers", "`bool`", "`PathBuf`",
            "the crate's own structs and enums", "`Option<_>` (shown with `{:?}`)",
            "generic parameter", "`io::Error` (source)", "`Box<dyn Error + Send + Sync>` (source)",
            "the crate's own errors (source)", "other standard errors (source)"]
STANDARD_ROWS = 4


def mix_row(t, role, users):
    if role is not None:
        t = t[7:-1] if t.startswith("Option<") else t
        if t == "io::Error":
            return 8
        if t == BOXED:
            return 9
        return 10 if re.fullmatch(r"E\d+", t) else 11
    if t in ("String", "&'static str", "bool", "PathBuf"):
        return {"String": 0, "&'static str": 1, "bool": 3, "PathBuf": 4}[t]
    if t in INTEGERS:
        return 2
    if t in users:
        return 5
    return 6 if t.startswith("Option<") else 7


def mix(items):
    """Per row of MIX_ROWS: how many fields have such a type, and how many
    placeholders and explicit arguments of the messages show one."""
    users = dict(user_types(len(items)))
    rows = [[0, 0] for _ in MIX_ROWS]
    for item in items:
        for b in item.bodies:
            where = {}
            for i, (n, t, role) in enumerate(b.fields):
                row = mix_row(t, role, users)
                rows[row][0] += 1
                where[n or str(i)] = row
            if b.message:
                fmt, args = b.message
                for name in [mt.group(1) for mt in PLACEHOLDER.finditer(fmt)] + args:
                    if name in where:
                        rows[where[name]][1] += 1
    return rows


def typical_enum(count):
    """A typical error enum of `count` variants: ten shapes with messages,
    sources and a `#[from]`, repeated under new names past the tenth, for
    the cost per input token."""
    variants = []
    for c in range((count + 9) // 10):
        variants += [
            f'    #[error("key {{key}} not found")] Missing{c} {{ key: String }},',
            f'    #[error("io failure: {{0}}")] Io{c}(#[source] std::io::Error),',
            f'    #[error("parse at line {{line}}")] Parse{c} {{ line: u32, #[source] cause: std::num::ParseIntError }},',
            f'    #[error(transparent)] Other{c}(Box<dyn std::error::Error + Send + Sync>),',
            f'    #[error("locked by {{owner:?}}")] Locked{c} {{ owner: Option<String>, since: u64 }},',
            f'    #[error("value {{0}} of {{1}}")] Value{c}(u32, usize),',
            f'    #[error("corrupt page {{page:#x}}")] Corrupt{c} {{ page: u64 }},',
            f'    #[error("full")] Full{c},',
            f'    #[error("timeout after {{secs}}s")] Timeout{c} {{ secs: u32 }},',
            f'    #[error("closed")] Closed{c}(#[source] std::sync::mpsc::RecvError),',
        ]
    # One `#[from]` per copy would convert from the same type; the first
    # copy's carries it.
    variants[1] = variants[1].replace("#[source]", "#[from]")
    return "/// Errors of the store.\npub enum StoreError {\n" + "\n".join(variants[:count]) + "\n}\n"
