#include "vdl/symmetry/builder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vdl/common/text.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/space_group_tables/settings_table.hpp"
#include "vdl/space_group_tables/wyckoff_table.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/builder_modes.hpp"
#include "vdl/symmetry/group_check.hpp"
#include "vdl/symmetry/hall_of_group.hpp"
#include "vdl/symmetry/hall_symbols.hpp"
#include "vdl/symmetry/internal.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"

namespace vdl::symmetry {

namespace sgt = vdl::space_group_tables;
using detail::Work;

namespace {

// Rows always built from their Hall symbol when found by H-M symbol.
constexpr std::array<int32_t, 7> Hall_Rows = {211, 213, 215, 375, 429, 457, 463};

std::string Left_Adjusted(std::string_view s) {
  const std::size_t lead = s.find_first_not_of(' ');
  return lead == std::string_view::npos ? std::string() : std::string(s.substr(lead));
}

// Lookups of the settings table by H-M symbol, Hall symbol and number. The
// table is written from constants at the start of every build, so the
// index is made once from the constants: for every key the first row that
// carries it, as a scan from row 1 finds.
struct Text_Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Row_Map = std::unordered_map<std::string, int32_t, Text_Hash, std::equal_to<>>;

struct Row_Index {
  Row_Map hm;       // the first 12 characters, trailing blanks dropped
  Row_Map compact;  // the same without their blanks ("FD-3M:1"): no two settings' are one text
  Row_Map hall;     // the first 16 characters in upper case, trailing blanks dropped
  std::array<int32_t, 231> number{};
};

// Stored control files name row 375 ("B B M B", -B 2b 2b) by its printed
// symbol "B A M B".
constexpr int32_t Row_BAMB = 375;

const Row_Index& Index() {
  static const Row_Index index = [] {
    Row_Index x;
    x.number.fill(-1);
    for (int32_t k = 0; k < sgt::Settings_Rows; ++k) {
      const sgt::Setting_Data& d = sgt::Settings_Data[k];
      x.hm.emplace(std::string(vdl::Used(vdl::Fit(d.hm, sgt::HM_Symbol_Length))), k + 1);
      x.hall.emplace(
          std::string(vdl::Used(vdl::Fit(vdl::strings::Upper_Copy(d.hall), sgt::Hall_Symbol_Length))), k + 1);
      if (d.number >= 1 && d.number <= 230 && x.number[static_cast<std::size_t>(d.number)] < 0)
        x.number[static_cast<std::size_t>(d.number)] = k + 1;
    }
    x.hm.emplace("B A M B", Row_BAMB);
    for (const auto& [symbol, row] : x.hm) {
      std::string letters = symbol;
      std::erase(letters, ' ');
      const auto [at, added] = x.compact.emplace(letters, row);
      if (!added) at->second = std::min(at->second, row);
    }
    return x;
  }();
  return index;
}

int32_t Find_Row(const Row_Map& map, const std::string& symbol20, std::size_t length) {
  const std::string_view key = vdl::Used(
      std::string_view(symbol20).substr(0, std::min(length, symbol20.size())));
  const auto it = map.find(key);
  return it == map.end() ? -1 : it->second;
}

// The row of an H-M symbol in upper case, its blanks as one, as the
// table writes it or written without blanks ("FD-3M", "P4/NMM:1": the row
// of the table's symbol of the same letters), with or without the setting
// after a colon (blanks around it or none): ":1" origin choice 1 (the
// table's ":1" row), ":2" origin choice 2 (the table's symbol without a
// suffix, of a group with two origin choices), ":H" hexagonal axes (the
// symbol without a suffix, of a rhombohedral group), ":R" rhombohedral
// axes (the table's ":R" row). Without a setting the row is the table's
// symbol: origin choice 2 and hexagonal axes. The lattice letter H names
// a rhombohedral group on hexagonal axes. -1 for none, and for another
// setting.
int32_t Row_Of_HM_Symbol(std::string_view symbol) {
  const std::size_t colon = symbol.find(':');
  const std::string head = vdl::Trimmed(symbol.substr(0, colon), vdl::Trim::Both);
  const std::string setting = colon == std::string_view::npos
                                  ? std::string()
                                  : vdl::Trimmed(symbol.substr(colon + 1), vdl::Trim::Both);
  const Row_Map& map = head.find(' ') == std::string::npos ? Index().compact : Index().hm;
  const auto row_of = [&map](const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? -1 : it->second;
  };
  // The setting code of a row: "2" (or "2cab", ...) for origin choice 2,
  // "H" for hexagonal axes.
  const auto code_of = [](int32_t row) {
    return std::string_view(sgt::Settings_Data[static_cast<std::size_t>(row - 1)].code);
  };
  // A rhombohedral group on hexagonal axes may be written with the lattice
  // letter H ("H 3", "H-3m", as structure databases write it).
  if (head.starts_with('H') && (setting.empty() || setting == "H")) {
    const int32_t row = row_of("R" + head.substr(1));
    return row > 0 && code_of(row) == "H" ? row : -1;
  }
  if (colon == std::string_view::npos) return row_of(head);
  if (setting == "1" || setting == "R") return row_of(head + ":" + setting);
  const int32_t plain = row_of(head);
  if (plain < 1) return -1;
  if (setting == "2") return code_of(plain).starts_with('2') ? plain : -1;
  if (setting == "H") return code_of(plain) == "H" ? plain : -1;
  return -1;
}

// The row of the working symbol by H-M symbol (Row_Of_HM_Symbol). A symbol
// found through an alias or in another spelling is replaced, as working
// symbol and as argument, by the row's own, so that every mode builds the
// row's group.
int32_t Find_Row_Of_Work_Symbol() {
  const int32_t row = Row_Of_HM_Symbol(vdl::Used(Work.Symbol));
  if (row < 1) return row;
  const std::string& hm = sgt::Settings_Table[static_cast<std::size_t>(row - 1)].HM_Symbol;
  if (vdl::Padded(Work.Symbol, sgt::HM_Symbol_Length) != vdl::Padded(hm, sgt::HM_Symbol_Length)) {
    Work.Symbol = vdl::Fit(hm, HM_Symbol_Length);
    Work.Argument = hm;
  }
  return row;
}

int32_t Find_Row_By_Hall(const std::string& symbol20) {
  return Find_Row(Index().hall, symbol20, sgt::Hall_Symbol_Length);
}

// The first row of the Wyckoff table whose symbol equals the first 12
// characters of symbol (blank-padded), -1 when none does; like the
// settings index, made once from the constants the table is written from.
int32_t Find_Wyckoff_Row(const std::string& symbol) {
  static const Row_Map index = [] {
    Row_Map x;
    for (int32_t k = 0; k < sgt::Wyckoff_Rows; ++k)
      x.emplace(std::string(vdl::Used(vdl::Fit(sgt::Wyckoff_Rows_Data[k].symbol, 12))), k + 1);
    return x;
  }();
  return Find_Row(index, symbol, 12);
}

int32_t Find_Row_By_Number(int32_t number) {
  return number >= 1 && number <= 230 ? Index().number[static_cast<std::size_t>(number)] : -1;
}

void Set_Lattice_Fields(Space_Group& g, int32_t lattice_number, const std::string& lattice_symbol) {
  g.Lattice_Letter = vdl::Fit(Current_Lattice_Letter, 1);
  g.Lattice_Symbol = vdl::Fit(lattice_symbol, 2);
  g.Num_Centring_Vectors = std::clamp(Current_Num_Centring, 0, Max_Centring_Vectors);
  g.Centring_Vectors.assign(Current_Centring_Vectors.begin(),
                            Current_Centring_Vectors.begin() + g.Num_Centring_Vectors);
  if (lattice_number >= 1 && lattice_number <= 8)
    g.Centring_Text = std::string(Centring_Texts[static_cast<std::size_t>(lattice_number - 1)]);
}

void Set_Centro_Fields(Space_Group& g, int32_t code, const Vec3R& centre) {
  g.Centrosymmetry_Code = code;
  if (code >= 0 && code <= 2)
    g.Centrosymmetry_Text = std::string(Centrosymmetry_Texts[static_cast<std::size_t>(code)]);
  g.Inversion_Centre = centre;
}

// Each component reduced to [0, 1) as Reduce_Mod1 does (10 added before the
// fractional part is taken), without its work vector.
Vec3R Reduced(const Vec3R& v) {
  Vec3R r{};
  for (int i = 0; i < 3; ++i) {
    const float s = v[i] + 10.0f;
    r[i] = s - std::trunc(s);
  }
  return r;
}

// An operator, or an image of a special position, as one integer: the nine
// entries of its rotation part (-8 to 7, four bits each) and its
// translation in 1/24 of the cell edges (0 to 24, five bits each: a
// translation that reduces to just below 1 writes as 1, not 0). False when
// it has no such form.
bool Image_Key(const Rot3& r, const Vec3R& t, uint64_t& key) {
  uint64_t k = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int32_t e = r[i][j];
      if (e < -8 || e > 7) return false;
      k = (k << 4) | static_cast<uint64_t>(e + 8);
    }
  for (int i = 0; i < 3; ++i) {
    const double v = static_cast<double>(t[i]) * 24.0;
    const double n = std::nearbyint(v);
    if (!(std::fabs(v - n) <= 5.0e-5) || n < 0.0 || n > 24.0) return false;
    k = (k << 5) | static_cast<uint64_t>(n);
  }
  key = k;
  return true;
}

// Texts of images whose translations lie on the 1/24 grid are equal exactly
// when their integer forms are, as long as the tolerance of the fraction
// writer neither misses a grid value's rounding residue nor reaches from
// one fraction of denominator up to 24 to the next.
bool Grid_Texts_Distinct() {
  const float tol = vdl::numerics::Numerics_Tolerance;
  return tol >= 5.0e-6f && tol <= 5.0e-4f;
}

// Texts of operators and of images of special positions on the 1/24 grid,
// kept between builds: the tables' groups use a few thousand of each. Only
// used while the grid texts are distinct (the writers then give one text
// per integer form); the caches stop growing at a bound.
constexpr std::size_t Text_Cache_Bound = 1 << 16;
std::unordered_map<uint64_t, std::string> Operator_Texts_Seen, Image_Texts_Seen;

template <typename Write>
const std::string& Cached(std::unordered_map<uint64_t, std::string>& cache, uint64_t key,
                          std::string& scratch, Write&& write) {
  const auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() >= Text_Cache_Bound) return scratch = write();
  return cache.emplace(key, write()).first->second;
}

