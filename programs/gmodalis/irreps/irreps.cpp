// The irreps block of a modalis input file from the PIR database.
#include <algorithm>
#include <cmath>

#include "gmodalis/irreps/irreps.hpp"
#include "gmodalis/pir/pir.hpp"
#include "modalis/little_group/little_group.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/propagation_k.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/state.hpp"

namespace gmodalis::irreps {

namespace {

constexpr std::array<std::string_view, 230> Symbols = {
    "P1",       "P-1",      "P2",         "P2_1",     "C2",       "Pm",       "Pc",       "Cm",
    "Cc",       "P2/m",     "P2_1/m",     "C2/m",     "P2/c",     "P2_1/c",   "C2/c",     "P222",
    "P222_1",   "P2_12_12", "P2_12_12_1", "C222_1",   "C222",     "F222",     "I222",     "I2_12_12_1",
    "Pmm2",     "Pmc2_1",   "Pcc2",       "Pma2",     "Pca2_1",   "Pnc2",     "Pmn2_1",   "Pba2",
    "Pna2_1",   "Pnn2",     "Cmm2",       "Cmc2_1",   "Ccc2",     "Amm2",     "Abm2",     "Ama2",
    "Aba2",     "Fmm2",     "Fdd2",       "Imm2",     "Iba2",     "Ima2",     "Pmmm",     "Pnnn",
    "Pccm",     "Pban",     "Pmma",       "Pnna",     "Pmna",     "Pcca",     "Pbam",     "Pccn",
    "Pbcm",     "Pnnm",     "Pmmn",       "Pbcn",     "Pbca",     "Pnma",     "Cmcm",     "Cmca",
    "Cmmm",     "Cccm",     "Cmma",       "Ccca",     "Fmmm",     "Fddd",     "Immm",     "Ibam",
    "Ibca",     "Imma",     "P4",         "P4_1",     "P4_2",     "P4_3",     "I4",       "I4_1",
    "P-4",      "I-4",      "P4/m",       "P4_2/m",   "P4/n",     "P4_2/n",   "I4/m",     "I4_1/a",
    "P422",     "P42_12",   "P4_122",     "P4_12_12", "P4_222",   "P4_22_12", "P4_322",   "P4_32_12",
    "I422",     "I4_122",   "P4mm",       "P4bm",     "P4_2cm",   "P4_2nm",   "P4cc",     "P4nc",
    "P4_2mc",   "P4_2bc",   "I4mm",       "I4cm",     "I4_1md",   "I4_1cd",   "P-42m",    "P-42c",
    "P-42_1m",  "P-42_1c",  "P-4m2",      "P-4c2",    "P-4b2",    "P-4n2",    "I-4m2",    "I-4c2",
    "I-42m",    "I-42d",    "P4/mmm",     "P4/mcc",   "P4/nbm",   "P4/nnc",   "P4/mbm",   "P4/mnc",
    "P4/nmm",   "P4/ncc",   "P4_2/mmc",   "P4_2/mcm", "P4_2/nbc", "P4_2/nnm", "P4_2/mbc", "P4_2/mnm",
    "P4_2/nmc", "P4_2/ncm", "I4/mmm",     "I4/mcm",   "I4_1/amd", "I4_1/acd", "P3",       "P3_1",
    "P3_2",     "R3",       "P-3",        "R-3",      "P312",     "P321",     "P3_112",   "P3_121",
    "P3_212",   "P3_221",   "R32",        "P3m1",     "P31m",     "P3c1",     "P31c",     "R3m",
    "R3c",      "P-31m",    "P-31c",      "P-3m1",    "P-3c1",    "R-3m",     "R-3c",     "P6",
    "P6_1",     "P6_5",     "P6_2",       "P6_4",     "P6_3",     "P-6",      "P6/m",     "P6_3/m",
    "P622",     "P6_122",   "P6_522",     "P6_222",   "P6_422",   "P6_322",   "P6mm",     "P6cc",
    "P6_3cm",   "P6_3mc",   "P-6m2",      "P-6c2",    "P-62m",    "P-62c",    "P6/mmm",   "P6/mcc",
    "P6_3/mcm", "P6_3/mmc", "P23",        "F23",      "I23",      "P2_13",    "I2_13",    "Pm-3",
    "Pn-3",     "Fm-3",     "Fd-3",       "Im-3",     "Pa-3",     "Ia-3",     "P432",     "P4_232",
    "F432",     "F4_132",   "I432",       "P4_332",   "P4_132",   "I4_132",   "P-43m",    "F-43m",
    "I-43m",    "P-43n",    "F-43c",      "I-43d",    "Pm-3m",    "Pn-3n",    "Pm-3n",    "Pn-3m",
    "Fm-3m",    "Fm-3c",    "Fd-3m",      "Fd-3c",    "Im-3m",    "Ia-3d",
};

}  // namespace

std::string_view Table_Symbol(int32_t n) {
  if (n < 1 || n > 230) return {};
  return Symbols[static_cast<std::size_t>(n - 1)];
}

std::optional<std::pair<int32_t, int32_t>> Row_Range(int32_t n) {
  const std::string_view s = Table_Symbol(n);
  if (s.empty()) return std::nullopt;
  for (int32_t e = 1; e <= pir::Max_Entries; ++e) {
    if (pir::Entry_Of(e).sg_symbol != s) continue;
    int32_t last = e;
    while (last < pir::Max_Entries && pir::Entry_Of(last + 1).sg_symbol == s) ++last;
    return std::make_pair(e, last);
  }
  return std::nullopt;
}

int32_t Find_Row(std::string_view symbol) {
  if (vdl::Trimmed(symbol, vdl::Trim::Both).empty()) return 0;
  int32_t n = 0;
  if (!vdl::strings::Read_One_Value(symbol, records::Target(n))) n = 0;
  if (n != 0) return n >= 1 && n <= 230 ? n : 0;
  // The symbol as modalis's SPGR keyword reads it, then the database's own
  // notation (as the dialogue lists the groups).
  vdl::symmetry::Space_Group g;
  if (modalis::little_group::Build_Symbol_Group(symbol, g) && g.Group_Number >= 1 && g.Group_Number <= 230)
    return g.Group_Number;
  const std::string db = pir::Convert_Symbol(symbol);
  for (int32_t r = 1; r <= 230; ++r)
    if (Table_Symbol(r) == db) return r;
  return 0;
}

int32_t Free_Parameters(int32_t e) {
  const pir::Entry& en = pir::Entry_Of(e);
  if (en.nk < 1) return 0;
  const auto& pool = pir::Data().k_pool;
  int32_t n = 0;
  for (std::size_t g = 1; g <= Max_Free_Parameters; ++g) {
    const std::size_t at = en.k_start + 4 * g;
    if (pool[at] != 0 || pool[at + 1] != 0 || pool[at + 2] != 0) ++n;
  }
  return n;
}

std::array<double, 3> Entry_K(int32_t e, const std::array<double, 3>& p, int32_t vector) {
  const pir::Entry& en = pir::Entry_Of(e);
  std::array<double, 3> k{};
  if (vector < 1 || vector > en.nk) return k;
  const auto& pool = pir::Data().k_pool;
  const std::size_t start = en.k_start + 16 * static_cast<std::size_t>(vector - 1);
  const auto byte = [&](std::size_t g, std::size_t i) { return double(pool[start + 4 * g + i]); };
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t g = 0; g < 4; ++g) {
      const double q = byte(g, 3) == 0 ? 1.0 : byte(g, 3);
      k[i] += (g == 0 ? 1.0 : p[g - 1]) * byte(g, i) / q;
    }
  }
  return k;
}

