// Items written by macro_rules reach the derive with their fragments in
// invisible groups; each must still parse where its fragment may stand.
#![allow(dead_code)]

macro_rules! error_struct {
    ($m:meta, $v:vis, $name:ident, $t:ty, $p:path, $msg:literal, $l:literal) => {
        #[derive(vexil::Error, Debug)]
        #[$m]
        #[error($msg)]
        $v struct $name<T: Clone = $t> where $t: Clone {
            $v field: $t,
            #[source]
            path_typed: $p,
            generic: Vec<T>,
            array: [u8; $l],
        }
    };
}

macro_rules! error_enum {
    ($v:vis, $t:ty, $msg:literal, $l:literal, $d:expr) => {
        #[derive(vexil::Error, Debug)]
        #[repr(u8)]
        $v enum Fragments {
            #[error($msg)]
            Tuple($t, u8) = $d,
            #[error("named")]
            Named { inner: $t } = $l,
        }
    };
}

// Helper attributes, messages and paths passed as fragments are read as
// what they hold.
macro_rules! attribute_fragments {
    ($message:meta, $source:meta, $render:path) => {
        #[derive(vexil::Error, Debug)]
        #[$message]
        pub struct ByMeta {
            #[$source]
            inner: std::fmt::Error,
        }

        #[derive(vexil::Error, Debug)]
        pub enum ByPath {
            #[error(fmt = $render)]
            Rendered,
        }
    };
}

fn render<T>(formatter: &mut std::fmt::Formatter) -> std::fmt::Result {
    formatter.write_str(std::any::type_name::<T>())
}

attribute_fragments!(error("by meta: {inner}"), source, render::<u8>);

macro_rules! tuple_struct {
    ($v:vis, $name:ident, $t:ty) => {
        #[derive(vexil::Error, Debug)]
        #[error("{0:?} {1:?}")]
        $v struct $name($v $t, $t);
    };
}

error_struct!(doc = "documented", , Private, String, std::io::Error, "private", 3);
error_struct!(allow(unused), pub, Public, u64, ::std::fmt::Error, "public", 2);
error_enum!(pub(crate), Box<str>, "tuple {1}", 7, 1 + 1);
tuple_struct!(, Inherited, u8);
tuple_struct!(pub(crate), Restricted, ());

fn main() {}
