#pragma once
// Presence of the X-ray and magnetic form-factor tables of this module, with
// their builders and release routines. The tables' records and values come
// with their lookups; for now the module keeps only whether each table
// exists, which is what the run set-up and the release routines need.
//
// Magnetic_FF_Tables are four tables, created in this order: 119, 97, 97
// and 39 rows.
#include <array>
#include <cstdint>

namespace vdl::scattering_tables {

inline constexpr int32_t Xray_FF_Table_Rows = 214;
inline constexpr std::array<int32_t, 4> Magnetic_FF_Table_Rows = {119, 97, 97, 39};

// Whether Xray_FF_Table exists; false at program start.
inline bool Xray_FF_Table_Present = false;
// Whether each of the four magnetic tables exists, in creation order.
inline std::array<bool, 4> Magnetic_FF_Tables_Present = {};

// Creates Xray_FF_Table when absent (a second call refills it).
void Set_Xray_FF_Table();
// Creates each of the four magnetic tables that is absent.
void Set_Magnetic_FF_Tables();

// Releases Xray_FF_Table when it exists; nothing otherwise.
void Free_Xray_FF_Table();
// Releases each magnetic table that exists, in creation order; an absent one
// is skipped and the following ones are still released.
void Free_Magnetic_FF_Tables();

}  // namespace vdl::scattering_tables