namespace {

Block Refuse(std::string message) {
  Block b;
  b.message = std::move(message);
  return b;
}

std::string Header_Text(int32_t o, const std::string& label) {
  std::string lab = label;
  lab.resize(8, ' ');
  return vdl::strings::Remove_Blanks("IRREPR#" + records::Formatted_Text("(i2)", {o}) + " (" + lab + "):");
}

}  // namespace

namespace {

// The entries of a group's range whose first k-vector, its free parameters
// taken from k, is k and whose star has n_arms arms. A k on a line or plane
// of the database may also be a point of it (or lie on a line of a plane)
// with a star of as many arms: there the position with fewer free
// parameters is the one whose representations are irreducible, so only its
// entries are taken.
std::vector<int32_t> Matching_Entries(const std::pair<int32_t, int32_t>& range, int32_t n_arms,
                                      const vdl::math3d::Vec3<float>& k) {
  const std::array<double, 3> p = {double(k[0]), double(k[1]), double(k[2])};
  std::vector<int32_t> selected;
  int32_t least = static_cast<int32_t>(Max_Free_Parameters) + 1;
  for (int32_t e = range.first; e <= range.second; ++e) {
    const pir::Entry& en = pir::Entry_Of(e);
    const auto ke = Entry_K(e, p);
    const double dist = std::fabs(ke[0] - p[0]) + std::fabs(ke[1] - p[1]) + std::fabs(ke[2] - p[2]);
    if (en.star_arms != n_arms || dist > double(0.001f)) continue;
    const int32_t free = Free_Parameters(e);
    if (free < least) {
      least = free;
      selected.clear();
    }
    if (free == least) selected.push_back(e);
  }
  return selected;
}

// The origin shift p (in twenty-fourths) that carries the operators of
// entry e of the database, {R|t}, onto those of g, {R|t + p - Rp} up to a
// lattice translation of g; nullopt when there is none (g of other axes,
// centring or operators). A group in the database's own setting keeps its
// operators (p = 0 is tried first); another origin of the same axes (such
// as the origin choices of a group) has the same representations over the
// shifted operators. Shifts are tried on the grid of twenty-fourths.
std::optional<std::array<int32_t, 3>> Origin_Shift(const vdl::symmetry::Space_Group& g, int32_t e) {
  const std::string letter = vdl::Fit(g.Lattice_Letter, 1);
  const pir::Entry& en = pir::Entry_Of(e);
  if (letter.empty() || en.sg_symbol.empty() || letter[0] != en.sg_symbol[0]) return std::nullopt;
  struct Op {
    vdl::symmetry::Rot3 r{};
    vdl::symmetry::Vec3R t{}, tg{};  // the database's translation, g's of the same rotation
  };
  std::vector<Op> ops;
  std::vector<vdl::symmetry::Rot3> rotations;
  for (const auto& o : g.Operators)
    if (std::find(rotations.begin(), rotations.end(), o.Rotation) == rotations.end())
      rotations.push_back(o.Rotation);
  for (int32_t u = 1; u <= en.nops; ++u) {
    pir::Op_Matrix w{};
    if (!pir::Unpack_Operator_Matrix(e, u, w) || w[3][3] == 0) return std::nullopt;
    Op op;
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) op.r[i][j] = w[i][j] / w[3][3];
      op.t[i] = float(w[i][3]) / float(w[3][3]);
    }
    const auto same = std::find_if(g.Operators.begin(), g.Operators.end(),
                                   [&](const vdl::symmetry::Sym_Op& o) { return o.Rotation == op.r; });
    if (same == g.Operators.end()) return std::nullopt;
    op.tg = same->Translation;
    ops.push_back(op);
  }
  if (ops.size() != rotations.size()) return std::nullopt;
  constexpr int32_t Grid = 24;
  const auto fits = [&](const std::array<int32_t, 3>& p) {
    for (const Op& op : ops) {
      vdl::symmetry::Vec3R d{};
      for (std::size_t i = 0; i < 3; ++i) {
        float rp = 0;
        for (std::size_t j = 0; j < 3; ++j) rp += float(op.r[i][j] * p[j]);
        d[i] = op.tg[i] - op.t[i] - (float(p[i]) - rp) / float(Grid);
      }
      if (!vdl::symmetry::Is_Lattice_Vector(d, letter)) return false;
    }
    return true;
  };
  for (int32_t a = 0; a < Grid; ++a)
    for (int32_t b = 0; b < Grid; ++b)
      for (int32_t c = 0; c < Grid; ++c)
        if (fits({a, b, c})) return std::array<int32_t, 3>{a, b, c};
  return std::nullopt;
}

