// Display through a function of the user's, for the whole enum or one
// variant, beside a variant with a message of its own.
#[derive(vexil::Error, Debug)]
#[error(fmt = render)]
pub enum Custom {
    Code(u8),
    #[error(fmt = render_named)]
    Named { name: String },
    #[error("plain")]
    Plain,
}

fn render(code: &u8, f: &mut std::fmt::Formatter) -> std::fmt::Result {
    write!(f, "custom {code}")
}

fn render_named(name: &String, f: &mut std::fmt::Formatter) -> std::fmt::Result {
    write!(f, "named {name}")
}
