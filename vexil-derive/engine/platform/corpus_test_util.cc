/*
 * Gathers test inputs from Rust sources: each struct, enum or union that derives `Error` is cut
 * out and printed without that derive. `fixture_items` finds the `.rs` files and passes each text
 * to `derived_items`, which lexes it and lets `collect` search the token tree. The search works on
 * tokens alone, so it also finds items inside macro bodies, which a parser would not see as items.
 */
#include "platform/corpus_test_util.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/lexer.h"
#include "platform/print.h"

namespace vexil {
namespace {

// An attribute is two sibling trees, `#` and a bracket group, which is why callers step by two. An
// inner attribute `#![..]` does not match, as `!` follows the `#`.
bool is_attribute(const TokenTree* t, const TokenTree* end) {
  return t != end && t->is_punct('#') && t->next() != end &&
         t->next()->is_group(Delimiter::Bracket);
}

// `#[derive(.., Error, ..)]` or `#[derive(vexil::Error)]`.
bool derives_error(const TokenTree& attribute) {
  TokenRange inside = TokenRange::inside(attribute);
  if (inside.empty() || !inside.begin->is_word("derive")) return false;
  const TokenTree* list = inside.begin->next();
  if (list == inside.end || !list->is_group(Delimiter::Parenthesis)) return false;
  TokenRange names = TokenRange::inside(*list);
  // Looks at each word of the list, so the last segment of `vexil::Error` matches as well as a
  // bare `Error`.
  for (const TokenTree* t = names.begin; t != names.end; t = t->next())
    if (t->is_word("Error")) return true;
  return false;
}

// The end of the item whose keyword is at `t`: past its braces, or past the
// `;` of a unit or tuple struct.
const TokenTree* item_end(const TokenTree* t, const TokenTree* end) {
  // A tuple struct's parentheses are passed over, so the item runs on through any `where` clause
  // to its `;`. Null means the range ended first.
  for (; t != end; t = t->next())
    if (t->is_group(Delimiter::Brace) || t->is_punct(';')) return t->next();
  return nullptr;
}

// Groups are searched before this level, so nested items come first: for `#[derive(Error)] struct
// A; mod m { #[derive(Error)] struct B; }` the result is `B`, then `A`.
void collect(TokenRange range, std::vector<std::string>& items) {
  for (const TokenTree* t = range.begin; t != range.end; t = t->next())
    if (t->is_group()) collect(TokenRange::inside(*t), items);
  for (const TokenTree* t = range.begin; t != range.end;) {
    if (!is_attribute(t, range.end)) {
      t = t->next();
      continue;
    }
    const TokenTree* start = t;
    bool derived = false;
    // Takes the whole run of attributes, since the derive may stand anywhere among them.
    for (; is_attribute(t, range.end); t = t->next()->next()) derived |= derives_error(*t->next());
    const TokenTree* keyword = t;
    // Steps over `pub` and a restriction such as `(crate)` to reach the keyword.
    if (keyword != range.end && keyword->is_word("pub")) keyword = keyword->next();
    if (keyword != range.end && keyword->is_group(Delimiter::Parenthesis))
      keyword = keyword->next();
    bool item = keyword != range.end && (keyword->is_word("struct") || keyword->is_word("enum") ||
                                         keyword->is_word("union"));
    const TokenTree* end = item ? item_end(keyword, range.end) : nullptr;
    // `t` is already past the attributes, so the loop still advances when the item is passed over.
    if (!derived || !end) continue;
    std::string text;
    // Drops a derive that lists `Error` whole, with any other traits in it; attributes such as
    // `#[error(..)]` stay.
    for (const TokenTree* a = start; a != t; a = a->next()->next())
      if (!derives_error(*a->next())) text += print(TokenRange{a, a->next()->next()}) + " ";
    text += print(TokenRange{t, end});
    items.push_back(std::move(text));
    t = end;
  }
}

}  // namespace

std::vector<std::string> derived_items(std::string_view source) {
  Result<TokenStream> tokens = lex(source);
  std::vector<std::string> items;
  if (tokens.ok()) collect(tokens->range(), items);
  return items;
}

std::vector<std::string> fixture_items(const std::string& root) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  // Directories that do not exist are skipped, so a wrong `root` gives an empty list rather than
  // an error.
  for (const char* dir : {"tests", "demo", "vexil-expand/tests"}) {
    fs::path base = fs::path(root) / dir;
    if (!fs::exists(base)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base))
      if (entry.is_regular_file() && entry.path().extension() == ".rs" &&
          entry.path().string().find("/target/") == std::string::npos)
        files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting keeps the corpus the same from run to run.
  std::sort(files.begin(), files.end());
  std::vector<std::string> items;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The returned strings own their text, so they do not depend on the temporary `text.str()`.
    for (std::string& item : derived_items(text.str())) items.push_back(std::move(item));
  }
  return items;
}

}  // namespace vexil
