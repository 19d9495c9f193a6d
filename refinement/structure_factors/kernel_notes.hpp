#pragma once
// What a kernel does beside its values that must come in the order of the
// reflections: a warning on the screen or the listing, the run's pending
// warning, the end of the run. A pass on the threads gives each reflection
// its own notes (Scoped_Kernel_Notes on the thread that computes it), and
// Give_Kernel_Notes does them afterwards in the order of the reflections,
// as one thread does them. With no notes in scope they are done at once.
#include <functional>
#include <vector>

namespace qd::structure_factors {

using Kernel_Notes = std::vector<std::function<void()>>;

// Does act now, or adds it to the notes of the reflection in hand.
void Now_Or_Noted(std::function<void()> act);

struct Scoped_Kernel_Notes {
  explicit Scoped_Kernel_Notes(Kernel_Notes* notes);
  ~Scoped_Kernel_Notes();
  Scoped_Kernel_Notes(const Scoped_Kernel_Notes&) = delete;
  Scoped_Kernel_Notes& operator=(const Scoped_Kernel_Notes&) = delete;

 private:
  Kernel_Notes* before;
};

// Does the notes in their order and clears them.
void Give_Kernel_Notes(Kernel_Notes& notes);

}  // namespace qd::structure_factors
