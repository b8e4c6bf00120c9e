// Storage: every segment comes from a pool owned by the object and goes
// back to it when it is acknowledged, delivered or dropped, so a warm
// connection allocates nothing per message. The pool grows by half when
// empty; its peak is bounded by the windows plus what the caller queues. Its data vector keeps its
// capacity between uses. Four lists hold segments:
//   snd_queue_  messages cut into fragments, not yet given a sequence number;
//   snd_buf_    sent (or about to be) and not yet acknowledged, by sn;
//   rcv_buf_    received out of order, by sn, within the receive window;
//   rcv_queue_  in order, waiting for Recv.
// The datagram being built lives in buffer_; the output callback gets a
// view of it that is valid only during the call.
//
// Re-entrancy: the output callback may not call back into this object.
#include "engine/net/kcp/kcp.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace engine::kcp {

namespace {

constexpr uint8_t kCmdPush = 81;
constexpr uint8_t kCmdAck = 82;
constexpr uint8_t kCmdWask = 83;
constexpr uint8_t kCmdWins = 84;

constexpr uint32_t kAskSend = 1;  // we must send a window probe
constexpr uint32_t kAskTell = 2;  // we must tell our window

constexpr int32_t kRtoNoDelayMin = 30;
constexpr int32_t kRtoMin = 100;
constexpr int32_t kRtoMax = 60000;
constexpr uint32_t kProbeInit = 7000;
constexpr uint32_t kProbeLimit = 120000;
constexpr int kMaxFragments = 255;  // frg is one byte

// Signed difference: later > 0 across the u32 wrap.
inline int32_t Diff(uint32_t later, uint32_t earlier) { return static_cast<int32_t>(later - earlier); }

inline void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

struct Kcp::Segment {
  Segment* prev = nullptr;
  Segment* next = nullptr;
  uint8_t cmd = 0;
  uint8_t frg = 0;
  uint16_t wnd = 0;
  uint32_t ts = 0;
  uint32_t sn = 0;
  uint32_t una = 0;
  uint32_t resendts = 0;
  uint32_t rto = 0;
  uint32_t fastack = 0;
  uint32_t xmit = 0;
  std::vector<uint8_t> data;
};

/* LISTS */

void Kcp::List::PushBack(Segment* s) { InsertAfter(tail, s); }

void Kcp::List::InsertAfter(Segment* pos, Segment* s) {
  s->prev = pos;
  s->next = pos ? pos->next : head;
  if (s->next)
    s->next->prev = s;
  else
    tail = s;
  if (pos)
    pos->next = s;
  else
    head = s;
  ++size;
}

void Kcp::List::Remove(Segment* s) {
  if (s->prev)
    s->prev->next = s->next;
  else
    head = s->next;
  if (s->next)
    s->next->prev = s->prev;
  else
    tail = s->prev;
  s->prev = s->next = nullptr;
  --size;
}

Kcp::Segment* Kcp::Take() {
  if (!free_) {
    // Grow by half the pool, so a new peak (a burst of loss filling the
    // windows) costs few growths and the next peaks are covered.
    size_t n = std::max<size_t>(8, pool_.size() / 2);
    for (size_t i = 0; i < n; ++i) {
      pool_.push_back(std::make_unique<Segment>());
      pool_.back()->data.reserve(static_cast<size_t>(mss()));
      Give(pool_.back().get());
    }
  }
  Segment* s = free_;
  free_ = s->next;
  s->next = nullptr;
  s->cmd = s->frg = 0;
  s->wnd = 0;
  s->ts = s->sn = s->una = s->resendts = s->rto = s->fastack = s->xmit = 0;
  s->data.clear();
  return s;
}

void Kcp::Give(Segment* s) {
  s->prev = nullptr;
  s->next = free_;
  free_ = s;
}

void Kcp::FreeList(List& l) {
  while (l.head) {
    Segment* s = l.head;
    l.Remove(s);
    Give(s);
  }
}

/* LIFE */

Kcp::Kcp(uint32_t conv, Output output) : conv_(conv), output_(std::move(output)) {
  incr_ = static_cast<uint32_t>(mss());
  buffer_.reserve(static_cast<size_t>(mtu_));
  acks_.reserve(rcv_wnd_);
}

Kcp::~Kcp() = default;

void Kcp::SetLog(int mask, Log log) {
  log_mask_ = log ? mask : 0;
  log_ = std::move(log);
}

void Kcp::Write(int category, std::string_view line) {
  if (Logs(category)) log_(category, line);
}

/* MESSAGES */

int Kcp::Send(std::span<const uint8_t> message) {
  const size_t seg = static_cast<size_t>(mss());
  size_t count = message.empty() ? 1 : (message.size() + seg - 1) / seg;
  // The peer can deliver a message only when all its fragments fit its
  // receive queue at once.
  if (count >= rcv_wnd_ || count > kMaxFragments) return -2;
  size_t off = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t n = std::min(seg, message.size() - off);
    Segment* s = Take();
    s->data.assign(message.begin() + static_cast<std::ptrdiff_t>(off),
                   message.begin() + static_cast<std::ptrdiff_t>(off + n));
    s->frg = static_cast<uint8_t>(count - i - 1);
    snd_queue_.PushBack(s);
    off += n;
  }
  return 0;
}

