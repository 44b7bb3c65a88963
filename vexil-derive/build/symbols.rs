//! Checks that the engine library defines the C entry points the bridge
//! calls. Without them the proc macro still links, and the Rust compiler
//! then reports only that it cannot load the crate. The archive and its ELF
//! objects are read here, so no `nm` need be installed; reading the 0.7 MB
//! library takes the build script a few milliseconds.

use std::fs;
use std::path::Path;

pub const ENTRY_POINTS: [&str; 2] = ["vexil_derive", "vexil_free"];

/// Symbols whose runtime (a sanitizer's, coverage's, profiling's) is not in
/// the process that loads the proc macro.
const FOREIGN_RUNTIMES: [&str; 9] = [
    "__asan_",
    "__ubsan_",
    "__tsan_",
    "__msan_",
    "__hwasan_",
    "__lsan_",
    "__sanitizer_",
    "__gcov_",
    "__llvm_profile_",
];

/// What the archive's objects say about the entry points.
#[derive(Default, Debug)]
pub struct Contents {
    pub objects: usize,
    pub defined: Vec<String>,
    /// Objects holding link-time bytecode instead of machine code.
    pub bytecode: usize,
    /// The first symbol needed from a runtime that is not loaded.
    pub foreign: Option<String>,
    /// Objects in a format not read here (Mach-O, COFF): trusted.
    pub unread: usize,
    /// The machine of the first ELF object.
    pub machine: Option<Machine>,
}

/// An ELF object's machine: 64-bit or not, and `e_machine`.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct Machine {
    pub wide: bool,
    pub number: usize,
}

impl std::fmt::Display for Machine {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        let bits = if self.wide { 64 } else { 32 };
        match self.number {
            3 => write!(f, "x86"),
            62 if self.wide => write!(f, "x86-64"),
            62 => write!(f, "x32"),
            40 => write!(f, "32-bit ARM"),
            183 => write!(f, "AArch64"),
            243 => write!(f, "{bits}-bit RISC-V"),
            n => write!(f, "{bits}-bit ELF machine {n}"),
        }
    }
}

/// The machine this build script runs on, which the proc macro runs on too.
fn host_machine() -> Option<Machine> {
    let exe = fs::read(std::env::current_exe().ok()?).ok()?;
    Elf::new(&exe)?.machine()
}

/// The engine library at `lib` defines both entry points and needs no
/// foreign runtime; otherwise one sentence saying why not.
pub fn check_library(lib: &Path) -> Result<(), String> {
    let bytes =
        fs::read(lib).map_err(|e| format!("vexil-derive cannot read {}: {e}", lib.display()))?;
    let contents = read_archive(&bytes).ok_or_else(|| {
        format!(
            "vexil-derive: the archiver did not write an ar archive at {}",
            lib.display()
        )
    })?;
    verdict(&contents, host_machine()).map_err(|cause| {
        format!(
            "vexil-derive: the engine library {}: {cause}",
            lib.display()
        )
    })
}

/// The cause, when `contents` would not give a proc macro loadable on
/// `host`.
pub fn verdict(contents: &Contents, host: Option<Machine>) -> Result<(), String> {
    if let (Some(found), Some(host)) = (contents.machine, host) {
        if found != host {
            return Err(format!(
                "holds {found} objects, which a proc macro running on this {host} host cannot load (are CXX or CXXFLAGS meant for the target of a cross build? set HOST_CXX or HOST_CXXFLAGS for the host)"
            ));
        }
    }
    if let Some(symbol) = &contents.foreign {
        return Err(format!(
            "needs `{symbol}` from a sanitizer or coverage runtime, which the Rust compiler does not load (remove -fsanitize, --coverage or -fprofile-* from the compiler's flags)"
        ));
    }
    let missing: Vec<&str> = ENTRY_POINTS
        .into_iter()
        .filter(|e| !contents.defined.iter().any(|d| d == e))
        .collect();
    if missing.is_empty() || contents.unread > 0 {
        return Ok(());
    }
    let missing = missing.join("` and `");
    if contents.bytecode > 0 {
        return Err(format!(
            "does not define `{missing}`: the compiler wrote link-time-optimisation bytecode instead of object code, from a -flto in its own configuration rather than in CXXFLAGS"
        ));
    }
    Err(format!(
        "does not define `{missing}` in any of its {} objects",
        contents.objects
    ))
}

/// The members of a System V or BSD ar archive, read for `Contents`;
/// nothing when the bytes are not an archive. A member this cannot make out
/// ends the reading and counts as unread: the check is there to explain a
/// broken library, never to fail a good one.
pub fn read_archive(bytes: &[u8]) -> Option<Contents> {
    let mut rest = bytes.strip_prefix(b"!<arch>\n")?;
    let mut contents = Contents::default();
    while !rest.is_empty() {
        let Some((name, data, next)) = member(rest) else {
            contents.unread += 1;
            break;
        };
        rest = next;
        // The symbol tables and the GNU table of long names.
        let index = ["/", "//", "/SYM64/"].contains(&name) || name.starts_with("__.SYMDEF");
        if !index {
            contents.objects += 1;
            read_object(data, &mut contents);
        }
    }
    Some(contents)
}

