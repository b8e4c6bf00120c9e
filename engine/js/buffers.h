// Byte buffers shared between native byte arrays and script ArrayBuffers.
//
// Every ArrayBuffer of the isolate is backed by a byte vector: buffers the
// script makes come from an allocator that allocates vectors, buffers made
// from a native array wrap that array (the backing store keeps a share of
// it). So a script buffer turns back into the very same array, without a
// copy, in both directions. A shared array must not be resized while a
// script buffer views it.
#pragma once

#include <v8.h>

#include <memory>

#include "engine/core/object.h"

namespace engine::js {

/// The allocator every isolate of the bridge uses.
std::unique_ptr<v8::ArrayBuffer::Allocator> NewVectorAllocator();

/// A new ArrayBuffer over `bytes` (shared; none gives an empty buffer).
v8::Local<v8::ArrayBuffer> WrapBytes(v8::Isolate* isolate, const engine::ByteArray& bytes);

/// The array behind an ArrayBuffer (shared), or behind a view: shared when
/// the view covers its whole buffer, else a copy of the viewed bytes.
/// Null for other values.
engine::ByteArray BytesOf(v8::Local<v8::Value> value);

/// A copy made on the main thread, for bytes another thread will use.
inline engine::ByteArray CopyForThread(const engine::ByteArray& b) {
  return b ? engine::MakeBytes(*b) : engine::MakeBytes();
}

}  // namespace engine::js
