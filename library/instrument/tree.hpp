#pragma once
// The facility's data tree: the data root, the temporary directory for
// decompressed runs, the instrument directories, and the search of a run's
// file by instrument and number. Directory texts end with the platform's
// separator when not blank; paths are never cut.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdl::instrument {

// The data root used when KLXDATA is unset or blank: the mount point of the
// facility's klxdata share.
inline constexpr std::string_view Default_KLX_Share = "/mnt/klxdata/";
// The archiver that writes the decompressed contents of a ".Z" file to its
// standard output, used when Uncompress_Command is blank.
inline constexpr std::string_view Default_Uncompress_Command = "7z e -y -so";

inline std::string KLX_Data_Dir = std::string(Default_KLX_Share);
inline bool KLX_Data_Dir_Exists = false;
inline std::string Temp_Dir = std::string(Default_KLX_Share);
inline bool Temp_Dir_Exists = false;
// Words of the archiver's command line (a part in double quotes is one
// word); the ".Z" file is added as one more argument. No shell runs it.
inline std::string Uncompress_Command;
inline std::string Instrm_Dir;
inline bool Instrm_Dir_Exists = false;
inline std::string Instrm_Geom_Dir;
inline bool Instrm_Geom_Dir_Exists = false;
// Two-digit year and cycle (7..1) of the cycle search.
inline std::int32_t Current_Year = 0;
inline std::int32_t Current_Cycle = 7;

// The words of a command line: blank-separated, a part in double quotes
// being one word (the quotes dropped).
std::vector<std::string> Command_Words(std::string_view command);

void Set_Data_Root_Directory();
// TEMP, TMP, USERPROFILE, then TMPDIR, then /tmp.
void Set_Temp_Directory();
void Set_Data_And_Temp_Directories();
void Set_KLX_Directory(std::string_view path);
void Set_Instrument_Dir(std::optional<std::string_view> working_dir = std::nullopt,
                        std::optional<std::string_view> instrument = std::nullopt,
                        std::optional<std::int32_t> year = std::nullopt,
                        std::optional<std::int32_t> cycle = std::nullopt);
void Set_Instrm_Geometry_Dir(std::optional<std::string_view> path = std::nullopt);
void Set_Uncompress_Command(std::string_view command);

// Runs the archiver (Uncompress_Command, with the compressed file as one
// more argument; no shell) with its standard output into a fresh temporary
// beside target, which becomes target when the archiver succeeded and wrote
// something: as a new file with exclusive (false when target exists, also
// as a link), otherwise replacing target. False, nothing left behind,
// otherwise.
bool Expand_Compressed_File(const std::string& compressed, const std::string& target, bool exclusive = false);

// The cycle folder "YYC" of a year and cycle.
std::string Year_Cycle_Folder(std::int32_t year, std::int32_t cycle);
// Steps the cycle search (restart true: from the current year, cycle 7;
// false: stays; absent: one cycle back) and gives its folder, blank at the
// end of the search.
void Next_Year_Cycle(std::string& text, std::optional<bool> restart = std::nullopt);

// The full name of a readable file of the run, decompressing a ".Z" run
// into Temp_Dir; blank when the run is not found (actual: the name found,
// the ".Z" one for a decompressed run).
void Find_Numor_File(std::int32_t numor, std::string_view instrument, std::string& path,
                     std::optional<std::int32_t> year = std::nullopt,
                     std::optional<std::int32_t> cycle = std::nullopt, std::string* actual = nullptr);

}  // namespace vdl::instrument
