/*
 * Reads a JSON text in one forward pass by recursive descent and builds the value directly in the
 * caller's Json. Document starts Value, which picks a reader by the first character; Object and
 * Array call Value again for what they contain. The methods share one cursor, which a successful
 * call leaves just past what it read. A false result travels straight up and means that the text
 * was not read here, not that it is invalid: some valid input, such as escaped surrogate pairs, is
 * refused as well.
 */
#include "platform/resources/JsonText.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace Tarvio::Engine {

namespace {

// Holds bare pointers into the text, which has to outlive the reader. The cursor is not rewound,
// so one reader serves one document.
class PlainReader {
 public:
  PlainReader(std::string_view text, int maxDepth)
      : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

  bool Document(Json& out) {
    // A UTF-8 byte-order mark is skipped, as the full parser does.
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    SkipSpace();
    if (!Value(out, 0)) return false;
    SkipSpace();
    // Anything left after the value, as in "1 2", refuses the whole text.
    return p_ == end_;
  }

 private:
  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // Expects leading space to be skipped already. The depth counts the containers around the value:
  // the 1 in [[1]] is at depth 2, so a limit of 1 refuses that text, and a limit of 0 admits no
  // containers at all.
  bool Value(Json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return Object(out, depth + 1);
      case '[': return Array(out, depth + 1);
      case '"': {
        // Makes the value a string first, so that get_ref finds the right type and the characters
        // are decoded in place.
        out = Json::string_t();
        return String(out.get_ref<Json::string_t&>());
      }
      // The comma makes the result true whatever was assigned; otherwise reading false or null
      // would look like a failure.
      case 't': return Literal("true", 4) && (out = true, true);
      case 'f': return Literal("false", 5) && (out = false, true);
      case 'n': return Literal("null", 4) && (out = nullptr, true);
      default: return Number(out);
    }
  }

  bool Literal(const char* word, size_t length) {
    // The length is tested first, so the comparison stays inside the text. What follows the word
    // is left to the caller: in "truex" the x is refused there.
    if (size_t(end_ - p_) < length || std::memcmp(p_, word, length) != 0) return false;
    p_ += length;
    return true;
  }

  bool Object(Json& out, int depth) {
    // Checked before going deeper, which bounds the recursion and with it the stack that nested
    // input can use.
    if (depth > maxDepth_) return false;
    ++p_;  // '{'
    out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    SkipSpace();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    std::string key;
    for (;;) {
      if (p_ == end_ || *p_ != '"') return false;
      key.clear();
      if (!String(key)) return false;
      SkipSpace();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      SkipSpace();
      // The key is copied into the map, so its buffer can be reused for the next member. The value
      // starts as null and is filled in place.
      auto [it, added] = members.try_emplace(key);
      if (!added) return false;  // a key given twice: the full parser reports it
      if (!Value(it->second, depth)) return false;
      SkipSpace();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      // After a comma the loop insists on another quoted key, so {"a":1,} is refused.
      ++p_;
      SkipSpace();
    }
  }

