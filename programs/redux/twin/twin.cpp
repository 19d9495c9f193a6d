// The twin-law block, its listing and derivation, and the domain
// contributions of one reflection.
#include "redux/twin/twin.hpp"

#include <cmath>

#include "platform/records/records.hpp"
#include "vdl/cell/transformations.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/console.hpp"
#include "vdl/numerics/scalar.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/reflections/reflection_queries.hpp"
#include "vdl/strings/text.hpp"

namespace redux::twin {

namespace {

namespace msg = vdl::messages;
using vdl::math3d::Inverse_3x3_sp;
using vdl::math3d::Mat_Mul;
using vdl::math3d::Mat_Vec;
using vdl::math3d::Transpose;

// Reads a twin-law block into the shared object Law, lists it while deriving the index matrices,
// and then tells which domains contribute to a reflection. Read_Twin_Law fills the raw matrices,
// axes and flags. Write_Twin_Law must follow, because it turns P into matrices acting on (hkl) and
// fills their inverses Q. It overwrites P and ub in place, so one reading is to be derived once.
// Get_Domain_Contributions then only reads Law, and uses Calc_Bisecting_Angles when indices alone
// do not decide.
constexpr std::string_view Items[] = {"TWIN_nam", "TWIN_typ", "TWIN_trf", "TWIN_rot", "TWIN_mat",
                                      "TWIN_ubm", "TWIN_mac", "TWIN_spg", "TWIN_end"};

// Takes nine values row by row. They go into a local matrix first, so m keeps its old contents
// when the reading fails.
bool Read_Matrix(std::string_view text, Mat3R& m) {
  Mat3R r{};
  const records::Target t[] = {r[0][0], r[0][1], r[0][2], r[1][0], r[1][1],
                               r[1][2], r[2][0], r[2][1], r[2][2]};
  if (records::Read_List(text, t) != records::Ok) return false;
  m = r;
  return true;
}

// Wraps the braced items in a span without copying them; the list lives until the call ends. The
// write status is dropped, so a failed write goes unnoticed here.
void Line(int unit, std::string_view format, std::initializer_list<records::Item> items) {
  (void)records::Write_Formatted(unit, format, std::span<const records::Item>(items.begin(), items.size()));
}

void Rows(int unit, const Mat3R& m) {
  for (const auto& row : m) Line(unit, "(a,3f10.5)", {std::string(19, ' '), row[0], row[1], row[2]});
}

// The limit is absolute, not scaled to the size of the elements: diag(0.01, 0.01, 0.01) has
// determinant 1e-6, right at the limit, though it is well conditioned.
bool Singular(const Mat3R& m) { return std::abs(vdl::math3d::Determinant_R3(m)) < 1.0e-6f; }

// Each type's lines, ended by a null where it has fewer than the row holds.
const char* const Type_Texts[4][9] = {
    {"         The domains contributing to an observation have indices",
     "         obtained from the input (h,k,l) by multiplying the vector",
     "         (hkl) by the matrix P, so (hkl)n = P (hkl) {n=1, ndomains}",
     "         The domains contributing to each observation are those that",
     "         give integer indices (hkl)n after applying the matrix P.",
     "         The new indices are (hkl)n.", nullptr},
    {"         The input indices are given w.r.t. the super-lattice. It is",
     "         supposed that a sub-lattice exist and the orientation of the",
     "         superlattice could have different orientational domains.",
     "         Each domain is entered as a matrix relating the superlattice",
     "         direct cell to the parent sub-lattice.", nullptr},
    {"         The input indices correspond to the first domain. The orientation",
     "         of the first domain with respect to a cartesian frame is given",
     "         by the user as well as for the other domains.",
     "         Each domain is given by the orientation in the Cartesian frame",
     "         of each cell parameter a, b, c. Only the direction is needed.", nullptr},
    {"         The input indices correspond to the first domain. The orientation",
     "         of the n-domain (n/=1) is obtained by a rotation matrix for which",
     "         only the direction in the Busing-Levy cartesian frame attached to the",
     "         crystal and the value of the angle are given. The program calculates",
     "         the Cartesian vectors  z1(n)= U R(n) B h for h indices corresponding to",
     "         all equivalent reflections plus those that have a close value of",
     "         d-spacing. If |z1(n)-z1(1)| < delta the corresponding indices may",
     "         contribute to the total intensity.", "          "},
};

}  // namespace

// The span views a constant array of static storage, so it stays valid for the whole run.
std::span<const std::string_view> Twin_Law_Items() { return Items; }

// Goes through the lines by key until TWIN_end, a fault or the end of the lines. A faulty item
// leaves error false and only skips setting complete, so error alone does not tell the caller that
// the reading succeeded.
void Read_Twin_Law(std::span<const std::string> lines, std::size_t& next, const std::string& file,
                   bool& error, std::string& message) {
  Twin_Law& t = Law;
  t.n_domains = 0;
  error = false;
  for (; next < lines.size(); ++next) {
    const std::string line = vdl::Trimmed(lines[next], vdl::Trim::Both);
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // The key is a fixed eight characters of the trimmed line, and the value is whatever follows.
    // A key that matches no branch below is passed over silently.
    const std::string key = line.substr(0, 8);
    const std::string value = line.size() > 8 ? line.substr(8) : std::string();
    // Steps past the faulty line before the return, so the caller resumes on the line after it.
    const auto fail = [&](std::string_view item) {
      msg::Error_Message_Con(" => Error reading the TWIN law file, item: " + std::string(item));
      ++next;
    };
    // Only tests for room and leaves the count alone; the callers raise it once their values are
    // read. It must come before any indexing by n_domains, since index 24 would lie outside the
    // arrays. The message adds 1 to next because lines are counted from one.
    const auto add_domain = [&]() {
      if (t.n_domains < Max_Domains) return true;
      error = true;
      message = " => File " + file + ", line " + std::to_string(next + 1) + ": more than " +
                std::to_string(Max_Domains) + " twin domains";
      return false;
    };
    if (key == "TWIN_nam") {
      t.name = vdl::Fit(value, 80);
    } else if (key == "TWIN_typ") {
      int32_t type = 0;
      if (records::Read_List(value, {records::Target(type)}) != records::Ok) return fail(key);
      if (type < 1 || type > 4) {
        msg::Error_Message_Con(" => Illegal TWIN_typ: It should be 1,2 or 3!");
        ++next;
        return;
      }
      t.type = type;
      // Reserves index 0 for the first domain, which has no rotation of its own. TWIN_typ must
      // therefore come before the TWIN_rot lines: the first rotation then lands at index 1 and is
      // listed as domain 2, which leaves room for 23 rotations.
      if (type == 4) t.n_domains = 1;
    } else if (key == "TWIN_trf") {
      t.trf_given = true;
      if (!Read_Matrix(value, t.trf)) return fail(key);
    } else if (key == "TWIN_rot") {
      if (!add_domain()) return;
      float u1 = 0, u2 = 0, u3 = 0, ang = 0;
      if (records::Read_List(value, {u1, u2, u3, ang}) != records::Ok) return fail(key);
      // The slot is claimed only after the four values were read, so axis, angle and R share one
      // index and no half-filled domain is counted.
      const auto n = static_cast<std::size_t>(t.n_domains++);
      t.axis[n] = {u1, u2, u3};
      t.angle[n] = ang;
      t.R[n] = vdl::cell::Get_Rotation_Axis(t.axis[n], ang);
    } else if (key == "TWIN_mat") {
      if (!add_domain()) return;
      // Reads straight into the next free slot; the count rises only on success.
      if (!Read_Matrix(value, t.P[static_cast<std::size_t>(t.n_domains)])) return fail(key);
      ++t.n_domains;
    } else if (key == "TWIN_ubm") {
      t.ub_given = true;
      if (!Read_Matrix(value, t.ub)) return fail(key);
    } else if (key == "TWIN_mac") {
      t.instrument = vdl::Fit(value, 6);
    } else if (key == "TWIN_spg") {
      t.spg_symbol = vdl::Fit(vdl::strings::Single_Spaced(value), 20);
      t.spg_given = true;
    } else if (key == "TWIN_end") {
      ++next;
      t.complete = true;
      return;
    }
  }
  // Reached when the lines run out without TWIN_end; the block still counts as complete.
  t.complete = true;
}

// Lists the input first, then checks it, derives P according to the type, and finally inverts P
// into Q. A refusal returns at once, so the listing written so far stays and the later matrices
// are not derived.
void Write_Twin_Law(int unit, const vdl::cell::Cell_Type* cell, bool& error, std::string& message) {
  Twin_Law& t = Law;
  error = false;
  if (!t.complete) return;
  const auto refuse = [&](std::string text) {
    t.refused = true;
    error = true;
    message = std::move(text);
  };
  Line(unit, "(a)", {""});
  Line(unit, "(a)", {"    INFORMATION GIVEN IN THE TWIN-LAW COMMANDS"});
  Line(unit, "(a)", {"    ------------------------------------------"});
  Line(unit, "(a)", {""});
  Line(unit, "(a,a)", {" => Name of the twin-law: ", vdl::Trimmed(t.name, vdl::Trim::Trailing)});
  if (t.type >= 1 && t.type <= 4) {
    Line(unit, "(a)",
         {vdl::Padded(" => Type of the twin-law:  TWIN_typ=" + std::to_string(t.type) + " ", 38)});
    // The null ends the shorter rows; the row of type 4 fills all nine places and ends with the
    // array.
    for (const char* const text : Type_Texts[t.type - 1]) {
      if (text == nullptr) break;
      Line(unit, "(a)", {text});
    }
  }
  vdl::math3d::Set_Math3D_Tolerance(0.001f);
  Line(unit, "(a,f6.3)", {" => Epsilon for real/integer comparisons set to: ", 0.001f});
  Line(unit, "(a,i3)", {" => Number of matrices describing the twin-law: ", t.n_domains});
  const auto nd = static_cast<std::size_t>(t.n_domains);
  if (t.type == 4) {
    // Starts at 1 because domain 1 is the reference and has no axis or angle to list.
    for (std::size_t n = 1; n < nd; ++n) {
      Line(unit, "(a)", {""});
      Line(unit, "(a,i3)", {" => Input axis and angle for domain Number: ", static_cast<int32_t>(n + 1)});
      Line(unit, "(a,3f10.5,a,f10.5)",
           {"            [uvw]=[", t.axis[n][0], t.axis[n][1], t.axis[n][2], "]   ang=", t.angle[n]});
      Line(unit, "(a)", {"    Rotation matrix: "});
      Rows(unit, t.R[n]);
    }
  } else {
    for (std::size_t n = 0; n < nd; ++n) {
      Line(unit, "(a,i3)", {" => Input matrix for domain Number: ", static_cast<int32_t>(n + 1)});
      Rows(unit, t.P[n]);
    }
  }
  if (t.ub_given) {
    Line(unit, "(a)", {""});
    Line(unit, "(a)", {""});
    Line(unit, "(a)", {" => Input UB-Matrix:   "});
    Rows(unit, t.ub);
    if (t.trf_given) {
      Line(unit, "(a)", {" => Transformation Matrix:   "});
      Rows(unit, t.trf);
      // The product replaces ub before the singularity test and the inversion, so ub_inverse and
      // the later angle calculation both belong to the transformed cell.
      t.ub = Mat_Mul(t.ub, t.trf);
      Line(unit, "(a)", {" => Transformed UB-Matrix:   "});
      Rows(unit, t.ub);
    }
    if (Singular(t.ub)) return refuse(" => The UB matrix of the twin law is singular");
    t.ub_inverse = Inverse_3x3_sp(t.ub);
    Line(unit, "(a)", {" => Inverse of UB-Matrix:   "});
    Rows(unit, t.ub_inverse);
  }
  // Every domain matrix must be invertible: a singular one has no inverse
  // to take its nodes back to the first domain.
  for (std::size_t n = 0; n < nd && t.type != 4; ++n)
    if (Singular(t.P[n]))
      return refuse(" => The matrix of twin domain " + std::to_string(n + 1) + " is singular");
  if (t.type == 3 && cell == nullptr) {
    msg::Error_Message_Con(" => Error: fow TWIN_typ=3, cell must be given!");
    return refuse(" => Twin law of type 3 without a cell: give CELL before the reduction");
  }
  if (t.type == 4) {
    // Domain n is domain 1 turned by R(n) in the Cartesian frame of the
    // crystal: the indices of the same reciprocal point in domain n are
    // B^-1 R(n)^T B h.
    if (cell == nullptr)
      return refuse(" => Twin law of type 4 without a cell: give CELL before the reduction");
    const Mat3R& B = cell->BL_M;
    const Mat3R& Bi = cell->BL_Minv;
    // The first domain keeps the input indices, so its matrix is the identity and the loop below
    // starts at the second.
    t.P[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (std::size_t n = 1; n < nd; ++n) t.P[n] = Mat_Mul(Bi, Mat_Mul(Transpose(t.R[n]), B));
  }
  Line(unit, "(a)", {" => Final direct and inverse matrices acting on (hkl): "});
  if (t.type == 2 && nd > 0) {
    // The inverse is taken before the loop because the first pass overwrites P[0] with the
    // identity. With P[0]=diag(2,1,1) and P[1]=diag(1,2,1), P[1] becomes diag(0.5,2,1): (2,0,0)
    // goes to (1,0,0), an integer node, while (1,0,0) goes to (0.5,0,0).
    const Mat3R A = Inverse_3x3_sp(t.P[0]);
    for (std::size_t n = 0; n < nd; ++n) t.P[n] = Mat_Mul(t.P[n], A);
  } else if (t.type == 3) {
    // Row j of D[n] is cell axis j of domain n in the Cartesian frame: the given direction scaled
    // to the cell length. A separate array is needed because P is overwritten below.
    std::array<Mat3R, Max_Domains> D{};
    for (std::size_t n = 0; n < nd; ++n)
      for (std::size_t j = 0; j < 3; ++j) {
        const Vec3R& row = t.P[n][j];
        // Cannot be zero here: a matrix with a zero row has determinant 0 and was refused above.
        const float len = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        for (std::size_t i = 0; i < 3; ++i) D[n][j][i] = cell->Cell_Lengths[j] * row[i] / len;
      }
    const Mat3R D1t = Transpose(D[0]);
    // Goes from reciprocal to direct components, through the Cartesian axes of domain 1 into those
    // of domain n, and back. For n=0 the two middle factors cancel, leaving GD times GR.
    for (std::size_t n = 0; n < nd; ++n)
      t.P[n] = Mat_Mul(Mat_Mul(Mat_Mul(cell->GD, Transpose(Inverse_3x3_sp(D[n]))), D1t), cell->GR);
  }
  for (std::size_t n = 0; n < nd; ++n) {
    // Tested again because P now holds the derived matrix, not the one entered.
    if (Singular(t.P[n]))
      return refuse(" => The derived matrix of twin domain " + std::to_string(n + 1) + " is singular");
    t.Q[n] = Inverse_3x3_sp(t.P[n]);
    Line(unit, "(a,i3)", {" => Matrices for domain Number: ", static_cast<int32_t>(n + 1)});
    for (std::size_t i = 0; i < 3; ++i)
      Line(unit, "(a,3f10.5,a,3f10.5)",
           {"         ", t.P[n][i][0], t.P[n][i][1], t.P[n][i][2], "     ", t.Q[n][i][0], t.Q[n][i][1],
            t.Q[n][i][2]});
  }
}

// Marks start at 0 and are raised to 1 by the integer test or, failing that, by the angle test;
// absences are applied last. Entries of hd beyond the domain count are not touched.
void Get_Domain_Contributions(const Vec3R& h, Domain_Result& result, const std::array<float, 4>* angles,
                              const vdl::symmetry::Space_Group* spg) {
  const Twin_Law& t = Law;
  result.c.fill(0);
  const auto nd = static_cast<std::size_t>(t.n_domains);
  if (t.type == 1) {
    // In type 1 no domain is taken for granted: the first must also give integer indices.
    for (std::size_t n = 0; n < nd; ++n) {
      result.hd[n] = Mat_Vec(t.P[n], h);
      if (vdl::numerics::Is_Integer_Vector(result.hd[n])) result.c[n] = 1;
    }
  } else {
    // For the other types h already belongs to the first domain, so it contributes without a test
    // and the loop stops before index 0.
    result.hd[0] = h;
    result.c[0] = 1;
    for (std::size_t n = nd; n-- > 1;) {
      result.hd[n] = Mat_Vec(t.P[n], h);
      if (vdl::numerics::Is_Integer_Vector(result.hd[n])) {
        result.c[n] = 1;
        continue;
      }
      if (!t.ub_given || angles == nullptr) continue;
      // Near miss: the nearest node of domain n is taken back through Q to indices of the first
      // domain, generally fractional, and its setting angles are computed there. The domain counts
      // if all four lie within 0.5 degrees of the given ones. Law.wavelength must be set
      // beforehand, as no item of the block supplies it.
      Vec3R node{};
      for (std::size_t i = 0; i < 3; ++i) node[i] = std::round(result.hd[n][i]);
      const Vec3R back = Mat_Vec(t.Q[n], node);
      float tt = 0, om = 0, chi = 0, phi = 0;
      Calc_Bisecting_Angles(t.ub, back, t.wavelength, tt, om, chi, phi);
      const std::array<float, 4> calc = {tt, om, chi, phi};
      bool close = true;
      for (std::size_t i = 0; i < 4; ++i) close = close && std::abs(calc[i] - (*angles)[i]) < 0.5f;
      if (close) result.c[n] = 1;
    }
  }
  if (spg == nullptr || spg->Operators.empty()) return;
  // The mark -1 replaces 0 as well as 1, so an absent domain is marked whether or not it passed
  // the tests above.
  for (std::size_t n = 0; n < nd; ++n)
    if (vdl::reflections::Is_Hkl_Absent_R(result.hd[n], *spg)) result.c[n] = -1;
}

bool Calc_Bisecting_Angles(const Mat3R& ub, const Vec3R& h, float wavelength, float& two_theta, float& omega,
                           float& chi, float& phi) {
  two_theta = omega = chi = phi = 0.0f;
  Vec3R z = Mat_Vec(ub, h);
  const float len = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
  // A vector of practically no length has no direction to normalise; it returns true with all
  // angles 0.
  if (len < 1.0e-5f) return true;
  for (float& x : z) x /= len;
  // Bragg's law, with len as 1/d: sin(theta) = wavelength/(2d). Wavelength 1 and len 1 give s=0.5,
  // so theta is 30 and 2theta 60 degrees. Above 1 there is no such angle, hence the test before
  // the arcsine.
  const float s = 0.5f * wavelength * len;
  if (s > 1.0f) {
    msg::Error_Message_Con(" => Reciprocal vector outside resolution sphere!");
    return false;
  }
  const float theta = vdl::numerics::Asind_sp(s);
  omega = theta;
  two_theta = 2.0f * theta;
  vdl::numerics::Polar_Angle_sp(z[1], z[0], phi, true);
  vdl::numerics::Polar_Angle_sp(z[2], std::sqrt(z[0] * z[0] + z[1] * z[1]), chi, true);
  // Brings both angles into -180 to 180; 270 becomes -90, for example.
  for (float* a : {&phi, &chi}) {
    if (*a > 180.0f) *a -= 360.0f;
    if (*a < -180.0f) *a += 360.0f;
  }
  if (chi >= -180.0f && chi < -160.0f) chi += 360.0f;
  return true;
}

// Builds the difference of diffracted and incident beam, the latter along y, then turns it by
// omega about the third axis. Gamma 90, nu 0 and wavelength 1 give x=1, y=-1: the result is
// (1,-1,0) at omega 0 and (1,1,0) at omega 90. The wavelength must not be zero.
Vec3R Calc_Z1_Normal_Beam(float wavelength, float gamma, float omega, float nu) {
  using vdl::numerics::Cosd_sp;
  using vdl::numerics::Sind_sp;
  const float x = Sind_sp(gamma) * Cosd_sp(nu) / wavelength;
  const float y = (Cosd_sp(gamma) * Cosd_sp(nu) - 1.0f) / wavelength;
  const float z3 = Sind_sp(nu) / wavelength;
  return {x * Cosd_sp(omega) - y * Sind_sp(omega), x * Sind_sp(omega) + y * Cosd_sp(omega), z3};
}

}  // namespace redux::twin
