// Opens fuzzed protected bundles and drives the read stream. The first byte
// chooses the form: a raw file (the rest of the input) or a validly encoded
// bundle of one of a few sizes, given byte flips and then a list of seeks
// and reads, so the chunk checks are reached past the header's tag.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/bundle.h"
#include "engine/assets/stream.h"
#include "src/content/bundles/stable_bundle_codec.h"
#include "src/content/bundles/stable_bundle_read_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes& Key() {
  static const Bytes k = [] {
    Bytes b(32);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 11 + 1);
    return b;
  }();
  return k;
}

struct Sample {
  Bytes plain, file;
};

const std::array<Sample, 4>& Samples() {
  static const std::array<Sample, 4> s = [] {
    std::array<Sample, 4> out;
    const size_t sizes[] = {8, 4096, 65536, 2 * 65536 + 77};
    for (size_t i = 0; i < out.size(); ++i) {
      Bytes p(sizes[i]);
      std::memcpy(p.data(), engine::kPlainBundleSignatures[0].data(), 8);
      for (size_t k = 8; k < p.size(); ++k) p[k] = static_cast<uint8_t>(k * 31 + i);
      out[i].file = StableBundleCodec::Encode(p, Key(), "fuzz/" + std::to_string(i));
      out[i].plain = std::move(p);
    }
    return out;
  }();
  return s;
}

std::shared_ptr<engine::Stream> Mem(const Bytes& b) {
  return std::make_shared<engine::MemoryStream>(std::make_shared<const std::string>(b.begin(), b.end()));
}

class Input {
 public:
  Input(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool empty() const { return at_ >= n_; }
  uint8_t U8() { return at_ < n_ ? d_[at_++] : 0; }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
    return v;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t at_ = 0;
};

void Drive(StableBundleReadStream& s, Input& in, const Bytes* plain) {
  std::vector<uint8_t> buf(70000);
  for (int step = 0; step < 64 && !in.empty(); ++step) {
    const uint8_t op = in.U8();
    const int64_t arg = static_cast<int32_t>(in.U32());
    try {
      switch (op % 6) {
        case 0:
          s.Seek(arg, static_cast<engine::SeekOrigin>(op / 6 % 4));
          break;
        case 1:
          s.SetPosition(arg);
          break;
        case 2: {
          const int64_t pos = s.Position();
          const int64_t count = arg % 70001;
          const size_t n = s.Read(buf, 0, count);
          // An untouched file reads back as its plain bundle.
          if (plain && n > 0 &&
              (pos < 0 || static_cast<uint64_t>(pos) + n > plain->size() ||
               std::memcmp(buf.data(), plain->data() + pos, n) != 0))
            __builtin_trap();
          break;
        }
        case 3: {
          const int64_t pos = s.Position();
          const int b = s.ReadByte();
          if (plain && b >= 0 && (static_cast<uint64_t>(pos) >= plain->size() || (*plain)[pos] != b))
            __builtin_trap();
          break;
        }
        case 4:
          s.Read(buf, static_cast<int64_t>(in.U32() % 70010), arg);
          break;
        default:
          if (op & 0x80) s.Dispose();
          s.Length();
      }
    } catch (const std::exception&) {
      // Every error is an answer; only a crash or a wrong byte is a finding.
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t mode = in.U8();
  Bytes file;
  const Bytes* plain = nullptr;
  if (mode & 1) {
    file.assign(data + std::min<size_t>(size, 1), data + size);
  } else {
    const Sample& sample = Samples()[(mode >> 1) % Samples().size()];
    file = sample.file;
    const int flips = (mode >> 3) % 4;
    for (int i = 0; i < flips; ++i) {
      const uint32_t at = in.U32();
      file[at % file.size()] ^= static_cast<uint8_t>(1u << (at >> 29));
    }
    if (flips == 0) plain = &sample.plain;
  }
  try {
    StableBundleReadStream s(Mem(file), Key());
    if (plain && s.Length() != static_cast<int64_t>(plain->size())) __builtin_trap();
    Drive(s, in, plain);
  } catch (const std::exception&) {
  }
  return 0;
}
