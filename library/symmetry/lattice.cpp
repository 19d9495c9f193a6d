/*
 * Translates between lattice letters, centring vectors and operator lists, and keeps the module's
 * current lattice. Get_Centring_Vectors is the function here that writes that lattice, and
 * Is_Lattice_Vector depends on it when the letter is Z, so the lattice must be set before such a
 * test. Find_Lattice_And_Centre follows this order: it collects the pure translations of the
 * operators, picks a letter, sets the current lattice and then examines the inversions. Letters
 * are recognised either by exact twelfths looked up in a table or, in Get_Lattice_Type, by
 * comparing floats after closing the set under addition.
 */
#include "vdl/symmetry/lattice.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {

namespace {

constexpr float Lattice_Tolerance = 0.0006f;

float Sum_Abs(const Vec3R& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

float Sum_Abs_Diff(const Vec3R& a, const Vec3R& b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

// The subtraction lets v lie in another cell: for the R vector (2/3, 1/3, 1/3) and v = (-1/3, 1/3,
// 1/3) the difference is (1, 0, 0), so v counts as that centring.
bool Integer_Away(const Vec3R& c, const Vec3R& v) {
  const Vec3R d{c[0] - v[0], c[1] - v[1], c[2] - v[2]};
  return vdl::numerics::Is_Integer_Vector(d);
}

Vec3R Reduced(const Vec3R& v) {
  const std::vector<float> r = vdl::numerics::Reduce_Mod1(v);
  return {r[0], r[1], r[2]};
}

// Multiplier bound of a vector: the largest nearest integer of 1/c over its
// components of magnitude above the tolerance.
int32_t Multiplier_Bound(const Vec3R& v) {
  // For (2/3, 1/3, 1/3) the inverses 1.5, 3 and 3 round to 2, 3 and 3, so the bound is 3; a half
  // gives 2. Null components are left out because their inverse is infinite or huge, and an
  // all-null vector gives 0.
  int32_t b = 0;
  for (float c : v)
    if (std::fabs(c) > Lattice_Tolerance)
      b = std::max<int32_t>(b, static_cast<int32_t>(std::lround(1.0f / c)));
  return b;
}

// Letter from the marks of A, B, C, I, R (in that order).
char Letter_From_Marks(const std::array<bool, 5>& mark) {
  // Two face centrings bring the third: A (0, 1/2, 1/2) plus B (1/2, 0, 1/2) is (1/2, 1/2, 1),
  // which is C modulo 1. This comes first because the loop below can name just one mark.
  if (static_cast<int>(mark[0]) + static_cast<int>(mark[1]) + static_cast<int>(mark[2]) >= 2) return 'F';
  char letter = 'P';
  for (int k = 0; k < 5; ++k)
    if (mark[static_cast<std::size_t>(k)]) letter = "ABCIR"[k];
  return letter;
}

// Callers pass letters of Centring_Twelfths, all of which occur in this string. Its order must
// match the one Letter_From_Marks reads.
int Mark_Index(char letter) { return static_cast<int>(std::string_view("ABCIR").find(letter)); }

// Marks the letter each vector reveals and combines the marks at the end, so the order of the
// vectors does not matter. The null vector has no table entry: the strict form answers Z for it,
// the lenient one passes over it. A negative count is read as 0 and gives P.
void Centring_Letter(int32_t count, std::span<const Vec3R> vectors, std::string& letter, bool strict) {
  if (strict && count > 3) {
    letter = "Z";
    return;
  }
  std::array<bool, 5> mark{};
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)), vectors.size());
  for (std::size_t k = 0; k < n; ++k) {
    const std::array<int32_t, 3> t = Twelfths(vectors[k]);
    int found = -1;
    for (const Twelfths_Entry& e : Centring_Twelfths)
      if (e.t == t) {
        found = Mark_Index(e.letter);
        break;
      }
    if (found < 0) {
      if (strict) {
        letter = "Z";
        return;
      }
      continue;
    }
    mark[static_cast<std::size_t>(found)] = true;
  }
  letter = std::string(1, Letter_From_Marks(mark));
}

}  // namespace

std::array<int32_t, 3> Twelfths(const Vec3R& t) {
  std::array<int32_t, 3> n{};
  for (int i = 0; i < 3; ++i) {
    const float x = 12.0f * t[i];
    // The range test precedes the conversion because a NaN or a huge value has no usable integer
    // result. 12000 matches no entry of Centring_Twelfths, so such a vector is treated as unknown.
    // A third written as 0.3333 gives 3.9996 and rounds to 4.
    n[i] = (std::isfinite(x) && std::fabs(x) < 1.0e6f) ? static_cast<int32_t>(std::lround(x)) : 12000;
  }
  return n;
}

