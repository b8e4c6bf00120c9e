// KCP: a reliable, ordered message protocol over an unreliable datagram
// link (UDP). This core is pure: it owns no socket, clock or thread. The
// caller feeds it received datagrams, passes the time in milliseconds, and
// gets the datagrams to send through the output callback.
//
// Wire form: each datagram packs one or more segments, each a 24-byte
// little-endian header (conv u32, cmd u8, frg u8, wnd u16, ts u32, sn u32,
// una u32, len u32) and len bytes of data. Commands: 81 data, 82 ack,
// 83 window probe, 84 window answer. A message is cut into fragments whose
// frg counts down to 0 on the last one.
//
// Times and sequence numbers are u32 and wrap; they are always compared by
// their signed difference. Not thread-safe: one thread drives an object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace engine::kcp {

/// Log categories, a mask for SetLog.
enum LogMask : int {
  kLogInput = 1,     // a datagram rejected by Input
  kLogResend = 2,    // a segment sent again (time-out or fast resend)
  kLogProbe = 4,     // window probes asked and answered
  kLogDeadLink = 8,  // a segment reached the dead-link count
};

class Kcp {
 public:
  /// Receives each datagram to send; the span is valid only during the call.
  using Output = std::function<void(std::span<const uint8_t> datagram)>;
  /// Receives log lines of the categories enabled by the mask.
  using Log = std::function<void(int category, std::string_view line)>;

  static constexpr int kOverhead = 24;
  static constexpr int kDefaultMtu = 1400;

  /// conv identifies the conversation; both peers must use the same one.
  Kcp(uint32_t conv, Output output);
  ~Kcp();
  Kcp(const Kcp&) = delete;
  Kcp& operator=(const Kcp&) = delete;

  /* IDENTITY */
  uint32_t conv() const { return conv_; }

  /* MESSAGES */
  /// Queues one message, cut into fragments of MTU - 24 bytes; sent by the
  /// next Flush or Update. 0, or < 0 when it needs as many fragments as the
  /// receive window holds (or more than 255): nothing is queued then.
  int Send(std::span<const uint8_t> message);
  /// Size of the next whole message, or < 0 when none is complete.
  int PeekSize() const;
  /// Takes the next whole message into out: its size, or < 0 (-1 none,
  /// -3 out too small: nothing taken).
  int Recv(std::span<uint8_t> out);

  /* LINK */
  /// Feeds one received datagram: 0, or < 0 when rejected as a whole (-1 bad
  /// length, -2 wrong conv, -3 unknown cmd); a rejected datagram changes
  /// nothing.
  int Input(std::span<const uint8_t> datagram);
  /// Call every few ms (at least once per interval) with the caller's
  /// monotonic clock; flushes when the interval has passed.
  void Update(uint32_t now_ms);
  /// When Update next has work (now_ms at the earliest); lets the caller
  /// sleep until then. Before the first Update: now_ms.
  uint32_t Check(uint32_t now_ms) const;
  /// Sends acks, probes, new and due segments now, at the time of the last
  /// Update; does nothing before the first Update.
  void Flush();

  /* SETTINGS */
  /// nodelay 0 (default) or 1 (minimum RTO 30 ms instead of 100, gentler
  /// back-off); interval 10..5000 ms (default 100); resend: fast resend
  /// after that many later acks, 0 off (default); no_congestion_control
  /// (default false). A negative nodelay, interval or resend keeps the value.
  void NoDelay(int nodelay, int interval_ms, int resend, bool no_congestion_control);
  /// Windows in segments (defaults 32 and 128, at most 65535); a value <= 0
  /// keeps the current one.
  void WndSize(int send_window, int receive_window);
  /// Datagram size limit, 50..65535 (1400 by default): 0, or -1 (unchanged).
  int SetMtu(int mtu);
  /// Segments not yet acknowledged or sent.
  int WaitSnd() const;
  /// True once a segment was sent dead_link (20) times without an ack.
  bool Dead() const { return dead_; }
  /// Log lines of the categories in mask go to log (none by default).
  void SetLog(int mask, Log log);

  int mtu() const { return mtu_; }
  int mss() const { return mtu_ - kOverhead; }
  /// The current retransmission time-out in ms.
  int rto() const { return rx_rto_; }

 private:
  friend struct KcpTestAccess;  // tests start sequence numbers near the wrap
  struct Segment;
  // An intrusive doubly linked list of pooled segments.
  struct List {
    Segment* head = nullptr;
    Segment* tail = nullptr;
    int size = 0;
    void PushBack(Segment* s);
    void InsertAfter(Segment* pos, Segment* s);  // pos null: at the front
    void Remove(Segment* s);
  };

  Segment* Take();
  void Give(Segment* s);
  void FreeList(List& l);
  void ParseUna(uint32_t una);
  void ParseAck(uint32_t sn);
  void ParseFastAck(uint32_t sn);
  void ParseData(Segment* s);
  void ShrinkBuf();
  void MoveReady();
  void UpdateRtt(int32_t rtt);
  void Put(const Segment& s);  // appends to the datagram being built
  void Emit();                 // sends the datagram being built
  bool Logs(int category) const { return (log_mask_ & category) && log_; }
  void Write(int category, std::string_view line);

  uint32_t conv_;
  Output output_;
  Log log_;
  int log_mask_ = 0;

  int mtu_ = kDefaultMtu;
  uint32_t snd_una_ = 0, snd_nxt_ = 0, rcv_nxt_ = 0;
  uint32_t ssthresh_ = 2;
  int32_t rx_rttval_ = 0, rx_srtt_ = 0, rx_rto_ = 200, rx_minrto_ = 100;
  uint32_t snd_wnd_ = 32, rcv_wnd_ = 128, rmt_wnd_ = 128, cwnd_ = 1, incr_ = 0;
  uint32_t probe_ = 0;
  uint32_t current_ = 0, interval_ = 100, ts_flush_ = 100;
  uint32_t ts_probe_ = 0, probe_wait_ = 0;
  uint32_t dead_link_ = 20;
  bool updated_ = false;
  bool dead_ = false;
  int nodelay_ = 0;
  int fastresend_ = 0;
  int fastlimit_ = 5;
  bool nocwnd_ = false;

  List snd_queue_, snd_buf_, rcv_queue_, rcv_buf_;
  struct Ack {
    uint32_t sn, ts;
  };
  std::vector<Ack> acks_;
  std::vector<uint8_t> buffer_;  // the datagram being built
  // Every segment ever made; spare ones are chained on free_.
  std::vector<std::unique_ptr<Segment>> pool_;
  Segment* free_ = nullptr;
};

}  // namespace engine::kcp
