#pragma once
// What becomes of the files a run writes through temporaries: the failures
// said as sentences, replacements held back until the run knows its outputs
// were written, and the temporaries that killed runs left behind.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace records {

// A failure of Write_Failures ("name: reason") as a sentence: "The file
// <name> could not be written: <reason>".
std::string Write_Failure_Text(const std::string& failure);

// A replacement held back: the file, once written from its start through a
// temporary and closed with keep, keeps its old content and the temporary
// waits until Release_Held_Replacements. With make true each waiting
// temporary is renamed over its file (a rename that fails is listed in
// Write_Failures), with make false it is removed; the files that kept
// their old content are returned, and nothing is held afterwards.
void Hold_Replacement(std::string_view file);
std::vector<std::string> Release_Held_Replacements(bool make);
// Release_Held_Replacements(true), the renames handed to run: run(n, rename)
// calls rename(i) once for each i in 0..n-1, in any order and on any
// threads (replacing a large file gives back its old space, which takes a
// while). A rename that fails there is made again, and listed, in order.
using Rename_Runner = std::function<void(int32_t n, const std::function<void(int32_t i)>& rename)>;
std::vector<std::string> Place_Held_Replacements(const Rename_Runner& run);

// Removes from the folder ("" the current one) the temporaries that earlier
// runs left beside their outputs when they were killed while writing them:
// the hidden files "." + output + "." + six letters or digits, for each
// output that is_output takes. A temporary that is a link or not a regular
// file, or that of an output open on a unit here, is left alone.
void Remove_Earlier_Temporaries(const std::string& folder,
                                const std::function<bool(std::string_view)>& is_output);

}  // namespace records
