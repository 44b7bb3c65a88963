/*
 * Parses the whole item a derive is written on into arena nodes that point back at the source
 * tokens. `parse_derive_input` checks group nesting, then `DeriveInput::read` takes attributes,
 * visibility, keyword, name and generics in source order and hands the rest to a body parser
 * picked by the keyword. The body parsers also fill the where clause of the shared `Generics`,
 * because it may stand before or after the fields. The first error returned by a step ends the
 * parse.
 */
#include "platform/syntax/derive.h"

#include "platform/syntax/steps.h"

namespace vexil::syntax {
namespace {

// Nodes and lists take about 70 bytes per token of a typical item; room
// for a little more up front parses most items into one chunk.
constexpr size_t kArenaBytesPerToken = 96;

// `S(A, B) where ..;`: the where clause follows the fields.
Result<void> parse_tuple_struct(Cursor& c, Arena& arena, DataStruct& data, Generics& generics) {
  VEXIL_TRY(Fields::read_unnamed(c, arena, data.fields));
  Lookahead look(c);
  if (look.word("where")) {
    // Once `where` is taken, a `;` is the sole way to end: `struct S(u8) where T: X` fails with
    // "expected `;`", without naming `where` again.
    VEXIL_TRY(WhereClause::read(c, arena, generics.where_clause));
    return expect_punct(c, ';', data.semi);
  }
  if (!look.punct(';')) return look.error();
  data.semi = c.bump();
  return {};
}

// `S where .. { .. }` or `S where ..;`.
Result<void> parse_after_where(Cursor& c, Arena& arena, DataStruct& data) {
  Lookahead look(c);
  // Parentheses are not tried here, since a tuple struct has its where clause after the fields.
  if (look.group(Delimiter::Brace)) return Fields::read_named(c, arena, data.fields);
  if (!look.punct(';')) return look.error();
  data.semi = c.bump();
  return {};
}

Result<void> parse_struct(Cursor& c, Arena& arena, const TokenTree* struct_token,
                          Generics& generics, const Data*& out) {
  auto* data = make_node<DataStruct>(arena);
  data->struct_token = struct_token;
  Lookahead look(c);
  if (look.word("where")) {
    VEXIL_TRY(WhereClause::read(c, arena, generics.where_clause));
    VEXIL_TRY(parse_after_where(c, arena, *data));
  } else if (look.group(Delimiter::Parenthesis)) {
    VEXIL_TRY(parse_tuple_struct(c, arena, *data, generics));
  } else if (look.group(Delimiter::Brace)) {
    VEXIL_TRY(Fields::read_named(c, arena, data->fields));
  } else if (look.punct(';')) {
    data->semi = c.bump();
  } else {
    return look.error();
  }
  // Set last, so a failed body leaves the caller's pointer as it was.
  out = data;
  return {};
}

Result<void> parse_enum(Cursor& c, Arena& arena, const TokenTree* enum_token, Generics& generics,
                        const Data*& out) {
  if (c.peek_word("where")) VEXIL_TRY(WhereClause::read(c, arena, generics.where_clause));
  auto* data = make_node<DataEnum>(arena);
  data->enum_token = enum_token;
  VEXIL_TRY(expect_group(c, Delimiter::Brace, data->brace));
  // The loop of `read_terminated`, with the item read in place.
  Cursor inside = Cursor::inside(*data->brace);
  // A comma may follow the last variant, but two variants need one between them: in `{ A B }` the
  // peek after `A` finds `B` and fails with "expected `,`".
  while (!inside.eof()) {
    Variant variant{};
    VEXIL_TRY(Variant::read(inside, arena, variant));
    data->variants.push_value(arena, variant);
    const TokenTree* t = inside.peek();
    if (!t) break;
    if (t->kind != TokenKind::Punct || t->ch != ',') return expected_token(inside, ",");
    data->variants.push_punct(arena, inside.bump());
  }
  out = data;
  return {};
}

Result<void> parse_union(Cursor& c, Arena& arena, const TokenTree* union_token, Generics& generics,
                         const Data*& out) {
  if (c.peek_word("where")) VEXIL_TRY(WhereClause::read(c, arena, generics.where_clause));
  auto* data = make_node<DataUnion>(arena);
  VEXIL_TRY(Fields::read_named(c, arena, data->fields));
  data->union_token = union_token;
  out = data;
  return {};
}

}  // namespace

Result<void> DeriveInput::read(Cursor& c, DeriveInput& input) {
  const TokenTree* start = c.position();
  // Replaces the arena before the first node is made in it. Ten trees left in the cursor ask for
  // 960 bytes.
  input.arena = Arena(kArenaBytesPerToken * static_cast<size_t>(c.end() - start));
  Arena& arena = input.arena;
  VEXIL_TRY(read_outer_attributes(c, arena, input.attrs));
  VEXIL_TRY(Visibility::read(c, arena, input.vis));
  Lookahead look(c);
  if (!look.word("struct") && !look.word("enum") && !look.word("union")) return look.error();
  const TokenTree* keyword = c.bump();
  VEXIL_TRY(parse_ident(c, input.ident));
  // Kept non-const here because the body parser still has to write the where clause into it;
  // `input.generics` points at this same node.
  Generics* generics = new (arena) Generics{};
  VEXIL_TRY(Generics::read(c, arena, *generics));
  input.generics = generics;
  if (keyword->is_word("struct")) {
    VEXIL_TRY(parse_struct(c, arena, keyword, *generics, input.data));
  } else if (keyword->is_word("enum")) {
    VEXIL_TRY(parse_enum(c, arena, keyword, *generics, input.data));
  } else {
    VEXIL_TRY(parse_union(c, arena, keyword, *generics, input.data));
  }
  input.tokens = c.since(start);
  return {};
}

Result<DeriveInput> parse_derive_input(const TokenStream& input) {
  VEXIL_TRY(check_group_nesting(input.range()));
  Cursor c(input.range(), Span::call_site());
  DeriveInput item{};
  VEXIL_TRY(DeriveInput::read(c, item));
  // Refuses leftovers such as the `x` in `struct S; x`.
  VEXIL_TRY(expect_end(c));
  return item;
}

}  // namespace vexil::syntax
