#pragma once
// Byte images of the items of the library's binary files, little-endian
// whatever the host (4-byte integers and reals, 8-byte doubles, texts
// blank-padded to their declared lengths), and a reader of them from a
// unit opened for unformatted stream access.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"

namespace records {

using Byte_Buffer = std::vector<std::byte>;

inline void Put_Raw(Byte_Buffer& out, const void* p, std::size_t n) {
  const auto* b = static_cast<const std::byte*>(p);
  out.insert(out.end(), b, b + n);
}

inline void Put_I32(Byte_Buffer& out, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::byte>((u >> (8 * k)) & 0xFFu));
}

inline void Put_R32(Byte_Buffer& out, float v) {
  std::uint32_t u = 0;
  std::memcpy(&u, &v, 4);
  Put_I32(out, static_cast<std::int32_t>(u));
}

// Stores v at the four bytes at, as Put_R32 appends it (for a buffer made
// in pieces).
inline void Store_R32(std::byte* at, float v) {
  std::uint32_t u = 0;
  std::memcpy(&u, &v, 4);
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::byte>((u >> (8 * k)) & 0xFFu);
}

inline void Put_R64(Byte_Buffer& out, double v) {
  std::uint64_t u = 0;
  std::memcpy(&u, &v, 8);
  for (int k = 0; k < 8; ++k) out.push_back(static_cast<std::byte>((u >> (8 * k)) & 0xFFu));
}

// The reals of v one after the other, as Put_R32 appends each: copied whole
// where the host is little-endian.
inline void Put_R32_Array(Byte_Buffer& out, std::span<const float> v) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::size_t at = out.size();
    out.resize(at + 4 * v.size());
    if (!v.empty()) std::memcpy(out.data() + at, v.data(), 4 * v.size());
  } else {
    for (const float x : v) Put_R32(out, x);
  }
}

// The text cut or blank-padded to len bytes.
inline void Put_Text(Byte_Buffer& out, std::string_view text, std::size_t len) {
  std::string s(text.substr(0, len < text.size() ? len : text.size()));
  s.resize(len, ' ');
  Put_Raw(out, s.data(), s.size());
}

// Sequential reader of a stream unit; the first failure sticks.
struct Bin_Reader {
  int unit = 0;
  bool ok = true;

  bool Bytes(std::size_t n, Byte_Buffer& buf) {
    if (!ok) return false;
    buf.assign(n, std::byte{0});
    if (n == 0) return true;
    if (Read_Bytes(unit, buf) != Ok || buf.size() != n) ok = false;
    return ok;
  }
  bool I32(std::int32_t& v) {
    Byte_Buffer b;
    if (!Bytes(4, b)) return false;
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= static_cast<std::uint32_t>(b[static_cast<std::size_t>(k)]) << (8 * k);
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool R32(float& v) {
    std::int32_t i = 0;
    if (!I32(i)) return false;
    const auto u = static_cast<std::uint32_t>(i);
    std::memcpy(&v, &u, 4);
    return true;
  }
  // The text of len bytes with its trailing blanks dropped.
  bool Text(std::string& s, std::size_t len) {
    Byte_Buffer b;
    if (!Bytes(len, b)) return false;
    std::string raw(len, ' ');
    if (len > 0) std::memcpy(raw.data(), b.data(), len);
    const std::size_t end = raw.find_last_not_of(' ');
    s = end == std::string::npos ? std::string() : raw.substr(0, end + 1);
    return true;
  }
  template <typename V3>
  bool Vec(V3& v) {
    return R32(v[0]) && R32(v[1]) && R32(v[2]);
  }
};

}  // namespace records
