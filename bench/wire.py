"""Rust source to the engine's input bytes (`vexil-derive/engine/abi.h`),
as the bridge sends an item: the benchmark drives engines of different
commits through their C interface alone, so the input is encoded here and
not with the engine's own lexer, whose C++ interface changes.

Covers what the benchmark's items hold: identifiers (raw too), lifetimes,
punctuation with its spacing, string, char and number literals, groups and
`///` / `//!` doc comments.
"""

import struct

TAG_IDENT, TAG_PUNCT, TAG_LITERAL, TAG_OPEN, TAG_CLOSE = 1, 2, 3, 4, 5
DELIMITERS = {"(": (0, ")"), "{": (1, "}"), "[": (2, "]")}
PUNCT = set("!#$%&*+,-./:;<=>?@^|~")


def _ident_char(c):
    return c.isalnum() or c == "_"


def _string_literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


class _Writer:
    def __init__(self):
        self.out = bytearray()
        self.trees = 0

    def ident(self, name, raw=False):
        data = name.encode()
        self.out += struct.pack("<BBI", TAG_IDENT, raw, len(data)) + data
        self.trees += 1

    def punct(self, ch, joint):
        self.out += struct.pack("<BBB", TAG_PUNCT, ord(ch), joint)
        self.trees += 1

    def literal(self, text):
        data = text.encode()
        self.out += struct.pack("<BI", TAG_LITERAL, len(data)) + data
        self.trees += 1

    def open(self, code):
        self.out += struct.pack("<BB", TAG_OPEN, code)
        self.trees += 1

    def close(self):
        self.out.append(TAG_CLOSE)

    def doc(self, text, inner):
        self.punct("#", inner)
        if inner:
            self.punct("!", False)
        self.open(DELIMITERS["["][0])
        self.ident("doc")
        self.punct("=", False)
        self.literal(_string_literal(text))
        self.close()


def _quoted_end(s, i, quote):
    """The index after the closing `quote` of a literal whose opening quote
    is at `i`."""
    i += 1
    while s[i] != quote:
        i += 2 if s[i] == "\\" else 1
    return i + 1


def _suffix_end(s, i):
    while i < len(s) and _ident_char(s[i]):
        i += 1
    return i


def encode(source):
    """(input bytes, trees) for the item in `source`; trees counts every
    token tree, a group once."""
    w = _Writer()
    closers = []
    s, i, n = source, 0, len(source)
    while i < n:
        c = s[i]
        if c.isspace():
            i += 1
        elif s.startswith("//", i):
            end = s.find("\n", i)
            end = n if end < 0 else end
            if s.startswith("///", i) and not s.startswith("////", i):
                w.doc(s[i + 3:end], False)
            elif s.startswith("//!", i):
                w.doc(s[i + 3:end], True)
            i = end
        elif s.startswith("r#", i) and i + 2 < n and _ident_char(s[i + 2]):
            end = _suffix_end(s, i + 2)
            w.ident(s[i + 2:end], raw=True)
            i = end
        elif c in "rb" and (s.startswith('r"', i) or s.startswith('r#"', i) or s.startswith('br"', i)):
            start = i
            i = s.index("r", i) + 1
            hashes = 0
            while s[i] == "#":
                hashes, i = hashes + 1, i + 1
            i = s.index('"' + "#" * hashes, i + 1) + 1 + hashes
            i = _suffix_end(s, i)
            w.literal(s[start:i])
        elif c == "b" and i + 1 < n and s[i + 1] in "\"'":
            end = _suffix_end(s, _quoted_end(s, i + 1, s[i + 1]))
            w.literal(s[i:end])
            i = end
        elif _ident_char(c) and not c.isdigit():
            end = _suffix_end(s, i)
            w.ident(s[i:end])
            i = end
        elif c.isdigit():
            end = _suffix_end(s, i)
            if end + 1 < n and s[end] == "." and s[end + 1].isdigit():
                end = _suffix_end(s, end + 1)
            w.literal(s[i:end])
            i = end
        elif c == '"':
            end = _suffix_end(s, _quoted_end(s, i, '"'))
            w.literal(s[i:end])
            i = end
        elif c == "'":
            # A lifetime is a joint quote and a name; else a char literal.
            end = _suffix_end(s, i + 1)
            if end > i + 1 and (end >= n or s[end] != "'"):
                w.punct("'", True)
                w.ident(s[i + 1:end])
                i = end
            else:
                end = _suffix_end(s, _quoted_end(s, i, "'"))
                w.literal(s[i:end])
                i = end
        elif c in DELIMITERS:
            code, closer = DELIMITERS[c]
            w.open(code)
            closers.append(closer)
            i += 1
        elif c in ")]}":
            if not closers or closers.pop() != c:
                raise ValueError(f"unbalanced `{c}` at {i}")
            w.close()
            i += 1
        elif c in PUNCT:
            nxt = s[i + 1] if i + 1 < n else ""
            joint = nxt in PUNCT and not (nxt == "/" and s[i + 2:i + 3] in ("/", "*"))
            w.punct(c, joint)
            i += 1
        else:
            raise ValueError(f"cannot encode {c!r} at {i}")
    if closers:
        raise ValueError("unclosed group")
    return struct.pack("<II", 0, w.trees) + bytes(w.out), w.trees


def write_inputs(path, sources):
    """Writes the items as the timer reads them: a u32 count, then each
    item's input as a u32 length and the bytes. Returns each item's trees."""
    encoded = [encode(s) for s in sources]
    with open(path, "wb") as f:
        f.write(struct.pack("<I", len(encoded)))
        for data, _ in encoded:
            f.write(struct.pack("<I", len(data)) + data)
    return [trees for _, trees in encoded]
