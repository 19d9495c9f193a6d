#pragma once
// The structure factors of the crystal phases of a pattern as a
// calculation formed them, kept with the model they were formed from, so
// that a later calculation of that very model (the same values of every
// atom, cell and wavelength, the same reflection entries) takes them
// instead of forming them again: the same numbers, without the kernel.
#include <cstdint>
#include <vector>

namespace qd::structure_factors {

// One reflection entry: its packed indices and vector (so that an entry
// moved since is not taken for another), what the kernel left for it, and
// whether it is kept at all.
struct Kept_Factor {
  int32_t irefs = 0, ihkl = 0;
  float ff = 0.0f, asfa = 0.0f, bsfa = 0.0f, fhasen = 0.0f;
  bool kept = false;
};
using Kept_Factors = std::vector<Kept_Factor>;  // entry r at [r - 1]

// Whether the factors of phase q in pattern p may be kept: those of a
// crystal phase whose atoms are all atoms (an object's form factor is set
// up once a cycle and may have notes to give).
bool Keeps_Factors(int32_t q, int32_t p);

// The factors of the entries of pattern p whose structure factors the last
// calculation formed and may be kept (formed[r - 1] not 0), as that
// calculation left them.
Kept_Factors Formed_Factors(int32_t p, const std::vector<uint8_t>& formed);

// While the object lives, the kernel of crystal phases takes the kept
// factor of an entry of pattern p (by_pattern[p - 1]) that it forms
// without derivatives and at the atoms' own positions, instead of forming
// it.
struct Scoped_Kept_Factors {
  explicit Scoped_Kept_Factors(std::vector<Kept_Factors> by_pattern);
  ~Scoped_Kept_Factors();
  Scoped_Kept_Factors(const Scoped_Kept_Factors&) = delete;
  Scoped_Kept_Factors& operator=(const Scoped_Kept_Factors&) = delete;
};

// The kept factor of entry r of pattern p, in f2 and the entry's A, B and
// (with phase_angle) phase angle; false when there is none.
bool Take_Kept_Factor(int32_t p, int32_t r, bool phase_angle, float& f2);

}  // namespace qd::structure_factors
