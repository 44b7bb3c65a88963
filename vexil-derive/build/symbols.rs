//! Checks that the engine's object, which its library holds alone, defines
//! the C entry points the bridge calls. Without them the proc macro still
//! links, and the Rust compiler then reports only that it cannot load the
//! crate. The object is read here (ELF; COFF on Windows, Mach-O on macOS),
//! so no `nm` need be installed; reading it takes a few milliseconds.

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
    /// In a format not read here, or not whole: trusted.
    pub unread: bool,
    pub machine: Option<Machine>,
}

/// An object's machine: 64-bit or not, and its ELF `e_machine`, which
/// COFF's and Mach-O's machine numbers are read as.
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
    exe_machine(&fs::read(std::env::current_exe().ok()?).ok()?)
}

/// The machine of the program in `exe`: ELF, PE or Mach-O.
pub fn exe_machine(exe: &[u8]) -> Option<Machine> {
    if let Some(elf) = Elf::new(exe) {
        return elf.machine();
    }
    #[cfg(any(windows, test))]
    if exe.starts_with(b"MZ") {
        // The PE header, after its signature, starts as a COFF object does.
        let pe = le(exe, 0x3C, 4)?;
        if exe.get(pe..pe.checked_add(4)?)? == b"PE\0\0" {
            return coff_machine(le(exe, pe + 4, 2)?);
        }
    }
    #[cfg(any(target_os = "macos", test))]
    if exe.starts_with(&MACH_O_64) {
        return mach_o_machine(le(exe, 4, 4)?);
    }
    None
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
            "does not define `{missing}`: the compiler wrote link-time-optimisation bytecode instead of object code, from a -flto (or /GL) in its own configuration rather than in CXXFLAGS"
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
    } else {
        let read = read_elf(data, &mut contents).is_some();
        #[cfg(any(windows, test))]
        let read = read || read_coff(data, &mut contents).is_some();
        #[cfg(any(target_os = "macos", test))]
        let read = read || read_mach_o(data, &mut contents).is_some();
        contents.unread = !read;
    }
    contents
}

/// Notes a symbol of the object's table: the bytecode marker, a defined
/// global one, or an undefined one from a foreign runtime.
fn note(contents: &mut Contents, name: &str, defined: bool, global: bool) {
    if name == "__gnu_lto_slim" {
        contents.bytecode = true;
    } else if !defined {
        if contents.foreign.is_none() && FOREIGN_RUNTIMES.iter().any(|p| name.starts_with(p)) {
            contents.foreign = Some(name.to_string());
        }
    } else if global {
        for (i, entry) in ENTRY_POINTS.iter().enumerate() {
            contents.defined[i] |= name == *entry;
        }
    }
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
            note(contents, name, shndx != 0, matches!(info >> 4, 1 | 2));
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
        word(self.data, at, len, self.big)
    }

    fn string(&self, at: usize) -> Option<&str> {
        string(self.data.get(at..)?)
    }
}

/// The unsigned number of `len` bytes at `at`.
fn word(data: &[u8], at: usize, len: usize, big: bool) -> Option<usize> {
    let bytes = data.get(at..at.checked_add(len)?)?;
    let mut n: u64 = 0;
    for i in 0..len {
        let byte = if big { bytes[i] } else { bytes[len - 1 - i] };
        n = (n << 8) | u64::from(byte);
    }
    usize::try_from(n).ok()
}

#[cfg(any(windows, target_os = "macos", test))]
fn le(data: &[u8], at: usize, len: usize) -> Option<usize> {
    word(data, at, len, false)
}

/// The text up to the first NUL in `bytes`.
fn string(bytes: &[u8]) -> Option<&str> {
    let mut end = 0;
    while *bytes.get(end)? != 0 {
        end += 1;
    }
    std::str::from_utf8(&bytes[..end]).ok()
}

/// Marks the "big object" COFF header that holds more than 65,279 sections.
#[cfg(any(windows, test))]
const BIG_COFF_CLASS: [u8; 16] = [
    0xC7, 0xA1, 0xBA, 0xD1, 0xEE, 0xBA, 0xA9, 0x4B, 0xAF, 0x20, 0xFA, 0xF6, 0x6A, 0xA4, 0xDC, 0xB8,
];

