//! Grouping the engine's sources into translation units and compiling them,
//! as many at a time as cargo's jobserver lets this build script run.

use std::ffi::OsString;
use std::fs::{self, File, OpenOptions};
use std::io::{ErrorKind, Read, Write};
use std::path::{Path, PathBuf};
use std::process::{Child, Command};
use std::thread::sleep;
use std::time::Duration;

use super::fail;

/// At most this many units. Every unit parses the headers and instantiates
/// the shared templates again: in a user's cold check on 15 free cores, four
/// units at -Og take a quarter less wall time than two for a fifth more CPU.
/// Where other crates hold cargo's jobs, fewer units are free to start.
pub const MAX_UNITS: usize = 4;

/// The jobs this build script may run: its own, which cargo gave it by
/// running it, and the tokens it took from cargo's jobserver, given back when
/// dropped or released.
pub struct Slots {
    jobserver: Option<Jobserver>,
    tokens: Vec<u8>,
}

impl Slots {
    /// Takes up to `wanted - 1` tokens that are free now, without waiting:
    /// in a build whose other crates keep every core busy the engine is one
    /// unit, the cheapest in CPU; on idle cores it spreads over several.
    /// Without a jobserver (a build script run by hand), `NUM_JOBS` says how
    /// many jobs to run.
    pub fn take(wanted: usize) -> Slots {
        let jobserver = Jobserver::from_env();
        let mut tokens = Vec::new();
        match &jobserver {
            Some(jobserver) => {
                while tokens.len() + 1 < wanted {
                    match jobserver.try_acquire() {
                        Some(token) => tokens.push(token),
                        None => break,
                    }
                }
            }
            None => {
                let jobs: usize = std::env::var("NUM_JOBS")
                    .ok()
                    .and_then(|n| n.parse().ok())
                    .unwrap_or(1);
                tokens.resize(jobs.clamp(1, wanted.max(1)) - 1, 0);
            }
        }
        Slots { jobserver, tokens }
    }

    pub fn count(&self) -> usize {
        1 + self.tokens.len()
    }

    /// Gives one token back, while others are still running.
    fn release_one(&mut self) {
        if let Some(token) = self.tokens.pop() {
            if let Some(jobserver) = &self.jobserver {
                jobserver.release(token);
            }
        }
    }

    fn release_all(&mut self) {
        while !self.tokens.is_empty() {
            self.release_one();
        }
    }
}

impl Drop for Slots {
    fn drop(&mut self) {
        self.release_all();
    }
}

/// Cargo's jobserver, a pipe or named fifo holding one byte per free job,
/// named in `CARGO_MAKEFLAGS`. The pipe is opened again through /proc, so
/// that reading it without blocking leaves cargo's own end blocking.
struct Jobserver {
    read: File,
    write: File,
}

impl Jobserver {
    fn from_env() -> Option<Jobserver> {
        let flags = std::env::var("CARGO_MAKEFLAGS").ok()?;
        // The last of these options counts, as make has it.
        let auth = flags
            .split_whitespace()
            .filter_map(|flag| {
                flag.strip_prefix("--jobserver-auth=")
                    .or_else(|| flag.strip_prefix("--jobserver-fds="))
            })
            .next_back()?;
        let (read, write) = match auth.strip_prefix("fifo:") {
            Some(fifo) => (PathBuf::from(fifo), PathBuf::from(fifo)),
            None => {
                let (read, write) = auth.split_once(',')?;
                let fd = |n: &str| n.parse::<u32>().ok().map(|n| format!("/proc/self/fd/{n}"));
                (PathBuf::from(fd(read)?), PathBuf::from(fd(write)?))
            }
        };
        Some(Jobserver {
            read: open_nonblocking(&read)?,
            write: OpenOptions::new().write(true).open(write).ok()?,
        })
    }

    fn try_acquire(&self) -> Option<u8> {
        let mut token = [0u8];
        loop {
            match (&self.read).read(&mut token) {
                Ok(1) => return Some(token[0]),
                Err(e) if e.kind() == ErrorKind::Interrupted => continue,
                _ => return None,
            }
        }
    }

