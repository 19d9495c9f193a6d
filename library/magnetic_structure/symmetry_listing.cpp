#include "vdl/magnetic_structure/symmetry_listing.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/magnetic/propagation_k.hpp"
#include "vdl/math3d/vectors3d.hpp"
#include "vdl/numerics/vectors.hpp"
#include "vdl/symmetry/element_symbols.hpp"
#include "vdl/symmetry/lattice.hpp"
#include "vdl/symmetry/listings.hpp"
#include "vdl/symmetry/orbits.hpp"

namespace vdl::magnetic_structure {

namespace {

namespace mag = vdl::magnetic;
using vdl::atoms::Magnetic_Atom;
using vdl::atoms::Vec3R;
using Complex3 = std::array<std::complex<float>, 3>;

constexpr float Two_Pi = 6.28318530718f;

std::size_t Count(int32_t n, std::size_t room) {
  return std::min(static_cast<std::size_t>(std::max(n, 0)), room);
}

void Line(int u, std::string_view text) { records::Write_Record(u, text); }

void Items(int u, std::string_view format, const std::vector<records::Item>& items) {
  records::Write_Formatted(u, format, std::span<const records::Item>(items.data(), items.size()));
}

void Add(std::vector<records::Item>& items, const Vec3R& v) {
  for (float x : v) items.emplace_back(x);
}

void Add(std::vector<records::Item>& items, const Complex3& v, bool imaginary) {
  for (const auto& x : v) items.emplace_back(imaginary ? x.imag() : x.real());
}

std::complex<float> Phase(float turns) {
  const float angle = Two_Pi * turns;
  return {std::cos(angle), std::sin(angle)};
}

Vec3R Minus(const Vec3R& a, const Vec3R& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Vec3R Reduced(const Vec3R& v) {
  const std::vector<float> r = vdl::numerics::Reduce_Mod1(v);
  return {r[0], r[1], r[2]};
}

// The distinct images of x by the reduced operators: operator numbers
// (0-based) and positions, an image dropped when it differs from an earlier
// one by a lattice vector of the model's lattice.
struct Image {
  std::size_t op;
  Vec3R y;
};

std::vector<Image> Distinct_Images(const mag::Magnetic_Symmetry& s, std::size_t nops, const Vec3R& x,
                                   bool reduce) {
  std::vector<Image> list;
  for (std::size_t f = 0; f < nops; ++f) {
    Vec3R y = vdl::symmetry::Apply_Op(s.Sym_Ops[f], x);
    if (reduce) y = Reduced(y);
    const bool seen = std::any_of(list.begin(), list.end(), [&](const Image& p) {
      return vdl::symmetry::Is_Lattice_Vector(Minus(p.y, y), s.Lattice);
    });
    if (!seen) list.push_back({f, y});
  }
  return list;
}

std::string Image_Label(const Magnetic_Atom& a) {
  return " =>  Atom " + vdl::Padded(a.Label, vdl::atoms::Magnetic_Label_Length) + "(";
}

void Atom_Line(int u, const Magnetic_Atom& a) {
  records::Write_Formatted(
      u, "(a,a,5f10.5)",
      {vdl::Padded("   Atom " + vdl::Padded(a.Label, vdl::atoms::Magnetic_Label_Length), 18),
       vdl::Padded(a.Scatt_Symbol, vdl::atoms::Scatt_Symbol_Length), a.Coords[0], a.Coords[1], a.Coords[2],
       a.Biso, a.Occ});
}

// Number of basis functions of representation h (1-based), 0 outside the record.
std::size_t Basis_Count(const mag::Magnetic_Symmetry& s, int32_t h) {
  if (h < 1 || h > std::min(s.Num_Irreps, mag::Max_Model_Irreps)) return 0;
  return Count(std::abs(s.Num_Basis[static_cast<std::size_t>(h - 1)]), mag::Max_Model_Basis);
}

void Symmetry_Section(int u, const mag::Magnetic_Symmetry& s, bool with_atoms) {
  Line(u, "");
  Line(u, "===================================");
  Line(u, "== Magnetic Symmetry Information ==");
  Line(u, "===================================");
  Line(u, "");
  Line(u, " => Magnetic  model name: " + std::string(vdl::Used(s.Model_Name)));
  Line(u, " => Crystal lattice type: " + vdl::Padded(s.Lattice, 1));
  const std::size_t nirreps = Count(s.Num_Irreps, mag::Max_Model_Irreps);
  if (s.Num_Irreps != 0) {
    records::Write_Formatted(u, "(a,i2)", {" => Number of Irreducible Representations: ", s.Num_Irreps});
    for (std::size_t i = 0; i < nirreps; ++i) {
      std::vector<records::Item> items{" => Number of basis functions of Irreducible Representation #",
                                       static_cast<int32_t>(i + 1), " :", s.Num_Basis[i],
                                       "  Indicators for real(0)/imaginary(1): "};
      for (std::size_t k = 0; k < Basis_Count(s, static_cast<int32_t>(i + 1)); ++k)
        items.emplace_back(s.Basis_Imag_Flags[k][i]);
      Items(u, "(2(a,i3),a,12i2)", items);
    }
  } else {
    records::Write_Formatted(
        u, "(a,i2)", {" => Number of Magnetic operators/Crystallographic operator: ", s.Mag_Ops_Per_Op});
  }
  if (with_atoms) {
    Line(u, s.Crystal_Centre == 2 ? " => The crystallographic structure is centric (-1 at origin) "
                                  : " => The crystallographic structure is acentric  ");
    Line(u, s.Magnetic_Centre == 2  ? " => The magnetic structure is centric "
            : s.Crystal_Centre == 2 ? " => The magnetic structure is anti-centric  "
                                    : " => The magnetic structure is acentric  ");
  }
  records::Write_Formatted(u, "(a,i2)", {" => Number of propagation vectors: ", s.Num_Prop_Vectors});
  for (std::size_t i = 0; i < Count(s.Num_Prop_Vectors, mag::Max_Model_Prop_Vectors); ++i) {
    std::vector<records::Item> items{" => Propagation vectors #", static_cast<int32_t>(i + 1), " = ("};
    Add(items, s.Prop_Vectors[i]);
    items.emplace_back(" )");
    Items(u, "(a,i2,a,3f8.4,a)", items);
  }
  if (s.Num_Centring >= 2) {
    records::Write_Formatted(u, "(a,i3)", {" => Centring vectors:", s.Num_Centring - 1});
    vdl::symmetry::Listing_Area area(4);
    for (std::size_t i = 1; i < Count(s.Num_Centring, mag::Max_Model_Centring); ++i)
      area.Place(
          vdl::symmetry::Listing_Vector_Entry(" => Latt(", static_cast<int32_t>(i), s.Centring_Vectors[i]));
    for (std::size_t k = 0; k < area.Used(); ++k) Line(u, area.lines[k]);
  }
  const std::size_t nops = Count(s.Num_Reduced_Ops, s.Sym_Op_Texts.size());
  if (s.Num_Reduced_Ops < 1) return;
  Line(u, "");
  Line(u, " => List of all Symmetry Operators and Symmetry Symbols");
  Line(u, "");
  for (std::size_t e = 0; e < nops; ++e) {
    const std::string symbol = vdl::symmetry::Get_Symmetry_Symbol_Str(s.Sym_Op_Texts[e], 100);
    const auto ne = static_cast<int32_t>(e + 1);
    records::Write_Formatted(
        u, "(a,i3,2a,t50,2a)",
        {" => SYMM(", ne, "): ", vdl::Used(s.Sym_Op_Texts[e]), "Symbol: ", vdl::Used(symbol)});
    if (s.Num_Irreps == 0) {
      const std::size_t nm = e < s.Mag_Op_Texts.size() ? Count(s.Mag_Ops_Per_Op, s.Mag_Op_Texts[e].size())
                                                       : 0;
      for (std::size_t j = 0; j < nm; ++j)
        records::Write_Formatted(u, "(a,2(i2,a))",
                                 {"    MSYMM(", ne, ",", static_cast<int32_t>(j + 1),
                                  "): " + std::string(vdl::Used(s.Mag_Op_Texts[e][j]))});
      continue;
    }
    if (e >= static_cast<std::size_t>(mag::Max_Model_Ops)) continue;
    for (std::size_t f = 0; f < nirreps; ++f) {
      const std::size_t nb = Basis_Count(s, static_cast<int32_t>(f + 1));
      for (const bool imaginary : {false, true}) {
        if (imaginary && s.Num_Basis[f] >= 0) break;
        std::vector<records::Item> items{imaginary ? "    BASI(" : "    BASR(", ne, ",",
                                         static_cast<int32_t>(f + 1), "): "};
        for (std::size_t i = 0; i < nb; ++i) Add(items, s.Basis_Functions[f][e][i], imaginary);
        Items(u, "(a,2(i2,a),12(3f9.4,2x))", items);
      }
    }
  }
}

void Asymmetric_Unit(int u, const mag::Magnetic_Symmetry& s, const vdl::atoms::Magnetic_Atom_List& atoms,
                     std::size_t natoms) {
  const bool irreps = s.Num_Irreps != 0;
  if (irreps) {
    Line(
        u,
        "  The Fourier coefficients are of the form: Sk(j) = 1/2 Sum(i){Ci* Basf(i,imat)} exp {-2pi i Mphask(j)}");
    Line(u,
         "  Where Ci are coefficients given below, Basf are the basis functions given above -> Irrep# imat");
  } else if (atoms.Field_Induced) {
    records::Write_Formatted(u, "(a,f8.3,a)",
                             {"  The magnetic structure is induced by an applied magnetic field of ",
                              atoms.Applied_Field, " Tesla"});
    std::vector<records::Item> items{"  The direction of the applied magnetic field is: ["};
    Add(items, atoms.Field_Direction);
    items.emplace_back(" ] in crystal space");
    Items(u, "(a,3f8.3,a)", items);
  } else {
    Line(
        u,
        "  The Fourier coefficients are of the form: Sk(j) = 1/2 { Rk(j) + i Ik(j) } exp {-2pi i Mphask(j)}");
    Line(u,
         "  They are written for each atom j as Sk( j)= 1/2 {(Rx Ry Rz)+i( Ix Iy Iz)} exp{-2pi i Mphask} -> "
         "MagMatrix # imat");
    Line(u, "  In case of k=2H (H reciprocal lattice vector) Sk(j)= (Rx Ry Rz)");
  }
  for (std::size_t i = 0; i < natoms; ++i) {
    const Magnetic_Atom& a = atoms.Atoms[i];
    Atom_Line(u, a);
    if (!irreps && atoms.Field_Induced) {
      std::vector<records::Item> items{"     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  ("};
      for (float c : a.Chi) items.emplace_back(c);
      items.emplace_back(")");
      Items(u, "(a,6f10.5,a)", items);
      continue;
    }
    for (std::size_t j = 0; j < Count(a.N_Kvec, vdl::atoms::Max_Kvectors); ++j) {
      const auto nj = static_cast<int32_t>(j + 1);
      if (irreps) {
        const std::size_t m = Basis_Count(s, a.Mag_Matrix[j]);
        std::vector<records::Item> items{"  Coef_BasF(", nj, ") = 1/2 {("};
        for (std::size_t k = 0; k < m; ++k) items.emplace_back(a.Basis_Coef[j][k]);
        items.insert(items.end(), {")}  exp { -2pi i ", a.Mphask[j], "}  -> Irrep #", a.Mag_Matrix[j]});
        // A representation without basis functions shows no coefficient.
        Items(u, m == 0 ? "(a,i2,a,a,f9.5,a,i4)" : "(a,i2,a," + std::to_string(m) + "f11.5,a,f9.5,a,i4)",
              items);
      } else if (mag::Is_K_Equiv_Minus_K(s.Prop_Vectors[j], s.Lattice)) {
        std::vector<records::Item> items{"     Sk(", nj, ") =  ("};
        Add(items, a.Rk[j]);
        items.insert(items.end(), {")  -> MagMatrix #", a.Mag_Matrix[j]});
        Items(u, "(a,i2,a,3f11.5,a,i4)", items);
      } else {
        std::vector<records::Item> items{"     Sk(", nj, ") = 1/2 {("};
        Add(items, a.Rk[j]);
        items.emplace_back(") + i (");
        Add(items, a.Ik[j]);
        items.insert(items.end(), {")}  exp { -2pi i ", a.Mphask[j], "}  -> MagMatrix #", a.Mag_Matrix[j]});
        Items(u, "(a,i2,a,2(3f11.5,a),f9.5,a,i4)", items);
      }
    }
  }
}

void Sk_Line(int u, int32_t j, const Complex3& sk, std::string_view format) {
  std::vector<records::Item> items{"     Sk(", j, ") = 1/2 {("};
  Add(items, sk, false);
  items.emplace_back(") + i (");
  Add(items, sk, true);
  items.emplace_back(")}");
  Items(u, format, items);
}

void Primitive_Cell(int u, const mag::Magnetic_Symmetry& s, const vdl::atoms::Magnetic_Atom_List& atoms,
                    std::size_t natoms, const vdl::cell::Cell_Type* cell) {
  Line(u, "");
  Line(u, " ");
  Line(u, "== List of all atoms and Fourier coefficients in the primitive cell ==");
  Line(u, " ");
  Line(u, "");
  const std::size_t nops = std::min(Count(s.Num_Reduced_Ops, s.Sym_Ops.size()), s.Sym_Op_Texts.size());
  const bool irreps = s.Num_Irreps != 0;
  const bool induced = !irreps && atoms.Field_Induced && cell != nullptr;
  Vec3R field{};
  if (induced) {
    const float length = vdl::math3d::Cartesian_Length(cell->Cr_Orth_cel, atoms.Field_Direction);
    // A direction without length gives no field rather than a division by zero.
    if (length > 0.0f)
      for (int i = 0; i < 3; ++i) field[i] = atoms.Applied_Field * atoms.Field_Direction[i] / length;
  }
  for (std::size_t i = 0; i < natoms; ++i) {
    const Magnetic_Atom& a = atoms.Atoms[i];
    const std::size_t nk = Count(a.N_Kvec, vdl::atoms::Max_Kvectors);
    if (induced) {
      const auto& c = a.Chi;
      const float chi[3][3] = {{c[0], c[3], c[4]}, {c[3], c[1], c[5]}, {c[4], c[5], c[2]}};
      for (const Image& im : Distinct_Images(s, nops, Reduced(a.Coords), true)) {
        const auto& r = s.Sym_Ops[im.op].Rotation;
        float rotated[3][3];
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
              for (int l = 0; l < 3; ++l)
                sum += static_cast<float>(r[p][k]) * chi[k][l] * static_cast<float>(r[q][l]);
            rotated[p][q] = sum;
          }
        Vec3R m{};
        for (int p = 0; p < 3; ++p)
          m[p] = rotated[p][0] * field[0] + rotated[p][1] * field[1] + rotated[p][2] * field[2];
        std::vector<records::Item> items{Image_Label(a), static_cast<int32_t>(im.op + 1), ") :"};
        Add(items, im.y);
        items.emplace_back("   Induced moment: [");
        Add(items, m);
        items.emplace_back(" ]");
        Items(u, "(a,i2,2(a,3f11.5),a)", items);
        Line(u, "             Local Susceptibility Tensor: ");
        for (const auto& row : rotated)
          records::Write_Formatted(u, "(a,3f14.5)", {std::string(28, ' '), row[0], row[1], row[2]});
      }
      continue;
    }
    for (const Image& im : Distinct_Images(s, nops, a.Coords, false)) {
      std::vector<records::Item> items{Image_Label(a), static_cast<int32_t>(im.op + 1), ") :"};
      Add(items, im.y);
      Items(u, irreps ? "(a,i2,a,3f9.5)" : "(a,i2,a,3f8.5)", items);
      for (std::size_t j = 0; j < nk; ++j) {
        const auto nj = static_cast<int32_t>(j + 1);
        const std::complex<float> turn = Phase(-a.Mphask[j]);
        Complex3 sk{};
        if (irreps) {
          const int32_t h = a.Mag_Matrix[j];
          const std::size_t m = Basis_Count(s, h);
          if (m > 0 && im.op < static_cast<std::size_t>(mag::Max_Model_Ops)) {
            const auto hr = static_cast<std::size_t>(h - 1);
            for (std::size_t b = 0; b < m; ++b) {
              const float t = static_cast<float>(s.Basis_Imag_Flags[b][hr]);
              const std::complex<float> ci(a.Basis_Coef[j][b] * (1.0f - t), a.Basis_Coef[j][b] * t);
              for (int k = 0; k < 3; ++k) sk[k] += ci * s.Basis_Functions[hr][im.op][b][k];
            }
          }
          for (auto& x : sk) x *= turn;
          Sk_Line(u, nj, sk, "(a,i2,a,2(3f11.5,a),f9.5,a)");
          continue;
        }
        const int32_t q = a.Mag_Matrix[j];
        // An atom naming a matrix the operator does not have gets no line.
        if (im.op >= s.Mag_Ops.size() || q < 1 || static_cast<std::size_t>(q) > s.Mag_Ops[im.op].size())
          continue;
        const mag::Mag_Sym_Op& op = s.Mag_Ops[im.op][static_cast<std::size_t>(q - 1)];
        const std::complex<float> factor = Phase(op.Time_Inversion) * turn;
        for (int r = 0; r < 3; ++r) {
          std::complex<float> v{};
          for (int k = 0; k < 3; ++k)
            v += static_cast<float>(op.Rotation[r][k]) * std::complex<float>(a.Rk[j][k], a.Ik[j][k]);
          sk[r] = v * factor;
        }
        Sk_Line(u, nj, sk, "(a,i2,a,2(3f10.5,a),f9.5,a)");
      }
    }
    Line(u, "  ");
  }
}

void Domain_Section(int u, const mag::Magnetic_Domain& d) {
  Line(u, " => Magnetic S-Domains are present");
  if (d.chirality) Line(u, "    Chirality domains are also present                     Chir-1      Chir-2");
  for (std::size_t k = 0; k < Count(d.n_domains, mag::Max_Magnetic_Domains); ++k) {
    const auto nk = static_cast<int32_t>(k + 1);
    if (d.chirality)
      records::Write_Formatted(u, "(a,i2,(a,2f12.4))",
                               {"      Matrix of Magnetic Domain #:", nk,
                                " -> Populations: ", d.population[k][0], d.population[k][1]});
    else
      records::Write_Formatted(
          u, "(a,i2,(a,f12.4))",
          {"      Matrix of Magnetic Domain #:", nk, " -> Population: ", d.population[k][0]});
    for (const auto& row : d.domain_matrix[k])
      records::Write_Formatted(u, "(a,3i4)", {std::string(20, ' '), row[0], row[1], row[2]});
  }
}

}  // namespace

void Write_Magnetic_Symmetry_Info(int unit, const mag::Magnetic_Symmetry& symmetry,
                                  const vdl::atoms::Magnetic_Atom_List& atoms,
                                  const mag::Magnetic_Domain* domains, const vdl::cell::Cell_Type* cell) {
  const std::size_t natoms = Count(atoms.N_Atoms, atoms.Atoms.size());
  Symmetry_Section(unit, symmetry, natoms > 0);
  if (natoms > 0) {
    Line(unit, "");
    Line(unit, "====================================");
    Line(unit, "== Magnetic Structure Information ==");
    Line(unit, "====================================");
    Line(unit, "");
    Line(unit, " ");
    Line(unit, "== Magnetic Asymmetric Unit Data ==");
    Line(unit, " ");
    Line(unit, "");
    Asymmetric_Unit(unit, symmetry, atoms, natoms);
    Primitive_Cell(unit, symmetry, atoms, natoms, cell);
  }
  if (domains) Domain_Section(unit, *domains);
}

}  // namespace vdl::magnetic_structure
