#pragma once
// Default colours and sphere radii of the elements hydrogen to radon.
#include <string>

#include "viewer/scene/draw.hpp"

namespace viewer::scene {

// The species is matched as the table writes it ("Fe") or in capitals
// ("FE"); anything else gets grey (0.5, 0.5, 0.5, 1) and radius 1.0.
Rgba Element_Colour(const std::string& species);
float Element_Radius(const std::string& species);

// The element of a species word as files write it: at most two letters;
// with a charge written on, spelt as the table does ("S+6", "O-2" and
// "PB+2" give "S", "O" and "Pb"); a plain word keeps its case ("FE"). A
// word that does not start with a letter is cut to two characters.
std::string Species_Of(const std::string& word);

}  // namespace viewer::scene
