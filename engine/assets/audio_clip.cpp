// Audio clip headers: WAV (asset.cpp) or Ogg Vorbis, told by the first bytes.
//
// An Ogg file is walked page by page first: every page must be whole, carry
// a matching checksum and belong to one logical stream at a time, and the
// last stream must end with its end-of-stream page. Only then does
// libvorbisfile read it from memory for channels, rate and the exact sample
// count (the last granule position, corrected for the stream's start).
#include <vorbis/vorbisfile.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/assets/asset.h"

namespace engine {
namespace {

// Checks sound files and fills a WavInfo from their headers. ReadAudioClipInfo picks the reader;
// for Ogg data, WalkOggPages goes over the whole buffer before libvorbisfile opens it through the
// Memory cursor and its callbacks. Refusals pass through Fail, which stores the reason if the
// caller wants one and returns false, so a check can refuse in one statement. On the Ogg path, out
// is written only after the last check has passed.
uint32_t LE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The page checksum: CRC-32, polynomial 0x04c11db7, not reflected, zero start.
const std::array<uint32_t, 256>& OggCrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      // Pushes the byte through eight shift steps. For i = 1, r starts at 0x01000000, reaches
      // 0x80000000 after seven shifts, and the eighth leaves just the polynomial, 0x04c11db7.
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : (r << 1);
      t[i] = r;
    }
    return t;
  }();
  return table;
}

uint32_t OggPageCrc(const uint8_t* page, size_t size) {
  const auto& t = OggCrcTable();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    // The checksum field itself counts as zeros.
    uint8_t b = (i >= 22 && i < 26) ? 0 : page[i];
    // The top byte of the running value picks the table entry, as the checksum takes the highest
    // bit first.
    crc = (crc << 8) ^ t[((crc >> 24) & 0xff) ^ b];
  }
  return crc;
}

bool Fail(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}

// Checks the page structure; answers false with the reason.
bool WalkOggPages(std::string_view data, std::string* reason) {
  auto* p = reinterpret_cast<const uint8_t*>(data.data());
  size_t pos = 0;
  bool open = false;  // a logical stream has begun and not ended
  bool any = false;
  uint32_t serial = 0;
  while (pos < data.size()) {
    auto at = [&] { return " at byte " + std::to_string(pos); };
    // 27 bytes are the fixed part of a page header, so the flags (5), serial (14), checksum (22)
    // and segment count (26) can be read after this test.
    if (data.size() - pos < 27) return Fail(reason, "truncated Ogg page" + at());
    if (std::memcmp(p + pos, "OggS", 4) != 0) return Fail(reason, "not an Ogg page" + at());
    if (p[pos + 4] != 0) return Fail(reason, "unknown Ogg page version" + at());
    const uint8_t flags = p[pos + 5];
    const uint32_t page_serial = LE32(p + pos + 14);
    const size_t segments = p[pos + 26];
    if (data.size() - pos < 27 + segments) return Fail(reason, "truncated Ogg page" + at());
    size_t body = 0;
    // The payload length is the sum of the segment table. Three segments of 255, 255 and 10 make a
    // body of 520 and a page of 27 + 3 + 520 = 550 bytes.
    for (size_t i = 0; i < segments; ++i) body += p[pos + 27 + i];
    const size_t page_size = 27 + segments + body;
    if (data.size() - pos < page_size) return Fail(reason, "truncated Ogg page" + at());
    // This has to follow the size test above, because the checksum runs over the whole page.
    if (OggPageCrc(p + pos, page_size) != LE32(p + pos + 22))
      return Fail(reason, "Ogg page checksum mismatch" + at());
    const uint8_t* payload = p + pos + 27 + segments;
    // 0x02 marks the first page of a logical stream. A new one may begin once the previous has
    // ended, so chained streams pass, while one that begins inside another is refused.
    if (flags & 0x02) {
      if (open) return Fail(reason, "interleaved Ogg streams are not supported" + at());
      open = true;
      serial = page_serial;
      // Opus is tested first so that it gets its own message instead of the general one below.
      if (body >= 8 && std::memcmp(payload, "OpusHead", 8) == 0)
        return Fail(reason, "Ogg Opus is not supported (only Vorbis)");
      if (body < 7 || std::memcmp(payload, "\x01vorbis", 7) != 0)
        return Fail(reason, "the Ogg stream is not Vorbis");
    } else if (!open) {
      return Fail(reason, "Ogg page outside a stream" + at());
    } else if (page_serial != serial) {
      return Fail(reason, "interleaved Ogg streams are not supported" + at());
    }
    // 0x04 marks the last page. Testing it after the begin flag lets a single page both open and
    // close a stream.
    if (flags & 0x04) open = false;
    any = true;
    // page_size is at least 27 and fits the remaining data, so the loop moves on each time and
    // never passes the end.
    pos += page_size;
  }
  if (!any) return Fail(reason, "empty Ogg file");
  if (open) return Fail(reason, "truncated Ogg file: the stream does not end");
  return true;
}

