// A CIF of 5,000 atoms (a triclinic cell, operators, an atom loop with
// standard deviations and an anisotropic loop for every other atom) read
// from its file into a cell, a group and an atom list: Read_File_Lines and
// Read_Cif_Structure.
//
// Beside it, in the same run, gemmi's reader on the same file (gemmi.cif.read
// and make_small_structure_from_block) through
// tools/structure_io/time_gemmi_cif.py: each run asks the peer for one read
// (best of 3) and then times its own. The counter "vs_gemmi" is ours per read
// divided by the peer's (below 1: faster). Without the peer it is 0.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "python_peer.hpp"
#include "vdl/structure_io/cif_reader.hpp"
#include "vdl/structure_io/file_lines.hpp"

namespace {

using namespace vdl::structure_io;

bench::Python_Peer Peer;
bool Peer_Started = false;

bench::Python_Peer* Gemmi() {
  if (!Peer_Started) {
    Peer_Started = true;
    if (!bench::Start_Peer(Peer, "tools/structure_io/time_gemmi_cif.py") || Peer.first_line != "ready") {
      std::fprintf(stderr, "gemmi peer not available: no ratios\n");
      bench::Stop_Peer(Peer);
    }
  }
  return Peer.pid > 0 ? &Peer : nullptr;
}

// The test file, written once into the temporary directory.
std::string Large_Cif(int n_atoms) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qs_bench_" + std::to_string(n_atoms) + ".cif")).string();
  std::ofstream f(path);
  f << "data_large\n_cell_length_a 31.512(3)\n_cell_length_b 32.004(4)\n_cell_length_c 33.871(5)\n"
       "_cell_angle_alpha 91.23(1)\n_cell_angle_beta 95.42(1)\n_cell_angle_gamma 103.81(2)\n"
       "_symmetry_space_group_name_H-M 'P -1'\nloop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n'-x, -y, -z'\n"
       "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
       "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n";
  const char* el[] = {"C", "N", "O", "H", "S", "Fe"};
  auto frac = [](int i, int k) { return static_cast<double>((i * 7919 + k * 104729) % 100000) / 100000.0; };
  char buf[256];
  for (int i = 0; i < n_atoms; ++i) {
    std::snprintf(buf, sizeof buf, "%s%d %s %.5f(%d) %.5f(%d) %.5f(%d) 0.0%d(2) %s 1\n", el[i % 6], i + 1,
                  el[i % 6], frac(i, 1), 1 + i % 9, frac(i, 2), 1 + i % 7, frac(i, 3), 1 + i % 5, 10 + i % 80,
                  i % 2 ? "Uiso" : "Uani");
    f << buf;
  }
  f << "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
       "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n";
  for (int i = 0; i < n_atoms; i += 2) {
    std::snprintf(buf, sizeof buf, "%s%d 0.021(2) 0.019(2) 0.023(3) 0.001(1) -0.002(1) 0.003(2)\n", el[i % 6],
                  i + 1);
    f << buf;
  }
  return path;
}

void Read_Large_Cif(benchmark::State& state) {
  const std::string path = Large_Cif(static_cast<int>(state.range(0)));
  double peer = 0.0, peer_atoms = 0.0;
  if (bench::Python_Peer* p = Gemmi()) {
    std::istringstream answer(bench::Ask(*p, path));
    answer >> peer >> peer_atoms;
  }
  vdl::cell::Cell_Type cell;
  vdl::symmetry::Space_Group group;
  vdl::atoms::Atom_List atoms;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    File_Lines lines;
    Init_Err_Formats();
    Read_File_Lines(path, lines);
    Read_Cif_Structure(lines.Lines, lines.N_Lines, cell, group, atoms);
    benchmark::DoNotOptimize(atoms.Atoms.data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (Err_Formats) state.SkipWithError(Err_Formats_Mess.c_str());
  const double per_read = state.iterations() > 0 ? seconds / static_cast<double>(state.iterations()) : 0.0;
  state.counters["atoms"] = static_cast<double>(atoms.N_Atoms);
  state.counters["gemmi_atoms"] = peer_atoms;
  state.counters["gemmi_ms"] = peer * 1e3;
  state.counters["vs_gemmi"] = peer > 0.0 ? per_read / peer : 0.0;
}

BENCHMARK(Read_Large_Cif)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::Run_With_Peer(argc, argv, Peer); }
