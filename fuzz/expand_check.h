// What both fuzz targets check of one expansion: no crash or sanitizer
// report (the sanitizers see to that), the status, an answer the bridge
// accepts, and the same bytes on a second run.
#ifndef VEXIL_FUZZ_EXPAND_CHECK_H_
#define VEXIL_FUZZ_EXPAND_CHECK_H_

#include <cstddef>
#include <cstdint>

namespace vexil::fuzz {

/// Expands the wire input `data` twice and aborts with a message on any
/// fault.
void expand_and_check(const uint8_t* data, size_t size);

}  // namespace vexil::fuzz

#endif  // VEXIL_FUZZ_EXPAND_CHECK_H_