// Get_Op_Text of op cut to the operator length, through the cache when it
// can be used; scratch holds the text otherwise.
const std::string& Operator_Text(const Sym_Op& op, std::string& scratch) {
  auto write = [&] { return Get_Op_Text(op.Rotation, op.Translation, Operator_Text_Length); };
  uint64_t key = 0;
  if (!Grid_Texts_Distinct() || !Image_Key(op.Rotation, op.Translation, key)) return scratch = write();
  return Cached(Operator_Texts_Seen, key, scratch, write);
}

Mat3R Real_Matrix(const Rot3& r) {
  Mat3R m{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) m[i][k] = static_cast<float>(r[i][k]);
  return m;
}

// Get_Real_Op_Text of an image whose integer form is key (found by
// Image_Key while the grid texts are distinct), uncut.
const std::string& Image_Text(const Rot3& r, const Vec3R& t, uint64_t key, std::string& scratch) {
  return Cached(Image_Texts_Seen, key, scratch, [&] { return Get_Real_Op_Text(Real_Matrix(r), t); });
}

// Whether the interpreter read exactly the symbol of settings row row (its
// H-M symbol, or its Hall symbol in either case), which builds a group:
// every row does, as the tests check, once the tolerance takes the
// rounding of real translations (1/3 + 2/3) as whole.
bool Row_Symbol_Read(int32_t row) {
  if (row < 1 || row > static_cast<int32_t>(sgt::Settings_Table.size())) return false;
  if (!(vdl::numerics::Numerics_Tolerance >= 1.0e-5f)) return false;
  const auto& r = sgt::Settings_Table[static_cast<std::size_t>(row - 1)];
  const std::string_view read = vdl::Used(Work.Symbol);
  if (Work.Mode == "HMS" && read == vdl::Used(r.HM_Symbol)) return true;
  if (Work.Mode != "HAL" && Work.Mode != "HMS") return false;
  return read == vdl::Used(r.Hall_Symbol) || read == vdl::Used(vdl::strings::Upper_Copy(r.Hall_Symbol));
}

