// No item derives Error here; an `Error` type of one's own is no derive.
#[derive(Debug)]
pub struct Error;

fn main() {
    let _ = "#[derive(Error)] in a string";
}