std::string Symbol_Lattice_Letter(std::string_view symbol) {
  const std::size_t at = symbol.find_first_not_of(" -");
  if (at == std::string_view::npos) return " ";
  const char letter = symbol[at];
  // The setting is read after the last colon: "R -3 m:R" gives P, while "R -3 m:H" and "R -3 m"
  // keep R. Apart from this P, the letter is returned in the case in which it was written.
  const std::size_t colon = symbol.rfind(':');
  if ((letter == 'R' || letter == 'r') && colon != std::string_view::npos) {
    const std::size_t s = symbol.find_first_not_of(' ', colon + 1);
    if (s != std::string_view::npos && (symbol[s] == 'R' || symbol[s] == 'r')) return "P";
  }
  return std::string(1, letter);
}

void Get_Centring_Vectors(std::string_view symbol, std::optional<std::span<const Vec3R>> vectors) {
  Init_Err_Symmetry();
  char letter = ' ';
  for (char c : symbol)
    if (c != ' ' && c != '-') {
      letter = c;
      break;
    }
  // Entry 0 and the count are reset before the letter is examined, so a failed call leaves the
  // null vector alone in the count; the lattice number then still has its earlier value.
  Current_Num_Centring = 1;
  Current_Centring_Vectors[0] = Vec3R{};
  auto store = [&](char up, int32_t number, std::initializer_list<Vec3R> vs) {
    Current_Lattice_Letter = std::string(1, up);
    Current_Lattice_Number = number;
    int32_t k = 1;
    for (const Vec3R& v : vs) Current_Centring_Vectors[static_cast<std::size_t>(k++)] = v;
    Current_Num_Centring = k;
  };
  switch (letter) {
    case 'P':
    case 'p': store('P', 1, {}); return;
    case 'A':
    case 'a': store('A', 2, {Centring_A_Vector}); return;
    case 'B':
    case 'b': store('B', 3, {Centring_B_Vector}); return;
    case 'C':
    case 'c': store('C', 4, {Centring_C_Vector}); return;
    case 'I':
    case 'i': store('I', 5, {Centring_I_Vector}); return;
    case 'R':
    case 'r': store('R', 6, {Centring_R_Vectors[0], Centring_R_Vectors[1]}); return;
    case 'F':
    // The table goes in reversed, so entries 1, 2 and 3 hold the C, B and A vectors.
    case 'f': store('F', 7, {Centring_F_Vectors[2], Centring_F_Vectors[1], Centring_F_Vectors[0]}); return;
    default: break;
  }
  Current_Lattice_Letter = std::string(1, letter);
  if (letter == 'Z' || letter == 'z' || letter == 'X' || letter == 'x') {
    // The null vector takes one slot, which is why 192 slots admit 191 given vectors. An empty
    // span passes and makes a Z lattice holding the null vector alone.
    if (!vectors || vectors->size() + 1 > static_cast<std::size_t>(Max_Centring_Vectors)) {
      Set_Err_Symmetry("Unconventional Lattice Symbol Z needs centring vectors");
      return;
    }
    Current_Lattice_Letter = "Z";
    Current_Lattice_Number = 8;
    std::size_t k = 1;
    for (const Vec3R& v : *vectors) Current_Centring_Vectors[k++] = v;
    Current_Num_Centring = static_cast<int32_t>(k);
    return;
  }
  Set_Err_Symmetry(std::string("Wrong Lattice Symbol ") + letter);
}

bool Is_Lattice_Vector_In(const Vec3R& v, std::string_view letter, std::span<const Vec3R> centring) {
  if (vdl::numerics::Is_Integer_Vector(v)) return true;
  const char c = letter.empty() ? ' ' : letter[0];
  switch (c) {
    case 'A':
    case 'a': return Integer_Away(Centring_A_Vector, v);
    case 'B':
    case 'b': return Integer_Away(Centring_B_Vector, v);
    case 'C':
    case 'c': return Integer_Away(Centring_C_Vector, v);
    case 'I':
    case 'i': return Integer_Away(Centring_I_Vector, v);
    case 'R':
    case 'r': return Integer_Away(Centring_R_Vectors[0], v) || Integer_Away(Centring_R_Vectors[1], v);
    case 'F':
    case 'f':
      for (const Vec3R& f : Centring_F_Vectors)
        if (Integer_Away(f, v)) return true;
      return false;
    case 'Z':
      for (std::size_t k = 1; k < centring.size(); ++k)
        if (Integer_Away(centring[k], v)) return true;
      return false;
    default: return false;
  }
}

