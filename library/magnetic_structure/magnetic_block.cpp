/*
 * Finds the magnetic block in the lines of a file and fills a magnetic model, an atom list and, on
 * request, the S-domains and a Shubnikov group. Read_Magnetic_Structure clears the outputs,
 * locates the block and hands it to a Block_Reader, which counts lines to size the tables, goes
 * through the keywords, and at the end turns the stored operator texts into matrices. The keyword
 * methods share counters and flags, so line order matters: matrices belong to the operator before
 * them, coefficients to the atom before them. Failures travel through the magnetic module's error
 * flag, tested after each keyword.
 */
#include "vdl/magnetic_structure/magnetic_block.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic_structure/internal.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/scattering_tables/form_factor_tables.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/state.hpp"

namespace vdl::magnetic_structure {

namespace {

using detail::Columns;
using detail::Contains;
using detail::From_Column;
using detail::Int_Text;
using detail::Left_Adjusted;
using detail::Starts_With;
using vdl::magnetic::Mag_Sym_Op;
using vdl::magnetic::Rot3;
using vdl::magnetic::Set_Err_Magnetic_Symmetry;
using vdl::magnetic::Vec3R;
using vdl::structure_io::File_Lines;

// Columns 5 to 44 of an operator line hold just this many characters.
constexpr std::size_t Op_Text_Length = 40;
constexpr int32_t Max_Ops = vdl::magnetic::Max_Model_Ops;
constexpr int32_t Max_Irreps = vdl::magnetic::Max_Model_Irreps;
constexpr int32_t Max_Basis = vdl::magnetic::Max_Model_Basis;
constexpr int32_t Max_Kvec = vdl::magnetic::Max_Model_Prop_Vectors;
constexpr int32_t Max_Domains = vdl::magnetic::Max_Magnetic_Domains;

// Line j (1-based) left-adjusted and whole, as written and in lower case.
std::string Kept_Line(const File_Lines& file, int32_t j) {
  // A number outside the file gives empty text, which the callers treat like a blank line.
  if (j < 1 || static_cast<std::size_t>(j) > file.Lines.size()) return {};
  return Left_Adjusted(file.Lines[static_cast<std::size_t>(j - 1)]);
}
std::string Lower_Line(const File_Lines& file, int32_t j) {
  return vdl::strings::Lower_Copy(Kept_Line(file, j));
}

// Expects a left-adjusted line, so an indented comment is recognised too. Blank lines count as
// comments.
bool Skipped(std::string_view line) { return line.empty() || line[0] == '!' || line[0] == '#'; }

bool Read_Free(std::string_view text, std::span<const records::Target> targets) {
  return records::Read_List(text, targets) == records::Ok;
}
bool Read_Free(std::string_view text, std::initializer_list<records::Target> targets) {
  return records::Read_List(text, targets) == records::Ok;
}
// The targets refer to the caller's floats, so the numbers land there without being copied back.
bool Read_Floats(std::string_view text, std::span<float> values) {
  std::vector<records::Target> t;
  t.reserve(values.size());
  for (float& v : values) t.emplace_back(v);
  return Read_Free(text, t);
}

// The real after the last comma of text (0 when there is none or it does
// not read), and the text before that comma.
float Value_After_Last_Comma(std::string_view text) {
  // "u,v,w, 0.5" gives 0.5. In an operator text without a fourth item the last piece is a letter,
  // which does not read as a number, and the result is 0.
  const std::size_t c = text.rfind(',');
  if (c == std::string_view::npos) return 0.0f;
  float v = 0.0f;
  return Read_Free(text.substr(c + 1), {records::Target(v)}) ? v : 0.0f;
}

// Everything the block reader works with between its steps.
struct Block_Reader {
  // The reader keeps references to the file, the model and the atoms, so these must outlive it. A
  // null d means that the domain lines are passed over.
  Block_Reader(const File_Lines& f, int32_t first_line, int32_t last_line, Magnetic_Symmetry& m,
               Magnetic_Atom_List& at, Magnetic_Domain* d)
      : file(f), first(first_line), last(last_line), model(m), atoms(at), domains(d) {}

  const File_Lines& file;
  int32_t first = 0, last = 0;
  Magnetic_Symmetry& model;
  Magnetic_Atom_List& atoms;
  Magnetic_Domain* domains = nullptr;
  // The caller fills this and the two cell members below before Read; without a cell they stay
  // zero.
  bool have_cell = false;
  Vec3R lengths{};
  vdl::cell::Mat3R orth_cr{};
  // The group is built here and handed to the caller only after the whole block has been read
  // without failure.
  vdl::magnetic::Shubnikov_Group shubnikov_work;
  bool shubnikov_read = false;
  // Moments in spherical components without a cell: reported once the
  // block is read, unless a failure stops the reading first.
  bool spherical_without_cell = false;

  int32_t n_symm_lines = 0;  // N
  int32_t m_per_op = 0;      // M
  int32_t n = 0;             // operators read
  int32_t k = 0;             // magnetic matrices of the current operator
  // The count of magnetic matrices for each operator, kept so that Complete can compare them.
  std::vector<int32_t> k_of_op;
  int32_t a = 0;  // atoms read
  int32_t n_kvect = 0;
  // A keyword with a done flag is used for its first run of lines; later runs are stepped over.
  bool kvect_done = false, magdom_done = false, icomp_done = false, irreps_read = false;
  // Raised by the symm or matom line that opens an operator or atom, and lowered by the first run
  // of the keyword after it. A second, separate run for the same operator or atom is therefore
  // ignored.
  bool msym_allowed = false, basr_allowed = false, skp_allowed = false, bfcoef_allowed = false;