int Kcp::PeekSize() const {
  // A message is the run of fragments up to the first with frg 0; the walk
  // does not trust the first fragment's count, which a peer may get wrong.
  size_t total = 0;
  for (const Segment* s = rcv_queue_.head; s; s = s->next) {
    total += s->data.size();
    if (s->frg == 0) return total > static_cast<size_t>(INT32_MAX) ? -1 : static_cast<int>(total);
  }
  return -1;
}

int Kcp::Recv(std::span<uint8_t> out) {
  int size = PeekSize();
  if (size < 0) return -1;
  if (static_cast<size_t>(size) > out.size()) return -3;
  bool recover = static_cast<uint32_t>(rcv_queue_.size) >= rcv_wnd_;
  size_t off = 0;
  while (Segment* s = rcv_queue_.head) {
    if (!s->data.empty()) std::memcpy(out.data() + off, s->data.data(), s->data.size());
    off += s->data.size();
    uint8_t frg = s->frg;
    rcv_queue_.Remove(s);
    Give(s);
    if (frg == 0) break;
  }
  MoveReady();
  // The queue was full, so the peer saw a zero window: tell it at once.
  if (recover && static_cast<uint32_t>(rcv_queue_.size) < rcv_wnd_) probe_ |= kAskTell;
  return size;
}

/* INPUT */

void Kcp::UpdateRtt(int32_t rtt) {
  // A peer echoes our ts, so a sample can be anything: a round trip beyond
  // the largest time-out says nothing more, and 64-bit sums cannot overflow.
  int64_t r = std::min<int64_t>(rtt, kRtoMax);
  if (rx_srtt_ == 0) {
    rx_srtt_ = static_cast<int32_t>(std::max<int64_t>(r, 1));
    rx_rttval_ = static_cast<int32_t>(r / 2);
  } else {
    int64_t delta = r > rx_srtt_ ? r - rx_srtt_ : rx_srtt_ - r;
    rx_rttval_ = static_cast<int32_t>((3 * int64_t{rx_rttval_} + delta) / 4);
    rx_srtt_ = static_cast<int32_t>(std::max<int64_t>((7 * int64_t{rx_srtt_} + r) / 8, 1));
  }
  int64_t rto = int64_t{rx_srtt_} + std::max<int64_t>(interval_, int64_t{4} * rx_rttval_);
  rx_rto_ = static_cast<int32_t>(std::clamp<int64_t>(rto, rx_minrto_, kRtoMax));
}

void Kcp::ShrinkBuf() { snd_una_ = snd_buf_.head ? snd_buf_.head->sn : snd_nxt_; }

void Kcp::ParseUna(uint32_t una) {
  while (Segment* s = snd_buf_.head) {
    if (Diff(una, s->sn) <= 0) break;
    snd_buf_.Remove(s);
    Give(s);
  }
}

void Kcp::ParseAck(uint32_t sn) {
  if (Diff(sn, snd_una_) < 0 || Diff(sn, snd_nxt_) >= 0) return;
  for (Segment* s = snd_buf_.head; s; s = s->next) {
    if (s->sn == sn) {
      snd_buf_.Remove(s);
      Give(s);
      return;
    }
    if (Diff(sn, s->sn) < 0) return;
  }
}

void Kcp::ParseFastAck(uint32_t sn) {
  if (Diff(sn, snd_una_) < 0 || Diff(sn, snd_nxt_) >= 0) return;
  // Every unacknowledged segment before the acknowledged one was skipped
  // once more; fastlimit_ bounds the resends this may cause.
  for (Segment* s = snd_buf_.head; s; s = s->next) {
    if (Diff(sn, s->sn) <= 0) break;
    ++s->fastack;
  }
}