bool Is_Lattice_Vector(const Vec3R& v, std::string_view letter) {
  // Before any lattice has been set the count is 0 and the span empty, so a Z test then accepts
  // integer vectors alone.
  const auto n = static_cast<std::size_t>(std::clamp(Current_Num_Centring, 0, Max_Centring_Vectors));
  return Is_Lattice_Vector_In(v, letter, std::span<const Vec3R>(Current_Centring_Vectors.data(), n));
}

// Drops null and repeated vectors in place, adds multiples of pairs until a pass finds nothing
// new, then reads the letter from the number and values of the vectors. Given A and B, the sum C
// is added, so the closed set has 3 vectors and the letter is F.
void Get_Lattice_Type(int32_t& count, std::span<Vec3R> vectors, std::string& letter) {
  letter = "P";
  if (count <= 0) return;
  const std::size_t cap = vectors.size();
  const std::size_t n0 = std::min<std::size_t>(static_cast<std::size_t>(count), cap);
  std::vector<Vec3R> work(vectors.begin(), vectors.end());
  for (std::size_t i = 0; i + 1 < n0; ++i) {
    if (work[i][0] + work[i][1] + work[i][2] < Lattice_Tolerance) continue;
    // A repeat is turned into a null vector here and falls out with the others in the compaction
    // below.
    for (std::size_t j = i + 1; j < n0; ++j)
      if (Sum_Abs_Diff(work[j], work[i]) < Lattice_Tolerance) work[j] = Vec3R{};
  }
  std::size_t n = 0;
  for (std::size_t k = 0; k < n0; ++k)
    if (Sum_Abs(work[k]) >= Lattice_Tolerance) vectors[n++] = work[k];
  // Each vector is combined up to the bound of its own components.
  std::vector<int32_t> bound(n);
  for (std::size_t k = 0; k < n; ++k) bound[k] = Multiplier_Bound(vectors[k]);
  bool full = false;
  bool added = true;
  while (added && !full) {
    added = false;
    // L is fixed for the pass and qn for each p, so vectors found late are fully combined in the
    // next pass. The work ends with a pass that adds nothing.
    const std::size_t L = n;
    for (std::size_t p = 0; p < L && !full; ++p) {
      const std::size_t qn = n;
      for (std::size_t q = p; q < qn && !full; ++q)
        for (int32_t i = 0; i <= bound[p] && !full; ++i)
          for (int32_t j = 0; j <= bound[q] && !full; ++j) {
            Vec3R w{};
            for (int c = 0; c < 3; ++c)
              w[c] = static_cast<float>(i) * vectors[p][c] + static_cast<float>(j) * vectors[q][c];
            w = Reduced(w);
            if (Sum_Abs(w) < Lattice_Tolerance) continue;
            // A component just under 1 is a rounded 0. The sum would otherwise look new, since it
            // differs by almost 1 from the same vector with 0 in that place.
            if (w[0] > 0.9994f || w[1] > 0.9994f || w[2] > 0.9994f) continue;
            bool known = false;
            for (std::size_t k = 0; k < n && !known; ++k)
              if (Sum_Abs_Diff(w, vectors[k]) < Lattice_Tolerance) known = true;
            if (known) continue;
            // The caller's storage cannot grow, so the flag ends all the nested loops; count then
            // returns the capacity.
            if (n >= cap) {
              full = true;
              break;
            }
            vectors[n] = w;
            bound.push_back(Multiplier_Bound(w));
            ++n;
            added = true;
          }
    }
  }
  count = static_cast<int32_t>(n);
  if (full) {
    letter = "Z";
    return;
  }
  auto near = [](const Vec3R& a, const Vec3R& b) { return Sum_Abs_Diff(a, b) < Lattice_Tolerance; };
  auto any_of = [&](const Vec3R& v, std::span<const Vec3R> set) {
    for (const Vec3R& s : set)
      if (near(v, s)) return true;
    return false;
  };
  // The vectors differ from each other by now, so two that both occur in the R table must be its
  // two entries, and three from the F table must be all of it.
  switch (n) {
    case 0: letter = "P"; break;
    case 1:
      if (near(vectors[0], Centring_I_Vector))
        letter = "I";
      else if (near(vectors[0], Centring_A_Vector))
        letter = "A";
      else if (near(vectors[0], Centring_B_Vector))
        letter = "B";
      else if (near(vectors[0], Centring_C_Vector))
        letter = "C";
      else
        letter = "Z";
      break;
    case 2:
      letter = any_of(vectors[0], Centring_R_Vectors) && any_of(vectors[1], Centring_R_Vectors) ? "R" : "Z";
      break;
    case 3:
      letter = any_of(vectors[0], Centring_F_Vectors) && any_of(vectors[1], Centring_F_Vectors) &&
                       any_of(vectors[2], Centring_F_Vectors)
                   ? "F"
                   : "Z";
      break;
    default: letter = "Z";
  }
}

