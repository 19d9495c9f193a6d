#pragma once
// The refinable parameters of the document: every code that carries a
// parameter number, with its symbolic name, in the order the constraint
// and restraint dialogs list them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace editor::pages::params {

enum Group { Global = 0, Atomic = 1, Profile = 2, Kvectors = 3 };

// A code of the document with its group and symbolic name.
struct Slot {
  Group group;
  std::string name;
  float* code;
};

struct List {
  // Per pattern its profile slots, then its own; per phase its atoms, then
  // its vectors.
  std::vector<Slot> slots;
  // Per group, the slots in the group's order: patterns (pattern, slot),
  // atoms (phase, atom, slot), profile (pattern, phase, slot), vectors
  // (phase, vector, component).
  std::array<std::vector<int>, 4> lists;
};

// The codes of the document that carry a parameter number of 1 or more.
List Refinable();

int32_t Number_Of(float code);
float Factor_Of(float code);

}  // namespace editor::pages::params
