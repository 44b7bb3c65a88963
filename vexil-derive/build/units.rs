//! Grouping the engine's sources into translation units and compiling them.

use std::ffi::OsString;
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

use super::{fail, run};

/// At most this many units: past it, parsing the headers again costs more
/// than the parallelism saves (on 15 cores, 15 units build the engine a
/// quarter faster than 8).
pub const MAX_UNITS: usize = 16;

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

pub fn compile_all(
    cxx: &OsString,
    flags: &[OsString],
    units: &[PathBuf],
    out: &Path,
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
    std::thread::scope(|scope| {
        for (unit, object) in units.iter().zip(&objects) {
            scope.spawn(move || {
                let mut cmd = Command::new(cxx);
                cmd.args(flags).arg("-c").arg(unit).arg("-o").arg(object);
                run(&mut cmd, &format!("compile {}", unit.display()));
            });
        }
    });
    objects
}
