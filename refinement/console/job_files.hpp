#pragma once
// The job files of a refinement run, opened by option number on their fixed
// units, with names built from the job code (or a pattern's data-file name),
// the pattern suffix and the phase number.
//
//  nopf  unit  file                                          open
//  1000   -    names of the run carry the pattern suffix     -
//   -12  12    code+sfx.bac, else data.bac (its base name)   unknown, readwrite
//    -1   1    code.new                                      old, read
//     1   1    code.pcr                                      old, read
//     2  7, 8  code.out on 7, then code.sum on 8             replace, write
//     3   3    code.sym                                      replace, write
//     4   2    code.rpa                                      append when it exists
//     5   4    data file: data+ext, then .uxd .acq .csv      old, read, rewind
//              .udf .jcp .xrdml (ext .dat when blank)
//     6  15    reflection input: data+ext (intensities in    old, read
//              the data file) or code+ph+sfx.hkl, then
//              data+sfx.int, hkl+ph+sfx.hkl, code+ph+sfx.int
//     7   9    code+sfx.fou                                  replace, readwrite
//     8  10    code+sfx.hkl                                  replace, write
//     9  11    code.sav                                      append when it exists
//    10  16    hkl_out+ph+sfx.hkl after a reflection input   replace, write
//              found under another name, else code+ph+sfx.hkl
//    11  17    code+sfx.prf; code+sfx+(-iph).prf for iph<-1  replace, write
//    12  12    code+sfx.bac if it exists, else data.bac      old, read
//    13  13    the pattern's resolution file                 old, read
//    14  14    code.sim                                      replace, write
//    15  18    code+ph.sch                                   replace, write
//    16  19    code.new                                      replace, write
//    17  21    code+sfx.inp (ipat not 0), code.ins (ipat 0)  replace, write
//    18  22    code+ph.atm                                   replace, write
//    19  23    code+ph+sfx.sub                               replace, write
//    20  24    code.shp, else global.shp                     old, read
//    21  25    code+sfx.cor, else cor+sfx.cor                old, read
//    22  26    code+ph(+sfx from pattern 2 on)_cltr.int      replace, write
//    24  29    code+ph+sfx.mic                               replace, write
//    25  31    code.spf                                      replace, write
//    26  32    edma.input                                    replace, write
//
// A failed open never stops the program here: the open-error flag, the
// message text and the reason of the run's messages are set, and the caller tests the flag
// right after the call. Options 1 and -1 open the control file of a new
// run, which also ends the suffixed names of the run before.
#include <cstdint>
#include <string>
#include <vector>

namespace qd::console {

// State of the opener, kept between calls.
inline int32_t Job_Unit = 0;              // unit of the last open (or attempt)
inline std::string Open_File_Name;        // name of the last file tried (512)
inline bool Multi_Pattern_Names = false;  // names of this run carry Pattern_Suffix
inline std::string Pattern_Suffix;        // "_" + pattern number, or empty
inline bool Hkl_Out_Names = false;        // reflection input found under another name

// A new run starts: the suffixed names of the run before end here (the
// run's driver calls it before it opens the control file).
void Start_Run_Names();

// The names an input that the job finds by a name of its own is looked for
// under, in the order the opener tries them: the reflections of phase iph
// in pattern ipat (option 6), the pattern's background file (12), the
// numerical profile shape (20) and the intensity corrections (21). code is
// the job code (with its folder, when it has one: a name of the code lies
// beside the control file), data the pattern's data-file name, multi
// whether the run's names carry the pattern suffix. A name is of the code,
// of the data file (the control file gives it) or a fixed one; a data or
// fixed name marked beside_job is looked for beside the control file
// first, then from the working folder, the others from the working folder.
enum class Name_Of { Code, Data, Fixed };
struct Input_Name {
  std::string name;
  Name_Of of = Name_Of::Code;
  bool beside_job = false;
};
std::vector<Input_Name> Input_Names(int32_t nopf, int32_t ipat, int32_t iph, const std::string& code,
                                    const std::string& data, bool multi);

void Open_Job_Files_Con(int32_t nopf, int32_t ipat, int32_t iph);

// Removes the temporaries that earlier runs of the job left beside its
// outputs when they were killed while writing them: the hidden files
// "." + output + "." + six letters or digits, where the output is a file of
// the job (the job code, then digits or "_" and digits, then an extension,
// or edma.input) in the job's folder. A temporary that is a link or not a
// regular file, or that of an output this run has open, is left alone.
void Remove_Earlier_Temporaries();

// " => Error opening file: " + Open_File_Name + " Unit:" + unit in two
// columns, as the run's open-error message; sets the open-error flag.
void Report_Open_Error(int32_t unit);

// The run's open-error message and, on the line after it, why the file
// could not be opened (when the system said); ends the program when stop is
// not 0.
void Open_Error_Message_Con(int32_t stop);

}  // namespace qd::console