void Build_Fixed(std::string_view symbol, Space_Group& g, std::optional<std::span<const std::string>> texts,
                 std::optional<int32_t> count) {
  if (!texts || !count || *count < 0 || static_cast<std::size_t>(*count) > texts->size()) {
    Set_Err_Symmetry(" Generators should be provided if FIX option is Used");
    return;
  }
  const int32_t n = *count;
  if (n > Max_Work_Operators) {
    Set_Err_Symmetry(" Problems in SpaceGroup");
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    Sym_Op& op = Work.Operators[static_cast<std::size_t>(i)];
    Read_Op_String((*texts)[static_cast<std::size_t>(i)], 1, op.Rotation, &op.Translation, true);
    if (Err_Symmetry) return;
  }
  const std::string given = vdl::Used(symbol).empty() ? std::string("Z") : std::string(1, symbol[0]);
  int32_t system = 0, code = 1, lattice_number = 0;
  std::string lattice_symbol, letter;
  Vec3R centre{};
  Find_Lattice_And_Centre(system, code, lattice_number,
                          std::span<const Sym_Op>(Work.Operators.data(), static_cast<std::size_t>(n)),
                          lattice_symbol, centre, letter, given);
  Work.Lattice_Symbol = lattice_symbol;
  Work.Inversion_Centre = centre;
  g.Setting_Choice = vdl::Fit(Setting_Fixed, Class_Name_Length);
  g.Setting_Type = std::string(Setting_Non_Conventional);
  g.HM_Symbol = "unknown";
  g.Hall_Symbol = "unknown";
  g.Crystal_System.clear();
  Set_Lattice_Fields(g, lattice_number, lattice_symbol);
  Set_Centro_Fields(g, code, centre);
  g.Num_Generators = std::max(n - 1, 0);
  g.Num_Reduced_Ops = n;
  Complete_SpaceGroup(g, -1, n);
}

