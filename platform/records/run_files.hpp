#pragma once
// The files of a run: the inputs it read, which no output may replace, and
// the temporaries its outputs are written to, held by the process that
// writes them so that a later run can tell those of killed runs.
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// The files of a run are told by the file each is, not by its name: two
// names are the same file when both exist and are one by device and inode
// (a hard link, a symbolic link followed), or when they lead to the same
// place once "./", "sub/.." and symbolic links are resolved (a file not
// made yet included).
//
// Every file opened on a unit to be read is an input of the run; a reader
// of its own (a stream, a library that opens the file itself) notes its
// file here. Every file opened to be written (a unit, a temporary of
// Make_Temporary) is an output. An output that is an input, or another
// output of the run under another name, is refused before anything is
// written: a unit opened to write it fails with Err_Open, the reason one
// of the texts below, a temporary is never made for it nor renamed over
// it, and a writer of its own asks Output_Refusal first. An input that is
// an output of the run is refused the same way.
//
// The files are guarded while a program's run is on: a console program
// turns the guard on as it starts, the engine for each job it runs, a
// windowed program for each calculation it makes (Calculation_Guard). Off
// (the default: a library's own caller, the files a windowed session opens
// and saves between its calculations), nothing is noted or refused.
// Turning it on starts with the standard input noted when it is a regular
// file (answers read from a file), named "<name> (the standard input)",
// and a session's own inputs (Note_Session_Input): the engine's job run
// from a window is guarded against its script as a calculation is.
void Guard_Inputs(bool on);
// A windowed program's calculation (a run of its model from a session)
// guarded as a console program's run is while this lives: the documents it
// is computed from, read before it began, and the session's own inputs
// (Note_Session_Input) are noted as its inputs, and the files it reads
// through the units are noted as they are opened. Within a run already
// guarded (a console program's, a job of the engine) it changes nothing.
struct Calculation_Guard {
  explicit Calculation_Guard(std::initializer_list<std::string_view> documents = {});
  ~Calculation_Guard();
  Calculation_Guard(const Calculation_Guard&) = delete;
  Calculation_Guard& operator=(const Calculation_Guard&) = delete;
  bool was_on;
};
void Note_Input(std::string_view file);
void Note_Output(std::string_view file);
// A file a windowed session reads for the whole of it (the script of its
// user's acts, as a console program's answers): an input of each of its
// calculations.
void Note_Session_Input(std::string_view file);
// The name the input was read under when the file is one (empty otherwise).
std::string Input_Named(std::string_view file);
// Why the file may not be written by this run ("" when it may): "it is
// also the input <name> of this run", or "it is also the output <name> of
// this run" for an output given another name. An output is its own file
// under the name it was opened by.
std::string Output_Refusal(std::string_view file);
// Why an output of the run may not be put in place now ("" when it may):
// the reason of an output that is an input, or "it is also the output
// <name> of this run" when the output of that name was refused for being
// this file: two outputs that are one file (a hard link, or links to one
// file) are refused both, whichever was opened first, so that neither
// replaces a file and the run names them both.
std::string Placement_Refusal(std::string_view file);
// Why the file may not be read by this run: "it is also the output <name>
// of this run" ("" when it may). An output read again under the name it
// was written by is read back (a unit still writing it refuses that).
std::string Input_Refusal(std::string_view file);
// Why an output that is an input is refused: "it is also the input <name>
// of this run".
std::string Input_Reason(std::string_view input);
// A file the run read and rewrites on purpose (a control file updated with
// the results) is an input no longer under the name it was read by; any
// other name of it, and any other file it is, stays an input.
void Forget_Input(std::string_view file);

