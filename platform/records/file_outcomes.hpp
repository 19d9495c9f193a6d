#pragma once
// What becomes of the files a run writes through temporaries: the failures
// said as sentences, replacements held back until the run knows its outputs
// were written, and the temporaries that killed runs left behind.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// A failure of Write_Failures ("name: reason") as a sentence: "The file
// <name> could not be written: <reason>".
std::string Write_Failure_Text(const std::string& failure);

// The opens of a unit to write a file that failed since the program
// started, each as "name: reason" in the order they were refused (the form
// of Write_Failures): a run that holds a replacement back until its
// outputs are all written counts an output it could not open among the
// failures, and one that passed over an output it could not open names it
// at its end. With clear, the list starts anew.
std::vector<std::string> Outputs_Not_Opened(bool clear = false);
// The failures listed after the first counts of Write_Failures and of
// Outputs_Not_Opened taken off the lists, once the caller named them (a
// job that says them in its listing, which the program's end then does
// not name again).
void Forget_Failures_Since(std::size_t failed_writes, std::size_t not_opened);

// The end of a run that failed: every unit still open to write a file from
// its start (one the run did not finish) is closed without replacing it,
// its temporary removed, and every replacement held back is dropped, so
// that the files keep their old bytes; a file written in place on purpose
// (appended to) and the run's listing are left open as they stand. The
// files that existed and kept their old content are returned.
std::vector<std::string> Drop_Unfinished_Outputs();
// The file open on the unit is the run's listing (its log, its account of
// what it did), which a stop ends with what stopped it (End_Listings): a
// run that fails still puts it in place, as it does its files closed
// before.
void Mark_Listing(int unit);
// A line for the run's listings (records/run_files.hpp, Say_Notice): each
// listing open takes it as its next record, each waiting complete for its
// stage at its end, and each marked later in the run when it is marked.
// Clear_Listing_Notices starts a run anew (the guard turned on).
void Say_In_Listings(const std::string& line);
void Clear_Listing_Notices();
// A line the run showed on its screen: the records of the standard output
// and error are noted as they are written, and a windowed program's sink
// notes the lines of its panes and boxes here. Those shown since a listing
// last took a record (the last 200 of them) are what a failed run's
// listings end with.
void Note_Screen_Line(std::string_view line);
// The lines of the last error the run said (the library's error message),
// which a failed run's listing ends with when the screen said nothing of
// it since the listing last took a record; the listing open on unit, whose
// last records they are (written there just before), does not take them
// again unless it takes another record first.
void Note_Error_Lines(const std::vector<std::string>& lines, int unit = -1);
// The end of a run that failed: each listing still open takes the lines
// the screen showed since a listing last took a record, after the last
// error's lines when those are not among them, so that it ends with what
// stopped the run in the words the screen gave it.
void End_Listings();
// Closes every unit but the standard ones and the listings, so that the
// failures of the other outputs are known before the listings end.
void Close_All_But_Listings();
// The listings still open whose bytes could not all be stored (a full
// disk), flushed to know: "name: reason" each, for the other listings to
// name (each such listing keeps its old file when it is closed, which
// lists it among the Write_Failures too).
std::vector<std::string> Listings_Not_Written();

// A replacement held back: the file, once written from its start through a
// temporary and closed with keep, keeps its old content and the temporary
// waits, complete, until Release_Held_Replacements (read back by its name
// meanwhile, the temporary is read). With make true every waiting
// temporary goes in place in one step: none when one of them is refused
// its place (an input of the run, one file with another output) or its
// old file cannot be kept as asked, each such failure listed in
// Write_Failures; else each synced, the renames listed beside them
// (run_files.hpp, Begin_Renames) and made in order, the files held by
// name last, so that a kill among them leaves the next run to finish them
// and the files are all of one run. With make false every waiting
// temporary is removed but a listing's, which goes in place. The files
// that kept their old content are returned, and nothing is held
// afterwards.
void Hold_Replacement(std::string_view file);
std::vector<std::string> Release_Held_Replacements(bool make);
// From now until Release_Held_Replacements, the outputs of a stage that
// replace their files together or not at all: every file closed waits as
// a held one does (its listing too), so that a kill of the stage leaves
// every old file, or, among the renames of its release, the next run to
// finish them.
void Hold_Every_Replacement();
// Puts the bytes of the replacements waiting so far on the disk on a
// thread of its own while the caller goes on (a large file takes a while):
// they still wait. Finish_Replacements puts every waiting replacement in
// place as Release_Held_Replacements(true) does, after those threads, and
// returns the files that kept their old content; the program's end waits
// for the threads too.
void Start_Held_Replacements();
std::vector<std::string> Finish_Replacements();

// Removes from the folder ("" the current one) the temporaries that earlier
// runs left beside their outputs when they were killed while writing them:
// the hidden files with the mark of a temporary (records/run_files.hpp)
// after an output's name, for each output that is_output takes. A temporary that a live run holds (this
// one or another in the same folder), a link, a file that is not regular or
// not this user's is left alone (records/run_files.hpp).
void Remove_Earlier_Temporaries(const std::string& folder,
                                const std::function<bool(std::string_view)>& is_output);

}  // namespace records
