// The cache of repeated passes left out: every pass of a called stream is walked. The replay built
// with this gives the conversions that the cache must not change.
#include "translate/pass_replay.h"

namespace tobrel {

void begin_pass(Converter& /*c*/, std::uint32_t& /*cursor*/) {}

void end_pass(Converter& /*c*/, std::uint32_t /*at*/) {}

}  // namespace tobrel
