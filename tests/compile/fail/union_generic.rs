// A generic union's fallback `Error` and `Display` carry its parameters,
// bounds and where clause, so generic and concrete uses raise nothing more.

use std::error::Error;
use std::fmt;

#[derive(vexil::Error)]
union Slot<'a, T: Copy, const N: usize>
where
    T: Clone,
{
    value: T,
    text: &'a str,
    bytes: [u8; N],
}

impl<'a, T: Copy, const N: usize> fmt::Debug for Slot<'a, T, N>
where
    T: Clone,
{
    fn fmt(&self, formatter: &mut fmt::Formatter) -> fmt::Result {
        formatter.write_str("Slot")
    }
}

fn as_error<'s, 'a, T: Copy, const N: usize>(slot: &'s Slot<'a, T, N>) -> &'s (dyn Error + 's) {
    slot
}

fn main() {
    let slot: Slot<'_, u8, 4> = Slot { text: "raw" };
    let _ = as_error(&slot).to_string();
    let _ = slot.to_string();
}
