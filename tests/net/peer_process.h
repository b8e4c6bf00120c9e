// Starts a test peer (a Python script or a program), reads the port it prints and collects its
// event lines on a reader thread. Closing its stdin stops it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net_test {

// Runs a child process with its stdin and stdout on pipes and splits its output into lines on a
// reader thread. The constructor returns once a PORT line has come, the output has ended or ten
// seconds have passed, so port() stays 0 when the peer did not start. New lines are stored under
// mu_ and wake WaitFor. Stop closes the child's stdin, gives it time to exit, kills it if it does
// not, and then joins the reader.
class PeerProcess {
 public:
  /// Runs tests/peers/<script> with `args`; waits (bounded) for its port.
  PeerProcess(const std::string& script, const std::vector<std::string>& args)
      : PeerProcess(std::vector<std::string>{"python3", "-u",
                                             std::string(CLIENT_SOURCE_DIR) + "/tests/peers/" + script},
                    args) {}

  /// Runs the program command[0] with the rest of command and then `args`.
  PeerProcess(const std::vector<std::string>& command, const std::vector<std::string>& args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      // If the child kept its own copy of the write end, its stdin would not reach end of file
      // when the parent closes the pipe.
      close(in[1]);
      close(out[0]);
      std::vector<std::string> argv_s = command;
      argv_s.insert(argv_s.end(), args.begin(), args.end());
      std::vector<char*> argv;
      // These pointers refer into argv_s, which must not change from here on. execvp needs the
      // null entry added last.
      for (auto& a : argv_s) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      // Reached only when execvp fails. _exit skips the exit handlers and buffers copied from the
      // test process.
      _exit(127);
    }
    close(in[0]);
    // With this copy open, the reader would never see the end of the child's output.
    close(out[1]);
    stdin_fd_ = in[1];
    stdout_fd_ = out[0];
    reader_ = std::thread([this] { ReadLoop(); });
    WaitFor([this] { return port_ > 0 || eof_; }, 10.0);
  }

  ~PeerProcess() { Stop(); }

  int port() const { return port_; }

  void Stop() {
    // Lets the destructor follow an explicit Stop without doing the work twice.
    if (pid_ <= 0) return;
    if (stdin_fd_ >= 0) close(stdin_fd_);
    stdin_fd_ = -1;
    int status = 0;
    // 200 rounds of 10 ms give the child about two seconds to exit by itself.
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    // The reader uses stdout_fd_ until its loop ends, so the join comes before the close.
    if (reader_.joinable()) reader_.join();
    if (stdout_fd_ >= 0) close(stdout_fd_);
    stdout_fd_ = -1;
  }

  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> lock(mu_);
    return lines_;
  }
  /// Lines that start with `prefix`.
  int Count(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(mu_);
    int n = 0;
    for (auto& l : lines_)
      if (l.rfind(prefix, 0) == 0) ++n;
    return n;
  }
  /// Waits (wall clock) until `pred` holds; answers whether it did.
  bool WaitFor(const std::function<bool()>& pred, double seconds) const {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
      // wait_for calls this with mu_ held, but predicates such as Count lock mu_ themselves and it
      // is not recursive. It is released around pred and taken back before returning.
      lock.unlock();
      bool ok = pred();
      lock.lock();
      return ok;
    });
  }

 private:
  void ReadLoop() {
    std::string partial;
    char buf[4096];
    for (;;) {
      ssize_t n = read(stdout_fd_, buf, sizeof buf);
      if (n <= 0) break;
      partial.append(buf, static_cast<size_t>(n));
      size_t pos;
      // A read may bring several lines or part of one. "PORT 43" followed by "21\n" leaves partial
      // waiting, then sets port_ to 4321.
      while ((pos = partial.find('\n')) != std::string::npos) {
        std::string line = partial.substr(0, pos);
        partial.erase(0, pos + 1);
        std::lock_guard<std::mutex> lock(mu_);
        if (line.rfind("PORT ", 0) == 0) port_ = std::stoi(line.substr(5));
        lines_.push_back(line);
        cv_.notify_all();
      }
    }
    std::lock_guard<std::mutex> lock(mu_);
    // Also wakes the constructor when the child ends without printing a port.
    eof_ = true;
    cv_.notify_all();
  }

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  std::thread reader_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<std::string> lines_;
  std::atomic<int> port_{0};
  std::atomic<bool> eof_{false};
};

}  // namespace net_test