// A read that the system failed (an input/output error) is no end of the
// data: the unit that met it names it as "<name>: <reason>" to the stop
// set here, which ends the run (a console program's message and status, a
// windowed program's box and status), whether the files are guarded or
// not. Without a stop, or when the stop returns, the read gives
// Err_System. Setting a stop gives back the one it replaces (nullptr for
// none).
using Read_Failure_Stop = void (*)(const std::string& failure);
Read_Failure_Stop Set_Read_Failure_Stop(Read_Failure_Stop stop);
// Hands a failed read of the file to the stop when one is set: a reader of
// its own calls it with the system's errno.
void Read_Failed(std::string_view file, int error);
// Hands a file the run refuses to read to the stop as a failed read, with
// the reason ("it is written in UTF-16 ...": a file of wide characters,
// which no reader of lines takes), when one is set.
void Read_Refused(std::string_view file, std::string_view reason);
// A read of a file the run writes (a unit that reads back what it wrote)
// that fails because those bytes could not be stored: handed to the stop
// as Read_Failed hands a failed read, as "<name>: <reason>", a failure
// that Failure_Of_Writing then tells for one of writing.
void Read_Back_Unwritten(std::string_view file, int error);
bool Failure_Of_Writing(const std::string& failure);
// The system's reason in lower case ("input/output error").
std::string Reason_Text(int error);

// Whether a file name read from a file (a job's keyword, a list of files)
// names a file of the working folder or of a folder within it: a name
// that begins at the root or at a home ("/...", "~..."), or that climbs
// above the working folder once "." and ".." are taken out ("../x",
// "sub/../../x"; "sub/../x" stays), does not, nor does one with a ".." a
// backslash parts from the rest, as the systems that part folders with
// it read it.
bool Name_In_Working_Folder(std::string_view name);

// Whether the file is a regular file (a link followed): a job file that is
// a pipe or a device would be waited on for ever, or read without end.
bool Regular_File(std::string_view file);

// A temporary of this process beside a file (a symbolic link of that name
// is replaced, not written through: the temporary lies beside the link and
// is renamed over it, the file it leads to untouched). Its name carries the
// mark below, which no user's file carries: "." + file name + Temporary_Mark + six letters or digits,
// drawn at random and made new (O_EXCL: a file or link another user
// planted of that name is never opened) by Make_Beside, whose mode it has,
// and is held while fd stays open, so that the hold ends with the
// process however that ends. Only files with the mark, of this user and
// held by no process, are ever removed as temporaries of killed runs.
inline constexpr std::string_view Temporary_Mark = ".quandrel-temp.";
// The output whose temporary has this file name (no folder), "" when the
// name is no temporary's.
std::string Output_Of_Temporary(std::string_view name);
struct Temporary {
  std::string file;  // the file it stands for
  std::string temp;  // its own name, beside it
  int fd = -1;
  // The folder both lie in, opened once when the temporary was made
  // (Open_Folder_Of), and their last names there: every later step of
  // the temporary (its rename, its removal) is made there, wherever the
  // names of the folders on the way lead since.
  int dir = -1;
  std::string leaf, temp_leaf;
};
// Makes the temporary of a file, an output of the run, first removing
// beside it the temporaries earlier runs left when they were killed: false
// (errno set, and *reason when given) when none can be made (the reason of
// Temporary_Refusal) or the file may not be written (Output_Refusal). A
// file whose temporary cannot be made is never written in its place: the
// caller refuses that output.
bool Make_Temporary(std::string_view file, Temporary& t, std::string* reason = nullptr);
// Why no temporary can be made beside the file, from the errno of the
// attempt: "no temporary can be made beside it: " and its folder cannot be
// written (a folder of another user, a read-only file system) or its name
// is too long for the mark a temporary adds to it; else the system's
// reason alone (a folder that does not exist).
std::string Temporary_Refusal(std::string_view file, int error);
// A temporary beside the file as Make_Temporary makes one, for a second
// name of a file kept or freed (the file no output of the run, not asked
// about, no link followed).
bool Make_Second_Name(std::string_view file, Temporary& t);
// The one routine every file made beside another to take its place goes
// through (the temporaries above, the second names of backups and of old
// files kept aside, the saves' texts of a file with other names): a new
// file "." + name + mark + six random letters or digits beside file, made
// with O_EXCL and O_NOFOLLOW and held as a temporary is. Its mode: a
// regular file there keeps its own permission bits, never its
// set-user-id, set-group-id or sticky bits; anything else (no file, a
// symbolic link, whose target's mode is never read) gives a new file's
// mode (0666 less the umask); the bits of also are added. A file made to
// take a regular file's place keeps that file's access rules too: its
// group, its extended attributes and its access-control list, the list
// coming out as it was (access_rules.hpp); what it cannot keep (an
// attribute the system refuses this user, another owner, who becomes this
// user) is said just before it is put in place (Rename_Over). False,
// errno set, when none can be made.
bool Make_Beside(std::string_view file, std::string_view mark, unsigned also, Temporary& t);
// The same beside the file of that last name in the folder dir (which the
// temporary holds a descriptor of its own of); a file that takes no
// file's place (a list of renames, a second name of an old file) with
// takes_place false, which keeps only the mode.
bool Make_Beside_In(int dir, std::string_view leaf, std::string_view mark, unsigned also, Temporary& t,
                    bool takes_place = true);
