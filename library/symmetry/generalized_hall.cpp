/*
 * Builds a generalized Hall symbol from generator texts: a lattice letter, with a minus sign for
 * an inversion at the origin, then one token per remaining generator, then an inversion off the
 * origin. The letter comes from a prefix in the first text or, failing that, from the pure
 * translations among the generators. Tokens are cut from the element symbols of
 * Get_Symmetry_Symbol_RT.
 */
#include "vdl/symmetry/generalized_hall.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/strings/fractions.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/closure.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {

namespace {

// The token of one generator, from its element symbol.
std::string Token(const Rot3& r, const Vec3R& t) {
  std::string s = Get_Symmetry_Symbol_RT(r, t, 40);
  // A symbol with a bracketed vector is kept up to the bracket and loses its plus sign and
  // location: 3+ (0,0,1/3) 0,0,z becomes 3(0,0,1/3).
  if (const std::size_t close = s.find(')'); close != std::string::npos) {
    s = s.substr(0, close + 1);
    if (const std::size_t plus = s.find('+'); plus != std::string::npos) s[plus] = ' ';
    return strings::Remove_Blanks(s);
  }
  if (!vdl::Used(s).empty()) {
    // Only the part before the first blank remains: 4+ 0,0,z gives 4, while 3- x,x,x keeps its
    // minus.
    s = s.substr(0, s.find(' '));
    return s.substr(0, s.find('+'));
  }
  return std::to_string(Get_Rotation_Kind(r)) + "[]";
}

}  // namespace

std::string Get_Generalized_Hall_Symbol(std::span<const std::string> texts, int32_t n, std::size_t length) {
  n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(texts.size()));
  std::string symbol;
  std::string prefix;
  if (n >= 1) {
    for (const char* p : {"-I", "-A", "-B", "-C", "-R", "-F", "-Z", "-P"})
      if (texts[0].find(p) != std::string::npos) {
        prefix = p;
        break;
      }
    if (prefix.empty())
      for (const char* p : {"I", "A", "B", "C", "R", "F", "P", "Z"})
        if (texts[0].find(p) != std::string::npos) {
          prefix = p;
          break;
        }
  }
  const bool has_prefix = !prefix.empty();
  if (!has_prefix && n < 1) return vdl::Fit("P", length);
  char letter = has_prefix ? prefix.back() : 'P';
  symbol = prefix;

  std::vector<Sym_Op> ops;
  // A prefix uses up the first text, so the operators then start at the second.
  for (int32_t k = has_prefix ? 1 : 0; k < n; ++k) {
    Sym_Op op;
    Read_Op_String(texts[k], 1, op.Rotation, &op.Translation, true);
    ops.push_back(op);
  }
  const Rot3 ident = Identity_Rotation();
  const Rot3 inv = Negated(ident);
  if (!has_prefix) {
    std::vector<Vec3R> centring(Max_Centring_Vectors);
    int32_t count = 0;
    std::vector<Sym_Op> rest;
    for (const auto& op : ops) {
      // Without a prefix, pure translations serve to find the lattice letter and get no token of
      // their own.
      if (op.Rotation == ident) {
        if (count < Max_Centring_Vectors) centring[count++] = op.Translation;
      } else {
        rest.push_back(op);
      }
    }
    ops = rest;
    if (count > 0) {
      std::string got;
      Get_Lattice_Type(count, centring, got);
      if (!got.empty()) letter = got[0];
    }
  }
  std::string inversion_text;
  bool inversion = false;
  for (auto it = ops.begin(); it != ops.end(); ++it) {
    if (it->Rotation != inv) continue;
    // Copied first, because the erase invalidates the iterator; the break below ends the loop for
    // the same reason.
    const Vec3R t = it->Translation;
    ops.erase(it);
    inversion = true;
    if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) < 2.0e-4f) {
      symbol = std::string("-") + letter;
    } else {
      // The centre lies at half the translation: (1/2,0,0) puts it at 1/4,0,0.
      const std::array<float, 3> half{t[0] / 2.0f, t[1] / 2.0f, t[2] / 2.0f};
      inversion_text = "-1" + strings::Vector_To_Fractions(half);
      if (!has_prefix) symbol = std::string(1, letter);
    }
    break;
  }
  if (!inversion && !has_prefix) symbol = std::string(1, letter);
  for (const auto& op : ops)
    symbol = std::string(vdl::Used(symbol)) + " " + Token(op.Rotation, op.Translation);
  symbol = std::string(vdl::Used(symbol)) + " " + inversion_text;
  return vdl::Fit(symbol, length);
}

}  // namespace vdl::symmetry
