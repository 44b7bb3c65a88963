// The items of the repository's fixtures that derive vexil's Error, as the
// compiler hands each to the derive: a corpus for tests and fuzzing.
#ifndef VEXIL_PLATFORM_CORPUS_TEST_UTIL_H_
#define VEXIL_PLATFORM_CORPUS_TEST_UTIL_H_

#include <string>
#include <string_view>
#include <vector>

namespace vexil {

/// The items in `source` with a `#[derive(..Error..)]`, at any depth (in
/// modules, functions and macro bodies), each printed without its derive
/// attribute. Nothing when `source` does not lex.
std::vector<std::string> derived_items(std::string_view source);

/// `derived_items` of every `.rs` file under the repository's `tests`,
/// `demo` and `vexil-expand/tests` directories, in path order; `root` is the
/// repository.
std::vector<std::string> fixture_items(const std::string& root);

}  // namespace vexil

#endif  // VEXIL_PLATFORM_CORPUS_TEST_UTIL_H_
