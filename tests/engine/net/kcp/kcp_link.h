// An in-process datagram link for the KCP core: one direction, seeded, on
// virtual time. Each datagram may be lost, duplicated, damaged and delayed
// by a random latency (so reordered). Once warm it allocates nothing when
// no datagram is damaged, so benches can count the core's allocations.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <random>
#include <span>
#include <vector>

namespace kcp_test {

struct LinkOptions {
  double loss = 0;          // chance a datagram is dropped
  uint32_t min_delay = 10;  // latency range in ms
  uint32_t max_delay = 10;
  double duplicate = 0;  // chance a datagram arrives twice
  double damage = 0;     // chance a datagram's length or header is spoilt
};

class Link {
 public:
  Link(uint64_t seed, LinkOptions o) : rng_(seed), o_(o) {}

  void Send(uint32_t now, std::span<const uint8_t> d) {
    ++sent;
    if (o_.loss > 0 && Chance(o_.loss)) {
      ++dropped;
      return;
    }
    int copies = o_.duplicate > 0 && Chance(o_.duplicate) ? 2 : 1;
    duplicated += copies - 1;
    for (int c = 0; c < copies; ++c) {
      size_t slot = Slot();
      Packet& p = slots_[slot];
      p.bytes.assign(d.begin(), d.end());
      if (o_.damage > 0 && Chance(o_.damage)) Damage(p.bytes);
      uint32_t delay = o_.min_delay;
      if (o_.max_delay > o_.min_delay)
        delay += std::uniform_int_distribution<uint32_t>(0, o_.max_delay - o_.min_delay)(rng_);
      p.at = now + delay;
      p.seq = seq_++;
      heap_.push_back(slot);
      std::push_heap(heap_.begin(), heap_.end(), Later{this});
    }
  }

  // Hands every datagram due by now to fn, earliest first.
  template <class F>
  void Deliver(uint32_t now, F&& fn) {
    while (!heap_.empty() && static_cast<int32_t>(now - slots_[heap_.front()].at) >= 0) {
      std::pop_heap(heap_.begin(), heap_.end(), Later{this});
      size_t slot = heap_.back();
      heap_.pop_back();
      fn(std::span<const uint8_t>(slots_[slot].bytes));
      free_.push_back(slot);
    }
  }

  size_t in_flight() const { return heap_.size(); }

  // Makes room for n more datagrams in flight.
  void Reserve(size_t n) {
    for (size_t i = 0; i < n; ++i) {
      slots_.emplace_back();
      slots_.back().bytes.reserve(kSlotBytes);  // any datagram of the default MTU
      free_.push_back(slots_.size() - 1);
    }
    heap_.reserve(slots_.size());
  }

  uint64_t sent = 0, dropped = 0, duplicated = 0, damaged = 0;

 private:
  struct Packet {
    uint32_t at = 0;
    uint64_t seq = 0;
    std::vector<uint8_t> bytes;
  };
  struct Later {
    const Link* l;
    bool operator()(size_t a, size_t b) const {
      const Packet& x = l->slots_[a];
      const Packet& y = l->slots_[b];
      int32_t d = static_cast<int32_t>(x.at - y.at);
      return d != 0 ? d > 0 : x.seq > y.seq;
    }
  };

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  size_t Slot() {
    // Grows by half, so a new peak of datagrams in flight costs few growths.
    if (free_.empty()) Reserve(std::max<size_t>(16, slots_.size() / 2));
    size_t s = free_.back();
    free_.pop_back();
    return s;
  }
  // Spoils what the receiver checks: the length, conv, cmd or a segment's
  // len field, or adds stray bytes after the last segment.
  void Damage(std::vector<uint8_t>& b) {
    ++damaged;
    switch (std::uniform_int_distribution<int>(0, 4)(rng_)) {
      case 0:
        b.resize(std::uniform_int_distribution<size_t>(0, b.size() - 1)(rng_));
        break;
      case 1:
        b[0] ^= 0x5A;
        break;
      case 2:
        b[4] = static_cast<uint8_t>(std::uniform_int_distribution<int>(85, 255)(rng_));
        break;
      case 3: {
        uint32_t len = static_cast<uint32_t>(b.size());
        std::memcpy(b.data() + 20, &len, 4);  // little-endian hosts only
        break;
      }
      default:
        b.insert(b.end(), {1, 2, 3});
        break;
    }
  }

  static constexpr size_t kSlotBytes = 1500;
  std::mt19937_64 rng_;
  LinkOptions o_;
  uint64_t seq_ = 0;
  std::vector<Packet> slots_;
  std::vector<size_t> free_;
  std::vector<size_t> heap_;
};

}  // namespace kcp_test
