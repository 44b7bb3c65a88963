//! The paths by which a derive names vexil's `Error`, and derives named
//! `Error` that are not vexil's.

mod by_path {
    #[derive(vexil::Error, Debug)]
    #[error("by path")]
    pub struct ByPath;

    #[derive(Debug, ::vexil::Error)]
    #[error("by absolute path")]
    pub struct ByAbsolutePath;
}

mod imported {
    use std::error::Error as _;
    use vexil::Error;

    #[derive(Error, Debug)]
    #[error("imported")]
    pub struct Imported;
}

mod renamed {
    use std::fmt;
    use vexil::{self as v, Error as Failure};

    #[derive(Failure, Debug)]
    #[error("renamed")]
    pub struct Renamed;

    #[derive(v::Error, Debug)]
    #[error("through the crate renamed: {0}")]
    pub struct CrateRenamed(fmt::Error);
}

mod glob {
    use other_derive::Display;
    use vexil::*;

    #[derive(Error, Debug, Display)]
    #[error("by glob")]
    pub struct ByGlob;

    mod inner {
        use super::*;

        #[derive(Error, Debug)]
        #[error("by the parent's glob")]
        pub struct ByParentGlob;
    }
}

mod other_crate {
    use other_derive::Error;

    #[derive(Error, Debug)]
    #[error("another crate's")]
    pub struct Imported;

    #[derive(other_derive::Error, Debug)]
    #[error("another crate's")]
    pub struct ByPath;

    fn body() {
        // A block sees the module's imports.
        #[derive(Error, Debug)]
        #[error("another crate's")]
        struct InBlock;

        {
            // And its own first.
            use vexil::Error;

            #[derive(Error, Debug)]
            #[error("vexil's again")]
            struct Shadowing;
        }
    }

    mod inner {
        // A module does not: a bare `Error` that nothing imports is vexil's.
        #[derive(Error, Debug)]
        #[error("nothing imported")]
        pub struct NothingImported;
    }
}

mod other_glob {
    use other_derive::*;

    #[derive(Error, Debug)]
    #[error("maybe another crate's")]
    pub struct ByGlob;
}

mod local {
    mod errors {
        pub use vexil::Error;
    }

    #[derive(errors::Error, Debug)]
    #[error("through a module")]
    pub struct ThroughModule;
}
