// The symmetry section of a phase: the operators of its group (symbol
// phases) or the operators given in the file with their magnetic and
// displacement matrices or the basis functions of their representations,
// and the time-reversal line; the magnetic space group of a Shubnikov
// phase and the crystallographic group made from it.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "qd/pcr_reader/internal.hpp"
#include "qd/pcr_reader/pcr_reader.hpp"
#include "qd/pcr_reader/source.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/magnetic_pcr.hpp"
#include "vdl/strings/findfmt.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"
#include "vdl/symmetry/builder.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"
#include "vdl/symmetry/rotations.hpp"
#include "vdl/symmetry/state.hpp"

namespace qd::pcr_reader {

namespace fmt = vdl::strings;
namespace sym = vdl::symmetry;
namespace mag = vdl::magnetic;
using namespace detail;

namespace {

// Fills the symmetry of a phase by one of three routes: operators written out in the file, a
// space-group symbol with an optional line of time-reversal signs, or a magnetic-group block. For
// written operators the counts are read and checked first because they steer the later loops; the
// operators follow one by one, repeats are dropped, and the rest are stored as rotation numbers
// and translations. The text lines are kept beside them for rewriting the file. Errors of the
// symmetry library are shared state, so they are cleared once handled and one failure is not taken
// for another.
constexpr std::size_t Op_Text_Length = 80;

// The sign of Jbt is ignored, so a type and its negative are treated alike.
bool Is_Magnetic(std::int32_t jbt) {
  const std::int32_t a = std::abs(jbt);
  return a == Abs_Jbt_Magnetic || a == Abs_Jbt_User_Magnetic || a == Abs_Jbt_Crystal_Magnetic ||
         a == Abs_Jbt_Modulated;
}

// Expands along the first row in integers, so the tests against +1 and -1 are exact. The operator
// x,-y,z gives -1.
std::int32_t Determinant(const sym::Rot3& r) {
  return r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
         r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
         r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
}

std::string Phase_Number(std::int32_t iph) { return I_Field(iph, 2); }

// One operator of the section with its matrices as read, before the
// duplicate test.
struct Operator_In {
  sym::Rot3 Rotation{};
  Vec3R Translation{};
  std::array<sym::Rot3, Max_Mag_Matrices> Mag{};
  std::array<float, Max_Mag_Matrices> Mag_Phase{};
  std::array<sym::Rot3, Max_Mag_Matrices> Dep{};
  std::array<float, Max_Mag_Matrices> Dep_Phase{};
};

// Working state of one section. Check_Limits settles Magnetic, Basis and Offset, and Read_Operator
// sets Generators. Op_Texts holds the operators in file order, repeats included, until
// Set_SpaceGroup takes them.
struct Section {
  std::int32_t Iph = 0;
  bool Magnetic = false, Basis = false, Generators = false;
  std::int32_t Offset = 0;  // representations of the phases before
  std::vector<std::string> Op_Texts;
};

void Store_Line(Phase_Control& ph, const std::string& line) {
  // Kept whole: the rewritten file gives the line back as it was read.
  ph.Sym_Lines.push_back(std::string(vdl::Used(line)));
}

// Checks the counts and also settles them: Cen, MagMat and DepMat may change here, so it must run
// before a loop uses them. Matrix counts that the phase type has no use for are zeroed rather than
// refused, which is why the zeroing stands before the range tests.
bool Check_Limits(Phase_Control& ph, Section& s) {
  const std::int32_t iph = s.Iph;
  // 1 without and 2 with the inversion at the origin; below 1 is taken as 1.
  if (ph.Cen > 2) {
    Reader_Error(100, " The centring code (Cen = " + std::to_string(ph.Cen) +
                          ") must be 1 or 2. Phase: " + I_Field(iph, 3));
    return false;
  }
  if (ph.Cen < 1) ph.Cen = 1;
  // Operators with time reversal bring one magnetic matrix, the one Read_Shubnikov_Operator builds
  // in Mag[0], so the count from the file is replaced. In a phase that is not magnetic the zeroing
  // below takes it back.
  if (ph.Isy == 2) ph.MagMat = 1;
  s.Magnetic = Is_Magnetic(ph.Jbt);
  s.Basis = s.Magnetic && ph.Isy == -2;
  if (s.Basis) {
    // Counts of the file: added up in 64 bits before they are compared.
    std::int64_t offset = 0;
    // The basis tables are shared between phases, so this phase starts after the representations
    // of those before it. MagMat may be negative there, hence the absolute values: earlier counts
    // of -2 and 1 give an offset of 3, and the first representation here is number 4.
    for (std::int32_t q = 1; q < iph; ++q) offset += std::llabs(Phase(q).MagMat);
    const std::int64_t total = offset + std::llabs(ph.Ireps);
    if (total > Max_Irreps_Total) {
      Reader_Error(100, " Too many irreducible representations. Phase: " + I_Field(iph, 3));
      return false;
    }
    s.Offset = static_cast<std::int32_t>(offset);
    Irreps_Total = static_cast<std::int32_t>(total);
  }
  if (!s.Magnetic) ph.MagMat = 0;
  if (std::abs(ph.Jbt) != Abs_Jbt_Modulated) ph.DepMat = 0;
  // A negative MagMat is accepted with basis functions alone, where it is a copy of Ireps whose
  // sign asks for imaginary parts. Elsewhere it would be a meaningless loop count.
  if (ph.MagMat > Max_Mag_Matrices || (!s.Basis && ph.MagMat < 0)) {
    Reader_Error(100, " Too many magnetic rotation matrices in phase " + Phase_Number(iph));
    return false;
  }
  if (ph.DepMat > Max_Mag_Matrices || ph.DepMat < 0) {
    Reader_Error(100, " Too many atomic shifts rotation matrices in phase " + Phase_Number(iph));
    return false;
  }
  // Operators given as words with their time reversal have no lines for
  // displacement matrices: the waves of the atoms would move by none.
  if (ph.Isy == 2 && ph.DepMat != 0) {
    Reader_Error(100,
                 " Displacement matrices (DepMat = " + std::to_string(ph.DepMat) +
                     ") cannot follow operators with time reversal (Isy = 2); set DepMat 0 or use Isy 1. "
                     "Phase: " +
                     I_Field(iph, 3));
    return false;
  }
  if (ph.Nsym < 1 || ph.Nsym > Max_Operators) {
    Reader_Error(100, " The number of symmetry operators (Nsym = " + std::to_string(ph.Nsym) +
                          ") must be from 1 to " + std::to_string(Max_Operators) +
                          ". Phase: " + I_Field(iph, 3));
    return false;
  }
  if (ph.Laue < 1 || ph.Laue > 16) {
    Reader_Error(100, " The Laue class number (Laue = " + std::to_string(ph.Laue) +
                          ") must be from 1 to 16. Phase: " + I_Field(iph, 3));
    return false;
  }
  // Atoms carry nine basis-function coefficients.
  if (s.Basis && (ph.N_Bas < 0 || ph.N_Bas > 9)) {
    Reader_Error(100, " The number of basis functions (N_Bas = " + std::to_string(ph.N_Bas) +
                          ") must be from 0 to 9. Phase: " + I_Field(iph, 3));
    return false;
  }
  return true;
}

// The layout follows the phase type: a modulated phase gives both matrix counts, Isy -2 gives
// Ireps and N_Bas and then a second line of indicators, and the rest give four counts.
bool Read_Count_Line(Phase_Control& ph) {
  if (std::abs(ph.Jbt) == Abs_Jbt_Modulated)
    return Read_Data("iiiii", {ph.Nsym, ph.Cen, ph.Laue, ph.DepMat, ph.MagMat});
  if (ph.Isy == -2) {
    if (!Read_Data("iiiii", {ph.Nsym, ph.Cen, ph.Laue, ph.Ireps, ph.N_Bas})) return false;
    // Carried over with its sign: Check_Limits adds up the representations of earlier phases from
    // MagMat.
    ph.MagMat = ph.Ireps;
    if (ph.N_Bas < 0 || ph.N_Bas > Max_Basis) return true;  // refused with the other limits
    std::vector<records::Target> t;
    for (std::int32_t k = 0; k < ph.N_Bas; ++k) t.emplace_back(ph.Ri_Indicator[static_cast<std::size_t>(k)]);
    return Read_Data_Span(std::string(12, 'i'), t);
  }
  return Read_Data("iiii", {ph.Nsym, ph.Cen, ph.Laue, ph.MagMat});
}

// A matrix line "msym u,v,w,phase" (the leading word optional); false,
// the reader's error set, when the phase is not one number.
bool Matrix_From_Text(const std::string& text, sym::Rot3& m, float& phase, std::int32_t iph) {
  // ti is an integer that is not used afterwards; the phase, a real number, is read from the same
  // text by Read_Op_Number.
  std::int32_t ti = 0;
  sym::Read_Sym_Op_Text(text, m, ti);
  if (Read_Op_Number(text, "phase", phase)) return true;
  Reader_Error(100, " Error reading the phase of a matrix line of phase: " + Phase_Number(iph));
  return false;
}

// The next line of the section that does not begin with "!", stored.
bool Take_Section_Line(Phase_Control& ph, std::string& line, const std::string& failure) {
  // A line is stored as soon as it is read, before its blanks are checked, so a line refused there
  // is in Sym_Lines too.
  if (Take_Significant(line) != records::Ok) {
    Reader_Error(100, failure);
    return false;
  }
  Store_Line(ph, line);
  return Blanks_Are_Plain(line);
}

// Takes two to four words: a leading word that is not looked at, the operator, and its time
// inversion, joined to the operator or standing as the third word. The third word may instead give
// the action on the moments in u,v,w or mx,my,mz form, and then no time inversion is read. A
// fourth word is accepted but not used. The operator goes back in text for the space group, and
// its magnetic matrix goes to Mag[0] with phase 0.
bool Read_Shubnikov_Operator(Phase_Control& ph, const Section& s, const std::string& line, Operator_In& op,
                             std::string& text) {
  std::string cut = line;
  // Drops a trailing remark, whose words would otherwise count towards the limit of four.
  if (const std::size_t bang = cut.find('!'); bang != std::string::npos && bang > 0) cut.resize(bang);
  std::array<std::string, 10> words;
  std::int32_t n = 0;
  fmt::Split_Words(cut, words, n, 40);
  if (n < 2 || n > 4) {
    Reader_Error(100, " Error in Shubnikov operator: " + std::string(vdl::Used(line)) +
                          ", for phase: " + Phase_Number(s.Iph));
    return false;
  }
  // The time inversion is +1 or -1.
  std::int32_t theta = 0;
  bool from_theta = true;
  // With two words the sign is the tail of the operator word, as in x,y,z,-1. The split leaves the
  // operator in text and the sign in written.
  if (n == 2) {
    const std::string& w = words[1];
    std::string written;
    if (!sym::Split_Trailing_Number(w, text, written) || !vdl::strings::Read_One_Value(written, theta) ||
        (theta != 1 && theta != -1)) {
      Reader_Error(100,
                   " Error Reading the time inversion part of the operator: " + w +
                       "  for phase: " + Phase_Number(s.Iph),
                   " => the time inversion, '" + written + "', is not +1 or -1");
      return false;
    }
  } else {
    text = words[1];
    const std::string& w = words[2];
    // A letter u marks one moment form and mx, in one case throughout, the other. Without either
    // the word has to be the number +1 or -1.
    const bool u_form = w.find_first_of("uU") != std::string::npos;
    const bool m_form = w.find("mx") != std::string::npos || w.find("MX") != std::string::npos;
    if (!u_form && !m_form) {
      if (!vdl::strings::Read_One_Value(w, theta) || (theta != 1 && theta != -1)) {
        Reader_Error(100,
                     " Error Reading the time inversion part of the operator: " + w +
                         "  for phase: " + Phase_Number(s.Iph),
                     " => the time inversion, '" + w + "', is not +1 or -1");
        return false;
      }
    } else {
      from_theta = false;
      std::string m = w;
      // Rewrites the m form in u,v,w: -mx,my,-mz becomes -u,v,-w. The m is blanked in the loop and
      // erased after it, because erasing would upset the walk over the string.
      if (!u_form) {
        for (char& c : m) {
          if (c == 'm' || c == 'M') c = ' ';
          if (c == 'x' || c == 'X') c = 'u';
          if (c == 'y' || c == 'Y') c = 'v';
          if (c == 'z' || c == 'Z') c = 'w';
        }
        m.erase(std::remove(m.begin(), m.end(), ' '), m.end());
      }
      std::int32_t ti = 0;
      // The added 0.0 stands where a matrix line has its phase, so the text has the shape that
      // Read_Sym_Op_Text gets from Matrix_From_Text.
      sym::Read_Sym_Op_Text(m + ",0.0", op.Mag[0], ti);
    }
  }
  // Read before the matrix is formed, since the determinant below needs the rotation.
  sym::Read_Op_String(text, 1, op.Rotation, &op.Translation);
  if (from_theta) {
    // A moment is an axial vector: it turns with the rotation times its determinant, and time
    // inversion flips it. For x,-y,z with +1 the factor is -1 and the matrix is -u,v,-w; with -1
    // it is u,-v,w.
    const std::int32_t f = Determinant(op.Rotation) * theta;
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c) op.Mag[0][r][c] = f * op.Rotation[r][c];
  }
  op.Mag_Phase[0] = 0.0f;
  (void)ph;
  return true;
}

// The basis functions of representation offset + r of operator j from
// column 5 of line on: N_Bas vectors of three reals.
bool Read_Basis_Line(const Phase_Control& ph, const std::string& line, std::vector<Vec3R>& table,
                     std::int32_t irrep, std::int32_t j) {
  const std::int32_t n = ph.N_Bas;
  // The targets refer to the elements of v, so it gets its full size here and must not grow while
  // they are in use.
  std::vector<float> v(static_cast<std::size_t>(3 * n));
  std::vector<records::Target> t;
  for (float& x : v) t.emplace_back(x);
  const std::string_view rest = line.size() > 4 ? std::string_view(line).substr(4) : std::string_view();
  // Three values a basis function, as written, and no more.
  fmt::Values_Read r;
  if (n > 0 && fmt::Judge_Line_Values(rest, t, true, r) != fmt::Line_Verdict::Read) {
    const std::string why = fmt::Text_Values_Refusal(rest, t, "the basis functions");
    // Kept with its line number for the message that Reader_Error makes, which the caller asks for
    // next.
    if (!why.empty()) Last_Free_Refusal = {fmt::FindFMT_Line, why};
    return false;
  }
  // Allocated at the first basis line read and then kept: a later phase adds its entries after
  // those already there, so clearing the table here would lose them.
  if (table.empty()) table.assign(Basis_Table_Size, Vec3R{});
  for (std::int32_t b = 1; b <= n; ++b) {
    // Function b starts at 3(b - 1): with N_Bas 2 the second one takes v[3] to v[5].
    const std::size_t i = static_cast<std::size_t>(3 * (b - 1));
    table[Basis_Index(irrep, b, j)] = {v[i], v[i + 1], v[i + 2]};
  }
  return true;
}

// Whether the rotation of operator j, read from fields of the current
// line, is one (determinant +1 or -1): false, the reader's error naming the
// operator and the fields, when it is not (two of its rows alike, a matrix
// written with two numbers in the other order).
bool Rotation_Sound(const Operator_In& op, std::int32_t j, std::int32_t iph, std::string_view fields) {
  const std::int32_t d = Determinant(op.Rotation);
  if (d == 1 || d == -1) return true;
  Reader_Error(100,
               " Symmetry operator " + std::to_string(j) + " of phase " + Phase_Number(iph) + ", " +
                   sym::Get_Op_Text(op.Rotation, op.Translation) + ", is no rotation:",
               " => the determinant of its matrix (" + std::string(fields) + ") is " + std::to_string(d) +
                   ", not +1 or -1");
  return false;
}

// Reads operator j and the matrices that belong to it in one of three layouts. Isy 1 gives numbers
// in fields, Isy 2 gives words with time reversal, and other values give text from column 6,
// followed by basis functions or matrix lines. A successful call adds exactly one text to
// Op_Texts.
bool Read_Operator(Phase_Control& ph, Section& s, std::int32_t j, Operator_In& op) {
  const std::string failure = " Error reading the symmetry operators of phase: " + Phase_Number(s.Iph);
  const std::int32_t line0 = fmt::FindFMT_Line;
  std::string text;
  if (ph.Isy == 1) {
    auto& r = op.Rotation;
    auto& t = op.Translation;
    if (!Read_Data("iiifiiifiiif", {r[0][0], r[0][1], r[0][2], t[0], r[1][0], r[1][1], r[1][2], t[1], r[2][0],
                                    r[2][1], r[2][2], t[2]}))
      return false;
    if (!Rotation_Sound(op, j, s.Iph, "fields 1-3, 5-7 and 9-11")) return false;
    // This layout has no operator text, so one is made from the matrix, because the space group is
    // built from texts.
    s.Op_Texts.push_back(vdl::Fit(sym::Get_Op_Text(r, t), Op_Text_Length));
    // Reads one matrix a line, nine integers row by row and then the phase. It serves both kinds
    // of matrix; those for displacements stand before the magnetic ones in the file.
    const auto matrix_lines = [&](const std::int32_t& count, std::string_view name, auto& m, auto& phase) {
      const Counted_Block block(name, &count);
      for (std::int32_t k = 0; k < count; ++k) {
        auto& a = m[static_cast<std::size_t>(k)];
        if (!Read_Data("IIIIIIIIIF", {a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2], a[2][0], a[2][1],
                                      a[2][2], phase[static_cast<std::size_t>(k)]}))
          return false;
      }
      return true;
    };
    if (std::abs(ph.Jbt) == Abs_Jbt_Modulated && !matrix_lines(ph.DepMat, "DepMat", op.Dep, op.Dep_Phase))
      return false;
    if (s.Magnetic && !matrix_lines(ph.MagMat, "MagMat", op.Mag, op.Mag_Phase)) return false;
    return true;
  }
  // The lines below are counted here, not by FindFMT.
  std::string line;
  if (!Take_Section_Line(ph, line, failure)) return false;
  // The first operator's line decides for the whole section. A leading gen on a later line changes
  // nothing.
  if (j == 1 && (line.rfind("gen", 0) == 0 || line.rfind("GEN", 0) == 0)) s.Generators = true;
  if (ph.Isy == 2) {
    if (!Read_Shubnikov_Operator(ph, s, line, op, text)) return false;
    s.Op_Texts.push_back(vdl::Fit(text, Op_Text_Length));
    return true;
  }
  const std::string_view from6 = line.size() > 5 ? std::string_view(line).substr(5) : std::string_view();
  s.Op_Texts.push_back(vdl::Fit(from6, Op_Text_Length));
  // An operator that does not read is refused at its own line.
  sym::Init_Err_Symmetry();
  sym::Read_Op_String(line, 6, op.Rotation, &op.Translation);
  if (sym::Err_Symmetry) {
    // The message is copied before the error state is reset, because the reader's error is
    // composed afterwards.
    const std::string m = sym::Err_Symmetry_Mess;
    sym::Init_Err_Symmetry();
    Reader_Error(100, " Error in symmetry operator " + std::to_string(j) + " of phase " +
                          Phase_Number(s.Iph) + ":" + m);
    return false;
  }
  if (s.Basis) {
    const Counted_Block block("Ireps", &ph.Ireps);
    // A representation has a line of real parts, and a negative Ireps adds a line of imaginary
    // parts right after it: -2 means four lines for an operator, real and imaginary in turn.
    // Offset moves the numbers past those of the earlier phases.
    for (std::int32_t r = 1; r <= std::abs(ph.Ireps); ++r) {
      if (!Take_Section_Line(ph, line, failure)) return false;
      if (!Read_Basis_Line(ph, line, Basr, s.Offset + r, j)) {
        Reader_Error(
            100, " Error Reading BASR! ...less Basis Functions than asked. Phase: " + Phase_Number(s.Iph));
        return false;
      }
      if (ph.Ireps >= 0) continue;
      if (!Take_Section_Line(ph, line, failure)) return false;
      if (!Read_Basis_Line(ph, line, Basi, s.Offset + r, j)) {
        Reader_Error(
            100, " Error Reading BASI! ...less Basis Functions than asked. Phase: " + Phase_Number(s.Iph));
        return false;
      }
    }
  } else {
    if (std::abs(ph.Jbt) == Abs_Jbt_Modulated) {
      // k moves on once a matrix has been read, so remark lines are stored for rewriting without
      // using up the count. A blank line is not skipped here; it goes on to be read as a matrix.
      for (std::int32_t k = 0; k < ph.DepMat;) {
        if (Take_Line(line) != records::Ok) return Reader_Error(100, failure), false;
        line = Left_Adjusted(line);
        Store_Line(ph, line);
        if (!line.empty() && line[0] == '!') continue;
        if (!Blanks_Are_Plain(line)) return false;
        if (!Matrix_From_Text(line, op.Dep[static_cast<std::size_t>(k)],
                              op.Dep_Phase[static_cast<std::size_t>(k)], s.Iph))
          return false;
        ++k;
      }
    }
    if (s.Magnetic) {
      for (std::int32_t k = 0; k < ph.MagMat; ++k) {
        if (Take_Significant(line) != records::Ok) return Reader_Error(100, failure), false;
        Store_Line(ph, line);
        if (!Blanks_Are_Plain(line)) return false;
        if (!Matrix_From_Text(line, op.Mag[static_cast<std::size_t>(k)],
                              op.Mag_Phase[static_cast<std::size_t>(k)], s.Iph))
          return false;
      }
    }
  }
  (void)line0;
  return true;
}

