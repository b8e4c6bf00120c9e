#include "engine/js/buffers.h"

#include <mutex>
#include <unordered_map>

namespace engine::js {
namespace {

// data pointer -> the vector owning it. `strong` is set for allocator-made
// buffers (V8 owns them until Free); `wrapped` counts backing stores over
// native arrays, which own a share themselves.
struct Entry {
  std::shared_ptr<engine::Bytes> strong;
  std::weak_ptr<engine::Bytes> weak;
  int wrapped = 0;
};

std::mutex& Mu() {
  static std::mutex mu;
  return mu;
}
std::unordered_map<const void*, Entry>& Table() {
  static auto* t = new std::unordered_map<const void*, Entry>();
  return *t;
}

// An empty vector may have no storage; give it some so its data pointer
// identifies it.
void EnsureData(engine::Bytes& v) {
  if (v.data() == nullptr) v.reserve(1);
}

constexpr size_t kMaxBufferBytes = 0x7fffffff;

class VectorAllocator : public v8::ArrayBuffer::Allocator {
 public:
  void* Allocate(size_t length) override { return Make(length); }
  void* AllocateUninitialized(size_t length) override { return Make(length); }
  void Free(void* data, size_t) override {
    std::lock_guard<std::mutex> lock(Mu());
    auto it = Table().find(data);
    if (it == Table().end()) return;
    it->second.strong.reset();
    if (it->second.wrapped == 0) Table().erase(it);
  }

 private:
  // V8 answers a null allocation with a RangeError in the script; an
  // exception here would unwind through V8 and end the process.
  static void* Make(size_t length) noexcept {
    // Native byte arrays count their length in an int; a larger buffer could
    // never cross, and asking the heap for it may abort under a sanitizer.
    if (length > kMaxBufferBytes) return nullptr;
    try {
      return MakeOrThrow(length);
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  static void* MakeOrThrow(size_t length) {
    auto v = std::make_shared<engine::Bytes>(length);
    EnsureData(*v);
    std::lock_guard<std::mutex> lock(Mu());
    Entry& e = Table()[v->data()];
    e.strong = v;
    e.weak = v;
    return v->data();
  }
};

void WrappedDeleter(void* data, size_t, void* deleter_data) {
  auto* hold = static_cast<engine::ByteArray*>(deleter_data);
  {
    std::lock_guard<std::mutex> lock(Mu());
    auto it = Table().find(data);
    if (it != Table().end() && --it->second.wrapped <= 0 && !it->second.strong) Table().erase(it);
  }
  delete hold;
}

}  // namespace

std::unique_ptr<v8::ArrayBuffer::Allocator> NewVectorAllocator() {
  return std::make_unique<VectorAllocator>();
}

v8::Local<v8::ArrayBuffer> WrapBytes(v8::Isolate* isolate, const engine::ByteArray& bytes) {
  engine::ByteArray b = bytes ? bytes : engine::MakeBytes();
  EnsureData(*b);
  {
    std::lock_guard<std::mutex> lock(Mu());
    Entry& e = Table()[b->data()];
    if (e.weak.expired()) e.weak = b;
    ++e.wrapped;
  }
  auto store =
      v8::ArrayBuffer::NewBackingStore(b->data(), b->size(), WrappedDeleter, new engine::ByteArray(b));
  return v8::ArrayBuffer::New(isolate, std::shared_ptr<v8::BackingStore>(std::move(store)));
}

namespace {
engine::ByteArray Lookup(const void* data) {
  std::lock_guard<std::mutex> lock(Mu());
  auto it = Table().find(data);
  if (it == Table().end()) return nullptr;
  return it->second.weak.lock();
}
}  // namespace

engine::ByteArray BytesOf(v8::Local<v8::Value> value) {
  if (value.IsEmpty()) return nullptr;
  if (value->IsArrayBuffer()) {
    auto ab = value.As<v8::ArrayBuffer>();
    auto store = ab->GetBackingStore();
    if (auto b = Lookup(store->Data()); b && b->size() == store->ByteLength()) return b;
    // Not one of ours (should not happen): copy.
    auto* p = static_cast<const uint8_t*>(store->Data());
    return engine::MakeBytes(engine::Bytes(p, p + store->ByteLength()));
  }
  if (value->IsArrayBufferView()) {
    auto view = value.As<v8::ArrayBufferView>();
    auto ab = view->Buffer();
    auto store = ab->GetBackingStore();
    if (view->ByteOffset() == 0 && view->ByteLength() == store->ByteLength()) return BytesOf(ab);
    auto* p = static_cast<const uint8_t*>(store->Data()) + view->ByteOffset();
    return engine::MakeBytes(engine::Bytes(p, p + view->ByteLength()));
  }
  return nullptr;
}

}  // namespace engine::js
