#include "engine/media/mp4_header.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace engine {

namespace {

uint32_t Be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint64_t Be64(const unsigned char* p) { return (uint64_t{Be32(p)} << 32) | Be32(p + 4); }

struct Box {
  uint64_t start = 0;  // offset of the box header
  uint64_t body = 0;   // offset of the payload
  uint64_t end = 0;    // one past the box
  char type[5] = {};
};

// The box at `at` inside [at, limit); "" or why it cannot be read.
std::string NextBox(const Mp4ReadAt& read, uint64_t at, uint64_t limit, Box& box) {
  unsigned char h[16];
  if (limit - at < 8 || !read(at, 8, reinterpret_cast<char*>(h))) return "truncated box header";
  uint64_t size = Be32(h);
  std::memcpy(box.type, h + 4, 4);
  uint64_t header = 8;
  if (size == 1) {
    if (limit - at < 16 || !read(at + 8, 8, reinterpret_cast<char*>(h + 8))) return "truncated box header";
    size = Be64(h + 8);
    header = 16;
  } else if (size == 0) {
    size = limit - at;  // runs to the end of its container
  }
  if (size < header || size > limit - at) return std::string("bad size of box '") + box.type + "'";
  box.start = at;
  box.body = at + header;
  box.end = at + size;
  return "";
}

std::string ReadMvhd(const Mp4ReadAt& read, const Box& box, Mp4Header& out) {
  unsigned char b[32];
  uint64_t len = box.end - box.body;
  if (len < 4 || !read(box.body, 4, reinterpret_cast<char*>(b))) return "truncated movie header";
  const int version = b[0];
  const size_t need = version == 1 ? 32 : 20;  // version, flags, times, scale, duration
  if (version > 1) return "unknown movie header version " + std::to_string(version);
  if (len < need || !read(box.body, need, reinterpret_cast<char*>(b))) return "truncated movie header";
  if (version == 1) {
    out.timescale = Be32(b + 20);
    out.duration = Be64(b + 24);
  } else {
    out.timescale = Be32(b + 12);
    out.duration = Be32(b + 16);
  }
  if (out.timescale == 0) return "movie header has a time scale of 0";
  return "";
}

}  // namespace

std::string ReadMp4Header(const Mp4ReadAt& read, uint64_t size, Mp4Header& out) {
  out = {};
  bool first = true;
  for (uint64_t at = 0; at < size;) {
    Box box;
    if (std::string e = NextBox(read, at, size, box); !e.empty()) return "not an MP4 file: " + e;
    if (first && std::strcmp(box.type, "ftyp") != 0) return "not an MP4 file: no file type box";
    first = false;
    if (std::strcmp(box.type, "moov") == 0) {
      for (uint64_t in = box.body; in < box.end;) {
        Box child;
        if (std::string e = NextBox(read, in, box.end, child); !e.empty()) return "not an MP4 file: " + e;
        if (std::strcmp(child.type, "mvhd") == 0) return ReadMvhd(read, child, out);
        in = child.end;
      }
      return "not an MP4 file: no movie header";
    }
    at = box.end;
  }
  return first ? "not an MP4 file: empty" : "not an MP4 file: no movie box";
}

std::string ReadMp4Header(std::string_view bytes, Mp4Header& out) {
  return ReadMp4Header(
      [bytes](uint64_t off, size_t n, char* dst) {
        if (off > bytes.size() || n > bytes.size() - off) return false;
        std::memcpy(dst, bytes.data() + off, n);
        return true;
      },
      bytes.size(), out);
}

std::string ReadMp4HeaderFile(const std::string& path, Mp4Header& out) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return "cannot open " + path + ": " + std::generic_category().message(errno);
  if (fseeko(f.get(), 0, SEEK_END) != 0) return "cannot read " + path;
  const off_t size = ftello(f.get());
  if (size < 0) return "cannot read " + path;
  return ReadMp4Header(
      [&f](uint64_t off, size_t n, char* dst) {
        return fseeko(f.get(), static_cast<off_t>(off), SEEK_SET) == 0 && std::fread(dst, 1, n, f.get()) == n;
      },
      static_cast<uint64_t>(size), out);
}

}  // namespace engine