void Kcp::MoveReady() {
  while (Segment* s = rcv_buf_.head) {
    if (s->sn != rcv_nxt_ || static_cast<uint32_t>(rcv_queue_.size) >= rcv_wnd_) break;
    rcv_buf_.Remove(s);
    rcv_queue_.PushBack(s);
    ++rcv_nxt_;
  }
}

void Kcp::ParseData(Segment* seg) {
  uint32_t sn = seg->sn;
  if (Diff(sn, rcv_nxt_ + rcv_wnd_) >= 0 || Diff(sn, rcv_nxt_) < 0) {
    Give(seg);
    return;
  }
  // Insert by sn, searching from the back where new segments usually go.
  Segment* pos = rcv_buf_.tail;
  for (; pos; pos = pos->prev) {
    if (pos->sn == sn) {
      Give(seg);  // a duplicate
      return;
    }
    if (Diff(sn, pos->sn) > 0) break;
  }
  rcv_buf_.InsertAfter(pos, seg);
  MoveReady();
}

int Kcp::Input(std::span<const uint8_t> datagram) {
  const uint8_t* data = datagram.data();
  size_t size = datagram.size();
  if (size < static_cast<size_t>(kOverhead)) {
    Write(kLogInput, "input: datagram shorter than a header");
    return -1;
  }
  // Check the whole datagram before acting on any of it.
  for (size_t p = 0; p < size;) {
    if (size - p < static_cast<size_t>(kOverhead)) {
      Write(kLogInput, "input: trailing bytes after the last segment");
      return -1;
    }
    const uint8_t* h = data + p;
    if (Get32(h) != conv_) {
      if (Logs(kLogInput)) Write(kLogInput, "input: wrong conv " + std::to_string(Get32(h)));
      return -2;
    }
    uint8_t cmd = h[4];
    if (cmd < kCmdPush || cmd > kCmdWins) {
      if (Logs(kLogInput)) Write(kLogInput, "input: unknown cmd " + std::to_string(cmd));
      return -3;
    }
    uint32_t len = Get32(h + 20);
    if (len > size - p - kOverhead) {
      Write(kLogInput, "input: segment length past the datagram");
      return -1;
    }
    p += kOverhead + len;
  }

  const uint32_t prev_una = snd_una_;
  bool acked = false;
  uint32_t max_ack = 0;
  for (size_t p = 0; p < size;) {
    const uint8_t* h = data + p;
    uint8_t cmd = h[4];
    uint8_t frg = h[5];
    uint16_t wnd = Get16(h + 6);
    uint32_t ts = Get32(h + 8);
    uint32_t sn = Get32(h + 12);
    uint32_t una = Get32(h + 16);
    uint32_t len = Get32(h + 20);
    const uint8_t* body = h + kOverhead;
    p += kOverhead + len;

    rmt_wnd_ = wnd;
    ParseUna(una);
    ShrinkBuf();

    switch (cmd) {
      case kCmdAck: {
        int32_t rtt = Diff(current_, ts);
        if (rtt >= 0) UpdateRtt(rtt);
        ParseAck(sn);
        ShrinkBuf();
        if (!acked || Diff(sn, max_ack) > 0) max_ack = sn;
        acked = true;
        break;
      }
      case kCmdPush: {
        if (Diff(sn, rcv_nxt_ + rcv_wnd_) < 0) {
          acks_.push_back({sn, ts});
          if (Diff(sn, rcv_nxt_) >= 0) {
            Segment* s = Take();
            s->cmd = cmd;
            s->frg = frg;
            s->wnd = wnd;
            s->ts = ts;
            s->sn = sn;
            s->una = una;
            s->data.assign(body, body + len);
            ParseData(s);
          }
        }
        break;
      }
      case kCmdWask:
        probe_ |= kAskTell;
        break;
      case kCmdWins:
        break;
    }
  }
  if (acked) ParseFastAck(max_ack);

  // Congestion window growth: slow start below the threshold, then about
  // one segment per round trip.
  if (Diff(snd_una_, prev_una) > 0 && cwnd_ < rmt_wnd_) {
    uint32_t seg = static_cast<uint32_t>(mss());
    if (cwnd_ < ssthresh_) {
      ++cwnd_;
      incr_ += seg;
    } else {
      if (incr_ < seg) incr_ = seg;
      incr_ += (seg * seg) / incr_ + (seg / 16);
      if ((uint64_t{cwnd_} + 1) * seg <= incr_)
        cwnd_ = static_cast<uint32_t>((uint64_t{incr_} + seg - 1) / seg);
    }
    if (cwnd_ > rmt_wnd_) {
      cwnd_ = rmt_wnd_;
      incr_ = rmt_wnd_ * seg;
    }
  }
  return 0;
}

