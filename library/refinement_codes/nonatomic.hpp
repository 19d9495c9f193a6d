#pragma once
// Non-atomic refinement codes: the "gfix" and "gvary" directives for the
// parameters of a model that belong to no atom (scale factors, cell, size
// and strain, extinction, background, profile terms).
//
// A directive's text is cut into pieces at the names of Split_Name_Table;
// a piece is either a group keyword (bkg, cell, uvw, asize, astrain,
// extinct, scalefs, all) with up to four numbers, or labels each with up to
// four numbers (lower bound, upper bound, step, boundary condition). With a
// phase number, labels and the cell block are those of the phase ("_01").
// For the cell, a crystal system ("Tetragonal", "Monoclinic b", ...) makes
// the refined parameters follow its metric.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/structure_io/file_lines.hpp"

namespace vdl::refinement_codes {

inline constexpr std::size_t NonAtomic_Name_Length = 20;

struct NonAtomic_Param {
  float Par_Value = 0.0f;
  float Par_Sigma = 0.0f;
  int32_t Par_Code = 0;  // parameter number, 0 when not refined
  float Par_Mult = 0.0f;
  std::string Par_Name;  // 20 characters
};

// Records 1 to Num_NonAtomic are NonAtomic_Params[0 .. Num_NonAtomic-1].
struct NonAtomic_List {
  int32_t Num_NonAtomic = 0;
  std::vector<NonAtomic_Param> NonAtomic_Params;
};

// The records in use: the smaller of Num_NonAtomic and the array's size.
std::size_t Records_In(const NonAtomic_List& list);

inline constexpr std::array<std::string_view, 87> Split_Name_Table = {
    "Scalef", "Cell-a", "Cell-b", "Cell-c",  "C-alpha", "C-beta", "C-gamma", "Cell",    "Up",     "Vp",
    "Wp",     "Xp",     "Yp",     "Xfract",  "Size",    "Gsize",  "Strain",  "LStrain", "Qbroad", "Qdamp",
    "delta1", "delta2", "Lratio", "Sharpf",  "Sratio",  "Zero",   "Diff1",   "Diff2",   "eta",    "sig2",
    "sig1",   "sig0",   "gamm2",  "gamm1",   "gamm0",   "alph0",  "alph1",   "beta0",   "beta1",  "kappa",
    "Bover",  "Abs1",   "Abs2",   "Extinct", "BCExt1",  "BCExt2", "Ext11",   "Ext22",   "Ext33",  "Ext12",
    "Ext13",  "Ext23",  "S400",   "S040",    "S004",    "S220",   "S202",    "S022",    "S211",   "S121",
    "S112",   "S310",   "S301",   "S130",    "S103",    "S013",   "S031",    "Sizh2",   "Sizk2",  "Sizl2",
    "Siz2hk", "Siz2hl", "Siz2kl", "kx",      "ky",      "kz",     "bkg",     "bkg_",    "kx_",    "ky_",
    "kz_",    "Sc_",    "sycos",  "sysin",   "Dom_",    "sycos_", "sysin_"};

// Group keywords, numbered 1 to 8 in this order; 0 is a piece of names.
inline constexpr std::array<std::string_view, 8> NonAtomic_Keywords = {
    "bkg", "cell", "uvw", "asize", "astrain", "extinct", "scalefs", "all"};

// Applies the gfix and gvary directives of lines first to last (1-based).
// Clears the error state first; the first failure ends the reading.
void Read_NonAtomic_Codes(const vdl::structure_io::File_Lines& lines, int32_t first, int32_t last,
                          NonAtomic_List& list, std::optional<std::string_view> crystal_system = std::nullopt,
                          std::optional<int32_t> phase = std::nullopt);

// Cuts a directive's text into pieces, each starting at a table name found
// at the start of a word and followed by blanks to ten characters (the text
// before the first one is a piece of its own); only the first occurrence of
// each name cuts. The keywords asize and astrain stay whole. More pieces
// than the room are refused with a message and count 0.
void Split_NonAtomic_Line(std::string_view text, int32_t& count, std::span<std::string> pieces);

// One piece: keyword number (0 for names), directive "gfix" or "gvar", the
// piece (keyword cut off) and its label. Clears the error state first.
void Read_NonAtomic_Piece(int32_t keyword, std::string_view directive, std::string_view piece,
                          std::string_view label, NonAtomic_List& list,
                          std::optional<std::string_view> crystal_system = std::nullopt,
                          std::optional<int32_t> phase = std::nullopt);

// Fixes or varies the records that the keyword (or, for 0, the name)
// selects. Clears the error state first.
void Set_NonAtomic_Codes(int32_t keyword, std::string_view directive, std::string_view name, float low,
                         float high, float step, int32_t condition, NonAtomic_List& list,
                         std::optional<std::string_view> crystal_system = std::nullopt,
                         std::optional<int32_t> phase = std::nullopt);

// Gives record r (1-based) a new parameter with these limits (lower, upper,
// step) and condition, or, with is_new false, ties it to the last parameter
// made (code Count, multiplier 1). A full vector is refused with the error
// state set and the record unchanged.
void Vary_NonAtomic_Param(const std::array<float, 3>& limits, int32_t condition, int32_t r,
                          NonAtomic_List& list, bool is_new = true);
inline void New_NonAtomic_Param(const std::array<float, 3>& limits, int32_t condition, int32_t r,
                                NonAtomic_List& list) {
  Vary_NonAtomic_Param(limits, condition, r, list, true);
}

// Withdraws parameter n from every record and from the vector; higher codes
// come down by one.
void Fix_NonAtomic_Param(int32_t n, NonAtomic_List& list);

}  // namespace vdl::refinement_codes
