#pragma once
// Scattering data by radiation: X-ray form factors with the anomalous terms
// of the nearest anode line, electron factors (Mott-Bethe) and neutron Fermi
// lengths, into the list tables (SF_Tables) or, for single reflections, into
// the species tables below. Each builder can list what it used on an open
// formatted unit.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vdl/structure_factors/tables.hpp"

namespace vdl::structure_factors {

// Species tables of the single-reflection calculation: species 1 to FF_Count
// are FF_A[k-1] ...; FF_Index[j] is the species (1-based) of atom j+1.
inline int32_t FF_Count = 0;
inline std::vector<int32_t> FF_Index;
inline std::vector<std::array<float, 4>> FF_A;
inline std::vector<std::array<float, 4>> FF_B;
inline std::vector<float> FF_C;
inline std::vector<float> FF_Z;
// f' and f'' (X-rays) or the Fermi length (neutrons, in Single_AFP) per
// atom for single reflections, without any group factor.
inline std::vector<float> Single_AFP;
inline std::vector<float> Single_AFPP;

// The factor that brings a sum over the reduced operators to the whole
// cell: 2 for a group centric at the origin, times the number of centring
// vectors when there are two or more.
float Cell_Factor(const Space_Group& grp);

// Column (1 to 5: Cr, Fe, Cu, Mo, Ag) of the Kalpha1 line nearest to
// wavelength, the lower column on a tie; 0 when every line is 1000 angstrom
// or more away.
int32_t Anode_Column(float wavelength);

// The X-ray form factor c + sum a_i exp(-b_i s^2) at s (sin(theta)/lambda),
// and the same at s2 = s^2.
float Calc_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c);
float Form_Factor_At_S2(const std::array<float, 4>& a, const std::array<float, 4>& b, float c, float s2);

// The electron factor 0.023934 (Z - f0 - fp) / s^2 at s2 = s^2, angstrom.
// At s = 0 it is the limit of a neutral atom, 0.023934 sum a_i b_i.
float Electron_Form_Factor(const std::array<float, 4>& a, const std::array<float, 4>& b, float c, float z,
                           float fp, float s2);

// Fills HR and HTR, then the radiation tables of SF_Tables with the group
// factor (2 for a group centric at the origin, times the centring count).
// A radiation other than "XRA", "ELE", "NUC" ("NEU") is an error.
void Set_Scattering_Tables(const Reflection_List& reflex, const Atom_List& atm, const Space_Group& grp,
                           std::optional<std::string_view> mode = std::nullopt,
                           std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt);

// HR(k,i) = h_i R_k and HTR(k,i) = h_i . t_k for the first nop reduced
// operators and the first nref reflections, at [k + stride i] of hr and htr.
void Fill_HR_HTR(const Reflection_List& reflex, const Space_Group& grp, int32_t nref, int32_t nop,
                 int32_t stride, std::vector<HR_Entry>& hr, std::vector<float>& htr);

// The list builders: AF0 (unscaled), AFP, AFPP of SF_Tables.
void Set_Xray_Form_Factors(const Reflection_List& reflex, const Atom_List& atm,
                           std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt);
void Set_Electron_Form_Factors(const Reflection_List& reflex, const Atom_List& atm,
                               std::optional<int> lun = std::nullopt);
// The Fermi length of each atom into afp (SF_Tables.AFP when nullptr).
void Set_Fermi_Lengths(const Atom_List& atm, std::optional<int> lun = std::nullopt,
                       std::vector<float>* afp = nullptr);

// The species tables of the single-reflection calculation, and with a
// wavelength f' and f'' of each atom in Single_AFP, Single_AFPP (which it
// sizes to the atoms). elect marks electron diffraction.
void Set_Species_Form_Factors(const Atom_List& atm, std::optional<float> lambda = std::nullopt,
                              bool elect = false, std::optional<int> lun = std::nullopt);

}  // namespace vdl::structure_factors