  bool Failed() const { return vdl::magnetic::Err_Magnetic_Symmetry; }

  // The lines of the run of key that starts at i (comment lines skipped);
  // next receives the first line after the run.
  std::vector<int32_t> Run(int32_t i, std::string_view key, int32_t& next) const {
    std::vector<int32_t> run;
    int32_t j = i;
    for (; j < last; ++j) {
      const std::string l = Lower_Line(file, j);
      if (Skipped(l)) continue;
      if (!Starts_With(l, key)) break;
      run.push_back(j);
    }
    next = j;
    return run;
  }

  // The first non-comment line after j, or last when there is none.
  int32_t Next_Line(int32_t j) const {
    for (++j; j < last; ++j)
      if (!Skipped(Lower_Line(file, j))) return j;
    return last;
  }

  void Count();
  void Kvect(const std::vector<int32_t>& run);
  void Magdom(const std::vector<int32_t>& run);
  void Irreps(std::string_view line);
  void Icomp(const std::vector<int32_t>& run);
  void Symm(std::string_view line);
  void Msym(const std::vector<int32_t>& run);
  int32_t Basr(int32_t i);
  void Matom(int32_t j);
  void Skp(const std::vector<int32_t>& run);
  void Chi(std::string_view line);
  void Bfcoef(const std::vector<int32_t>& run, int32_t next);
  void Field_Induced();
  void Complete();
  void Read();
};

// Goes through the block once before anything is read, because the tables are indexed by running
// counters and must have their size first. The main pass meets the same symm and matom lines, so n
// and a cannot run past what is allocated here.
void Block_Reader::Count() {
  int32_t first_symm = 0, n_matom = 0;
  for (int32_t j = first + 1; j < last; ++j) {
    const std::string l = Lower_Line(file, j);
    if (Skipped(l)) continue;
    if (Starts_With(l, "symm")) {
      ++n_symm_lines;
      if (first_symm == 0) first_symm = j;
    } else if (Starts_With(l, "matom")) {
      ++n_matom;
    }
  }
  // The matrices per operator are taken from the msym lines that follow the first symm line;
  // another keyword ends the count. Every operator must later agree with this number.
  if (first_symm > 0) {
    for (int32_t j = first_symm + 1; j < last && j <= first_symm + Max_Block_Magnetic_Matrices; ++j) {
      const std::string l = Lower_Line(file, j);
      if (Skipped(l)) continue;
      if (!Starts_With(l, "msym")) break;
      ++m_per_op;
    }
  }
  if (n_symm_lines > Max_Ops) {
    Set_Err_Magnetic_Symmetry(" Too many symmetry operators, the maximum allowed is " +
                              std::to_string(Max_Ops) + "!");
    return;
  }
  if (n_symm_lines >= 1) {
    // Twice the number of symm lines, since Complete puts the operators multiplied by the
    // inversion into the second half. Whether the lattice is centric is not known yet.
    const auto entries = static_cast<std::size_t>(2 * n_symm_lines);
    model.Sym_Ops.assign(entries, {});
    model.Sym_Op_Texts.assign(entries, {});
    if (m_per_op >= 1) {
      model.Mag_Ops.assign(entries, std::vector<Mag_Sym_Op>(static_cast<std::size_t>(m_per_op)));
      model.Mag_Op_Texts.assign(entries, std::vector<std::string>(static_cast<std::size_t>(m_per_op)));
    }
  }
  k_of_op.assign(static_cast<std::size_t>(n_symm_lines), 0);
  vdl::atoms::Allocate_Magnetic_Atom_List(n_matom, atoms);
}

// The limit is tested before the slot is addressed, and the counter rises after a good read, so
// n_kvect counts complete vectors.
void Block_Reader::Kvect(const std::vector<int32_t>& run) {
  for (const int32_t j : run) {
    if (n_kvect >= Max_Kvec) {
      Set_Err_Magnetic_Symmetry(" Too many propagation vectors, the maximum allowed is " +
                                std::to_string(Max_Kvec) + "!");
      return;
    }
    Vec3R& kv = model.Prop_Vectors[static_cast<std::size_t>(n_kvect)];
    if (!Read_Floats(From_Column(Lower_Line(file, j), 6), kv)) {
      Set_Err_Magnetic_Symmetry(" Error reading propagation vectors");
      return;
    }
    ++n_kvect;
  }
}

void Block_Reader::Magdom(const std::vector<int32_t>& run) {
  Magnetic_Domain& dom = *domains;
  // d counts domains and p numbers the labels. A chiral domain uses up two labels: if the first
  // domain is chiral it gets magdom01 and magdom02, and the next one starts at magdom03.
  int32_t d = 0, p = 1;
  for (const int32_t j : run) {
    const std::string l = Lower_Line(file, j);
    if (d >= Max_Domains) {
      Set_Err_Magnetic_Symmetry(" Too many magnetic S-domains, the maximum allowed is " +
                                std::to_string(Max_Domains) + "!");
      return;
    }
    if (Contains(l, "twin")) dom.twin_domains = true;
    const std::size_t colon = l.find(':');
    if (colon == std::string::npos) {
      Set_Err_Magnetic_Symmetry(" Error reading magnetic S-domains");
      return;
    }
    // For "magdom x,y,z,0:0.5" the colon is in column 15, so the operator text is the 7 characters
    // from index 7, "x,y,z,0", and the populations start at index 15.
    const std::size_t c = colon + 1;  // 1-based column of the colon
    Rot3& matrix = dom.domain_matrix[static_cast<std::size_t>(d)];
    float s = 0.0f;
    if (Contains(l, "magdomt")) {
      // The test on c keeps the unsigned difference from wrapping when the colon comes too early;
      // the text is then empty.
      std::string text = c > 9 ? l.substr(8, c - 9) : std::string();
      std::array<int32_t, 4> pos{};
      int32_t count = 0;
      vdl::strings::Get_Separator_Positions(text, ",", pos, count);
      // Three commas mean that a fourth item follows the operator. In "x,y,z,1" the third comma is
      // at position 6: the item is read from what follows, and the text is cut to the 5 characters
      // "x,y,z". With fewer commas s stays 0.
      if (count == 3) {
        const auto third = static_cast<std::size_t>(pos[2]);
        if (!Read_Free(std::string_view(text).substr(third), {records::Target(s)})) {
          Set_Err_Magnetic_Symmetry(" Error reading magnetic S-domains");
          return;
        }
        text.resize(third - 1);
      }
      vdl::symmetry::Read_Op_String(text, 1, matrix, nullptr);
      dom.xyz_matrices = true;
    } else {
      const std::string text = c > 8 ? l.substr(7, c - 8) : std::string();
      int32_t ignored = 0;
      vdl::symmetry::Read_Sym_Op_Text(text, matrix, ignored);
      // The reader above takes the whole text but its integer is not used; the real number after
      // the last comma decides whether the domain is chiral.
      const std::size_t comma = text.rfind(',');
      if (comma == std::string::npos ||
          !Read_Free(std::string_view(text).substr(comma + 1), {records::Target(s)})) {
        Set_Err_Magnetic_Symmetry(" Error reading magnetic S-domains");
        return;
      }
      dom.xyz_matrices = false;
    }
    dom.domain_translation[static_cast<std::size_t>(d)] = {};
    auto& pop = dom.population[static_cast<std::size_t>(d)];
    auto& label = dom.domain_label[static_cast<std::size_t>(d)];
    const std::string_view values = std::string_view(l).substr(c);
    // A fourth item above zero asks for two populations, one for each chirality; otherwise one is
    // read.
    if (s > 0.001f) {
      dom.chirality = true;
      if (!Read_Free(values, {records::Target(pop[0]), records::Target(pop[1])})) {
        Set_Err_Magnetic_Symmetry(" Error reading magnetic S-domains");
        return;
      }
      label[0] = "magdom" + records::Write_Formatted("(I2.2)", {p})[0];
      label[1] = "magdom" + records::Write_Formatted("(I2.2)", {p + 1})[0];
      p += 2;
    } else {
      dom.chirality = false;
      if (!Read_Free(values, {records::Target(pop[0])})) {
        Set_Err_Magnetic_Symmetry(" Error reading magnetic S-domains");
        return;
      }
      label[0] = "magdom" + records::Write_Formatted("(I2.2)", {p})[0];
      p += 1;
    }
    ++d;
    // Updated at the end of each line, so after a failure it still counts the domains read
    // completely.
    dom.n_domains = d;
  }
}

// Reads the same values twice: the count alone first, then the count with that many basis numbers.
// "irreps 2 3 -1" gives 2, then 2, 3 and -1. A negative number of basis functions means that their
// components are complex and a basi line must follow each basr line.
void Block_Reader::Irreps(std::string_view line) {
  const std::string_view values = From_Column(line, 7);
  int32_t count = 0;
  if (!Read_Free(values, {records::Target(count)})) {
    Set_Err_Magnetic_Symmetry(" Error reading number of irreducible representations");
    return;
  }
  if (count > Max_Irreps) {
    Set_Err_Magnetic_Symmetry(" Too many irreducible representations, the maximum allowed is " +
                              std::to_string(Max_Irreps) + "!");
    return;
  }
  model.Num_Irreps = count;
  irreps_read = true;
  if (count < 1) return;
  std::vector<records::Target> t{records::Target(count)};
  for (int32_t r = 0; r < count; ++r) t.emplace_back(model.Num_Basis[static_cast<std::size_t>(r)]);
  if (!Read_Free(values, t)) {
    Set_Err_Magnetic_Symmetry(" Error reading number of basis functions of irreducible representations");
    return;
  }
  // Sizes are compared by absolute value, as the sign is a mark. Passing here is what lets the
  // fixed buffers in Basr hold a whole line of components.
  for (int32_t r = 0; r < count; ++r)
    if (std::abs(model.Num_Basis[static_cast<std::size_t>(r)]) > Max_Basis) {
      Set_Err_Magnetic_Symmetry(" Too many basis functions of irreducible representation #" +
                                Int_Text(r + 1, 3) + ", the maximum allowed is " + std::to_string(Max_Basis) +
                                "!");
      return;
    }
}

// The position of a line within the run is its representation, and Num_Basis tells how many flags
// it holds, so this may run only after irreps. A representation without basis functions still uses
// up a line.
void Block_Reader::Icomp(const std::vector<int32_t>& run) {
  int32_t r = 0;
  for (const int32_t j : run) {
    if (r >= Max_Irreps) {
      Set_Err_Magnetic_Symmetry(" Too many irreducible representations, the maximum allowed is " +
                                std::to_string(Max_Irreps) + "!");
      return;
    }
    const int32_t b = std::abs(model.Num_Basis[static_cast<std::size_t>(r)]);
    std::vector<records::Target> t;
    for (int32_t i = 0; i < b; ++i)
      t.emplace_back(model.Basis_Imag_Flags[static_cast<std::size_t>(i)][static_cast<std::size_t>(r)]);
    if (b > 0 && !Read_Free(From_Column(Lower_Line(file, j), 6), t)) {
      Set_Err_Magnetic_Symmetry(
          " Error reading real/imaginary indicators of BF coeff. of irreducible representations");
      return;
    }
    ++r;
  }
}

// Stores the operator as text, to be parsed in Complete, and opens it for its own msym and basr
// lines. Setting k to 0 restarts the matrix count.
void Block_Reader::Symm(std::string_view line) {
  ++n;
  model.Sym_Op_Texts[static_cast<std::size_t>(n - 1)] = Columns(line, 5, 44);
  k = 0;
  msym_allowed = basr_allowed = true;
}

void Block_Reader::Msym(const std::vector<int32_t>& run) {
  for (const int32_t j : run) {
    // Each operator has m_per_op slots, set by the first operator; one more line would write past
    // them.
    if (k >= m_per_op) {
      Set_Err_Magnetic_Symmetry(" Too many magnetic matrices for symmetry operator #" + Int_Text(n, 3) +
                                ", the first operator has" + Int_Text(m_per_op, 3));
      return;
    }
    ++k;
    model.Mag_Op_Texts[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(k - 1)] = Columns(
        Lower_Line(file, j), 5, 44);
  }
  // k itself is left as it is, so after the last operator it holds that operator's count, which
  // Complete uses as the common one.
  k_of_op[static_cast<std::size_t>(n - 1)] = k;
}

// Reads the run of "basr" lines (each complex one with its "basi" line) that
// starts at i; returns the first line after it.
int32_t Block_Reader::Basr(int32_t i) {
  // The r-th basr line of the run belongs to representation r.
  int32_t r = 0;
  int32_t j = i;
  while (j < last) {
    const std::string l = Lower_Line(file, j);
    if (Skipped(l)) {
      ++j;
      continue;
    }
    if (!Starts_With(l, "basr")) break;
    ++r;
    const std::string tail = " of irrep " + Int_Text(r, 3) + " for symmetry operator # " + Int_Text(n, 3);
    if (r > Max_Irreps) {
      Set_Err_Magnetic_Symmetry(" Too many irreducible representations, the maximum allowed is " +
                                std::to_string(Max_Irreps) + "!");
      return last;
    }
    // The absolute value is the number of functions, three numbers each. With -2, six real parts
    // come from the basr line and six imaginary parts from the basi line; with 2 the imaginary
    // parts stay zero.
    const int32_t nb = model.Num_Basis[static_cast<std::size_t>(r - 1)];
    const int32_t b = std::abs(nb);
    std::array<float, 3 * Max_Basis> re{}, im{};
    if (b > 0 &&
        !Read_Floats(From_Column(l, 5), std::span<float>(re.data(), static_cast<std::size_t>(3 * b)))) {
      Set_Err_Magnetic_Symmetry(" Error reading basis fuctions (BASR)" + tail);
      // Returning last ends the caller's walk, while the error flag set above tells it why.
      return last;
    }
    if (nb < 0) {
      // Comment and blank lines may stand between a basr line and its basi line.
      const int32_t jb = Next_Line(j);
      const std::string li = Lower_Line(file, jb);
      if (jb >= last || !Starts_With(li, "basi")) {
        Set_Err_Magnetic_Symmetry(" Lacking BASI keyword" + tail);
        return last;
      }
      if (!Read_Floats(From_Column(li, 5), std::span<float>(im.data(), static_cast<std::size_t>(3 * b)))) {
        Set_Err_Magnetic_Symmetry(" Error reading basis fuctions (BASI)" + tail);
        return last;
      }
      // Moves to the basi line, so that the step at the end of the loop goes past both.
      j = jb;
    }
    // Component c of function f sits at 3 f + c in the line: the third component of the second
    // function is item 5, counted from 0.
    auto& bf = model.Basis_Functions[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(n - 1)];
    for (int32_t f = 0; f < b; ++f)
      for (int32_t c = 0; c < 3; ++c)
        bf[static_cast<std::size_t>(f)][static_cast<std::size_t>(c)] = {
            re[static_cast<std::size_t>(3 * f + c)], im[static_cast<std::size_t>(3 * f + c)]};
    ++j;
  }
  return j;
}

void Block_Reader::Matom(int32_t j) {
  ++a;
  Magnetic_Atom& at = atoms.Atoms[static_cast<std::size_t>(a - 1)];
  // Taken as written, because lower case would change the atom's label and scattering symbol.
  const std::string line = Kept_Line(file, j);
  if (!Read_Free(From_Column(line, 6),
                 {records::Target(at.Label, vdl::atoms::Magnetic_Label_Length),
                  records::Target(at.Scatt_Symbol, vdl::atoms::Scatt_Symbol_Length),
                  records::Target(at.Coords[0]), records::Target(at.Coords[1]), records::Target(at.Coords[2]),
                  records::Target(at.Biso), records::Target(at.Occ)})) {
    Set_Err_Magnetic_Symmetry(" Error reading magnetic atom #" + Int_Text(a, 4));
    return;
  }
  // Raised after a good read, which guarantees to Skp and Bfcoef that a is at least 1.
  skp_allowed = bfcoef_allowed = true;
}

// The crystal components of a vector given as modulus and the angles phi
// and theta in degrees.
Vec3R Spherical_To_Crystal(const Vec3R& v, const Vec3R& lengths, const vdl::cell::Mat3R& orth_cr) {
  vdl::math3d::Vec3<float> cart{};
  // v holds modulus, phi, theta, while the call takes theta before phi, hence the swapped indices.
  vdl::math3d::Spherical_To_Cartesian_sp(v[0], v[2], v[1], cart, "D");
  Vec3R c{};
  for (std::size_t i = 0; i < 3; ++i) {
    float s = 0.0f;
    // The matrix gives fractional components, and the cell length brings them to the scale of the
    // moment. On an orthogonal axis of length 4 the matrix entry is 0.25: a Cartesian 2 becomes
    // 0.5 and then 2 again.
    for (std::size_t m = 0; m < 3; ++m) s += orth_cr[i][m] * cart[m];
    c[i] = lengths[i] * s;
  }
  return c;
}

void Block_Reader::Skp(const std::vector<int32_t>& run) {
  Magnetic_Atom& at = atoms.Atoms[static_cast<std::size_t>(a - 1)];
  int32_t f = 0;
  // Looked up when the run is met, so the spherical line has to come before the skp lines it
  // applies to.
  const bool spherical = model.Moment_Frame == "Spherical_Frame";
  for (const int32_t j : run) {
    ++f;
    if (f > Max_Coefficient_Sets) {
      Set_Err_Magnetic_Symmetry(" Too many Fourier Coefficients, the maximum allowed is 12! ");
      return;
    }
    int32_t set = 0, matrix = 0;
    Vec3R re{}, im{};
    float phase = 0.0f;
    const bool ok = Read_Free(From_Column(Lower_Line(file, j), 4),
                              {records::Target(set), records::Target(matrix), records::Target(re[0]),
                               records::Target(re[1]), records::Target(re[2]), records::Target(im[0]),
                               records::Target(im[1]), records::Target(im[2]), records::Target(phase)});
    // The set number comes from the file and becomes an index, so its range is tested before use.
    // It need not equal the position f of the line in the run.
    if (!ok || set < 1 || set > Max_Coefficient_Sets) {
      Set_Err_Magnetic_Symmetry(" Error reading Fourier Coefficient #" + Int_Text(f, 3));
      return;
    }
    const auto s = static_cast<std::size_t>(set - 1);
    at.N_Kvec = f;
    at.Mag_Matrix[s] = matrix;
    at.Mphask[s] = phase;
    // The spherical values are kept beside the converted ones. Without a cell the lengths and the
    // matrix are zero and so is the result; Read_Magnetic_Structure then reports the lacking cell.
    if (spherical) {
      at.Rk_Spher[s] = re;
      at.Ik_Spher[s] = im;
      re = Spherical_To_Crystal(re, lengths, orth_cr);
      im = Spherical_To_Crystal(im, lengths, orth_cr);
    }
    at.Rk[s] = re;
    at.Ik[s] = im;
  }
}

void Block_Reader::Chi(std::string_view line) {
  if (a < 1) return;  // no atom to take it
  Magnetic_Atom& at = atoms.Atoms[static_cast<std::size_t>(a - 1)];
  if (!Read_Floats(From_Column(line, 4), at.Chi)) {
    Set_Err_Magnetic_Symmetry(" Error reading Local Susceptibility Coefficient for atom #" + Int_Text(a, 3));
    return;
  }
  const auto& c = at.Chi;
  // Isotropic means equal diagonal values and vanishing off-diagonal ones, within 1e-5. (0.5, 0.5,
  // 0.5, 0, 0, 0) is "isotr"; changing the third value to 0.6 makes it "aniso".
  const bool isotropic = std::fabs(c[0] - c[1]) < 1.0e-5f && std::fabs(c[0] - c[2]) < 1.0e-5f &&
                         std::fabs(c[1] - c[2]) < 1.0e-5f &&
                         std::fabs(c[3]) + std::fabs(c[4]) + std::fabs(c[5]) < 1.0e-5f;
  at.Chi_Kind = isotropic ? "isotr" : "aniso";
}

// Reads a line in two steps, since the number of coefficients depends on the representation it
// names. For "bfcoef 1 2 0.5 0.3 0.0", with two basis functions in representation 2, the first
// step gives set 1 and representation 2, the second also the coefficients 0.5 and 0.3 and the
// phase 0. The irreps line must therefore come earlier.
void Block_Reader::Bfcoef(const std::vector<int32_t>& run, int32_t next) {
  Magnetic_Atom& at = atoms.Atoms[static_cast<std::size_t>(a - 1)];
  int32_t f = 0;
  for (std::size_t q = 0; q < run.size(); ++q) {
    const int32_t j = run[q];
    const std::string l = Lower_Line(file, j);
    // Lines after the first of the run, and at the end the line that follows it, are echoed to
    // unit 6.
    if (q > 0) records::Write_Formatted(6, "(I6,A)", {j, "  -> " + l});
    ++f;
    if (f > Max_Coefficient_Sets) {
      Set_Err_Magnetic_Symmetry(" Too many sets of Coefficients, the maximum allowed is 12! ");
      return;
    }
    const std::string_view values = From_Column(l, 7);
    int32_t set = 0, irrep = 0;
    const std::string fail = " Error reading Coefficient of Basis Functions #" + Int_Text(f, 3);
    if (!Read_Free(values, {records::Target(set), records::Target(irrep)}) || set < 1 ||
        set > Max_Coefficient_Sets || irrep < 1 || irrep > Max_Irreps) {
      Set_Err_Magnetic_Symmetry(fail);
      return;
    }
    const auto s = static_cast<std::size_t>(set - 1);
    const int32_t b = std::abs(model.Num_Basis[static_cast<std::size_t>(irrep - 1)]);
    float phase = 0.0f;
    std::vector<records::Target> t{records::Target(set), records::Target(irrep)};
    for (int32_t i = 0; i < b; ++i) t.emplace_back(at.Basis_Coef[s][static_cast<std::size_t>(i)]);
    t.emplace_back(phase);
    if (!Read_Free(values, t)) {
      Set_Err_Magnetic_Symmetry(fail);
      return;
    }
    at.N_Kvec = f;
    // Here the field holds the number of the representation; for skp lines it holds that of the
    // magnetic matrix.
    at.Mag_Matrix[s] = irrep;
    at.Mphask[s] = phase;
  }
  if (!run.empty() && next < last)
    records::Write_Formatted(6, "(I6,A)", {next, "  -> " + Lower_Line(file, next)});
}

// Replaces the operators of the model by those of the crystal's space group, taken from the first
// spg or spaceg line. The search covers the whole file, as that line may stand outside the
// magnetic block. Without such a line the model keeps the operators it has.
void Block_Reader::Field_Induced() {
  std::string text;
  for (int32_t j = 1; j <= file.N_Lines && j <= static_cast<int32_t>(file.Lines.size()); ++j) {
    const std::string l = Lower_Line(file, j);
    if (Starts_With(l, "spg") || Starts_With(l, "spaceg")) {
      const std::size_t blank = l.find(' ');
      text = blank == std::string::npos ? std::string() : Left_Adjusted(Kept_Line(file, j).substr(blank));
      vdl::symmetry::Space_Group group;
      vdl::symmetry::Set_SpaceGroup(text, group);
      const int32_t nr = group.Num_Reduced_Ops;
      const int32_t centre = group.Centrosymmetry_Code;
      model.Crystal_Centre = centre;
      model.Magnetic_Centre = 1;
      model.Lattice = vdl::Fit(group.HM_Symbol, 1);
      // A centre off the origin lists the reduced set alone.
      const auto entries = static_cast<std::size_t>(nr * std::max(centre, 1));
      model.Sym_Ops.assign(entries, {});
      model.Sym_Op_Texts.assign(entries, {});
      model.Mag_Ops.assign(entries, std::vector<Mag_Sym_Op>(1));
      model.Mag_Op_Texts.assign(entries, std::vector<std::string>(1));
      for (int32_t i = 0; i < nr && static_cast<std::size_t>(i) < group.Operators.size(); ++i) {
        const auto& op = group.Operators[static_cast<std::size_t>(i)];
        model.Sym_Op_Texts[static_cast<std::size_t>(i)] = vdl::Fit(
            group.Operator_Texts[static_cast<std::size_t>(i)], Op_Text_Length);
        // The zero vector leaves the translation out, and the letters are then changed to those of
        // a moment: an operator -x,y+1/2,-z gives "-u,v,-w, 0.0". The added 0.0 is the phase that
        // Complete reads after the last comma.
        std::string m = vdl::symmetry::Get_Op_Text(op.Rotation, Vec3R{});
        for (char& ch : m) {
          if (ch == 'x') ch = 'u';
          if (ch == 'y') ch = 'v';
          if (ch == 'z') ch = 'w';
        }
        model.Mag_Op_Texts[static_cast<std::size_t>(i)][0] = vdl::Fit(m + ", 0.0", Op_Text_Length);
      }
      // From here on n counts the operators of the space group; any symm lines read before no
      // longer matter.
      n = nr;
      // The texts hold one magnetic matrix per operator.
      k = std::min(k, 1);
      // Sized again for the new n and filled with one value, so the comparison of counts in
      // Complete holds.
      k_of_op.assign(static_cast<std::size_t>(nr), k);
      return;
    }
  }
}

// Runs once all lines are in: checks the matrix counts, parses the texts, adds the operators made
// by the inversion, sets the centring and the multiplicity, and links atoms to the form-factor
// table. Parsing must come before the inversion step, which copies from the parsed matrices.
void Block_Reader::Complete() {
  model.Mag_Ops_Per_Op = k;
  model.Num_Reduced_Ops = n;
  model.Num_Prop_Vectors = n_kvect;
  for (int32_t i = 0; i < n; ++i)
    if (k_of_op[static_cast<std::size_t>(i)] != k) {
      Set_Err_Magnetic_Symmetry(" Symmetry operator #" + Int_Text(i + 1, 3) + " has" +
                                Int_Text(k_of_op[static_cast<std::size_t>(i)], 3) +
                                " magnetic matrices, the last one has" + Int_Text(k, 3));
      return;
    }
  for (int32_t i = 0; i < n; ++i) {
    const auto si = static_cast<std::size_t>(i);
    auto& op = model.Sym_Ops[si];
    vdl::symmetry::Read_Op_String(model.Sym_Op_Texts[si], 1, op.Rotation, &op.Translation);
    // The loop also stops at the first text that fails, so the test after it reports the message
    // of that failure.
    for (int32_t m = 0; m < k && !vdl::symmetry::Err_Symmetry; ++m) {
      const auto sm = static_cast<std::size_t>(m);
      const std::string& text = model.Mag_Op_Texts[si][sm];
      int32_t ignored = 0;
      vdl::symmetry::Read_Sym_Op_Text(text, model.Mag_Ops[si][sm].Rotation, ignored);
      // The reader's integer is not enough here, because the fourth item may be a fraction; it is
      // read again as a real number.
      model.Mag_Ops[si][sm].Time_Inversion = Value_After_Last_Comma(text);
    }
    if (vdl::symmetry::Err_Symmetry) {
      Set_Err_Magnetic_Symmetry(" Error reading symmetry: " +
                                std::string(vdl::Used(vdl::symmetry::Err_Symmetry_Mess)));
      return;
    }
  }
  // Operator i gets its partner at n + i. The translation is negated and brought into [0, 1): 0.25
  // becomes 0.75, and 0.5 stays 0.5.
  if (model.Crystal_Centre == 2) {
    for (int32_t i = 0; i < n; ++i) {
      const auto si = static_cast<std::size_t>(i);
      const auto sj = static_cast<std::size_t>(n + i);
      auto& inv = model.Sym_Ops[sj];
      const auto& op = model.Sym_Ops[si];
      for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) inv.Rotation[r][c] = -op.Rotation[r][c];
      inv.Translation = detail::Reduce_Mod1(
          Vec3R{-op.Translation[0], -op.Translation[1], -op.Translation[2]});
      model.Sym_Op_Texts[sj] = vdl::symmetry::Get_Op_Text(inv.Rotation, inv.Translation, Op_Text_Length);
      for (int32_t m = 0; m < k; ++m) {
        const auto sm = static_cast<std::size_t>(m);
        Mag_Sym_Op mo = model.Mag_Ops[si][sm];
        // With Magnetic_Centre 1 the partner's matrix and phase change sign; with 2, set by
        // magcent, they are copied as they are.
        if (model.Magnetic_Centre == 1) {
          for (auto& row : mo.Rotation)
            for (auto& e : row) e = -e;
          mo.Time_Inversion = -mo.Time_Inversion;
        }
        model.Mag_Ops[sj][sm] = mo;
      }
    }
  }
  // The counts include the zero vector, which stays in cv[0] after the clearing. That is why C
  // gives 2, R 3 and F 4, and another letter such as P gives 1.
  const std::string lat = model.Lattice;
  auto& cv = model.Centring_Vectors;
  cv = {};
  const float h = 0.5f, t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
  if (lat == "A") {
    cv[1] = {0, h, h};
    model.Num_Centring = 2;
  } else if (lat == "B") {
    cv[1] = {h, 0, h};
    model.Num_Centring = 2;
  } else if (lat == "C") {
    cv[1] = {h, h, 0};
    model.Num_Centring = 2;
  } else if (lat == "I") {
    cv[1] = {h, h, h};
    model.Num_Centring = 2;
  } else if (lat == "R") {
    cv[1] = {t2, t1, t1};
    cv[2] = {t1, t2, t2};
    model.Num_Centring = 3;
  } else if (lat == "F") {
    cv[1] = {0, h, h};
    cv[2] = {h, 0, h};
    cv[3] = {h, h, 0};
    model.Num_Centring = 4;
  } else {
    model.Num_Centring = 1;
  }
  model.Multip = 0;
  if (model.Crystal_Centre == 1) model.Multip = n * model.Num_Centring;
  // Four operators, a centre and a C lattice make 2 * 4 * 2 = 16.
  if (model.Crystal_Centre == 2) model.Multip = 2 * n * model.Num_Centring;

