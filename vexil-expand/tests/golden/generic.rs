// Generic items get the bounds their fields need, and no more.
#[derive(vexil::Error, Debug)]
#[error("{value} failed: {detail:?}")]
pub struct Failed<T, D, S>
where
    S: Clone,
{
    value: T,
    detail: D,
    #[source]
    cause: S,
}

#[derive(vexil::Error, Debug)]
pub enum Either<L, R: std::fmt::Debug> {
    #[error("left: {0}")]
    Left(#[from] L),
    #[error(transparent)]
    Right(R),
}
