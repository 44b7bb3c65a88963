//! Measuring builds only (features `profile` and `profile-total`, never on
//! by default): times each derive, and with `profile` each call the bridge
//! makes into `proc_macro` and into the engine, counts the calls and tokens,
//! and appends one JSON line per derive to the file named by
//! `VEXIL_PROFILE_FILE`. `bench/bridge/run.py` drives it.

// With `profile-total` alone, nothing times the calls.
#![cfg_attr(not(feature = "profile"), allow(dead_code))]

use std::cell::RefCell;
use std::fmt::Write as _;
use std::io::Write as _;
use std::sync::OnceLock;
use std::time::Instant;

use proc_macro::{TokenStream, TokenTree};

/// What one timed region does. Input side first, then the engine, then the
/// answer's side, each named after the `proc_macro` call it makes.
#[derive(Clone, Copy)]
pub enum Phase {
    InIntoIter,
    InNext,
    InSpan,
    InIdentText,
    InLiteralText,
    InPunct,
    InGroupStream,
    InDrop,
    Engine,
    EngineFree,
    IdentNew,
    PunctNew,
    LiteralParse,
    LiteralMake,
    GroupNew,
    SetSpan,
    ResolvedAt,
    SourceParse,
    Reemit,
    CollectTrees,
    CollectStreams,
}

const PHASES: usize = Phase::CollectStreams as usize + 1;

const NAMES: [&str; PHASES] = [
    "in:TokenStream::into_iter",
    "in:IntoIter::next",
    "in:span",
    "in:Ident as Display",
    "in:Literal as Display",
    "in:as_char+spacing+delimiter",
    "in:Group::stream",
    "in:drop",
    "engine:vexil_derive",
    "engine:vexil_free",
    "out:Ident::new",
    "out:Punct::new",
    "out:Literal::from_str",
    "out:Literal::string+u32_unsuffixed",
    "out:Group::new",
    "out:set_span",
    "out:Span::resolved_at",
    "out:TokenStream::from_str",
    "out:TokenTree::clone",
    "out:collect<TokenTree>",
    "out:collect<TokenStream>",
];

/// What is counted, not timed.
#[derive(Clone, Copy)]
pub enum Count {
    InIdent,
    InPunct,
    InLiteral,
    InGroup,
    TagIdent,
    TagPunct,
    TagLiteral,
    TagOpen,
    TagReemit,
    TagSource,
    SourceBytes,
    AnswerBytes,
}

const COUNTS: usize = Count::AnswerBytes as usize + 1;

const COUNT_NAMES: [&str; COUNTS] = [
    "in_ident",
    "in_punct",
    "in_literal",
    "in_group",
    "tag_ident",
    "tag_punct",
    "tag_literal",
    "tag_open",
    "tag_reemit",
    "tag_source",
    "source_bytes",
    "answer_bytes",
];

#[derive(Clone, Copy)]
struct State {
    calls: [u64; PHASES],
    regions: [u64; PHASES],
    nanos: [u64; PHASES],
    counts: [u64; COUNTS],
}

const EMPTY: State = State {
    calls: [0; PHASES],
    regions: [0; PHASES],
    nanos: [0; PHASES],
    counts: [0; COUNTS],
};

thread_local! {
    static STATE: RefCell<State> = const { RefCell::new(EMPTY) };
}

pub fn record(phase: Phase, calls: u64, since: Instant) {
    let nanos = since.elapsed().as_nanos() as u64;
    STATE.with(|s| {
        let mut s = s.borrow_mut();
        s.calls[phase as usize] += calls;
        s.regions[phase as usize] += 1;
        s.nanos[phase as usize] += nanos;
    });
}

pub fn count(what: Count, n: u64) {
    STATE.with(|s| s.borrow_mut().counts[what as usize] += n);
}

