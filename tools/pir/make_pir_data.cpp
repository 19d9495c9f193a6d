// Writes the database of physically irreducible representations at the
// zone centre (GM) for the 230 space groups in their standard settings:
//
//     make_pir_data <output PIR_data.txt>
//
// The irreps of each group come from modalis's construction of the little
// group at k = 0 (the irreps of the point group carried on the coset
// representatives). Each irrep is then made real:
//   - real kind (Frobenius-Schur indicator 1): the antiunitary C with
//     D(g) C = C conj(D(g)) gives C-real basis vectors w + C conj(w), from
//     the unit vectors and their i multiples in turn, orthonormalised with
//     real coefficients; the matrices in that basis are real (type 1);
//   - complex kind (indicator 0): D is joined with its conjugate into the
//     2d real matrices (Re D, Im D; -Im D, Re D), type 2, whose complex
//     basis splits back into D and conj(D);
//   - a quaternionic irrep cannot occur at k = 0 and is refused.
// Every element must be one of the 17 database constants; an irrep with an
// element that is none of them is left out and counted. The file is read
// back, every entry passes the multiplication-table test, and the counts
// are printed.
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

#include "gmodalis/irreps/irreps.hpp"
#include "gmodalis/pir/pir.hpp"
#include "modalis/little_group/little_group.hpp"
#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/space_group_tables/settings_table.hpp"

