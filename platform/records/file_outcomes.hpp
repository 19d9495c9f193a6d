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

// The end of a run that failed: every unit still open to write a file from
// its start (one the run did not finish) is closed without replacing it,
// its temporary removed, and every replacement held back is dropped, so
// that the files keep their old bytes; a file written in place on purpose
// (appended to) and the run's listing are left open as they stand. The
// files that existed and kept their old content are returned.
std::vector<std::string> Drop_Unfinished_Outputs();
// The file open on the unit is the run's listing (its log, its account of
// what it did), which a stop ends with what stopped the run: a run that
// fails still puts it in place, as it does its files closed before.
void Mark_Listing(int unit);

// A replacement held back: the file, once written from its start through a
// temporary and closed with keep, keeps its old content and the temporary
// waits until Release_Held_Replacements. With make true each waiting
// temporary is renamed over its file (a rename that fails is listed in
// Write_Failures), with make false it is removed; the files that kept
// their old content are returned, and nothing is held afterwards.
void Hold_Replacement(std::string_view file);
std::vector<std::string> Release_Held_Replacements(bool make);
// From now until Release_Held_Replacements, the outputs of a stage that
// replace their files together or not at all: each file closed is put in
// place (a later step reads it) while its old file is kept aside under a
// second name beside it, held by this process; the release removes those,
// or with make false puts every old file back (and removes a file there
// was none of before), naming it among the files returned. A listing is
// not held. (A kill of the stage leaves its finished files in place and
// the old ones under their second names, which the next run takes for
// those of a dead run.)
void Hold_Every_Replacement();
// Puts the replacements waiting so far in place on a thread of its own while
// the caller goes on, and holds their files no longer (a file kept aside as
// <name>.bak is left waiting). Finish_Replacements waits for every such
// thread, makes again in order the renames that failed there and lists
// those that fail again in Write_Failures, returning the files that kept
// their old content; the program's end waits for the threads too.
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
