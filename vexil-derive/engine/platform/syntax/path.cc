/*
 * Reads Rust paths from a cursor into arena nodes. `read_path` takes an invisible group or a
 * leading `::`, then `parse_segments` loops over the segments and calls the `read` of the matching
 * argument form; those read types, which may hold paths again. `parse_qualified` handles `<T as
 * Trait>::` in front and keeps the trait's segments and the rest in one list. The `Style` handed
 * down decides which arguments are taken. Segments are appended to the caller's path, which must
 * start empty, while `out` pointers are set last, on success.
 */
#include "platform/syntax/path.h"

#include "platform/syntax/steps.h"
#include "platform/syntax/ty.h"

namespace vexil::syntax {
namespace {

// Where a path stands decides which generic arguments it may take.
enum class Style {
  Type,  // `Vec<T>`, `Fn(A) -> B`
  // A bare `<` stays unread in this style, since in an expression it may be a comparison.
  Expr,  // `f::<T>` only
  Mod,   // none, and any identifier
};

// Segments separated by `::`, appended to `segments`. Each segment's
// arguments are looked for only when a `<`, `::` or group follows it.
Result<void> parse_segments(Cursor& c, Arena& arena, Style style, List<PathSegment>& segments) {
  for (;;) {
    const TokenTree* ident = c.peek();
    // Mod looks at the token kind alone, so keywords such as `type` pass; the other styles accept
    // just the keywords that can name a segment.
    bool named =
        style == Style::Mod ? ident && ident->kind == TokenKind::Ident : is_segment_ident(ident);
    if (!named) return expected_ident(c);
    c.bump();
    PathSegment segment{};
    segment.ident = ident;
    const TokenTree* t = c.peek();
    bool sep = false;  // whether a `::` to another segment follows
    if (t && style != Style::Mod) {
      bool turbofish = false;
      if (is_path_sep(t, c.end())) {
        // A `::` is two trees, so `peek(2)` is the one behind it. In `Vec::<T>` that is `<` and
        // the `::` belongs to the arguments; in `a::b` it is `b` and the `::` separates segments.
        turbofish = is_punct_at(c.peek(2), '<');
        sep = !turbofish;
      }
      if (turbofish || (style == Style::Type && is_punct_at(t, '<'))) {
        const AngleBracketedGenericArguments* args = nullptr;
        VEXIL_TRY(AngleBracketedGenericArguments::read(c, arena, args));
        segment.arguments = args;
        // `t` now lies behind the cursor, so the separator is looked for at the new position, as
        // for the second `::` of `Vec::<T>::Iter`.
        sep = is_path_sep(c.position(), c.end());
      } else if (style == Style::Type && t->kind == TokenKind::Group &&
                 t->delimiter == Delimiter::Parenthesis) {
        const ParenthesizedGenericArguments* args = nullptr;
        VEXIL_TRY(ParenthesizedGenericArguments::read(c, arena, args));
        segment.arguments = args;
        sep = is_path_sep(c.position(), c.end());
      }
    } else if (t) {
      sep = is_path_sep(t, c.end());
    }
    // Taken before the separator is consumed, so the range covers the arguments but not the `::`
    // after them.
    segment.tokens = c.since(ident);
    segments.push(arena, segment);
    if (!sep) return {};
    // Steps over both colons. Another segment is now required, so `a::` fails in the next round.
    c.bump();
    c.bump();
  }
}

// Reads a path into `path`, which has no segments yet.
Result<void> read_path(Cursor& c, Arena& arena, Style style, Path& path) {
  const TokenTree* start = c.position();
  const TokenTree* t = c.peek();
  if (t && t->kind == TokenKind::Group && t->delimiter == Delimiter::None) {
    c.bump();
    Cursor inside = Cursor::inside(*t);
    VEXIL_TRY(read_path(inside, arena, style, path));
    // The path must fill the invisible group; leftover trees inside it are an error.
    if (!inside.eof()) return expect_end(inside);
    // Replaces the range the inner call set, which lies within the group, by the group itself.
    path.tokens = {t, t->next()};
    return {};
  }
  if (t && t->kind == TokenKind::Punct && is_path_sep(t, c.end())) {
    path.leading_colon = c.bump();
    c.bump();
  }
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
  // Without a trait, the `::` after `>` serves as the path's leading one, so `get_ident` returns
  // null for `<T>::f` although it has one segment.
  if (!q->as_token) path.leading_colon = colon2;
  // Must be counted before `parse_segments` appends the rest: `<T as a::B>::f` gives position 2
  // and ends with three segments.
  q->position = q->as_token ? static_cast<uint32_t>(path.segments.size()) : 0;
  qself = q;
  VEXIL_TRY(parse_segments(c, arena, style, path.segments));
  // Overwrites the range `read_path` set for the trait alone.
  path.tokens = c.since(start);
  return {};
}

}  // namespace

Result<void> ReturnType::read(Cursor& c, Arena& arena, const ReturnType*& out) {
  const TokenTree* start = c.position();
  ReturnType* output = new (arena) ReturnType{};
  VEXIL_TRY(expect_op(c, "->", output->arrow));
  // Rust allows no bare `+` bounds here: in `Fn(A) -> B + Send`, the `+ Send` belongs to the
  // surrounding bounds.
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
  // `read_until_gt` stops in front of the `>`, so this takes it.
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
  // The arrow stands outside the group, so it is looked for on `c`, not `inside`; without one,
  // `output` stays null.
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
  // Tests the pointer, so the empty list of `Fn()` counts as arguments too.
  return only.arguments ? nullptr : only.ident;
}

bool Path::is_ident(std::string_view word) const {
  const TokenTree* ident = get_ident();
  return ident && ident->is_word(word);
}

Result<void> TypePath::read(Cursor& c, Arena& arena, const TypePath*& out) {
  auto* ty = make_node<TypePath>(arena);
  if (is_punct_at(c.peek(), '<'))
    VEXIL_TRY(parse_qualified(c, arena, Style::Type, ty->qself, ty->path));
  else
    VEXIL_TRY(read_path(c, arena, Style::Type, ty->path));
  ty->tokens = ty->path.tokens;
  out = ty;
  return {};
}

Result<void> ExprPath::read(Cursor& c, Arena& arena, ExprPath& out) {
  // `out.qself` is not written for an unqualified path, so it must be null on entry, as the `{}`
  // in `parse` makes it.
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
