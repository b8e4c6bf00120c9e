// The fight's shared random sequence: a linear congruential generator with a
// fixed increment and modulus 2^32 and a multiplier chosen by the server.
// Every sequence starts from 0 (the seed does not enter the state), so client
// and server draw the same values for the same multiplier.
#pragma once

#include <cstdint>

#include "src/shell/singleton.h"

class ServerRandom : public Singleton<ServerRandom> {
 public:
  /// Starts a sequence: value 0, multiplier a; seed is accepted and unused.
  void init(uint64_t seed, uint64_t a);
  /// Next value, (v * a + c) mod 2^32 with 64-bit wrap-around; 0 before init.
  uint64_t random();

  uint64_t m_v = 0;  // current value
  uint64_t m_a = 0;  // multiplier
  uint64_t m_c = 0;  // increment
  uint64_t m_m = 0;  // modulus
};
