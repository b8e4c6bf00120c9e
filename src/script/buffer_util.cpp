#include "src/script/buffer_util.h"

#include <stdexcept>

engine::ByteArray BufferUtil::Copy(const engine::ByteArray& bytes, int offset, int length) {
  size_t n = bytes ? bytes->size() : 0;
  if (offset < 0 || length < 0 || static_cast<size_t>(offset) + static_cast<size_t>(length) > n)
    throw std::out_of_range("BufferUtil.Copy: offset " + std::to_string(offset) + " and length " +
                            std::to_string(length) + " outside an array of " + std::to_string(n) + " bytes");
  return engine::MakeBytes(engine::Bytes(bytes->begin() + offset, bytes->begin() + offset + length));
}

engine::ByteArray BufferUtil::Create(int size) {
  if (size < 0) throw std::out_of_range("BufferUtil.Create: negative size " + std::to_string(size));
  return engine::MakeBytes(static_cast<size_t>(size));
}

engine::ByteArray BufferUtil::Connect(const engine::ByteArray& first, const engine::ByteArray& second) {
  auto out = engine::MakeBytes();
  if (first) out->insert(out->end(), first->begin(), first->end());
  if (second) out->insert(out->end(), second->begin(), second->end());
  return out;
}
