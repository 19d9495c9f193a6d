/*
 * Turns a list of generators into the reduced operators of a space group, with its lattice,
 * inversion data and crystal system. Close_Generators first takes the centring translations and
 * inversions out of the list, because the lattice has to be known before two operators can be
 * compared. The remaining generators become a table of integer Seitz operators, translations in
 * twelfths, which Close_Seitz_Table multiplies out until nothing new appears.
 * Split_Inversion_Pairs then keeps one operator of each pair W, -1.W. Errors go through
 * Set_Err_Symmetry, and the current lattice is shared state that the closure overwrites even when
 * it fails later.
 */
#include "vdl/symmetry/closure.hpp"

#include <algorithm>
#include <optional>

#include "platform/records/records.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {

// The C++ remainder takes the sign of the dividend, so a negative one is lifted into 0..11: -3
// gives 9, and -12 gives 0.
int32_t Mod12(int32_t n) {
  const int32_t m = n % 12;
  return m < 0 ? m + 12 : m;
}

// The result applies b first and then a: rotation Ra.Rb, translation Ta + Ra.Tb. The translation
// is wrapped into 0..11, so products stay comparable by plain equality. With Ra = -1, Ta = 0 and
// Tb = (3,0,0) the sum is -3 and the stored component 9.
Seitz_Op Seitz_Product(const Seitz_Op& a, const Seitz_Op& b) {
  Seitz_Op p;
  p.R = Multiply_Rotations(a.R, b.R);
  for (int i = 0; i < 3; ++i) {
    int64_t t = a.T[i];
    for (int j = 0; j < 3; ++j) t += static_cast<int64_t>(a.R[i][j]) * b.T[j];
    p.T[i] = static_cast<int32_t>(((t % 12) + 12) % 12);
  }
  return p;
}

bool Same_Seitz(const Seitz_Op& a, const Seitz_Op& b) { return a.R == b.R && a.T == b.T; }

// Wrapping into 0..11 drops whole cell translations, so operators that differ by a lattice
// translation become equal.
Seitz_Op To_Seitz(const Rot3& r, const Vec3R& t) {
  Seitz_Op s;
  s.R = r;
  const auto tw = Twelfths(t);
  for (int i = 0; i < 3; ++i) s.T[i] = Mod12(tw[i]);
  return s;
}

// Order of the rotation part alone; a screw or glide translation does not count. Rotoinversion -3
// has order 6, since its cube is -1 and not the identity. An unrecognised kind gives 0, for which
// the power loop in Close_Seitz_Table runs no step.
int32_t Operation_Order(const Rot3& r) {
  switch (Get_Rotation_Kind(r)) {
    case 1: return 1;
    case 2:
    case -1:
    case -2: return 2;
    case 3: return 3;
    case 4:
    case -4: return 4;
    case 6:
    case -3:
    case -6: return 6;
    default: return 0;
  }
}

bool Is_Identity(const Rot3& r) { return r == Identity_Rotation(); }
bool Is_Inversion(const Rot3& r) { return r == Negated(Identity_Rotation()); }

