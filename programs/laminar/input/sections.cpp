// The section readers INSTRUMENTAL, STRUCTURAL and LAYER, and the number
// reader of fractions they share with TRANSITIONS.
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "laminar/input/input.hpp"
#include "laminar/input/lines.hpp"
#include "platform/records/read_number.hpp"
#include "platform/records/records.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/builder.hpp"

namespace laminar::input {
namespace {

using records::Target;

// The code line after line i (1-based): false when there is none in the
// section or it cannot be read.
bool Read_Codes(int32_t& i, const Section_Range& r, float* codes, int32_t n) {
  // When no line is left, i stays where it was and the caller's message names the keyword line;
  // once i has moved, a code line that fails is itself the one named. The caller's loop then goes
  // on after the codes and does not split them as a keyword line.
  if (i + 1 > r.last) return false;
  ++i;
  const std::string line = Left_Trim(Input_Lines[i - 1]);
  // The targets refer to the caller's array, so the codes land there directly. The range test
  // comes second because it looks at the numbers just read.
  std::vector<Target> targets;
  for (int32_t c = 0; c < n; ++c) targets.emplace_back(codes[c]);
  return Read_Exact_Numbers(line, targets) && Codes_In_Range(line, std::span<const float>(codes, codes + n));
}

// The keywords of the INSTRUMENTAL and STRUCTURAL sections that take a fixed
// count of numbers.
struct Number_Keyword {
  std::string_view key;
  std::size_t count;
};
// A count must agree with the targets its section reader fills: u, v, w, x, Dg and Dl for
// PSEUDO-VOIGT, u, v, w and Dg for GAUSSIAN, u, v, w and Dl for LORENTZIAN. With too small a count
// here, lines the reader would accept are refused.
constexpr Number_Keyword Number_Keywords[] = {{"WAVELENGTH", 3}, {"ABERRATIONS", 3}, {"PSEUDO-VOIGT", 6},
                                              {"GAUSSIAN", 4},   {"LORENTZIAN", 4},  {"CELL", 4}};

// The longest cell edge, A: the listing shows the cell in F12.6 fields, and
// no layered crystal comes near it.
constexpr double Max_Cell_Edge = 1.0e4;
// The shortest, A: far below any crystal's, and long enough for the
// reciprocal cell to be numbers.
constexpr double Min_Cell_Edge = 1.0e-2;
// The least square of the sine of gamma: 1 - cos^2 gamma below it (gamma
// within about 6E-5 degrees of 0 or 180) is rounding, and the cell's area
// with it.
constexpr double Least_Sin2_Gamma = 1.0e-12;

// The keywords of the INSTRUMENTAL and STRUCTURAL sections.
constexpr std::string_view Instrumental_Keywords[] = {"RADIATION",    "WAVELENGTH", "ABERRATIONS",
                                                      "PSEUDO-VOIGT", "GAUSSIAN",   "LORENTZIAN"};
constexpr std::string_view Structural_Keywords[] = {"CELL", "SYMM",     "NLAYERS",      "LWIDTH",
                                                    "SPGR", "AVERCELL", "CALCAVERCELL", "QST_CMD"};
// Those of the other sections, whose readers pass over other words.
constexpr std::string_view Layer_Keywords[] = {"LAYER", "LSYM", "ATOM"};
constexpr std::string_view Stacking_Keywords[] = {"EXPLICIT", "RECURSIVE"};
constexpr std::string_view Transitions_Keywords[] = {"LT", "FW", "TABLE"};
constexpr std::string_view Experimental_Keywords[] = {"FILE",     "EXCLUDED_REGIONS", "FFORMAT", "EXPSTREAK",
                                                      "BGRINTER", "BGRCHEB",          "BGRNUM",  "BGRPATT"};

// False, with the line and a caret, when a keyword line holds a number
// after the ones its keyword takes: a decimal comma ("1,5406") reads as two.
bool Numbers_As_Written(int32_t i, const Keyword_Line& kl) {
  for (const Number_Keyword& k : Number_Keywords) {
    if (k.key != kl.key) continue;
    // The numbers go to scratch, so this check changes nothing in the model; the reader reads the
    // same line again into its own fields. The vector must keep its size while the targets refer
    // to its elements.
    std::vector<double> v(k.count, 0.0);
    const std::vector<Target> targets(v.begin(), v.end());
    std::size_t extra = 0;
    // Only a line that reads well and has something left over is refused here. One that does not
    // read passes, and the section reader reports it in its own words.
    if (vdl::strings::Read_Values(kl.rest, targets, extra) == records::Ok && extra > 0)
      return Fail_Field(i, kl, extra, vdl::strings::Too_Many_Values(kl.key, k.count));
  }
  return true;
}

}  // namespace

// The spans point at arrays that live as long as the program, so a caller may keep them. A head
// that is not listed gives an empty span, not an error.
std::span<const std::string_view> Section_Keywords(std::string_view head) {
  if (head == "INSTRUMENTAL") return Instrumental_Keywords;
  if (head == "STRUCTURAL") return Structural_Keywords;
  if (head == "LAYER") return Layer_Keywords;
  if (head == "STACKING") return Stacking_Keywords;
  if (head == "TRANSITIONS") return Transitions_Keywords;
  if (head == "CALCULATION") return Calculation_Keyword_Names();
  if (head == "EXPERIMENTAL") return Experimental_Keywords;
  return {};
}

// A field with no slash is read as one number. Otherwise the first slash splits it: "1/3" gives 1
// and 3, and the value 0.3333333. The message is set only on failure, and without a line number,
// which the callers add.
bool Get_Real_Or_Fraction(const std::string& field, float& value, std::string& message) {
  const std::size_t p = field.find('/');
  if (p == std::string::npos) {
    if (Read_Numbers(field, {Target(value)})) return true;
    message = " Error reading a real number! ";
    return false;
  }
  float num = 0.0f, den = 0.0f;
  const std::string a = field.substr(0, p), b = field.substr(p + 1);
  if (!Read_Numbers(a, {Target(num)})) {
    message = " Error reading the numerator of a fraction! -> " + a;
    return false;
  }
  // A zero denominator counts as a failed read, so the division below never meets one.
  if (!Read_Numbers(b, {Target(den)}) || den == 0.0f) {
    message = " Error reading the denominator of a fraction! -> " + Trim(b);
    return false;
  }
  // The result is written only after both parts have been read, so a fraction that fails leaves
  // the caller's number as it was.
  value = num / den;
  return true;
}

// The keywords may come in any order; radiation, wavelength and broadening must all be read for
// the answer to be true, while ABERRATIONS is optional. Refinable numbers are kept twice: in the
// model's working fields, and as floats in gen_values, where the index is also that of the
// refinement code in gen_codes. Slots 1 to 3 hold the aberrations and 4 to 9 the broadening;
// Read_Structural_Section goes on with 10 to 15, and the STACKING reader uses 16.
bool Read_Instrumental_Section() {
  auto& d = model.diffraction;
  auto& g = model.gen_values;
  auto& gc = model.gen_codes;
  bool radiation = false, wavelength = false, broadening = false;
  const Section_Range r = Section(1);
  Keyword_Line kl;
  for (int32_t i = r.first; i <= r.last; ++i) {
    if (!Split_Keyword(Input_Lines[i - 1], kl)) continue;
    if (!Numbers_As_Written(i, kl)) return false;
    if (kl.key == "RADIATION") {
      if (kl.rest.find("X-RAY") != std::string::npos)
        d.radiation_type = kernel::X_RAY;
      else if (kl.rest.find("NEUTRON") != std::string::npos)
        d.radiation_type = kernel::NEUTRON;
      else if (kl.rest.find("ELECTRON") != std::string::npos)
        d.radiation_type = kernel::ELECTRON;
      else
        return Fail("ERROR reading radiation type" + At_Line(i));
      radiation = true;
    } else if (kl.key == "WAVELENGTH") {
      // Three numbers are tried first, then two, then one, into copies so that a failed try does
      // not touch the model. "1.5406 1.5444 0.5" sets all three; "1.5406 1.5444" is refused for
      // its missing ratio; "1.5406" sets lambda alone and leaves lambda2 and ratio as they were.
      double l1 = d.lambda, l2 = d.lambda2, ratio = d.ratio;
      if (Read_Numbers(kl.rest, {Target(l1), Target(l2), Target(ratio)})) {
        d.lambda = l1, d.lambda2 = l2, d.ratio = ratio;
      } else if (Value_Refused()) {
        // A refused value ends the tries at once. Without this test the line could still be read
        // as a shorter one, and its first number taken as the whole instruction.
        return Fail("ERROR reading wavelength instruction" + At_Line(i));
      } else if (double a = 0, b = 0; Read_Numbers(kl.rest, {Target(a), Target(b)})) {
        return Fail("ERROR reading ratio" + At_Line(i));
      } else if (double one = 0; Read_Numbers(kl.rest, {Target(one)})) {
        d.lambda = one;
      } else {
        return Fail("ERROR reading wavelength instruction" + At_Line(i));
      }
      // The test is written as a negation so that a NaN is refused too.
      if (!(d.lambda > 0.0)) return Fail("ERROR: the wavelength must be positive" + At_Line(i));
      wavelength = true;
    } else if (kl.key == "ABERRATIONS") {
      const bool good = Read_Numbers(kl.rest,
                                     {Target(model.zero_shift), Target(model.sycos), Target(model.sysin)});
      g[1] = model.zero_shift, g[2] = model.sycos, g[3] = model.sysin;
      if (!good) return Fail("ERROR reading instrumental aberrations" + At_Line(i));
      // Either a value or a code turns the aberrations on: three zeros with one code of 1 do so
      // through the second test, after the codes are read. Nothing in this reader turns them off
      // again.
      if (std::fabs(model.zero_shift) + std::fabs(model.sycos) + std::fabs(model.sysin) > 0.0001f)
        model.aberrations_on = true;
      if (!Read_Codes(i, r, &gc[1], 3))
        return Fail("ERROR reading the refinement codes of the instrumental aberrations" + At_Line(i));
      if (std::fabs(gc[1]) + std::fabs(gc[2]) + std::fabs(gc[3]) > 0.1f) model.aberrations_on = true;
    } else if (kl.key == "PSEUDO-VOIGT" || kl.key == "GAUSSIAN" || kl.key == "LORENTZIAN") {
      const bool pv = kl.key == "PSEUDO-VOIGT", gauss = kl.key == "GAUSSIAN";
      d.broadening_type = pv ? kernel::PSEUDO_VOIGT : gauss ? kernel::GAUSSIAN_UVW : kernel::LORENTZIAN_UVW;
      bool good = false;
      if (pv)
        good = Read_Numbers(kl.rest, {Target(d.broad_u), Target(d.broad_v), Target(d.broad_w),
                                      Target(d.broad_x), Target(d.broad_Dg), Target(d.broad_Dl)});
      else if (gauss)
        good = Read_Numbers(kl.rest,
                            {Target(d.broad_u), Target(d.broad_v), Target(d.broad_w), Target(d.broad_Dg)});
      else
        good = Read_Numbers(kl.rest,
                            {Target(d.broad_u), Target(d.broad_v), Target(d.broad_w), Target(d.broad_Dl)});
      // A GAUSSIAN line has no Dl and a LORENTZIAN line no Dg. The absent size is set to 100000,
      // so that the size test below meets a number it accepts and gen_values does not get one left
      // over from before.
      if (good && gauss) d.broad_Dl = 100000.0f;
      if (good && !pv && !gauss) d.broad_Dg = 100000.0f;
      g[4] = static_cast<float>(d.broad_u), g[5] = static_cast<float>(d.broad_v),
      g[6] = static_cast<float>(d.broad_w);
      g[7] = d.broad_x, g[8] = d.broad_Dg, g[9] = d.broad_Dl;
      if (!good)
        return Fail((pv ? "ERROR reading Pseudo-Voigt instruction"
                        : "ERROR reading Gaussian/Lorentzian instruction") +
                    At_Line(i));
      // A size too small for its reciprocal to be squared gives no width.
      const auto size = [](float D) { return D >= records::Smallest_Input_Length; };
      // The field is counted as the line is written. Under PSEUDO-VOIGT Dg is the fifth number and
      // Dl the sixth, so a good Dg puts the fault in field 6; if both are bad, Dg is named. The
      // other two keywords have their one size fourth. A NaN fails the comparison and is refused.
      if (!size(d.broad_Dg) || !size(d.broad_Dl))
        return Fail_Value(i, kl, pv ? (size(d.broad_Dg) ? 6 : 5) : 4,
                          "the crystallite sizes Dg and Dl must be positive, at least 5.4E-20");
      // This must come before the codes are read, while i is still the keyword's own line.
      d.broadening_source = Lmnr_File + ", line " + std::to_string(i);
      if (kl.rest.find("TRIM") != std::string::npos) d.trim_origin = true;
      bool codes = false;
      if (pv) {
        codes = Read_Codes(i, r, &gc[4], 6);
      } else if (gauss) {
        codes = Read_Codes(i, r, &gc[4], 5);
      } else {
        // The five Lorentzian codes belong to u, v, w, x and Dl, which are slots 4 to 7 and 9.
        // Slot 8 is that of Dg and must be passed over, hence the scratch array; the five Gaussian
        // codes fill slots 4 to 8 in a row. Both keywords take a code for x although their lines
        // give no x.
        float c[5] = {gc[4], gc[5], gc[6], gc[7], gc[9]};
        codes = Read_Codes(i, r, c, 5);
        gc[4] = c[0], gc[5] = c[1], gc[6] = c[2], gc[7] = c[3], gc[9] = c[4];
      }
      if (!codes)
        return Fail((pv ? "ERROR reading the refinement codes of the Pseudo-Voigt instruction"
                        : "ERROR reading the refinement codes of the Gaussian/Lorentzian instruction") +
                    At_Line(i));
      broadening = true;
    } else if (!Unknown_Keyword(i, kl.key, Instrumental_Keywords)) {
      return false;
    }
  }
  if (radiation && wavelength && broadening) return true;
  return Fail("ERROR: Radiation type, wavelength or UVW parameters missing!");
}

// CELL, SYMM, NLAYERS and LWIDTH are required, in any order, and the other keywords are optional.
// This reader must run before those of LAYER, STACKING and TRANSITIONS, which check their input
// against the n_layers set here.
bool Read_Structural_Section() {
  auto& L = model.layer;
  auto& d = model.diffraction;
  auto& g = model.gen_values;
  auto& gc = model.gen_codes;
  // A repeated read must not add to the commands of the one before. In the same way finite_width
  // goes back to false and stays so unless an LWIDTH line gives numbers.
  model.qst_commands.clear();
  L.finite_width = false;
  bool cell = false, symm = false, nlayers = false, width = false;
  const Section_Range r = Section(2);
  Keyword_Line kl;
  for (int32_t i = r.first; i <= r.last; ++i) {
    if (!Split_Keyword(Input_Lines[i - 1], kl)) continue;
    if (!Numbers_As_Written(i, kl)) return false;
    if (kl.key == "CELL") {
      const bool good = Read_Numbers(
          kl.rest, {Target(L.cell_a), Target(L.cell_b), Target(L.cell_c), Target(L.cell_gamma)});
      // The copies are taken before gamma is converted below, so g[13] holds it in degrees as
      // written, while L.cell_gamma ends up in radians.
      g[10] = static_cast<float>(L.cell_a), g[11] = static_cast<float>(L.cell_b);
      g[12] = static_cast<float>(L.cell_c), g[13] = static_cast<float>(L.cell_gamma);
      if (!good) return Fail("ERROR reading cell parameters" + At_Line(i));
      // The value at fault named by its field: a length out of its range,
      // or a gamma so near 0 or 180 degrees that the cell has no area a
      // real resolves (1 - cos^2 of it is lost to the rounding).
      const auto edge = [](double x) { return x >= Min_Cell_Edge && x <= Max_Cell_Edge; };
      // The sine finds angles that lie inside 0 to 180 and still give a flat cell: 90 degrees
      // gives a square of 1, but 0.00001 degrees gives about 3.0E-14 and is refused.
      const double sin_gamma = std::sin(L.cell_gamma * kernel::constants.deg2rad);
      // The entries stand in the order of the line's fields, so entry k is field k + 1: a bad
      // cell_c is k = 2 and is named as field 3. When several are bad, the first is reported.
      const std::array<bool, 4> good_value = {
          edge(L.cell_a), edge(L.cell_b), edge(L.cell_c),
          L.cell_gamma > 0.0 && L.cell_gamma < 180.0 && sin_gamma * sin_gamma >= Least_Sin2_Gamma};
      for (std::size_t k = 0; k < good_value.size(); ++k)
        if (!good_value[k])
          return Fail_Value(i, kl, k + 1,
                            "reading cell parameters: lengths must lie within 0.01..10000 A, gamma within "
                            "0..180 degrees and the cell have an area");
      // The conversion waits until here because the tests above are in degrees.
      L.cell_gamma *= kernel::constants.deg2rad;
      if (!Read_Codes(i, r, &gc[10], 4))
        return Fail("ERROR reading the refinement codes of the cell parameters" + At_Line(i));
      cell = true;
    } else if (kl.key == "SYMM") {
      if (kl.rest.empty()) return Fail("ERROR reading the SYMM instruction" + At_Line(i));
      const std::size_t p = kl.rest.find_first_of(" \t");
      const std::string name = kl.rest.substr(0, p);
      model.symm_text = name;
      // The tolerance is optional and written in hundredths: "SYMM -1 5" gives 0.05, and a line
      // with no readable number gives 0.01. After a failed read tol is set to 1 again, whatever
      // the read left in it.
      float tol = 1.0f;
      if (p == std::string::npos || !Read_Numbers(kl.rest.substr(p), {Target(tol)})) tol = 1.0f;
      d.tolerance = tol * 0.01f;
      static const std::array<std::pair<const char*, int32_t>, 12> names = {{{"-1", 1},
                                                                             {"2/M(1)", 2},
                                                                             {"2/M(2)", 3},
                                                                             {"MMM", 4},
                                                                             {"-3", 5},
                                                                             {"-3M", 6},
                                                                             {"4/M", 7},
                                                                             {"4/MMM", 8},
                                                                             {"6/M", 9},
                                                                             {"6/MMM", 10},
                                                                             {"AXIAL", 11},
                                                                             {"UNKNOWN", -1}}};
      for (const auto& [n, code] : names)
        if (name == n) d.point_group_no = code;
      d.point_group = name.substr(0, 12);
      symm = true;
    } else if (kl.key == "NLAYERS") {
      int32_t n = 0;
      if (!Read_Numbers(kl.rest, {Target(n)}))
        return Fail("ERROR reading number of layer types" + At_Line(i));
      if (n == 0) return Fail("ERROR reading number of layer types. It can not be zero." + At_Line(i));
      if (n < 0 || n > kernel::Max_Layers)
        return Fail("ERROR reading number of layer types: at most " + std::to_string(kernel::Max_Layers) +
                    " are allowed" + At_Line(i));
      // Later checks lean on this count: the number of LAYER lines, the layer types of an explicit
      // sequence, and the rows and columns of the transitions.
      L.n_layers = n;
      nlayers = true;
    } else if (kl.key == "LWIDTH") {
      // An INFINITE line takes no numbers and no code line, so the line after it is read as a
      // keyword line again.
      if (kl.rest.find("INFINITE") == std::string::npos) {
        const bool good = Read_Numbers(kl.rest, {Target(L.diameter_a), Target(L.diameter_b)});
        g[14] = static_cast<float>(L.diameter_a), g[15] = static_cast<float>(L.diameter_b);
        L.finite_width = true;
        // Zero is tested before the result of the read, so a width of zero gets the message that
        // names it even when the other number failed.
        if (L.diameter_a == 0.0 || L.diameter_b == 0.0)
          return Fail("ERROR reading layer width parameters: width along a or b cannot be zero" + At_Line(i));
        if (!good) return Fail("ERROR reading layer width parameters" + At_Line(i));
        if (L.diameter_a < 0.0 || L.diameter_b < 0.0)
          return Fail("ERROR reading layer width parameters: widths must be positive" + At_Line(i));
        if (!Read_Codes(i, r, &gc[14], 2))
          return Fail("ERROR reading the refinement codes of layer width parameters" + At_Line(i));
      }
      width = true;
    } else if (kl.key == "SPGR") {
      // The symbol from the whole line, its blanks as one, then held in its
      // 20 characters.
      std::string symbol = kl.raw.size() > 4 ? kl.raw.substr(4) : std::string();
      // A comment is cut off before the symbol is fitted to its 20 characters; otherwise the
      // comment's text would take up part of them.
      const std::size_t bang = symbol.find('!');
      if (bang != std::string::npos) symbol = symbol.substr(0, bang);
      symbol = vdl::Fit(vdl::strings::Single_Spaced(symbol), 20);
      // The group serves only to test the symbol, through Err_Symmetry. It is dropped at the end
      // of the branch, and the model keeps the symbol as text.
      vdl::symmetry::Space_Group group;
      vdl::symmetry::Set_SpaceGroup(symbol, group);
      if (vdl::symmetry::Err_Symmetry) return Fail("Error in space group symbol: " + symbol + At_Line(i));
      model.aver_spg_symbol = symbol;
      model.aver_spg_given = true;
    } else if (kl.key == "AVERCELL") {
      auto& c = model.aver_cell;
      if (!Read_Numbers(kl.rest,
                        {Target(c[0]), Target(c[1]), Target(c[2]), Target(c[3]), Target(c[4]), Target(c[5])}))
        return Fail("ERROR reading average cell parameters" + At_Line(i));
      model.aver_cell_given = true;
    } else if (kl.key == "CALCAVERCELL") {
      records::Write_Formatted(6, "(A)",
                               {" => An average cell will be calculated at the end of the refinement."});
      int32_t n = 0;
      if (!Read_Numbers(kl.rest, {Target(n)}))
        return Fail("ERROR reading the number of transition vectors for calculating the average cell" +
                    At_Line(i));
      // The bound must hold before targets are made over stack_layers. Entry n is written as well,
      // further down, so the array needs room for Max_Stack_List + 1 entries.
      if (n < 1 || n > Max_Stack_List)
        return Fail("ERROR: the stacking list of the average cell holds 1 to " +
                    std::to_string(Max_Stack_List) + " layers" + At_Line(i));
      model.stack_count = n;
      int32_t j = i + 1;
      while (j <= r.last && Left_Trim(Input_Lines[j - 1]).rfind('!', 0) == 0) ++j;
      std::vector<Target> targets;
      for (int32_t m = 0; m < n; ++m) targets.emplace_back(model.stack_layers[m]);
      if (j > r.last || !Read_Numbers(Input_Lines[j - 1], targets))
        return Fail("ERROR reading the transition vectors for calculating the average cell" + At_Line(j));
      // The first layer is repeated at the end, so that n layers give n successive pairs: 1 2 3
      // becomes 1 2 3 1, with the pairs 1-2, 2-3 and 3-1.
      model.stack_layers[n] = model.stack_layers[0];
      model.calc_aver_cell = true;
      // The line of the list is used up; without this step the loop would split it as a keyword
      // line.
      i = j;
    } else if (kl.key == "QST_CMD") {
      if (static_cast<int32_t>(model.qst_commands.size()) >= Max_Viewer_Commands)
        return Fail("ERROR: at most " + std::to_string(Max_Viewer_Commands) + " QST_CMD lines are allowed" +
                    At_Line(i));
      if (kl.rest.find("SEQ") != std::string::npos) model.qst_seq = true;
      model.qst_commands.push_back(kl.raw.size() > 7 ? Left_Trim(kl.raw.substr(7)) : std::string());
    } else if (!Unknown_Keyword(i, kl.key, Structural_Keywords)) {
      return false;
    }
  }
  if (cell && symm && nlayers && width) return true;
  return Fail("ERROR: cell parameters, Laue symmetry, number of layer types, or layers width missing!");
}

// i counts the LAYER lines and u those that define a layer of their own. LSYM and ATOM lines name
// no layer: they go to layer u, the latest one defined, so the order of the lines carries meaning.
bool Read_Layer_Section() {
  auto& L = model.layer;
  int32_t i = 0, u = 0;
  bool symmetry = false, atoms = false;
  const Section_Range r = Section(3, true);
  Keyword_Line kl;
  for (int32_t n = r.first; n <= r.last; ++n) {
    if (!Split_Keyword(Input_Lines[n - 1], kl)) continue;
    if (!Takes(Layer_Keywords, kl.key)) continue;
    if (kl.key == "LAYER") {
      if (i >= L.n_layers) return Fail("ERROR with the number of layer types." + At_Line(n));
      ++i;
      if (kl.rest.find('=') == std::string::npos) {
        ++u;
        L.layer_equiv[i - 1] = u;
        model.layer_fundamental[i - 1] = true;
      } else {
        // "LAYER 3 = 1" reads as k = 3, the sign and j = 1. k is only compared with j and printed;
        // the layer's place in the arrays comes from the counter i.
        int32_t k = 0, j = 0;
        std::string eq;
        if (!Read_Numbers(kl.rest, {Target(k), Target(eq, 1), Target(j)}) || eq != "=")
          return Fail("ERROR reading layer equivalencies" + At_Line(n));
        model.layer_fundamental[i - 1] = false;
        model.layer_equivalent[i - 1] = j;
        // j < i makes sure that the entry of layer j has been filled. Copying that entry resolves
        // chains at once: with 2 = 1 and 3 = 2, layer 3 gets unique layer 1, while
        // layer_equivalent keeps the 2 as written.
        if (0 < j && j < k && j < i) {
          L.layer_equiv[i - 1] = L.layer_equiv[j - 1];
        } else {
          records::Write_List(6, {"Layer", k, " cannot be equal to layer", j, "."});
          return false;
        }
      }
      L.n_unique_layers = u;
      model.n_layers_read = i;
    } else if (kl.key == "LSYM") {
      if (u < 1) return Fail("ERROR: LSYM before the first LAYER" + At_Line(n));
      if (kl.rest.rfind("CENTROSYMMETRIC", 0) == 0)
        L.layer_symmetry[u - 1] = kernel::CENTROSYMMETRIC;
      else if (kl.rest.rfind("NONE", 0) == 0)
        L.layer_symmetry[u - 1] = kernel::NONE;
      else
        return Fail("ERROR: error reading layer symmetry" + At_Line(n));
      symmetry = true;
    } else if (kl.key == "ATOM") {
      if (u < 1) return Fail("ERROR: ATOM before the first LAYER" + At_Line(n));
      // The new atom is counted only at the end of the branch, once its values and codes have been
      // read, so one that fails midway does not enter layer_n_atoms.
      const int32_t a = L.layer_n_atoms[u - 1] + 1;
      if (a > kernel::Max_Atoms)
        return Fail("ERROR: at most " + std::to_string(kernel::Max_Atoms) + " atoms are allowed in a layer" +
                    At_Line(n));
      std::array<std::string, 30> words;
      int32_t count = 0;
      vdl::strings::Split_Words(kl.rest_raw, words, count, 20);
      // An eighth word is accepted only when it opens a comment. The count is tested first because
      // words[7] is filled only when there are more than seven.
      if (count > 7 && words[7][0] != '!' && words[7][0] != '#')
        return Fail(
            "ERROR: the ATOM line takes a name, a number, x, y, z, Biso and the occupancy, and holds more: '" +
            words[7] + "'" + At_Line(n));
      if (count < 7) {
        records::Write_Formatted(6, "(A,I3)",
                                 {" => ERROR reading atomic parameters. Parameter missing in atom " +
                                      (count >= 2 ? words[1] : std::string()) + " from layer ",
                                  u});
        return false;
      }
      L.atom_name[u - 1][a - 1] = words[0].substr(0, 4);
      int32_t number = 0;
      if (!Read_Numbers(words[1], {Target(number)}))
        return Fail("ERROR reading the atom number" + At_Line(n));
      L.atom_number[u - 1][a - 1] = number;
      // The order is x, y, z, Biso and occupancy, and atom_codes follows it, so code c belongs to
      // value c. The same numbers go to the arrays of L, and the two sets must agree.
      auto& values = model.atom_values[u - 1][a - 1];
      std::string message;
      for (int32_t c = 0; c < 3; ++c) {
        if (!Get_Real_Or_Fraction(words[2 + c], values[c], message)) return Fail(Trim(message) + At_Line(n));
        if (!(std::abs(values[c]) <= Max_Coordinate))
          return Fail("ERROR: the atom coordinates lie within " +
                      std::to_string(static_cast<int>(Max_Coordinate)) +
                      " cells of the layer's origin, not " + words[2 + c] + At_Line(n));
        L.atom_pos[u - 1][a - 1][c] = values[c];
      }
      // Biso must be a plain number, whereas the coordinates and the occupancy may be fractions
      // such as 1/3.
      if (!Read_Numbers(words[5], {Target(values[3])}))
        return Fail("ERROR reading atomic parameters" + At_Line(n));
      L.Biso[u - 1][a - 1] = values[3];
      if (!Get_Real_Or_Fraction(words[6], values[4], message)) return Fail(Trim(message) + At_Line(n));
      L.Occ[u - 1][a - 1] = values[4];
      if (values[4] < 0.0f || values[4] > 1.0f)
        return Fail("ERROR reading atomic parameters. Occupation must be between 0 and 1" + At_Line(n));
      if (!Read_Codes(n, r, model.atom_codes[u - 1][a - 1].data(), 5))
        return Fail("ERROR reading atomic parameters refinement codes" + At_Line(n));
      L.layer_n_atoms[u - 1] = a;
      atoms = true;
    }
  }
  // Too many LAYER lines are refused inside the loop; this test finds too few.
  if (L.n_layers != model.n_layers_read || L.n_layers != i)
    return Fail("ERROR with the number of layer types.");
  // The flags stand for the section as a whole: a single LSYM line and a single ATOM line set
  // them, whichever layer they belong to.
  if (symmetry && atoms) return true;
  return Fail("ERROR: layer symmetry or layer atomic parameters missing!");
}

}  // namespace laminar::input