struct Memory {
  const char* data;
  size_t size;
  size_t pos = 0;
};

size_t MemRead(void* ptr, size_t size, size_t nmemb, void* source) {
  auto* m = static_cast<Memory*>(source);
  if (size == 0) return 0;
  // Only whole items are copied: with 10 bytes left, a request for 5 items of 4 yields 2 and moves
  // the cursor by 8. At the end the result is 0, as with fread.
  size_t n = std::min(nmemb, (m->size - m->pos) / size);
  std::memcpy(ptr, m->data + m->pos, n * size);
  m->pos += n * size;
  return n;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<Memory*>(source);
  ogg_int64_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->pos)
                     : whence == SEEK_END ? static_cast<ogg_int64_t>(m->size)
                                          : -1;
  if (base < 0) return -1;
  ogg_int64_t to = base + offset;
  // The position just past the last byte is allowed, since seeking to the end is how the length
  // can be found. A refused seek leaves the cursor where it was.
  if (to < 0 || to > static_cast<ogg_int64_t>(m->size)) return -1;
  m->pos = static_cast<size_t>(to);
  return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->pos); }

std::string VorbisError(int code) {
  switch (code) {
    case OV_EREAD:
      return "read error";
    case OV_ENOTVORBIS:
      return "not Vorbis data";
    case OV_EVERSION:
      return "unsupported Vorbis version";
    case OV_EBADHEADER:
      return "invalid Vorbis header";
    case OV_EFAULT:
      return "internal decoder fault";
    default:
      return "Vorbis error " + std::to_string(code);
  }
}

}  // namespace

bool ReadOggVorbisInfo(std::string_view data, WavInfo& out, std::string* reason) {
  if (!WalkOggPages(data, reason)) return false;
  Memory m{data.data(), data.size()};
  // There is no close callback: the bytes belong to the caller, and m is a local that must outlive
  // vf.
  ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
  OggVorbis_File vf;
  if (int rc = ov_open_callbacks(&m, &vf, nullptr, 0, cb); rc != 0)
    return Fail(reason, "cannot open the Ogg Vorbis stream: " + VorbisError(rc));
  // Declared only after the open succeeded, so ov_clear runs on every return from here on.
  struct Closer {
    OggVorbis_File* f;
    ~Closer() { ov_clear(f); }
  } closer{&vf};
  const long links = ov_streams(&vf);
  vorbis_info* first = ov_info(&vf, 0);
  if (links < 1 || !first) return Fail(reason, "the Ogg Vorbis stream has no header");
  // One WavInfo describes the whole file, so each chained stream must share the channels and rate
  // of the first.
  for (long i = 1; i < links; ++i) {
    vorbis_info* vi = ov_info(&vf, static_cast<int>(i));
    if (!vi || vi->channels != first->channels || vi->rate != first->rate)
      return Fail(reason, "chained Ogg Vorbis streams of different formats are not supported");
  }
  if (first->channels <= 0 || first->rate <= 0 || first->rate > 0x7fffffffL)
    return Fail(reason, "invalid Vorbis channels or rate");
  // -1 asks for the total over all chained streams; a negative result is an error code.
  const ogg_int64_t total = ov_pcm_total(&vf, -1);
  if (total < 0)
    return Fail(reason, "cannot tell the Ogg Vorbis length: " + VorbisError(static_cast<int>(total)));
  out.channels = first->channels;
  out.frequency = static_cast<int>(first->rate);
  out.bits = 0;  // decoded samples have no stored width
  out.samples = static_cast<int64_t>(total);
  return true;
}

bool ReadAudioClipInfo(std::string_view data, WavInfo& out, std::string* reason) {
  if (data.size() >= 4 && std::memcmp(data.data(), "OggS", 4) == 0)
    return ReadOggVorbisInfo(data, out, reason);
  if (data.size() >= 12 && std::memcmp(data.data(), "RIFF", 4) == 0 &&
      std::memcmp(data.data() + 8, "WAVE", 4) == 0) {
    // ReadWavInfo gives no reason of its own, so a general one is supplied here.
    if (ReadWavInfo(data, out)) return true;
    return Fail(reason, "invalid WAV file");
  }
  return Fail(reason, "not a WAV or Ogg Vorbis sound");
}

}  // namespace engine
