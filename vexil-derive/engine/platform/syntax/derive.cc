#include "platform/syntax/derive.h"

namespace vexil::syntax {
namespace {

// Nodes and lists take about 70 bytes per token of a typical item; room
// for a little more up front parses most items into one chunk.
constexpr size_t kArenaBytesPerToken = 96;

Result<void> parse_where_clause(Cursor& c, Arena& arena, Generics& generics) {
  Result<WhereClause> clause = WhereClause::parse(c, arena);
  if (!clause.ok()) return std::move(clause.error());
  generics.where_clause = *clause;
  return {};
}

Result<void> parse_named_fields(Cursor& c, Arena& arena, DataStruct& data) {
  Result<Fields> fields = Fields::parse_named(c, arena);
  if (!fields.ok()) return std::move(fields.error());
  data.fields = *fields;
  return {};
}

// `S(A, B) where ..;`: the where clause follows the fields.
Result<void> parse_tuple_struct(Cursor& c, Arena& arena, DataStruct& data, Generics& generics) {
  Result<Fields> fields = Fields::parse_unnamed(c, arena);
  if (!fields.ok()) return std::move(fields.error());
  data.fields = *fields;
  Lookahead look(c);
  if (look.word("where")) {
    VEXIL_TRY(parse_where_clause(c, arena, generics));
    Result<const TokenTree*> semi = expect_punct(c, ';');
    if (!semi.ok()) return std::move(semi.error());
    data.semi = *semi;
    return {};
  }
  if (!look.punct(';')) return look.error();
  data.semi = c.bump();
  return {};
}

// `S where .. { .. }` or `S where ..;`.
Result<void> parse_after_where(Cursor& c, Arena& arena, DataStruct& data) {
  Lookahead look(c);
  if (look.group(Delimiter::Brace)) return parse_named_fields(c, arena, data);
  if (!look.punct(';')) return look.error();
  data.semi = c.bump();
  return {};
}

Result<const Data*> parse_struct(Cursor& c, Arena& arena, const TokenTree* struct_token,
                                 Generics& generics) {
  auto* data = make_node<DataStruct>(arena);
  data->struct_token = struct_token;
  Lookahead look(c);
  if (look.word("where")) {
    VEXIL_TRY(parse_where_clause(c, arena, generics));
    VEXIL_TRY(parse_after_where(c, arena, *data));
  } else if (look.group(Delimiter::Parenthesis)) {
    VEXIL_TRY(parse_tuple_struct(c, arena, *data, generics));
  } else if (look.group(Delimiter::Brace)) {
    VEXIL_TRY(parse_named_fields(c, arena, *data));
  } else if (look.punct(';')) {
    data->semi = c.bump();
  } else {
    return look.error();
  }
  return data;
}

Result<const Data*> parse_enum(Cursor& c, Arena& arena, const TokenTree* enum_token,
                               Generics& generics) {
  if (c.peek_word("where")) VEXIL_TRY(parse_where_clause(c, arena, generics));
  auto* data = make_node<DataEnum>(arena);
  data->enum_token = enum_token;
  Result<const TokenTree*> brace = expect_group(c, Delimiter::Brace);
  if (!brace.ok()) return std::move(brace.error());
  data->brace = *brace;
  Cursor inside = Cursor::inside(*data->brace);
  VEXIL_TRY(parse_terminated(inside, arena, data->variants, &Variant::parse));
  return data;
}

Result<const Data*> parse_union(Cursor& c, Arena& arena, const TokenTree* union_token,
                                Generics& generics) {
  if (c.peek_word("where")) VEXIL_TRY(parse_where_clause(c, arena, generics));
  Result<Fields> fields = Fields::parse_named(c, arena);
  if (!fields.ok()) return std::move(fields.error());
  auto* data = make_node<DataUnion>(arena);
  data->union_token = union_token;
  data->fields = *fields;
  return data;
}

}  // namespace

Result<DeriveInput> DeriveInput::parse(Cursor& c) {
  const TokenTree* start = c.position();
  DeriveInput input;
  input.arena = Arena(kArenaBytesPerToken * static_cast<size_t>(c.end() - start));
  Arena& arena = input.arena;
  Result<List<Attribute>> attrs = parse_outer_attributes(c, arena);
  if (!attrs.ok()) return std::move(attrs.error());
  input.attrs = *attrs;
  Result<Visibility> vis = Visibility::parse(c, arena);
  if (!vis.ok()) return std::move(vis.error());
  input.vis = *vis;
  Lookahead look(c);
  if (!look.word("struct") && !look.word("enum") && !look.word("union")) return look.error();
  const TokenTree* keyword = c.bump();
  Result<const TokenTree*> ident = parse_ident(c);
  if (!ident.ok()) return std::move(ident.error());
  input.ident = *ident;
  Result<Generics> parsed_generics = Generics::parse(c, arena);
  if (!parsed_generics.ok()) return std::move(parsed_generics.error());
  Generics* generics = arena.make(*parsed_generics);
  input.generics = generics;
  Result<const Data*> data = keyword->is_word("struct") ? parse_struct(c, arena, keyword, *generics)
                             : keyword->is_word("enum") ? parse_enum(c, arena, keyword, *generics)
                                                        : parse_union(c, arena, keyword, *generics);
  if (!data.ok()) return std::move(data.error());
  input.data = *data;
  input.tokens = c.since(start);
  return input;
}

Result<DeriveInput> parse_derive_input(const TokenStream& input) {
  VEXIL_TRY(check_group_nesting(input.range()));
  Cursor c(input.range(), Span::call_site());
  Result<DeriveInput> item = DeriveInput::parse(c);
  if (item.ok()) VEXIL_TRY(expect_end(c));
  return item;
}

}  // namespace vexil::syntax
