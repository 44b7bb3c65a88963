//! Which error `source()` returns for a source field behind references and
//! smart pointers: the one a method call on the field finds through
//! auto-deref, as written where the derive stands (the field of a struct is
//! a place, the binding of a variant a reference to one, an `Option`'s
//! `as_ref()` a reference), for each struct and variant form.

// The method calls below are the rule `source()` follows, spelt out.
#![allow(clippy::borrow_deref_ref, clippy::explicit_auto_deref)]

use std::error::Error;
use std::fmt;
use std::ops::Deref;
use std::pin::Pin;
use std::ptr;
use std::rc::Rc;
use std::sync::Arc;
use vexil::__private::AsDynError as _;

/// An error with a source, so that a transparent item has one to forward.
#[derive(vexil::Error, Debug)]
#[error("link")]
struct Link {
    #[source]
    cause: Cause,
}

#[derive(vexil::Error, Debug)]
#[error("cause")]
struct Cause;

fn link() -> Link {
    Link { cause: Cause }
}

trait Mine: Error {}
impl Mine for Link {}

/// A smart pointer of the user's own.
#[derive(Debug)]
struct Ptr<T>(T);

impl<T> Deref for Ptr<T> {
    type Target = T;
    fn deref(&self) -> &T {
        &self.0
    }
}

// A transparent item displays its field.
impl<T: fmt::Display> fmt::Display for Ptr<T> {
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        self.0.fmt(formatter)
    }
}

fn leak<T: ?Sized>(value: Box<T>) -> &'static T {
    Box::leak(value)
}

/// What `error` is, as far as these tests tell errors apart, and where.
fn kind(error: &(dyn Error + 'static)) -> (&'static str, *const ()) {
    let name = if error.is::<Link>() {
        "Link"
    } else if error.is::<&'static Link>() {
        "&Link"
    } else if error.is::<Box<Link>>() {
        "Box<Link>"
    } else if error.is::<Arc<Link>>() {
        "Arc<Link>"
    } else if error.is::<Arc<dyn Error + Send + Sync>>() {
        "Arc<dyn Error + Send + Sync>"
    } else {
        "another type"
    };
    (name, ptr::from_ref(error).cast())
}

fn shown(error: Option<&(dyn Error + 'static)>) -> String {
    error.map_or_else(|| "none".to_owned(), |error| format!("{:?}", kind(error)))
}

macro_rules! source_fields {
    ($($name:ident: $ty:ty = $value:expr;)*) => {
        $(
            #[allow(non_snake_case, dead_code)]
            mod $name {
                use super::*;

                #[derive(vexil::Error, Debug)]
                #[error("struct")]
                pub struct Struct {
                    #[source]
                    pub cause: $ty,
                }

                #[derive(vexil::Error, Debug)]
                pub enum Enum {
                    #[error("variant")]
                    Variant(#[source] $ty),
                }

                #[derive(vexil::Error, Debug)]
                #[error("optional")]
                pub struct Optional {
                    #[source]
                    pub cause: Option<$ty>,
                }

                #[derive(vexil::Error, Debug)]
                #[error(transparent)]
                pub struct Transparent(pub $ty);

                #[derive(vexil::Error, Debug)]
                pub enum TransparentEnum {
                    #[error(transparent)]
                    Variant($ty),
                }
            }
        )*

        #[test]
        fn sources_are_what_a_method_call_on_the_field_finds() {
            let mut wrong = Vec::new();
            $({
                use $name::*;
                let mut check = |form: &str, found: Option<&(dyn Error + 'static)>,
                                 expected: Option<&(dyn Error + 'static)>| {
                    if found.map(kind) != expected.map(kind) {
                        wrong.push(format!(
                            "{} {form}: {} instead of {}",
                            stringify!($ty), shown(found), shown(expected)
                        ));
                    }
                };

                let item = Struct { cause: $value };
                check("struct", item.source(), Some(item.cause.as_dyn_error()));

                let item = Enum::Variant($value);
                let Enum::Variant(binding) = &item;
                check("variant", item.source(), Some(binding.as_dyn_error()));

                let item = Optional { cause: Some($value) };
                let expected = item.cause.as_ref().map(|cause| cause.as_dyn_error());
                check("optional", item.source(), expected);
                check("optional, none", Optional { cause: None }.source(), None);

                let item = Transparent($value);
                check("transparent", item.source(), item.0.as_dyn_error().source());

                let item = TransparentEnum::Variant($value);
                let TransparentEnum::Variant(binding) = &item;
                check("transparent variant", item.source(), binding.as_dyn_error().source());
            })*
            assert!(wrong.is_empty(), "{}", wrong.join("\n"));
        }
    };
}

source_fields! {
    plain: Link = link();
    boxed: Box<Link> = Box::new(link());
    shared: Arc<Link> = Arc::new(link());
    counted: Rc<Link> = Rc::new(link());
    pinned: Pin<Box<Link>> = Box::pin(link());
    own_pointer: Ptr<Link> = Ptr(link());
    // A struct's field of reference type is tried for what it points to
    // first; a variant's binding or an `Option`'s `as_ref()` is itself a
    // reference, tried first.
    reference: &'static Link = leak(Box::new(link()));
    mutable_reference: &'static mut Link = Box::leak(Box::new(link()));
    reference_to_dyn: &'static dyn Error = leak(Box::new(link()));
    reference_to_dyn_send_sync: &'static (dyn Error + Send + Sync) = leak(Box::new(link()));
    // `dyn Mine` is an error, though not one of the trait objects `source()`
    // can return: only the reference to it is found.
    reference_to_own_dyn: &'static dyn Mine = leak(Box::new(link()));
    boxed_dyn: Box<dyn Error> = Box::new(link());
    boxed_dyn_send: Box<dyn Error + Send> = Box::new(link());
    boxed_dyn_sync: Box<dyn Error + Sync> = Box::new(link());
    boxed_dyn_send_sync: Box<dyn Error + Send + Sync> = Box::new(link());
    shared_dyn: Arc<dyn Error + Send + Sync> = Arc::new(link());
    counted_dyn: Rc<dyn Error> = Rc::new(link());
    // Behind two pointers, where the nearer one may be an error too.
    boxed_boxed_dyn: Box<Box<dyn Error>> = Box::new(Box::new(link()));
    counted_shared: Rc<Arc<Link>> = Rc::new(Arc::new(link()));
    counted_reference: Rc<&'static Link> = Rc::new(leak(Box::new(link())));
    counted_boxed_dyn: Rc<Box<dyn Error + Send + Sync>> = Rc::new(Box::new(link()));
    own_pointer_to_box: Ptr<Box<Link>> = Ptr(Box::new(link()));
    own_pointer_to_reference: Ptr<&'static Link> = Ptr(leak(Box::new(link())));
    three_deep: Rc<Rc<Box<dyn Error>>> = Rc::new(Rc::new(Box::new(link())));
}

/// `kind` tells a pointer from what it points to, or the table above would
/// pass however `source()` chose.
#[test]
fn kind_tells_a_pointer_from_its_pointee() {
    let shared = Arc::new(link());
    assert_ne!(kind(shared.as_dyn_error()), kind((*shared).as_dyn_error()));
    let reference: &'static Link = leak(Box::new(link()));
    assert_ne!(
        kind(reference.as_dyn_error()),
        kind((&reference).as_dyn_error())
    );
    assert_eq!(
        kind(reference.as_dyn_error()),
        kind(reference.as_dyn_error())
    );
}