// Renames the temporary over its file and ends the hold: false (errno set,
// or *reason when given) when Placement_Refusal refuses it or the rename
// fails, the temporary then removed. Drop_Temporary removes it.
bool Put_In_Place(Temporary& t, std::string* reason = nullptr);
void Drop_Temporary(Temporary& t);

// Renames temp over file, both names of the folder dir, as renameat does
// (false, errno set, when it fails), first saying what the temporary did
// not keep of the file's access rules. An old file large enough that giving
// back its blocks and cached pages takes the file system a while (seconds
// for a few gigabytes) is freed by a process of its own, which the
// program does not wait for: it keeps a second, hidden name for the
// rename, which that process removes.
bool Rename_Over(int dir, const std::string& temp, const std::string& file);

// The folders of a run: a file is made, written, renamed and removed in
// the folder its name led to when the run first met that folder, opened
// then and kept open while the run is guarded (a bare name's is the
// working folder, which no rename of a folder moves), so that no later
// change of the folders on its path (one renamed, one swapped for a link)
// moves a write of the run into another folder. Each part of the path is
// opened as it is, never through a link of its name but the links this
// user or the superuser owns, which are followed: a folder reached through
// a link another user made (who may point it anywhere, at any time) is
// refused, errno EPERM and *why saying so. Unguarded, the folder is opened
// anew for each file. The descriptor returned is the caller's to close
// (-1, errno set, when the folder cannot be opened); leaf is the file's
// last name in it.
int Open_Folder_Of(std::string_view file, std::string& leaf, std::string* why = nullptr);
// What a file of a folder is: its device, inode, size and time of its last
// change of content (to the nanosecond), or that there is none.
struct File_Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
};
File_Identity Identity_At(int dir, const std::string& leaf);
File_Identity Identity_Of(const struct stat& st);
bool Same_Identity(const File_Identity& a, const File_Identity& b);

// A file the run read and rewrites on purpose (Forget_Input) is still the
// file it read when the run replaces it, or it is not replaced: the name
// it was read by when the file at that name is such a file that another
// program changed (or removed, or put another file in its place) since
// the run read it; "" otherwise. Noted_Rewrite tells that the run put its
// own in place there: that is the file it read from then on.
std::string Changed_Since_Read(std::string_view file);
void Noted_Rewrite(std::string_view file);
// The name a run's file takes that is not put in place over a newer one:
// the name with ".new" for its last extension ("job.pcr" gives "job.new"),
// or after it when it has none or is ".new" itself.
std::string New_Name(std::string_view file);

// What became of a file that the user must hear of (a newer file kept and
// the run's written beside it, a killed run's file kept aside): said on
// the screen through the sink set here (a console program's standard
// output by default; a window's pane) and in the run's listings
// (Say_In_Listings, file_outcomes.hpp). Setting a sink gives back the one
// it replaces.
using Notice_Sink = void (*)(const std::string& line);
Notice_Sink Set_Notice_Sink(Notice_Sink sink);
void Say_Notice(const std::string& line);

// The bytes as the whole new content of the file, written through its
// temporary and put in place: false (the old file kept, *reason when given
// the system's reason in lower case) when any step fails. A file its owner
// protected is not replaced.
bool Replace_File(std::string_view file, std::string_view bytes, std::string* reason = nullptr);
// The bytes of the regular file from (read by its name, not noted as an
// input) as the whole new content of the file to, as Replace_File writes
// them: to keeps its own mode and access rules, a link in its place is
// replaced. False, *reason when given, when from cannot be read or to
// cannot be written.
bool Copy_File(std::string_view from, std::string_view to, std::string* reason = nullptr);

