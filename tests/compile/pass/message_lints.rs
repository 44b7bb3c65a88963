// Messages that draw no lint from the compiler: escaped text-direction
// controls stay escaped (a raw one is denied), a fragment passed as an
// argument gets parentheses the `unused_parens` lint does not report, and a
// field the message does not mention is still read (private types with
// fields only Debug shows raise no `dead_code`).

#[derive(vexil::Error, Debug)]
#[error("a\u{202E}b {x} \u{2066}c\u{2069}")]
struct DirectionControls {
    x: u8,
}

#[derive(vexil::Error, Debug)]
#[error("{aé} {größe:?} {名前}")]
struct Scripts {
    aé: u8,
    größe: u8,
    名前: u8,
}

macro_rules! fragments {
    ($e:expr, $cond:expr, $t:ty, $p:path, $l:literal) => {
        #[derive(vexil::Error, Debug)]
        #[error("{} {} {} {} {} {}", $e, ($e), $e * 2, if $cond { 1 } else { 0 }, Vec::<$t>::new().len(), $p)]
        struct Fragments {
            unmentioned: u8,
        }

        #[derive(vexil::Error, Debug)]
        #[error("{} {}", $l, f($e))]
        enum FragmentVariants {
            One { unmentioned: u8 },
            Two(u8),
        }
    };
}

fn f(n: i32) -> i32 {
    n
}

fragments!(1 + 2, 1 < 2, Vec<u8>, std::f64::consts::PI, "lit");

#[derive(vexil::Error, Debug)]
#[error("{a}")]
struct SomeMentioned {
    a: u8,
    b: u8,
    c: (u8, u8),
}

#[derive(vexil::Error, Debug)]
#[error("{1}")]
struct SomePositional(u8, u8, u8);

fn main() {
    let errors: Vec<Box<dyn std::error::Error>> = vec![
        Box::new(DirectionControls { x: 1 }),
        Box::new(Scripts {
            aé: 1,
            größe: 2,
            名前: 3,
        }),
        Box::new(Fragments { unmentioned: 1 }),
        Box::new(FragmentVariants::One { unmentioned: 1 }),
        Box::new(FragmentVariants::Two(2)),
        Box::new(SomeMentioned {
            a: 1,
            b: 2,
            c: (3, 4),
        }),
        Box::new(SomePositional(1, 2, 3)),
    ];
    for error in errors {
        println!("{error} {error:?}");
    }
}