// Searches numbers 25 to 36 for the hexagonal family and 1 to 24 otherwise; n stays 0 unless the
// search sets it. The error state is cleared either way, so a rotation that was not found cannot
// show up later as a failure of another symmetry call. With report the message is printed first.
std::int32_t Rotation_Number(const sym::Rot3& r, bool hexagonal, bool report) {
  std::int32_t n = 0;
  sym::Find_Rotation_Number(r, hexagonal ? 25 : 1, hexagonal ? 36 : 24, n);
  if (sym::Err_Symmetry && report) Print_Message(sym::Err_Symmetry_Mess);
  sym::Init_Err_Symmetry();
  return n;
}

// Reads the counts and then the operators, keeps those that are new and builds the space group at
// the end. Rotation numbers and translations reach the phase after that has worked, so a failure
// on the way leaves Rot_Num and Op_Trans untouched.
void Read_Explicit_Section(std::int32_t iph) {
  Phase_Control& ph = Phase(iph);
  Section s;
  s.Iph = iph;
  if (!Read_Count_Line(ph) || !Check_Limits(ph, s)) return;
  sym::Get_Centring_Vectors(sym::Symbol_Lattice_Letter(ph.Spg_Symbol));
  sym::Init_Err_Symmetry();
  // Taken before Current_Num_Centring may be set to 1 below, because the repeat test in the loop
  // still needs the real number of centring vectors. A number below 1 counts as 1.
  const std::int32_t lattice = std::max(1, sym::Current_Num_Centring);
  // With magnetic matrices the factor holds the centring alone, otherwise Cen as well. For two
  // centring vectors and Cen 2 the pair is 2 and 4 in the first case, 4 and 16 in the second.
  if (ph.MagMat != 0) {
    ph.Sf_Mult = static_cast<float>(lattice);
    ph.Sf_Mult_Sq = lattice * lattice;
  } else {
    ph.Sf_Mult = static_cast<float>(lattice * ph.Cen);
    ph.Sf_Mult_Sq = lattice * ph.Cen * lattice * ph.Cen;
    sym::Current_Num_Centring = 1;
  }
  // The Laue class decides which family of rotation numbers is searched, for operators and
  // matrices alike.
  const bool hexagonal = ph.Laue >= 8 && ph.Laue <= 12;
  std::vector<std::int32_t> rot;
  std::vector<Vec3R> trans;
  const Counted_Block operators("Nsym", &ph.Nsym);
  for (std::int32_t j = 1; j <= ph.Nsym; ++j) {
    // New and zero-filled for each operator, so no matrix carries over from the one before.
    Operator_In op;
    if (!Read_Operator(ph, s, j, op)) return;
    const std::int32_t number = Rotation_Number(op.Rotation, hexagonal, false);
    const bool duplicate = Centring_Repeat(rot, trans, number, op.Translation, lattice);
    // The repeat test does not see time inversion, so with Isy 2 two operators that differ in it
    // alone would pass for repeats; there they are kept. A dropped repeat has still been read with
    // its matrix lines, which keeps the reader in step with the file.
    if (duplicate && ph.Isy != 2) continue;
    if (static_cast<std::int32_t>(rot.size()) >= Max_Operators) {
      Print_Message(" Warning!!, symmetry op. are possibly wrong!");
      Print_Message(" Please, supply your own symmetry operators");
      continue;
    }
    // The matrices follow their operator to its stored position.
    const std::size_t i = rot.size();
    // The index i was taken before this push. When the second of four operators is dropped, the
    // third lands at index 1, and so do its matrix numbers.
    rot.push_back(number);
    trans.push_back(op.Translation);
    if (std::abs(ph.Jbt) == Abs_Jbt_Modulated)
      for (std::int32_t k = 0; k < ph.DepMat; ++k) {
        ph.Dep_Rot_Num[static_cast<std::size_t>(k)][i] = Rotation_Number(op.Dep[static_cast<std::size_t>(k)],
                                                                         hexagonal, true);
        ph.Dep_Phase[static_cast<std::size_t>(k)][i] = op.Dep_Phase[static_cast<std::size_t>(k)];
      }
    // With basis functions the lines went into Basr and Basi instead, so there are no matrices to
    // number.
    if (s.Magnetic && !s.Basis)
      for (std::int32_t k = 0; k < ph.MagMat; ++k) {
        const std::int32_t code = Rotation_Number(op.Mag[static_cast<std::size_t>(k)], hexagonal, true);
        // A 0 means that the search matched nothing in the family. Reading stops here, since a
        // stored 0 would name no matrix.
        if (code == 0) {
          Reader_Error(100, " The magnetic matrix " + std::to_string(k + 1) + " of operator " +
                                std::to_string(j) + " is no rotation of the " +
                                (hexagonal ? "hexagonal" : "cubic") + " family. Phase: " + Phase_Number(iph));
          return;
        }
        ph.Mag_Rot_Num[static_cast<std::size_t>(k)][i] = code;
        ph.Mag_Phase[static_cast<std::size_t>(k)][i] = op.Mag_Phase[static_cast<std::size_t>(k)];
      }
  }
  sym::Init_Err_Symmetry();
  ph.Spg = sym::Space_Group{};
  const std::int32_t count = static_cast<std::int32_t>(s.Op_Texts.size());
  // The group is built from the texts in file order. The last argument follows the word on the
  // first operator line, and Ops_Fixed below records the case without generators.
  sym::Set_SpaceGroup(ph.Spg_Symbol, ph.Spg, std::span<const std::string>(s.Op_Texts), count,
                      s.Generators ? "GEN" : "FIX");
  if (sym::Err_Symmetry) {
    const std::string m = sym::Err_Symmetry_Mess;
    sym::Init_Err_Symmetry();
    Reader_Error(100, " Error in the symmetry operators of phase " + Phase_Number(iph) + ": " + m);
    return;
  }
  if (!s.Generators) ph.Ops_Fixed = true;
  ph.N_Sym_Lines = static_cast<std::int32_t>(ph.Sym_Lines.size());
  for (std::size_t i = 0; i < rot.size(); ++i) {
    ph.Rot_Num[i] = rot[i];
    ph.Op_Trans[i] = trans[i];
  }
  // Lowered to the number kept: four operators with one repeat leave 3. This has to wait until the
  // loop is over, as the loop runs to the count given in the file.
  ph.Nsym = static_cast<std::int32_t>(rot.size());
}

