// Which fields a message mentions. Its pattern binds only those: a struct of
// thousands of fields whose message names two would otherwise make the
// compiler track thousands of locals.
#include "fmt/fmt.h"
#include "platform/xid.h"

namespace vexil {
namespace {

// `_12` as 12; false for another text, `_012` included, which binds no field.
bool tuple_local_position(std::string_view name, uint32_t& position) {
  if (name.size() < 2 || name[0] != '_' || (name[1] == '0' && name.size() > 2)) return false;
  uint64_t value = 0;
  for (char c : name.substr(1)) {
    if (!ascii::is_digit(c)) return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return false;
  }
  position = static_cast<uint32_t>(value);
  return true;
}

// A string literal whose escapes may spell a name (`"{\u{61}}"`): its
// words cannot be read from its text.
bool may_escape_letters(std::string_view literal) {
  for (size_t at = literal.find('\\'); at != std::string_view::npos;
       at = literal.find('\\', at + 2)) {
    if (at + 1 < literal.size() && (literal[at + 1] == 'x' || literal[at + 1] == 'u')) return true;
  }
  return false;
}

}  // namespace

FieldIndex::FieldIndex(FieldList fields) {
  if (!fields.empty() && fields[0].member.positional()) {
    tuple_size_ = static_cast<uint32_t>(fields.size());
    return;
  }
  for (uint32_t i = 0; i < fields.size(); ++i) named_.insert(fields[i].member.named()->unraw(), i);
}

uint32_t FieldIndex::find(const MemberUnraw& member) const {
  if (const MemberUnraw::Positional* position = member.positional())
    return position->index < tuple_size_ ? position->index : kNoField;
  return named_.find(member.named()->unraw());
}

uint32_t FieldIndex::find_local(std::string_view name) const {
  if (!positional()) return named_.find(name);
  uint32_t position = 0;
  return tuple_local_position(name, position) && position < tuple_size_ ? position : kNoField;
}

void FieldMentions::words(std::string_view text, const FieldIndex& index) {
  char32_t c = 0;
  while (!text.empty()) {
    size_t len = xid::decode_utf8(text, c);
    if (len == 0 || !xid::is_ident_continue(c)) {
      text.remove_prefix(len ? len : 1);
      continue;
    }
    bool starts_word = xid::is_ident_start(c);
    std::string_view word = take_ident(text);
    if (!starts_word) continue;
    if (uint32_t field = index.find_local(word); field != kNoField) mention(field);
  }
}

IndexList FieldMentions::sorted() const {
  IndexList out;
  for (uint32_t i = 0; i < mentioned_.size(); ++i)
    if (all_ || mentioned_[i]) out.push_back(i);
  return out;
}

void resolve_arguments(Display& display, FieldList fields, const FieldIndex& index,
                       FieldMentions& mentions) {
  // Located at the user's token, as errors about it are, but resolved as a
  // placeholder's binding is: where the item's field is bound, which may
  // differ from where the arguments were written.
  for (uint32_t tree : display.shorthands) {
    const TokenTree& t = display.arguments.trees()[tree];
    if (uint32_t field = index.find_local(t.text); field != kNoField)
      display.arguments.set_span(tree, Span::resolved_at(t.span, fields[field].member.span()));
  }
  for (const TokenTree& t : display.arguments.trees()) {
    if (t.kind == TokenKind::Ident) {
      if (uint32_t field = index.find_local(t.text); field != kNoField) mentions.mention(field);
    } else if (t.kind == TokenKind::Literal && t.text.find('"') != std::string_view::npos) {
      if (may_escape_letters(t.text))
        mentions.mention_all();
      else
        mentions.words(t.text, index);
    }
  }
}

}  // namespace vexil