/* OUTPUT */

void Kcp::Emit() {
  if (buffer_.empty()) return;
  output_(std::span<const uint8_t>(buffer_.data(), buffer_.size()));
  buffer_.clear();
}

void Kcp::Put(const Segment& s) {
  size_t need = kOverhead + s.data.size();
  if (!buffer_.empty() && buffer_.size() + need > static_cast<size_t>(mtu_)) Emit();
  size_t at = buffer_.size();
  buffer_.resize(at + need);
  uint8_t* h = buffer_.data() + at;
  Put32(h, conv_);
  h[4] = s.cmd;
  h[5] = s.frg;
  Put16(h + 6, s.wnd);
  Put32(h + 8, s.ts);
  Put32(h + 12, s.sn);
  Put32(h + 16, s.una);
  Put32(h + 20, static_cast<uint32_t>(s.data.size()));
  if (!s.data.empty()) std::memcpy(h + kOverhead, s.data.data(), s.data.size());
}

void Kcp::Flush() {
  if (!updated_) return;
  const uint32_t now = current_;
  uint32_t free_wnd = rcv_wnd_ > static_cast<uint32_t>(rcv_queue_.size) ? rcv_wnd_ - rcv_queue_.size : 0;
  Segment ctl;
  ctl.wnd = static_cast<uint16_t>(std::min<uint32_t>(free_wnd, 0xFFFF));
  ctl.una = rcv_nxt_;

  ctl.cmd = kCmdAck;
  for (const Ack& a : acks_) {
    ctl.sn = a.sn;
    ctl.ts = a.ts;
    Put(ctl);
  }
  acks_.clear();

  // A zero remote window: probe it, backing off from 7 s up to 120 s.
  if (rmt_wnd_ == 0) {
    if (probe_wait_ == 0) {
      probe_wait_ = kProbeInit;
      ts_probe_ = now + probe_wait_;
    } else if (Diff(now, ts_probe_) >= 0) {
      probe_wait_ = std::clamp(probe_wait_ + probe_wait_ / 2, kProbeInit, kProbeLimit);
      ts_probe_ = now + probe_wait_;
      probe_ |= kAskSend;
    }
  } else {
    ts_probe_ = 0;
    probe_wait_ = 0;
  }
  ctl.sn = 0;
  ctl.ts = 0;
  if (probe_ & kAskSend) {
    ctl.cmd = kCmdWask;
    Put(ctl);
    Write(kLogProbe, "probe: asked the remote window");
  }
  if (probe_ & kAskTell) {
    ctl.cmd = kCmdWins;
    Put(ctl);
    Write(kLogProbe, "probe: told our window");
  }
  probe_ = 0;

  uint32_t cwnd = std::min(snd_wnd_, rmt_wnd_);
  if (!nocwnd_) cwnd = std::min(cwnd, cwnd_);
  while (snd_queue_.head && Diff(snd_nxt_, snd_una_ + cwnd) < 0) {
    Segment* s = snd_queue_.head;
    snd_queue_.Remove(s);
    s->cmd = kCmdPush;
    s->wnd = ctl.wnd;
    s->ts = now;
    s->sn = snd_nxt_++;
    s->una = rcv_nxt_;
    s->resendts = now;
    s->rto = static_cast<uint32_t>(rx_rto_);
    s->fastack = 0;
    s->xmit = 0;
    snd_buf_.PushBack(s);
  }

  const uint32_t resent = fastresend_ > 0 ? static_cast<uint32_t>(fastresend_) : UINT32_MAX;
  const uint32_t rtomin = nodelay_ == 0 ? static_cast<uint32_t>(rx_rto_ >> 3) : 0;
  bool lost = false, change = false;
  for (Segment* s = snd_buf_.head; s; s = s->next) {
    bool send = false;
    if (s->xmit == 0) {
      send = true;
      s->xmit = 1;
      s->rto = static_cast<uint32_t>(rx_rto_);
      s->resendts = now + s->rto + rtomin;
    } else if (Diff(now, s->resendts) >= 0) {
      send = true;
      ++s->xmit;
      if (nodelay_ == 0)
        s->rto += std::max(s->rto, static_cast<uint32_t>(rx_rto_));
      else
        s->rto += s->rto / 2;
      s->rto = std::min<uint32_t>(s->rto, kRtoMax);
      s->resendts = now + s->rto;
      lost = true;
      if (Logs(kLogResend)) Write(kLogResend, "resend: time-out of sn " + std::to_string(s->sn));
    } else if (s->fastack >= resent && (fastlimit_ <= 0 || s->xmit <= static_cast<uint32_t>(fastlimit_))) {
      send = true;
      ++s->xmit;
      s->fastack = 0;
      s->resendts = now + s->rto;
      change = true;
      if (Logs(kLogResend)) Write(kLogResend, "resend: fast, sn " + std::to_string(s->sn));
    }
    if (!send) continue;
    s->ts = now;
    s->wnd = ctl.wnd;
    s->una = rcv_nxt_;
    Put(*s);
    if (s->xmit >= dead_link_ && !dead_) {
      dead_ = true;
      if (Logs(kLogDeadLink)) Write(kLogDeadLink, "dead link: sn " + std::to_string(s->sn));
    }
  }
  Emit();

  if (change) {
    uint32_t inflight = snd_nxt_ - snd_una_;
    ssthresh_ = std::max<uint32_t>(inflight / 2, 2);
    cwnd_ = ssthresh_ + resent;
    incr_ = cwnd_ * static_cast<uint32_t>(mss());
  }
  if (lost) {
    ssthresh_ = std::max<uint32_t>(cwnd / 2, 2);
    cwnd_ = 1;
    incr_ = static_cast<uint32_t>(mss());
  }
  if (cwnd_ < 1) {
    cwnd_ = 1;
    incr_ = static_cast<uint32_t>(mss());
  }
}