// The base symbol and the change of basis of a Hall symbol written with
// one in parentheses, as a setting outside the table is written by other
// programs: "-P 2ybc (x-z,y,z)" gives "-P 2ybc" and "x-z,y,z". False for
// any other symbol (Hall's own origin shift "(0 0 -1)" has no comma).
bool Split_Change_Of_Basis(std::string_view symbol, std::string& base, std::string& change) {
  const std::string s = vdl::Trimmed(std::string(symbol), vdl::Trim::Both);
  const std::size_t open = s.find('(');
  if (open == std::string::npos || s.back() != ')' || s.find(',', open) == std::string::npos) return false;
  base = vdl::Trimmed(s.substr(0, open), vdl::Trim::Both);
  change = s.substr(open + 1, s.size() - open - 2);
  return !base.empty() && change.find_first_of("()") == std::string::npos;
}

int64_t Determinant(const Rot3& m) {
  const auto e = [&](int i, int j) { return static_cast<int64_t>(m[i][j]); };
  return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
         e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
         e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

// The group of the base Hall symbol in the basis x' = P x + p of the
// change: every operator S becomes C S C^-1 (R' = P R P^-1, t' = P t + p -
// R' p), and the list builds the group as generators.
void Build_Changed_Basis(const std::string& base, const std::string& change, Space_Group& g) {
  Space_Group reference;
  Set_SpaceGroup(base, reference, std::nullopt, std::nullopt, "HAL");
  if (Err_Symmetry) return;
  Rot3 p{};
  Vec3R shift{};
  Read_Op_String(change, 1, p, &shift, false);
  const int64_t det = Determinant(p);
  if (Err_Symmetry || det == 0) {
    g = Space_Group{};
    Set_Err_Symmetry(" The change of basis (" + change + ") of the Hall symbol is wrong");
    return;
  }
  // The adjugate: P^-1 = adj / det.
  std::array<std::array<int64_t, 3>, 3> adj{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      adj[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          static_cast<int64_t>(p[r0][c0]) * p[r1][c1] - static_cast<int64_t>(p[r0][c1]) * p[r1][c0];
    }
  std::vector<std::string> texts;
  for (const Sym_Op& op : reference.Operators) {
    Rot3 r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        int64_t v = 0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l)
            v += static_cast<int64_t>(p[i][k]) * op.Rotation[k][l] *
                 adj[static_cast<std::size_t>(l)][static_cast<std::size_t>(j)];
        if (v % det != 0) {
          g = Space_Group{};
          Set_Err_Symmetry(" The change of basis (" + change +
                           ") of the Hall symbol gives no integral rotation");
          return;
        }
        r[i][j] = static_cast<int32_t>(v / det);
      }
    Vec3R t{};
    for (int i = 0; i < 3; ++i) {
      double v = shift[i];
      for (int k = 0; k < 3; ++k)
        v += p[i][k] * static_cast<double>(op.Translation[k]) - r[i][k] * static_cast<double>(shift[k]);
      t[i] = static_cast<float>(v - std::floor(v));
    }
    texts.push_back(Get_Op_Text(r, t));
  }
  Set_SpaceGroup("", g, texts, static_cast<int32_t>(texts.size()), "GEN");
}

}  // namespace

