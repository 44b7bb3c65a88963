//! The macOS host: Apple's clang with libc++, for the oldest macOS the
//! build targets.

/// The macOS version the engine must run on: `MACOSX_DEPLOYMENT_TARGET`,
/// else rustc's default for the host (10.12 on Intel, 11.0 on Apple
/// silicon).
pub fn deployment_target<'a>(setting: Option<&'a str>, host: &str) -> &'a str {
    match setting.map(str::trim) {
        Some(version) if !version.is_empty() => version,
        _ if host.starts_with("aarch64") => "11.0",
        _ => "10.12",
    }
}

/// Tells the compiler that version, which also turns on libc++'s checks
/// that the engine uses nothing newer.
pub fn version_min_flag(version: &str) -> String {
    format!("-mmacosx-version-min={version}")
}
