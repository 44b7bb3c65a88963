#include "platform/syntax/path.h"

#include "platform/syntax/steps.h"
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

Result<void> parse_segment_ident(Cursor& c, Style style, const TokenTree*& out) {
  if (style == Style::Mod) return parse_any_ident(c, out);
  if (!peek_path_keyword(c)) return parse_ident(c, out);
  out = c.bump();
  return {};
}

// The segment's arguments; null when it has none.
Result<void> parse_arguments(Cursor& c, Arena& arena, Style style, const PathArguments*& out) {
  const TokenTree* t = c.peek();
  bool angle = peek_turbofish(c, '<') || (style == Style::Type && t && t->is_punct('<'));
  if (style != Style::Mod && angle) {
    const AngleBracketedGenericArguments* args = nullptr;
    VEXIL_TRY(AngleBracketedGenericArguments::read(c, arena, args));
    out = args;
  } else if (style == Style::Type && t && t->is_group(Delimiter::Parenthesis)) {
    const ParenthesizedGenericArguments* args = nullptr;
    VEXIL_TRY(ParenthesizedGenericArguments::read(c, arena, args));
    out = args;
  }
  return {};
}

// Segments separated by `::`, appended to `segments`.
Result<void> parse_segments(Cursor& c, Arena& arena, Style style, List<PathSegment>& segments) {
  do {
    const TokenTree* start = c.position();
    PathSegment segment{};
    VEXIL_TRY(parse_segment_ident(c, style, segment.ident));
    VEXIL_TRY(parse_arguments(c, arena, style, segment.arguments));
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
  QSelf* q = new (arena) QSelf{};
  q->lt = c.bump();
  VEXIL_TRY(read_type(c, arena, q->ty));
  q->as_token = optional_word(c, "as");
  if (q->as_token) VEXIL_TRY(read_path(c, arena, Style::Type, path));
  VEXIL_TRY(expect_punct(c, '>', q->gt));
  const TokenTree* colon2 = nullptr;
  VEXIL_TRY(expect_op(c, "::", colon2));
  if (!q->as_token) path.leading_colon = colon2;
  q->position = q->as_token ? static_cast<uint32_t>(path.segments.size()) : 0;
  qself = q;
  VEXIL_TRY(parse_segments(c, arena, style, path.segments));
  path.tokens = c.since(start);
  return {};
}

}  // namespace

Result<void> ReturnType::read(Cursor& c, Arena& arena, const ReturnType*& out) {
  const TokenTree* start = c.position();
  ReturnType* output = new (arena) ReturnType{};
  VEXIL_TRY(expect_op(c, "->", output->arrow));
  VEXIL_TRY(read_type_without_plus(c, arena, output->ty));
  output->tokens = c.since(start);
  out = output;
  return {};
}

Result<void> AngleBracketedGenericArguments::read(Cursor& c, Arena& arena,
                                                  const AngleBracketedGenericArguments*& out) {
  const TokenTree* start = c.position();
  auto* args = make_node<AngleBracketedGenericArguments>(arena);
  args->colon2 = optional_op(c, "::");
  VEXIL_TRY(expect_punct(c, '<', args->lt));
  VEXIL_TRY(read_until_gt(c, arena, args->args, &read_generic_argument_item));
  args->gt = c.bump();
  args->tokens = c.since(start);
  out = args;
  return {};
}

Result<const AngleBracketedGenericArguments*> AngleBracketedGenericArguments::parse(Cursor& c,
                                                                                    Arena& arena) {
  const AngleBracketedGenericArguments* args = nullptr;
  VEXIL_TRY(read(c, arena, args));
  return args;
}

Result<void> ParenthesizedGenericArguments::read(Cursor& c, Arena& arena,
                                                 const ParenthesizedGenericArguments*& out) {
  const TokenTree* start = c.position();
  auto* args = make_node<ParenthesizedGenericArguments>(arena);
  VEXIL_TRY(expect_group(c, Delimiter::Parenthesis, args->paren));
  Cursor inside = Cursor::inside(*args->paren);
  VEXIL_TRY(read_terminated(inside, arena, args->inputs, ',', &read_type_item));
  if (peek_op(c, "->")) VEXIL_TRY(ReturnType::read(c, arena, args->output));
  args->tokens = c.since(start);
  out = args;
  return {};
}

Result<void> Path::read(Cursor& c, Arena& arena, Path& out) {
  return read_path(c, arena, Style::Type, out);
}

Result<void> Path::read_mod_style(Cursor& c, Arena& arena, Path& out) {
  return read_path(c, arena, Style::Mod, out);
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

Result<void> TypePath::read(Cursor& c, Arena& arena, const TypePath*& out) {
  auto* ty = make_node<TypePath>(arena);
  VEXIL_TRY(parse_qualified(c, arena, Style::Type, ty->qself, ty->path));
  ty->tokens = ty->path.tokens;
  out = ty;
  return {};
}

Result<void> ExprPath::read(Cursor& c, Arena& arena, ExprPath& out) {
  VEXIL_TRY(parse_qualified(c, arena, Style::Expr, out.qself, out.path));
  out.tokens = out.path.tokens;
  return {};
}

Result<ExprPath> ExprPath::parse(Cursor& c, Arena& arena) {
  ExprPath expr{};
  VEXIL_TRY(read(c, arena, expr));
  return expr;
}

}  // namespace vexil::syntax