void Set_SpaceGroup(std::string_view symbol, Space_Group& g,
                    std::optional<std::span<const std::string>> generator_texts,
                    std::optional<int32_t> generator_count, std::optional<std::string_view> option,
                    bool prefer_hall) {
  // The initial record, copied over the caller's (a fresh one would build
  // the 1274 texts of the special positions anew at every call).
  static const Space_Group initial{};
  g = initial;
  Init_Err_Symmetry();
  if (std::string base, change; option &&
                                vdl::strings::Upper_Copy(vdl::Fit(Left_Adjusted(*option), 3)) == "HAL" &&
                                Split_Change_Of_Basis(symbol, base, change)) {
    Build_Changed_Basis(base, change, g);
    return;
  }
  for (auto& axis : g.Asym_Unit) axis[1] = 1.0f;
  sgt::Set_Settings_Table();
  sgt::Set_Wyckoff_Table();
  Work.Symbol = vdl::Fit(vdl::strings::Upper_Copy(vdl::strings::Single_Spaced(symbol)), HM_Symbol_Length);
  Work.Argument = std::string(vdl::Used(symbol));
  Work.Mode.clear();
  int32_t row = -1;

  if (option) {
    Work.Mode = vdl::Fit(vdl::strings::Upper_Copy(Left_Adjusted(*option)), 3);
    if (Work.Mode == "HMS") {
      row = Find_Row_Of_Work_Symbol();
    } else if (Work.Mode == "ITC") {
      std::array<float, 10> reals{};
      std::array<int32_t, 10> ints{};
      int32_t count = 0;
      vdl::strings::GETNUM(Work.Symbol, reals, ints, count);
      if (count == 1 && !vdl::strings::Whole_Number(reals[0], ints[0])) {
        Set_Err_Symmetry(" The number of a space group is a whole number from 1 to 230: " +
                         vdl::Trimmed(Work.Symbol, vdl::Trim::Both));
        return;
      }
      row = count == 1 ? Find_Row_By_Number(ints[0]) : Find_Row_Of_Work_Symbol();
    } else if (Work.Mode == "HAL") {
      row = Find_Row_By_Hall(Work.Symbol);
    }
  } else {
    std::array<float, 10> reals{};
    std::array<int32_t, 10> ints{};
    int32_t count = 0;
    vdl::strings::GETNUM(Work.Symbol, reals, ints, count);
    if (count == 1) {
      // "14.5" is no group number: refused, never taken for 14.
      if (!vdl::strings::Whole_Number(reals[0], ints[0])) {
        Set_Err_Symmetry(" The number of a space group is a whole number from 1 to 230: " +
                         vdl::Trimmed(Work.Symbol, vdl::Trim::Both));
        return;
      }
      if (ints[0] < 1 || ints[0] > 230) {
        Set_Err_Symmetry(" Number of Space Group out of limits");
        return;
      }
      row = Find_Row_By_Number(ints[0]);
      if (row > 0) Work.Symbol = sgt::Settings_Table[static_cast<std::size_t>(row - 1)].Hall_Symbol;
      Work.Mode = "HAL";
    } else {
      row = Find_Row_Of_Work_Symbol();
      if (row > 0) {
        Work.Mode = "HMS";
        const bool always_hall = std::find(Hall_Rows.begin(), Hall_Rows.end(), row) != Hall_Rows.end();
        if (prefer_hall || always_hall) {
          Work.Mode = "HAL";
          Work.Symbol = sgt::Settings_Table[static_cast<std::size_t>(row - 1)].Hall_Symbol;
        }
      } else {
        row = Find_Row_By_Hall(Work.Symbol);
        if (row > 0) {
          Work.Mode = "HAL";
        } else if (generator_texts) {
          Work.Mode = "GEN";
        } else if (Has_Hall_Form(symbol)) {
          Work.Mode = "HAL";
        } else {
          // A text the table does not hold that no Hall symbol could be
          // ("P -1 21/n 1"): a Hermann-Mauguin symbol or nothing, never
          // read as a Hall symbol of some other group. Its parts must
          // stand apart (a compact "P63/mmc" reads as another group), and
          // a setting after ":" is the table's alone.
          const bool spaced = Work.Symbol.size() > 1 && Work.Symbol[1] == ' ';
          const std::string text(vdl::Used(symbol));
          if (!spaced || Work.Symbol.find(':') != std::string::npos) {
            Set_Err_Symmetry(" '" + text + "' is no Hermann-Mauguin symbol of the table" +
                             (spaced ? "" : ", whose parts stand apart,") + " nor a Hall symbol");
            return;
          }
          Work.Mode = "HMS";
          Build_Symbol_Mode(g, -1, generator_texts, generator_count);
          if (Err_Symmetry) {
            const std::string why(vdl::Used(Err_Symmetry_Mess));
            Set_Err_Symmetry(" '" + text + "' is no Hermann-Mauguin symbol" +
                             (why.empty() ? std::string() : " (" + why.substr(1) + ")") +
                             " nor a Hall symbol");
          }
          return;
        }
      }
    }
  }

  if (Work.Mode == "FIX") {
    Build_Fixed(symbol, g, generator_texts, generator_count);
  } else if (Work.Mode == "HMS" || Work.Mode == "ITC" || Work.Mode == "HAL" || Work.Mode == "GEN") {
    Build_Symbol_Mode(g, row, generator_texts, generator_count);
  } else {
    Set_Err_Symmetry(" Problems in SpaceGroup");
  }
}

bool Generate_Group(std::span<const std::string> operators, bool centric, std::string_view lattice,
                    Space_Group& group) {
  const detail::Scoped_Lattice_And_Error kept;
  const bool hexagonal = Current_Hexagonal_Axes;
  std::vector<std::string> texts(operators.begin(), operators.end());
  if (centric) texts.emplace_back("-x,-y,-z");
  switch (lattice.empty() ? ' ' : lattice[0]) {
    case 'A': texts.emplace_back("x,y+1/2,z+1/2"); break;
    case 'B': texts.emplace_back("x+1/2,y,z+1/2"); break;
    case 'C': texts.emplace_back("x+1/2,y+1/2,z"); break;
    case 'I': texts.emplace_back("x+1/2,y+1/2,z+1/2"); break;
    case 'R': texts.emplace_back("x+2/3,y+1/3,z+1/3"); break;
    case 'F':
      texts.emplace_back("x,y+1/2,z+1/2");
      texts.emplace_back("x+1/2,y,z+1/2");
      break;
    default: break;
  }
  Set_SpaceGroup(" ", group, std::span<const std::string>(texts), static_cast<int32_t>(texts.size()), "GEN");
  const bool built = !Err_Symmetry && group.General_Multiplicity > 0;
  Current_Hexagonal_Axes = hexagonal;
  return built;
}

