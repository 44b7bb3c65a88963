#[derive(vexil::Error, Debug)]
#[error("bad token")]
pub struct TokenError<'a> {
    #[source]
    cause: Inner<'a>,
}

#[derive(vexil::Error, Debug)]
#[error("{text}")]
pub struct Inner<'a> {
    text: &'a str,
}
