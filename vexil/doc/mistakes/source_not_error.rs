#[derive(vexil::Error, Debug)]
#[error("cannot load the settings")]
pub struct SettingsError {
    #[source]
    cause: String,
}