bool Named_By_Operators(const Space_Group& group, Space_Group& named) {
  const auto n = static_cast<std::size_t>(std::max(group.General_Multiplicity, 0));
  if (n == 0 || group.Operator_Texts.size() < n || group.Operators.size() < n) return false;
  Space_Group g;
  if (!Generate_Group(std::span<const std::string>(group.Operator_Texts).first(n), false, "", g))
    return false;
  if (g.Group_Number < 1 || !Has_Group_Symbol(g)) return false;
  if (g.Operators.size() != n) return false;
  // The same operators, translations modulo whole cells.
  for (std::size_t k = 0; k < n; ++k) {
    const Sym_Op& op = group.Operators[k];
    const bool found = std::any_of(g.Operators.begin(), g.Operators.end(), [&](const Sym_Op& o) {
      const Vec3R d{o.Translation[0] - op.Translation[0], o.Translation[1] - op.Translation[1],
                    o.Translation[2] - op.Translation[2]};
      return o.Rotation == op.Rotation && Is_Lattice_Vector(d, "P");
    });
    if (!found) return false;
  }
  named = std::move(g);
  return true;
}

bool Has_Group_Symbol(const Space_Group& group) {
  const std::string symbol(vdl::Used(group.HM_Symbol));
  return !symbol.empty() && vdl::strings::Upper_Copy(symbol) != "UNKNOWN";
}

Space_Group Named_Group(const Space_Group& group) {
  Space_Group named;
  if (Has_Group_Symbol(group) || !Named_By_Operators(group, named)) return group;
  Space_Group out = group;
  out.HM_Symbol = named.HM_Symbol;
  out.Group_Number = named.Group_Number;
  const std::string hall(vdl::Used(group.Hall_Symbol));
  if (hall.empty() || vdl::strings::Upper_Copy(hall) == "UNKNOWN") out.Hall_Symbol = named.Hall_Symbol;
  return out;
}

