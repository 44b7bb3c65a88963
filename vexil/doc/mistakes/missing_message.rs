#[derive(vexil::Error, Debug)]
pub enum Fetch {
    #[error("timed out")]
    Timeout,
    Refused,
}
