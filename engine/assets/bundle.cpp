/*
 * Parses a bundle's header and index once, in the BundleReader constructor, and builds such files
 * in memory with BundleWriter. The constructor turns the index bytes into checked entries plus a
 * path lookup; after that Find yields an entry, and Read seeks the owned stream to its offset and
 * fills a string with its bytes. Read moves the one stream position, so reads through the same
 * reader must not overlap. Open wraps the constructor for callers that want a Status instead of an
 * exception.
 */
#include "engine/assets/bundle.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace engine {

namespace {

constexpr uint32_t kMaxEntries = 1000000;
// Header fields after the signature: version, count, index size.
constexpr size_t kFieldsSize = 16;
// The longest signature is 9 bytes, so one fill of 25 bytes covers the header behind whichever
// signature the file has.
constexpr size_t kMaxHeaderSize = 9 + kFieldsSize;

// Works from the highest byte down, so the result does not depend on the machine's byte order: the
// bytes 02 01 give 0x0102 = 258.
uint64_t ReadLE(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void PutLE(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

size_t PlainBundleSignatureAt(const uint8_t* data, size_t size) {
  for (std::string_view sig : kPlainBundleSignatures)
    if (size >= sig.size() && std::memcmp(data, sig.data(), sig.size()) == 0) return sig.size();
  return 0;
}

BundleReader::BundleReader(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {
  if (!stream_ || !stream_->CanRead() || !stream_->CanSeek())
    throw BundleFormatError("bundle stream is not readable");
  const int64_t file_len = stream_->Length();
  uint8_t head[kMaxHeaderSize];
  stream_->SetPosition(0);
  size_t got = 0;
  // A stream may return fewer bytes than asked, so the loop goes on to 25 bytes or the end. A
  // short file leaves got below 25 and is judged by the header checks further down.
  while (got < kMaxHeaderSize) {
    size_t n = stream_->Read(head + got, kMaxHeaderSize - got);
    if (n == 0) break;
    got += n;
  }
  size_t sig = PlainBundleSignatureAt(head, got);
  uint32_t expected_version = kPlainBundleVersion;
  if (sig == 0 && got >= kOldPlainBundleSignature.size() &&
      std::memcmp(head, kOldPlainBundleSignature.data(), kOldPlainBundleSignature.size()) == 0) {
    sig = kOldPlainBundleSignature.size();
    expected_version = kOldPlainBundleVersion;
  }
  if (sig == 0) {
    if (got < kOldPlainBundleSignature.size()) throw BundleFormatError("bundle is truncated (no header)");
    throw BundleFormatError("not a plain bundle (bad signature)");
  }
  const size_t header_size = sig + kFieldsSize;
  if (got < header_size) throw BundleFormatError("bundle is truncated (no header)");
  uint32_t version = static_cast<uint32_t>(ReadLE(head + sig, 4));
  if (version != expected_version)
    throw BundleFormatError("unsupported bundle version " + std::to_string(version));
  uint32_t count = static_cast<uint32_t>(ReadLE(head + sig + 4, 4));
  uint64_t index_size = ReadLE(head + sig + 8, 8);
  if (count > kMaxEntries) throw BundleFormatError("bundle index is too large");
  const uint64_t ulen = static_cast<uint64_t>(file_len);
  if (index_size > ulen - header_size) throw BundleFormatError("bundle index is truncated");
  stream_->SetPosition(static_cast<int64_t>(header_size));
  std::string index(static_cast<size_t>(index_size), '\0');
  stream_->ReadExactly(reinterpret_cast<uint8_t*>(index.data()), index.size());

  const uint64_t data_start = header_size + index_size;
  const auto* p = reinterpret_cast<const uint8_t*>(index.data());
  size_t pos = 0;
  // Runs before each field is taken. pos never passes index.size(), so the subtraction cannot
  // wrap.
  auto need = [&](size_t n) {
    if (index.size() - pos < n) throw BundleFormatError("bundle index entry is truncated");
  };
  entries_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    BundleEntry e;
    need(2);
    size_t plen = static_cast<size_t>(ReadLE(p + pos, 2));
    pos += 2;
    need(plen);
    e.path.assign(index.data() + pos, plen);
    pos += plen;
    need(2);
    size_t tlen = static_cast<size_t>(ReadLE(p + pos, 2));
    pos += 2;
    need(tlen);
    e.type.assign(index.data() + pos, tlen);
    pos += tlen;
    need(16);
    e.offset = ReadLE(p + pos, 8);
    e.length = ReadLE(p + pos + 8, 8);
    pos += 16;
    // Testing the length against ulen - e.offset, once the offset is known to be within the file,
    // avoids the overflow that offset + length could have.
    if (e.offset < data_start || e.offset > ulen || e.length > ulen - e.offset)
      throw BundleFormatError("bundle entry out of bounds: " + e.path);
    entries_.push_back(std::move(e));
  }
  if (pos != index.size()) throw BundleFormatError("bundle index size does not match its entries");
  // by_path_ holds views into the entries' strings, so it is filled only once entries_ has stopped
  // growing; changing entries_ afterwards would leave the keys dangling.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!by_path_.emplace(entries_[i].path, i).second)
      throw BundleFormatError("duplicate path in bundle: " + entries_[i].path);
}

StatusOr<std::unique_ptr<BundleReader>> BundleReader::Open(std::unique_ptr<Stream> stream) {
  try {
    return std::make_unique<BundleReader>(std::move(stream));
  } catch (const std::exception& e) {
    return DataLoss(e.what());
  }
}

const BundleEntry* BundleReader::Find(std::string_view path) const {
  auto it = by_path_.find(path);
  return it == by_path_.end() ? nullptr : &entries_[it->second];
}

void BundleReader::Read(const BundleEntry& e, std::string& out) {
  if (e.length > std::numeric_limits<size_t>::max() / 2) throw BundleFormatError("bundle entry too large");
  out.resize(static_cast<size_t>(e.length));
  stream_->SetPosition(static_cast<int64_t>(e.offset));
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  // With read_size_ 4 and 10 bytes to fetch, the pieces are 4, 4 and 2. An empty entry reads
  // nothing.
  for (size_t done = 0; done < out.size();) {
    size_t n = read_size_ == 0 ? out.size() - done : std::min(read_size_, out.size() - done);
    stream_->ReadExactly(p + done, n);
    done += n;
  }
}

void BundleWriter::Add(std::string path, std::string type, std::string data) {
  items_.push_back({std::move(path), std::move(type), std::move(data)});
}

std::string BundleWriter::Finish() const {
  uint64_t index_size = 0;
  for (auto& it : items_) index_size += 2 + it.path.size() + 2 + it.type.size() + 16;
  const std::string_view sig = kPlainBundleSignatures[0];
  std::string out(sig);
  PutLE(out, kPlainBundleVersion, 4);
  PutLE(out, items_.size(), 4);
  PutLE(out, index_size, 8);
  // The first entry's data starts right behind the index. With the 8-byte signature and one entry
  // of path "a" and type "T", the index is 2+1+2+1+16 = 22 bytes and the offset 8+16+22 = 46.
  uint64_t offset = sig.size() + kFieldsSize + index_size;
  for (auto& it : items_) {
    PutLE(out, it.path.size(), 2);
    out += it.path;
    PutLE(out, it.type.size(), 2);
    out += it.type;
    PutLE(out, offset, 8);
    PutLE(out, it.data.size(), 8);
    offset += it.data.size();
  }
  for (auto& it : items_) out += it.data;
  return out;
}

}  // namespace engine
