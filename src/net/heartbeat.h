// The heartbeat countdowns of a game-server connection, shared by both
// transports and fed the step length by their owner. Only the first
// unanswered heartbeat starts the answer countdown: were each heartbeat to
// restart it, a silent server with an interval under the answer time would
// never time out.
#pragma once

struct HeartbeatCountdown {
  float _hbDuration = 0;
  bool _hbCDEnabled = false;
  float _hbCD = 0;
  float _hbTimeoutDuration = 5;
  float _hbTimeoutCD = 5;
  bool _hbTimeoutCDEnabled = false;

  /// A handshake answer with a positive interval (seconds) starts the heartbeat.
  void Start(float interval) {
    _hbDuration = interval;
    _hbCD = interval;
    _hbCDEnabled = true;
    _hbTimeoutDuration = 5;
    _hbTimeoutCD = 5;
  }
  /// A heartbeat answer stops the answer countdown.
  void Answered() {
    _hbTimeoutCDEnabled = false;
    _hbTimeoutCD = _hbTimeoutDuration;
  }
  /// Stops both countdowns (the connection ends).
  void Stop() {
    _hbCDEnabled = false;
    _hbTimeoutCDEnabled = false;
  }
  /// One step of `step` seconds: calls `send` when a heartbeat is due and
  /// `timeout` (with the countdown still showing what is left) when the
  /// answer is late. Either may stop the countdowns.
  template <class Send, class Timeout>
  void Step(float step, Send&& send, Timeout&& timeout) {
    if (_hbCDEnabled) {
      _hbCD -= step;
      if (_hbCD < 0) {
        _hbCD = _hbDuration;
        if (!_hbTimeoutCDEnabled) {
          _hbTimeoutCD = _hbTimeoutDuration;
          _hbTimeoutCDEnabled = true;
        }
        send();
      }
    }
    if (_hbTimeoutCDEnabled) {
      _hbTimeoutCD -= step;
      if (_hbTimeoutCD < 0) {
        timeout();
        _hbTimeoutCDEnabled = false;
        _hbTimeoutCD = _hbTimeoutDuration;
      }
    }
  }
};
