#include "qd/structure_factors/kernel_notes.hpp"

#include <utility>

namespace qd::structure_factors {
namespace {

thread_local Kernel_Notes* Noting = nullptr;

}  // namespace

void Now_Or_Noted(std::function<void()> act) {
  if (Noting != nullptr)
    Noting->push_back(std::move(act));
  else
    act();
}

Scoped_Kernel_Notes::Scoped_Kernel_Notes(Kernel_Notes* notes) : before(Noting) { Noting = notes; }

Scoped_Kernel_Notes::~Scoped_Kernel_Notes() { Noting = before; }

void Give_Kernel_Notes(Kernel_Notes& notes) {
  // A note may end the run: the ones after it stay undone, as on one thread.
  Kernel_Notes taken = std::move(notes);
  notes.clear();
  for (const std::function<void()>& act : taken) act();
}

}  // namespace qd::structure_factors
