"""Single items that grow in one dimension, with the impls a person would
write for each: what the scale sweeps expand, time and check.

`item(dim, n)` gives (prelude, vexil item, hand-written item and impls);
the prelude (leaf types, marker traits) is the same in both crates.
"""

DIMS = ["variants", "fields", "placeholders", "explicit_args", "colliding_names",
        "message_length", "from_variants", "bounds", "where_predicates"]

# Colliding names push each placeholder's binding past every name, so they
# grow the output fastest; they stop lower.
SIZES = {dim: [16, 64, 256, 1024] for dim in DIMS}
SIZES["colliding_names"] = [8, 32, 128, 512]


def _impls(head, fmt_body, source_body=None):
    out = [f"impl{head[0]} fmt::Display for S{head[1]}{head[2]} {{",
           "    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {",
           f"        {fmt_body}", "    }", "}",
           f"impl{head[0]} Error for S{head[1]}{head[2]} {{"]
    if source_body:
        out += ["    fn source(&self) -> Option<&(dyn Error + 'static)> {",
                f"        {source_body}", "    }"]
    out.append("}")
    return "\n".join(out)


PLAIN = ("", "", "")


def item(dim, n):
    prelude = ""
    if dim == "variants":
        arms = "".join(f'    #[error("variant {i} {{code}}")] V{i} {{ code: u32 }},\n'
                       for i in range(n))
        vexil = f"pub enum S {{\n{arms}}}"
        decl = "#[derive(Debug)]\npub enum S {\n" + "".join(
            f"    V{i} {{ code: u32 }},\n" for i in range(n)) + "}"
        match = "match self { " + " ".join(
            f'Self::V{i} {{ code }} => write!(f, "variant {i} {{code}}"),' for i in range(n)) + " }"
        hand = decl + "\n" + _impls(PLAIN, match)
    elif dim == "fields":
        fields = "".join(f"    pub f{i}: u32,\n" for i in range(n))
        vexil = f'#[error("{{f0}} and {{f1}}")]\npub struct S {{\n{fields}}}'
        hand = (f"#[derive(Debug)]\npub struct S {{\n{fields}}}\n"
                + _impls(PLAIN, 'write!(f, "{} and {}", self.f0, self.f1)'))
    elif dim == "placeholders":
        msg = " ".join("{a}" if i % 2 == 0 else "{b:?}" for i in range(n))
        fields = "    pub a: u32,\n    pub b: String,\n"
        vexil = f'#[error("{msg}")]\npub struct S {{\n{fields}}}'
        hand = (f"#[derive(Debug)]\npub struct S {{\n{fields}}}\n"
                + _impls(PLAIN, f'let Self {{ a, b }} = self; write!(f, "{msg}")'))
    elif dim == "explicit_args":
        msg = " ".join("{}" for _ in range(n))
        vexil = (f'#[error("{msg}", ' + ", ".join(".a" for _ in range(n))
                 + ")]\npub struct S {\n    pub a: u32,\n}")
        hand = ("#[derive(Debug)]\npub struct S {\n    pub a: u32,\n}\n"
                + _impls(PLAIN, f'write!(f, "{msg}", ' + ", ".join("self.a" for _ in range(n)) + ")"))
    elif dim == "colliding_names":
        names = ["_" * (k + 2) + "display_a" for k in range(n)]
        msg = " ".join(f"{{a}} {{{name}}}" for name in names)
        args = ", ".join(f"{name} = {k}" for k, name in enumerate(names))
        vexil = f'#[error("{msg}", {args})]\npub struct S {{\n    pub a: u32,\n}}'
        hand = ("#[derive(Debug)]\npub struct S {\n    pub a: u32,\n}\n"
                + _impls(PLAIN, f'write!(f, "{msg}", a = self.a, {args})'))
    elif dim == "message_length":
        text = ("lorem ipsum dolor " * (n + 1))[: 16 * n]
        vexil = f'#[error("{text} {{a}}")]\npub struct S {{\n    pub a: u32,\n}}'
        hand = ("#[derive(Debug)]\npub struct S {\n    pub a: u32,\n}\n"
                + _impls(PLAIN, f'write!(f, "{text} {{}}", self.a)'))
    elif dim == "from_variants":
        prelude = "\n".join(
            f"#[derive(Debug)]\npub struct L{i};\n"
            f'impl fmt::Display for L{i} {{ fn fmt(&self, f: &mut fmt::Formatter<\'_>) -> fmt::Result {{ f.write_str("leaf {i}") }} }}\n'
            f"impl Error for L{i} {{}}" for i in range(n))
        arms = "".join(f'    #[error("from {i}")] V{i}(#[from] L{i}),\n' for i in range(n))
        vexil = f"pub enum S {{\n{arms}}}"
        decl = "#[derive(Debug)]\npub enum S {\n" + "".join(f"    V{i}(L{i}),\n" for i in range(n)) + "}"
        display = "match self { " + " ".join(
            f'Self::V{i}(_) => f.write_str("from {i}"),' for i in range(n)) + " }"
        source = "match self { " + " ".join(f"Self::V{i}(e) => Some(e)," for i in range(n)) + " }"
        froms = "\n".join(f"impl From<L{i}> for S {{ fn from(source: L{i}) -> Self {{ Self::V{i}(source) }} }}"
                          for i in range(n))
        hand = decl + "\n" + _impls(PLAIN, display, source) + "\n" + froms
    elif dim in ("bounds", "where_predicates"):
        prelude = "\n".join(f"pub trait Tr{i} {{}}\nimpl Tr{i} for u32 {{}}" for i in range(n))
        traits = " + ".join(f"Tr{i}" for i in range(n))
        if dim == "bounds":
            params, where = f"<T: {traits} + fmt::Debug>", ""
        else:
            params = "<T>"
            where = " where " + ", ".join(f"T: Tr{i}" for i in range(n)) + ", T: fmt::Debug"
        vexil = f'#[error("value {{value:?}}")]\npub struct S{params}{where} {{\n    pub value: T,\n}}'
        hand = (f"#[derive(Debug)]\npub struct S{params}{where} {{\n    pub value: T,\n}}\n"
                + _impls((params, "<T>", where), 'write!(f, "value {:?}", self.value)'))
    else:
        raise ValueError(dim)
    return prelude, vexil, hand


HEADER = "#![allow(dead_code, unused_imports)]\nuse std::error::Error;\nuse std::fmt;\n"


def crate_source(dim, n, flavour):
    prelude, vexil, hand = item(dim, n)
    body = "#[derive(vexil::Error, Debug)]\n" + vexil if flavour == "vexil" else hand
    return HEADER + prelude + "\n" + body + "\n"
