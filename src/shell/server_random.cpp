#include "src/shell/server_random.h"

namespace {
constexpr uint64_t kIncrement = 342091294934ULL;  // 0x4FA63AE8D6
constexpr uint64_t kModulus = 4294967296ULL;      // 2^32
}  // namespace

void ServerRandom::init(uint64_t /*seed*/, uint64_t a) {
  m_v = 0;
  m_a = a;
  m_c = kIncrement;
  m_m = kModulus;
}

uint64_t ServerRandom::random() {
  // Before init the modulus is 0; the sequence then stays at 0 rather than
  // dividing by zero.
  uint64_t next = m_v * m_a + m_c;
  m_v = m_m == 0 ? next : next % m_m;
  return m_v;
}
