/*
 * Run `i` ends where the next one starts, the last at the stream's end.
 */
#include "platform/token_runs.h"

namespace vexil {

TokenRange TokenRuns::operator[](size_t i) const {
  const TokenTree* trees = stream_.trees().data();
  size_t end = i + 1 < starts_.size() ? starts_[i + 1] : stream_.trees().size();
  return {trees + starts_[i], trees + end};
}

}  // namespace vexil
