use std::backtrace::Backtrace;
use std::error::request_ref;

#[derive(vexil::Error, Debug)]
#[error("bad port number")]
pub struct PortError {
    #[from]
    cause: std::num::ParseIntError,
    // Found by its type; `From` captures it.
    backtrace: Backtrace,
}

#[derive(vexil::Error, Debug)]
pub enum ConfigError {
    // No backtrace of its own: `#[backtrace]` on the source makes
    // `provide()` pass the request on to it.
    #[error("bad configuration")]
    Port {
        #[from]
        #[backtrace]
        source: PortError,
    },
}

fn main() {
    let port = PortError::from("80a".parse::<u16>().unwrap_err());
    let error = ConfigError::from(port);
    let backtrace = request_ref::<Backtrace>(&error).expect("the port error's backtrace");
    let ConfigError::Port { source: port } = &error;
    assert!(std::ptr::eq(backtrace, &port.backtrace));
}
