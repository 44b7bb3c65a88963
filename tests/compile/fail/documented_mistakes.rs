// The mistakes that the derive's documentation shows as compile_fail
// examples, included from the very files it shows: a doctest passes on any
// error, this records the errors each gives, which the documentation quotes
// (tests/documented_mistakes.rs checks the quotes against this record).

include!("../../../vexil/doc/mistakes/transparent_fields.rs");
include!("../../../vexil/doc/mistakes/from_extra_field.rs");
include!("../../../vexil/doc/mistakes/missing_message.rs");
include!("../../../vexil/doc/mistakes/fmt_on_struct.rs");
include!("../../../vexil/doc/mistakes/from_not_source.rs");
include!("../../../vexil/doc/mistakes/two_messages.rs");
include!("../../../vexil/doc/mistakes/ambiguous_position.rs");
include!("../../../vexil/doc/mistakes/borrowed_source.rs");
include!("../../../vexil/doc/mistakes/misplaced_attribute.rs");
include!("../../../vexil/doc/mistakes/bare_error.rs");
include!("../../../vexil/doc/mistakes/backtrace_on_stable.rs");
include!("../../../vexil/doc/mistakes/conflicting_from.rs");
include!("../../../vexil/doc/mistakes/source_not_error.rs");
include!("../../../vexil/doc/mistakes/field_without_display.rs");

fn main() {}
