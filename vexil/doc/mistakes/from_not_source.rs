#[derive(vexil::Error, Debug)]
#[error("the query failed")]
pub struct QueryError {
    #[source]
    cause: std::io::Error,
    #[from]
    parse: std::num::ParseIntError,
}
