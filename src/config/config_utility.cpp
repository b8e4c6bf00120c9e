// Cell scanners. Each list parser is one left-to-right pass with a pending
// element text; the rules for unbalanced brackets, stray text and doubled
// quotes are those of the game's own table tool and script, which parse the
// same cells, so they are kept as they are (see the tests for the odd cases).
// Pending texts are std::string locals: numbers fit the small-string buffer,
// so a numeric list allocates only its vectors.
#include "src/config/config_utility.h"

#include "engine/core/crypto.h"
#include "engine/core/utf8.h"
#include "src/config/byte_scan.h"
#include "src/config/config_list.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

constexpr size_t kQuoteLimit = 48;  // cell text shown in an error

std::string Quoted(std::string_view text) {
  std::string s = "\"";
  if (text.size() > kQuoteLimit) {
    s.append(text.substr(0, kQuoteLimit));
    s += "...";
  } else {
    s.append(text);
  }
  s += "\"";
  return s;
}

[[noreturn]] void FormatFail(std::string_view what, std::string_view text) {
  throw ConfigFormatError(std::string(what) + " is not in a correct format: " + Quoted(text));
}

bool IsNumberWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimNumberWhite(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsNumberWhite(s[b])) ++b;
  while (e > b && IsNumberWhite(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Whole text as a decimal int; no empty-gives-0 rule. A malformed text is a
// format error even when its digits would also overflow.
int32_t IntFromText(std::string_view cell) {
  std::string_view t = TrimNumberWhite(cell);
  size_t i = 0;
  bool neg = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    neg = t[0] == '-';
    i = 1;
  }
  if (i == t.size()) FormatFail("Integer", cell);
  for (size_t k = i; k < t.size(); ++k) {
    if (!IsDigit(t[k])) FormatFail("Integer", cell);
  }
  const char* begin = neg ? t.data() : t.data() + i;
  int32_t v = 0;
  auto r = std::from_chars(begin, t.data() + t.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    throw ConfigOverflowError("Value was either too large or too small for an Int32: " + Quoted(cell));
  }
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) FormatFail("Integer", cell);
  return v;
}

// [sign] digits [. digits] with a mantissa below 2^24 and at most ten
// decimals: the mantissa and the power of ten are exact floats, so one
// division gives the correctly rounded value, the same as the full parse.
bool SimpleFloat(std::string_view t, float* out) {
  static constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  size_t i = 0, n = t.size();
  bool neg = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) {
    neg = t[i] == '-';
    ++i;
  }
  uint32_t m = 0;
  size_t int_begin = i;
  for (; i < n && IsDigit(t[i]); ++i) {
    m = m * 10 + static_cast<uint32_t>(t[i] - '0');
    if (m > (1u << 24)) return false;
  }
  if (i == int_begin) return false;
  size_t decimals = 0;
  if (i < n && t[i] == '.') {
    size_t frac_begin = ++i;
    for (; i < n && IsDigit(t[i]); ++i) {
      m = m * 10 + static_cast<uint32_t>(t[i] - '0');
      if (m > (1u << 24)) return false;
    }
    decimals = i - frac_begin;
    if (decimals == 0 || decimals > 10) return false;
  }
  if (i != n) return false;
  float v = static_cast<float>(m) / kPow10[decimals];
  *out = neg ? -v : v;
  return true;
}

