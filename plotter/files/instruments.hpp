#pragma once
// The facility instrument of a numbered run file: from the folders of its
// path, as the facility's archive lays them out (an instrument's folder
// below "data", "data-1" or a three-digit cycle folder), and the lists the
// "KLX Instrument" dialog (files/gui) offers by group and type.
#include <string>
#include <string_view>
#include <vector>

namespace plotter::files {

// The keyword (at most four characters) the path names; blank when none.
std::string Instrument_From_Path(std::string_view path);

// The instrument list of a group (1 ... 4) and type (1, 2), each entry
// blank-padded to the width of the list; empty for none.
std::vector<std::string> Instrument_List(int group, int type);
// The two types of a group, blank-padded to their width.
std::vector<std::string> Instrument_Types(int group);

}  // namespace plotter::files
