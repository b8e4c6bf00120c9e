// An in-process game-server peer for the loopback benchmarks: answers the
// handshake (no heartbeat), answers heartbeats and echoes every message frame
// byte for byte (the scramble is its own inverse, so the echo is a valid
// frame). One connection at a time, on its own thread, with blocking Asio;
// all echoes of one read go out in one write.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>

namespace bench {

class EchoPeer {
 public:
  EchoPeer() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] { Run(); });
  }
  ~EchoPeer() {
    stop_ = true;
    // Wakes the blocking accept; the clients have closed their connections.
    asio::error_code ec;
    asio::ip::tcp::socket wake(io_);
    wake.connect({asio::ip::make_address("127.0.0.1"), port()}, ec);
    thread_.join();
  }
  EchoPeer(const EchoPeer&) = delete;
  EchoPeer& operator=(const EchoPeer&) = delete;

  unsigned short port() const { return acceptor_.local_endpoint().port(); }

 private:
  void Run() {
    while (!stop_) {
      asio::ip::tcp::socket s(io_);
      asio::error_code ec;
      acceptor_.accept(s, ec);
      if (ec || stop_) return;
      s.set_option(asio::ip::tcp::no_delay(true), ec);
      Serve(s);
    }
  }

  void Serve(asio::ip::tcp::socket& s) {
    std::vector<uint8_t> in, out;
    uint8_t buf[64 * 1024];
    const std::string rsp = R"({"heartbeat":0,"md5":""})";
    for (;;) {
      asio::error_code ec;
      size_t n = s.read_some(asio::buffer(buf), ec);
      if (ec) return;
      in.insert(in.end(), buf, buf + n);
      size_t p = 0;
      while (in.size() - p >= 5) {
        uint32_t len =
            uint32_t(in[p]) << 24 | uint32_t(in[p + 1]) << 16 | uint32_t(in[p + 2]) << 8 | in[p + 3];
        if (len < 1) return;
        if (in.size() - p < 4 + size_t(len)) break;
        uint8_t type = in[p + 4];
        if (type == 1) {
          out.insert(out.end(), in.begin() + p, in.begin() + p + 4 + len);
        } else if (type == 2) {
          uint32_t l = uint32_t(rsp.size() + 1);
          out.insert(out.end(), {uint8_t(l >> 24), uint8_t(l >> 16), uint8_t(l >> 8), uint8_t(l), 2});
          out.insert(out.end(), rsp.begin(), rsp.end());
        } else if (type == 3) {
          out.insert(out.end(), {0, 0, 0, 1, 3});
        }
        p += 4 + len;
      }
      in.erase(in.begin(), in.begin() + p);
      if (!out.empty()) {
        asio::write(s, asio::buffer(out), ec);
        if (ec) return;
        out.clear();
      }
    }
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace bench