/* CLOCK */

void Kcp::Update(uint32_t now_ms) {
  current_ = now_ms;
  if (!updated_) {
    updated_ = true;
    ts_flush_ = current_;
  }
  int32_t slap = Diff(current_, ts_flush_);
  // A clock jump (or a long pause) restarts the schedule.
  if (slap >= 10000 || slap < -10000) {
    ts_flush_ = current_;
    slap = 0;
  }
  if (slap >= 0) {
    ts_flush_ += interval_;
    if (Diff(current_, ts_flush_) >= 0) ts_flush_ = current_ + interval_;
    Flush();
  }
}

uint32_t Kcp::Check(uint32_t now_ms) const {
  if (!updated_) return now_ms;
  uint32_t ts_flush = ts_flush_;
  int32_t slap = Diff(now_ms, ts_flush);
  if (slap >= 10000 || slap < -10000) ts_flush = now_ms;
  if (Diff(now_ms, ts_flush) >= 0) return now_ms;
  int32_t wait = Diff(ts_flush, now_ms);
  for (const Segment* s = snd_buf_.head; s; s = s->next) {
    int32_t d = Diff(s->resendts, now_ms);
    if (d <= 0) return now_ms;
    wait = std::min(wait, d);
  }
  wait = std::min(wait, static_cast<int32_t>(interval_));
  return now_ms + static_cast<uint32_t>(wait);
}

/* SETTINGS */

void Kcp::NoDelay(int nodelay, int interval_ms, int resend, bool no_congestion_control) {
  if (nodelay >= 0) {
    nodelay_ = nodelay;
    rx_minrto_ = nodelay ? kRtoNoDelayMin : kRtoMin;
    rx_rto_ = std::max(rx_rto_, rx_minrto_);
  }
  if (interval_ms >= 0) interval_ = static_cast<uint32_t>(std::clamp(interval_ms, 10, 5000));
  if (resend >= 0) fastresend_ = resend;
  nocwnd_ = no_congestion_control;
}

void Kcp::WndSize(int send_window, int receive_window) {
  if (send_window > 0) snd_wnd_ = static_cast<uint32_t>(std::min(send_window, 0xFFFF));
  if (receive_window > 0) {
    rcv_wnd_ = static_cast<uint32_t>(std::min(receive_window, 0xFFFF));
    acks_.reserve(rcv_wnd_);
  }
}

int Kcp::SetMtu(int mtu) {
  if (mtu < 50 || mtu > 0xFFFF) return -1;
  mtu_ = mtu;
  buffer_.reserve(static_cast<size_t>(mtu_));
  incr_ = std::max(incr_, static_cast<uint32_t>(mss()));
  return 0;
}

int Kcp::WaitSnd() const { return snd_buf_.size + snd_queue_.size; }

}  // namespace engine::kcp
