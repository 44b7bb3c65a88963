/* The C interface between the Rust bridge and the engine.
 *
 * One call per derive: the bridge encodes the item's tokens, the engine
 * answers with the output tokens, and the bridge frees the answer with
 * vexil_free. Calls share no state, so they may run on several threads.
 * No exception crosses this interface.
 *
 * All integers are little-endian u32 unless noted; text is UTF-8 and not
 * terminated.
 *
 * Input: u32 flags (VEXIL_CAN_JOIN), u32 number of trees (a hint for the
 * reader), then trees in preorder until the end:
 *   IDENT   u8 tag, u8 raw, u32 len, text (without r#)
 *   PUNCT   u8 tag, u8 char, u8 joint
 *   LITERAL u8 tag, u32 len, text as written
 *   OPEN    u8 tag, u8 delimiter      ... contents ...   CLOSE u8 tag
 * Spans are not sent: the bridge numbers them from 1 in preorder, a group
 * taking three (its own, its opening and its closing delimiter) before its
 * contents; 0 is the call site. Trees are numbered from 0 in preorder.
 *
 * Output: trees in preorder until the end, each carrying a span, written as
 *   u8 op, u32 a, u32 b: op 0 is span a, op 1 is span a's location with
 *   span b's name resolution, op 2 is a joined with b.
 *   IDENT   u8 tag, u8 raw, span, u32 len, text
 *   PUNCT   u8 tag, u8 char, u8 joint, span
 *   LITERAL u8 tag, span, u32 len, text (checked by the bridge)
 *   OPEN    u8 tag, u8 delimiter, span (both delimiters)  ...  CLOSE u8 tag
 *   REEMIT  u8 tag, u32 k: input tree k again, exactly as it came
 *   SOURCE  u8 tag, u32 len, text: identifiers, punctuation and delimited
 *           groups of them, all at the call site, as Rust source for the
 *           bridge to parse in one step
 */
#ifndef VEXIL_ABI_H_
#define VEXIL_ABI_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  VEXIL_TAG_IDENT = 1,
  VEXIL_TAG_PUNCT = 2,
  VEXIL_TAG_LITERAL = 3,
  VEXIL_TAG_OPEN = 4,
  VEXIL_TAG_CLOSE = 5,
  VEXIL_TAG_REEMIT = 6,
  VEXIL_TAG_SOURCE = 7,
};

/* Delimiters, in both directions. */
enum {
  VEXIL_PARENTHESIS = 0,
  VEXIL_BRACE = 1,
  VEXIL_BRACKET = 2,
  VEXIL_NONE = 3,
};

/* Input flags. */
enum { VEXIL_CAN_JOIN = 1 };

/* Status of vexil_derive. */
enum {
  VEXIL_OK = 0,
  VEXIL_BAD_INPUT = 1, /* the input buffer is malformed */
  VEXIL_INTERNAL = 2,  /* the engine failed; the output is empty */
};

typedef struct vexil_output {
  uint8_t* data;
  size_t len;
} vexil_output;

/* Expands one #[derive(Error)] item. On VEXIL_OK, *out holds the answer,
 * which the caller releases with vexil_free; otherwise *out is empty. */
int vexil_derive(const uint8_t* input, size_t len, vexil_output* out);

/* Releases an answer of vexil_derive; an empty one is fine. */
void vexil_free(vexil_output* out);

#ifdef __cplusplus
}
#endif

#endif /* VEXIL_ABI_H_ */