// Turns a line of signs into magnetic matrices: an operator gets its own rotation, signed by its
// time reversal, as the first matrix with phase 0. Nsym, Cen and Rot_Num must be set before the
// call.
void Read_Time_Reversal(std::int32_t iph) {
  Phase_Control& ph = Phase(iph);
  ph.MagMat = 1;
  // With Cen other than 1 one more sign follows those of the operators: Nsym 4 and Cen 2 take
  // five.
  const std::int32_t n = ph.Nsym + (ph.Cen != 1 ? 1 : 0);
  if (n > Max_Time_Rev) {
    Reader_Error(100, " Too many time-reversal symbols: " + std::to_string(n) +
                          ", at most 25. Phase: " + I_Field(iph, 3));
    return;
  }
  std::vector<records::Target> t;
  for (std::int32_t k = 0; k < n; ++k) t.emplace_back(ph.Time_Rev[static_cast<std::size_t>(k)]);
  if (!Read_Data_Span(std::string(25, 'i'), t)) return;
  // The signs are checked as a whole before the first matrix is formed, because they are
  // multiplied into the rotation numbers below.
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t tr = ph.Time_Rev[static_cast<std::size_t>(k)];
    if (tr == 1 || tr == -1) continue;
    Reader_Error(100, " Error Reading time reversal symbols! ...please provide +1 or -1 for the first " +
                          I_Field(n, 2) + " symmetry operators");
    return;
  }
  // The model rotations are proper: sign(R) times model |R| has the
  // determinant of the sign of R.
  for (std::int32_t m = 0; m < ph.Nsym; ++m) {
    const std::int32_t r = ph.Rot_Num[static_cast<std::size_t>(m)];
    const std::int32_t tr = ph.Time_Rev[static_cast<std::size_t>(m)];
    ph.Mag_Phase[0][static_cast<std::size_t>(m)] = 0.0f;
    // This comes to tr times the size of r: for r = -5 a sign of 1 gives 5 and -1 gives -5, the
    // same as for r = 5. The determinant cancels because a moment is an axial vector.
    ph.Mag_Rot_Num[0][static_cast<std::size_t>(m)] = r > 0 ? tr * r : -tr * r;
  }
  if (ph.Time_Rev[static_cast<std::size_t>(n - 1)] == -1) {
    // Adds a second set with opposite numbers after the first: with Nsym 4, index 4 gets the
    // negative of index 0. The set stops at Max_Operators.
    for (std::int32_t m = ph.Nsym; m < std::min(2 * ph.Nsym, Max_Operators); ++m) {
      ph.Mag_Phase[0][static_cast<std::size_t>(m)] = 0.0f;
      ph.Mag_Rot_Num[0][static_cast<std::size_t>(m)] =
          -ph.Mag_Rot_Num[0][static_cast<std::size_t>(m - ph.Nsym)];
    }
  }
}

}  // namespace

