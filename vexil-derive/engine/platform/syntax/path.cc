#include "platform/syntax/path.h"

#include "platform/syntax/ty.h"

namespace vexil::syntax {
namespace {

// Where a path stands decides which generic arguments it may take.
enum class Style {
  Type,  // `Vec<T>`, `Fn(A) -> B`
  Expr,  // `f::<T>` only
  Mod,   // none, and any identifier
};

bool peek_turbofish(const Cursor& c, char open) {
  const TokenTree* t = c.peek(2);
  return peek_op(c, "::") && t && t->is_punct(open);
}

Result<const TokenTree*> parse_segment_ident(Cursor& c, Style style) {
  if (style == Style::Mod) return parse_any_ident(c);
  for (std::string_view word : {"self", "super", "crate", "Self"})
    if (c.peek_word(word)) return c.bump();
  return parse_ident(c);
}

Result<PathArguments> parse_arguments(Cursor& c, Style style) {
  const TokenTree* t = c.peek();
  bool angle = peek_turbofish(c, '<') || (style == Style::Type && t && t->is_punct('<'));
  if (style != Style::Mod && angle) {
    Result<AngleBracketedGenericArguments> args = AngleBracketedGenericArguments::parse(c);
    if (!args.ok()) return std::move(args.error());
    return PathArguments(std::move(*args));
  }
  if (style == Style::Type && t && t->is_group(Delimiter::Parenthesis)) {
    Result<ParenthesizedGenericArguments> args = ParenthesizedGenericArguments::parse(c);
    if (!args.ok()) return std::move(args.error());
    return PathArguments(std::move(*args));
  }
  return PathArguments();
}

Result<PathSegment> parse_segment(Cursor& c, Style style) {
  const TokenTree* start = c.position();
  PathSegment segment;
  Result<const TokenTree*> ident = parse_segment_ident(c, style);
  if (!ident.ok()) return std::move(ident.error());
  segment.ident = *ident;
  Result<PathArguments> arguments = parse_arguments(c, style);
  if (!arguments.ok()) return std::move(arguments.error());
  segment.arguments = std::move(*arguments);
  segment.tokens = c.since(start);
  return segment;
}

// Segments separated by `::`, appended to `segments`.
Result<void> parse_segments(Cursor& c, Style style, std::vector<PathSegment>& segments) {
  do {
    Result<PathSegment> segment = parse_segment(c, style);
    if (!segment.ok()) return std::move(segment.error());
    segments.push_back(std::move(*segment));
  } while (optional_op(c, "::"));
  return {};
}

Result<Path> parse_path(Cursor& c, Style style) {
  if (const TokenTree* group = peek_invisible_group(c)) {
    c.bump();
    Result<Path> path =
        parse_all(Cursor::inside(*group), [style](Cursor& in) { return parse_path(in, style); });
    if (path.ok()) path->tokens = {group, group->next()};
    return path;
  }
  const TokenTree* start = c.position();
  Path path;
  path.leading_colon = optional_op(c, "::");
  VEXIL_TRY(parse_segments(c, style, path.segments));
  path.tokens = c.since(start);
  return path;
}

// A path with an optional qualified self: `<T as Trait>::Name`, `<T>::f`.
template <class QualifiedPath>
Result<QualifiedPath> parse_qualified(Cursor& c, Style style) {
  const TokenTree* start = c.position();
  QualifiedPath q;
  if (!c.peek_punct('<')) {
    Result<Path> path = parse_path(c, style);
    if (!path.ok()) return std::move(path.error());
    q.path = std::move(*path);
    q.tokens = q.path.tokens;
    return q;
  }
  const TokenTree* lt = c.bump();
  Result<Type> ty = parse_type(c);
  if (!ty.ok()) return std::move(ty.error());
  const TokenTree* as_token = optional_word(c, "as");
  if (as_token) {
    Result<Path> trait = parse_path(c, Style::Type);
    if (!trait.ok()) return std::move(trait.error());
    q.path = std::move(*trait);
  }
  Result<const TokenTree*> gt = expect_punct(c, '>');
  if (!gt.ok()) return std::move(gt.error());
  Result<const TokenTree*> colon2 = expect_op(c, "::");
  if (!colon2.ok()) return std::move(colon2.error());
  if (!as_token) q.path.leading_colon = *colon2;
  q.qself = QSelf{lt, std::move(*ty), as_token ? q.path.segments.size() : 0, as_token, *gt};
  VEXIL_TRY(parse_segments(c, style, q.path.segments));
  q.tokens = q.path.tokens = c.since(start);
  return q;
}

}  // namespace

Result<ReturnType> ReturnType::parse(Cursor& c) {
  const TokenTree* start = c.position();
  Result<const TokenTree*> arrow = expect_op(c, "->");
  if (!arrow.ok()) return std::move(arrow.error());
  Result<Type> ty = parse_type_without_plus(c);
  if (!ty.ok()) return std::move(ty.error());
  return ReturnType{{c.since(start)}, *arrow, std::move(*ty)};
}

Result<AngleBracketedGenericArguments> AngleBracketedGenericArguments::parse(Cursor& c) {
  const TokenTree* start = c.position();
  AngleBracketedGenericArguments args;
  args.colon2 = optional_op(c, "::");
  Result<const TokenTree*> lt = expect_punct(c, '<');
  if (!lt.ok()) return std::move(lt.error());
  args.lt = *lt;
  while (!c.peek_punct('>')) {
    Result<GenericArgument> arg = GenericArgument::parse(c);
    if (!arg.ok()) return std::move(arg.error());
    args.args.push_value(std::move(*arg));
    if (c.peek_punct('>')) break;
    Result<const TokenTree*> comma = expect_punct(c, ',');
    if (!comma.ok()) return std::move(comma.error());
    args.args.push_punct(*comma);
  }
  args.gt = c.bump();
  args.tokens = c.since(start);
  return args;
}

Result<ParenthesizedGenericArguments> ParenthesizedGenericArguments::parse(Cursor& c) {
  const TokenTree* start = c.position();
  ParenthesizedGenericArguments args;
  Result<const TokenTree*> paren = expect_group(c, Delimiter::Parenthesis);
  if (!paren.ok()) return std::move(paren.error());
  args.paren = *paren;
  Cursor inside = Cursor::inside(*args.paren);
  Result<Punctuated<Type>> inputs = parse_terminated<Type, ','>(inside, &parse_type);
  if (!inputs.ok()) return std::move(inputs.error());
  args.inputs = std::move(*inputs);
  if (peek_op(c, "->")) {
    Result<ReturnType> output = ReturnType::parse(c);
    if (!output.ok()) return std::move(output.error());
    args.output = std::move(*output);
  }
  args.tokens = c.since(start);
  return args;
}

Result<Path> Path::parse(Cursor& c) { return parse_path(c, Style::Type); }
Result<Path> Path::parse_mod_style(Cursor& c) { return parse_path(c, Style::Mod); }

const TokenTree* Path::get_ident() const {
  if (leading_colon || segments.size() != 1) return nullptr;
  const PathSegment& only = segments[0];
  return std::holds_alternative<std::monostate>(only.arguments) ? only.ident : nullptr;
}

bool Path::is_ident(std::string_view word) const {
  const TokenTree* ident = get_ident();
  return ident && ident->is_word(word);
}

Result<TypePath> TypePath::parse(Cursor& c) { return parse_qualified<TypePath>(c, Style::Type); }
Result<ExprPath> ExprPath::parse(Cursor& c) { return parse_qualified<ExprPath>(c, Style::Expr); }

}  // namespace vexil::syntax
