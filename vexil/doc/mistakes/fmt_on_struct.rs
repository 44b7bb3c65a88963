#[derive(vexil::Error, Debug)]
#[error(fmt = render)]
pub struct Render {
    code: u32,
}
