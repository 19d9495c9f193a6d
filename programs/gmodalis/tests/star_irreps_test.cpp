// The full group's irreps of the database for stars of 1 to 48 arms, k
// equivalent to -k and not, in every crystal system, against an oracle of
// cctbx's operators (tests/data/star_irreps.txt, tools/modalis/
// make_star_fixture.py: the little group, its small irreps and their
// multiplicities in one site at k). For each case one job is run by modalis
// over its own irreps and over the database's FULL_GROUP_IR block:
//
// - modalis's own irreps are the oracle's small irreps, and occur as often
//   as the oracle says, summed over the orbits of G_k the site splits into;
// - the block of k of each full-group irrep holds small irreps of the
//   oracle (once, or joined with a conjugate), and the irrep occurs as
//   often as they do over the whole site, the block's dimensions times
//   their multiplicities filling the site's components over the star;
// - its basis functions span at k the moments of the basis functions of
//   modalis's own irreps it holds, on the same atoms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gmodalis/job/job.hpp"
#include "modalis/little_group/little_group.hpp"
#include "platform/records/records.hpp"
#include "platform/records/testing/spawn_program.hpp"
#include "vdl/common/text.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/op_texts.hpp"

namespace {

namespace fs = std::filesystem;
namespace job = gmodalis::job;
using Cd = std::complex<double>;
using Rot3 = vdl::symmetry::Rot3;
using Vec3R = vdl::symmetry::Vec3R;
constexpr double Two_Pi = 6.283185307179586;

struct Oracle_Op {
  Rot3 r{};
  Vec3R t{};
};
struct Oracle_Irrep {
  int32_t dim = 0, count = 0;
  std::vector<Cd> chi;
};
struct Star_Case {
  std::string symbol;
  std::array<float, 3> k{}, x{};
  bool axial = false;
  int32_t arms = 0, atoms = 0, orbits = 0;
  bool k_minus_k = false, minus_k_in_star = false;
  std::vector<Oracle_Op> ops;
  std::vector<Oracle_Irrep> irreps;
};

float Fraction(const std::string& w) {
  const std::size_t slash = w.find('/');
  if (slash == std::string::npos) return std::stof(w);
  return std::stof(w.substr(0, slash)) / std::stof(w.substr(slash + 1));
}

std::array<float, 3> Three(const std::string& text) {
  std::istringstream in(text);
  std::array<float, 3> v{};
  for (float& x : v) {
    std::string w;
    in >> w;
    x = Fraction(w);
  }
  return v;
}

std::vector<Star_Case> Read_Cases() {
  std::vector<Star_Case> cases;
  std::ifstream in(std::string(QS_SOURCE_DIR) + "/programs/gmodalis/tests/data/star_irreps.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string tag;
    w >> tag;
    if (tag == "case") {
      Star_Case& c = cases.emplace_back();
      std::vector<std::string> parts;
      std::string rest = line.substr(5), part;
      for (std::istringstream p(rest); std::getline(p, part, '|');) parts.push_back(part);
      c.symbol = parts.at(0);
      c.k = Three(parts.at(1));
      c.x = Three(parts.at(2));
      c.axial = parts.at(3) == "1";
    } else if (tag == "star") {
      int a = 0, b = 0;
      w >> cases.back().arms >> a >> b >> cases.back().atoms >> cases.back().orbits;
      cases.back().k_minus_k = a == 1;
      cases.back().minus_k_in_star = b == 1;
    } else if (tag == "op") {
      Oracle_Op& o = cases.back().ops.emplace_back();
      for (auto& row : o.r)
        for (int32_t& v : row) w >> v;
      for (float& v : o.t) {
        int32_t n = 0;
        w >> n;
        v = static_cast<float>(n) / 24.0f;
      }
    } else if (tag == "irrep") {
      Oracle_Irrep& r = cases.back().irreps.emplace_back();
      w >> r.dim >> r.count;
      for (double re = 0, im = 0; w >> re >> im;) r.chi.emplace_back(re, im);
    }
  }
  return cases;
}

// exp(2 pi i k.d), a lattice translation d acting at k.
Cd Phase(const std::array<float, 3>& k, const Vec3R& d) {
  const double p = double(k[0]) * d[0] + double(k[1]) * d[1] + double(k[2]) * d[2];
  return std::polar(1.0, Two_Pi * p);
}

Vec3R Minus(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// A character at the operators (R, t) carried to the oracle's operators
// (R, t'), t' - t a lattice vector: {R|t'} = {E|t' - t}{R|t}.
std::vector<Cd> At_Oracle_Ops(const Star_Case& c, const std::vector<Rot3>& rot, const std::vector<Vec3R>& tr,
                              const std::vector<Cd>& chi) {
  const std::string letter = c.symbol.substr(0, 1);
  std::vector<Cd> out;
  for (const Oracle_Op& o : c.ops) {
    std::size_t i = 0;
    while (i < rot.size() && !(rot[i] == o.r)) ++i;
    if (i == rot.size()) {
      ADD_FAILURE() << "no operator of the oracle's rotation";
      return {};
    }
    const Vec3R d = Minus(o.t, tr[i]);
    EXPECT_TRUE(vdl::symmetry::Is_Lattice_Vector(d, letter)) << "translations apart by no lattice vector";
    out.push_back(chi[i] * Phase(c.k, d));
  }
  return out;
}

// <a, b> over the oracle's operators.
Cd Overlap(const std::vector<Cd>& a, const std::vector<Cd>& b) {
  Cd s = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) s += std::conj(b[i]) * a[i];
  return s / double(a.size());
}

// The multiplicity of each irrep over the decomposition lines of a listing.
std::map<int32_t, int32_t> Totals(const fs::path& bsr) {
  std::ifstream in(bsr);
  std::map<int32_t, int32_t> out;
  const std::regex term(R"((\d+) *Irep_k\( *(\d+)\))");
  for (std::string line; std::getline(in, line);)
    if (line.find("GAMMA(Magnetic)") != std::string::npos ||
        line.find("GAMMA(Mechanic)") != std::string::npos)
      for (std::sregex_iterator t(line.begin(), line.end(), term); t != std::sregex_iterator(); ++t)
        out[std::stoi((*t)[2])] += std::stoi((*t)[1]);
  return out;
}

// The atoms of each site of a listing, from its list of atoms: each site's
// head line and its atoms, one line each.
std::vector<std::vector<Vec3R>> Site_Atoms(const fs::path& bsr) {
  std::ifstream in(bsr);
  std::vector<std::vector<Vec3R>> sites;
  bool list = false, atoms = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("List of atoms within a primitive unit cell") != std::string::npos) {
      list = true;
    } else if (list && line.find("for site:") != std::string::npos) {
      sites.emplace_back();
      atoms = true;
    } else if (atoms && line.rfind(" -> ", 0) == 0) {
      std::istringstream w(line.substr(line.find(':') + 1));
      Vec3R p{};
      w >> p[0] >> p[1] >> p[2];
      sites.back().push_back(p);
    } else if (atoms) {
      atoms = list = false;
    }
  }
  return sites;
}