void Complete_SpaceGroup(Space_Group& g, int32_t row, int32_t fix_count) {
  if (Err_Symmetry) return;
  const bool fixed = fix_count >= 0;
  const int32_t nred = std::clamp(g.Num_Reduced_Ops, 0, Max_Work_Operators);

  g.Hexagonal_Axes = false;
  for (int32_t k = 1; k < nred; ++k) {
    const Rot3& r = Work.Operators[static_cast<std::size_t>(k)].Rotation;
    for (int c = 0; c < 2; ++c)
      if (std::abs(static_cast<int64_t>(r[0][c])) + std::abs(static_cast<int64_t>(r[1][c])) +
              std::abs(static_cast<int64_t>(r[2][c])) >
          1)
        g.Hexagonal_Axes = true;
  }
  Current_Hexagonal_Axes = g.Hexagonal_Axes;

  const bool centric = g.Centrosymmetry_Code == 0 || g.Centrosymmetry_Code == 2;
  if (fixed)
    g.General_Multiplicity = fix_count;
  else
    g.General_Multiplicity = nred * (centric ? 2 : 1) * g.Num_Centring_Vectors;
  const auto gm = static_cast<std::size_t>(std::max(g.General_Multiplicity, 0));
  g.Operators.assign(gm, Sym_Op{});
  g.Operator_Texts.assign(gm, std::string());
  for (std::size_t k = 0; k < static_cast<std::size_t>(nred) && k < gm; ++k)
    g.Operators[k] = Work.Operators[k];

  if (!fixed) {
    std::size_t n = static_cast<std::size_t>(nred);
    if (centric) {
      // Bounded by the list: a group left without centring vectors (count
      // 0) has no room for the inversion block.
      for (std::size_t k = 0; k < static_cast<std::size_t>(nred) && n < gm; ++k) {
        Sym_Op op;
        op.Rotation = Negated(Work.Operators[k].Rotation);
        for (int i = 0; i < 3; ++i)
          op.Translation[i] = g.Centrosymmetry_Code == 0
                                  ? 2.0f * g.Inversion_Centre[i] - Work.Operators[k].Translation[i]
                                  : -Work.Operators[k].Translation[i];
        op.Translation = Reduced(op.Translation);
        g.Operators[n++] = op;
      }
    }
    const std::size_t block = n;
    const auto ncv = std::min<std::size_t>(static_cast<std::size_t>(std::max(g.Num_Centring_Vectors, 0)),
                                           g.Centring_Vectors.size());
    for (std::size_t j = 1; j < ncv; ++j) {
      const Vec3R& L = g.Centring_Vectors[j];
      for (std::size_t k = 0; k < block; ++k) {
        Sym_Op op = g.Operators[k];
        for (int i = 0; i < 3; ++i) op.Translation[i] += L[i];
        op.Translation = Reduced(op.Translation);
        g.Operators[n++] = op;
      }
    }
  }

  // An impossible symbol ("C 31") or generators that need a centring not
  // given leave a list that is not closed: it is refused, not returned as
  // a group. The reduced operators and the inversion generate the first
  // block, which with the centring translations must be a group. A list
  // given whole (FIX) is taken as the caller gave it. A symbol that names a
  // row of the settings table is checked too: only its first characters
  // name the row, and the interpreters read all of it.
  if (!fixed && !Row_Symbol_Read(row)) {
    const std::span<const Sym_Op> all(g.Operators);
    const std::size_t block = std::min(gm, static_cast<std::size_t>(nred) * (centric ? 2 : 1));
    const std::size_t multipliers = std::min(gm, static_cast<std::size_t>(nred) + (centric ? 1 : 0));
    const std::span<const Vec3R> centring = g.Centring_Vectors.empty()
                                                ? std::span<const Vec3R>()
                                                : std::span<const Vec3R>(g.Centring_Vectors).subspan(1);
    Sym_Op left, right;
    if (!Closed_With_Centring(all.first(block), centring, all.first(multipliers), left, right)) {
      Set_Err_Symmetry(" The operators do not form a group: the product of " +
                       Get_Op_Text(left.Rotation, left.Translation) + " and " +
                       Get_Op_Text(right.Rotation, right.Translation) + " is not among them");
      return;
    }
  }

  std::string scratch;
  for (std::size_t k = 0; k < gm; ++k) g.Operator_Texts[k] = Operator_Text(g.Operators[k], scratch);

  if (row < 1) {
    std::string laue, pg;
    Find_Laue_And_Point_Group(g, laue, pg);
    g.Laue_Class = laue;
    g.Point_Group = pg;
  }

  if (g.Centrosymmetry_Code == 0) {
    // The inversion through the centre: the first of the inversion block,
    // or in a given list the last operator with rotation -1, the one that
    // placed the centre.
    std::string inv;
    if (fixed) {
      const Rot3 minus_one = Negated(Identity_Rotation());
      for (std::size_t k = 0; k < gm; ++k)
        if (g.Operators[k].Rotation == minus_one) inv = g.Operator_Texts[k];
    } else if (static_cast<std::size_t>(nred) < gm) {
      inv = g.Operator_Texts[static_cast<std::size_t>(nred)];
    }
    g.Centrosymmetry_Text = vdl::Fit(std::string(vdl::Used(g.Centrosymmetry_Text)) + "  Gen(-1):" + inv,
                                     Centrosymmetry_Text_Length);
  }

  // A group closed from the caller's generators is named here, so that its
  // table row (symbol, classes, box) and special positions follow.
  if (Work.Mode == "GEN") Find_Hall_Symbol(g);
  if (vdl::Used(g.HM_Symbol).empty()) return;

  const int32_t wyckoff_row = Find_Wyckoff_Row(g.HM_Symbol);
  if (wyckoff_row > 0 && wyckoff_row <= static_cast<int32_t>(sgt::Wyckoff_Table.size())) {
    const auto& w = sgt::Wyckoff_Table[static_cast<std::size_t>(wyckoff_row - 1)];
    g.Wyckoff_Positions.Num_Positions = std::clamp<int32_t>(w.Num_Orbits, 0, Max_Wyckoff_Positions);
    for (int32_t k = 0; k < g.Wyckoff_Positions.Num_Positions; ++k)
      Expand_Wyckoff_Entry(g, g.Wyckoff_Positions.Positions[static_cast<std::size_t>(k)],
                           w.Orbits[static_cast<std::size_t>(k)]);
  }

  if (g.HM_Symbol.size() > 1) {
    std::string tail = g.HM_Symbol.substr(1);
    vdl::strings::To_Lower(tail);
    g.HM_Symbol = g.HM_Symbol.substr(0, 1) + tail;
  }
}

