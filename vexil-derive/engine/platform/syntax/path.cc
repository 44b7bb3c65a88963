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
  if (peek_path_keyword(c)) return c.bump();
  return parse_ident(c);
}

// The segment's arguments; null when it has none.
Result<const PathArguments*> parse_arguments(Cursor& c, Arena& arena, Style style) {
  const TokenTree* t = c.peek();
  bool angle = peek_turbofish(c, '<') || (style == Style::Type && t && t->is_punct('<'));
  if (style != Style::Mod && angle) {
    Result<const AngleBracketedGenericArguments*> args =
        AngleBracketedGenericArguments::parse(c, arena);
    if (!args.ok()) return std::move(args.error());
    return *args;
  }
  if (style == Style::Type && t && t->is_group(Delimiter::Parenthesis)) {
    Result<const ParenthesizedGenericArguments*> args =
        ParenthesizedGenericArguments::parse(c, arena);
    if (!args.ok()) return std::move(args.error());
    return *args;
  }
  return nullptr;
}

// Segments separated by `::`, appended to `segments`.
Result<void> parse_segments(Cursor& c, Arena& arena, Style style, List<PathSegment>& segments) {
  do {
    const TokenTree* start = c.position();
    PathSegment segment;
    Result<const TokenTree*> ident = parse_segment_ident(c, style);
    if (!ident.ok()) return std::move(ident.error());
    segment.ident = *ident;
    Result<const PathArguments*> arguments = parse_arguments(c, arena, style);
    if (!arguments.ok()) return std::move(arguments.error());
    segment.arguments = *arguments;
    segment.tokens = c.since(start);
    segments.push(arena, segment);
  } while (optional_op(c, "::"));
  return {};
}

// Reads a path into `path`, which has no segments yet.
Result<void> read_path(Cursor& c, Arena& arena, Style style, Path& path) {
  if (const TokenTree* group = peek_invisible_group(c)) {
    c.bump();
    Cursor inside = Cursor::inside(*group);
    VEXIL_TRY(read_path(inside, arena, style, path));
    VEXIL_TRY(expect_end(inside));
    path.tokens = {group, group->next()};
    return {};
  }
  const TokenTree* start = c.position();
  path.leading_colon = optional_op(c, "::");
  VEXIL_TRY(parse_segments(c, arena, style, path.segments));
  path.tokens = c.since(start);
  return {};
}

// A path with an optional qualified self, `<T as Trait>::Name` or `<T>::f`,
// read into `qself` and `path`, which has no segments yet; the path's
// tokens are the whole of it.
Result<void> parse_qualified(Cursor& c, Arena& arena, Style style, const QSelf*& qself,
                             Path& path) {
  if (!c.peek_punct('<')) return read_path(c, arena, style, path);
  const TokenTree* start = c.position();
  const TokenTree* lt = c.bump();
  Result<const Type*> ty = parse_type(c, arena);
  if (!ty.ok()) return std::move(ty.error());
  const TokenTree* as_token = optional_word(c, "as");
  if (as_token) VEXIL_TRY(read_path(c, arena, Style::Type, path));
  Result<const TokenTree*> gt = expect_punct(c, '>');
  if (!gt.ok()) return std::move(gt.error());
  Result<const TokenTree*> colon2 = expect_op(c, "::");
  if (!colon2.ok()) return std::move(colon2.error());
  if (!as_token) path.leading_colon = *colon2;
  uint32_t position = as_token ? static_cast<uint32_t>(path.segments.size()) : 0;
  qself = arena.make(QSelf{lt, *ty, position, as_token, *gt});
  VEXIL_TRY(parse_segments(c, arena, style, path.segments));
  path.tokens = c.since(start);
  return {};
}

}  // namespace

Result<const ReturnType*> ReturnType::parse(Cursor& c, Arena& arena) {
  const TokenTree* start = c.position();
  Result<const TokenTree*> arrow = expect_op(c, "->");
  if (!arrow.ok()) return std::move(arrow.error());
  Result<const Type*> ty = parse_type_without_plus(c, arena);
  if (!ty.ok()) return std::move(ty.error());
  return arena.make(ReturnType{{c.since(start)}, *arrow, *ty});
}

Result<const AngleBracketedGenericArguments*> AngleBracketedGenericArguments::parse(Cursor& c,
                                                                                    Arena& arena) {
  const TokenTree* start = c.position();
  auto* args = make_node<AngleBracketedGenericArguments>(arena);
  args->colon2 = optional_op(c, "::");
  Result<const TokenTree*> lt = expect_punct(c, '<');
  if (!lt.ok()) return std::move(lt.error());
  args->lt = *lt;
  VEXIL_TRY(parse_until_gt(c, arena, args->args, &GenericArgument::parse));
  args->gt = c.bump();
  args->tokens = c.since(start);
  return args;
}

Result<const ParenthesizedGenericArguments*> ParenthesizedGenericArguments::parse(Cursor& c,
                                                                                  Arena& arena) {
  const TokenTree* start = c.position();
  auto* args = make_node<ParenthesizedGenericArguments>(arena);
  Result<const TokenTree*> paren = expect_group(c, Delimiter::Parenthesis);
  if (!paren.ok()) return std::move(paren.error());
  args->paren = *paren;
  Cursor inside = Cursor::inside(*args->paren);
  VEXIL_TRY(parse_terminated(inside, arena, args->inputs, &parse_type));
  if (peek_op(c, "->")) {
    Result<const ReturnType*> output = ReturnType::parse(c, arena);
    if (!output.ok()) return std::move(output.error());
    args->output = *output;
  }
  args->tokens = c.since(start);
  return args;
}

Result<Path> Path::parse(Cursor& c, Arena& arena) {
  Path path;
  VEXIL_TRY(read_path(c, arena, Style::Type, path));
  return path;
}

Result<Path> Path::parse_mod_style(Cursor& c, Arena& arena) {
  Path path;
  VEXIL_TRY(read_path(c, arena, Style::Mod, path));
  return path;
}

const TokenTree* Path::get_ident() const {
  if (leading_colon || segments.size() != 1) return nullptr;
  const PathSegment& only = segments[0];
  return only.arguments ? nullptr : only.ident;
}

bool Path::is_ident(std::string_view word) const {
  const TokenTree* ident = get_ident();
  return ident && ident->is_word(word);
}

Result<const TypePath*> TypePath::parse(Cursor& c, Arena& arena) {
  auto* ty = make_node<TypePath>(arena);
  VEXIL_TRY(parse_qualified(c, arena, Style::Type, ty->qself, ty->path));
  ty->tokens = ty->path.tokens;
  return ty;
}

Result<ExprPath> ExprPath::parse(Cursor& c, Arena& arena) {
  ExprPath expr;
  VEXIL_TRY(parse_qualified(c, arena, Style::Expr, expr.qself, expr.path));
  expr.tokens = expr.path.tokens;
  return expr;
}

}  // namespace vexil::syntax
