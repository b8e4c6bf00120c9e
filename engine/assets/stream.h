// Seekable read streams over which bundles are read. A decryption service
// hands the package one of these for each bundle file it opens; the package
// keeps it open while the bundle lives (for the process) and reads entries
// from it on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/core/errors.h"

namespace engine {

/// An I/O failure of a stream (file missing, short read, read after Dispose).
class StreamError : public IoError {
 public:
  using IoError::IoError;
};

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

/// A byte stream with the members the bundle reader uses.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual bool CanRead() const = 0;
  virtual bool CanSeek() const = 0;
  virtual bool CanWrite() const { return false; }
  /// Total length in bytes.
  virtual int64_t Length() = 0;
  virtual int64_t Position() = 0;
  virtual void SetPosition(int64_t pos) = 0;
  /// Moves the position; answers the new position.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin);
  /// Reads up to `count` bytes; answers how many were read (0 at the end).
  virtual size_t Read(uint8_t* buffer, size_t count) = 0;
  /// Reads one byte; -1 at the end.
  virtual int ReadByte();
  /// Releases the source; later reads raise StreamError.
  virtual void Dispose() {}
  /// Writes out buffered data; a read-only stream has none.
  virtual void Flush() {}
  /// Raises NotSupportedError unless the stream can change its length.
  virtual void SetLength(int64_t value);
  /// Writes buffer[offset, offset + count); raises NotSupportedError unless
  /// the stream is writable.
  virtual void Write(std::span<const uint8_t> buffer, int64_t offset, int64_t count);

  /// Reads up to `count` bytes into buffer[offset, offset + count); answers
  /// how many (0 at the end). A span with no storage (null data) raises
  /// ArgumentNullError("buffer"); a negative offset or count, or a range past
  /// the buffer's end, ArgumentOutOfRangeError ("offset" or "count").
  size_t Read(std::span<uint8_t> buffer, int64_t offset, int64_t count);

  /// Reads exactly `count` bytes or raises StreamError("unexpected end of stream").
  void ReadExactly(uint8_t* buffer, size_t count);
};

/// A read-only file stream.
class FileStream : public Stream {
 public:
  /// Opens `path` for reading; raises StreamError when it cannot.
  explicit FileStream(const std::string& path);
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  bool CanRead() const override { return file_ != nullptr; }
  bool CanSeek() const override { return file_ != nullptr; }
  int64_t Length() override;
  int64_t Position() override;
  void SetPosition(int64_t pos) override;
  size_t Read(uint8_t* buffer, size_t count) override;
  using Stream::Read;
  void Dispose() override;
  const std::string& path() const { return path_; }

 private:
  void CheckOpen() const;
  std::string path_;
  std::FILE* file_ = nullptr;
  int64_t length_ = 0;
};

/// A read-only stream over bytes held in memory.
class MemoryStream : public Stream {
 public:
  explicit MemoryStream(std::shared_ptr<const std::string> data) : data_(std::move(data)) {}
  bool CanRead() const override { return true; }
  bool CanSeek() const override { return true; }
  int64_t Length() override { return static_cast<int64_t>(data_->size()); }
  int64_t Position() override { return pos_; }
  void SetPosition(int64_t pos) override;
  size_t Read(uint8_t* buffer, size_t count) override;
  using Stream::Read;

 private:
  std::shared_ptr<const std::string> data_;
  int64_t pos_ = 0;
};

}  // namespace engine