namespace {

// An all-zero matrix marks an entry without an operator; the closure passes over it.
bool Is_Null(const Rot3& r) { return r == Rot3{}; }

Vec3R From_Twelfths(const std::array<int32_t, 3>& t) {
  return {static_cast<float>(t[0]) / 12.0f, static_cast<float>(t[1]) / 12.0f,
          static_cast<float>(t[2]) / 12.0f};
}

// The inversion x -> t - x leaves the point t/2 fixed, which is why a centre is half the
// translation.
Vec3R Half(const Vec3R& v) { return {v[0] / 2.0f, v[1] / 2.0f, v[2] / 2.0f}; }

// Expects d wrapped into 0..11. For the named lattices the order of subtraction does not matter: 6
// is its own negative modulo 12, and (8,4,4) and (4,8,8) are negatives of each other.
bool Is_Centring_Difference(const Twelfths_Lattice& lat, const std::array<int32_t, 3>& d) {
  using T3 = std::array<int32_t, 3>;
  switch (lat.Number) {
    case 2: return d == T3{0, 6, 6};
    case 3: return d == T3{6, 0, 6};
    case 4: return d == T3{6, 6, 0};
    case 5: return d == T3{6, 6, 6};
    case 6: return d == T3{8, 4, 4} || d == T3{4, 8, 8};
    case 7: return d == T3{0, 6, 6} || d == T3{6, 0, 6} || d == T3{6, 6, 0};
    case 8:
      for (int32_t m : lat.Companion)
        if (d == T3{m, m, m}) return true;
      return false;
    default: return false;
  }
}

// A power whose translation the reduction brought to zero adds nothing.
bool Power_Is_Skipped(const Twelfths_Lattice& lat, const std::array<int32_t, 3>& t, Power_Skip skip) {
  // With Changed_Components on an A, B or C lattice the component that the centring leaves alone
  // is ignored: on A, (3,6,6) reduced to (3,0,0) still counts as skipped. The pair products of the
  // second stage can bring such a power back.
  if (skip == Power_Skip::Whole_Translation || lat.Number >= 5) return t == std::array<int32_t, 3>{};
  // The caller asks after a successful reduction, so Number is at least 2 here and keep lies in
  // 0..2.
  const int keep = lat.Number - 2;  // A keeps x, B keeps y, C keeps z
  for (int i = 0; i < 3; ++i)
    if (i != keep && t[i] != 0) return false;
  return true;
}

}  // namespace

// Expects components in 0..11; true means that t was changed, false is no error. The result is not
// a unique representative: on an A lattice (0,6,0) and (0,0,6) are equivalent, yet neither is
// reduced. Equivalence must therefore be tested with Is_Table_Repeat, not by comparing reduced
// translations.
bool Reduce_By_Centring(const Twelfths_Lattice& lat, std::array<int32_t, 3>& t) {
  auto& [x, y, z] = t;
  switch (lat.Number) {
    case 2:
      if (y >= 6 && z >= 6) {
        y -= 6;
        z -= 6;
        return true;
      }
      return false;
    case 3:
      if (x >= 6 && z >= 6) {
        x -= 6;
        z -= 6;
        return true;
      }
      return false;
    case 4:
      if (x >= 6 && y >= 6) {
        x -= 6;
        y -= 6;
        return true;
      }
      return false;
    case 5:
      if (x >= 6 && y >= 6 && z >= 6) {
        x -= 6;
        y -= 6;
        z -= 6;
        return true;
      }
      return false;
    case 6:
      if (x >= 8 && y >= 4 && z >= 4) {
        x -= 8;
        y -= 4;
        z -= 4;
        return true;
      }
      if (x >= 4 && y >= 8 && z >= 8) {
        x -= 4;
        y -= 8;
        z -= 8;
        return true;
      }
      return false;
    // The first pair that fits is subtracted and the function returns, so (6,6,6) becomes (6,0,0).
    // After that at most one component can still be 6 or more.
    case 7:
      if (y >= 6 && z >= 6) {
        y -= 6;
        z -= 6;
        return true;
      }
      if (y >= 6 && x >= 6) {
        x -= 6;
        y -= 6;
        return true;
      }
      if (x >= 6 && z >= 6) {
        x -= 6;
        z -= 6;
        return true;
      }
      return false;
    case 8: {
      bool done = false;
      // A companion of 0 is passed over, as it would be a zero divisor in the remainders below.
      for (int32_t m : lat.Companion)
        if (m > 0 && x >= m && y >= m && z >= m) {
          x %= m;
          y %= m;
          z %= m;
          done = true;
        }
      return done;
    }
    default: return false;
  }
}

// Two operators count as one when their rotations agree and their translations differ by a cell or
// centring vector. On an A lattice, (0,6,0) against (0,0,6) gives the difference (0,6,6) and is a
// repeat.
bool Is_Table_Repeat(const Twelfths_Lattice& lat, const std::vector<Seitz_Op>& table, const Seitz_Op& p) {
  for (const auto& e : table) {
    if (e.R != p.R) continue;
    std::array<int32_t, 3> d;
    for (int i = 0; i < 3; ++i) d[i] = Mod12(p.T[i] - e.T[i]);
    if (d == std::array<int32_t, 3>{} || Is_Centring_Difference(lat, d)) return true;
  }
  return false;
}

