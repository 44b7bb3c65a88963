/* A C interface for tools, not for the derive: lexes Rust source text into
 * token trees, each with the bytes it stands on, so that a tool can send an
 * item to vexil_derive (abi.h) and point back into the file. Built only
 * into crates that ask for the lexer; the derive never links it.
 *
 * Integers are little-endian u32 unless noted; text is UTF-8 and not
 * terminated. A range is u32 begin, u32 end: bytes [begin, end) of the
 * source.
 *
 * Output on VEXIL_OK: trees in preorder until the end, in the tags of
 * abi.h's input, each with its range:
 *   IDENT   u8 tag, u8 raw, range, u32 len, text (without r#)
 *   PUNCT   u8 tag, u8 char, u8 joint, range
 *   LITERAL u8 tag, range, u32 len, text as written
 *   OPEN    u8 tag, u8 delimiter, range of the opening delimiter
 *   ...contents...
 *   CLOSE   u8 tag, range of the closing delimiter
 * A doc comment comes as the attribute the compiler makes of it
 * (`#[doc = "..."]`), every token of it on the comment's range.
 *
 * Output on VEXIL_LEX_ERROR: range, u32 len, message: where the source
 * fails to lex and the compiler's words for it.
 */
#ifndef VEXIL_TOOL_LEX_ABI_H_
#define VEXIL_TOOL_LEX_ABI_H_

#include "abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status of vexil_lex, besides VEXIL_OK and VEXIL_INTERNAL. */
enum { VEXIL_LEX_ERROR = 3 };

/* Lexes `source`. On VEXIL_OK and VEXIL_LEX_ERROR, *out holds the answer,
 * which the caller releases with vexil_free; otherwise *out is empty. */
int vexil_lex(const uint8_t* source, size_t len, vexil_output* out);

#ifdef __cplusplus
}
#endif

#endif /* VEXIL_TOOL_LEX_ABI_H_ */