// The basis functions of a block file: [site][irrep] -> vectors of 3 x
// atoms complex components; and its warnings.
struct Basis_Block {
  std::map<std::pair<int32_t, int32_t>, std::vector<std::vector<Cd>>> vectors;
  std::map<std::pair<int32_t, int32_t>, int32_t> dims;
  bool warned = false;
};
Basis_Block Read_Basis(const fs::path& qd) {
  std::ifstream in(qd);
  Basis_Block b;
  int32_t irrep = 0, dim = 0, site = 0, nb = 0;
  std::vector<std::string> re, im;
  const std::regex head(R"(IRrep\( *(\d+)\) of dimension +(\d+) contained)");
  const auto flush = [&] {
    if (site == 0) return;
    auto& v = b.vectors[{site, irrep}];
    b.dims[{site, irrep}] = dim;
    v.assign(static_cast<std::size_t>(nb), std::vector<Cd>(3 * re.size()));
    for (std::size_t a = 0; a < re.size(); ++a) {
      std::istringstream r(re[a].substr(4)), i(im[a].substr(4));
      for (int32_t n = 0; n < nb; ++n)
        for (std::size_t c = 0; c < 3; ++c) {
          double x = 0, y = 0;
          r >> x;
          i >> y;
          v[static_cast<std::size_t>(n)][3 * a + c] = Cd(x, y);
        }
    }
    re.clear();
    im.clear();
    site = 0;
  };
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line.find("Warning") != std::string::npos) b.warned = true;
    if (std::regex_search(line, m, head)) {
      flush();
      irrep = std::stoi(m[1]);
      dim = std::stoi(m[2]);
    } else if (const std::size_t at = line.find("for Site:"); at != std::string::npos) {
      site = std::stoi(line.substr(at + 9));
    } else if (const std::size_t n = line.find("Number of basis functions:"); n != std::string::npos) {
      nb = std::stoi(line.substr(n + 26));
    } else if (line.rfind("BASR", 0) == 0) {
      re.push_back(line);
    } else if (line.rfind("BASI", 0) == 0) {
      im.push_back(line);
    } else if (line.find("End-of-block") != std::string::npos) {
      flush();
    }
  }
  flush();
  return b;
}