// Extends table in place: first by the powers of each generator, then by products of pairs. Entry
// 0 must be the identity, and generators counts it too, so the loop starts at 1. On false the
// error is set and the table holds what was found until then.
bool Close_Seitz_Table(const Twelfths_Lattice& lat, std::vector<Seitz_Op>& table, std::size_t generators,
                       Power_Skip skip, bool size_in_message) {
  const Seitz_Op ident{Identity_Rotation(), {}};
  for (std::size_t g = 1; g < generators && g < table.size(); ++g) {
    // A copy, because push_back below may move the storage of the table.
    const Seitz_Op gen = table[g];
    const int32_t order = Operation_Order(gen.R);
    Seitz_Op p = ident;
    // The first step gives the generator itself. A fourfold screw along z with translation (0,0,3)
    // goes on to (0,0,6) and (0,0,9).
    for (int32_t k = 1; k < order; ++k) {
      p = Seitz_Product(gen, p);
      bool present = false;
      for (const auto& e : table) present = present || Same_Seitz(e, p);
      if (present) continue;
      // The reduction works on q; p stays as multiplied, so the next power continues from the
      // exact product even when this one is skipped.
      Seitz_Op q = p;
      if (Reduce_By_Centring(lat, q.T) && Power_Is_Skipped(lat, q.T, skip)) continue;
      if (Is_Table_Repeat(lat, table, q)) continue;
      if (static_cast<int32_t>(table.size()) >= Max_Seitz_Entries) {
        Set_Err_Symmetry(" Dimension of Table exceeded (I)");
        return false;
      }
      table.push_back(q);
    }
  }
  // Passes repeat until one adds nothing. n0 fixes the size at the start of a pass, so operators
  // added in it are multiplied in the next.
  for (bool added = true; added;) {
    added = false;
    const std::size_t n0 = table.size();
    for (std::size_t i = 0; i < n0; ++i)
      for (std::size_t j = i; j < n0; ++j) {
        Seitz_Op p = Seitz_Product(table[i], table[j]);
        Reduce_By_Centring(lat, p.T);
        if (Is_Table_Repeat(lat, table, p)) continue;
        if (static_cast<int32_t>(table.size()) >= Max_Seitz_Entries) {
          std::string message = " Dimension of Table exceeded (II)";
          if (size_in_message) {
            // The number reported counts the entry that was refused, hence the + 1.
            const auto size = records::Write_Formatted("(i5)", {static_cast<int32_t>(table.size()) + 1});
            message += ": " + (size.empty() ? std::string() : size[0]);
          }
          Set_Err_Symmetry(message);
          return false;
        }
        table.push_back(p);
        added = true;
      }
  }
  return true;
}

// Does nothing when the table has no inversion. Otherwise the first of each pair W, -1.W in table
// order stays, so the identity at entry 0 survives and the inversion goes.
void Split_Inversion_Pairs(const Twelfths_Lattice& lat, std::vector<Seitz_Op>& table, int32_t& centro_code,
                           Vec3R& inversion_centre) {
  const Rot3 inv = Negated(Identity_Rotation());
  const Seitz_Op* inversion = nullptr;
  for (const auto& e : table)
    if (e.R == inv) inversion = &e;
  if (!inversion) return;
  // Copied by value, since the pointer refers into the table that is replaced below.
  const Seitz_Op minus_one = *inversion;
  std::vector<Seitz_Op> reduced;
  for (const auto& e : table)
    if (!Is_Table_Repeat(lat, reduced, Seitz_Product(minus_one, e))) reduced.push_back(e);
  table = reduced;
  // A code other than 1 was already set from an inversion among the generators, and its centre
  // stands.
  if (centro_code != 1) return;
  auto t = minus_one.T;
  Reduce_By_Centring(lat, t);
  if (t == std::array<int32_t, 3>{}) {
    centro_code = 2;
  } else {
    centro_code = 0;
    // A translation of (6,0,0) twelfths puts the centre at (1/4,0,0).
    inversion_centre = Half(From_Twelfths(minus_one.T));
  }
}

