// Conversions between native byte arrays and the script's byte buffers.
// On the native side a script buffer is the same shared array
// (engine::ByteArray); the bindings translate it to an ArrayBuffer over the
// same bytes.
#pragma once

#include "engine/core/object.h"

class BufferUtil {
 public:
  /// The buffer's byte array itself (shared, not copied).
  static engine::ByteArray ToBytes(const engine::ByteArray& buffer) { return buffer; }
  /// A script buffer over the same array (not copied).
  static engine::ByteArray ToBuffer(const engine::ByteArray& bytes) { return bytes; }
  /// `length` bytes copied from `bytes` at `offset`; a range outside the
  /// array throws std::out_of_range.
  static engine::ByteArray Copy(const engine::ByteArray& bytes, int offset, int length);
  /// `size` zero bytes; a negative size throws std::out_of_range.
  static engine::ByteArray Create(int size);
  /// `first` followed by `second` (none counts as empty).
  static engine::ByteArray Connect(const engine::ByteArray& first, const engine::ByteArray& second);
};