namespace {

// The image of the position (P, p) under op: R P and R p + t reduced.
void Image_Of(const Sym_Op& op, const Rot3& P, const Vec3R& p, Rot3& rp, Vec3R& t) {
  rp = Multiply_Rotations(op.Rotation, P);
  for (int i = 0; i < 3; ++i) {
    float s = 0.0f;
    for (int k = 0; k < 3; ++k) s += static_cast<float>(op.Rotation[i][k]) * p[k];
    t[i] = s + op.Translation[i];
  }
  t = Reduced(t);
}

// The orbit by the texts of the images: an image is dropped when its text,
// or its text with a centring vector added, is listed.
void Expand_By_Texts(const Space_Group& g, Wyckoff_Position& pos, const Rot3& P, const Vec3R& p, int32_t m,
                     int32_t nc) {
  auto listed = [&](const std::string& text) {
    for (int32_t k = 0; k < pos.Orbit_Count; ++k)
      if (pos.Orbit_Texts[static_cast<std::size_t>(k)] == text) return true;
    return false;
  };
  for (int32_t j = 1; j < m && pos.Orbit_Count < Max_Orbit_Texts; ++j) {
    Rot3 rp{};
    Vec3R t{};
    Image_Of(g.Operators[static_cast<std::size_t>(j)], P, p, rp, t);
    const Mat3R mr = Real_Matrix(rp);
    const std::string text = vdl::Fit(Get_Real_Op_Text(mr, t), Wyckoff_Text_Length);
    if (listed(text)) continue;
    bool known = false;
    const auto ncv = std::min<std::size_t>(static_cast<std::size_t>(nc), g.Centring_Vectors.size());
    for (std::size_t l = 1; l < ncv && !known; ++l) {
      const Vec3R& L = g.Centring_Vectors[l];
      const Vec3R tl = Reduced({t[0] + L[0], t[1] + L[1], t[2] + L[2]});
      if (listed(vdl::Fit(Get_Real_Op_Text(mr, tl), Wyckoff_Text_Length))) known = true;
    }
    if (known) continue;
    pos.Orbit_Texts[static_cast<std::size_t>(pos.Orbit_Count++)] = text;
  }
}

// The same orbit from the integer forms of the images, writing only the
// texts that are kept. False, with the position as it was given, when an
// image leaves the grid, a kept text would be cut, or the entry is not
// written as its image under the identity is: the texts then decide.
bool Expand_By_Keys(const Space_Group& g, Wyckoff_Position& pos, const Rot3& P, const Vec3R& p, int32_t m,
                    int32_t nc) {
  std::array<uint64_t, Max_Orbit_Texts> keys{};
  if (!Image_Key(P, p, keys[0])) return false;
  std::string scratch;
  if (Image_Text(P, p, keys[0], scratch) != pos.Orbit_Texts[0]) return false;
  auto listed = [&](uint64_t key) {
    for (int32_t k = 0; k < pos.Orbit_Count; ++k)
      if (keys[static_cast<std::size_t>(k)] == key) return true;
    return false;
  };
  auto give_up = [&]() {
    for (int32_t k = 1; k < pos.Orbit_Count; ++k) pos.Orbit_Texts[static_cast<std::size_t>(k)].clear();
    pos.Orbit_Count = 1;
    return false;
  };
  const auto ncv = std::min<std::size_t>(static_cast<std::size_t>(nc), g.Centring_Vectors.size());
  for (int32_t j = 1; j < m && pos.Orbit_Count < Max_Orbit_Texts; ++j) {
    Rot3 rp{};
    Vec3R t{};
    Image_Of(g.Operators[static_cast<std::size_t>(j)], P, p, rp, t);
    uint64_t key = 0;
    if (!Image_Key(rp, t, key)) return give_up();
    if (listed(key)) continue;
    bool known = false;
    for (std::size_t l = 1; l < ncv && !known; ++l) {
      const Vec3R& L = g.Centring_Vectors[l];
      uint64_t shifted = 0;
      if (!Image_Key(rp, Reduced({t[0] + L[0], t[1] + L[1], t[2] + L[2]}), shifted)) return give_up();
      known = listed(shifted);
    }
    if (known) continue;
    const std::string& text = Image_Text(rp, t, key, scratch);
    if (text.size() > Wyckoff_Text_Length) return give_up();
    keys[static_cast<std::size_t>(pos.Orbit_Count)] = key;
    pos.Orbit_Texts[static_cast<std::size_t>(pos.Orbit_Count++)] = text;
  }
  return true;
}

}  // namespace

void Expand_Wyckoff_Entry(Space_Group& g, Wyckoff_Position& pos, std::string_view entry) {
  pos.Orbit_Count = 0;
  for (auto& t : pos.Orbit_Texts) t.clear();
  const std::string first = Left_Adjusted(entry);
  const int32_t nc = std::max(g.Num_Centring_Vectors, 1);
  if (!first.empty()) {
    pos.Orbit_Count = 1;
    pos.Orbit_Texts[0] = vdl::Fit(first, Wyckoff_Text_Length);
    Rot3 P{};
    Vec3R p{};
    Read_Op_String(first, 1, P, &p, true);
    Init_Err_Symmetry();  // a coordinate text has a singular matrix
    const int32_t m = std::min<int32_t>(g.General_Multiplicity / nc,
                                        static_cast<int32_t>(g.Operators.size()));
    if (!Grid_Texts_Distinct() || !Expand_By_Keys(g, pos, P, p, m, nc)) Expand_By_Texts(g, pos, P, p, m, nc);
  }
  pos.Multiplicity = pos.Orbit_Count * g.Num_Centring_Vectors;
}

}  // namespace vdl::symmetry
