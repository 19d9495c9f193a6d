/*
 * Decides which extinction conditions a space group obeys and lists them as numbered lines. Each
 * public search first makes sure the shared text table is filled, then runs one or more of the
 * integral, zonal and serial blocks with a Sink that says where the lines go. A block writes its
 * heading, turns each candidate condition into a small test on free indices and passes it to
 * Holds, which enumerates the violating reflections and counts the absent ones. The crystal
 * system, lattice symbol and Laue class choose which zonal and serial tests are tried, while the
 * integral ones are tried on every group.
 */
#include "vdl/reflections/conditions.hpp"

#include <functional>
#include <string_view>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"

namespace vdl::reflections {

namespace {

// Covers the longest period tested, 6n: a row from -6 to 6 holds ten violators, -5 to -1 and 1 to
// 5, besides the allowed -6, 0 and 6. The cost of an integral test grows with the cube of the
// side, here 13 * 13 * 13 = 2197 triples.
constexpr int Range = 6;

// The position in this table is the entry number less one, and the tests below name entries by
// number, so a line inserted or moved here shifts the meaning of every later number. A missing
// string would leave a null pointer at the end, which Set_Condition_Texts must not assign to a
// std::string.
const char* const Texts[Num_Condition_Texts] = {
    "(h k l)    h+k=2n : xy0 centred face (C)",
    "(h k l)    k+l=2n : 0yz centred face (A)",
    "(h k l)    h+l=2n : x0z centred face (B)",
    "(h k l)  h+k+l=2n : body centred (I)",
    "(h k l)  h,k,l same parity: all-face centred (F)",
    "(h k l) -h+k+l=3n : rhombohedrally centred (R)",
    "(  0  k  l)     k=2n : (100) glide plane with b/2 translation (b)",
    "(  0  k  l)     l=2n : (100) glide plane with c/2 translation (c)",
    "(  0  k  l)   k+l=2n : (100) glide plane with b/2 + c/2 translations (n)",
    "(  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 translations (d)",
    "(  h  0  l)     h=2n : (010) glide plane with a/2 translation (a)",
    "(  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)",
    "(  h  0  l)   l+h=2n : (010) glide plane with c/2 + a/2 translations (n)",
    "(  h  0  l)   l+h=4n : (010) glide plane with c/4 +- a/4 translations (d)",
    "(  h  k  0)     h=2n : (001) glide plane with a/2 translation (a)",
    "(  h  k  0)     k=2n : (001) glide plane with b/2 translation (b)",
    "(  h  k  0)   h+k=2n : (001) glide plane with a/2 + b/2 translations (n)",
    "(  h  k  0)   h+k=4n : (001) glide plane with a/4 +- b/4 translations (d)",
    "(  h  -h   0 l) l=2n : (11-20) glide plane with c/2 translation (c)",
    "(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)",
    "( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)",
    "(  h   h -2h l) l=2n : (1-100) glide plane with c/2 translation (c)",
    "(-2h   h   h l) l=2n : (01-10) glide plane with c/2 translation (c)",
    "(  h -2h   h l) l=2n : (-1010) glide plane with c/2 translation (c)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h -h  l)     l=2n : (110)  glide plane with c/2 translation (c,n)",
    "(  h -h  l)  2h+l=4n : (110)  glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k -k)     h=2n : (011)  glide plane with a/2 translation (a,n)",
    "(  h  k -k)  2k+h=4n : (011)  glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  k  h)  2h+k=4n : (-101) glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "( -h  k  h)     k=2n : (101)  glide plane with b/2 translation (b,n)",
    "( -h  k  h)  2h+k=4n : (101)  glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "(h 0 0)      h=2n : screw axis // [100] with  a/2 translation (21)",
    "(h 0 0)      h=2n : screw axis // [100] with 2a/4 translation (42)",
    "(h 0 0)      h=4n : screw axis // [100] with  a/4 translation (41)",
    "(h 0 0)      h=4n : screw axis // [100] with 3a/4 translation (43)",
    "(0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",
    "(0 k 0)      k=2n : screw axis // [010] with 2b/4 translation (42)",
    "(0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",
    "(0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)",
    "(0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",
    "(0 0 l)      l=2n : screw axis // [00l] with 2c/4 translation (42)",
    "(0 0 l)      l=4n : screw axis // [00l] with  c/4 translation (41)",
    "(0 0 l)      l=4n : screw axis // [00l] with 3c/4 translation (43)",
    "(0 0 0 l)    l=2n : screw axis // [00l] axis with 3c/6 translation (63)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with  c/3 translation (31)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/3 translation (32)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/6 translation (62)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 4c/6 translation (64)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)",
};

// Compares with zero rather than one because the remainder takes the sign of v: -3 % 2 is -1, and
// half of the indices tested are negative.
bool Odd(int v) { return v % 2 != 0; }
bool Not_Multiple(int v, int m) { return v % m != 0; }

// Where the lines of a search go: a unit, memory, or nowhere.
struct Sink {
  std::optional<int> Unit;
  // Borrowed, not owned: the vector has to outlive the sink.
  std::vector<std::string>* Lines = nullptr;
  bool On() const { return Unit.has_value() || Lines; }
  void List(std::string_view text) const {
    if (Unit) records::Write_List(*Unit, {text});
    if (Lines) Lines->push_back(records::Write_List({text}));
  }
  // n is the 1-based entry number and must lie in 1 to 58, as the index is not checked; 0 would
  // wrap round to a huge index. Entry 7 comes out as five blanks, then "# 7: " and its text, the
  // I2 field keeping one- and two-digit numbers aligned.
  void Entry(int n) const {
    const std::string t = vdl::Padded(Condition_Texts[static_cast<std::size_t>(n - 1)],
                                      Condition_Text_Length);
    if (Unit) records::Write_Formatted(*Unit, "(5X,A,I2,2A)", {"#", n, ": ", t});
    if (Lines) {
      const auto r = records::Write_Formatted("(5X,A,I2,2A)", {"#", n, ": ", t});
      // The formatted write gives a list of records; the test for an empty one keeps front() from
      // being called on nothing.
      Lines->push_back(r.empty() ? std::string() : r.front());
    }
  }
};

void Ensure_Texts() {
  // The flag is set here and not in Set_Condition_Texts, so a direct call of that function does
  // not stop the first search from filling the table again.
  if (Condition_Texts_Ready) return;
  Set_Condition_Texts();
  Condition_Texts_Ready = true;
}

// True when every reflection of the test set is absent (the set is made of
// the reflections that violate the condition).
bool Holds(const Space_Group& g, int free, const std::function<bool(const int*, Hkl_I&)>& test) {
  // The test receives the free indices in u, must write the reflection into h and returns true
  // when that reflection breaks the condition. One absent violator proves nothing; a single
  // violator that is present makes the counts differ and the condition fail. A test that never
  // returned true would give 0 == 0 and count as holding.
  int violating = 0, absent = 0;
  int u[3];
  const int n = free;
  // Indices beyond the free ones are held at 0 by a loop of one pass, so free = 1, 2 or 3 visits
  // 13, 169 or 2197 combinations.
  for (u[0] = -Range; u[0] <= Range; ++u[0])
    for (u[1] = n >= 2 ? -Range : 0; u[1] <= (n >= 2 ? Range : 0); ++u[1])
      for (u[2] = n >= 3 ? -Range : 0; u[2] <= (n >= 3 ? Range : 0); ++u[2]) {
        Hkl_I h{};
        // Skips reflections that satisfy the condition; whether they are absent for some other
        // reason has no bearing on it. The origin drops out here too, as 0 is a multiple of every
        // divisor used.
        if (!test(u, h)) continue;
        ++violating;
        if (Is_Hkl_Absent(h, g)) ++absent;
      }
  return violating == absent;
}

// The length of the rule is the caller's number and is not measured from the title, so it does not
// follow a changed title.
void Header(const Sink& s, std::string_view title, std::size_t dashes) {
  if (!s.On()) return;
  s.List(" ");
  s.List(title);
  s.List(std::string(dashes, '-'));
  s.List(" ");
}

// A case-sensitive match at position 0 only, so trailing blanks or further text in the field do no
// harm.
bool Starts(const std::string& field, std::string_view name) { return field.rfind(name, 0) == 0; }

void Integral(const Space_Group& g, const Sink& s) {
  Header(s, " >>> Integral reflections conditions for centred lattices:", 58);
  // In the order of entries 1 to 6, since the loop below reports e + 1. The conditions are tested
  // independently and several can hold: when all reflections of mixed parity are absent (entry 5),
  // those with h+k, k+l or h+l odd are absent as well, so entries 1, 2 and 3 are listed too. Entry
  // 4 need not follow, because (1 1 1) has an odd sum but a single parity.
  const std::function<bool(int, int, int)> viol[6] = {
      [](int h, int k, int) { return Odd(h + k); },
      [](int, int k, int l) { return Odd(k + l); },
      [](int h, int, int l) { return Odd(h + l); },
      [](int h, int k, int l) { return Odd(h + k + l); },
      [](int h, int k, int l) {
        const bool all_even = !Odd(h) && !Odd(k) && !Odd(l), all_odd = Odd(h) && Odd(k) && Odd(l);
        // Mixed parity is the violation: (1 1 2) is counted, (1 1 3) and (0 2 4) are not.
        return !all_even && !all_odd;
      },
      [](int h, int k, int l) { return Not_Multiple(-h + k + l, 3); }};
  bool found = false;
  for (int e = 0; e < 6; ++e)
    if (Holds(g, 3, [&](const int* u, Hkl_I& h) {
          h = {u[0], u[1], u[2]};
          return viol[e](u[0], u[1], u[2]);
        })) {
      if (s.On()) s.Entry(e + 1);
      found = true;
    }
  if (!found && s.On()) s.List("     =====>>> no general reflection condition");
}

// Zone and Violates are called with the same pair (u, v), and Violates never sees the finished
// hkl. The two must therefore agree on which argument is which: entry 29 passes (t, l) and doubles
// the first, entry 33 passes (h, t) and doubles the second.
struct Zonal_Test {
  int Entry;
  std::function<bool(const Space_Group&)> When;
  std::function<Hkl_I(int, int)> Zone;  // (u, v) -> hkl
  std::function<bool(int, int)> Violates;
};

// A test that the crystal system of g starts with one of names.
std::function<bool(const Space_Group&)> In_Systems(const Space_Group& g,
                                                   std::initializer_list<std::string_view> names) {
  // The names are copied into a vector because the array behind an initializer_list does not
  // outlive the call. The views still point at the caller's characters, here string literals. The
  // group is held by reference and the lambda's own argument is ignored, so g must outlive the
  // returned test.
  return [&g, names_v = std::vector<std::string_view>(names)](const Space_Group&) {
    for (std::string_view n : names_v)
      if (Starts(g.Crystal_System, n)) return true;
    return false;
  };
}

bool First_Odd(int u, int) { return Odd(u); }
bool Second_Odd(int, int v) { return Odd(v); }
// For (t t l) the sum h+k+l is 2t+l: (1 1 2) gives 4 and is allowed, (1 1 0) gives 2 and violates.
bool Twice_First_Not4(int t, int v) { return Not_Multiple(2 * t + v, 4); }
bool Twice_Second_Not4(int h, int t) { return Not_Multiple(h + 2 * t, 4); }

// Entries 7 to 18: the zones (0,u,v), (u,0,v) and (u,v,0) in turn, each
// with the same four tests.
std::vector<Zonal_Test> Axial_Zone_Tests(const Space_Group& g) {
  const auto mono_up = In_Systems(g, {"Monoclinic", "Orthorhombic", "Tetragonal", "Cubic"});
  const auto ortho_cubic = In_Systems(g, {"Orthorhombic", "Cubic"});
  const auto zk = [](int u, int v) { return Hkl_I{0, u, v}; };
  const auto zh = [](int u, int v) { return Hkl_I{u, 0, v}; };
  const auto zl = [](int u, int v) { return Hkl_I{u, v, 0}; };
  const auto sum_odd = [](int u, int v) { return Odd(u + v); };
  const auto sum_not4 = [](int u, int v) { return Not_Multiple(u + v, 4); };
  std::vector<Zonal_Test> tests;
  const std::function<Hkl_I(int, int)> axial_zones[3] = {zk, zh, zl};
  // Four entries per zone: z = 0 gives 7 to 10, z = 1 gives 11 to 14 and z = 2 gives 15 to 18. The
  // quarter-translation test, last of each four, is left out for monoclinic and tetragonal groups.
  for (int z = 0; z < 3; ++z) {
    tests.push_back({7 + 4 * z, mono_up, axial_zones[z], First_Odd});
    tests.push_back({8 + 4 * z, mono_up, axial_zones[z], Second_Odd});
    tests.push_back({9 + 4 * z, mono_up, axial_zones[z], sum_odd});
    tests.push_back({10 + 4 * z, ortho_cubic, axial_zones[z], sum_not4});
  }
  return tests;
}

// Entries 19 to 39: the diagonal zones of the hexagonal, tetragonal and
// cubic groups, and those every group is tested on; t is the repeated
// index.
std::vector<Zonal_Test> Diagonal_Zone_Tests(const Space_Group& g) {
  const auto tetra_cubic = In_Systems(g, {"Tetragonal", "Cubic"});
  const auto cubic = In_Systems(g, {"Cubic"});
  // The texts of entries 19 to 24 use four indices, while the zones drop the third, which equals
  // -(h+k): (h h -2h l) becomes {t, t, l}.
  const auto hexagonal = [](const Space_Group& gr) {
    return !gr.Lattice_Symbol.empty() && gr.Lattice_Symbol[0] == 'h';
  };
  // Entries 25 to 27 repeat zones that other entries test under a narrower choice of groups. A
  // tetragonal group that meets the l=2n condition on (h h l) therefore lists both 25 and 28.
  const auto always = [](const Space_Group&) { return true; };
  return {
      {19, hexagonal,
       [](int t, int l) {
         return Hkl_I{t, -t, l};
       },
       Second_Odd},
      {20, hexagonal,
       [](int t, int l) {
         return Hkl_I{0, t, l};
       },
       Second_Odd},
      {21, hexagonal,
       [](int t, int l) {
         return Hkl_I{t, 0, l};
       },
       Second_Odd},
      {22, hexagonal,
       [](int t, int l) {
         return Hkl_I{t, t, l};
       },
       Second_Odd},
      {23, hexagonal,
       [](int t, int l) {
         // The limit of 6 applies to t and not to the index, so h runs to 12 in size here.
         return Hkl_I{-2 * t, t, l};
       },
       Second_Odd},
      {24, hexagonal,
       [](int t, int l) {
         return Hkl_I{t, -2 * t, l};
       },
       Second_Odd},
      {25, always,
       [](int t, int l) {
         return Hkl_I{t, t, l};
       },
       Second_Odd},
      {26, always,
       [](int h, int t) {
         return Hkl_I{h, t, t};
       },
       First_Odd},
      {27, always,
       [](int t, int k) {
         return Hkl_I{t, k, t};
       },
       Second_Odd},
      {28, tetra_cubic,
       [](int t, int l) {
         return Hkl_I{t, t, l};
       },
       Second_Odd},
      {29, tetra_cubic,
       [](int t, int l) {
         return Hkl_I{t, t, l};
       },
       Twice_First_Not4},
      {30, tetra_cubic,
       [](int t, int l) {
         return Hkl_I{t, -t, l};
       },
       Second_Odd},
      {31, tetra_cubic,
       [](int t, int l) {
         return Hkl_I{t, -t, l};
       },
       Twice_First_Not4},
      {32, cubic,
       [](int h, int t) {
         return Hkl_I{h, t, t};
       },
       First_Odd},
      {33, cubic,
       [](int h, int t) {
         return Hkl_I{h, t, t};
       },
       Twice_Second_Not4},
      {34, cubic,
       [](int h, int t) {
         return Hkl_I{h, t, -t};
       },
       First_Odd},
      {35, cubic,
       [](int h, int t) {
         return Hkl_I{h, t, -t};
       },
       Twice_Second_Not4},
      {36, cubic,
       [](int t, int k) {
         return Hkl_I{t, k, t};
       },
       Second_Odd},
      {37, cubic,
       [](int t, int k) {
         return Hkl_I{t, k, t};
       },
       Twice_First_Not4},
      {38, cubic,
       [](int t, int k) {
         return Hkl_I{-t, k, t};
       },
       Second_Odd},
      {39, cubic,
       [](int t, int k) {
         return Hkl_I{-t, k, t};
       },
       Twice_First_Not4},
  };
}

void Zonal(const Space_Group& g, const Sink& s) {
  Header(s, " >>> Zonal reflections conditions for glide planes:", 51);
  std::vector<Zonal_Test> tests = Axial_Zone_Tests(g);
  const std::vector<Zonal_Test> diagonal = Diagonal_Zone_Tests(g);
  // Axial tests first, so that the lines come out in rising entry number.
  tests.insert(tests.end(), diagonal.begin(), diagonal.end());
  bool found = false;
  for (const Zonal_Test& z : tests) {
    if (!z.When(g)) continue;
    if (Holds(g, 2, [&](const int* u, Hkl_I& h) {
          h = z.Zone(u[0], u[1]);
          return z.Violates(u[0], u[1]);
        })) {
      if (s.On()) s.Entry(z.Entry);
      found = true;
    }
  }
  if (!found && s.On()) s.List("     =====>>> no zonal reflection condition");
}

void Serial(const Space_Group& g, const Sink& s) {
  Header(s, " >>> Serial reflections conditions for screw axes:", 51);
  const auto is = [&](std::string_view n) { return Starts(g.Crystal_System, n); };
  const bool mono_up = is("Monoclinic") || is("Orthorhombic") || is("Tetragonal") || is("Cubic");
  const bool cub = is("Cubic"), tet = is("Tetragonal");
  const bool hex = !g.Lattice_Symbol.empty() && g.Lattice_Symbol[0] == 'h';
  // A prefix match, so "6/mmm" counts as well as "6/m".
  const bool six = g.Laue_Class.rfind("6/m", 0) == 0;
  bool found = false;
  auto row = [&](int axis, const std::function<bool(int)>& viol) {
    return Holds(g, 1, [&](const int* u, Hkl_I& h) {
      // Clears the other two indices before the chosen one is set; axis 0, 1 and 2 stand for h, k
      // and l.
      h = {0, 0, 0};
      h[static_cast<std::size_t>(axis)] = u[0];
      return viol(u[0]);
    });
  };
  // Reflections on a row cannot tell apart screw axes with the same condition, so one successful
  // test may report several entries.
  auto report = [&](std::initializer_list<int> entries) {
    for (int e : entries)
      if (s.On()) s.Entry(e);
    found = true;
  };
  const auto odd = [](int v) { return Odd(v); };
  const auto not4 = [](int v) { return Not_Multiple(v, 4); };
  for (int axis = 0; axis < 2; ++axis) {
    // Gives 40 for the h row and 44 for the k row; entries base to base + 3 share the layout of
    // the texts.
    const int base = 40 + 4 * axis;
    if (mono_up && row(axis, odd)) report({base});
    if (cub) {
      if (row(axis, odd)) report({base + 1});
      // Every odd index is also no multiple of 4, so a cubic group that passes this test has
      // passed the odd one too and lists all four entries of the axis.
      if (row(axis, not4)) report({base + 2, base + 3});
    }
  }
  // Tetragonal groups are left out here and get entry 49 for the same test below; cubic groups
  // list both.
  if ((is("Monoclinic") || is("Orthorhombic") || cub) && row(2, odd)) report({48});
  if (tet || cub) {
    if (row(2, odd)) report({49});
    if (row(2, not4)) report({50, 51});
  }
  if (hex) {
    if (row(2, odd)) report({52});
    if (row(2, [](int v) { return Not_Multiple(v, 3); })) {
      report({53, 54});
      // Groups with the h lattice symbol but another Laue class stop at 53 and 54. When the 6n
      // test holds as well, the weaker 2n and 3n tests hold with it, and entries 52 to 58 are all
      // listed.
      if (six) report({55, 56});
    }
    if (six && row(2, [](int v) { return Not_Multiple(v, 6); })) report({57, 58});
  }
  if (!found && s.On()) s.List("     =====>>> no serial reflection condition");
}

}  // namespace

void Set_Condition_Texts() {
  for (std::size_t i = 0; i < Num_Condition_Texts; ++i) Condition_Texts[i] = Texts[i];
}

// The searches called alone fill the texts too, so that their lines are
// never blank.
void Search_Integral_Conditions(const Space_Group& group, std::optional<int> unit) {
  Ensure_Texts();
  Integral(group, Sink{unit});
}
void Search_Zonal_Conditions(const Space_Group& group, std::optional<int> unit) {
  Ensure_Texts();
  Zonal(group, Sink{unit});
}
void Search_Serial_Conditions(const Space_Group& group, std::optional<int> unit) {
  Ensure_Texts();
  Serial(group, Sink{unit});
}

void Write_Reflection_Conditions(const Space_Group& group, int unit) {
  Ensure_Texts();
  const Sink s{unit};
  Integral(group, s);
  Zonal(group, s);
  Serial(group, s);
}

void Search_Extinctions(const Space_Group& group, int32_t& count, std::vector<std::string>& texts,
                        std::size_t text_length) {
  Ensure_Texts();
  std::vector<std::string> lines;
  // No unit and a list: the blocks run just as for a file, but their lines are collected in
  // memory.
  const Sink s{std::nullopt, &lines};
  Integral(group, s);
  Zonal(group, s);
  Serial(group, s);
  texts.clear();
  for (const std::string& l : lines) texts.push_back(vdl::Fit(l, text_length));
  // Counts lines, not conditions: each block gives four heading lines and at least one more, so
  // the count is never below 15.
  count = static_cast<int32_t>(texts.size());
}

}  // namespace vdl::reflections
