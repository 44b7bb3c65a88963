// Trait bounds for generic items: which field types mention a type
// parameter, and the predicates generated implementations add for them.
#ifndef VEXIL_GENERICS_H_
#define VEXIL_GENERICS_H_

#include <cstdint>
#include <string_view>

#include "attr/attr.h"
#include "platform/ident.h"
#include "platform/index_list.h"
#include "platform/name_table.h"
#include "platform/token.h"
#include "platform/token_runs.h"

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
  NameTable type_param_names_;
};

/// The walk behind `intersects`: sets `found`, never clears it.
void crawl(const ParamsInScope& in_scope, const syntax::Type& ty, bool& found);

/// Predicates collected while an implementation is built: bounds grouped by
/// type in the order the types first came, repeats dropped.
class InferredBounds {
 public:
  void insert(TokenStream ty, TokenStream bound);
  // The same, the arguments printed first.
  void insert(const syntax::Type& ty, TokenStream bound);
  void insert(const syntax::Type& ty, Trait bound);
  void insert(const Ident& ty, Trait bound);
  void insert(TokenStream ty, Trait bound);

  /// The item's where clause, its own predicates as written, then one
  /// `Type: A + B` per collected type; nothing when there are none at all.
  TokenStream augment_where_clause(const syntax::Generics& generics) const;

 private:
  TokenRuns types_;       // in order of first insertion
  TokenRuns bounds_;      // in order of insertion, repeats dropped
  IndexList bound_type_;  // the place in `types_` of each bound's type
  NameTable by_type_;     // type text -> place in `types_`
  NameTable seen_;        // "place bound-text" of each bound
  TextArena keys_;        // the tables' keys
};

}  // namespace vexil

#endif  // VEXIL_GENERICS_H_
