// An in-process lossy UDP relay on loopback: clients send to its front port,
// it forwards to the peer from one back socket per client (so the peer sees
// each client apart) and carries the answers back. Each direction drops
// datagrams with its own seeded generator, so a run's losses repeat.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace net_test {

class UdpRelay {
 public:
  struct Options {
    double loss_up = 0;    // client to peer
    double loss_down = 0;  // peer to client
    uint64_t seed = 1;
    int front_port = 0;  // 0: any free port
  };

  UdpRelay(int peer_port, Options o) : o_(o), up_(o.seed), down_(o.seed * 0x9E3779B97F4A7C15ull + 1) {
    peer_ = Loopback(peer_port);
    front_ = Bind(o.front_port);
    thread_ = std::thread([this] { Loop(); });
  }
  ~UdpRelay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (front_ >= 0) close(front_);
    for (auto& [k, c] : clients_) close(c.back);
  }
  UdpRelay(const UdpRelay&) = delete;
  UdpRelay& operator=(const UdpRelay&) = delete;

  /// The front port (0 when it could not be bound).
  int port() const { return port_; }
  uint64_t forwarded() const { return forwarded_.load(); }
  uint64_t dropped() const { return dropped_.load(); }

  static sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  /// A UDP socket bound to 127.0.0.1:port (0: any); -1 on failure.
  static int BindUdp(int port, int* out_port = nullptr) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a = Loopback(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      return -1;
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    if (out_port) *out_port = ntohs(a.sin_port);
    return fd;
  }

 private:
  struct Client {
    sockaddr_in addr;
    int back;
  };

  int Bind(int port) {
    int p = 0;
    int fd = BindUdp(port, &p);
    port_ = fd >= 0 ? p : 0;
    return fd;
  }

  bool Drop(std::mt19937_64& g, double loss) {
    if (loss <= 0) return false;
    return std::uniform_real_distribution<double>(0, 1)(g) < loss;
  }

  void Loop() {
    uint8_t buf[65536];
    while (!stop_) {
      std::vector<pollfd> fds;
      fds.push_back({front_, POLLIN, 0});
      std::vector<Client*> order;
      for (auto& [k, c] : clients_) {
        fds.push_back({c.back, POLLIN, 0});
        order.push_back(&c);
      }
      if (poll(fds.data(), fds.size(), 20) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(front_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n >= 0) {
          uint64_t key = (uint64_t(from.sin_addr.s_addr) << 16) | from.sin_port;
          auto it = clients_.find(key);
          if (it == clients_.end()) {
            int back = BindUdp(0);
            it = clients_.emplace(key, Client{from, back}).first;
          }
          if (Drop(up_, o_.loss_up)) {
            ++dropped_;
          } else {
            ++forwarded_;
            sendto(it->second.back, buf, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&peer_),
                   sizeof peer_);
          }
        }
      }
      for (size_t i = 0; i < order.size(); ++i) {
        if (!(fds[i + 1].revents & POLLIN)) continue;
        ssize_t n = recv(order[i]->back, buf, sizeof buf, 0);
        if (n < 0) continue;
        if (Drop(down_, o_.loss_down)) {
          ++dropped_;
        } else {
          ++forwarded_;
          sendto(front_, buf, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&order[i]->addr),
                 sizeof order[i]->addr);
        }
      }
    }
  }

  Options o_;
  std::mt19937_64 up_, down_;
  sockaddr_in peer_{};
  int front_ = -1;
  int port_ = 0;
  std::map<uint64_t, Client> clients_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> forwarded_{0}, dropped_{0};
};

}  // namespace net_test
