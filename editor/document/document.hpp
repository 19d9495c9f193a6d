#pragma once
// The editor's document: the engine's control-file state (qd run_state),
// read by the control-file reader and written by the writer, within the
// editor's limits of 7 patterns, 16 phases and 830 atoms.
//
// The engine's message routine is replaced by a stub that shows nothing
// (the last lines are kept, so that a stop of the core can be reported by
// the operation that met it), and its stop routine by one that ends the
// operation, not the editor: Open then shows the text and leaves the
// document empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/saves.hpp"

namespace editor::document {

inline constexpr int32_t Max_Patterns = 7;
inline constexpr int32_t Max_Phases = 16;
inline constexpr int32_t Max_Atoms = 830;

// ------------------------------------------------------- message stubs
// Takes a message of the core and shows nothing.
void Print_Message_Stub(std::string_view text);
// Takes a warning of the core; with stop not 0 the operation in hand ends
// (a Core_Stop is thrown, caught by the document operation that runs).
void Warning_Message_Stub(std::string_view text, int32_t stop);
// The lines the stubs took since the last call of Clear_Stub_Lines.
const std::vector<std::string>& Stub_Lines();
void Clear_Stub_Lines();
// Installs the stubs as the engine's message and stop routines.
void Install_Stubs();

struct Core_Stop {
  std::string text;
};

// ----------------------------------------------------------- the state
// Returns the whole control-file state to an empty document's: the
// engine's defaults before a control file, the core's error state
// cleared, Jtyp 2 for phase 1 in pattern 1. Leaves the pattern count,
// flags, weights, title and file names to the caller.
void Reset_PCR_Data();

// The file of the document ("" for a new one) and whether one is open.
inline std::string Current_File;
inline bool Document_Open = false;
// The folder of the last control file opened, the process's current folder
// before the first: a relative name given to Open_Document or Save_Document
// is taken from it. Opening a file never changes the current folder.
inline std::string Document_Folder;

// A new empty document: no file, title "COMM", no pattern, no phase. It
// is written in the layout that names its data files.
void New_Document();

// The first pattern or phase of a document that has none, from the
// defaults of an empty document: a pattern takes the data file given, a
// phase the space group "P 1" and a cell of 1 A and 90 degrees (the
// Profile page gives it its own); every
// phase contributes to every pattern. The caller raises NPATT or NPHASE to
// 1. False, nothing changed, when the document already has one.
bool Add_First_Pattern(const std::string& data_file);
bool Add_First_Phase();
// Copies phase k as a new last phase (the caller raises NPHASE), with the
// records of its atoms' form-factor frames and shaped species, so that the
// file saved holds the copy as qd2k reads it. False, nothing changed, with
// the reason: 16 phases, the atoms of all phases past 830, a phase of
// symmetry modes, whose mode settings a copy cannot take, or one of
// magnetic domains, whose set a copy cannot share.
bool Copy_Phase(int32_t k, std::string& reason);
// Closes the document: the state of a new one, no document open.
void Close_Document();
// Reads a control file. False with the reason (naming the file and the
// line) when it cannot be read or exceeds the editor's limits; the
// document is then empty and closed. A SASH or local-frame atom keeps the
// Spc its line gives (a run numbers it by its record, and so does the
// refinement program's own rewrite of the file).
bool Open_Document(const std::string& path, std::string& error);
// Writes the document to path (whatever NXT holds), through a temporary
// and a rename; the codes are numbered first (Number_Codes). A symbolic
// link is written through to its target, and the file keeps its
// permissions; a file the user may not write is refused. Over the file
// read, it writes only while the file is as read or as the user last
// chose to write over (Ask_Before_Saving); *changed, when given, says that
// the file changed since (to be asked about again). False with the
// reason, the file left as it was.
bool Save_Document(const std::string& path, std::string& error, bool* changed = nullptr);

// An input file the document saved under another name or in another
// folder would not find: one the control file names (a pattern's data
// file, one of its Laue reflection files, its flux histogram, its
// resolution file), with the name the saved job gives it, where it is now
// and its name as found from the saved file's folder; or one the job finds
// by its own name, which the control file cannot name (a phase's
// reflections, a background file, the profile shape, the intensity
// corrections), with the name the saved job looks for, where it is now
// and the copy beside the saved file that it would find (from the root).
enum class Named_Input {
  Data,
  Laue_Set,
  Histogram,
  Resolution,
  Reflections,
  Background,
  Profile_Shape,
  Corrections
};
struct Unfound_File {
  int32_t pattern = 0;  // 1-based
  Named_Input kind = Named_Input::Data;
  int32_t set = 0;  // the Laue set, 0-based; the phase of reflections, 1-based
  std::string named, found, from_there;
  // A file to copy (of the job's own name); replaces: a file of the copy's
  // name is there already (another than the one found now).
  bool copy = false, replaces = false;
};
// The input files of the patterns and phases that the job saved as path
// would not find beside it (a relative name is looked for there; a file of
// one pattern in its own layout names its data by the job code) while they
// are there for the document now.
std::vector<Unfound_File> Data_Files_Not_Found(const std::string& path);
// Names the files the control file names as found from path's folder; a
// file of one pattern in its own layout is then written in the layout that
// names its data. The files to copy are left to Copy_Beside.
void Name_Data_Files_From(const std::vector<Unfound_File>& files);
// Copies a file to copy to its place beside the saved file, through a
// temporary renamed into place (over a file there only when the caller
// asked the user). False with the reason.
bool Copy_Beside(const Unfound_File& file, std::string& error);

// Whether the document's file is no longer as it was read or last saved
// (another program wrote it, or it is gone): a save would write over
// what that program wrote. False for a new document.
bool Changed_On_Disk();
// Before a save to path: when path is the document's file and another
// program changed it since, the user chooses (Cancel, No: write over it,
// Yes: read it again; for a file that is gone, Yes saves it again and No
// cancels); Unchanged when there is nothing to ask.
kit::On_Disk Ask_Before_Saving(const std::string& path);

// Whether the document holds edits no save has written: the writer's text
// of it differs from the one at the last open, new or save.
bool Has_Unsaved_Edits();

// Numbers the refinement codes as the engine's automatic numbering does
// (a bare code gets a number, the numbers in use become 1..n) and makes the
// range limits and the linear-restraint terms follow: those on a number no
// code carries any more are dropped. Returns n.
int32_t Number_Codes();

// --------------------------------------------------------------- codes
// sign(m) (10 n + |m|).
float Make_Code(int32_t n, float m);
// n = round(|code|) / 10, m = the rest with the sign of the code.
void Split_Code(float code, int32_t& n, float& m);
// "fixed", "refin" or "refco" for a code of the state.
std::string Get_Code_State(float code);
// The other codes of the state carrying the same parameter number; -1 for
// a code without a number.
int32_t Count_Code_Uses(float code);

// ----------------------------------------------------------- deletions
// Removes pattern k (1 <= k < NPATT): the whole records of the later
// patterns move down one place, then their columns of the run arrays. The
// caller lowers NPATT.
void Delete_Pattern(int32_t k);
// Removes phase k (1 <= k <= NPHASE): the later phases and their atoms move
// down. The caller lowers NPHASE.
void Delete_Phase(int32_t k);

// The atoms of all phases.
int32_t Total_Atoms();
// Gives phase j n atoms, moving the atoms of the later phases so that they
// stay theirs (new places cleared). False, nothing changed, when the atoms
// would pass 830.
bool Resize_Phase_Atoms(int32_t j, int32_t n);

// The number of shaped (SASH) form-factor records that the count atoms from
// first_atom on use: they are kept in the order the atoms are written.
int32_t Sash_Records(int32_t first_atom, int32_t count);

}  // namespace editor::document
