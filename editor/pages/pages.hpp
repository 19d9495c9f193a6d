#pragma once
// The editor's grid pages. Each fills its dialog from the document when it
// opens, runs its own loop, and changes the document only on an OK whose
// every cell could be read (a failed OK shows its message and leaves the
// page open and the document as it was); Cancel writes nothing. Phases and
// patterns are numbered from 1.
namespace editor::pages {

// The atoms of a crystal or profile-matching phase (|Jbt| 0 or 2).
void Edit_Atoms_Nuclear(int phase);
// The profile of a phase in a pattern (scale, cell, widths, shapes,
// asymmetry, preferred orientation); time-of-flight and energy patterns get
// the time-of-flight layout.
void Edit_Profile_Params(int phase, int pattern);
// The zero shift and the x-axis constants of a pattern.
void Edit_Instrumental_Params(int pattern);

}  // namespace editor::pages
