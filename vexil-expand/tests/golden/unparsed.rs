// Items the derive cannot parse get the error alone; the viewer goes on
// with the items after them.
#[derive(vexil::Error, Debug)]
pub struct Broken<T {
    t: T,
}

// An item cut short by the end of the file: the error is at the call site,
// the derive's path.
#[derive(Debug,
    vexil::Error)]
pub struct Cut