// Whole text as a float: [sign] digits with "," groups (before the point)
// [. digits] [e [sign] digits]; out-of-range values give an infinity or zero.
float FloatFromText(std::string_view cell) {
  std::string_view t = TrimNumberWhite(cell);
  if (float v; SimpleFloat(t, &v)) return v;
  char small[96];
  std::string large;
  char* buf = small;
  if (t.size() + 2 > sizeof small) {
    large.resize(t.size() + 2);
    buf = large.data();
  }
  size_t n = 0, i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    neg = t[i] == '-';
    ++i;
  }
  if (neg) buf[n++] = '-';
  bool digits = false, point = false;
  // Decimal exponent of the first non-zero digit, for out-of-range results.
  int64_t int_digits = 0, lead_zeros = 0;
  bool nonzero = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (IsDigit(c)) {
      buf[n++] = c;
      digits = true;
      if (c != '0') nonzero = true;
      if (!point) {
        if (nonzero) ++int_digits;
      } else if (!nonzero) {
        ++lead_zeros;
      }
    } else if (c == '.' && !point) {
      point = true;
      buf[n++] = '.';
    } else if (c == ',' && digits && !point) {
      // group separator
    } else {
      break;
    }
  }
  if (!digits) FormatFail("Float", cell);
  int64_t exponent = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    bool eneg = false;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) {
      eneg = t[j] == '-';
      ++j;
    }
    if (j < t.size() && IsDigit(t[j])) {
      buf[n++] = 'e';
      if (eneg) buf[n++] = '-';
      for (; j < t.size() && IsDigit(t[j]); ++j) {
        buf[n++] = t[j];
        if (exponent < 1000000000) exponent = exponent * 10 + (t[j] - '0');
      }
      if (eneg) exponent = -exponent;
      i = j;
    }
  }
  if (i != t.size()) FormatFail("Float", cell);
  float v = 0;
  auto r = std::from_chars(buf, buf + n, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    int64_t magnitude = (int_digits > 0 ? int_digits : -lead_zeros) + exponent;
    float m = magnitude > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return neg ? -m : m;
  }
  if (r.ec != std::errc() || r.ptr != buf + n) FormatFail("Float", cell);
  return v;
}

// Pending element text of the list scanners. It is usually one run of the
// cell (digits, or the text between two quotes), kept as a view; only a run
// broken by a skipped character is copied out.
class Pending {
 public:
  explicit Pending(std::string_view cell) : base_(cell.data()) {}

  // Appends the cell's character at i.
  void Push(size_t i) {
    if (spilled_) {
      buf_.push_back(base_[i]);
    } else if (b_ == e_) {
      b_ = i;
      e_ = i + 1;
    } else if (e_ == i) {
      ++e_;
    } else {
      spilled_ = true;
      buf_.assign(base_ + b_, e_ - b_);
      buf_.push_back(base_[i]);
    }
  }
  // Appends the cell's characters [b, e).
  void PushRun(size_t b, size_t e) {
    if (b == e) return;
    if (spilled_) {
      buf_.append(base_ + b, e - b);
    } else if (b_ == e_) {
      b_ = b;
      e_ = e;
    } else if (e_ == b) {
      e_ = e;
    } else {
      spilled_ = true;
      buf_.assign(base_ + b_, e_ - b_);
      buf_.append(base_ + b, e - b);
    }
  }
  bool Empty() const { return spilled_ ? buf_.empty() : b_ == e_; }
  std::string_view View() const {
    return spilled_ ? std::string_view(buf_) : std::string_view(base_ + b_, e_ - b_);
  }
  void Clear() {
    spilled_ = false;
    buf_.clear();
    b_ = e_ = 0;
  }

 private:
  const char* base_;
  size_t b_ = 0, e_ = 0;
  bool spilled_ = false;
  std::string buf_;
};

// List element: plain digits directly, everything else by the full rules.
int32_t IntElem(std::string_view text) {
  if (int32_t v; config_detail::PlainDigits9(text, &v)) return v;
  return IntFromText(text);
}

template <class T>
T ElemFromText(std::string_view text) {
  if constexpr (std::is_same_v<T, int32_t>) {
    return IntElem(text);
  } else {
    return FloatFromText(text);
  }
}

/* FLAT LISTS */

// Room for one element per comma and one more: one allocation per list.
template <class T>
void ReserveElements(std::vector<T>& out, std::string_view cell) {
  out.reserve(config_detail::CountByte(cell, ',') + 1);
}

template <class T>
void ScanNumberListInto(std::string_view cell, std::vector<T>& out) {
  ReserveElements(out, cell);
  Pending pending(cell);
  size_t n = cell.size();
  for (size_t i = 0; i < n; ++i) {
    char c = cell[i];
    if (c == '[') continue;
    if (c != ']' && c != ',') {
      size_t e = i + 1;
      while (e < n && cell[e] != '[' && cell[e] != ']' && cell[e] != ',') ++e;
      pending.PushRun(i, e);
      i = e - 1;
      continue;
    }
    if (c == ']') {
      // The pending text survives: "[1]]" gives 1 twice.
      if (!pending.Empty()) out.push_back(ElemFromText<T>(pending.View()));
    } else if (c == ',') {
      out.push_back(ElemFromText<T>(pending.View()));
      pending.Clear();
    } else {
      pending.Push(i);
    }
  }
}

