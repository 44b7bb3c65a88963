// Items written by macro_rules reach the derive with their fragments in
// invisible groups; each must still parse where its fragment may stand.
#![allow(dead_code)]

macro_rules! error_struct {
    ($m:meta, $v:vis, $name:ident, $t:ty, $p:path, $l:literal) => {
        #[derive(vexil::Error, Debug)]
        #[$m]
        #[error($l)]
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
    ($v:vis, $t:ty, $l:literal, $d:expr) => {
        #[derive(vexil::Error, Debug)]
        #[repr(u8)]
        $v enum Fragments {
            #[error($l)]
            Tuple($t, u8) = $d,
            Named { inner: $t } = $l,
        }
    };
}

macro_rules! tuple_struct {
    ($v:vis, $name:ident, $t:ty) => {
        #[derive(vexil::Error, Debug)]
        $v struct $name($v $t, $t);
    };
}

error_struct!(doc = "documented", , Private, String, std::io::Error, 3);
error_struct!(allow(unused), pub, Public, u64, ::std::fmt::Error, 2);
error_enum!(pub(crate), Box<str>, 7, 1 + 1);
tuple_struct!(, Inherited, u8);
tuple_struct!(pub(crate), Restricted, ());

fn main() {}
