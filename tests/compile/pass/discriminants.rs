// Discriminant expressions whose generic arguments hold commas.
#![allow(dead_code)]

const fn pick<A, B>(n: isize) -> isize {
    n
}

trait Base {
    const N: isize;
}

struct Ten;

impl Base for Ten {
    const N: isize = 10;
}

#[derive(vexil::Error, Debug)]
#[repr(isize)]
enum Coded {
    #[error("one")]
    One = pick::<u8, Vec<(u8, u16)>>(1),
    #[error("ten")]
    Ten = <Ten as Base>::N,
    #[error("less")]
    Less = (1 < 2) as isize + 20,
}

fn main() {}
