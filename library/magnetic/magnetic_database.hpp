#pragma once
// The magnetic-group database: one process-wide store of the 1651 magnetic
// space groups in their BNS and OG descriptions, filled from the text file
// magnetic_data.txt in the Docs folder of the suite folder named by the
// environment variable QUANDREL.
//
// The store holds one record per group, sized by the group's own counts;
// Magnetic_Database.Groups[g - 1] is group g (g = 1..1651, its place in the
// file). Inside a group, operators, lattice vectors, sites and positions are
// 0-based: BNS_Wyck_XYZ_Mat[s][p] is position p + 1 of site s + 1. Matrices
// are arrays of rows (m[i][j], row i, column j); fractions are integer
// numerators over a common denominator.
//
// For a type-4 group Op_Count, Wyck_Count and the per-site counts,
// multiplicities and letters are those of the OG block, read last (the two
// descriptions list as many operators and sites).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vdl/magnetic/state.hpp"
#include "vdl/math3d/vectors3d.hpp"

namespace vdl::magnetic {

using Int_Mat3 = vdl::math3d::Mat3<int32_t>;
using Int_Vec3 = std::array<int32_t, 3>;

// Bounds of the store.
inline constexpr int32_t Num_NonHex_Point_Ops = 48;
inline constexpr int32_t Num_Hex_Point_Ops = 24;
inline constexpr int32_t Num_Magnetic_Groups = 1651;
inline constexpr int32_t Max_DB_Operators = 96;
inline constexpr int32_t Max_DB_Lattice_Vectors = 6;
inline constexpr int32_t Max_DB_Wyckoff_Sites = 27;
inline constexpr int32_t Max_DB_Site_Positions = 96;

inline constexpr std::size_t DB_Number_Text_Length = 12;
inline constexpr std::size_t DB_Symbol_Text_Length = 14;
inline constexpr std::size_t Point_Op_Name_Length = 8;
inline constexpr std::size_t Point_Op_Jones_Length = 10;

struct Magnetic_Group_Entry {
  std::array<int32_t, 2> BNS_Num_Parts{};
  std::string BNS_Num_Text;     // 12
  std::string BNS_Symbol_Text;  // 14
  std::array<int32_t, 3> OG_Num_Parts{};
  std::string OG_Num_Text;     // 12
  std::string OG_Symbol_Text;  // 14
  int32_t Mag_Group_Type = 0;
  Int_Mat3 OG_BNS_Mat{};  // type 4 only
  Int_Vec3 OG_BNS_Orig_Num{};
  int32_t OG_BNS_Orig_Den = 0;
  int32_t Op_Count = 0;
  int32_t BNS_Latt_Count = 0;
  int32_t OG_Latt_Count = 0;
  int32_t Wyck_Count = 0;
  std::vector<int32_t> Wyck_Pos_Count;  // per site
  std::vector<int32_t> Wyck_Mult;
  std::vector<std::string> Wyck_Letter;  // one character each
  // The BNS description.
  std::vector<int32_t> BNS_Op_Rot;  // point-operator number (1-based) of operator o
  std::vector<Int_Vec3> BNS_Op_Trans_Num;
  std::vector<int32_t> BNS_Op_Trans_Den;
  std::vector<int32_t> BNS_Op_Time_Inv;  // -1 primed, +1 not
  std::vector<Int_Vec3> BNS_Latt_Num;
  std::vector<int32_t> BNS_Latt_Den;
  std::vector<std::vector<Int_Vec3>> BNS_Wyck_Trans_Num;  // [site][position]
  std::vector<std::vector<int32_t>> BNS_Wyck_Trans_Den;
  std::vector<std::vector<Int_Mat3>> BNS_Wyck_XYZ_Mat;
  std::vector<std::vector<Int_Mat3>> BNS_Wyck_Mom_Mat;
  // The OG description (type 4 only).
  std::vector<int32_t> OG_Op_Rot;  // point-operator number (1-based) of operator o
  std::vector<Int_Vec3> OG_Op_Trans_Num;
  std::vector<int32_t> OG_Op_Trans_Den;
  std::vector<int32_t> OG_Op_Time_Inv;  // -1 primed, +1 not
  std::vector<Int_Vec3> OG_Latt_Num;
  std::vector<int32_t> OG_Latt_Den;
  std::vector<std::vector<Int_Vec3>> OG_Wyck_Trans_Num;  // [site][position]
  std::vector<std::vector<int32_t>> OG_Wyck_Trans_Den;
  std::vector<std::vector<Int_Mat3>> OG_Wyck_XYZ_Mat;
  std::vector<std::vector<Int_Mat3>> OG_Wyck_Mom_Mat;
};

struct Point_Operator_Entry {
  std::string Name;   // 8
  std::string Jones;  // 10
  Int_Mat3 Mat{};
};

struct Magnetic_Database_Store {
  std::vector<Point_Operator_Entry> NonHex_Rot;  // 48
  std::vector<Point_Operator_Entry> Hex_Rot;     // 24
  std::vector<Magnetic_Group_Entry> Groups;      // 1651
};

inline Magnetic_Database_Store Magnetic_Database;
// True while the store is allocated; nothing records whether a read completed.
inline bool Mag_DB_Allocated = false;
// Set by the read that filled the store, cleared by allocation and release:
// builders refuse to search a store that was never filled.
inline bool Mag_DB_Filled = false;
// Notation switch of the full group listing (set by the calling program).
inline bool Mag_DB_MxMyMz = false;

// Sizes the store (48 + 24 point operators, 1651 groups); nothing when it
// is already allocated.
void Allocate_Magnetic_Database();
// Releases the store; nothing when it is not allocated.
void Deallocate_Magnetic_Database();

// The path of the database in the suite folder: folder, a "/" unless the
// folder already ends with "/" or "\", then Docs/magnetic_data.txt.
std::string Magnetic_Database_Path(std::string_view folder);

// Reads magnetic_data.txt from $QUANDREL/Docs into the store (allocating it
// when needed), clearing Err_Magnetic_Database on entry. Errors: QUANDREL
// not defined or blank, the file cannot be opened (the store is untouched
// in both cases), a point operator numbered out of place, and (with the
// file, line and field named) a value that is not an integer, a count above
// its bound, a read error and an early end of the file.
void Read_Magnetic_Database();

// The same read from a given file, expecting num_groups group blocks (1651
// for the database itself; a test file may hold fewer).
void Read_Magnetic_Database_File(std::string_view path, int32_t num_groups = Num_Magnetic_Groups);

}  // namespace vdl::magnetic