  // The table has to be filled before it is searched.
  vdl::scattering_tables::Set_Magnetic_FF_Tables();
  const auto& table = vdl::scattering_tables::Magnetic_FF_J0;
  for (Magnetic_Atom& at : atoms.Atoms) {
    const std::string symbol = vdl::strings::Upper_Copy(at.Scatt_Symbol);
    for (std::size_t e = 0; e < table.size() && e < 119; ++e)
      if (vdl::Same_Text(table[e].Symbol, symbol)) {
        // Stored 1-based. A symbol that no entry matches leaves the index as it was.
        at.Aux_Index[0] = static_cast<int32_t>(e + 1);
        break;
      }
  }
}

void Block_Reader::Read() {
  Count();
  if (Failed()) return;
  int32_t i = first + 1;
  while (i < last) {
    const std::string l = Lower_Line(file, i);
    // One line is the default step; the keywords that take a run of lines move next past the run.
    // A line with an unknown keyword is stepped over without an error.
    int32_t next = i + 1;
    if (Skipped(l)) {
      i = next;
      continue;
    }
    if (Starts_With(l, "magmod")) {
      std::string name;
      if (!Read_Free(From_Column(l, 8), {records::Target(name, 30)})) {
        Set_Err_Magnetic_Symmetry(" Error reading magnetic model name in magnetic phase");
        return;
      }
      // The name comes from the lower-case line and is stored that way.
      model.Model_Name = name;
    } else if (Starts_With(l, "mag_field")) {
      float field = 0.0f;
      Vec3R dir{};
      if (!Read_Free(From_Column(l, 10), {records::Target(field), records::Target(dir[0]),
                                          records::Target(dir[1]), records::Target(dir[2])})) {
        Set_Err_Magnetic_Symmetry(" Error reading magnetic field in magnetic phase");
        return;
      }
      atoms.Applied_Field = field;
      atoms.Field_Direction = dir;
      // A weaker field is stored, but the operators stay those given in the block.
      if (field > 1.0e-4f) atoms.Field_Induced = true;
    } else if (Starts_With(l, "lattice")) {
      std::string word;
      if (!Read_Free(From_Column(l, 9), {records::Target(word, 2)}) || word.empty()) {
        Set_Err_Magnetic_Symmetry(" Error reading lattice type in magnetic phase");
        return;
      }
      // A leading minus marks a centric lattice: "-C" gives lattice C and centre 2, "c" gives C
      // and centre 1.
      const bool centric = word[0] == '-';
      const std::string letter = centric ? word.substr(1, 1) : word.substr(0, 1);
      model.Lattice = vdl::strings::Upper_Copy(letter);
      model.Crystal_Centre = centric ? 2 : 1;
    } else if (Starts_With(l, "spherical")) {
      model.Moment_Frame = "Spherical_Frame";
      if (!have_cell) spherical_without_cell = true;
    } else if (Starts_With(l, "magcent")) {
      model.Magnetic_Centre = 2;
    } else if (Starts_With(l, "kvect")) {
      // The run is gathered even when it is not used, because next must move past it.
      const auto run = Run(i, "kvect", next);
      if (!kvect_done) Kvect(run);
      kvect_done = true;
    } else if (Starts_With(l, "magdom")) {
      const auto run = Run(i, "magdom", next);
      if (domains && !magdom_done) Magdom(run);
      magdom_done = true;
    } else if (Starts_With(l, "irreps")) {
      Irreps(l);
    } else if (Starts_With(l, "icomp")) {
      const auto run = Run(i, "icomp", next);
      if (irreps_read && !icomp_done) {
        Icomp(run);
        icomp_done = true;
      }
    } else if (Starts_With(l, "shubnikov")) {
      // Cut from the line as written, since the case of the letters in a symbol has a meaning.
      const std::string symbol = Left_Adjusted(From_Column(Kept_Line(file, i), 10), 30);
      // Clears an error left by earlier work, which would otherwise be taken for a failure of this
      // symbol.
      vdl::symmetry::Init_Err_Symmetry();
      vdl::magnetic::Set_Magnetic_Symmetry_From_Symbol(symbol, shubnikov_work, model);
      if (vdl::symmetry::Err_Symmetry) {
        Set_Err_Magnetic_Symmetry(" Error reading symmetry: " +
                                  std::string(vdl::Used(vdl::symmetry::Err_Symmetry_Mess)));
        return;
      }
      shubnikov_read = true;
    } else if (Starts_With(l, "symm")) {
      // Once a Shubnikov symbol is read it supplies the symmetry, and symm, msym and basr lines
      // are passed over.
      if (!shubnikov_read) Symm(l);
    } else if (Starts_With(l, "msym")) {
      const auto run = Run(i, "msym", next);
      if (msym_allowed && !shubnikov_read) Msym(run);
      msym_allowed = false;
    } else if (Starts_With(l, "basr")) {
      if (basr_allowed && !shubnikov_read) {
        // Basr walks the lines itself, because the basi lines between the basr lines would break a
        // plain run.
        next = Basr(i);
      } else {
        Run(i, "basr", next);
      }
      basr_allowed = false;
    } else if (Starts_With(l, "matom")) {
      Matom(i);
    } else if (Starts_With(l, "skp")) {
      const auto run = Run(i, "skp", next);
      if (skp_allowed) Skp(run);
      skp_allowed = false;
    } else if (Starts_With(l, "chi")) {
      Chi(l);
    } else if (Starts_With(l, "bfcoef")) {
      const auto run = Run(i, "bfcoef", next);
      if (bfcoef_allowed) Bfcoef(run, next);
      bfcoef_allowed = false;
    }
    if (Failed()) return;
    i = next;
  }
  // Has to come before Complete, which parses the operator texts written here.
  if (atoms.Field_Induced) Field_Induced();
  Complete();
}

}  // namespace

