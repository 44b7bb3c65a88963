#include "platform/syntax/derive.h"

namespace vexil::syntax {
namespace {

Result<void> parse_where_clause(Cursor& c, Generics& generics) {
  Result<WhereClause> clause = WhereClause::parse(c);
  if (!clause.ok()) return std::move(clause.error());
  generics.where_clause = std::move(*clause);
  return {};
}

Result<void> parse_named_fields(Cursor& c, DataStruct& data) {
  Result<Fields> fields = Fields::parse_named(c);
  if (!fields.ok()) return std::move(fields.error());
  data.fields = std::move(*fields);
  return {};
}

// `S(A, B) where ..;`: the where clause follows the fields.
Result<void> parse_tuple_struct(Cursor& c, DataStruct& data, Generics& generics) {
  Result<Fields> fields = Fields::parse_unnamed(c);
  if (!fields.ok()) return std::move(fields.error());
  data.fields = std::move(*fields);
  Lookahead look(c);
  if (look.word("where")) {
    VEXIL_TRY(parse_where_clause(c, generics));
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
Result<void> parse_after_where(Cursor& c, DataStruct& data) {
  Lookahead look(c);
  if (look.group(Delimiter::Brace)) return parse_named_fields(c, data);
  if (!look.punct(';')) return look.error();
  data.semi = c.bump();
  return {};
}

Result<Data> parse_struct(Cursor& c, const TokenTree* struct_token, Generics& generics) {
  DataStruct data;
  data.struct_token = struct_token;
  Lookahead look(c);
  if (look.word("where")) {
    VEXIL_TRY(parse_where_clause(c, generics));
    VEXIL_TRY(parse_after_where(c, data));
  } else if (look.group(Delimiter::Parenthesis)) {
    VEXIL_TRY(parse_tuple_struct(c, data, generics));
  } else if (look.group(Delimiter::Brace)) {
    VEXIL_TRY(parse_named_fields(c, data));
  } else if (look.punct(';')) {
    data.semi = c.bump();
  } else {
    return look.error();
  }
  return Data(std::move(data));
}

Result<Data> parse_enum(Cursor& c, const TokenTree* enum_token, Generics& generics) {
  if (c.peek_word("where")) VEXIL_TRY(parse_where_clause(c, generics));
  DataEnum data;
  data.enum_token = enum_token;
  Result<const TokenTree*> brace = expect_group(c, Delimiter::Brace);
  if (!brace.ok()) return std::move(brace.error());
  data.brace = *brace;
  Cursor inside = Cursor::inside(*data.brace);
  Result<Punctuated<Variant>> variants = parse_terminated<Variant, ','>(inside, &Variant::parse);
  if (!variants.ok()) return std::move(variants.error());
  data.variants = std::move(*variants);
  return Data(std::move(data));
}

Result<Data> parse_union(Cursor& c, const TokenTree* union_token, Generics& generics) {
  if (c.peek_word("where")) VEXIL_TRY(parse_where_clause(c, generics));
  Result<Fields> fields = Fields::parse_named(c);
  if (!fields.ok()) return std::move(fields.error());
  return Data(DataUnion{union_token, std::move(*fields)});
}

}  // namespace

Result<DeriveInput> DeriveInput::parse(Cursor& c) {
  const TokenTree* start = c.position();
  DeriveInput input;
  Result<std::vector<Attribute>> attrs = parse_outer_attributes(c);
  if (!attrs.ok()) return std::move(attrs.error());
  input.attrs = std::move(*attrs);
  Result<Visibility> vis = Visibility::parse(c);
  if (!vis.ok()) return std::move(vis.error());
  input.vis = std::move(*vis);
  Lookahead look(c);
  if (!look.word("struct") && !look.word("enum") && !look.word("union")) return look.error();
  const TokenTree* keyword = c.bump();
  Result<const TokenTree*> ident = parse_ident(c);
  if (!ident.ok()) return std::move(ident.error());
  input.ident = *ident;
  Result<Generics> generics = Generics::parse(c);
  if (!generics.ok()) return std::move(generics.error());
  input.generics = std::move(*generics);
  Result<Data> data = keyword->is_word("struct") ? parse_struct(c, keyword, input.generics)
                      : keyword->is_word("enum") ? parse_enum(c, keyword, input.generics)
                                                 : parse_union(c, keyword, input.generics);
  if (!data.ok()) return std::move(data.error());
  input.data = std::move(*data);
  input.tokens = c.since(start);
  return input;
}

Result<DeriveInput> parse_derive_input(const TokenStream& input) {
  return parse_all(Cursor(input.range(), Span::call_site()), &DeriveInput::parse);
}

}  // namespace vexil::syntax
