#pragma once
// The control-file writer: Write_Pcr rewrites the .pcr control file from the
// refinement state at the end of a run, block by block, with the refined
// values, their codes and every comment header, in the layout the reader
// accepts; Save_Control_File is the end-of-run rule that decides whether
// the refined values replace the control file or go to the .new file.
//
// The file is written to a temporary beside it, flushed, closed and then
// renamed over the old one, so a failure leaves the user's file as it was
// and no temporary behind. The writer only reads the state (apart from
// packing decoded codes back): the signs the reader keeps apart (NBCKGD,
// Ratio, muR, Accept, Nvk) are put back on the written values, and two
// writes of one state give the same bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qd::pcr_writer {

// Writes the control file: when NXT = 1 the control file itself (the file
// open on unit 1, which is closed first, or the job code followed by
// ".pcr"), else the job code followed by ".new". False when the state holds a feature the
// writer cannot write yet, or when the file cannot be opened, written or
// renamed: FindFMT_Error is then 100 and FindFMT_Message names the file,
// and the old file is left untouched. A real given with more digits than
// its edit shows (an occupancy 0.0208333 under f10.5), one of which its edit
// would show nothing (0.0001 under f5.2) and one its edit cannot hold
// (asterisks) are written in another form of their columns that reads back
// as the value; a refined value (or one the run formed) keeps every digit
// a real holds for sure, six significant ones, in its edit when that shows
// them, else in another form of its columns (-0.000123456 for -1.23456E-04
// under f12.3); a value no form of its columns holds so goes out wider,
// after a blank (the file is read in free format). When a value is not a
// number, the file goes to the job code followed by ".new" instead, the
// control file stays as it was, and the result is false with
// FindFMT_Message naming the values and the files.
bool Write_Pcr();

// The limits written for parameter number n (1 .. MaxPARAM) of a limits
// line: VLIM1 and VLIM2 of n, or, when n is a cell parameter of a phase in
// a refined pattern, that phase's cell limits (the last pattern and phase
// that match count). The state is only read.
std::array<float, 2> Limits_Of(int32_t n);
// The cell limits of every phase brought into VLIM1 and VLIM2 of the limits
// lines on its cell parameters, as Limits_Of gives them.
void Set_Cell_Parameter_Limits();

// The file Write_Pcr writes for the current NXT.
std::string Output_File_Name();

// The records of the lists in file order that the last Write_Pcr took for
// each phase: the local frames of its form-factor atoms (Ff_Objects from
// First_Ff, N_Ff of them) and its shaped species (Sash_Objects from
// First_Sash), 0-based; one entry a phase written.
struct Phase_Records {
  int32_t First_Ff = 0, N_Ff = 0, First_Sash = 0, N_Sash = 0;
};
const std::vector<Phase_Records>& Records_Of_Phases();

// The format "(a,iK)" with K from 1 to 8 the number of digits of n (1 for
// n = 1..9, ..., 8 up to 99999999); "(a,i9)" and K = 9 for any other n
// (0, negative, 100000000 or more). digits, when given, receives K.
std::string Get_Int_Format_Pcr(int32_t n, int32_t* digits = nullptr);

// The next data-file name of a sequence: the number after the last "_" of
// name advanced by one and written in as many digits as it needs
// ("run_0099" -> "run_100"). A name without "_" or without a number after
// it is returned unchanged.
std::string Next_Sequence_Name(const std::string& name);

// The end-of-run save rule. Nothing is written when NXT = 0. For a
// refinement of patterns with |Job| < 2 or Job = 4 only (no global search,
// NXT not 2 from the start, not a sequential run) whose final chi2 is not
// below 1.2 times the initial one, NXT becomes 2 and the values go to the
// .new file with a warning; every other run rewrites the file NXT names.
// A failed write prints the writer's message and returns false; the
// warning that the values were saved is printed only once they are.
bool Save_Control_File(float chi2_initial, float chi2_final);

// The listings of the refined parameters on the listing file (unit 7), for
// the n = Arr.NPAR_Varied parameters of the last cycle. With MAT not 0 and
// n >= 2: for MAT = 3 the inverse normal matrix (RJAC) with the last shifts
// (VX), then the pairs of parameters correlated above 50%.
void Write_Matrix_Listing();
// Every refined parameter with its name (NAMPAR), final value (VALX) and
// standard deviation (SVALX); the averages of an annealing run (Cry = 3).
void Write_Final_Listing();

// A parameter name right-adjusted in 20 characters.
std::string Right_Adjusted(std::string_view name);

}  // namespace qd::pcr_writer
