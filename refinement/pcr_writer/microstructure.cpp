// The microstructure blocks of a phase for each pattern it contributes to:
// hkl-dependent peak shifts, size broadening, strain broadening with the
// coefficient families of the Laue classes, the generalised size
// parameters and the Lorentzian strain coefficient.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "qd/pcr_reader/coefficient_lines.hpp"
#include "qd/pcr_writer/internal.hpp"
#include "qd/run_state/run_state.hpp"

namespace qd::pcr_writer::detail {

namespace {

// The header of a line of coefficients and the edit descriptors of its
// values and of its codes; how many values the line holds comes from the
// model's coefficient lines.
struct Coefficient_Header {
  // Printed as it stands above the values, so the leading "!" and the column names are part of the
  // text.
  const char* Header;
  // Holds the edit for one value without a repeat count. Write_Lines puts the count in front, so
  // "f12.5" on a line of five values becomes "5f12.5".
  const char* Value_Edit;
  const char* Code_Edit;
};
// The entries of Lines stand in the order of the model's coefficient lines, because Write_Lines
// pairs the two lists by index. Inserting or reordering a header shifts the names over the wrong
// values without any error.
struct Coefficient_Table {
  // Compared exactly, sign included: -102 and 102 are two different shift models with different
  // fourth-order terms, and so are -2 and 2 among the strain models.
  int32_t Model;
  std::vector<Coefficient_Header> Lines;
};

// clang-format off
const std::vector<Coefficient_Table> Shift_Headers = {
    {-102, {{"!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", "f12.5", "f12.2"}, {"!   D4_400      D4_040      D4_004      D4_220      D4_202", "f12.5", "f12.2"}, {"!   D4_022      D4_112      D4_310      D4_130", "f12.5", "f12.2"}}},
    {101, {{"!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)", "f12.5", "f12.2"}, {"!   D4_400      D4_040      D4_004      D4_220      D4_202", "f12.5", "f12.2"}, {"!   D4_022      D4_211      D4_121      D4_112      D4_310", "f12.5", "f12.2"}, {"!   D4_301      D4_130      D4_103      D4_013      D4_031", "f12.5", "f12.2"}}},
    {102, {{"!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", "f12.5", "f12.2"}, {"!   D4_400      D4_040      D4_004      D4_220      D4_202", "f12.5", "f12.2"}, {"!   D4_022      D4_121      D4_301      D4_103", "f12.5", "f12.2"}}},
    {103, {{"!   D2_200      D2_020      D2_002    (Laue:mmm)", "f12.5", "f12.2"}, {"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022", "f12.5", "f12.2"}}},
    {104, {{"!   D2_200      D2_002     (Laue:4/m)", "f12.5", "f12.2"}, {"!   D4_400      D4_004      D4_220      D4_202 ", "f12.5", "f12.2"}}},
    {105, {{"!   D2_200      D2_002     (Laue:4/mmm) ", "f12.5", "f12.2"}, {"!   D4_400      D4_004      D4_220      D4_202 ", "f12.5", "f12.2"}}},
    {106, {{"!   D2_200      D2_002     (Laue:-3 R)  ", "f12.5", "f12.2"}, {"!   D4_400      D4_004      D4_112      D4_211", "f12.5", "f12.2"}}},
    {107, {{"!   D2_200      D2_002     (Laue:-3m R)", "f12.5", "f12.2"}, {"!   D4_400      D4_004      D4_112      D4_211", "f12.5", "f12.2"}}},
    {108, {{"!   D2_200      D2_002     (Laue:-3 H)", "f12.5", "f12.2"}, {"!   D4_400      D4_004      D4_112", "f12.5", "f12.2"}}},
    {109, {{"!   D2_200      D2_002     (Laue:-3m1)", "f12.5", "f12.2"}, {"!   D4_400      D4_004      D4_112", "f12.5", "f12.2"}}},
    {110, {{"!   D2_200      D2_002     (Laue:-31m)", "f12.5", "f12.2"}, {"!   D4_400      D4_004      D4_112", "f12.5", "f12.2"}}},
    {111, {{"!   D2_200      D2_002     (Laue:6/m)", "f12.5", "f12.2"}, {"!   D4_400      D4_004      D4_112", "f12.5", "f12.2"}}},
    {112, {{"!   D2_200      D2_002     (Laue:6/mmm)", "f12.5", "f12.2"}, {"!   D4_400      D4_004      D4_112", "f12.5", "f12.2"}}},
    {113, {{"!   D2_200     (Laue: m3)", "f12.5", "f12.2"}, {"!   D4_400      D4_220    ", "f12.5", "f12.2"}}},
    {114, {{"!   D2_200     (Laue: m3m)", "f12.5", "f12.2"}, {"!   D4_400      D4_220    ", "f12.5", "f12.2"}}},
};
// Keyed by the absolute value of the size model, unlike the shift and strain tables, whose keys
// keep their sign. A negative entry added here would never be found.
const std::vector<Coefficient_Table> Size_Headers = {
    {15, {{"!   Y00        Y20         Y22+       Y22-        Y40       Y42+", "f11.6", "f11.2"}, {"!   Y42-       Y44+        Y44-", "f11.6", "f11.2"}}},
    {16, {{"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", "f11.6", "f11.2"}, {"!   Y66+ ", "f11.6", "f11.2"}}},
    {17, {{"!   K00        K41         K61        K62         K81 ", "f11.6", "f11.2"}}},
    {18, {{"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ", "f11.6", "f11.2"}}},
    {19, {{"!   Y00        Y20         Y40        Y60         Y66+      Y66- ", "f11.6", "f11.2"}}},
    {20, {{"!   Y00        Y20         Y40        Y43+        Y43- ", "f11.6", "f11.2"}}},
    {21, {{"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", "f11.6", "f11.2"}, {"!   Y64+       Y64-+ ", "f11.6", "f11.2"}}},
    {22, {{"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ", "f11.6", "f11.2"}}},
};
// Used for each Str that reaches the form lines except 4. The same model numbers key the harmonic
// table below, so a model added to one table usually needs its counterpart in the other.
const std::vector<Coefficient_Table> Strain_Quartic_Headers = {
    {-2, {{"!       S_400         S_040         S_004         S_220         S_202", "f14.6", "f14.2"}, {"!       S_022         S_112         S_310         S_130", "f14.6", "f14.2"}}},
    {1, {{"!   S_400         S_040         S_004         S_220         S_202", "f14.6", "f14.2"}, {"!   S_022         S_211         S_121         S_112         S_310", "f14.6", "f14.2"}, {"!   S_301         S_130         S_103         S_013         S_031", "f14.6", "f14.2"}}},
    {2, {{"!   S_400         S_040         S_004         S_220         S_202", "f14.6", "f14.6"}, {"!       S_022         S_121         S_301         S_103", "f14.6", "f14.2"}}},
    {3, {{"!      S_400        S_040        S_004        S_220        S_202        S_022", "f13.6", "f13.2"}}},
    {4, {{"!       S_400         S_004         S_220         S_202", "f14.6", "f14.2"}}},
    {5, {{"!       S_400         S_004         S_220         S_202", "f14.6", "f14.2"}}},
    {6, {{"!       S_400         S_004         S_112         S_211", "f14.6", "f14.2"}}},
    {7, {{"!       S_400         S_004         S_112         S_211", "f14.6", "f14.2"}}},
    {8, {{"!       S_400         S_004         S_112", "f14.6", "f14.2"}}},
    {9, {{"!       S_400         S_004         S_112", "f14.6", "f14.2"}}},
    {10, {{"!       S_400         S_004         S_112", "f14.6", "f14.2"}}},
    {11, {{"!       S_400         S_004         S_112", "f14.6", "f14.2"}}},
    {12, {{"!       S_400         S_004         S_112", "f14.6", "f14.2"}}},
    {13, {{"!       S_400         S_220", "f14.6", "f14.2"}}},
    {14, {{"!       S_400         S_220", "f14.6", "f14.2"}}},
};
// Chosen only when Str is 4. The names differ from the quartic ones, and so can the number of
// lines: model 3 has one line in both tables, while model 4 has one quartic line but two harmonic
// ones.
const std::vector<Coefficient_Table> Strain_Harmonic_Headers = {
    {-2, {{"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)", "f14.6", "f14.2"}, {"!     Y42+          Y42-         Y44+          Y44-                (Strain)", "f14.6", "f14.2"}}},
    {1, {{"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)", "f14.6", "f14.2"}, {"!     Y22-                                                         (Strain)", "f14.6", "f14.2"}}},
    {2, {{"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)", "f14.6", "f14.2"}, {"!       Y42+          Y42-          Y44+          Y44-               (Strain)", "f14.6", "f14.2"}}},
    {3, {{"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)", "f13.6", "f13.2"}}},
    {4, {{"!       Y00           Y20           Y40           Y44+  (Strain)", "f14.6", "f14.2"}, {"!       Y44-          Y60           Y64+          Y64-  (Strain)", "f14.6", "f14.2"}}},
    {5, {{"!       Y00           Y20           Y40           Y44+   (Strain)", "f14.6", "f14.2"}, {"!       Y60           Y64+                               (Strain)", "f14.6", "f14.2"}}},
    {6, {{"!       Y00           Y20           Y40           Y43+   (Strain)", "f14.6", "f14.2"}, {"!       Y43-                                             (Strain)", "f14.6", "f14.2"}}},
    {7, {{"!       Y00           Y20           Y40           Y43-  (Strain)", "f14.6", "f14.2"}, {"!       Y60           Y63-          Y66+                (Strain)", "f14.6", "f14.2"}}},
    {8, {{"!       Y00           Y20           Y40           Y43+   (Strain)", "f14.6", "f14.2"}, {"!       Y43-                                             (Strain)", "f14.6", "f14.2"}}},
    {9, {{"!       Y00           Y20           Y40           Y43-  (Strain)", "f14.6", "f14.2"}, {"!       Y60           Y63-          Y66+                (Strain)", "f14.6", "f14.2"}}},
    {10, {{"!       Y00           Y20           Y40           Y43-  (Strain)", "f14.6", "f14.2"}, {"!       Y60           Y63-          Y66+                (Strain)", "f14.6", "f14.2"}}},
    {11, {{"!       Y00           Y20           Y40           Y60     (Strain)", "f14.6", "f14.2"}, {"!       Y66+          Y66-                                (Strain)", "f14.6", "f14.2"}}},
    {12, {{"!       Y00           Y20           Y40           Y60      (Strain)", "f14.6", "f14.2"}, {"!       Y66+                                               (Strain)", "f14.6", "f14.2"}}},
    {13, {{"!         K00            K41           K61           K62           K81   (Strain)", "f14.6", "f14.2"}}},
    {14, {{"!          K00           K41           K61           K81   (Strain)", "f14.6", "f14.2"}}},
};
// The line of a size model without a harmonic description.
const Coefficient_Table Other_Size_Headers = {
    0, {{"!   Size1      Size2       Size3      Size4       Size5     Size6", "f11.6", "f11.2"}}};
// clang-format on

// Values of n consecutive entries of phase j in pattern p from entry k,
// then their codes.
std::vector<records::Item> Run_Of(int32_t j, int32_t p, int32_t k, int32_t n) {
  // The result has 2n items, all values before all codes. This matches formats of the form
  // "(6f11.6/6f11.2)", where the slash starts the line of codes; interleaving value and code would
  // put codes in the value columns.
  std::vector<records::Item> v;
  for (int32_t i = 0; i < n; ++i) v.emplace_back(Phase_Value(j, k + i, p));
  for (int32_t i = 0; i < n; ++i) v.emplace_back(Phase_Code(j, k + i, p));
  return v;
}

// Returns a pointer into the table passed in, so that table must outlive the result; the callers
// pass constants of this file. An unknown model gives nullptr, and each caller has its own
// substitute headers for that case.
const Coefficient_Table* Find(const std::vector<Coefficient_Table>& tables, int32_t model) {
  for (const Coefficient_Table& t : tables)
    if (t.Model == model) return &t;
  return nullptr;
}

// The coefficient lines of a model under their headers: the values of each
// line and, on the next, their codes.
void Write_Lines(const pcr_reader::Coefficient_Lines& lines, const std::vector<Coefficient_Header>& headers,
                 int32_t j, int32_t p) {
  // The model's coefficient lines decide how many lines are written and which entries they take;
  // the headers only supply text and edits. Surplus headers are therefore ignored.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const pcr_reader::Coefficient_Line& l = lines[i];
    // A model with more lines than headers repeats its last header instead of reading past the
    // list. The list must hold at least one header, since back() on an empty vector is undefined.
    const Coefficient_Header& h = i < headers.size() ? headers[i] : headers.back();
    // A single value takes the bare edit. With f11.6 and f11.2, a count of 1 gives "(f11.6/f11.2)"
    // and a count of 5 gives "(5f11.6/5f11.2)".
    const std::string n = l.Count == 1 ? "" : std::to_string(l.Count);
    Line(h.Header);
    // One call writes two lines, since the slash in the format separates the Count values from
    // their Count codes.
    Put("(" + n + h.Value_Edit + "/" + n + h.Code_Edit + ")", Run_Of(j, p, l.First, l.Count));
  }
}

// The overload for a looked-up table, which may be nullptr. It also stops when the model has no
// coefficient lines, so that no header appears without values under it.
void Write_Lines(const pcr_reader::Coefficient_Lines& lines, const Coefficient_Table* headers, int32_t j,
                 int32_t p) {
  // Stands in for a model without a table: a bare "!" as header and general edits, so the
  // coefficients are still written rather than lost.
  static const std::vector<Coefficient_Header> none = {{"!", "f11.6", "f11.2"}};
  if (!lines.empty()) Write_Lines(lines, headers ? headers->Lines : none, j, p);
}

// The axis array has four elements but only the first three go out. The text comes after them on
// the same line, 12 blanks further on, and has to be last.
void Write_Axis(const std::array<float, 4>& axis, const char* text) {
  Put("(3f8.4,12x,a)", {axis[0], axis[1], axis[2], text});
}

// Writes the shift parameters of the phase and then the lines that ModS selects: an axis for 1 or
// -1, a list of rules for -2 and below, coefficient lines otherwise. With Sol other than 1 the
// whole block is absent, whatever ModS holds.
void Write_Shift_Block(int32_t j, int32_t p) {
  const Phase_Control& ph = Phase(j);
  if (ph.Sol != 1) return;
  Line("!   Shift1    Shift2    Shift3    ModS");
  // ModS goes out between the three values and their codes, at the end of the first line. The
  // items must keep this order to meet the edits: three reals, one integer, then three reals after
  // the slash.
  Put("(3F10.5,i8/3F10.2)", {Phase_Value(j, 38, p), Phase_Value(j, 39, p), Phase_Value(j, 40, p), ph.ModS,
                             Phase_Code(j, 38, p), Phase_Code(j, 39, p), Phase_Code(j, 40, p)});
  const int32_t mods = ph.ModS;
  // Both signs share the axis layout, and the sign itself is already in the file as part of ModS
  // on the line above.
  if (std::abs(mods) == 1) {
    Write_Axis(ph.Shift_Axis, " Shift-cos(1) or Shift-sin(-1) axis");
  } else if (mods <= -2 && mods != -102) {
    // -102 is left out of this branch because it names a table of coefficients, not a count of 102
    // rules. For the other values from -2 down, -ModS is the number of rules.
    Line("! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
    // The reader refuses more rules than the state holds.
    for (int32_t i = 1; i <= std::min(-mods, Max_Shift_Conditions); ++i) {
      // Rules count from 1 but the array from 0, while the parameter of rule i is entry 63 + i.
      // ModS = -3 thus writes rules 0 to 2 of the array with entries 64, 65 and 66.
      const auto& r = ph.Shift_Conditions[static_cast<std::size_t>(i - 1)];
      // Unlike the coefficient lines, a rule keeps its value and code on the same line, after its
      // five integers.
      Put("(1(13x,5i7,f12.5,f10.3))",
          {r[0], r[1], r[2], r[3], r[4], Phase_Value(j, 63 + i, p), Phase_Code(j, 63 + i, p)});
    }
  } else {
    // Takes ModS = 0, -102 and the values from 2 up. When the model has no coefficient lines,
    // nothing is added after the shift line.
    Write_Lines(pcr_reader::Shift_Form_Lines(mods), Find(Shift_Headers, mods), j, p);
  }
}

// The size lines, read only with Str at most 1 or 4.
void Write_Size_Block(int32_t j, int32_t p) {
  // The size model selects the layout as ModS does for shifts: 1 or -1 an axis, -2 to -9 a list of
  // -s rules, anything else the harmonic lines of the model.
  const Phase_Control& ph = Phase(j);
  const int32_t s = ph.Size_Model;
  // Negative values of Str pass as well. For 2 and 3 the size terms are the quadratic form, which
  // Write_Strain_Blocks writes later.
  if (ph.Str > 1 && ph.Str != 4) return;
  if (std::abs(s) == 1) {
    Write_Axis(ph.Size_Axis, " Platelet-Needle vector (Size)");
  } else if (s >= -9 && s <= -2) {
    Line("! Selective Size-Broadening:");
    Line("! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
    // The parameter of rule i is entry 50 + i, so s = -2 writes entries 51 and 52 and the limit of
    // -9 ends at entry 59.
    for (int32_t i = 1; i <= -s; ++i) {
      const Size_Condition& c = ph.Size_Conditions[static_cast<std::size_t>(i - 1)];
      Put("(1(3i3,4x,5f7.2,f12.5,f10.3))", {c.Hkl[0], c.Hkl[1], c.Hkl[2], c.N[0], c.N[1], c.N[2], c.N[3],
                                            c.N[4], Phase_Value(j, 50 + i, p), Phase_Code(j, 50 + i, p)});
    }
  } else {
    // The header lookup drops the sign, but the coefficient lines are asked for with the signed
    // model. A size model without a table falls back to the general "Size1 ... Size6" header
    // instead of a bare "!".
    const Coefficient_Table* headers = Find(Size_Headers, std::abs(s));
    Write_Lines(pcr_reader::Size_Harmonic_Lines(s), headers ? headers : &Other_Size_Headers, j, p);
  }
}

// Writes entries 51 to 56 with their codes below. The flag adds only a second comment line naming
// the columns; the numbers are the same either way.
void Write_Quadratic_Size(int32_t j, int32_t p, bool column_names) {
  if (column_names) {
    Line("! Generalised size parameters (quadratic form): ");
    Line("!      h2           k2           l2          2hk          2hl          2kl");
  } else {
    Line("! Generalised size parameters (quadratic form):");
  }
  Put("(6g13.5/6f13.2)", Run_Of(j, p, 51, 6));
}

// The twelve strains are entries 21 to 32, split into two runs of six. Each run is followed by its
// own codes, which gives four lines in the order values, codes, values, codes, not twelve values
// and then twelve codes.
void Write_Twelve_Strains(int32_t j, int32_t p, const char* header) {
  Line(header);
  Put("(6g13.5/6f13.2)", Run_Of(j, p, 21, 6));
  Put("(6g13.5/6f13.2)", Run_Of(j, p, 27, 6));
}

// Str chooses the family of blocks and Strain_Model the form within it. The tests are not one
// chain: the quadratic size block and the Lorentzian line have conditions of their own and can
// join the other blocks. The order of the tests is the order in the file.
void Write_Strain_Blocks(int32_t j, int32_t p) {
  const Phase_Control& ph = Phase(j);
  const int32_t m = ph.Strain_Model, str = ph.Str, s = ph.Size_Model;
  // With Str = 0 model 7 adds an axis and the models above 8 add five parameters; model 8 adds
  // neither.
  if (m == 7 && str == 0) Write_Axis(ph.Strain_Axis, " Axial vector for microstrains");
  if (m > 8 && str == 0) {
    Line("! 5 additional strain parameters (IstrainModel>8)");
    // Entries 21 to 25 are also the first of the twelve general strains. The two uses exclude each
    // other here, since the twelve need Str of 1, -1, 3 or 4 and these five need Str = 0.
    Put("(5f14.5/5f14.2)", Run_Of(j, p, 21, 5));
  }
  // Size model 30 asks for the quadratic form whatever Str is, and Str = 2 asks for it whatever
  // the size model is.
  if (str == 2 || s == 30) Write_Quadratic_Size(j, p, true);
  if (std::abs(str) == 1 || str == 4) {
    // Model 0 means no Laue class form was chosen, so the general twelve are written for Str 1, -1
    // and 4 alike.
    if (m == 0) {
      Write_Twelve_Strains(j, p, "! 12 General strain parameters:");
    } else {
      // With Str = -1 the quadratic size terms come before the strain coefficients, so moving this
      // call below the next one would change the layout of the file.
      if (str == -1) Write_Quadratic_Size(j, p, false);
      // The lines and the headers must be picked with the same Str and model. Model 14 takes the K
      // harmonics with Str = 4, but S_400 and S_220 with Str = 1.
      Write_Lines(pcr_reader::Strain_Form_Lines(str, m),
                  Find(str == 4 ? Strain_Harmonic_Headers : Strain_Quartic_Headers, m), j, p);
    }
  } else if (str == 3) {
    // Str = 3 combines both general forms, size first, and pays no regard to the strain model.
    Write_Quadratic_Size(j, p, false);
    Write_Twelve_Strains(j, p, "! 12 Additional strain parameters:");
  }
  // The coefficient is read only with a strain model.
  if (m != 0 && Phase_Pat(j, p).Npr >= 7) {
    // Value and code are both entry 33 and share one line, with five decimals for the code too.
    Line("!  Lorentzian strain coeff.+ code ");
    Put("(2f14.5)", {Phase_Value(j, 33, p), Phase_Code(j, 33, p)});
  }
}

}  // namespace

// Each of the three calls decides for itself whether it writes anything, so a phase without these
// models adds no lines. Their order is the order of the blocks in the file and must be kept.
void Write_Microstructure_Blocks(int32_t j, int32_t p) {
  Write_Shift_Block(j, p);
  Write_Size_Block(j, p);
  Write_Strain_Blocks(j, p);
}

}  // namespace qd::pcr_writer::detail