    fn release(&self, token: u8) {
        // A token that cannot go back only lowers cargo's parallelism.
        let _ = (&self.write).write_all(&[token]);
    }
}

#[cfg(unix)]
fn open_nonblocking(path: &Path) -> Option<File> {
    use std::os::unix::fs::OpenOptionsExt;
    // O_NONBLOCK, which std does not name.
    const NONBLOCK: i32 = if cfg!(any(target_os = "linux", target_os = "android")) {
        0o4000
    } else {
        0x4
    };
    OpenOptions::new()
        .read(true)
        .custom_flags(NONBLOCK)
        .open(path)
        .ok()
}

#[cfg(not(unix))]
fn open_nonblocking(_: &Path) -> Option<File> {
    None
}

/// Writes `count` translation units that include the sources between them,
/// balanced by size.
pub fn group_sources(out: &Path, sources: &[PathBuf], count: usize) -> Vec<PathBuf> {
    let mut by_size: Vec<(u64, &PathBuf)> = sources
        .iter()
        .map(|s| (fs::metadata(s).map(|m| m.len()).unwrap_or(0), s))
        .collect();
    by_size.sort_by(|a, b| b.0.cmp(&a.0).then_with(|| a.1.cmp(b.1)));
    let mut units: Vec<(u64, String)> = vec![(0, String::new()); count.min(sources.len()).max(1)];
    for (size, source) in by_size {
        let lightest = units.iter_mut().min_by_key(|u| u.0).unwrap();
        lightest.0 += size;
        lightest
            .1
            .push_str(&format!("#include \"{}\"\n", source.display()));
    }
    units
        .into_iter()
        .enumerate()
        .map(|(i, (_, text))| {
            let path = out.join(format!("engine_unit{i}.cc"));
            // Rewriting an unchanged unit would make it look new.
            if fs::read_to_string(&path).ok().as_deref() != Some(text.as_str()) {
                fs::write(&path, text).unwrap_or_else(|e| {
                    fail(&format!(
                        "vexil-derive: cannot write {}: {e}",
                        path.display()
                    ))
                });
            }
            path
        })
        .collect()
}

/// Compiles the units, at most one per slot at a time, giving tokens back
/// as soon as no unit is left to start.
pub fn compile_all(
    cxx: &OsString,
    flags: &[OsString],
    units: &[PathBuf],
    out: &Path,
    mut slots: Slots,
) -> Vec<PathBuf> {
    let objects: Vec<PathBuf> = units
        .iter()
        .enumerate()
        .map(|(i, unit)| {
            out.join(format!(
                "{}-{i}.o",
                unit.file_stem().unwrap_or_default().to_string_lossy()
            ))
        })
        .collect();
    let mut pending = units.iter().zip(&objects);
    let mut running: Vec<(Child, String)> = Vec::new();
    let mut failure = None;
    loop {
        while failure.is_none() && running.len() < slots.count() {
            let Some((unit, object)) = pending.next() else {
                break;
            };
            let mut cmd = Command::new(cxx);
            cmd.args(flags).arg("-c").arg(unit).arg("-o").arg(object);
            match cmd.spawn() {
                Ok(child) => running.push((child, format!("{cmd:?}"))),
                Err(e) => failure = Some(format!("could not compile the engine: {e}: {cmd:?}")),
            }
        }
        if running.is_empty() {
            break;
        }
        let mut i = 0;
        while i < running.len() {
            let status = match running[i].0.try_wait() {
                Ok(None) => {
                    i += 1;
                    continue;
                }
                Ok(Some(status)) if status.success() => None,
                Ok(Some(status)) => Some(status.to_string()),
                Err(e) => Some(e.to_string()),
            };
            let (_, cmd) = running.swap_remove(i);
            if let Some(status) = status {
                failure.get_or_insert(format!("could not compile the engine ({status}): {cmd}"));
            }
            if pending.len() == 0 || failure.is_some() {
                slots.release_one();
            }
        }
        sleep(Duration::from_millis(5));
    }
    drop(slots);
    if let Some(message) = failure {
        fail(&format!("vexil-derive: {message}"));
    }
    objects
}