template <class T>
std::vector<T> ScanNumberList(std::string_view cell) {
  std::vector<T> out;
  ScanNumberListInto(cell, out);
  return out;
}

// Quote state of the string scanners: the parity of the quote count decides
// inside/outside; `seen` is "count > 0" (a quote since the last element).
struct QuoteState {
  bool inside = false;
  bool seen = false;
  // Judges the character c at *i; true when it was consumed inside quotes.
  // An opening quote takes the whole quoted run up to (not including) the
  // closing quote, so *i moves on to the character before that quote.
  bool Consume(std::string_view cell, size_t* i, Pending& pending) {
    if (cell[*i] != '"') return false;
    seen = true;
    size_t b = *i + 1, e = b;
    while (e < cell.size() && cell[e] != '"') ++e;  // quoted texts are short
    pending.PushRun(b, e);
    *i = e - 1;  // the closing quote comes next and is judged outside
    skip_close = e < cell.size();
    return true;
  }
  // The closing quote of a run: it counts, and is skipped like other text.
  bool Closing(char c) {
    if (!skip_close || c != '"') return false;
    skip_close = false;
    return true;
  }
  bool skip_close = false;
  void Reset() { seen = false; }
};

// Out takes each element with emplace_back(std::string_view); the view may
// point into the cell or into scratch text that the next element reuses.
template <class Out>
void ScanStringListInto(std::string_view cell, Out& out) {
  Pending pending(cell);
  QuoteState q;
  for (size_t i = 0; i < cell.size(); ++i) {
    char c = cell[i];
    if (q.Closing(c)) continue;
    if (q.Consume(cell, &i, pending)) continue;
    if (c == ']') {
      if (q.seen) out.emplace_back(pending.View());  // pending is not cleared here
      q.Reset();
    } else if (c == ',') {
      if (q.seen) out.emplace_back(pending.View());
      pending.Clear();
      q.Reset();
    }
    // '[' and unquoted text are skipped
  }
}

std::vector<std::string> ScanStringList(std::string_view cell) {
  std::vector<std::string> out;
  ReserveElements(out, cell);
  ScanStringListInto(cell, out);
  return out;
}

/* NESTED LISTS */

// Element policy of the nested scanners.
template <class T>
struct NumberElems {
  using Elem = T;
  Pending pending;
  explicit NumberElems(std::string_view cell) : pending(cell) {}
  bool Quoted(std::string_view, size_t*) { return false; }
  void Other(size_t i) { pending.Push(i); }  // at every depth
  bool CanTake() const { return !pending.Empty(); }
  T Take() { return ElemFromText<T>(pending.View()); }
  void EndElement() { pending.Clear(); }
};

struct StringElems {
  using Elem = std::string;
  Pending pending;
  QuoteState q;
  explicit StringElems(std::string_view cell) : pending(cell) {}
  bool Quoted(std::string_view cell, size_t* i) { return q.Closing(cell[*i]) || q.Consume(cell, i, pending); }
  void Other(size_t) {}
  bool CanTake() const { return q.seen; }
  std::string Take() { return std::string(pending.View()); }
  void EndElement() {
    pending.Clear();
    q.Reset();
  }
};

// Capacity hints only: the commas before the next ']' (an inner list's
// elements) and the '[' of the cell (an upper bound on its lists).
size_t CommasBeforeClose(std::string_view cell, size_t i) {
  size_t n = 0;
  for (; i < cell.size() && cell[i] != ']'; ++i) n += cell[i] == ',';
  return n;
}
size_t Opens(std::string_view cell) {
  size_t n = 0;
  for (char c : cell) n += c == '[';
  return n;
}