namespace detail {

// Operators written in the file are read when Isy is not 0. Otherwise they come from the symbol,
// and the signs are read after that because Read_Time_Reversal works on the operators just set.
void Read_Magnetic_Section(std::int32_t iph) {
  Phase_Control& ph = Phase(iph);
  if (ph.Isy != 0) {
    Read_Explicit_Section(iph);
    return;
  }
  Set_Symbol_Phase_Symmetry(iph);
  if ((std::abs(ph.Jbt) == Abs_Jbt_Crystal_Magnetic || std::abs(ph.Jbt) == Abs_Jbt_Modulated) &&
      ph.Mag_Symm_Below == 1)
    Read_Time_Reversal(iph);
}

// Collects the block as text up to the line holding Atom, hands it over in one piece to the
// magnetic-group reader, and takes Cen, the centring count, the factors and the ordinary space
// group from the result. The Atom line is read but not stored.
void Read_Shubnikov_Block(std::int32_t iph) {
  Phase_Control& ph = Phase(iph);
  std::string line;
  // Each line of the block (a symbol, a setting, the counts, an operator)
  // stands once: one given twice is refused naming both, never read as the
  // line after it. Comments and blank lines are not compared.
  // The symbol's line, read last, before the block, is one of them.
  std::vector<std::pair<std::string, std::int32_t>> seen;
  if (const std::string symbol = Left_Adjusted(Source.Last); !symbol.empty() && symbol[0] != '!')
    seen.emplace_back(symbol, fmt::FindFMT_Line);
  for (;;) {
    if (Take_Line(line) != records::Ok) {
      fmt::FindFMT_Error = 100;
      Append_Message("Error trying to read Shubnikov Group information ");
      Append_Line_Number();
      return;
    }
    // This comes before remarks are told apart, so a line holding Atom in this spelling closes the
    // block whatever else it contains.
    if (Has(line, "Atom")) break;
    if (const std::string text = Left_Adjusted(line); !text.empty() && text[0] != '!') {
      if (!Blanks_Are_Plain(text)) return;
      for (const auto& [before, at] : seen)
        if (before == text) {
          Reader_Error(100, " Line " + std::to_string(fmt::FindFMT_Line) +
                                " of the magnetic-group block of phase " + Phase_Number(iph) +
                                " repeats line " + std::to_string(at) + ": '" + text + "' stands once");
          return;
        }
      seen.emplace_back(text, fmt::FindFMT_Line);
    }
    // Tested before storing, so the list never passes Max_Sym_Lines. Blank lines and remarks count
    // too.
    if (static_cast<std::int32_t>(ph.Sym_Lines.size()) >= Max_Sym_Lines) {
      Reader_Error(100, " Too many lines in the magnetic-group block of phase " + Phase_Number(iph) +
                            ", at most " + std::to_string(Max_Sym_Lines));
      return;
    }
    Store_Line(ph, line);
  }
  ph.N_Sym_Lines = static_cast<std::int32_t>(ph.Sym_Lines.size());
  mag::Init_Err_Magnetic_Symmetry();
  ph.Mag_Spg = mag::Magnetic_Space_Group_Type{};
  mag::Read_Magnetic_Space_Group_PCR(ph.Sym_Lines, 1, ph.N_Sym_Lines, ph.Mag_Spg, "PCR", true);
  if (mag::Err_Magnetic_Symmetry) {
    fmt::FindFMT_Error = 100;
    Append_Message(vdl::Fit(mag::Err_Magnetic_Symmetry_Mess, 132));
    mag::Init_Err_Magnetic_Symmetry();
    // The line at fault: the block's lines end just before the "Atom" line
    // read last.
    const std::int32_t before = fmt::FindFMT_Line - ph.N_Sym_Lines - 1;
    if (mag::Magnetic_PCR_Count_Line > 0)
      Append_Message(" => The count of the block stands at line " +
                     std::to_string(before + mag::Magnetic_PCR_Count_Line) + ", field " +
                     std::to_string(mag::Magnetic_PCR_Count_Field) + " of the counts after N_Clat");
    // Moved back so that Append_Line_Number names the line at fault and not the Atom line.
    if (mag::Magnetic_PCR_Fault_Line > 0) fmt::FindFMT_Line = before + mag::Magnetic_PCR_Fault_Line;
    Append_Line_Number();
    return;
  }
  const mag::Magnetic_Space_Group_Type& g = ph.Mag_Spg;
  // A value of 0 or less is taken as 1, because Cen is a factor of the products below and 0 would
  // wipe them out.
  ph.Cen = g.Centred > 0 ? g.Centred : 1;
  // Anti-centring vectors count like ordinary ones: two of each make 4, and with Cen 2 the factor
  // is 8 and its square 64.
  const std::int32_t lattice = g.Num_Centring + g.Num_Anti_Centring;
  sym::Current_Num_Centring = lattice;
  ph.Sf_Mult = static_cast<float>(ph.Cen * lattice);
  ph.Sf_Mult_Sq = ph.Cen * lattice * ph.Cen * lattice;
  Copy_Magnetic_To_SpaceGroup(g, ph.Spg);
}

}  // namespace detail