namespace {

// Step 1 of the closure of n generators: of two with equal rotations the
// second is removed (same translation) or becomes the pure translation of
// their difference; of two with opposite rotations the second becomes the
// inversion with the sum of their translations.
void Pair_Rotations(int32_t n, std::vector<Rot3>& rot, std::vector<Vec3R>& tr, std::vector<bool>& removed) {
  const Rot3 ident = Identity_Rotation();
  const Rot3 inv = Negated(ident);
  // Identities and inversions are left for the later steps. The lambda sees the lists by
  // reference, so an entry rewritten in the loops below is skipped from then on.
  auto skipped = [&](int32_t k) { return removed[k] || Is_Null(rot[k]) || rot[k] == ident || rot[k] == inv; };
  for (int32_t i = 0; i < n; ++i) {
    if (skipped(i)) continue;
    for (int32_t j = i + 1; j < n; ++j) {
      if (skipped(j)) continue;
      const auto ti = Twelfths(tr[i]);
      const auto tj = Twelfths(tr[j]);
      std::array<int32_t, 3> d;
      if (rot[j] == rot[i]) {
        // The product of the second operator and the inverse of the first is the pure translation
        // tj - ti. As the first one is kept, the replacement generates the same group.
        for (int k = 0; k < 3; ++k) d[k] = Mod12(tj[k] - ti[k]);
        if (d == std::array<int32_t, 3>{}) {
          removed[j] = true;
        } else {
          rot[j] = ident;
          tr[j] = From_Twelfths(d);
        }
      } else if (rot[j] == Negated(rot[i])) {
        // With rotations W and -W the same product is the inversion with tj + ti: (0,0,6) and
        // (6,0,6) give (6,0,0).
        for (int k = 0; k < 3; ++k) d[k] = Mod12(tj[k] + ti[k]);
        rot[j] = inv;
        tr[j] = From_Twelfths(d);
      }
    }
  }
}

// The centring translations among the generators (step 2), removed from
// them: the centrings they mark (A, B, C, I, R), whether one is of no
// known lattice, and the translations.
struct Centring_Marks {
  std::array<bool, 5> mark{};
  bool mark_z = false;
  std::vector<Vec3R> collected;
};

Centring_Marks Collect_Centrings(int32_t n, const std::vector<Rot3>& rot, const std::vector<Vec3R>& tr,
                                 std::vector<bool>& removed) {
  const Rot3 ident = Identity_Rotation();
  Centring_Marks c;
  auto& mark = c.mark;
  bool& mark_z = c.mark_z;
  std::vector<Vec3R>& collected = c.collected;
  for (int32_t k = 0; k < n; ++k) {
    if (removed[k] || rot[k] != ident) continue;
    auto tw = Twelfths(tr[k]);
    for (auto& v : tw) v = Mod12(v);
    // A whole cell translation marks no centring. It is not flagged as removed, but Seitz_Table_Of
    // passes over any identity rotation.
    if (tw == std::array<int32_t, 3>{}) continue;
    collected.push_back(tr[k]);
    bool known = false;
    for (const auto& e : Centring_Twelfths)
      if (e.t == tw) {
        // The place of the letter in ABCIR is the index into mark, so Centring_Twelfths must hold
        // no other letter.
        mark[std::string_view("ABCIR").find(e.letter)] = true;
        known = true;
        break;
      }
    if (!known) mark_z = true;
    removed[k] = true;
  }

  return c;
}

// The Seitz table before its closure: the identity, then the generators
// kept (neither removed nor null nor the identity) with their translations
// in twelfths; with an inversion given, each improper generator W enters as
// the proper -1.W.
// False, with the error set, for a generator that is no rotation of the
// lattice or beyond the table.
bool Seitz_Table_Of(int32_t n, const std::vector<Rot3>& rot, const std::vector<Vec3R>& tr,
                    const std::vector<bool>& removed, const Seitz_Op* inversion, std::vector<Seitz_Op>& table,
                    int32_t& num_generators) {
  const Rot3 ident = Identity_Rotation();
  // The table and the count start afresh, as a second attempt may call this with the same
  // arguments plus the inversion.
  table.clear();
  table.reserve(Max_Seitz_Entries + 1);
  table.push_back(Seitz_Op{ident, {}});
  num_generators = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (removed[k] || Is_Null(rot[k]) || rot[k] == ident) continue;
    const int32_t det = vdl::math3d::Determinant_I3(rot[k]);
    if (det != 1 && det != -1) {
      Set_Err_Symmetry(
          "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
      return false;
    }
    ++num_generators;
    if (static_cast<int32_t>(table.size()) >= Max_Seitz_Entries) {
      Set_Err_Symmetry(" Dimension of Table exceeded (I)");
      return false;
    }
    const Seitz_Op g = To_Seitz(rot[k], tr[k]);
    // In three dimensions the product with -1 turns determinant -1 into +1, for instance a mirror
    // into a twofold axis. The translation becomes that of the inversion minus that of the
    // generator.
    table.push_back(inversion && det == -1 ? Seitz_Product(*inversion, g) : g);
  }
  return true;
}

}  // namespace