double Length(const std::vector<Cd>& v) {
  double n = 0;
  for (const Cd& z : v) n += std::norm(z);
  return std::sqrt(n);
}

// v less its parts along the orthonormal q (twice over, for rounding).
std::vector<Cd> Outside(const std::vector<std::vector<Cd>>& q, std::vector<Cd> v) {
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& e : q) {
      Cd dot = 0;
      for (std::size_t i = 0; i < v.size(); ++i) dot += std::conj(e[i]) * v[i];
      for (std::size_t i = 0; i < v.size(); ++i) v[i] -= dot * e[i];
    }
  return v;
}

// An orthonormal basis of the span of vectors (Gram-Schmidt, a vector whose
// part outside those before is below 1e-3 of its length dropped).
std::vector<std::vector<Cd>> Orthonormal(const std::vector<std::vector<Cd>>& vectors) {
  std::vector<std::vector<Cd>> q;
  for (const auto& v : vectors) {
    std::vector<Cd> r = Outside(q, v);
    const double n = Length(r);
    if (n <= 1e-3 * Length(v)) continue;
    for (Cd& z : r) z /= n;
    q.push_back(std::move(r));
  }
  return q;
}

// Whether every vector lies in the span of the orthonormal q.
bool Inside(const std::vector<std::vector<Cd>>& q, const std::vector<std::vector<Cd>>& vectors) {
  for (const auto& v : vectors)
    if (Length(Outside(q, v)) > 1e-3 * Length(v)) return false;
  return true;
}

// The irreps block of a job's lines: the full dimensions, and per irrep and
// operator the matrix (row by row), with the operators.
struct Read_Block {
  std::vector<int32_t> dims;
  std::vector<Rot3> rot;
  std::vector<Vec3R> tr;
  std::vector<std::vector<std::vector<double>>> m;  // [irrep][op]
  std::size_t longest = 0;
};
Read_Block Block_Of(const std::vector<std::string>& lines) {
  Read_Block b;
  std::size_t i = 0;
  while (i < lines.size() && lines[i].rfind("FULL_GROUP_IR", 0) != 0) ++i;
  if (i == lines.size()) return b;
  std::istringstream h(lines[i].substr(13));
  int32_t nop = 0, nir = 0;
  h >> nop >> nir;
  b.dims.resize(static_cast<std::size_t>(nir));
  for (int32_t& d : b.dims) h >> d;
  b.m.resize(b.dims.size());
  for (int32_t o = 0; o < nop; ++o) {
    const std::string& op = lines.at(++i);
    Rot3 r{};
    Vec3R t{};
    vdl::symmetry::Read_Op_String(vdl::Trimmed(op.substr(9), vdl::Trim::Both), 1, r, &t, false);
    b.rot.push_back(r);
    b.tr.push_back(t);
    for (std::size_t j = 0; j < b.dims.size(); ++j) {
      const std::string& values = lines.at(++i);
      b.longest = std::max(b.longest, values.size());
      std::istringstream w(values.substr(values.find(':') + 1));
      auto& mat = b.m[j].emplace_back();
      for (double x = 0; w >> x;) mat.push_back(x);
    }
  }
  return b;
}