// Builds an ordinary space group from a magnetic one. The target is reset first, so fields that
// are not copied hold their defaults and nothing of an earlier group remains.
void Copy_Magnetic_To_SpaceGroup(const vdl::magnetic::Magnetic_Space_Group_Type& msg,
                                 vdl::symmetry::Space_Group& spg) {
  spg = sym::Space_Group{};
  spg.Group_Number = msg.Parent_Number;
  spg.HM_Symbol = vdl::Fit(msg.Parent_Symbol, 20);
  spg.Crystal_System = vdl::Fit(msg.Crystal_System, 12);
  spg.Setting_Type = vdl::Fit(vdl::Used(vdl::Fit(msg.Transform_From_Parent, 40)), 90);
  spg.Lattice_Symbol = vdl::Fit(msg.BNS_Symbol, 2);
  spg.Num_Centring_Vectors = msg.Num_Centring + msg.Num_Anti_Centring;
  spg.Centring_Vectors.clear();
  // Stops at the smaller of the stated count and the vectors present, so a count that is too large
  // does not read past the end. Ordinary vectors go in first and the anti-centring ones follow
  // them.
  for (std::int32_t k = 0; k < msg.Num_Centring && k < static_cast<std::int32_t>(msg.Centring_Vectors.size());
       ++k)
    spg.Centring_Vectors.push_back(msg.Centring_Vectors[static_cast<std::size_t>(k)]);
  for (std::int32_t k = 0;
       k < msg.Num_Anti_Centring && k < static_cast<std::int32_t>(msg.Anti_Centring_Vectors.size()); ++k)
    spg.Centring_Vectors.push_back(msg.Anti_Centring_Vectors[static_cast<std::size_t>(k)]);
  spg.Centring_Text = vdl::Fit(msg.BNS_Symbol, 34);
  spg.Centrosymmetry_Text = msg.Centrosymmetry;
  spg.Centrosymmetry_Code = msg.Centred;
  spg.Inversion_Centre = msg.Centre_Coords;
  spg.Num_Reduced_Ops = msg.Num_Reduced_Ops;
  spg.General_Multiplicity = msg.Multip;
  // The inner max keeps a negative Multip from turning into a huge unsigned size, and the min
  // keeps the copy within the operators there are: Multip 8 with 6 operators copies 6.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(msg.Multip, 0)),
                                              msg.Sym_Ops.size());
  spg.Operators.assign(msg.Sym_Ops.begin(), msg.Sym_Ops.begin() + static_cast<std::ptrdiff_t>(n));
  spg.Operator_Texts.clear();
  // A missing text becomes an empty string, so texts and operators keep the same length and one
  // index serves both.
  for (std::size_t k = 0; k < n; ++k)
    spg.Operator_Texts.push_back(k < msg.Sym_Op_Texts.size() ? vdl::Fit(msg.Sym_Op_Texts[k], 40)
                                                             : std::string());
}

}  // namespace qd::pcr_reader
