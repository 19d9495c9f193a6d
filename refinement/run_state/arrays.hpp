#pragma once
// Allocation and release of the run arrays (Arr), sized from the run
// dimensions (Dim), with the running count of array memory
// Arr.Allocated_Bytes.
//
// The count uses fixed widths per element (4 per real or integer, 1 per
// logical or int8, the text length per text, 25 per WGHT record, 8 per
// complex value) and covers VALX and SVALX as MaxPARAM elements although
// they start at 0. Nothing lowers it but the re-dimensioning of Y.
#include <cstdint>
#include <string_view>

namespace qd {

// Allocates the 53 run arrays in their order from Dim (NPATT included; WGHT
// with 80 records whatever NPATT is) and sets every WGHT record to its
// initial value; the other arrays are left
// undefined until the reader and the set-up fill them. Every array must be
// unallocated. An allocation that fails (no memory, a size beyond the
// address range, an array still allocated) ends the program through
// Alloc_Error. Arrays that together pass what the run can hold are refused
// before any is allocated: the report names the first array past it and
// adds which dimensions of quandrel.dim to lower.
void Allocate_Refinement_Arrays();

// Releases every allocated array (WGHT last). Allocated_Bytes is unchanged.
void Deallocate_Refinement_Arrays();

// Re-dimensions Y to MaxPOINT x 2 for the simulated-annealing search,
// replacing the counted bytes of the old Y by those of the new one; ends
// the program through the allocation report ("Y_SimAnneal") on failure.
void Allocate_SimAnneal_Arrays();

// The allocation-failure report: three message lines naming the array and
// the memory already counted, then the release of every array and the end
// of the program with the error status.
[[noreturn]] void Alloc_Error(std::string_view name, int64_t allocated_bytes);

// The bytes Allocate_Refinement_Arrays adds for the current Dim.
int64_t Counted_Array_Bytes();

// The bytes of memory a run can hold: the machine's memory, or less when
// the process is limited (address space, data segment).
int64_t Memory_The_Run_Can_Hold();

}  // namespace qd