void Get_Centring_Letter(int32_t count, std::span<const Vec3R> vectors, std::string& letter) {
  Centring_Letter(count, vectors, letter, true);
}

void Get_Centring_Letter_Lenient(int32_t count, std::span<const Vec3R> vectors, std::string& letter) {
  Centring_Letter(count, vectors, letter, false);
}

void Find_Lattice_And_Centre(int32_t& crystal_system, int32_t& centro_code, int32_t& lattice_number,
                             std::span<const Sym_Op> ops, std::string& lattice_symbol,
                             Vec3R& inversion_centre, std::string& lattice_letter,
                             std::optional<std::string_view> given_letter) {
  crystal_system = 0;
  centro_code = 1;
  lattice_number = 0;
  lattice_symbol = "  ";
  inversion_centre = Vec3R{};
  const char given = (given_letter && !given_letter->empty()) ? (*given_letter)[0] : ' ';
  const Rot3 one = Identity_Rotation();
  std::vector<Vec3R> list;
  char letter = 'P';
  if (given != ' ') {
    // Starts at 1 because the first operator is the identity itself; a further pure translation
    // makes the lattice Z.
    for (std::size_t k = 1; k < ops.size(); ++k)
      if (ops[k].Rotation == one) list.push_back(ops[k].Translation);
    letter = list.empty() ? 'P' : 'Z';
    if (ops.size() < 2) letter = 'P';
  } else {
    std::array<bool, 5> mark{};
    bool unknown = false;
    for (const Sym_Op& op : ops) {
      if (op.Rotation != one) continue;
      const std::array<int32_t, 3> t = Twelfths(op.Translation);
      if (t == std::array<int32_t, 3>{0, 0, 0}) continue;
      int found = -1;
      for (const Twelfths_Entry& e : Centring_Twelfths)
        if (e.t == t) {
          found = Mark_Index(e.letter);
          break;
        }
      // One unknown translation decides the whole lattice: (1/4, 1/4, 1/4) has twelfths 3, 3, 3,
      // which the table lacks, so the letter becomes Z whatever else is marked.
      if (found < 0)
        unknown = true;
      else
        mark[static_cast<std::size_t>(found)] = true;
      list.push_back(op.Translation);
    }
    letter = unknown ? 'Z' : Letter_From_Marks(mark);
  }
  lattice_number = static_cast<int32_t>(Lattice_Letters.find(letter)) + 1;
  lattice_letter = std::string(1, letter);
  // Must run before the inversions are examined, because for Z Is_Lattice_Vector tests against the
  // vectors stored here. For other letters the list is ignored in favour of the fixed vectors.
  Get_Centring_Vectors(std::string(1, letter), std::span<const Vec3R>(list));
  // After an error, such as more than 191 translations under Z, the system stays 0, the code 1 and
  // the symbol blank, although the lattice number and letter are already set.
  if (Err_Symmetry) return;

  // The group holds the inversion through the origin when any -I of the
  // list carries a lattice translation; otherwise the last -I names the
  // centre.
  const Rot3 minus_one = Negated(one);
  bool centric = false;
  bool at_origin = false;
  for (const Sym_Op& op : ops) {
    if (op.Rotation != minus_one) continue;
    centric = true;
    // The operator -x + t leaves t/2 in place, so t = (1/2, 0, 0) puts the centre at (1/4, 0, 0).
    // In a C lattice t = (1/2, 1/2, 0) is a lattice translation, and the centre is reset to the
    // origin below.
    for (int i = 0; i < 3; ++i) inversion_centre[i] = 0.5f * op.Translation[i];
    if (Twelfths(op.Translation) == std::array<int32_t, 3>{0, 0, 0} ||
        Is_Lattice_Vector(op.Translation, lattice_letter))
      at_origin = true;
  }
  if (centric) centro_code = at_origin ? 2 : 0;
  if (at_origin) inversion_centre = Vec3R{};

  std::vector<Rot3> rots;
  rots.reserve(ops.size());
  // Rotations alone are passed on, so the translations have no influence on the crystal system.
  for (const Sym_Op& op : ops) rots.push_back(op.Rotation);
  const std::vector<Rot3> reduced = Reduced_Rotations(rots);
  std::string family = " ";
  Find_Crystal_System(reduced, crystal_system, family);
  lattice_symbol = family.substr(0, 1) + letter;
}

}  // namespace vdl::symmetry