/// What an empty timed region costs on average: inside its interval,
/// which the reader takes off each region's phase, and in all, which it
/// takes off the derive's total.
fn timer_nanos() -> (f64, f64) {
    static NANOS: OnceLock<(f64, f64)> = OnceLock::new();
    *NANOS.get_or_init(|| {
        const ROUNDS: u32 = 20_000;
        // Into a phase of their own, cleared after.
        let saved = STATE.with(|s| *s.borrow());
        let started = Instant::now();
        for _ in 0..ROUNDS {
            timed!(Engine, std::hint::black_box(()));
        }
        let whole = started.elapsed().as_nanos() as f64 / ROUNDS as f64;
        let inside = STATE.with(|s| s.borrow().nanos[Phase::Engine as usize]);
        let inside = (inside - saved.nanos[Phase::Engine as usize]) as f64 / ROUNDS as f64;
        STATE.with(|s| *s.borrow_mut() = saved);
        (inside, whole)
    })
}

/// When a derive started, by the clock and by its thread's CPU time.
pub struct Started {
    wall: Instant,
    cpu: u64,
}

pub fn start() -> Started {
    Started {
        cpu: thread_cpu_nanos(),
        wall: Instant::now(),
    }
}

/// CPU time of this thread: unlike the clock, it leaves out the time the
/// thread waited for a core, which a shared machine makes noisy.
fn thread_cpu_nanos() -> u64 {
    #[repr(C)]
    struct Timespec {
        sec: i64,
        nsec: i64,
    }
    extern "C" {
        fn clock_gettime(clock: i32, time: *mut Timespec) -> i32;
    }
    // Linux's number for it.
    const CLOCK_THREAD_CPUTIME_ID: i32 = 3;
    let mut t = Timespec { sec: 0, nsec: 0 };
    // SAFETY: `t` is a valid place for the answer.
    if !cfg!(target_os = "linux") || unsafe { clock_gettime(CLOCK_THREAD_CPUTIME_ID, &mut t) } != 0
    {
        return 0;
    }
    t.sec as u64 * 1_000_000_000 + t.nsec as u64
}

/// Ends one derive: writes its line, with `total` nanoseconds for the whole
/// derive and the size of its `output`, and clears the counters. With
/// `VEXIL_PROFILE_TOKENS`, also appends the output's `Debug` form (every
/// token with its spacing and span) to that file, for comparing two
/// bridges' output.
pub fn finish(started: Started, output: &TokenStream) {
    let total = started.wall.elapsed().as_nanos() as u64;
    let cpu = thread_cpu_nanos().saturating_sub(started.cpu);
    let state = STATE.with(|s| std::mem::replace(&mut *s.borrow_mut(), EMPTY));
    if let Some(path) = std::env::var_os("VEXIL_PROFILE_TOKENS") {
        append(path, &format!("{output:?}\n"));
    }
    let Some(path) = std::env::var_os("VEXIL_PROFILE_FILE") else {
        return;
    };
    let (inside, whole) = timer_nanos();
    let mut line = format!(
        "{{\"crate\":\"{}\",\"detail\":{},\"total_ns\":{total},\"cpu_ns\":{cpu},\"timer_ns\":{inside:.1},\"region_ns\":{whole:.1},\
         \"out_trees\":{},\"phases\":{{",
        // Which bridge: two built under other names may run in one compiler.
        env!("CARGO_PKG_NAME"),
        cfg!(feature = "profile"),
        trees_in(output.clone())
    );
    for (i, name) in NAMES.iter().enumerate() {
        let sep = if i == 0 { "" } else { "," };
        let (calls, regions, nanos) = (state.calls[i], state.regions[i], state.nanos[i]);
        let _ = write!(line, "{sep}\"{name}\":[{calls},{regions},{nanos}]");
    }
    line.push_str("},\"counts\":{");
    for (i, name) in COUNT_NAMES.iter().enumerate() {
        let sep = if i == 0 { "" } else { "," };
        let _ = write!(line, "{sep}\"{name}\":{}", state.counts[i]);
    }
    line.push_str("}}\n");
    append(path, &line);
}

/// One write per line: derives of other crates may append at once.
fn append(path: std::ffi::OsString, line: &str) {
    let file = std::fs::OpenOptions::new()
        .create(true)
        .append(true)
        .open(path);
    if let Ok(mut file) = file {
        let _ = file.write_all(line.as_bytes());
    }
}

/// Trees of `stream` at every depth, groups counted once each.
fn trees_in(stream: TokenStream) -> u64 {
    stream
        .into_iter()
        .map(|tree| match tree {
            TokenTree::Group(g) => 1 + trees_in(g.stream()),
            _ => 1,
        })
        .sum()
}