std::string K_Text(const vdl::math3d::Vec3<float>& k) {
  std::string text = "(";
  for (std::size_t i = 0; i < 3; ++i)
    text += vdl::Trimmed(records::Formatted_Text("(f8.4)", {k[i]}), vdl::Trim::Both) + (i < 2 ? "," : ")");
  return text;
}

// Lattice translations tried on each arm of a star: components -2 to 2.
constexpr int32_t Max_Translation = 2;

// A vector equivalent to k (an arm of its star, or minus one, moved by a
// vector of the reciprocal lattice) for which the database holds entries,
// the shortest first; nullopt when there is none.
std::optional<vdl::math3d::Vec3<float>> Equivalent_K_Held(const std::pair<int32_t, int32_t>& range,
                                                          const vdl::magnetic::Group_k& gk,
                                                          const std::string& lattice) {
  std::optional<vdl::math3d::Vec3<float>> best;
  float best_length = 0.0f;
  for (int32_t m = 0; m < gk.n_arms; ++m)
    for (const float sign : {1.0f, -1.0f}) {
      const auto& arm = gk.arms[static_cast<std::size_t>(m)];
      for (int32_t h = -Max_Translation; h <= Max_Translation; ++h)
        for (int32_t i = -Max_Translation; i <= Max_Translation; ++i)
          for (int32_t j = -Max_Translation; j <= Max_Translation; ++j) {
            const vdl::symmetry::Vec3R c = {sign * arm[0] + float(h), sign * arm[1] + float(i),
                                            sign * arm[2] + float(j)};
            if (!vdl::magnetic::Is_Equiv_K(c, {sign * arm[0], sign * arm[1], sign * arm[2]}, lattice))
              continue;
            const vdl::math3d::Vec3<float> kc{c[0], c[1], c[2]};
            const float length = std::fabs(c[0]) + std::fabs(c[1]) + std::fabs(c[2]);
            if (best && length >= best_length) continue;
            if (Matching_Entries(range, gk.n_arms, kc).empty()) continue;
            best = kc;
            best_length = length;
          }
    }
  return best;
}

}  // namespace