// Depth d starts at 0; lists of levels 2..L are current between their
// brackets and reach their parent only at their closing bracket.
// Each inner list goes to emit(cur2) at its closing bracket; cur2 is cleared
// after, so one scratch vector serves every inner list.
template <class P, class Emit>
void ScanList2Into(std::string_view cell, std::vector<typename P::Elem>& cur2, Emit&& emit) {
  cur2.clear();
  P p(cell);
  int64_t d = 0;
  for (size_t i = 0; i < cell.size(); ++i) {
    char c = cell[i];
    if (p.Quoted(cell, &i)) continue;
    if (c == '[') {
      if (d == 1) {
        cur2.clear();
        cur2.reserve(CommasBeforeClose(cell, i + 1) + 1);
      }
      ++d;
    } else if (c == ']') {
      if (d == 2) {
        if (p.CanTake()) cur2.push_back(p.Take());
        emit(cur2);
        cur2.clear();
        p.EndElement();
      }
      --d;
    } else if (c == ',') {
      if (d == 2) {
        if (p.CanTake()) cur2.push_back(p.Take());
        p.EndElement();
      }
    } else {
      p.Other(i);
    }
  }
}

template <class P>
std::vector<std::vector<typename P::Elem>> ScanList2(std::string_view cell) {
  using E = typename P::Elem;
  std::vector<std::vector<E>> out;
  if (size_t opens = Opens(cell); opens > 1) out.reserve(opens - 1);
  std::vector<E> cur2;
  ScanList2Into<P>(cell, cur2, [&](std::vector<E>& inner) { out.push_back(std::move(inner)); });
  return out;
}

template <class P>
std::vector<std::vector<std::vector<typename P::Elem>>> ScanList3(std::string_view cell) {
  using E = typename P::Elem;
  std::vector<std::vector<std::vector<E>>> out;
  std::vector<std::vector<E>> cur2;
  std::vector<E> cur3;
  P p(cell);
  int64_t d = 0;
  for (size_t i = 0; i < cell.size(); ++i) {
    char c = cell[i];
    if (p.Quoted(cell, &i)) continue;
    if (c == '[') {
      if (d == 1) cur2.clear();
      if (d == 2) cur3.clear();
      ++d;
    } else if (c == ']') {
      if (d == 3) {
        if (p.CanTake()) cur3.push_back(p.Take());
        cur2.push_back(std::move(cur3));
        cur3.clear();
        p.EndElement();
      } else if (d == 2) {
        out.push_back(std::move(cur2));
        cur2.clear();
        // Text pending at this depth is dropped; quotes are not reset.
        p.pending.Clear();
      }
      --d;
    } else if (c == ',') {
      if (d == 3) {
        if (p.CanTake()) cur3.push_back(p.Take());
        p.EndElement();
      }
    } else {
      p.Other(i);
    }
  }
  return out;
}

/* UTF-8 */

// Length (1-4) of the well-formed sequence at p, or 0; then *bad is the
// length of the maximal ill-formed subpart (at least 1).
int Utf8SequenceAt(const uint8_t* p, const uint8_t* end, size_t* bad) {
  uint8_t b0 = p[0];
  if (b0 < 0x80) return 1;
  int need;
  uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    *bad = 1;
    return 0;
  }
  for (int k = 1; k <= need; ++k) {
    if (p + k >= end || p[k] < lo || p[k] > hi) {
      *bad = static_cast<size_t>(k);
      return 0;
    }
    lo = 0x80;
    hi = 0xBF;
  }
  return need + 1;
}

// Offset of the first ill-formed byte, or size when all is well-formed.
size_t FirstInvalidUtf8(std::string_view s) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(s.data());
  const uint8_t* begin = p;
  const uint8_t* end = p + s.size();
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  while (p < end) {
    // ASCII runs 32 bytes at a time, then 8.
    while (end - p >= 32) {
      uint64_t w[4];
      std::memcpy(w, p, 32);
      if (((w[0] | w[1] | w[2] | w[3]) & kHigh) != 0) break;
      p += 32;
    }
    if (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      if ((w & kHigh) == 0) {
        p += 8;
        continue;
      }
    }
    size_t bad;
    int len = Utf8SequenceAt(p, end, &bad);
    if (len == 0) return static_cast<size_t>(p - begin);
    p += len;
  }
  return s.size();
}

using engine::AppendUtf8;

constexpr uint32_t kReplacement = 0xFFFD;

