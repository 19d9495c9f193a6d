#!/usr/bin/env bash
# Regenerates every committed fixture and generated table from its script and
# oracle, then lists the files that changed against the last commit. Needs
# the oracles (Debian's python3-cctbx, -spglib, -numpy, -scipy, -mpmath,
# gfortran-12, libfftw3-dev; see tools/README.md); CI does not run it.
#
#   tools/regenerate.sh                 every script whose input is in the tree
#   tools/regenerate.sh --printed FILE  also the printed-table extracts, from
#                                       the markdown listing FILE they come from
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
py=/usr/bin/python3
printed=""
if [ "${1:-}" = "--printed" ]; then printed=${2:?the markdown listing}; fi
tmp=$(mktemp -d "${TMPDIR:-/tmp}/qs-regenerate.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
step() { echo "== $*" >&2; }
to() { local out=$1; shift; step "$* > $out"; "$@" > "$tmp/out"; mv "$tmp/out" "$out"; }

# The space-group tables first: later scripts read them.
if [ -n "$printed" ]; then step extract_printed; $py tools/space_group_tables/extract_printed.py "$printed"; fi
for s in make_settings make_generators make_transforms make_wyckoff; do
  step "$s"; $py "tools/space_group_tables/$s.py" >/dev/null
done
step make_element_tables; $py tools/scattering_tables/make_element_tables.py >/dev/null
step make_xray_ff_table; $py tools/scattering_tables/make_xray_ff_table.py >/dev/null
step make_magnetic_ff_tables; $py tools/scattering_tables/make_magnetic_ff_tables.py >/dev/null
step make_xray_ff_fixture; $py tools/scattering_tables/make_xray_ff_fixture.py >/dev/null
step make_cif_fixtures; $py tools/structure_io/make_cif_fixtures.py
step make_shelx_fixtures; $py tools/structure_io/make_shelx_fixtures.py
step make_cube_table; $py tools/density_maps/make_cube_table.py
step make_pbso4_map; $py tools/density_maps/make_pbso4_map.py
step make_sphere_mesh; $py tools/density_maps/make_sphere_mesh.py
step make_merge_fixture; $py tools/patterns/make_merge_fixture.py
step make_pbso4_distances; $py tools/patterns/make_pbso4_distances.py

step fftw_oracle
g++ -O2 -std=c++20 tools/fft/fftw_oracle.cpp -lfftw3f -o "$tmp/fftw_oracle"
to library/fft/tests/data/fftw_reference.txt "$tmp/fftw_oracle"
to library/fft/tests/data/numpy_reference.txt $py tools/fft/numpy_reference.py
to library/fft/tests/data/fourier_filter.txt $py tools/fft/fourier_filter_reference.py
step make_primes; $py tools/numerics/make_primes.py
step numerics make_fixtures; $py tools/numerics/make_fixtures.py
to library/numerics/tests/scalar_reference.hpp $py tools/numerics/scalar_reference.py
to library/harmonics/tests/harmonics_reference.hpp $py tools/harmonics/harmonics_reference.py
to library/harmonics/norm_factors.cpp $py tools/harmonics/density_norm_factors.py
step make_geometry_fixture; $py tools/math3d/make_geometry_fixture.py
step make_cell_fixture; $py tools/cell/make_cell_fixture.py
step make_niggli_fixture; $py tools/cell/make_niggli_fixture.py
step make_geometry_fixture; $py tools/geometry/make_geometry_fixture.py
step make_neighbours_fixture; $py tools/geometry/make_neighbours_fixture.py
step make_pdb_fixture; $py tools/export/make_pdb_fixture.py
step make_pymatgen_mcifs; $py tools/magnetic_structure/make_pymatgen_mcifs.py
step check_written_mcifs; $py tools/magnetic_structure/check_written_mcifs.py
step check_magnetic_cifs; $py tools/qd2k/check_magnetic_cifs.py
step make_cell_atoms_fixture; $py tools/atoms/make_cell_atoms_fixture.py
step make_tensor_constraints_fixture; $py tools/atoms/make_tensor_constraints_fixture.py
step molecules make_fixtures; $py tools/molecules/make_fixtures.py
step molecules listing_oracle; $py tools/molecules/listing_oracle.py
step gfortran_cases; $py tools/records/gfortran_cases.py
step make_fixed_groups; $py tools/symmetry/make_fixed_groups.py
step symmetry_symbols make_fixtures; $py tools/symmetry_symbols/make_fixtures.py
step check_hall_texts; $py tools/symmetry_symbols/check_hall_texts.py
step check_listings; $py tools/symmetry/check_listings.py
to library/symmetry/tests/data/adp_sites.txt $py tools/symmetry_settings/adp_constraints.py
to library/symmetry/tests/data/table_settings.txt $py tools/symmetry_settings/table_settings.py
step reflections make_fixtures; $py tools/reflections/make_fixtures.py
to library/least_squares/tests/data/lm_reference.txt $py tools/least_squares/lm_reference.py
to library/least_squares/tests/data/qr_reference.txt $py tools/least_squares/qr_reference.py
to library/tof_profiles/tests/data/tof_reference.txt $py tools/tof_profiles/tof_reference.py

# The refinement modules' fixtures.
to refinement/microstructure/tests/data/strain_quartic.txt $py tools/microstructure/strain_quartic_oracle.py
to refinement/cycles/tests/data/normal_equations.txt $py tools/cycles/normal_equations_reference.py
to refinement/cycles/tests/data/normal_matrix_inversion.txt $py tools/cycles/normal_matrix_inversion_reference.py
to refinement/cycles/tests/data/restraint_terms.txt $py tools/restraints/restraint_terms_reference.py
to refinement/agreement/tests/data/pattern_stats.txt $py tools/agreement/pattern_stats_reference.py
to refinement/cycle_listing/tests/data/cell_update.txt $py tools/cycle_listing/cell_update_reference.py
to refinement/pcr_reader/tests/data/space_group_counts.txt $py tools/pcr_reader/space_group_counts.py
step pcr_reader rigid_body_conversions; $py tools/pcr_reader/rigid_body_conversions.py
step pcr_writer gfortran_lines; $py tools/pcr_writer/gfortran_lines.py
to refinement/peak_shapes/tests/data/axial_reference.txt $py tools/peak_shapes/axial_reference.py
to refinement/peak_shapes/tests/data/axial_derivatives.txt $py tools/peak_shapes/axial_reference.py derivatives
step peak_shapes make_tables; $py tools/peak_shapes/make_tables.py
step profile_data make_fixtures; $py tools/profile_data/make_fixtures.py
step profile_data make_layouts; $py tools/profile_data/make_layouts.py
step patterns make_fixtures; $py tools/patterns/make_fixtures.py
step instrument make_numors; $py tools/instrument/make_numors.py
step instrument make_calibrations; $py tools/instrument/make_calibrations.py
step sxtal_geometry make_geometry; $py tools/sxtal_geometry/make_geometry.py
step cell_metrics; $py tools/refinement_codes/cell_metrics.py
step site_constraints; $py tools/refinement_codes/site_constraints.py
step wyckoff_site_symmetry; $py tools/refinement_codes/wyckoff_site_symmetry.py
to library/refinement_codes/tests/data/thpp_restraints.txt $py tools/refinement_codes/thpp_restraints.py
step make_array_bytes_fixture; $py tools/run_state/make_array_bytes_fixture.py
step make_dim_fixture; $py tools/run_state/make_dim_fixture.py
step make_sf_fixtures; $py tools/structure_factors/make_sf_fixtures.py
step make_object_fixtures; $py tools/structure_factors/make_object_fixtures.py
step make_harmonic_fixtures; $py tools/structure_factors/make_harmonic_fixtures.py
step make_mode_fixtures; $py tools/structure_factors/make_mode_fixtures.py
step make_modulated_fixtures; $py tools/structure_factors/make_modulated_fixtures.py
step make_radial_fixtures; $py tools/structure_factors/make_radial_fixtures.py
step make_orbital_fixtures; $py tools/structure_factors/make_orbital_fixtures.py
step make_hybrid_fixtures; $py tools/structure_factors/make_hybrid_fixtures.py
step make_spin_density_fixtures; $py tools/structure_factors/make_spin_density_fixtures.py
step make_gaunt_tables; $py tools/structure_factors/make_gaunt_tables.py
step make_rigid_fixtures; $py tools/rigid_body/make_rigid_fixtures.py
step make_cimetidine_fixture; $py tools/rigid_body/make_cimetidine_fixture.py
step make_int_fixtures; $py tools/intensities/make_int_fixtures.py
step make_merge_fixtures; $py tools/intensities/make_merge_fixtures.py
step make_mrg_stats; $py tools/intensities/make_mrg_stats.py
step make_grouping_fixture; $py tools/intensities/make_grouping_fixture.py
step make_laue_fixtures; $py tools/intensities/make_laue_fixtures.py
step make_xray_f2_fixture; $py tools/intensities/make_xray_f2_fixture.py
step make_hkl_limits_fixture; $py tools/intensities/make_hkl_limits_fixture.py
step make_magnetic_data; $py tools/magnetic/make_magnetic_data.py
step make_magnetic_data --fixture
$py tools/magnetic/make_magnetic_data.py --fixture library/magnetic/tests/data/magnetic_data_small.txt
step make_magnetic_fixtures; $py tools/magnetic/make_magnetic_fixtures.py
step make_group_k_fixture; $py tools/magnetic/make_group_k_fixture.py
step magnetic_moment_oracle; $py tools/cycle_listing/magnetic_moment_oracle.py
step make_moment_symop_fixture; $py tools/magnetic/make_moment_symop_fixture.py
step make_moment_helper_fixture; $py tools/magnetic/make_moment_helper_fixture.py
to refinement/pcr_reader/tests/data/moment_constraints.txt $py tools/magnetic/moment_constraints_oracle.py
to refinement/structure_factors/tests/data/magnetic_sf_oracle.txt $py tools/magnetic/magnetic_sf_oracle.py
to refinement/single_crystal/tests/data/magnetic_domains.txt $py tools/single_crystal/magnetic_domains_oracle.py
step make_anneal_cost_fixture; $py tools/global_search/make_anneal_cost_fixture.py
to refinement/global_search/tests/data/pbso4_orbits.txt $py tools/global_search/make_pbso4_orbit_fixture.py
step make_pol_extinction_fixture; $py tools/single_crystal/make_pol_extinction_fixture.py
step make_flipping_ratio_fixture; $py tools/single_crystal/make_flipping_ratio_fixture.py
step make_induced_moment_fixture; $py tools/magnetic_structure/make_induced_moment_fixture.py
to programs/qd2k/tests/data/pbso4_f2_cctbx.txt $py tools/qd2k/pbso4_f2_cctbx.py
step pbso4_energy_pattern; $py tools/qd2k/pbso4_energy_pattern.py
step pbso4_xray_micro_pattern; $py tools/qd2k/pbso4_xray_micro_pattern.py
step pbso4_resolution_pattern; $py tools/qd2k/pbso4_resolution_pattern.py
step pbso4_laue_data; $py tools/qd2k/pbso4_laue_data.py
step pbso4_sxtal_data; $py tools/qd2k/pbso4_sxtal_data.py
step afm_domains_sxtal_data; $py tools/qd2k/afm_domains_sxtal_data.py
step ff_flipping_data; $py tools/qd2k/ff_flipping_data.py
step pbso4_anneal_data; $py tools/qd2k/pbso4_anneal_data.py
step pbso4_monte_carlo_data; $py tools/global_search/pbso4_monte_carlo_data.py
step cimetidine_anneal_data; $py tools/qd2k/cimetidine_anneal_data.py
step mno_magnetic_pattern; $py tools/qd2k/mno_magnetic_pattern.py
step rigid_body_patterns; $py tools/qd2k/rigid_body_patterns.py
step c60_shell_pattern; $py tools/qd2k/c60_shell_pattern.py
step modulated_third_pattern; $py tools/qd2k/modulated_third_pattern.py
step perovskite_modes_pattern; $py tools/qd2k/perovskite_modes_pattern.py
step mno_shubnikov_phase; $py tools/qd2k/mno_shubnikov_phase.py
step irf_widths_fixture; $py tools/irf/irf_widths_fixture.py
step pbso4_reflection_files; $py tools/setup/pbso4_reflection_files.py programs/qd2k/tests/data
step make_tof_sample_factors; $py tools/pattern_reflections/make_tof_sample_factors.py
step make_energy_pref_orient; $py tools/pattern_reflections/make_energy_pref_orient.py
step make_cell_limit_fixture; $py tools/setup/make_cell_limit_fixture.py
step make_site_symmetry_fixture; $py tools/setup/make_site_symmetry_fixture.py
step make_wyckoff_fixture; $py tools/setup/make_wyckoff_fixture.py
to library/sfactors/tests/data/list_sf.txt $py tools/sfactors/make_list_sf_fixture.py
to library/sfactors/tests/data/standard_sf.txt $py tools/sfactors/make_list_sf_fixture.py --standard
to refinement/final_output/tests/data/drawing_operators_cctbx.txt $py tools/final_output/drawing_operators.py
to refinement/final_output/tests/data/combined_viewer_operators_cctbx.txt $py tools/final_output/combined_viewer_operators.py
to refinement/final_output/tests/data/map_inputs_readback.txt $py tools/final_output/map_inputs_readback.py
to refinement/final_output/tests/data/distances_bvs_readback.txt $py tools/final_output/distances_bvs_readback.py
to refinement/final_output/tests/data/anomalous_profiles.txt $py tools/final_output/anomalous_profiles.py
to programs/qd2k/tests/data/pbso4_cif_readback.txt $py tools/final_output/run_cif_readback.py
to refinement/final_output/tests/data/structure_cif_readback.txt $py tools/final_output/structure_cif_readback.py
to refinement/final_output/tests/data/profile_cif_readback.txt $py tools/final_output/profile_cif_readback.py
to refinement/final_output/tests/data/shelx_readback.txt $py tools/final_output/shelx_ins_readback.py
to programs/qd2k/tests/data/pbso4_analysis_reference.txt $py tools/final_output/analysis_reference.py
to programs/qd2k/tests/data/pbso4_seq_calc_readback.txt $py tools/final_output/calc_file_readback.py
to refinement/final_output/tests/data/observed_anomalous.txt $py tools/final_output/observed_anomalous_reference.py
to refinement/final_output/tests/data/size_strain_directions.txt $py tools/final_output/size_strain_directions.py
to refinement/final_output/tests/data/anisotropy_grid.txt $py tools/final_output/anisotropy_grid.py
to refinement/final_output/tests/data/spin_density_synthesis.txt $py tools/final_output/spin_density_synthesis.py
to refinement/final_output/tests/data/spr_contributions.txt $py tools/final_output/spr_contributions.py

changed=$(git status --porcelain -- library platform refinement data)
if [ -n "$changed" ]; then
  echo "regenerate: these files differ from the last commit:"
  echo "$changed"
else
  echo "regenerate: every regenerated file is as committed"
fi
