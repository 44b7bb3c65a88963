//! Checks that the engine's object, which its library holds alone, defines
//! the C entry points the bridge calls. Without them the proc macro still
//! links, and the Rust compiler then reports only that it cannot load the
//! crate. The ELF object is read here, so no `nm` need be installed;
//! reading it takes the build script a few milliseconds.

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

/// What the object says about the entry points.
#[derive(Default, Debug)]
pub struct Contents {
    /// Which of `ENTRY_POINTS` it defines.
    pub defined: [bool; 2],
    /// It holds link-time bytecode instead of machine code.
    pub bytecode: bool,
    /// The first symbol needed from a runtime that is not loaded.
    pub foreign: Option<String>,
    /// In a format not read here (Mach-O, COFF), or not whole: trusted.
    pub unread: bool,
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

/// The engine's `object`, archived in `lib`, defines both entry points and
/// needs no foreign runtime; otherwise one sentence saying why not.
pub fn check_object(object: &Path, lib: &Path) -> Result<(), String> {
    let bytes = fs::read(object)
        .map_err(|e| format!("vexil-derive cannot read {}: {e}", object.display()))?;
    verdict(&read_object(&bytes), host_machine()).map_err(|cause| {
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
    let mut missing = String::new();
    for (i, entry) in ENTRY_POINTS.iter().enumerate() {
        if !contents.defined[i] {
            if !missing.is_empty() {
                missing.push_str("` and `");
            }
            missing.push_str(entry);
        }
    }
    if missing.is_empty() || contents.unread {
        return Ok(());
    }
    if contents.bytecode {
        return Err(format!(
            "does not define `{missing}`: the compiler wrote link-time-optimisation bytecode instead of object code, from a -flto in its own configuration rather than in CXXFLAGS"
        ));
    }
    Err(format!("does not define `{missing}` in its object code"))
}

/// What the object in `data` says; one this cannot make out, or that is
/// not whole, is unread: the check is there to explain a broken library,
/// never to fail a good one.
pub fn read_object(data: &[u8]) -> Contents {
    let mut contents = Contents::default();
    if data.starts_with(b"BC\xC0\xDE") || data.starts_with(&[0xDE, 0xC0, 0x17, 0x0B]) {
        contents.bytecode = true;
    } else if read_elf(data, &mut contents).is_none() {
        contents.unread = true;
    }
    contents
}

/// Reads the ELF symbol table: defined global symbols, and undefined ones
/// from foreign runtimes. GCC's bytecode-only objects carry `__gnu_lto_slim`.
fn read_elf(data: &[u8], contents: &mut Contents) -> Option<()> {
    let elf = Elf::new(data)?;
    contents.machine = elf.machine();
    // Each field as [offset, size] in 32-bit objects, then in 64-bit ones.
    let shoff = elf.field(0, [0x20, 4, 0x28, 8])?;
    let shentsize = elf.field(0, [0x2E, 2, 0x3A, 2])?;
    for i in 0..elf.field(0, [0x30, 2, 0x3C, 2])? {
        let at = shoff.checked_add(i.checked_mul(shentsize)?)?;
        const SYMTAB: usize = 2;
        if elf.field(at, [4, 4, 4, 4])? != SYMTAB {
            continue;
        }
        let offset = elf.field(at, [0x10, 4, 0x18, 8])?;
        let end = offset.checked_add(elf.field(at, [0x14, 4, 0x20, 8])?)?;
        let entsize = elf.field(at, [0x24, 4, 0x38, 8])?.max(1);
        let link = elf.field(at, [0x18, 4, 0x28, 4])?;
        let strings = shoff.checked_add(link.checked_mul(shentsize)?)?;
        let strings = elf.field(strings, [0x10, 4, 0x18, 8])?;
        // The first symbol is the null one.
        let mut sym = offset.checked_add(entsize)?;
        while sym < end {
            let info = elf.field(sym, [12, 1, 4, 1])?;
            let shndx = elf.field(sym, [14, 2, 6, 2])?;
            let name = elf.string(strings.checked_add(elf.field(sym, [0, 4, 0, 4])?)?)?;
            let global = matches!(info >> 4, 1 | 2);
            if name == "__gnu_lto_slim" {
                contents.bytecode = true;
            } else if shndx == 0 {
                if contents.foreign.is_none()
                    && FOREIGN_RUNTIMES.iter().any(|p| name.starts_with(p))
                {
                    contents.foreign = Some(name.to_string());
                }
            } else if global {
                for (i, entry) in ENTRY_POINTS.iter().enumerate() {
                    contents.defined[i] |= name == *entry;
                }
            }
            sym = sym.checked_add(entsize)?;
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

    /// The field at `base` + the offset `layout` gives for this class.
    fn field(&self, base: usize, layout: [usize; 4]) -> Option<usize> {
        let (at, len) = if self.wide {
            (layout[2], layout[3])
        } else {
            (layout[0], layout[1])
        };
        self.word(base.checked_add(at)?, len)
    }

    fn machine(&self) -> Option<Machine> {
        Some(Machine {
            wide: self.wide,
            number: self.word(0x12, 2)?,
        })
    }

    fn word(&self, at: usize, len: usize) -> Option<usize> {
        let bytes = self.data.get(at..at.checked_add(len)?)?;
        let mut n: u64 = 0;
        for i in 0..len {
            let byte = if self.big {
                bytes[i]
            } else {
                bytes[len - 1 - i]
            };
            n = (n << 8) | u64::from(byte);
        }
        usize::try_from(n).ok()
    }

    fn string(&self, at: usize) -> Option<&str> {
        let tail = self.data.get(at..)?;
        let mut end = 0;
        while *tail.get(end)? != 0 {
            end += 1;
        }
        std::str::from_utf8(&tail[..end]).ok()
    }
}