// num_ops is the number of generators on entry and of reduced operators on return. When the
// closure fails, num_ops and both spans keep their input, but the lattice outputs and the current
// lattice are already changed. The error flag is not cleared on entry, so a caller that tests it
// must start with it clear.
void Close_Generators(int32_t& crystal_system, int32_t& centro_code, int32_t& lattice_number,
                      int32_t& num_ops, std::span<Rot3> rotations, std::span<Vec3R> translations,
                      std::string& lattice_symbol, Vec3R& inversion_centre, int32_t& num_generators,
                      std::string& lattice_letter, std::vector<Vec3R>* centring) {
  crystal_system = 0;
  centro_code = 1;
  lattice_number = 0;
  inversion_centre = {};
  lattice_symbol.clear();
  lattice_letter.clear();
  num_generators = 0;
  Current_Num_Centring = 0;
  Current_Centring_Vectors.fill(Vec3R{});

  // A negative count is taken as 0 and an excessive one is cut to the shorter span. With no
  // generators the result is the identity alone on a P lattice.
  const int32_t n = std::max<int32_t>(
      0, std::min<int32_t>(num_ops, static_cast<int32_t>(std::min(rotations.size(), translations.size()))));
  std::vector<Rot3> rot(rotations.begin(), rotations.begin() + n);
  std::vector<Vec3R> tr(translations.begin(), translations.begin() + n);
  std::vector<bool> removed(n, false);
  const Rot3 ident = Identity_Rotation();
  const Rot3 inv = Negated(ident);

  // 1. Pairs with equal or opposite rotations.
  Pair_Rotations(n, rot, tr, removed);

  // 2. Centring translations.
  const Centring_Marks centrings = Collect_Centrings(n, rot, tr, removed);
  const auto& mark = centrings.mark;
  const bool mark_z = centrings.mark_z;
  const std::vector<Vec3R>& collected = centrings.collected;

  // 3. Lattice letter and its centring vectors.
  Twelfths_Lattice lat;
  std::vector<Vec3R> vectors;
  char letter = 'P';
  if (mark_z) {
    // Number 8 makes step 4 hand over the vectors themselves instead of relying on the letter.
    lattice_number = 8;
    std::vector<Vec3R> list(Max_Centring_Vectors);
    const int32_t m = std::min<int32_t>(static_cast<int32_t>(collected.size()), Max_Centring_Vectors);
    std::copy(collected.begin(), collected.begin() + m, list.begin());
    int32_t count = m;
    std::string got;
    Get_Lattice_Type(count, list, got);
    letter = got.empty() ? 'Z' : got[0];
    vectors.assign(list.begin(), list.begin() + count);
    for (const auto& c : vectors) {
      const auto tw = Twelfths(c);
      lat.Companion.push_back(std::max({tw[0], tw[1], tw[2]}));
    }
  } else {
    // Two face centrings imply the third: (0,6,6) + (6,0,6) is (6,6,0) modulo 12, so the lattice
    // is F.
    if ((mark[0] ? 1 : 0) + (mark[1] ? 1 : 0) + (mark[2] ? 1 : 0) >= 2) {
      letter = 'F';
    } else {
      for (int k = 0; k < 5; ++k)
        if (mark[k]) letter = "ABCIR"[k];
    }
    // The order of Lattice_Letters is tied to the case numbers used above: A at index 1 gives 2.
    lattice_number = static_cast<int32_t>(Lattice_Letters.find(letter)) + 1;
    switch (letter) {
      case 'A': vectors = {Centring_A_Vector}; break;
      case 'B': vectors = {Centring_B_Vector}; break;
      case 'C': vectors = {Centring_C_Vector}; break;
      case 'I': vectors = {Centring_I_Vector}; break;
      case 'R': vectors = {Centring_R_Vectors[0], Centring_R_Vectors[1]}; break;
      case 'F': vectors = {Centring_F_Vectors[2], Centring_F_Vectors[1], Centring_F_Vectors[0]}; break;
      default: break;
    }
  }
  lat.Number = lattice_number;
  lattice_letter = std::string(1, letter);
  if (centring) *centring = vectors;

  // 4. The current lattice.
  if (lattice_number == 8)
    Get_Centring_Vectors(lattice_letter, std::span<const Vec3R>(vectors));
  else
    Get_Centring_Vectors(lattice_letter);

  // 5. Inversions given among the generators. An inversion whose
  // translation is a centring vector lies at the origin as well.
  std::optional<Seitz_Op> inversion;
  for (int32_t k = 0; k < n; ++k) {
    if (removed[k] || rot[k] != inv) continue;
    // Taken out of the generators, the inversion does not double the table; centro_code carries it
    // instead. Of several inversions the last one decides.
    removed[k] = true;
    inversion = To_Seitz(inv, tr[k]);
    auto tw = Twelfths(tr[k]);
    for (auto& v : tw) v = Mod12(v);
    Reduce_By_Centring(lat, tw);
    if (tw == std::array<int32_t, 3>{}) {
      centro_code = 2;
      inversion_centre = {};
    } else {
      centro_code = 0;
      inversion_centre = Half(tr[k]);
    }
  }

  // 6-9. Generators into the Seitz table and its closure.
  std::vector<Seitz_Op> table;
  if (!Seitz_Table_Of(n, rot, tr, removed, nullptr, table, num_generators)) return;
  if (!Close_Seitz_Table(lat, table, table.size(), Power_Skip::Changed_Components, true)) {
    // A whole centrosymmetric group in an arbitrary order keeps of each
    // pair (W, -1.W) whichever comes first, proper or not, and those close
    // to the whole group, beyond the table. With the inversion known, its
    // proper half closes within the table and is the same group.
    if (!inversion) return;
    // Clears the overflow error of the first attempt, which callers would otherwise take for a
    // failure of the second. Both attempts read rot and tr, which the first leaves unchanged.
    Init_Err_Symmetry();
    if (!Seitz_Table_Of(n, rot, tr, removed, &*inversion, table, num_generators)) return;
    if (!Close_Seitz_Table(lat, table, table.size(), Power_Skip::Changed_Components, true)) return;
  }

  // 11. With the inversion in the table, one operator of each pair.
  std::vector<Seitz_Op>& reduced = table;
  Split_Inversion_Pairs(lat, reduced, centro_code, inversion_centre);
  // The full count is returned even when the spans are shorter; the loop below then writes as many
  // operators as fit.
  num_ops = static_cast<int32_t>(reduced.size());
  std::vector<Rot3> reduced_rotations;
  for (int32_t k = 0; k < num_ops && k < static_cast<int32_t>(rotations.size()) &&
                      k < static_cast<int32_t>(translations.size());
       ++k) {
    rotations[k] = reduced[k].R;
    translations[k] = From_Twelfths(reduced[k].T);
    reduced_rotations.push_back(reduced[k].R);
  }

  // 12. Crystal system and lattice symbol.
  std::string family;
  Find_Crystal_System(reduced_rotations, crystal_system, family);
  // The symbol has two characters: an empty family leaves a blank in front of the lattice letter.
  lattice_symbol = (family.empty() ? std::string(" ") : family.substr(0, 1)) +
                   Lattice_Letters[lattice_number - 1];
}

}  // namespace vdl::symmetry
