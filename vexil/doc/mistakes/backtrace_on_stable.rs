#[derive(vexil::Error, Debug)]
#[error("the request failed")]
pub struct RequestError {
    backtrace: std::backtrace::Backtrace,
}