Selection Select(std::string_view symbol, const vdl::math3d::Vec3<float>& k, bool elg) {
  Selection sel;
  const auto Refuse_Selection = [&sel](std::string message) {
    Selection none;
    none.message = std::move(message);
    none.text = sel.text;
    none.row = sel.row;
    return none;
  };
  const std::string text = vdl::Trimmed(symbol, vdl::Trim::Trailing);
  if (vdl::Trimmed(text, vdl::Trim::Leading).empty()) return Refuse_Selection("No space group is given");
  const int32_t row = Find_Row(text);
  sel.text = text;
  sel.row = row;
  if (row == 0) return Refuse_Selection("The space group " + text + " is not in the PIR table");
  const auto range = Row_Range(row);
  if (!range) return Refuse_Selection("The PIR database holds no entry of " + std::string(Table_Symbol(row)));
  // The group as modalis builds it from the same text (a text of the
  // database's notation: the group of its number), which the database's
  // operators must be, up to an origin shift.
  vdl::symmetry::Space_Group g;
  if (!modalis::little_group::Build_Symbol_Group(text, g) &&
      !modalis::little_group::Build_Symbol_Group(std::to_string(row), g))
    return Refuse_Selection("The space group " + text + " cannot be built: " +
                            vdl::Trimmed(vdl::symmetry::Err_Symmetry_Mess, vdl::Trim::Both));
  const auto shift = Origin_Shift(g, range->first);
  if (!shift)
    return Refuse_Selection("The PIR database holds the representations of " +
                            std::string(Table_Symbol(row)) + " (number " + std::to_string(row) +
                            ") in its standard setting, and " + text +
                            " is another setting of it: give the symbol of the standard setting, or the"
                            " number " +
                            std::to_string(row));
  vdl::magnetic::Group_k gk;
  vdl::magnetic::Set_Group_k(k, g, gk);
  sel.n_arms = gk.n_arms;
  sel.minus_k_equivalent = gk.minus_k_equivalent;
  const int32_t first = range->first;
  const int32_t nops = pir::Entry_Of(first).nops;
  if (nops > Max_Block_Ops)
    return Refuse_Selection("More than 48 operators in the PIR entry " + std::to_string(first));
  std::vector<int32_t>& selected = sel.entries;
  selected = Matching_Entries(*range, gk.n_arms, k);
  if (selected.empty()) {
    const std::string none = "The PIR database holds no irreps of " + std::string(Table_Symbol(row)) +
                             " for k = " + K_Text(k);
    const auto held = Equivalent_K_Held(*range, gk, vdl::Fit(g.Lattice_Letter, 1));
    return Refuse_Selection(held ? none + "; it holds those of the equivalent k = " + K_Text(*held) : none);
  }
  if (static_cast<int32_t>(selected.size()) > Max_Stored)
    return Refuse_Selection("More than 24 representations selected from the PIR database");
  // The extended little group takes the leading block: the entry lists a
  // block for every arm of the star, or for every pair k, -k when the star
  // holds -k.
  int32_t divisor = 1;
  if (elg) {
    const vdl::symmetry::Vec3R mk = {-k[0], -k[1], -k[2]};
    const std::string letter = vdl::Fit(g.Lattice_Letter, 1);
    bool minus_k_in_star = false;
    for (int32_t m = 0; m < gk.n_arms && !gk.minus_k_equivalent; ++m)
      minus_k_in_star = minus_k_in_star || vdl::magnetic::Is_Equiv_K(mk, gk.arms[std::size_t(m)], letter);
    divisor = minus_k_in_star ? gk.n_arms / 2 : gk.n_arms;
  }
  std::vector<int32_t>& dims = sel.dims;
  for (int32_t e : selected) dims.push_back(pir::Entry_Of(e).dim / divisor);
  for (int32_t d : dims)
    if (d < 1)
      return Refuse_Selection("A PIR dimension is smaller than the divisor of the extended little group");

  // The operators of the row's first entry, their texts and every selected
  // entry's matrices for them. The extended little group keeps only the
  // operators that send k to k or to -k: the others carry no part of the
  // leading block, and listed as elements they would count in its order.
  std::vector<pir::Op_Matrix>& ops = sel.ops;
  std::vector<std::string>& op_texts = sel.op_texts;
  const std::string lattice = vdl::Fit(g.Lattice_Letter, 1);
  const vdl::symmetry::Vec3R minus_k = {-k[0], -k[1], -k[2]};
  for (int32_t u = 1; u <= nops; ++u) {
    pir::Op_Matrix w{};
    if (!pir::Unpack_Operator_Matrix(first, u, w)) return Refuse_Selection(pir::Err_Pir_Mess);
    if (w[3][3] == 0)
      return Refuse_Selection("A PIR operator of entry " + std::to_string(first) + " has a zero scale");
    vdl::symmetry::Rot3 r{};
    vdl::symmetry::Vec3R t{};
    for (std::size_t i = 0; i < 3; ++i) {
      for (std::size_t j = 0; j < 3; ++j) r[i][j] = w[i][j] / w[3][3];
      t[i] = float(w[i][3]) / float(w[3][3]);
    }
    if (elg) {
      vdl::symmetry::Vec3R kr{};
      for (std::size_t j = 0; j < 3; ++j)
        for (std::size_t i = 0; i < 3; ++i) kr[j] += k[i] * float(r[i][j]);
      if (!vdl::magnetic::Is_Equiv_K(kr, k, lattice) && !vdl::magnetic::Is_Equiv_K(kr, minus_k, lattice))
        continue;
    }
    ops.push_back(w);
    // The operator in the setting of the text: moved by the origin shift.
    for (std::size_t i = 0; i < 3; ++i) {
      int32_t rp = 0;
      for (std::size_t j = 0; j < 3; ++j) rp += r[i][j] * (*shift)[j];
      t[i] += float((*shift)[i] - rp) / 24.0f;
    }
    op_texts.push_back(vdl::symmetry::Get_Op_Text(r, t));
  }
  sel.ok = true;
  return sel;
}

