/*
 * Shared parts of the base stream sit on the virtual calls a concrete stream supplies, here a
 * stdio file or a string in memory. Seeking goes through SetPosition, and the checked span read
 * and the exact read both end in the raw Read. The position is state that every read advances, so
 * interleaved readers of one stream must set it before reading.
 */
#include "engine/assets/stream.h"

#include <algorithm>
#include <cstring>

#include "engine/core/errors.h"

namespace engine {

int64_t Stream::Seek(int64_t offset, SeekOrigin origin) {
  // With Length() 100, offset -10 from End gives 90.
  int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? Position() : Length();
  SetPosition(base + offset);
  return Position();
}

int Stream::ReadByte() {
  uint8_t b;
  // The byte is unsigned, so 0xFF answers 255 and stays distinct from the -1 of the end.
  return Read(&b, 1) == 1 ? b : -1;
}

void Stream::SetLength(int64_t) { throw NotSupportedError("stream does not support SetLength"); }

void Stream::Write(std::span<const uint8_t>, int64_t, int64_t) {
  throw NotSupportedError("stream does not support writing");
}

size_t Stream::Read(std::span<uint8_t> buffer, int64_t offset, int64_t count) {
  if (buffer.data() == nullptr) throw ArgumentNullError("buffer");
  if (offset < 0) throw ArgumentOutOfRangeError("offset");
  if (count < 0) throw ArgumentOutOfRangeError("count");
  // offset and count are both non-negative, so comparing against what is
  // left cannot overflow.
  const uint64_t size = buffer.size();
  if (static_cast<uint64_t>(offset) > size) throw ArgumentOutOfRangeError("offset");
  // The check above keeps this subtraction from wrapping. Size 10, offset 8, count 3: 3 > 2
  // raises.
  if (static_cast<uint64_t>(count) > size - static_cast<uint64_t>(offset))
    throw ArgumentOutOfRangeError("count", "offset and count exceed the buffer");
  if (count == 0) return 0;
  return Read(buffer.data() + offset, static_cast<size_t>(count));
}

void Stream::ReadExactly(uint8_t* buffer, size_t count) {
  // Read may answer fewer bytes than asked, so only 0 counts as the end. Bytes read before the
  // raise stay consumed.
  while (count > 0) {
    size_t n = Read(buffer, count);
    if (n == 0) throw StreamError("unexpected end of stream");
    buffer += n;
    count -= n;
  }
}

FileStream::FileStream(const std::string& path) : path_(path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) throw StreamError("cannot open file: " + path);
  if (std::fseek(file_, 0, SEEK_END) != 0) {
    // The destructor does not run when a constructor throws, so the file is closed here.
    std::fclose(file_);
    file_ = nullptr;
    throw StreamError("cannot seek file: " + path);
  }
  length_ = static_cast<int64_t>(std::ftell(file_));
  std::fseek(file_, 0, SEEK_SET);
}

FileStream::~FileStream() { Dispose(); }

void FileStream::CheckOpen() const {
  if (!file_) throw StreamError("stream is disposed: " + path_);
}

int64_t FileStream::Length() {
  CheckOpen();
  return length_;
}

int64_t FileStream::Position() {
  CheckOpen();
  return static_cast<int64_t>(std::ftell(file_));
}

void FileStream::SetPosition(int64_t pos) {
  CheckOpen();
  if (pos < 0) throw StreamError("negative stream position");
  if (std::fseek(file_, static_cast<long>(pos), SEEK_SET) != 0)
    throw StreamError("cannot seek file: " + path_);
}

size_t FileStream::Read(uint8_t* buffer, size_t count) {
  CheckOpen();
  return std::fread(buffer, 1, count, file_);
}

void FileStream::Dispose() {
  if (file_) std::fclose(file_);
  // Null marks the stream disposed and lets the destructor call this again.
  file_ = nullptr;
}

void MemoryStream::SetPosition(int64_t pos) {
  if (pos < 0) throw StreamError("negative stream position");
  // A position past the end is accepted; Read then answers 0.
  pos_ = pos;
}

size_t MemoryStream::Read(uint8_t* buffer, size_t count) {
  int64_t len = Length();
  if (pos_ >= len) return 0;
  // Length 10, position 8, count 5 gives 2.
  size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), len - pos_));
  std::memcpy(buffer, data_->data() + pos_, n);
  pos_ += static_cast<int64_t>(n);
  return n;
}

}  // namespace engine