void Read_Magnetic_Structure(const File_Lines& file, int32_t& first, int32_t& last, Magnetic_Symmetry& model,
                             Magnetic_Atom_List& atoms, vdl::magnetic::Shubnikov_Group* shubnikov,
                             Magnetic_Domain* domains, const vdl::cell::Cell_Type* cell) {
  // The outputs are emptied before anything can fail, so no result of an earlier call survives an
  // error.
  model = Magnetic_Symmetry{};
  atoms = Magnetic_Atom_List{};
  if (shubnikov) *shubnikov = vdl::magnetic::Shubnikov_Group{};
  if (domains) *domains = Magnetic_Domain{};
  vdl::magnetic::Init_Err_Magnetic_Symmetry();

  const auto n_lines = static_cast<int32_t>(std::min<std::size_t>(file.Lines.size(), INT32_MAX));
  // A zero in first or last asks for the start or end of the file. Both also carry a result back:
  // the lines that open and close the block, with 0 for one not found.
  if (first == 0) first = 1;
  if (last == 0) last = n_lines;
  if (last > n_lines) last = n_lines;
  if (last < first) {
    first = last = 0;
    Set_Err_Magnetic_Symmetry(" No magnetic phase found in file!");
    return;
  }
  int32_t start = 0, end = 0;
  for (int32_t j = std::max(first, 1); j <= last; ++j) {
    const std::string l = Lower_Line(file, j);
    // A marker line with "!" or "#" anywhere in it is not taken as a marker.
    if (Contains(l, "!") || Contains(l, "#")) continue;
    // A later opening line replaces an earlier one until the first closing line ends the search.
    if (Starts_With(l, "mag_structure")) start = j;
    if (Starts_With(l, "end_mag")) {
      end = j;
      break;
    }
  }
  first = start;
  last = end;
  if (start == 0 || end == 0) {
    Set_Err_Magnetic_Symmetry(" No magnetic phase found in file!");
    return;
  }
  // Sets the defaults that the block's lines may then override, such as lattice P and no centre.
  vdl::magnetic::Init_Magnetic_Symmetry(model);

  Block_Reader reader(file, first, last, model, atoms, domains);
  if (cell) {
    reader.have_cell = true;
    reader.lengths = cell->Cell_Lengths;
    reader.orth_cr = cell->Orth_Cr_cel;
  }
  reader.Read();
  if (vdl::magnetic::Err_Magnetic_Symmetry) return;
  if (shubnikov) {
    // A caller who passes a group insists on one: a block without a shubnikov line is then an
    // error.
    if (reader.shubnikov_read) {
      *shubnikov = reader.shubnikov_work;
    } else {
      Set_Err_Magnetic_Symmetry(" Shubnikov Group has not been provided ");
      return;
    }
  }
  // Reported last, so a failure met while reading keeps its own message.
  if (reader.spherical_without_cell)
    Set_Err_Magnetic_Symmetry(
        " Cell argument is needed when Spherical components are used for Fourier Coefficients!");
}

}  // namespace vdl::magnetic_structure
