//! A transparent wrapper: a library's public error is a struct that keeps
//! its variants private and forwards `Display` and `source()` to them, so
//! they may change without breaking its users.
//!
//! `cargo run --example transparent_wrapper` looks up a few records and
//! prints each error with its causes.

mod store {
    use std::num::ParseIntError;

    /// The public error: opaque, with questions in place of variants.
    #[derive(vexil::Error, Debug)]
    #[error(transparent)]
    pub struct Error(#[from] Repr);

    impl Error {
        pub fn is_not_found(&self) -> bool {
            matches!(self.0, Repr::NotFound(_))
        }
    }

    /// The private variants, free to change.
    #[derive(vexil::Error, Debug)]
    pub(crate) enum Repr {
        #[error("no record {0}")]
        NotFound(u32),
        #[error("record {id} is damaged")]
        Damaged {
            id: u32,
            #[source]
            cause: ParseIntError,
        },
        // Forwards too: an I/O error shows as itself.
        #[error(transparent)]
        Io(#[from] std::io::Error),
    }

    /// Where the records live; record 2 is on a disk that is not mounted.
    fn load(id: u32) -> std::io::Result<Option<&'static str>> {
        match id {
            0 => Ok(Some("17")),
            1 => Ok(Some("x9")),
            2 => Err(std::io::Error::other("the disk is not mounted")),
            _ => Ok(None),
        }
    }

    fn read(id: u32) -> Result<u32, Repr> {
        let text = load(id)?.ok_or(Repr::NotFound(id))?; // io::Error -> Repr
        text.parse().map_err(|cause| Repr::Damaged { id, cause })
    }

    pub fn get(id: u32) -> Result<u32, Error> {
        Ok(read(id)?) // Repr -> Error
    }
}

fn main() {
    for id in 0..4 {
        println!("get {id}");
        match store::get(id) {
            Ok(value) => println!("  {value}"),
            Err(error) => {
                println!("error: {error} (not found: {})", error.is_not_found());
                let mut cause = std::error::Error::source(&error);
                while let Some(error) = cause {
                    println!("  caused by: {error}");
                    cause = error.source();
                }
            }
        }
    }
}