class Star_Shard : public ::testing::TestWithParam<int32_t> {};
constexpr int32_t Shards = 6;

TEST_P(Star_Shard, FullGroupIrrepsAreInducedFromTheSmallIrrepsTheyHoldAtK) {
  const std::vector<Star_Case> cases = Read_Cases();
  ASSERT_GE(cases.size(), 60u);
  const std::string prefix = std::string(QS_SOURCE_DIR) + "/data/";
  const fs::path d = fs::path(::testing::TempDir()) /
                     ("gmodalis_star_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam()));
  fs::remove_all(d);
  fs::create_directories(d);
  constexpr int Unit = 2;
  records::Open_Options oo;
  oo.status = records::Open_Status::Replace;
  oo.action = records::Open_Action::Write;
  ASSERT_EQ(records::Open(Unit, (d / "little_group.bsr").string(), oo), records::Ok);
  bool loaded = false;
  int32_t run = 0;
  for (std::size_t n = static_cast<std::size_t>(GetParam()); n < cases.size(); n += Shards) {
    const Star_Case& c = cases[n];
    SCOPED_TRACE(c.symbol + " at k = (" + std::to_string(c.k[0]) + ", " + std::to_string(c.k[1]) + ", " +
                 std::to_string(c.k[2]) + "), atom at (" + std::to_string(c.x[0]) + ", " +
                 std::to_string(c.x[1]) + ", " + std::to_string(c.x[2]) + ")");
    ++run;
    job::Smb_Job j;
    job::Reset_Job(j);
    j.title = "star of " + c.symbol;
    j.space_group = c.symbol;
    j.zone_label = "KK";
    j.k = c.k;
    j.polar = c.axial ? 0 : 1;
    j.atom_count = 1;
    j.atoms[0] = {"Fe", c.x[0], c.x[1], c.x[2], ""};
    ASSERT_EQ(records::Write_Text_File((d / "own.smb").string(), job::Input_Lines(j, prefix, loaded)),
              records::Ok);
    j.full_pir = 1;
    std::string message;
    const std::vector<std::string> lines = job::Input_Lines(j, prefix, loaded, &message);
    ASSERT_TRUE(message.empty()) << message;
    ASSERT_EQ(records::Write_Text_File((d / "pir.smb").string(), lines), records::Ok);
    std::string own_screen, pir_screen;
    ASSERT_EQ(fixture::Run_Program(d, {QS_MODALIS, "own"}, own_screen), 0) << own_screen;
    ASSERT_EQ(fixture::Run_Program(d, {QS_MODALIS, "pir"}, pir_screen), 0) << pir_screen;
    EXPECT_EQ(pir_screen.find("Warning"), std::string::npos) << pir_screen;

    // modalis's own irreps, as its run builds them, on the oracle's operators.
    modalis::little_group::Little_Group lg;
    ASSERT_TRUE(modalis::little_group::Set_Little_Group_Irreps(lg, Unit, {c.k[0], c.k[1], c.k[2]}, "KK",
                                                               c.symbol, false, ""))
        << lg.message;
    std::vector<Rot3> own_rot;
    std::vector<Vec3R> own_tr;
    for (const auto& op : lg.operators) {
      own_rot.push_back(op.Rotation);
      own_tr.push_back(op.Translation);
    }
    ASSERT_EQ(own_rot.size(), c.ops.size());
    ASSERT_EQ(lg.irreps.size(), c.irreps.size());
    std::vector<std::size_t> oracle_of(lg.irreps.size(), c.irreps.size());
    for (std::size_t r = 0; r < lg.irreps.size(); ++r) {
      const auto& ir = lg.irreps[r];
      std::vector<Cd> chi;
      for (std::size_t o = 0; o < own_rot.size(); ++o) {
        Cd x = 0;
        for (int32_t a = 0; a < ir.dim; ++a) {
          const std::size_t at = static_cast<std::size_t>(a * ir.dim + a);
          x += double(ir.modulus[o][at]) * std::polar(1.0, Two_Pi * double(ir.phase[o][at]));
        }
        chi.push_back(x);
      }
      chi = At_Oracle_Ops(c, own_rot, own_tr, chi);
      for (std::size_t q = 0; q < c.irreps.size(); ++q) {
        bool same = c.irreps[q].dim == ir.dim;
        for (std::size_t o = 0; o < chi.size() && same; ++o)
          same = std::abs(chi[o] - c.irreps[q].chi[o]) < 1e-3;
        if (same) oracle_of[r] = q;
      }
      ASSERT_LT(oracle_of[r], c.irreps.size()) << "modalis's irrep " << r + 1 << " is none of the oracle's";
    }
    // Summed over the orbits of G_k the site splits into, as often as the oracle says.
    const std::map<int32_t, int32_t> own = Totals(d / "own.bsr");
    for (std::size_t r = 0; r < lg.irreps.size(); ++r) {
      const auto it = own.find(static_cast<int32_t>(r + 1));
      EXPECT_EQ(it == own.end() ? 0 : it->second, c.irreps[oracle_of[r]].count) << "own irrep " << r + 1;
    }
    const std::vector<std::vector<Vec3R>> own_sites = Site_Atoms(d / "own.bsr");
    const std::vector<std::vector<Vec3R>> pir_sites = Site_Atoms(d / "pir.bsr");
    ASSERT_EQ(own_sites.size(), static_cast<std::size_t>(c.orbits));
    ASSERT_EQ(pir_sites.size(), 1u);
    ASSERT_EQ(pir_sites[0].size(), static_cast<std::size_t>(c.atoms));

    // The block of k of each full-group irrep and what it holds.
    const Read_Block block = Block_Of(lines);
    ASSERT_FALSE(block.dims.empty());
    const int32_t listed = c.k_minus_k ? c.arms : c.minus_k_in_star ? c.arms / 2 : c.arms;
    const std::map<int32_t, int32_t> pir = Totals(d / "pir.bsr");
    const Basis_Block pir_basis = Read_Basis(d / "pir.qd"), own_basis = Read_Basis(d / "own.qd");
    EXPECT_FALSE(pir_basis.warned);
    int32_t components = 0;
    for (std::size_t v = 0; v < block.dims.size(); ++v) {
      SCOPED_TRACE("full-group irrep " + std::to_string(v + 1));
      const int32_t h = block.dims[v] / listed;
      const int32_t hz = c.k_minus_k ? h : h / 2;
      ASSERT_EQ(block.dims[v] % listed, 0);
      const std::size_t dim = static_cast<std::size_t>(block.dims[v]);
      std::vector<Rot3> rot;
      std::vector<Vec3R> tr;
      std::vector<Cd> chi;
      for (std::size_t o = 0; o < block.rot.size(); ++o) {
        const auto& m = block.m[v][o];
        ASSERT_EQ(m.size(), dim * dim);
        rot.push_back(block.rot[o]);
        tr.push_back(block.tr[o]);
        Cd x = 0;
        for (std::size_t r = 0; r < static_cast<std::size_t>(hz); ++r)
          x += c.k_minus_k ? Cd(m[r * dim + r], 0) : Cd(m[r * dim + r], m[r * dim + std::size_t(hz) + r]);
        chi.push_back(x);
      }
      // The operators of G_k among the block's, by the oracle's rotations.
      std::vector<Rot3> gk_rot;
      std::vector<Vec3R> gk_tr;
      std::vector<Cd> gk_chi;
      for (const Oracle_Op& o : c.ops)
        for (std::size_t b = 0; b < rot.size(); ++b)
          if (rot[b] == o.r) {
            gk_rot.push_back(rot[b]);
            gk_tr.push_back(tr[b]);
            gk_chi.push_back(chi[b]);
          }
      ASSERT_EQ(gk_rot.size(), c.ops.size());
      const std::vector<Cd> z = At_Oracle_Ops(c, gk_rot, gk_tr, gk_chi);
      int32_t held = 0, norm = 0, shares = 0;
      std::vector<int32_t> in_z(c.irreps.size(), 0);
      for (std::size_t q = 0; q < c.irreps.size(); ++q) {
        const Cd s = Overlap(z, c.irreps[q].chi);
        const double whole = std::round(s.real());
        ASSERT_LT(std::abs(s - whole), 1e-3) << "oracle irrep " << q + 1;
        ASSERT_GE(whole, 0);
        in_z[q] = static_cast<int32_t>(whole);
        held += in_z[q] * c.irreps[q].dim;
        norm += in_z[q] * in_z[q];
        shares += in_z[q] * c.irreps[q].count;
      }
      ASSERT_EQ(held, hz) << "the block of k holds no whole small irreps";
      ASSERT_GT(norm, 0);
      ASSERT_EQ(shares % norm, 0);
      const int32_t expected = shares / norm;
      const auto it = pir.find(static_cast<int32_t>(v + 1));
      EXPECT_EQ(it == pir.end() ? 0 : it->second, expected);
      components += expected * block.dims[v];
      if (expected == 0) continue;
      // Its basis functions at k span those of modalis's own irreps it
      // holds, carried onto the atoms of the whole site: an atom at r + L
      // has the moment of r times exp(-2 pi i k.L).
      const auto pv = pir_basis.vectors.find({1, static_cast<int32_t>(v + 1)});
      ASSERT_NE(pv, pir_basis.vectors.end());
      EXPECT_EQ(pir_basis.dims.at({1, static_cast<int32_t>(v + 1)}), hz);
      EXPECT_EQ(static_cast<int32_t>(pv->second.size()), expected * hz);
      std::vector<std::vector<Cd>> mapped;
      for (std::size_t s = 0; s < own_sites.size(); ++s)
        for (std::size_t r = 0; r < lg.irreps.size(); ++r) {
          if (in_z[oracle_of[r]] == 0) continue;
          const auto ov = own_basis.vectors.find({static_cast<int32_t>(s + 1), static_cast<int32_t>(r + 1)});
          if (ov == own_basis.vectors.end()) continue;
          for (const auto& vec : ov->second) {
            std::vector<Cd> m(3 * pir_sites[0].size());
            for (std::size_t a = 0; a < own_sites[s].size(); ++a) {
              std::size_t p = 0;
              while (p < pir_sites[0].size() &&
                     !vdl::symmetry::Is_Lattice_Vector(Minus(own_sites[s][a], pir_sites[0][p]),
                                                       c.symbol.substr(0, 1)))
                ++p;
              ASSERT_LT(p, pir_sites[0].size()) << "an atom of the own run is none of the whole site's";
              const Cd f = Phase(c.k, Minus(own_sites[s][a], pir_sites[0][p]));
              for (std::size_t x = 0; x < 3; ++x) m[3 * p + x] = vec[3 * a + x] * f;
            }
            mapped.push_back(std::move(m));
          }
        }
      const auto qp = Orthonormal(pv->second), qo = Orthonormal(mapped);
      EXPECT_EQ(qp.size(), pv->second.size()) << "the basis functions are not independent";
      EXPECT_EQ(qp.size(), qo.size());
      EXPECT_TRUE(Inside(qp, mapped) && Inside(qo, pv->second)) << "the basis functions span other moments";
    }
    // The site's components over the star: three per atom and k-vector, k
    // and -k both where the star does not hold -k.
    const int32_t vectors = c.k_minus_k || c.minus_k_in_star ? c.arms : 2 * c.arms;
    EXPECT_EQ(components, 3 * c.atoms * vectors);
    // A 16-dimensional irrep's line holds 256 values, past the 2,530
    // characters an input line was once cut to.
    if (c.symbol == "P m -3 m" && c.arms == 8) {
      EXPECT_GT(block.longest, 2530u);
    }
  }
  records::Close_All();
  EXPECT_GT(run, 8);
  fs::remove_all(d);
}

INSTANTIATE_TEST_SUITE_P(Cases, Star_Shard, ::testing::Range(0, Shards));

}  // namespace
