// The microstructure blocks of a phase for each pattern it contributes to:
// hkl-dependent peak shifts, size broadening, strain broadening with the
// coefficient families of the Laue classes, the generalised size
// parameters and the Lorentzian strain coefficient.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pcr_writer/internal.hpp"
#include "run_state/run_state.hpp"

namespace qd::pcr_writer::detail {

namespace {

struct Quartic_Line {
  const char* Header;
  int32_t Count;
};
struct Shift_Class {
  int32_t ModS;
  const char* Quadratic_Header;
  int32_t Quadratic_Count;
  std::vector<Quartic_Line> Quartic;
};
struct Coefficient_Line {
  const char* Header;
  int32_t Count;
  const char* Format;  // values, then their codes on the next line
};
struct Coefficient_Table {
  int32_t Model;
  std::vector<Coefficient_Line> Lines;
};

// clang-format off
const std::vector<Shift_Class> Shift_Classes = {
    {-102, "!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", 4, {{"!   D4_400      D4_040      D4_004      D4_220      D4_202", 5}, {"!   D4_022      D4_112      D4_310      D4_130", 4}}},
    {101, "!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)", 6, {{"!   D4_400      D4_040      D4_004      D4_220      D4_202", 5}, {"!   D4_022      D4_211      D4_121      D4_112      D4_310", 5}, {"!   D4_301      D4_130      D4_103      D4_013      D4_031", 5}}},
    {102, "!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", 4, {{"!   D4_400      D4_040      D4_004      D4_220      D4_202", 5}, {"!   D4_022      D4_121      D4_301      D4_103", 4}}},
    {103, "!   D2_200      D2_020      D2_002    (Laue:mmm)", 3, {{"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022", 6}}},
    {104, "!   D2_200      D2_002     (Laue:4/m)", 2, {{"!   D4_400      D4_004      D4_220      D4_202 ", 4}}},
    {105, "!   D2_200      D2_002     (Laue:4/mmm) ", 2, {{"!   D4_400      D4_004      D4_220      D4_202 ", 4}}},
    {106, "!   D2_200      D2_002     (Laue:-3 R)  ", 2, {{"!   D4_400      D4_004      D4_112      D4_211", 4}}},
    {107, "!   D2_200      D2_002     (Laue:-3m R)", 2, {{"!   D4_400      D4_004      D4_112      D4_211", 4}}},
    {108, "!   D2_200      D2_002     (Laue:-3 H)", 2, {{"!   D4_400      D4_004      D4_112", 3}}},
    {109, "!   D2_200      D2_002     (Laue:-3m1)", 2, {{"!   D4_400      D4_004      D4_112", 3}}},
    {110, "!   D2_200      D2_002     (Laue:-31m)", 2, {{"!   D4_400      D4_004      D4_112", 3}}},
    {111, "!   D2_200      D2_002     (Laue:6/m)", 2, {{"!   D4_400      D4_004      D4_112", 3}}},
    {112, "!   D2_200      D2_002     (Laue:6/mmm)", 2, {{"!   D4_400      D4_004      D4_112", 3}}},
    {113, "!   D2_200     (Laue: m3)", 1, {{"!   D4_400      D4_220    ", 2}}},
    {114, "!   D2_200     (Laue: m3m)", 1, {{"!   D4_400      D4_220    ", 2}}},
};
const std::vector<Coefficient_Table> Size_Harmonics = {
    {15, {{"!   Y00        Y20         Y22+       Y22-        Y40       Y42+", 6, "(6f11.6/6f11.2)"}, {"!   Y42-       Y44+        Y44-", 3, "(3f11.6/3f11.2)"}}},
    {16, {{"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", 6, "(6f11.6/6f11.2)"}, {"!   Y66+ ", 1, "(f11.6/f11.2)"}}},
    {17, {{"!   K00        K41         K61        K62         K81 ", 5, "(5f11.6/5f11.2)"}}},
    {18, {{"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ", 6, "(6f11.6/6f11.2)"}}},
    {19, {{"!   Y00        Y20         Y40        Y60         Y66+      Y66- ", 6, "(6f11.6/6f11.2)"}}},
    {20, {{"!   Y00        Y20         Y40        Y43+        Y43- ", 5, "(5f11.6/5f11.2)"}}},
    {21, {{"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", 6, "(6f11.6/6f11.2)"}, {"!   Y64+       Y64-+ ", 2, "(2f11.6/2f11.2)"}}},
    {22, {{"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ", 6, "(6f11.6/6f11.2)"}}},
};
const std::vector<Coefficient_Table> Strain_Quartic = {
    {-2, {{"!       S_400         S_040         S_004         S_220         S_202", 5, "(5f14.6/5f14.2)"}, {"!       S_022         S_112         S_310         S_130", 4, "(4f14.6/4f14.2)"}}},
    {1, {{"!   S_400         S_040         S_004         S_220         S_202", 5, "(5f14.6/5f14.2)"}, {"!   S_022         S_211         S_121         S_112         S_310", 5, "(5f14.6/5f14.2)"}, {"!   S_301         S_130         S_103         S_013         S_031", 5, "(5f14.6/5f14.2)"}}},
    {2, {{"!   S_400         S_040         S_004         S_220         S_202", 5, "(5f14.6/5f14.6)"}, {"!       S_022         S_121         S_301         S_103", 4, "(4f14.6/4f14.2)"}}},
    {3, {{"!      S_400        S_040        S_004        S_220        S_202        S_022", 6, "(6f13.6/6f13.2)"}}},
    {4, {{"!       S_400         S_004         S_220         S_202", 4, "(4f14.6/4f14.2)"}}},
    {5, {{"!       S_400         S_004         S_220         S_202", 4, "(4f14.6/4f14.2)"}}},
    {6, {{"!       S_400         S_004         S_112         S_211", 4, "(4f14.6/4f14.2)"}}},
    {7, {{"!       S_400         S_004         S_112         S_211", 4, "(4f14.6/4f14.2)"}}},
    {8, {{"!       S_400         S_004         S_112", 3, "(3f14.6/3f14.2)"}}},
    {9, {{"!       S_400         S_004         S_112", 3, "(3f14.6/3f14.2)"}}},
    {10, {{"!       S_400         S_004         S_112", 3, "(3f14.6/3f14.2)"}}},
    {11, {{"!       S_400         S_004         S_112", 3, "(3f14.6/3f14.2)"}}},
    {12, {{"!       S_400         S_004         S_112", 3, "(3f14.6/3f14.2)"}}},
    {13, {{"!       S_400         S_220", 2, "(2f14.6/2f14.2)"}}},
    {14, {{"!       S_400         S_220", 2, "(2f14.6/2f14.2)"}}},
};
const std::vector<Coefficient_Table> Strain_Harmonics = {
    {-2, {{"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)", 5, "(5f14.6/5f14.2)"}, {"!     Y42+          Y42-         Y44+          Y44-                (Strain)", 4, "(4f14.6/4f14.2)"}}},
    {1, {{"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)", 5, "(5f14.6/5f14.2)"}, {"!     Y22-                                                         (Strain)", 1, "(f14.6/f14.2)"}}},
    {2, {{"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)", 5, "(5f14.6/5f14.2)"}, {"!       Y42+          Y42-          Y44+          Y44-               (Strain)", 4, "(4f14.6/4f14.2)"}}},
    {3, {{"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)", 6, "(6f13.6/6f13.2)"}}},
    {4, {{"!       Y00           Y20           Y40           Y44+  (Strain)", 4, "(4f14.6/4f14.2)"}, {"!       Y44-          Y60           Y64+          Y64-  (Strain)", 4, "(4f14.6/4f14.2)"}}},
    {5, {{"!       Y00           Y20           Y40           Y44+   (Strain)", 4, "(4f14.6/4f14.2)"}, {"!       Y60           Y64+                               (Strain)", 2, "(2f14.6/2f14.2)"}}},
    {6, {{"!       Y00           Y20           Y40           Y43+   (Strain)", 4, "(4f14.6/4f14.2)"}, {"!       Y43-                                             (Strain)", 1, "(f14.6/f14.2)"}}},
    {7, {{"!       Y00           Y20           Y40           Y43-  (Strain)", 4, "(4f14.6/4f14.2)"}, {"!       Y60           Y63-          Y66+                (Strain)", 3, "(3f14.6/3f14.2)"}}},
    {8, {{"!       Y00           Y20           Y40           Y43+   (Strain)", 4, "(4f14.6/4f14.2)"}, {"!       Y43-                                             (Strain)", 1, "(f14.6/f14.2)"}}},
    {9, {{"!       Y00           Y20           Y40           Y43-  (Strain)", 4, "(4f14.6/4f14.2)"}, {"!       Y60           Y63-          Y66+                (Strain)", 3, "(3f14.6/3f14.2)"}}},
    {10, {{"!       Y00           Y20           Y40           Y43-  (Strain)", 4, "(4f14.6/4f14.2)"}, {"!       Y60           Y63-          Y66+                (Strain)", 3, "(3f14.6/3f14.2)"}}},
    {11, {{"!       Y00           Y20           Y40           Y60     (Strain)", 4, "(4f14.6/4f14.2)"}, {"!       Y66+          Y66-                                (Strain)", 2, "(2f14.6/2f14.2)"}}},
    {12, {{"!       Y00           Y20           Y40           Y60      (Strain)", 4, "(4f14.6/4f14.2)"}, {"!       Y66+                                               (Strain)", 1, "(f14.6/f14.2)"}}},
    {13, {{"!         K00            K41           K61           K62           K81   (Strain)", 5, "(5f14.6/5f14.2)"}}},
    {14, {{"!          K00           K41           K61           K81   (Strain)", 4, "(4f14.6/4f14.2)"}}},
};
// clang-format on

// Values of n consecutive entries of phase j in pattern p from entry k,
// then their codes.
std::vector<records::Item> Run_Of(int32_t j, int32_t p, int32_t k, int32_t n) {
  std::vector<records::Item> v;
  for (int32_t i = 0; i < n; ++i) v.emplace_back(Phase_Value(j, k + i, p));
  for (int32_t i = 0; i < n; ++i) v.emplace_back(Phase_Code(j, k + i, p));
  return v;
}

// The lines of a coefficient table, their values from entry k on.
void Write_Table(const Coefficient_Table& t, int32_t j, int32_t p, int32_t k) {
  for (const Coefficient_Line& l : t.Lines) {
    Line(l.Header);
    Put(l.Format, Run_Of(j, p, k, l.Count));
    k += l.Count;
  }
}

const Coefficient_Table* Find(const std::vector<Coefficient_Table>& tables, int32_t model) {
  for (const Coefficient_Table& t : tables)
    if (t.Model == model) return &t;
  return nullptr;
}

void Write_Axis(const std::array<float, 4>& axis, const char* text) {
  Put("(3f8.4,12x,a)", {axis[0], axis[1], axis[2], text});
}

// Values and codes on two lines of one descriptor each.
void Write_Pair(int32_t j, int32_t p, int32_t k, int32_t n, const char* values, const char* codes) {
  std::vector<records::Item> v, c;
  for (int32_t i = 0; i < n; ++i) {
    v.emplace_back(Phase_Value(j, k + i, p));
    c.emplace_back(Phase_Code(j, k + i, p));
  }
  Put(values, v);
  Put(codes, c);
}

void Write_Shift_Block(int32_t j, int32_t p) {
  const Phase_Control& ph = Phase(j);
  if (ph.Sol == 0) return;
  Line("!   Shift1    Shift2    Shift3    ModS");
  Put("(3F10.5,i8/3F10.2)", {Phase_Value(j, 38, p), Phase_Value(j, 39, p), Phase_Value(j, 40, p), ph.ModS,
                             Phase_Code(j, 38, p), Phase_Code(j, 39, p), Phase_Code(j, 40, p)});
  const int32_t mods = ph.ModS;
  if (std::abs(mods) == 1) {
    Write_Axis(ph.Shift_Axis, " Shift-cos(1) or Shift-sin(-1) axis");
  } else if (mods <= -2 && mods != -102) {
    Line("! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
    // The state holds at most ten rules; a model asking for more gets those.
    for (int32_t i = 1; i <= std::min(-mods, Max_Shift_Conditions); ++i) {
      const auto& r = ph.Shift_Conditions[static_cast<std::size_t>(i - 1)];
      Put("(1(13x,5i7,f12.5,f10.3))",
          {r[0], r[1], r[2], r[3], r[4], Phase_Value(j, 63 + i, p), Phase_Code(j, 63 + i, p)});
    }
  } else {
    for (const Shift_Class& s : Shift_Classes) {
      if (s.ModS != mods) continue;
      Line(s.Quadratic_Header);
      Write_Pair(j, p, 64, s.Quadratic_Count, "(6f12.5)", "(6f12.2)");
      int32_t k = 70;
      for (const Quartic_Line& q : s.Quartic) {
        Line(q.Header);
        Write_Pair(j, p, k, q.Count, "(6f12.5)", "(6f12.2)");
        k += q.Count;
      }
    }
  }
}

void Write_Size_Block(int32_t j, int32_t p) {
  const Phase_Control& ph = Phase(j);
  const int32_t s = ph.Size_Model;
  if (std::abs(s) == 1) {
    Write_Axis(ph.Size_Axis, " Platelet-Needle vector (Size)");
  } else if (s >= -9 && s <= -2) {
    Line("! Selective Size-Broadening:");
    Line("! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
    for (int32_t i = 1; i <= -s; ++i) {
      const Size_Condition& c = ph.Size_Conditions[static_cast<std::size_t>(i - 1)];
      Put("(1(3i3,4x,5f7.2,f12.5,f10.3))", {c.Hkl[0], c.Hkl[1], c.Hkl[2], c.N[0], c.N[1], c.N[2], c.N[3],
                                            c.N[4], Phase_Value(j, 50 + i, p), Phase_Code(j, 50 + i, p)});
    }
  } else if (const Coefficient_Table* t = Find(Size_Harmonics, std::abs(s))) {
    Write_Table(*t, j, p, 51);
  }
}

void Write_Quadratic_Size(int32_t j, int32_t p, bool column_names) {
  if (column_names) {
    Line("! Generalised size parameters (quadratic form): ");
    Line("!      h2           k2           l2          2hk          2hl          2kl");
  } else {
    Line("! Generalised size parameters (quadratic form):");
  }
  Put("(6g13.5/6f13.2)", Run_Of(j, p, 51, 6));
}

void Write_Twelve_Strains(int32_t j, int32_t p, const char* header) {
  Line(header);
  Put("(6g13.5/6f13.2)", Run_Of(j, p, 21, 6));
  Put("(6g13.5/6f13.2)", Run_Of(j, p, 27, 6));
}

void Write_Strain_Blocks(int32_t j, int32_t p) {
  const Phase_Control& ph = Phase(j);
  const int32_t m = ph.Strain_Model, str = ph.Str, s = ph.Size_Model;
  if (m == 7 && str == 0) Write_Axis(ph.Strain_Axis, " Axial vector for microstrains");
  if (m > 8 && str == 0) {
    Line("! 5 additional strain parameters (IstrainModel>8)");
    Put("(5f14.5/5f14.2)", Run_Of(j, p, 21, 5));
  }
  if (str == 2 || s == 30) Write_Quadratic_Size(j, p, true);
  if (std::abs(str) == 1 || str == 4) {
    if (m == 0) {
      Write_Twelve_Strains(j, p, "! 12 General strain parameters:");
    } else {
      if (str == -1) Write_Quadratic_Size(j, p, false);
      if (const Coefficient_Table* t = Find(str == 4 ? Strain_Harmonics : Strain_Quartic, m))
        Write_Table(*t, j, p, 18);
    }
  } else if (str == 3) {
    Write_Quadratic_Size(j, p, false);
    Write_Twelve_Strains(j, p, "! 12 Additional strain parameters:");
  }
  if ((m != 0 || str == 1 || str == 3) && Phase_Pat(j, p).Npr >= 7) {
    Line("!  Lorentzian strain coeff.+ code ");
    Put("(2f14.5)", {Phase_Value(j, 33, p), Phase_Code(j, 33, p)});
  }
}

}  // namespace

void Write_Microstructure_Blocks(int32_t j, int32_t p) {
  Write_Shift_Block(j, p);
  Write_Size_Block(j, p);
  Write_Strain_Blocks(j, p);
}

}  // namespace qd::pcr_writer::detail