namespace {

namespace lg = modalis::little_group;
namespace pir = gmodalis::pir;
using Cd = std::complex<double>;
using Mat = std::vector<Cd>;  // d x d, row by row

Mat Mul(const Mat& a, const Mat& b, std::size_t d) {
  Mat c(d * d);
  for (std::size_t i = 0; i < d; ++i)
    for (std::size_t k = 0; k < d; ++k)
      for (std::size_t j = 0; j < d; ++j) c[i * d + j] += a[i * d + k] * b[k * d + j];
  return c;
}

struct Irrep {
  std::size_t dim = 0;
  std::vector<Mat> mats;  // per operator
};

// The real matrices of one irrep (per operator, row by row), or empty when
// no real basis was found.
std::vector<std::vector<double>> Real_Form(const Irrep& ir) {
  const std::size_t d = ir.dim, n = ir.mats.size();
  // C = sum_g D(g) X D(g)^T for the first unit X that gives C != 0.
  Mat c(d * d);
  for (std::size_t x = 0; x < d * d; ++x) {
    Mat sum(d * d);
    for (const Mat& m : ir.mats)
      for (std::size_t i = 0; i < d; ++i)
        for (std::size_t j = 0; j < d; ++j) sum[i * d + j] += m[i * d + x / d] * m[j * d + x % d];
    double norm = 0;
    for (const Cd& v : sum) norm += std::norm(v);
    if (norm > 1e-6) {
      // Scaled to be unitary: C C^H = (norm / d) I.
      const double s = std::sqrt(double(d) / norm);
      for (std::size_t i = 0; i < d * d; ++i) c[i] = sum[i] * s;
      break;
    }
  }
  std::vector<std::vector<Cd>> basis;
  for (std::size_t cand = 0; cand < 2 * d && basis.size() < d; ++cand) {
    std::vector<Cd> w(d);
    w[cand / 2] = cand % 2 == 0 ? Cd(1, 0) : Cd(0, 1);
    std::vector<Cd> v(d);
    for (std::size_t i = 0; i < d; ++i) {
      v[i] = w[i];
      for (std::size_t j = 0; j < d; ++j) v[i] += c[i * d + j] * std::conj(w[j]);
    }
    for (const auto& u : basis) {
      Cd dot = 0;
      for (std::size_t i = 0; i < d; ++i) dot += std::conj(u[i]) * v[i];
      for (std::size_t i = 0; i < d; ++i) v[i] -= dot.real() * u[i];
    }
    double norm = 0;
    for (const Cd& z : v) norm += std::norm(z);
    if (norm < 1e-8) continue;
    for (Cd& z : v) z /= std::sqrt(norm);
    basis.push_back(v);
  }
  if (basis.size() != d) return {};
  std::vector<std::vector<double>> out;
  for (std::size_t o = 0; o < n; ++o) {
    std::vector<double> r(d * d);
    for (std::size_t a = 0; a < d; ++a)
      for (std::size_t b = 0; b < d; ++b) {
        Cd z = 0;
        for (std::size_t i = 0; i < d; ++i)
          for (std::size_t j = 0; j < d; ++j)
            z += std::conj(basis[a][i]) * ir.mats[o][i * d + j] * basis[b][j];
        if (std::fabs(z.imag()) > 1e-4) return {};
        r[a * d + b] = z.real();
      }
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::vector<double>> Joined_Form(const Irrep& ir) {
  const std::size_t d = ir.dim, w = 2 * d;
  std::vector<std::vector<double>> out;
  for (const Mat& m : ir.mats) {
    std::vector<double> r(w * w);
    for (std::size_t i = 0; i < d; ++i)
      for (std::size_t j = 0; j < d; ++j) {
        const Cd z = m[i * d + j];
        r[i * w + j] = z.real();
        r[i * w + d + j] = z.imag();
        r[(d + i) * w + j] = -z.imag();
        r[(d + i) * w + d + j] = z.real();
      }
    out.push_back(std::move(r));
  }
  return out;
}

bool All_Constants(const std::vector<std::vector<double>>& mats) {
  for (const auto& m : mats)
    for (double x : m)
      if (pir::Constant_Index(x) == 0) return false;
  return true;
}

std::string Value_Text(double x) {
  const double v = pir::Constant_Value(pir::Constant_Index(x));
  if (v == 0) return "0";
  if (v == 1) return "1";
  if (v == -1) return "-1";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  return buf;
}

// 16 bytes of q (R | t) with q the least denominator of t (in 24ths).
std::array<int32_t, 16> Op_Bytes(const lg::Seitz& s) {
  std::array<int32_t, 16> b{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) b[4 * i + j] = 24 * s[i][j];
    b[4 * i + 3] = ((s[i][3] % 24) + 24) % 24;
  }
  b[15] = 24;
  int32_t g = 24;
  for (std::size_t i = 0; i < 3; ++i) g = std::gcd(g, b[4 * i + 3]);
  for (int32_t& v : b) v /= g;
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_pir_data <output PIR_data.txt>\n";
    return 2;
  }
  const std::string path = argv[1];
  const std::string listing = path + ".listing";
  records::Open_Options oo;
  oo.status = records::Open_Status::Replace;
  oo.action = records::Open_Action::Write;
  constexpr int Unit = 2;
  if (records::Open(Unit, listing, oo) != records::Ok) {
    std::cerr << "cannot open " << listing << "\n";
    return 1;
  }
  std::ofstream out(path);
  out << "Physically irreducible representations at the zone centre (GM) of the 230 space groups\n";
  out << "Generated by tools/pir/make_pir_data.cpp from modalis's construction; labels are the suite's own\n";
  out << "entry sg symbol label dim type star-arms nk nops; k bytes; per operator 16 bytes, matrix\n";
  vdl::space_group_tables::Set_Settings_Table();
  int32_t e = 0, real = 0, joined = 0, left_out = 0, groups = 0;
  std::size_t op_bytes = 0, mat_bytes = 0;
  for (int32_t n = 1; n <= 230; ++n) {
    std::string symbol;
    for (const auto& row : vdl::space_group_tables::Settings_Table)
      if (row.Number == n) {
        symbol = vdl::Trimmed(row.HM_Symbol, vdl::Trim::Both);
        break;
      }
    lg::Little_Group g;
    if (!lg::Set_Little_Group_Irreps(g, Unit, {0, 0, 0}, "GM", symbol, false, std::to_string(n))) {
      std::cerr << "group " << n << ": " << g.message << "\n";
      return 1;
    }
    const std::size_t nops = static_cast<std::size_t>(g.order);
    std::size_t inversion = 0;
    for (std::size_t o = 1; o <= nops; ++o) {
      const lg::Seitz& s = g.gk[o];
      if (s[0][0] == -1 && s[1][1] == -1 && s[2][2] == -1 && s[0][1] == 0 && s[0][2] == 0 && s[1][0] == 0 &&
          s[1][2] == 0 && s[2][0] == 0 && s[2][1] == 0)
        inversion = o;
    }
    std::vector<Irrep> irreps;
    for (const lg::Built_Irrep& b : g.irreps) {
      Irrep ir;
      ir.dim = static_cast<std::size_t>(b.dim);
      for (std::size_t o = 0; o < nops; ++o) {
        Mat m(ir.dim * ir.dim);
        for (std::size_t i = 0; i < m.size(); ++i)
          m[i] = std::polar(double(b.modulus[o][i]), 2 * M_PI * double(b.phase[o][i]));
        ir.mats.push_back(std::move(m));
      }
      irreps.push_back(std::move(ir));
    }
    std::vector<bool> taken(irreps.size(), false);
    int32_t number = 0;
    bool any = false;
    for (std::size_t r = 0; r < irreps.size(); ++r) {
      if (taken[r]) continue;
      taken[r] = true;
      const Irrep& ir = irreps[r];
      const std::size_t d = ir.dim;
      // Frobenius-Schur indicator: the mean of the trace of D(g)^2.
      Cd fs = 0;
      for (const Mat& m : ir.mats) {
        const Mat sq = Mul(m, m, d);
        for (std::size_t i = 0; i < d; ++i) fs += sq[i * d + i];
      }
      fs /= double(nops);
      ++number;
      std::vector<std::vector<double>> mats;
      int32_t type = 1;
      if (std::fabs(fs.real() - 1) < 1e-4) {
        mats = Real_Form(ir);
      } else if (std::abs(fs) < 1e-4) {
        type = 2;
        mats = Joined_Form(ir);
        // Its conjugate is the same physical irrep.
        for (std::size_t q = r + 1; q < irreps.size(); ++q) {
          if (taken[q] || irreps[q].dim != d) continue;
          bool conj = true;
          for (std::size_t o = 0; o < nops && conj; ++o) {
            Cd a = 0, b = 0;
            for (std::size_t i = 0; i < d; ++i) {
              a += ir.mats[o][i * d + i];
              b += irreps[q].mats[o][i * d + i];
            }
            conj = std::abs(b - std::conj(a)) < 1e-4;
          }
          if (conj) {
            taken[q] = true;
            break;
          }
        }
      }
      if (mats.empty() || !All_Constants(mats)) {
        ++left_out;
        std::cerr << "group " << n << " irrep " << r + 1 << ": no real form on the database constants"
                  << (mats.empty() ? " (no real basis)" : "") << "\n";
        if (getenv("PIR_DEBUG") != nullptr)
          for (std::size_t o = 0; o < nops; ++o) {
            for (std::size_t i = 0; i < d * d; ++i) std::cerr << " " << ir.mats[o][i];
            std::cerr << " |";
            if (!mats.empty())
              for (double x : mats[o]) std::cerr << " " << x;
            std::cerr << "\n";
          }
        continue;
      }
      type == 1 ? ++real : ++joined;
      any = true;
      const std::size_t w = type == 1 ? d : 2 * d;
      std::string label = "GM" + std::to_string(number);
      if (inversion != 0) label += mats[inversion - 1][0] > 0 ? "+" : "-";
      ++e;
      out << e << " " << n << " \"" << gmodalis::irreps::Table_Symbol(n) << "\" \"" << label << "\" " << w
          << " " << type << " 1 1 " << nops << "\n";
      out << "0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1\n";
      for (std::size_t o = 0; o < nops; ++o) {
        const auto bytes = Op_Bytes(g.gk[o + 1]);
        for (std::size_t i = 0; i < 16; ++i) out << (i == 0 ? "" : " ") << bytes[i];
        out << "\n";
        std::string line;
        for (std::size_t i = 0; i < w * w; ++i) {
          const std::string t = Value_Text(mats[o][i]);
          if (line.size() + t.size() + 1 > 80) {
            out << line << "\n";
            line.clear();
          }
          line += (line.empty() ? "" : " ") + t;
        }
        out << line << "\n";
      }
      op_bytes += 16 * nops;
      mat_bytes += w * w * nops;
    }
    if (any) ++groups;
  }
  out.close();
  records::Close_All();
  std::remove(listing.c_str());

  // Read back and check.
  const std::string dir = path.substr(0, path.find_last_of('/') + 1);
  const std::string name = path.substr(path.find_last_of('/') + 1);
  if (name != "PIR_data.txt" || !pir::Read_Data(dir)) {
    std::cerr << "read back failed: " << pir::Err_Pir_Mess << "\n";
    return 1;
  }
  int32_t failed = 0;
  for (int32_t i = 1; i <= e; ++i)
    if (!pir::Test_Multiplication_Table(i)) {
      ++failed;
      std::cerr << "entry " << i << ": " << pir::Err_Pir_Mess << "\n";
    }
  std::cout << "groups " << groups << ", entries " << e << " (of " << pir::Max_Entries << "), real " << real
            << ", joined complex pairs " << joined << ", left out " << left_out << "\n";
  std::cout << "k bytes " << 16 * e << " (of " << pir::K_Pool_Size << "), operator bytes " << op_bytes
            << " (of " << pir::Op_Pool_Size << "), matrix bytes " << mat_bytes << " (of "
            << pir::Mat_Pool_Size << ")\n";
  std::cout << "multiplication-table failures " << failed << "\n";
  return failed == 0 && left_out == 0 ? 0 : 1;
}
