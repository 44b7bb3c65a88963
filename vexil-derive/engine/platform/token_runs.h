// Several token sequences kept in one stream, each a run of its trees: a
// list of sequences without a vector of streams, each with its own arrays.
#ifndef VEXIL_PLATFORM_TOKEN_RUNS_H_
#define VEXIL_PLATFORM_TOKEN_RUNS_H_

#include <cstddef>
#include <cstdint>

#include "platform/index_list.h"
#include "platform/token.h"

namespace vexil {

class TokenRuns {
 public:
  /// Starts the next run: what is pushed to the stream returned, until the
  /// next `start`, belongs to it.
  TokenStream& start() {
    starts_.push_back(static_cast<uint32_t>(stream_.trees().size()));
    return stream_;
  }
  /// Appends a run of `tokens`.
  void add(const TokenStream& tokens) { start().append(tokens); }
  /// Drops every run. The trees they had are kept but never seen again.
  void clear() { starts_.clear(); }

  size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  /// The trees of run `i`; valid until the next change.
  TokenRange operator[](size_t i) const;

  /// The runs as a range a template repeats over.
  struct Iterator {
    const TokenRuns* runs;
    TokenRange operator[](size_t i) const { return (*runs)[i]; }
  };
  Iterator begin() const { return {this}; }

 private:
  TokenStream stream_;
  IndexList starts_;  // where each run's trees begin
};

}  // namespace vexil

#endif  // VEXIL_PLATFORM_TOKEN_RUNS_H_