// Code points of a UTF-8 text, ill-formed parts as U+FFFD.
template <class F>
void ForEachCodePoint(std::string_view s, F&& f) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(s.data());
  const uint8_t* end = p + s.size();
  while (p < end) {
    size_t bad;
    int len = Utf8SequenceAt(p, end, &bad);
    if (len == 0) {
      f(kReplacement);
      p += bad;
      continue;
    }
    uint32_t cp = p[0];
    if (len == 2) cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    if (len == 3) cp = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    if (len == 4)
      cp = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    f(cp);
    p += len;
  }
}

std::string TextToBytes(ConfigUtility::Encoding encoding, std::string_view text) {
  using E = ConfigUtility::Encoding;
  std::string out;
  if (encoding == E::UTF8) {
    if (ConfigUtility::IsValidUtf8(text)) return std::string(text);
    ForEachCodePoint(text, [&](uint32_t cp) { AppendUtf8(out, cp); });
    return out;
  }
  out.reserve(text.size() * (encoding == E::Unicode || encoding == E::BigEndianUnicode ? 2 : 1));
  auto unit16 = [&](uint32_t u) {
    char a = static_cast<char>(u & 0xFF), b = static_cast<char>(u >> 8);
    if (encoding == E::Unicode) {
      out.push_back(a);
      out.push_back(b);
    } else {
      out.push_back(b);
      out.push_back(a);
    }
  };
  ForEachCodePoint(text, [&](uint32_t cp) {
    switch (encoding) {
      case E::ASCII:
        out.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
        break;
      case E::Latin1:
        out.push_back(cp < 0x100 ? static_cast<char>(cp) : '?');
        break;
      default:
        if (cp < 0x10000) {
          unit16(cp);
        } else {
          cp -= 0x10000;
          unit16(0xD800 | (cp >> 10));
          unit16(0xDC00 | (cp & 0x3FF));
        }
    }
  });
  return out;
}

std::string BytesToText(ConfigUtility::Encoding encoding, std::string bytes) {
  using E = ConfigUtility::Encoding;
  if (encoding == E::UTF8) return ConfigUtility::DecodeUtf8(std::move(bytes));
  std::string out;
  out.reserve(bytes.size());
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t n = bytes.size();
  switch (encoding) {
    case E::ASCII:
      for (size_t i = 0; i < n; ++i) out.push_back(p[i] < 0x80 ? static_cast<char>(p[i]) : '?');
      break;
    case E::Latin1:
      for (size_t i = 0; i < n; ++i) AppendUtf8(out, p[i]);
      break;
    default: {
      bool le = encoding == E::Unicode;
      auto unit = [&](size_t i) -> uint32_t {
        return le ? (p[i] | (p[i + 1] << 8)) : ((p[i] << 8) | p[i + 1]);
      };
      size_t i = 0;
      for (; i + 1 < n; i += 2) {
        uint32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
          uint32_t u2 = unit(i + 2);
          if (u2 >= 0xDC00 && u2 <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (u2 - 0xDC00));
            i += 2;
            continue;
          }
        }
        AppendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
      }
      if (i < n) AppendUtf8(out, kReplacement);  // odd trailing byte
    }
  }
  return out;
}

}  // namespace

namespace config_detail {

void ScanIntListInto(std::string_view cell, std::vector<int32_t>& out) {
  out.clear();
  ScanNumberListInto(cell, out);
}
void ScanStringListInto(std::string_view cell, StringCollector& out) {
  out.Begin(cell);
  ::ScanStringListInto(cell, out);
}
void ScanFloatList2Into(std::string_view cell, std::vector<float>& scratch,
                        void (*emit)(void* ctx, const std::vector<float>& inner), void* ctx) {
  ScanList2Into<NumberElems<float>>(cell, scratch, [&](std::vector<float>& inner) { emit(ctx, inner); });
}

}  // namespace config_detail

/* SCALAR CELLS */

int32_t ConfigUtility::ParseInt(std::string_view cell) {
  if (cell.empty()) return 0;
  if (cell.size() <= 9) {
    // Most cells are a few plain digits: no sign, no white space, no overflow.
    uint32_t v = 0;
    size_t i = 0;
    for (; i < cell.size(); ++i) {
      uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(cell[i])) - '0';
      if (d > 9) break;
      v = v * 10 + d;
    }
    if (i == cell.size()) return static_cast<int32_t>(v);
  }
  return IntFromText(cell);
}

