// Trait bounds for generic items: which field types mention a type
// parameter, and the predicates generated implementations add for them.
#ifndef VEXIL_GENERICS_H_
#define VEXIL_GENERICS_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "attr/attr.h"
#include "platform/ident.h"
#include "platform/token.h"

namespace vexil::syntax {
struct Generics;
struct Type;
}  // namespace vexil::syntax

namespace vexil {

/// The names of an item's type parameters (not its lifetimes or
/// constants). Refers to the item's generics.
class ParamsInScope {
 public:
  explicit ParamsInScope(const syntax::Generics& generics);

  /// Whether `ty` mentions one of the parameters where a bound on the type
  /// is useful: as a path's first segment, or inside angle-bracketed
  /// arguments and qualified selves; not behind references, in tuples,
  /// arrays, trait objects and the like.
  bool intersects(const syntax::Type& ty) const;
  bool contains(std::string_view name) const;

 private:
  std::vector<std::string_view> type_param_names_;  // sorted
};

/// The walk behind `intersects`: sets `found`, never clears it.
void crawl(const ParamsInScope& in_scope, const syntax::Type& ty, bool& found);

/// Predicates collected while an implementation is built: bounds grouped by
/// type in the order the types first came, repeats dropped.
class InferredBounds {
 public:
  void insert(TokenStream ty, TokenStream bound);
  /// Prints the arguments first: a parsed type, `Self` (an `Ident`), a
  /// `Trait`, or tokens.
  template <class Ty, class Bound>
  void insert(const Ty& ty, const Bound& bound) {
    insert(TokenStream(tokens_for(ty)), TokenStream(tokens_for(bound)));
  }

  /// The item's where clause, its own predicates as written, then one
  /// `Type: A + B` per collected type; nothing when there are none at all.
  TokenStream augment_where_clause(const syntax::Generics& generics) const;

 private:
  // What `insert` takes, as tokens; out of line, so that this header needs
  // neither the syntax nodes nor the templates that print them.
  static TokenStream tokens_for(const syntax::Type& ty);
  static TokenStream tokens_for(const Ident& ident);
  static TokenStream tokens_for(Trait trait);
  static const TokenStream& tokens_for(const TokenStream& tokens) { return tokens; }

  struct Entry {
    TokenStream ty;
    std::vector<std::string> seen_bounds;  // texts, few per type
    std::vector<TokenStream> bound_list;
  };
  std::unordered_map<std::string, size_t> by_type_;  // type text -> entry
  std::vector<Entry> entries_;                       // in order of first insertion
};

}  // namespace vexil

#endif  // VEXIL_GENERICS_H_