#[cfg(any(windows, test))]
fn coff_machine(number: usize) -> Option<Machine> {
    let (wide, number) = match number {
        0x8664 => (true, 62),
        0x14C => (false, 3),
        0xAA64 => (true, 183),
        0x1C4 => (false, 40),
        _ => return None,
    };
    Some(Machine { wide, number })
}

/// Reads a COFF object's symbol table, in the plain or the big layout. Any
/// other header after the "no machine" signature is MSVC's `/GL` code,
/// which only the linker compiles.
#[cfg(any(windows, test))]
fn read_coff(data: &[u8], contents: &mut Contents) -> Option<()> {
    // (machine, symbol table, symbol count, size of a symbol, of its section)
    let (machine, table, count, size, section) = if le(data, 0, 4)? == 0xFFFF_0000 {
        if data.get(12..28)? != BIG_COFF_CLASS {
            contents.bytecode = true;
            return Some(());
        }
        (le(data, 6, 2)?, le(data, 48, 4)?, le(data, 52, 4)?, 20, 4)
    } else {
        (le(data, 0, 2)?, le(data, 8, 4)?, le(data, 12, 4)?, 18, 2)
    };
    contents.machine = Some(coff_machine(machine)?);
    let strings = table.checked_add(count.checked_mul(size)?)?;
    data.get(table..strings)?;
    // 32-bit x86 spells C names with a leading underscore.
    let prefix = if machine == 0x14C { "_" } else { "" };
    let mut i = 0;
    while i < count {
        let at = table + i * size;
        let name = if le(data, at, 4)? == 0 {
            string(data.get(strings.checked_add(le(data, at + 4, 4)?)?..)?)?
        } else {
            let short = &data[at..at + 8];
            string(short).or_else(|| std::str::from_utf8(short).ok())?
        };
        let name = name.strip_prefix(prefix).unwrap_or(name);
        // Section 0 is undefined; negative numbers are absolute or debug.
        let number = le(data, at + 12, section)?;
        let defined = number != 0 && number < 1 << (8 * section - 1);
        // External, or weak external.
        let class = data[at + 12 + section + 2];
        note(contents, name, defined, matches!(class, 2 | 105));
        i += 1 + usize::from(data[at + 12 + section + 3]);
    }
    Some(())
}

#[cfg(any(target_os = "macos", test))]
const MACH_O_64: [u8; 4] = [0xCF, 0xFA, 0xED, 0xFE];

#[cfg(any(target_os = "macos", test))]
fn mach_o_machine(cpu: usize) -> Option<Machine> {
    let number = match cpu {
        0x0100_0007 => 62,
        0x0100_000C => 183,
        _ => return None,
    };
    Some(Machine { wide: true, number })
}

/// Reads a 64-bit Mach-O object's symbol table (`LC_SYMTAB`).
#[cfg(any(target_os = "macos", test))]
fn read_mach_o(data: &[u8], contents: &mut Contents) -> Option<()> {
    if !data.starts_with(&MACH_O_64) {
        return None;
    }
    contents.machine = Some(mach_o_machine(le(data, 4, 4)?)?);
    let mut command = 32;
    for _ in 0..le(data, 16, 4)? {
        const SYMTAB: usize = 2;
        if le(data, command, 4)? == SYMTAB {
            let symbols = le(data, command + 8, 4)?;
            let strings = data.get(le(data, command + 16, 4)?..)?;
            for i in 0..le(data, command + 12, 4)? {
                let at = symbols.checked_add(i.checked_mul(16)?)?;
                let kind = *data.get(at + 4)?;
                // Debugging entries.
                if kind & 0xE0 != 0 {
                    continue;
                }
                let name = string(strings.get(le(data, at, 4)?..)?)?;
                // C names start with an underscore.
                let name = name.strip_prefix('_').unwrap_or(name);
                note(contents, name, kind & 0x0E != 0, kind & 1 != 0);
            }
        }
        command = command.checked_add(le(data, command + 4, 4)?)?;
    }
    Some(())
}