// Whether the temporary at path is one whose process is gone (a regular
// file of this user that no process holds); Remove_If_Dead removes it then.
bool Remove_If_Dead(const std::string& path);
bool Remove_If_Dead_In(int dir, const std::string& leaf);
// Removes beside the file the dead temporaries of earlier runs (once per
// folder and run, the folder is read for them), once the renames a killed
// run left to make there are made (Finish_Cut_Renames).
void Remove_Dead_Temporaries(std::string_view file);

// The files that a stage puts in place together (file_outcomes.hpp) go
// there in one step: their temporaries complete and synced, the renames
// are first listed in each folder they are made in, in the order they are
// made (the control file of a job last), in a file beside the last one
// ("." + its name + Renames_Mark + six letters or digits, held while its
// process lives, as a temporary is), which goes once the renames are made.
// It names the job of the run (Name_Run_Job), and for each rename the
// temporary and what the file it replaces is as the run puts it in place
// (Identity_At: the file the run read, for one it rewrites), and ends
// with the line "end".
//
// A run killed among the renames leaves the list. A later run meets it
// when it first reads the folder, and makes none of its renames while it
// runs:
//  - at its start (Guard_Inputs for the working folder, Begin_Run_In for
//    the folder of a job), before it reads any input, the lists of its own
//    job are finished;
//  - a list of another job, or one met in a folder once the run is going,
//    waits until the run ends (Guard_Inputs off, or the program's end):
//    finished then when no file the run read or wrote is among the files
//    it replaces, else left to a run of its own job.
// Finishing a list makes each of its renames still to be made where the
// file is still the one listed; where it changed (edited, removed, another
// file in its place), that file stays and the killed run's temporary is
// kept visible as "<name>.killed" (or the first free of .killed2 ...
// .killed99), said (Say_Notice); so is the second name of an old file the
// killed run set aside when that file was changed since. A list without
// its end (a run killed while it wrote it) made no rename, and goes, its
// temporaries with it; the temporaries a list names are no dead ones
// while it waits.
inline constexpr std::string_view Renames_Mark = ".quandrel-renames.";
inline constexpr std::string_view Killed_Ending = ".killed";
// A rename of a stage: the temporary and the file it replaces, both names
// in the folder dir.
struct Planned_Rename {
  int dir = -1;
  std::string temp, file;
};
// The lists of the renames (put in place in this order), one a folder,
// written and synced: false (errno set) when one cannot be, those made
// removed. Each list is held until End_Renames removes it.
bool Begin_Renames(const std::vector<Planned_Rename>& renames, std::vector<Temporary>& lists);
void End_Renames(std::vector<Temporary>& lists);
// The job of the run that the lists name: by default the program's name
// and its first argument that is no option, its folder and last extension
// taken off ("qd2k pbso4" for "qd2k pbso4.pcr neutron.dat"); a program
// whose job goes by another name (the engine's, windowed or not) names it.
void Name_Run_Job(std::string_view job);
std::string Run_Job();
// The start of a run in the folder ("" the working one), before it reads
// any of its files there: the lists killed runs left there are met now.
void Begin_Run_In(std::string_view folder);
// Met in a folder once the run is going (the first temporary made there):
// its lists wait until the run ends, their temporaries left alone.
void Finish_Cut_Renames(std::string_view folder);
// Whether the temporary (a path) is one that a list of a killed run names.
bool Listed_For_Renames(const std::string& temporary);
// The run's end: the lists that waited are finished, or left, as above.
void End_Run_Renames();
// A file the run reads or writes (the guard notes each): a list that waits
// and replaces it is left to its own job's run.
void Note_File_For_Renames(std::string_view file);
// A run started anew (the guard turned on again): the lists that waited
// are let go unfinished, and each folder is met anew.
void Restart_Run_Renames();

}  // namespace records