/// The first member of `bytes`: its name, its data, and what follows it.
fn member(bytes: &[u8]) -> Option<(&str, &[u8], &[u8])> {
    let header = bytes.get(..60)?;
    let name = std::str::from_utf8(&header[..16]).ok()?.trim_end();
    let size: usize = std::str::from_utf8(&header[48..58])
        .ok()?
        .trim()
        .parse()
        .ok()?;
    let data = bytes.get(60..60usize.checked_add(size)?)?;
    let next = bytes.get(60 + size + size % 2..).unwrap_or(&[]);
    // A BSD name longer than 16 bytes precedes the data.
    match name.strip_prefix("#1/") {
        Some(len) => {
            let len: usize = len.parse().ok()?;
            let long = std::str::from_utf8(data.get(..len)?).ok()?;
            Some((long.trim_end_matches('\0'), &data[len..], next))
        }
        None => Some((name, data, next)),
    }
}

fn read_object(data: &[u8], contents: &mut Contents) {
    if data.starts_with(b"BC\xC0\xDE") || data.starts_with(&[0xDE, 0xC0, 0x17, 0x0B]) {
        contents.bytecode += 1;
    } else if data.starts_with(b"\x7fELF") {
        if read_elf(data, contents).is_none() {
            contents.unread += 1;
        }
    } else {
        contents.unread += 1;
    }
}

/// Reads the ELF symbol table: defined global symbols, and undefined ones
/// from foreign runtimes. GCC's bytecode-only objects carry `__gnu_lto_slim`.
fn read_elf(data: &[u8], contents: &mut Contents) -> Option<()> {
    let elf = Elf::new(data)?;
    if contents.machine.is_none() {
        contents.machine = elf.machine();
    }
    let (shoff, shentsize, shnum) = if elf.wide {
        (elf.word(0x28, 8)?, elf.word(0x3A, 2)?, elf.word(0x3C, 2)?)
    } else {
        (elf.word(0x20, 4)?, elf.word(0x2E, 2)?, elf.word(0x30, 2)?)
    };
    let section = |i: usize| shoff + i * shentsize;
    for i in 0..shnum {
        let at = section(i);
        const SYMTAB: usize = 2;
        if elf.word(at + 4, 4)? != SYMTAB {
            continue;
        }
        let (offset, size, link, entsize) = if elf.wide {
            (
                elf.word(at + 0x18, 8)?,
                elf.word(at + 0x20, 8)?,
                elf.word(at + 0x28, 4)?,
                elf.word(at + 0x38, 8)?,
            )
        } else {
            (
                elf.word(at + 0x10, 4)?,
                elf.word(at + 0x14, 4)?,
                elf.word(at + 0x18, 4)?,
                elf.word(at + 0x24, 4)?,
            )
        };
        let strings = if elf.wide {
            elf.word(section(link) + 0x18, 8)?
        } else {
            elf.word(section(link) + 0x10, 4)?
        };
        for sym in (offset..offset.checked_add(size)?)
            .step_by(entsize.max(1))
            .skip(1)
        {
            let (info, shndx) = if elf.wide {
                (elf.word(sym + 4, 1)?, elf.word(sym + 6, 2)?)
            } else {
                (elf.word(sym + 12, 1)?, elf.word(sym + 14, 2)?)
            };
            let name = elf.string(strings + elf.word(sym, 4)?)?;
            let global = matches!(info >> 4, 1 | 2);
            if name == "__gnu_lto_slim" {
                contents.bytecode += 1;
            } else if shndx == 0 {
                if contents.foreign.is_none()
                    && FOREIGN_RUNTIMES.iter().any(|p| name.starts_with(p))
                {
                    contents.foreign = Some(name.to_string());
                }
            } else if global && ENTRY_POINTS.contains(&name) {
                contents.defined.push(name.to_string());
            }
        }
    }
    Some(())
}

struct Elf<'a> {
    data: &'a [u8],
    wide: bool,
    big: bool,
}

impl<'a> Elf<'a> {
    fn new(data: &'a [u8]) -> Option<Self> {
        data.starts_with(b"\x7fELF").then_some(Elf {
            data,
            wide: *data.get(4)? == 2,
            big: *data.get(5)? == 2,
        })
    }

    fn machine(&self) -> Option<Machine> {
        Some(Machine {
            wide: self.wide,
            number: self.word(0x12, 2)?,
        })
    }

    fn word(&self, at: usize, len: usize) -> Option<usize> {
        let bytes = self.data.get(at..at.checked_add(len)?)?;
        let fold = |n: u64, b: &u8| (n << 8) | u64::from(*b);
        let n = if self.big {
            bytes.iter().fold(0, fold)
        } else {
            bytes.iter().rev().fold(0, fold)
        };
        usize::try_from(n).ok()
    }

    fn string(&self, at: usize) -> Option<&str> {
        let tail = self.data.get(at..)?;
        let end = tail.iter().position(|&b| b == 0)?;
        std::str::from_utf8(&tail[..end]).ok()
    }
}