Block Write_Irreps_Block(std::string_view prefix, std::string_view symbol, const vdl::math3d::Vec3<float>& k,
                         bool& loaded, bool elg) {
  if (!loaded) {
    if (!pir::Read_Data(prefix)) return Refuse(pir::Err_Pir_Mess);
    loaded = true;
  }
  return Format_Block(Select(symbol, k, elg), k, elg);
}

Block Format_Block(const Selection& sel, const vdl::math3d::Vec3<float>& k, bool elg) {
  if (!sel.ok) return Refuse(sel.message);
  const std::vector<int32_t>& selected = sel.entries;
  const std::vector<int32_t>& dims = sel.dims;
  const std::vector<pir::Op_Matrix>& ops = sel.ops;
  const std::vector<std::string>& op_texts = sel.op_texts;
  const std::string& text = sel.text;
  const int32_t nops = static_cast<int32_t>(ops.size());
  const std::array<double, 3> p = {double(k[0]), double(k[1]), double(k[2])};
  // store[o][u]: the d x d single-precision matrix, row by row.
  std::vector<std::vector<std::vector<float>>> store;
  std::vector<double> m(pir::Max_Dim * pir::Max_Dim);
  for (int32_t e : selected) {
    const pir::Entry& en = pir::Entry_Of(e);
    const auto ke = Entry_K(e, p);
    const std::size_t d = static_cast<std::size_t>(en.dim);
    auto& per_op = store.emplace_back();
    for (const pir::Op_Matrix& w : ops) {
      if (!pir::Get_Irmatrix(e, ke, w, m, pir::Max_Dim)) return Refuse(pir::Err_Pir_Mess);
      std::vector<float> a(d * d);
      for (std::size_t r = 0; r < d; ++r)
        for (std::size_t c = 0; c < d; ++c) a[r * d + c] = float(m[r + c * pir::Max_Dim]);
      per_op.push_back(std::move(a));
    }
  }

  Block b;
  b.lines.push_back("! Put the number of operators, irreps and dimensions of each irrep   " + text);
  std::vector<records::Item> head = {elg ? "EXTENDED_LITTLE_GROUP " : "FULL_GROUP_IR ", nops,
                                     static_cast<int32_t>(selected.size())};
  for (int32_t d : dims) head.emplace_back(d);
  b.lines.push_back(records::Formatted_Text("(a,2i4,48i3)", head));
  for (std::size_t u = 0; u < ops.size(); ++u) {
    b.lines.push_back("SG_SYMM: " + vdl::Trimmed(op_texts[u], vdl::Trim::Trailing));
    for (std::size_t o = 0; o < selected.size(); ++o) {
      const std::vector<float>& a = store[o][u];
      const std::size_t d = static_cast<std::size_t>(pir::Entry_Of(selected[o]).dim);
      const std::size_t w = static_cast<std::size_t>(dims[o]);
      const bool integral = vdl::numerics::Is_Integer_Vector(a);
      std::vector<records::Item> items = {
          Header_Text(static_cast<int32_t>(o + 1), pir::Entry_Of(selected[o]).label) + "  "};
      for (std::size_t r = 0; r < w; ++r)
        for (std::size_t c = 0; c < w; ++c) {
          const float x = a[r * d + c];
          if (integral)
            items.emplace_back(static_cast<int32_t>(std::lround(x)));
          else
            items.emplace_back(x);
        }
      const std::string f = integral ? "(a," + std::to_string(w * w) + "i3)"
                                     : "(a," + std::to_string(w * w) + "f10.5)";
      b.lines.push_back(records::Formatted_Text(f, items));
    }
  }
  b.ok = true;
  return b;
}

}  // namespace gmodalis::irreps