  bool Array(Json& out, int depth) {
    if (depth > maxDepth_) return false;
    ++p_;  // '['
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    SkipSpace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      // Nested values grow their own containers, not this one, so the reference to the new last
      // element holds until Value returns.
      items.emplace_back();
      if (!Value(items.back(), depth)) return false;
      SkipSpace();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      // In [1,] the next Value meets the bracket, which Number refuses.
      ++p_;
      SkipSpace();
    }
  }

  static bool Continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

  // One UTF-8 sequence starting at p_ (a byte >= 0x80), by the ranges of RFC 3629: no overlong
  // forms, no surrogate halves, nothing past U+10FFFF.
  bool Utf8Sequence() {
    // Plain char may be signed, so the bytes are compared as unsigned.
    const auto* s = reinterpret_cast<const unsigned char*>(p_);
    const size_t left = size_t(end_ - p_);
    const unsigned char c = s[0];
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // The first byte fixes the length: E2 82 AC starts with E2 and takes three bytes. C0 and C1
    // are excluded because they could only begin overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      // Some first bytes narrow the second: after E0 a value below A0 would be overlong, and after
      // ED one above 9F would be a surrogate.
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The length test has to come first, as a sequence cut off by the end of the text has no
    // second byte to look at.
    if (left < length || s[1] < low || s[1] > high) return false;
    for (size_t i = 2; i < length; ++i)
      if (!Continuation(s[i])) return false;
    p_ += length;
    return true;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // A string starting at the opening quote, appended to `out` without it.
  bool String(std::string& out) {
    ++p_;  // '"'
    for (;;) {
      // The plain run up to the next quote, escape, control character or non-ASCII byte.
      const char* run = p_;
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      // Copies the run in one go; it is empty when two special characters follow each other.
      out.append(run, size_t(p_ - run));
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;  // must be escaped
      if (c >= 0x80) {
        const char* start = p_;
        if (!Utf8Sequence()) return false;
        out.append(start, size_t(p_ - start));
        continue;
      }
      // An escape.
      if (end_ - p_ < 2) return false;
      const char e = p_[1];
      p_ += 2;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (end_ - p_ < 4) return false;
          unsigned code = 0;
          for (int i = 0; i < 4; ++i) {
            const int d = HexDigit(p_[i]);
            if (d < 0) return false;
            // Builds the code four bits at a time: 00E9 gives 14 * 16 + 9 = 233.
            code = code * 16 + unsigned(d);
          }
          p_ += 4;
          if (code >= 0xD800 && code <= 0xDFFF) return false;  // pairs: left to the full parser
          // Writes the code as UTF-8: 0xE9 falls in the two-byte range and becomes C3 A9. Four hex
          // digits end at 0xFFFF, so three bytes are enough.
          if (code < 0x80) {
            out += char(code);
          } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
          } else {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
          }
          break;
        }
        default: return false;
      }
    }
  }

  static bool Digit(char c) { return c >= '0' && c <= '9'; }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, typed as the full parser types it.
  bool Number(Json& out) {
    const char* start = p_;
    bool negative = false;
    if (*p_ == '-') {
      negative = true;
      ++p_;
    }
    if (p_ == end_ || !Digit(*p_)) return false;
    // A leading zero stands alone: in "01" the reader stops after the 0, and the caller refuses
    // the 1.
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && Digit(*p_)) ++p_;
    }
    // A fraction or an exponent makes the number a double even when its value is integral, as in
    // 1.0 or 1e2.
    bool whole = true;
    if (p_ != end_ && *p_ == '.') {
      whole = false;
      ++p_;
      if (p_ == end_ || !Digit(*p_)) return false;
      while (p_ != end_ && Digit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !Digit(*p_)) return false;
      while (p_ != end_ && Digit(*p_)) ++p_;
    }
    if (whole) {
      // A whole number beyond 64 bits becomes a double, as in the full parser.
      if (negative) {
        Json::number_integer_t v = 0;
        // Negative numbers are stored as signed and the others as unsigned, so
        // 18446744073709551615 still fits. On overflow from_chars reports an error and the code
        // falls through to the double below.
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) {
          out = v;
          return true;
        }
      } else {
        Json::number_unsigned_t v = 0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec == std::errc() && r.ptr == p_) {
          out = v;
          return true;
        }
      }
    }
    // Out of a double's range (either way): the full parser decides.
    Json::number_float_t v = 0;
    auto r = std::from_chars(start, p_, v);
    // The end pointer must match as well, so the conversion has used exactly the characters
    // checked above. A number such as 1e999 is refused here.
    if (r.ec != std::errc() || r.ptr != p_) return false;
    out = v;
    return true;
  }

  const char* p_;
  const char* end_;
  int maxDepth_;
};

}  // namespace

// On false, out may already hold part of the document, so its content should not be used.
bool ReadPlainJson(std::string_view text, int maxDepth, Json& out) {
  return PlainReader(text, maxDepth).Document(out);
}

}  // namespace Tarvio::Engine