float ConfigUtility::ParseFloat(std::string_view cell) {
  if (cell.empty()) return 0.0f;
  if (float v; SimpleFloat(cell, &v)) return v;
  return FloatFromText(cell);
}

bool ConfigUtility::ParseBool(std::string_view cell) {
  if (cell.empty()) return false;
  if (cell == "true" || cell == "True") return true;
  if (cell == "false" || cell == "False") return false;
  std::string_view t = TrimNumberWhite(cell);
  auto equals = [&](std::string_view word) {
    if (t.size() != word.size()) return false;
    for (size_t i = 0; i < t.size(); ++i) {
      char c = t[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[i]) return false;
    }
    return true;
  };
  if (equals("true")) return true;
  if (equals("false")) return false;
  FormatFail("Boolean", cell);
}

/* LIST CELLS */

std::optional<IntList> ConfigUtility::ParseIntList(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  return ScanNumberList<int32_t>(cell);
}
std::optional<FloatList> ConfigUtility::ParseFloatList(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  return ScanNumberList<float>(cell);
}
std::optional<StringList> ConfigUtility::ParseStringList(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  return ScanStringList(cell);
}
std::optional<IntList2> ConfigUtility::ParseIntList2(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  return ScanList2<NumberElems<int32_t>>(cell);
}
std::optional<FloatList2> ConfigUtility::ParseFloatList2(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  return ScanList2<NumberElems<float>>(cell);
}
std::optional<StringList2> ConfigUtility::ParseStringList2(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  return ScanList2<StringElems>(cell);
}
std::optional<IntList3> ConfigUtility::ParseIntList3(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  return ScanList3<NumberElems<int32_t>>(cell);
}
std::optional<FloatList3> ConfigUtility::ParseFloatList3(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  return ScanList3<NumberElems<float>>(cell);
}
std::optional<StringList3> ConfigUtility::ParseStringList3(std::string_view cell) {
  if (cell.empty()) return std::nullopt;
  return ScanList3<StringElems>(cell);
}

/* BASE64 */

std::string ConfigUtility::EncodeBase64Bytes(std::string_view bytes) {
  return engine::crypto::Base64Encode(bytes);
}

std::string ConfigUtility::DecodeBase64Bytes(std::string_view text) {
  std::string out;
  engine::crypto::Base64Result r = engine::crypto::Base64Decode(text, &out);
  if (r != engine::crypto::Base64Result::kOk)
    throw ConfigFormatError(std::string("The input is not a valid Base-64 string: ") +
                            engine::crypto::Base64ResultText(r));
  return out;
}

bool ConfigUtility::IsValidUtf8(std::string_view bytes) { return FirstInvalidUtf8(bytes) == bytes.size(); }

std::string ConfigUtility::DecodeUtf8(std::string bytes) {
  size_t first = FirstInvalidUtf8(bytes);
  if (first == bytes.size()) return bytes;
  std::string out(bytes.data(), first);
  out.reserve(bytes.size() + 16);
  ForEachCodePoint(std::string_view(bytes).substr(first), [&](uint32_t cp) { AppendUtf8(out, cp); });
  return out;
}

std::string ConfigUtility::EncodeBase64(std::optional<std::string_view> text) {
  return EncodeBase64(Encoding::UTF8, text);
}

std::string ConfigUtility::EncodeBase64(Encoding encoding, std::optional<std::string_view> text) {
  if (!text) throw ConfigArgumentError("Value cannot be null. (Parameter 'source')");
  return EncodeBase64Bytes(TextToBytes(encoding, *text));
}

std::string ConfigUtility::DecodeBase64(std::optional<std::string_view> text) {
  return DecodeBase64(Encoding::UTF8, text);
}

std::string ConfigUtility::DecodeBase64(Encoding encoding, std::optional<std::string_view> text) {
  if (!text) throw ConfigArgumentError("Value cannot be null. (Parameter 's')");
  return BytesToText(encoding, DecodeBase64Bytes(*text));
}
