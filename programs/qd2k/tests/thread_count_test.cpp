// The count of threads changes nothing in a run's results: the PbSO4
// refinements (the neutron powder job, also in its short and profile-7
// forms and with an interpolated background, the single-crystal job on its
// noisy intensities, the Laue job, the time-of-flight and
// energy-dispersive jobs; the powder, single-crystal and Laue jobs also
// with an object atom), symmetry-mode, rigid-body, magnetic, modulated and
// flipping-ratio refinements, single-crystal refinements of magnetic,
// user-model, mode, rigid-body and modulated phases and with half-wavelength
// companions, Laue refinements of mode, magnetic-mode, rigid-body and
// modulated phases, and annealing
// searches (of a crystal, a rigid body, magnetic moments and flipping
// ratios) with 1, 2 and 7 threads (the option and the environment
// variable) rewrite their control files and write their other files byte
// for byte the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "qd2k_job.hpp"

namespace {

namespace fs = std::filesystem;
using qd2k_job::Bytes;

struct Job {
  const char* name;
  const char* code;                                         // the job's name on the command line
  std::vector<std::pair<const char*, const char*>> inputs;  // files of the tree copied in, as named
  std::vector<const char*> outputs;                         // compared; the control file first
  const char* args;                                         // after the code
  // A change to the control file, and a file whose lines holding a word
  // are compared (nullptr: none).
  const char* edit_from = nullptr;
  const char* edit_to = nullptr;
  const char* lines_of = nullptr;
  const char* word = nullptr;
  // A listing compared whole but for its lines of dates and run times.
  const char* listing = nullptr;
  // More changes to the control file.
  std::vector<std::pair<const char*, const char*>> more_edits = {};
  // Writes the job's control file from the copied one (nullptr: none).
  void (*rewrite)(std::string& pcr) = nullptr;
  // The screen compared whole but for its lines of dates and run times.
  bool screen = false;
};

const Job Powder{"powder",
                 "pbso4",
                 {{"examples/pbso4/pbso4.pcr", "pbso4.pcr"}, {"examples/pbso4/neutron.dat", "neutron.dat"}},
                 {"pbso4.pcr", "pbso4.prf"},
                 " neutron.dat"};
// A Gaussian width that goes negative for the peaks near 127 degrees: each
// is reported on the listing, in order.
const Job Negative_Width{
    "negative",
    "pbso4",
    {{"examples/pbso4/pbso4.pcr", "pbso4.pcr"}, {"examples/pbso4/neutron.dat", "neutron.dat"}},
    {"pbso4.pcr", "pbso4.prf"},
    " neutron.dat",
    "   0.150000  -0.400000   0.350000",
    "   0.150000  -0.600000   0.350000",
    "pbso4.out",
    "FWHM"};
const Job Sxtal{"sxtal",
                "job",
                {{"examples/pbso4_sxtal/pbso4_sxtal.pcr", "job.pcr"},
                 {"examples/pbso4_sxtal/pbso4_sxtal_noisy.int", "job.int"}},
                {"job.pcr", "job.prf", "job.fou"},
                ""};
const Job Laue{"laue",
               "job",
               {{"examples/pbso4_laue/pbso4_laue.pcr", "job.pcr"},
                {"examples/pbso4_laue/laue_a.hkl", "laue_a.hkl"},
                {"examples/pbso4_laue/laue_b.hkl", "laue_b.hkl"},
                {"examples/pbso4_laue/flux.dat", "flux.dat"}},
               {"job.pcr", "job.prf", "job.fou"},
               ""};

// The optimised run (Opt 1) of PbSO4 takes the short pair of routines, and
// that of the resolution example (every phase on profile 7) the profile-7
// pair; the first with the negative widths above.
const char* const Optimised_From = "\n   1   0   0   0   0   0   0\n!Job";
const char* const Optimised_To = "\n   1   0   0   0   0   1   0\n!Job";
const Job Short_Form{"short_form",
                     "pbso4",
                     Powder.inputs,
                     Powder.outputs,
                     Powder.args,
                     Negative_Width.edit_from,
                     Negative_Width.edit_to,
                     Negative_Width.lines_of,
                     Negative_Width.word,
                     "pbso4.out",
                     {{Optimised_From, Optimised_To}}};
const Job Profile7_Form{"profile7_form",
                        "pbso4",
                        {{"examples/pbso4_resolution/pbso4.pcr", "pbso4.pcr"},
                         {"examples/pbso4_resolution/neutron_res.dat", "neutron_res.dat"},
                         {"examples/pbso4_resolution/instrument.irf", "instrument.irf"}},
                        Powder.outputs,
                        " neutron_res.dat",
                        Optimised_From,
                        Optimised_To,
                        nullptr,
                        nullptr,
                        "pbso4.out"};

// PbSO4 with a refined background interpolated between six points, three
// of them closer than a step (the cursor of the segments lags behind
// there, point after point).
const Job Interpolated_Background{
    "interpolated_background",
    "pbso4",
    Powder.inputs,
    Powder.outputs,
    Powder.args,
    "\n   1   5   0   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
    "\n   1   5   6   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
    nullptr,
    nullptr,
    "pbso4.out",
    {{"   155.9500   0.000   0.000\n!\n",
      "   155.9500   0.000   0.000\n!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n"
      "        10.0000       210.0000         21.00\n        60.0000       205.0000         31.00\n"
      "        60.0100       200.0000         41.00\n        60.0200       195.0000         51.00\n"
      "       120.0000       190.0000         61.00\n       156.0000       200.0000         71.00\n!\n"},
     {"!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n"
      "     200.000       0.000       0.000       0.000       0.000       0.000\n"
      "       21.00       31.00       41.00       51.00       61.00       71.00\n",
      ""}}};

// The time-of-flight job, and the same with a Gaussian width that goes
// negative for the peaks beyond about 1.9 A: each is reported in order.
const Job Tof{"tof",
              "pbso4_tof",
              {{"examples/pbso4_tof/pbso4_tof.pcr", "pbso4_tof.pcr"},
               {"examples/pbso4_tof/tof.dat", "tof.dat"},
               {"examples/pbso4_tof/pbso4_tof.irf", "pbso4_tof.irf"}},
              {"pbso4_tof.pcr", "pbso4_tof.prf"},
              " tof.dat"};
const Job Tof_Negative_Width{"tof_negative",
                             "pbso4_tof",
                             Tof.inputs,
                             Tof.outputs,
                             Tof.args,
                             "\n   0.000000  36.000000   2.000000",
                             "\n -10.000000  36.000000   2.000000",
                             "pbso4_tof.out",
                             "FWHM <0"};

// The energy-dispersive job (pseudo-Voigt peaks).
const Job Energy{"energy",
                 "pbso4_energy5",
                 {{"examples/pbso4_energy/pbso4_energy5.pcr", "pbso4_energy5.pcr"},
                  {"examples/pbso4_energy/energy5.dat", "energy5.dat"}},
                 {"pbso4_energy5.pcr", "pbso4_energy5.prf"},
                 ""};

// A perovskite refined through the amplitudes of its symmetry modes.
const Job Modes{"modes",
                "perovskite",
                {{"examples/perovskite_modes/perovskite.pcr", "perovskite.pcr"},
                 {"examples/perovskite_modes/perovskite.dat", "perovskite.dat"}},
                {"perovskite.pcr", "perovskite.prf"},
                " perovskite.dat"};

// PbSO4 with SO4 as a TLS rigid group on its noisy pattern, the group
// turned off its orientation: the set-up of the group, its listing and its
// orientation file come in every cycle.
const Job Rigid_Body{"rigid_body",
                     "tls_so4",
                     {{"examples/rigid_body/tls_so4.pcr", "tls_so4.pcr"},
                      {"examples/rigid_body/tls_so4_noisy.dat", "tls_so4_noisy.dat"}},
                     {"tls_so4.pcr", "tls_so4.prf", "tls_so41.ort"},
                     " tls_so4_noisy.dat",
                     "  5.00000  0.30000  0.00000   0",
                     "  5.00000  0.38727  0.00000   0",
                     nullptr,
                     nullptr,
                     "tls_so4.out"};

// MnO's magnetic phases on its noisy pattern: the nuclear phase with the
// magnetic one of the doubled cell (Jbt 1), the phase of its Shubnikov
// group (Jbt 10, a magnetic space group) and the conical user model
// (Jbt 5). The moments are converted once a cycle, on the calling thread.
Job MnO_Job(const char* name, const char* control, std::vector<const char*> outputs) {
  Job job{name,
          "mno",
          {{control, "mno.pcr"}, {"examples/mno_magnetic/mno_noisy.dat", "mno_noisy.dat"}},
          std::move(outputs),
          " mno_noisy.dat"};
  job.listing = "mno.out";
  return job;
}
const Job Magnetic = MnO_Job("magnetic", "examples/mno_magnetic/mno.pcr", {"mno.pcr", "mno.prf"});
const Job Magnetic_Group = MnO_Job("magnetic_group", "programs/qd2k/tests/data/mno_shubnikov.pcr",
                                   {"mno.pcr", "mno.prf", "mno1.mcif"});
const Job User_Magnetic = MnO_Job("user_magnetic", "programs/nkadix/tests/data/round_trip/mno_jbt5.pcr",
                                  {"mno.pcr", "mno.prf"});

// The displacively modulated phase (Jbt 15) on its noisy pattern, its
// wave's amplitudes started off the model.
const Job Modulated{"modulated",
                    "modulated",
                    {{"examples/modulated_third/modulated.pcr", "modulated.pcr"},
                     {"examples/modulated_third/modulated_noisy.dat", "modulated_noisy.dat"}},
                    {"modulated.pcr", "modulated.prf", "modulated1.hkl"},
                    " modulated_noisy.dat",
                    "   0.12000   0.08000  -0.10000",
                    "   0.09000   0.10000  -0.07000",
                    nullptr,
                    nullptr,
                    "modulated.out"};

// MnF2 (tests/data/mnf2_shubnikov.pcr) as a nuclear and magnetic mode
// phase (Jbt -6): F moved along (x,x,0) by a structural mode, the Mn moment
// along c by a magnetic mode. Its pattern is calculated first, on one
// thread, at amplitudes 1 and 0.6; the job refines both and the scale from
// 0.8 and 0.5.
std::string Magnetic_Modes_Control(const char* job, const char* cycles, const char* refined, const char* a1,
                                   const char* ma1) {
  std::string pcr = Bytes(fs::path(QS_TEST_DATA) / "mnf2_shubnikov.pcr");
  qd2k_job::Replace(pcr, "\n   3   5   1   0", job);
  qd2k_job::Replace(pcr, "\n  1  0.01  1.00", cycles);
  qd2k_job::Replace(pcr, "       0    !Number of refined parameters", refined);
  qd2k_job::Replace(pcr, "\n   2   0   0 0.0 0.0 1.0  10   0   2", "\n   2   0   0 0.0 0.0 1.0  -6   0   2");
  qd2k_job::Replace(pcr, "     0.00000   0.00000   4.60000   0.00000",
                    "     0.00000   0.00000   4.00000   0.00000");
  qd2k_job::Replace(
      pcr, "\n!-------> Profile Parameters for Pattern #  1",
      std::string("\nV_MODES    1\n   1  F       GM1+    0.010000  0.010000  0.000000    1.000000\n"
                  "M_MODES    1\n   1  Mn      mGM2+   0.000000  0.000000  0.302115    1.000000\n"
                  "A_MODES    1\n      A1     ") +
          a1 + "\nMA_MODES    1\n      MA1    " + ma1 + "\n!-------> Profile Parameters for Pattern #  1");
  return pcr;
}

const Job& Magnetic_Modes() {
  static const fs::path dir = [] {
    const fs::path d = qd2k_job::Fresh_Folder("qd2k_threads_mnf2_model_");
    fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/mno_magnetic/mno.dat", d / "mno.dat");
    std::ofstream(d / "mnf2.pcr", std::ios::binary) << Magnetic_Modes_Control(
        "\n   3   5   1   0", "\n  1  0.01  1.00", "       0    !Number of refined parameters",
        "1.000000  0.000000", "0.600000  0.000000");
    EXPECT_EQ(qd2k_job::Run(d, "-threads=1 mnf2 mno.dat"), 0) << Bytes(d / "qd2k.screen");
    const std::vector<double> y = qd2k_job::Calculated_Column(Bytes(d / "mnf2.prf"));
    const std::vector<std::pair<double, double>> x = qd2k_job::Data_Columns(d / "mno.dat");
    EXPECT_EQ(y.size(), x.size());
    std::ofstream data(d / "mnf2.dat", std::ios::binary);
    data << "! MnF2 by its modes\n!\n!\n!\n!\n! 2theta (deg)  counts  sigma\n";
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
      char line[80];
      std::snprintf(line, sizeof line, "%10.3f %14.5f %12.5f\n", x[i].first, y[i],
                    std::sqrt(std::max(y[i], 1.0)));
      data << line;
    }
    std::ofstream(d / "start.pcr", std::ios::binary) << Magnetic_Modes_Control(
        "\n   1   5   1   0", "\n  8  0.01  1.00", "       3    !Number of refined parameters",
        "0.800000 11.000000", "0.500000 21.000000");
    return d;
  }();
  // The folder goes when the tests end.
  static const struct Removed_At_Exit {
    fs::path path;
    ~Removed_At_Exit() { fs::remove_all(path); }
  } removed{dir};
  static const std::string pcr = (dir / "start.pcr").string(), data = (dir / "mnf2.dat").string();
  static const Job job{"magnetic_modes",
                       "mnf2",
                       {{pcr.c_str(), "mnf2.pcr"}, {data.c_str(), "mnf2.dat"}},
                       {"mnf2.pcr", "mnf2.prf"},
                       " mnf2.dat",
                       "  1.0000       0.50000   0.00000   0.00000   0.00000   0.00000       0\n     0.00000",
                       "  1.0000       0.50000   0.00000   0.00000   0.00000   0.00000       0\n    31.00000",
                       nullptr,
                       nullptr,
                       "mnf2.out"};
  return job;
}

// The simulated-annealing search of PbSO4 from its single-crystal
// intensities, cut to 12 temperatures: the costs of every trial decide the
// path, so the solutions it leaves show any bit that moves.
const Job Anneal{"anneal",
                 "job",
                 {{"examples/pbso4_anneal/pbso4_anneal.pcr", "job.pcr"},
                  {"examples/pbso4_anneal/pbso4_anneal.int", "job.int"}},
                 {"job.pcr", "job.so1", "job.anl"},
                 "",
                 " 20.00000   0.9000  0.00100      120        3",
                 " 20.00000   0.9000  0.00100       12        3"};

// The search for the placement of a cimetidine molecule (a rigid body)
// from its intensities, cut to 3 temperatures.
const Job Molecule_Anneal{"molecule_anneal",
                          "job",
                          {{"examples/cimetidine_anneal/cimetidine_anneal.pcr", "job.pcr"},
                           {"examples/cimetidine_anneal/cimetidine_anneal.int", "job.int"}},
                          Anneal.outputs,
                          "",
                          Anneal.edit_from,
                          " 20.00000   0.9000  0.00100        3        3"};

// A search for the moment of the iron atoms and the population of the
// first of two magnetic domains in the antiferromagnet of
// examples/afm_domains_sxtal from its noisy intensities over 12
// temperatures: moments given as components (Jbt 10) or in spherical form
// along a (Jbt -10), the nuclear and magnetic parts formed in one pass over
// the magnetic group or by the kernel of magnetic operators, or the iron
// atoms alone as a magnetic phase of helices (Jbt 1, Hel 2).
enum class Magnetic_Kernel { One_Pass, Operators, Helix };

// The limits of two searched parameters and a schedule of 12 temperatures.
std::string Search_Lines(const char* first, const char* second) {
  return std::string("! Limits for selected parameters (+ steps & BoundCond for SA):\n") + first + second +
         "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n"
         " 50.00000   0.9000  0.00100       12        3        0        1\n"
         "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n"
         "       6       1       0       1       0\n"
         "! ISwap     Var-Real/Imag\n"
         "       0       0\n";
}

// The model of examples/afm_domains_sxtal (or its copy with the moments
// of the search) given to the kernel chosen.
void Magnetic_Kernel_Pcr(std::string& pcr, Magnetic_Kernel kernel) {
  using qd2k_job::Replace;
  if (kernel != Magnetic_Kernel::One_Pass) {
    const std::size_t from = pcr.find("P-1  number:  2.4   <--Magnetic Space Group");
    const std::string last = "SYMM_1  x,y,z,+1\n";
    const std::size_t to = pcr.find(last);
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    pcr.replace(from, to + last.size() - from,
                "P -1                     <--Space group symbol for hkl generation\n"
                "!Nsym Cen Laue MagMat\n   1   2   1   1\n!\nSYMM  x,y,z\nMSYM  u,v,w,0.0\n");
    Replace(pcr, " 1.0  10   4   2 ", " 1.0  10   4  -1 ");
  }
  if (kernel == Magnetic_Kernel::Helix) {
    const std::size_t from = pcr.find("O1     O "), to = pcr.find("!-------> Scale");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    pcr.erase(from, to - from);
    Replace(pcr, "\n   4   0   0 0.0 0.0 1.0  10", "\n   2   0   0 0.0 0.0 1.0  10");
    Replace(pcr, "\n   0   0   0   0   0   0  1.0000", "\n   0   0   2   0   0   0  1.0000");
  }
}

void Magnetic_Anneal_Pcr(std::string& pcr, const std::string& jbt, Magnetic_Kernel kernel) {
  using qd2k_job::Replace;
  Magnetic_Kernel_Pcr(pcr, kernel);
  Replace(pcr, "   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0\n",
          "   0   0   0   0   0   0   0   0   0   0   2   3   0   0   0   0\n");  // Nre 2, Cry 3
  Replace(pcr, "       0    !Number of refined parameters", "       2    !Number of refined parameters");
  Replace(pcr, "MAGDOM  u,v,w,0.0 : 0.7000  0.00", "MAGDOM  u,v,w,0.0 : 0.5000 21.00");
  qd2k_job::Afm_Moment_Refined(pcr, jbt);
  pcr += Search_Lines("   1      2.0000      6.0000      0.5000   0  Rx_Fe1\n",
                      "   2      0.2000      0.9000      0.1000   0  Pop_1\n");
}

Job Magnetic_Job(const char* name, void (*rewrite)(std::string& pcr)) {
  return {.name = name,
          .code = "job",
          .inputs = {{"programs/qd2k/tests/data/afm_domains_model.pcr", "job.pcr"},
                     {"examples/afm_domains_sxtal/afm_domains_noisy.int", "job.int"}},
          .outputs = {"job.pcr", "job.so1", "job.anl", "job.cfg"},
          .args = "",
          .rewrite = rewrite};
}
const Job Magnetic_Anneal = Magnetic_Job(
    "magnetic_anneal", [](std::string& pcr) { Magnetic_Anneal_Pcr(pcr, "10", Magnetic_Kernel::One_Pass); });
const Job Spherical_Magnetic_Anneal = Magnetic_Job("spherical_magnetic_anneal", [](std::string& pcr) {
  Magnetic_Anneal_Pcr(pcr, "-10", Magnetic_Kernel::One_Pass);
});
const Job Operators_Magnetic_Anneal = Magnetic_Job("operators_magnetic_anneal", [](std::string& pcr) {
  Magnetic_Anneal_Pcr(pcr, "10", Magnetic_Kernel::Operators);
});
const Job Helix_Magnetic_Anneal = Magnetic_Job(
    "helix_magnetic_anneal", [](std::string& pcr) { Magnetic_Anneal_Pcr(pcr, "1", Magnetic_Kernel::Helix); });

// The job run with the threads option in a fresh folder; the bytes of its
// outputs.
std::vector<std::string> Refine(const Job& job, const std::string& threads) {
  const fs::path dir = qd2k_job::Fresh_Folder(std::string("qd2k_threads_") + job.name + "_");
  const fs::path src(QS_SOURCE_DIR);
  for (const auto& [from, to] : job.inputs) fs::copy_file(src / from, dir / to);
  if (job.edit_from || job.rewrite) {
    std::string text = Bytes(dir / job.outputs[0]);
    if (job.edit_from) qd2k_job::Replace(text, job.edit_from, job.edit_to);
    for (const auto& [from, to] : job.more_edits) qd2k_job::Replace(text, from, to);
    if (job.rewrite) job.rewrite(text);
    std::ofstream(dir / job.outputs[0], std::ios::binary) << text;
  }
  const std::string pcr = Bytes(dir / job.outputs[0]);
  const int rc = qd2k_job::Run(dir, threads + " " + job.code + job.args);
  EXPECT_EQ(rc, 0) << Bytes(dir / "qd2k.screen");
  std::vector<std::string> out;
  for (const char* f : job.outputs) {
    out.push_back(Bytes(dir / f));
    EXPECT_FALSE(out.back().empty()) << f;
  }
  EXPECT_NE(out[0], pcr) << "the control file was not rewritten";
  if (job.lines_of) {
    std::string lines;
    for (const std::string& line : qd2k_job::Lines(Bytes(dir / job.lines_of)))
      if (line.find(job.word) != std::string::npos) lines += line + "\n";
    EXPECT_FALSE(lines.empty()) << "no line of " << job.lines_of << " holds " << job.word;
    out.push_back(lines);
  }
  const auto timeless = [&](const char* file, const char* time) {
    std::string lines;
    for (const std::string& line : qd2k_job::Lines(Bytes(dir / file)))
      if (line.find(time) == std::string::npos && line.find(" minutes") == std::string::npos)
        lines += line + "\n";
    EXPECT_FALSE(lines.empty()) << file;
    out.push_back(lines);
  };
  if (job.listing) timeless(job.listing, "Time:");
  if (job.screen) timeless("qd2k.screen", "Time");
  fs::remove_all(dir);
  return out;
}

void Expect_Same_On_Any_Count(const Job& job) {
  const std::vector<std::string> one = Refine(job, "-threads=1");
  for (const char* threads : {"-threads=2", "-threads 7"}) {
    SCOPED_TRACE(threads);
    const std::vector<std::string> r = Refine(job, threads);
    for (std::size_t f = 0; f < one.size(); ++f) EXPECT_EQ(r[f], one[f]) << f;
  }
  // The count from the environment (the program inherits the test's).
  setenv("QUANDREL_THREADS", "3", 1);
  const std::vector<std::string> env = Refine(job, "");
  unsetenv("QUANDREL_THREADS");
  for (std::size_t f = 0; f < one.size(); ++f) EXPECT_EQ(env[f], one[f]) << f;
}

// The X-ray job of profile 7 with its asymmetry fixed at zero below 40
// degrees, and the neutron job with Asy1 and Asy2 refined from zero (their
// derivatives needed where the asymmetry itself is still nothing).
const Job Xray_Profile7{.name = "xray_profile7",
                        .code = "pbso4",
                        .inputs = {{"examples/pbso4_xray_micro/pbso4.pcr", "pbso4.pcr"},
                                   {"examples/pbso4_xray_micro/xray_micro.dat", "xray_micro.dat"}},
                        .outputs = {"pbso4.pcr", "pbso4.prf"},
                        .args = " xray_micro.dat",
                        .listing = "pbso4.out"};
const Job Asymmetry_From_Zero{
    .name = "asymmetry_from_zero",
    .code = "pbso4",
    .inputs = {{"examples/pbso4/pbso4.pcr", "pbso4.pcr"}, {"examples/pbso4/neutron.dat", "neutron.dat"}},
    .outputs = {"pbso4.pcr", "pbso4.prf"},
    .args = " neutron.dat",
    .edit_from =
        "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00     0.00     0.00",
    .edit_to = "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00   321.00   331.00",
    .listing = "pbso4.out",
    .more_edits = {
        {"      31    !Number of refined parameters", "      33    !Number of refined parameters"}}};

// The X-ray job turned into a calculation (no derivatives) whose profile
// file lists the reflections beside the points.
const Job Xray_Calculation{
    .name = "xray_calculation",
    .code = "pbso4",
    .inputs = Xray_Profile7.inputs,
    .outputs = {"pbso4.pcr", "pbso4.prf"},
    .args = " xray_micro.dat",
    .edit_from = "\n   0   7   0   0   3   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
    .edit_to = "\n   2   7   0   0   3   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
    .listing = "pbso4.out",
    .more_edits = {{"\n   0   0   1   0   0   0   3  10   0   0   0  !-> Patt#: 1",
                    "\n   0   0   1   0   0   0  -3  10   0   0   0  !-> Patt#: 1"}}};

TEST(ThreadCount, XrayCalculationWithItsReflectionsBesideThePointsTheSameOnAnyCount) {
  Expect_Same_On_Any_Count(Xray_Calculation);
}

TEST(ThreadCount, AsymmetryOffAndRefinedFromZeroTheSameOnOneAndEightThreads) {
  for (const Job* job : {&Xray_Profile7, &Asymmetry_From_Zero}) {
    SCOPED_TRACE(job->name);
    const std::vector<std::string> one = Refine(*job, "-threads=1");
    const std::vector<std::string> eight = Refine(*job, "-threads=8");
    for (std::size_t f = 0; f < one.size(); ++f) EXPECT_EQ(eight[f], one[f]) << f;
    if (job != &Asymmetry_From_Zero) continue;
    // Refined from zero, the asymmetry moves: its derivatives were formed.
    const std::size_t at = one[0].find("Asy4");
    ASSERT_NE(at, std::string::npos);
    const std::string values = one[0].substr(one[0].find('\n', at) + 1, 54);
    EXPECT_EQ(values.find("  0.00000  0.00000  0.00000  0.00000"), std::string::npos) << values;
  }
}

TEST(ThreadCount, PbSO4RewritesTheSameBytesOnAnyCount) { Expect_Same_On_Any_Count(Powder); }

TEST(ThreadCount, NegativeWidthsAreReportedInOrderOnAnyCount) { Expect_Same_On_Any_Count(Negative_Width); }

TEST(ThreadCount, ShortAndProfile7FormsRewriteTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Short_Form);
  Expect_Same_On_Any_Count(Profile7_Form);
}

TEST(ThreadCount, RefinedInterpolatedBackgroundRewritesTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Interpolated_Background);
}

TEST(ThreadCount, SingleCrystalJobRewritesTheSameBytesOnAnyCount) { Expect_Same_On_Any_Count(Sxtal); }

TEST(ThreadCount, LaueJobRewritesTheSameBytesOnAnyCount) { Expect_Same_On_Any_Count(Laue); }

TEST(ThreadCount, TimeOfFlightAndEnergyJobsRewriteTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Tof);
  Expect_Same_On_Any_Count(Tof_Negative_Width);
  Expect_Same_On_Any_Count(Energy);
}

TEST(ThreadCount, SymmetryModesJobRewritesTheSameBytesOnAnyCount) { Expect_Same_On_Any_Count(Modes); }

TEST(ThreadCount, RigidBodyJobRewritesTheSameBytesOnAnyCount) { Expect_Same_On_Any_Count(Rigid_Body); }

TEST(ThreadCount, MagneticJobsRewriteTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Magnetic);
  Expect_Same_On_Any_Count(Magnetic_Group);
  Expect_Same_On_Any_Count(User_Magnetic);
}

TEST(ThreadCount, ModulatedAndMagneticModeJobsRewriteTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Modulated);
  Expect_Same_On_Any_Count(Magnetic_Modes());
}

TEST(ThreadCount, AnnealingSearchEndsTheSameOnAnyCount) { Expect_Same_On_Any_Count(Anneal); }

TEST(ThreadCount, RigidBodyAnnealingSearchEndsTheSameOnAnyCount) {
  Expect_Same_On_Any_Count(Molecule_Anneal);
}

TEST(ThreadCount, MagneticAnnealingSearchEndsTheSameOnAnyCount) {
  Expect_Same_On_Any_Count(Magnetic_Anneal);
  Expect_Same_On_Any_Count(Spherical_Magnetic_Anneal);
  Expect_Same_On_Any_Count(Operators_Magnetic_Anneal);
  Expect_Same_On_Any_Count(Helix_Magnetic_Anneal);
}

}  // namespace

// Searches from polarised-neutron flipping ratios over 12 temperatures: the
// occupation and an amplitude of the d(x2-y2) orbital of Cu2+ in the CuO2
// square under Shelx-like extinction, three of its reflections with a scale
// selector above 6 (the kernel's warning, once, in its place), and the
// weights of <j0> and <j2> of bcc iron.
void Flipping_Anneal_Pcr(std::string& pcr, const char* first, const char* second) {
  using qd2k_job::Replace;
  Replace(
      pcr, "\n   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   1\n",
      "\n   1   0   1   0   0   0   0   0   0   0   0   0   0   2   3   0   0   0   1\n");  // Nre 2, Cry 3
  pcr += Search_Lines(first, second);
}

// The noisy CuO2 ratios with three scale selectors above 6, written once.
const std::string& Selector_Ratios() {
  static const fs::path dir = [] {
    const fs::path d = qd2k_job::Fresh_Folder("qd2k_threads_flipping_");
    std::vector<std::string> lines = qd2k_job::Lines(
        Bytes(fs::path(QS_SOURCE_DIR) / "examples/cu_quad_flipping/cu_quad_flipping_noisy.int"));
    std::ofstream out(d / "job.int", std::ios::binary);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i == 10 || i == 20 || i == 30) qd2k_job::Replace(lines[i], "   1  0.0000", "   7  0.0000");
      out << lines[i] << "\n";
    }
    return d;
  }();
  static const struct Removed_At_Exit {
    fs::path path;
    ~Removed_At_Exit() { fs::remove_all(path); }
  } removed{dir};
  static const std::string data = (dir / "job.int").string();
  return data;
}

// The CuO2 search under extinction; rewrite chooses the two parameters.
Job Orbital_Flipping_Anneal(const char* name, void (*rewrite)(std::string& pcr)) {
  return {.name = name,
          .code = "job",
          .inputs = {{"examples/cu_quad_flipping/cu_quad_flipping.pcr", "job.pcr"},
                     {Selector_Ratios().c_str(), "job.int"}},
          .outputs = {"job.pcr", "job.so1", "job.anl", "job.cfg"},
          .args = "",
          .lines_of = "qd2k.screen",
          .word = "ERROR:",
          .listing = "job.out",
          .rewrite = rewrite};
}

void Orbital_Flipping_Pcr(std::string& pcr, const char* codes_from, const char* codes_to, const char* first,
                          const char* second) {
  using qd2k_job::Replace;
  Replace(pcr, "       5    !Number", "       2    !Number");
  Replace(pcr, "     11.00      0.00     21.00      0.00     31.00      0.00     41.00\n",
          "     11.00      0.00     21.00      0.00      0.00      0.00      0.00\n");
  Replace(pcr, "      0.00     51.00      0.00", "      0.00      0.00      0.00");
  Replace(pcr, codes_from, codes_to);
  Replace(pcr, "\n     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0\n",
          "\n     0.0200     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   1\n");
  Flipping_Anneal_Pcr(pcr, first, second);
}

const Job Multipole_Flipping_Anneal{.name = "multipole_flipping_anneal",
                                    .code = "job",
                                    .inputs = {{"examples/fe_flipping/fe_flipping.pcr", "job.pcr"},
                                               {"examples/fe_flipping/fe_flipping_noisy.int", "job.int"}},
                                    .outputs = {"job.pcr", "job.so1", "job.anl", "job.cfg"},
                                    .args = "",
                                    .listing = "job.out",
                                    .rewrite = [](std::string& pcr) {
                                      Flipping_Anneal_Pcr(
                                          pcr, "   1      1.0000      3.0000      0.2000   0  P1\n",
                                          "   2     -0.5000      0.5000      0.1000   0  P2\n");
                                    }};

TEST(ThreadCount, FlippingRatioAnnealingSearchEndsTheSameOnAnyCount) {
  Expect_Same_On_Any_Count(Orbital_Flipping_Anneal("orbital_flipping_anneal", [](std::string& pcr) {
    Orbital_Flipping_Pcr(pcr, "", "", "   1      0.5000      1.0000      0.1000   0  Occ\n",
                         "   2     -0.5000      0.5000      0.1000   0  A22m\n");
  }));
  // The phase of A(22-) searched beyond [0, 360): reduced and written back
  // at the first reflection of each trial.
  Expect_Same_On_Any_Count(Orbital_Flipping_Anneal("orbital_phase_flipping_anneal", [](std::string& pcr) {
    Orbital_Flipping_Pcr(pcr, "     11.00      0.00     21.00      0.00      0.00      0.00      0.00\n",
                         "     11.00      0.00      0.00     21.00      0.00      0.00      0.00\n",
                         "   1      0.5000      1.0000      0.1000   0  Occ\n",
                         "   2   -300.0000    700.0000     90.0000   0  Phi22m\n");
  }));
  // Every amplitude 0: the orbital's warning of a zero norm before the
  // selector's, in the first cost.
  Expect_Same_On_Any_Count(Orbital_Flipping_Anneal("zero_orbital_flipping_anneal", [](std::string& pcr) {
    Orbital_Flipping_Pcr(
        pcr, "   0.40000   1.00000    4    0\n                          0.00      0.00      0.00      0.00",
        "   0.40000   1.00000    4    0\n                          0.00      0.00      0.00     21.00",
        "   1      0.5000      1.0000      0.1000   0  Occ\n",
        "   2      0.1000      1.0000      0.1000   0  Biso\n");
    qd2k_job::Replace(
        pcr,
        "   0.95000   1.00000   0.15000   0.00000  -0.20000   0.00000   0.10000\n     11.00      0.00     21.00",
        "   0.95000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n     11.00      0.00      0.00");
    qd2k_job::Replace(pcr, "   0.00000   0.25000   0.00000   8.50000",
                      "   0.00000   0.00000   0.00000   8.50000");
  }));
  Expect_Same_On_Any_Count(Multipole_Flipping_Anneal);
}

// Atoms with user form-factor objects in the powder preparation: PbSO4 with
// its O3 an ellipsoid of revolution (the shape set up and described on the
// listing in each cycle, at its first reflection), and the C60 shells of
// the time-of-flight job with their radius and Biso refined from a start
// off the model.
const Job Ellipsoid_Object{"ellipsoid_object",
                           "pbso4",
                           Powder.inputs,
                           Powder.outputs,
                           Powder.args,
                           "O3     O       0.08100  0.02700  0.80900  1.20000   1.00000   0   0   0    0\n"
                           "                201.00   211.00   221.00   231.00      0.00\n",
                           "O3     ELLI    0.08100  0.02700  0.80900  1.20000   1.00000   0   0   4    0\n"
                           "                201.00   211.00   221.00   231.00      0.00\n"
                           "   0.50000   0.00000   0.00000   1.30000   0.00000   0.00000   0.00000\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                           "   0.30000   0.40000   0.50000   1.46920   0.00000   0.00000   0.00000\n"
                           "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n",
                           nullptr,
                           nullptr,
                           "pbso4.out"};
const Job Shell_Objects{"shell_objects",
                        "c60",
                        {{"examples/c60_tof/c60.pcr", "c60.pcr"}, {"examples/c60_tof/c60.dat", "c60.dat"}},
                        {"c60.pcr", "c60.prf"},
                        "",
                        "  3.55000  60.00000",
                        "  3.45000  60.00000",
                        nullptr,
                        nullptr,
                        "c60.out",
                        {{"  2.00000   0.020833", "  2.40000   0.020833"}}};

TEST(ThreadCount, PowderJobsWithObjectAtomsRewriteTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Ellipsoid_Object);
  Expect_Same_On_Any_Count(Shell_Objects);
}

// The single-crystal and Laue jobs with O3 an ellipsoid of revolution whose
// first radius is refined (anisotropic in the single-crystal job), over
// three cycles: its shape set up and described on the listing in each
// cycle at the first reflection, before the others go on the threads.
const Job Sxtal_Object{
    "sxtal_object",
    Sxtal.code,
    Sxtal.inputs,
    Sxtal.outputs,
    Sxtal.args,
    "O3     O       0.08610  0.02120  0.81560  0.00000   1.00000   0   0   2    0\n"
    "                111.00   121.00   131.00     0.00      0.00\n",
    "O3     ELLI    0.08610  0.02120  0.81560  0.00000   1.00000   0   0   5    0\n"
    "                111.00   121.00   131.00     0.00      0.00\n"
    "   0.50000   0.00000   0.00000   1.30000   0.00000   0.00000   0.00000\n"
    "    361.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
    "   0.30000   0.40000   0.50000   1.46920   0.00000   0.00000   0.00000\n"
    "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n",
    nullptr,
    nullptr,
    "job.out",
    {{"      35    !Number of refined", "      36    !Number of refined"}, {"\n 15  0.10", "\n  3  0.10"}}};
const Job Laue_Object{
    "laue_object",
    Laue.code,
    Laue.inputs,
    Laue.outputs,
    Laue.args,
    "O3     O       0.08110  0.02720  0.80860  1.30000   1.00000   0   0   0    0\n"
    "                  0.00     0.00    41.00     0.00      0.00\n",
    "O3     ELLI    0.08110  0.02720  0.80860  1.30000   1.00000   0   0   4    0\n"
    "                  0.00     0.00    41.00     0.00      0.00\n"
    "   0.50000   0.00000   0.00000   1.30000   0.00000   0.00000   0.00000\n"
    "     81.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
    "   0.30000   0.40000   0.50000   1.46920   0.00000   0.00000   0.00000\n"
    "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n",
    nullptr,
    nullptr,
    "job.out",
    {{"       7    !Number of refined", "       8    !Number of refined"}, {"\n 10  0.10", "\n  3  0.10"}}};

TEST(ThreadCount, SingleCrystalAndLaueJobsWithObjectAtomsRewriteTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Sxtal_Object);
  Expect_Same_On_Any_Count(Laue_Object);
}

// A refinement from the CuO2 flipping ratios with three scale selectors
// above 6 (the kernel's warning, once a cycle, in its place), the d(x2-y2)
// orbital's phase started beyond [0, 360) (reduced at the first reflection)
// and refined with five other orbital parameters and a Shelx-like
// extinction, over three cycles. A function: the ratios are written at the
// first call.
Job Flipping_Refinement() {
  Job job{.name = "flipping_refinement",
          .code = "job",
          .inputs = {{"examples/cu_quad_flipping/cu_quad_flipping.pcr", "job.pcr"},
                     {Selector_Ratios().c_str(), "job.int"}},
          .outputs = {"job.pcr"},
          .args = "",
          .lines_of = "qd2k.screen",
          .word = "Warning",
          .listing = "job.out"};
  job.edit_from =
      "   0.95000   1.00000   0.15000   0.00000  -0.20000   0.00000   0.10000\n"
      "     11.00      0.00     21.00      0.00     31.00      0.00     41.00";
  job.edit_to =
      "   0.95000   1.00000   0.15000 400.00000  -0.20000   0.00000   0.10000\n"
      "     11.00      0.00     21.00     61.00     31.00      0.00     41.00";
  job.more_edits = {
      {"\n     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0\n       0.00",
       "\n     0.0200     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   1\n      71.00"},
      {"       5    !Number", "       7    !Number"},
      {"\n 15  0.10", "\n  3  0.10"}};
  return job;
}

TEST(ThreadCount, FlippingRatioRefinementRewritesTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Flipping_Refinement());
}

// Single-crystal refinements over three cycles of the other kinds, their
// control file, screen and listing compared: the antiferromagnet of
// examples/afm_domains_sxtal with its two magnetic domains (Jbt 10, the
// nuclear and magnetic parts in one pass over the magnetic group), the same
// by the kernel of magnetic operators and, the iron atoms alone, as
// helices (Jbt 1, Hel 2); the cimetidine molecule as a rigid body, its
// centre and orientation refined from the fitted start. The moments and
// the molecule are set up at the first reflection of each cycle, on the
// calling thread.
Job Sxtal_Kind_Job(const char* name, const char* control, const char* data, void (*rewrite)(std::string&)) {
  return {.name = name,
          .code = "job",
          .inputs = {{control, "job.pcr"}, {data, "job.int"}},
          .outputs = {"job.pcr"},
          .args = "",
          .listing = "job.out",
          .rewrite = rewrite,
          .screen = true};
}
void Three_Cycles(std::string& pcr) {
  const std::size_t at = pcr.find("!NCY");
  ASSERT_NE(at, std::string::npos);
  const std::size_t line = pcr.find('\n', at) + 1;
  pcr.replace(line, 3, "  3");
}
Job Magnetic_Sxtal_Job(const char* name, void (*rewrite)(std::string&)) {
  return Sxtal_Kind_Job(name, "examples/afm_domains_sxtal/afm_domains.pcr",
                        "examples/afm_domains_sxtal/afm_domains_noisy.int", rewrite);
}
const Job Magnetic_Sxtal = Magnetic_Sxtal_Job("magnetic_sxtal", Three_Cycles);
const Job Operators_Magnetic_Sxtal = Magnetic_Sxtal_Job("operators_magnetic_sxtal", [](std::string& pcr) {
  Three_Cycles(pcr);
  Magnetic_Kernel_Pcr(pcr, Magnetic_Kernel::Operators);
});
const Job Helix_Magnetic_Sxtal = Magnetic_Sxtal_Job("helix_magnetic_sxtal", [](std::string& pcr) {
  using qd2k_job::Replace;
  Three_Cycles(pcr);
  Magnetic_Kernel_Pcr(pcr, Magnetic_Kernel::Helix);
  Replace(pcr, " 1.0  10   4  -1 ", " 1.0   1   4  -1 ");
  Replace(pcr, "0.5000 41.00", "0.5000 31.00");  // the oxygen's code gone
  Replace(pcr, "       4    !Number of refined", "       3    !Number of refined");
});
const Job Rigid_Body_Sxtal = Sxtal_Kind_Job(
    "rigid_body_sxtal", "examples/cimetidine_anneal/cimetidine_fit.pcr",
    "examples/cimetidine_anneal/cimetidine_anneal.int", [](std::string& pcr) {
      using qd2k_job::Replace;
      Three_Cycles(pcr);
      Replace(pcr, "   0   0  14   3   0", "   0   0   0   1   0");  // refined, not searched
      Replace(pcr, "      14    !Number of refined", "       6    !Number of refined");
      // The torsions held.
      for (int code = 7; code <= 14; ++code) {
        const std::string c = std::to_string(code) + "1.00";
        const std::string field = std::string(9 - c.size(), ' ') + c + "\n";
        ASSERT_NE(pcr.find(field), std::string::npos) << c;
        for (std::size_t at = pcr.find(field); at != std::string::npos; at = pcr.find(field, at))
          pcr.replace(at, 9, "     0.00");
      }
    });

// The job of examples/afm_domains_sxtal with another phase in place of
// its own (no domains), refined from its intensities: the iron moments as
// a user model (Jbt 5), and MnF2 in the tetragonal cell by a structural
// mode of F (Jbt 6) and by that mode and the magnetic mode of Mn along c
// (Jbt -6, over its magnetic group).
void Afm_Phase(std::string& pcr, const std::string& phase, const char* cell, const char* refined) {
  Three_Cycles(pcr);
  const auto cut = [&](const std::string& from, const std::string& to, const std::string& with, bool past) {
    const std::size_t a = pcr.find(from), b = pcr.find(to);
    ASSERT_TRUE(a != std::string::npos && b != std::string::npos) << from;
    pcr.replace(a, b + (past ? to.size() : 0) - a, with);
  };
  cut("COMMANDS\n", "END_COMMANDS\n", "", true);
  cut("!Nat Dis", "!-------> Scale", phase, false);
  qd2k_job::Replace(pcr, "   4.200000   4.200000   6.100000  90.000000", cell);
  qd2k_job::Replace(pcr, "       4    !Number of refined", refined);
}
constexpr const char* Mnf2_Cell = "   4.873000   4.873000   3.310000  90.000000";
// The opening lines of a phase block: its heading, the kind line given and
// the flag lines.
std::string Kind_Opening(const char* kind_line) {
  return std::string("!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n") +
         kind_line +
         "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua   RMub   RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
         "   0   0   0   0   0   0  1.0000 1.0000 0.0000 0.0000    1       0       0       0\n!\n";
}
constexpr const char* F_Mode =
    "V_MODES    1\n   1  F       GM1+    0.010000  0.010000  0.000000    1.000000\n";
const Job User_Magnetic_Sxtal = Magnetic_Sxtal_Job("user_magnetic_sxtal", [](std::string& pcr) {
  std::string phase = Kind_Opening(
      "   2   0   0 0.0 0.0 1.0   5   4  -1   0   0          0.000   0   0   1\n");
  phase +=
      "P -1                     <--Space group symbol for hkl generation\n"
      "!Nsym Cen Laue MagMat\n   1   1   1   1\n!\nSYMM  x,y,z\nMSYM  u,v,w,0.0\n";
  for (const char* sign : {" ", "-"}) {
    phase += std::string(*sign == ' ' ? "Fe1" : "Fe2") + "    MFE3   1   0 " +
             (*sign == ' ' ? "0.00000 0.00000 0.00000" : "0.50000 0.50000 0.50000") + " 0.40000 0.50000 " +
             sign +
             "3.400000  0.000000  0.000000\n                  0.00    0.00    0.00    0.00     0.00    " +
             sign +
             "21.00     0.00    0.00\n    0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
             "     0.00    0.00    0.00    0.00    0.00    0.00     0.00\n";
  }
  Afm_Phase(pcr, phase, "   4.200000   4.200000   6.100000  90.000000", "       2    !Number of refined");
});
const Job Modes_Sxtal = Magnetic_Sxtal_Job("modes_sxtal", [](std::string& pcr) {
  std::string phase = Kind_Opening(
      "   2   0   0 0.0 0.0 1.0   6   4   0   0   0          0.000   0   0   1\n");
  phase +=
      "P 42/m n m               <--Space group symbol\n"
      "Mn     MN      0.00000  0.00000  0.00000  0.40000   0.12500   0   0   0    0\n"
      "                  0.00     0.00     0.00     0.00      0.00\n"
      "F      F       0.30500  0.30500  0.00000  0.60000   0.25000   0   0   0    0\n"
      "                  0.00     0.00     0.00     0.00      0.00\n";
  phase += F_Mode;
  phase += "A_MODES    1\n      A1     0.800000 21.000000\n";
  Afm_Phase(pcr, phase, Mnf2_Cell, "       2    !Number of refined");
});
// MnF2 by a structural mode of F and the magnetic mode of Mn along c (Jbt
// -6, over its magnetic group), the amplitudes and their codes given.
std::string Mnf2_Modes_Phase(const char* a1, const char* ma1) {
  const std::string mnf2 = Bytes(fs::path(QS_TEST_DATA) / "mnf2_shubnikov.pcr");
  const std::size_t a = mnf2.find("\nP4_2'/mnm'"), b = mnf2.find("!-------> Profile");
  EXPECT_TRUE(a != std::string::npos && b != std::string::npos);
  std::string phase = Kind_Opening(
      "   2   0   0 0.0 0.0 1.0  -6   4   2   0   0        185.870   0   0   1\n");
  phase.pop_back();  // the group's lines begin with their own line end
  phase += mnf2.substr(a, b - a);
  qd2k_job::Replace(phase, "     0.00000   0.00000   4.60000   0.00000",
                    "     0.00000   0.00000   4.00000   0.00000");
  return phase + F_Mode +
         "M_MODES    1\n   1  Mn      mGM2+   0.000000  0.000000  0.302115    1.000000\n"
         "A_MODES    1\n      A1     " +
         a1 + "\nMA_MODES    1\n      MA1    " + ma1 + "\n";
}
const Job Magnetic_Modes_Sxtal = Magnetic_Sxtal_Job("magnetic_modes_sxtal", [](std::string& pcr) {
  Afm_Phase(pcr, Mnf2_Modes_Phase("0.800000 21.000000", "0.500000 31.000000"), Mnf2_Cell,
            "       3    !Number of refined");
});

TEST(ThreadCount, MagneticAndRigidBodySingleCrystalJobsRewriteTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Magnetic_Sxtal);
  Expect_Same_On_Any_Count(Operators_Magnetic_Sxtal);
  Expect_Same_On_Any_Count(Helix_Magnetic_Sxtal);
  Expect_Same_On_Any_Count(Rigid_Body_Sxtal);
}

TEST(ThreadCount, UserMagneticAndModeSingleCrystalJobsRewriteTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(User_Magnetic_Sxtal);
  Expect_Same_On_Any_Count(Modes_Sxtal);
  Expect_Same_On_Any_Count(Magnetic_Modes_Sxtal);
}

// The PbSO4 Laue job over three cycles with its phase by a structural mode
// of O1 (Jbt 6, the amplitude refined) and with SO4 as a rigid
// tetrahedron (Jbt 4, its centre and one angle refined): the mode
// positions and the group set up at the first reflection of each cycle,
// on the calling thread.
Job Laue_Kind_Job(const char* name, void (*rewrite)(std::string&)) {
  return {.name = name,
          .code = Laue.code,
          .inputs = Laue.inputs,
          .outputs = Laue.outputs,
          .args = Laue.args,
          .listing = "job.out",
          .rewrite = rewrite,
          .screen = true};
}
const Job Laue_Modes = Laue_Kind_Job("laue_modes", [](std::string& pcr) {
  using qd2k_job::Replace;
  Three_Cycles(pcr);
  Replace(pcr, "\n   5   0   0 0.0 0.0 1.0   0   4   0", "\n   5   0   0 0.0 0.0 1.0   6   4   0");
  Replace(pcr, "    41.00     0.00      0.00\n!-------> Scale",
          "    41.00     0.00      0.00\nV_MODES    1\n"
          "   1  O1      GM1+    0.100000  0.000000  0.050000    1.000000\n"
          "A_MODES    1\n      A1     0.100000 91.000000\n!-------> Scale");
  Replace(pcr, "       7    !Number of refined", "       8    !Number of refined");
});
const Job Laue_Rigid_Body = Laue_Kind_Job("laue_rigid_body", [](std::string& pcr) {
  using qd2k_job::Replace;
  Three_Cycles(pcr);
  const std::string tls = Bytes(fs::path(QS_SOURCE_DIR) / "examples/rigid_body/tls_so4.pcr");
  const std::size_t a = tls.find("!Nat Dis"), b = tls.find("!-------> Profile");
  const std::size_t c = pcr.find("!Nat Dis"), d = pcr.find("!-------> Scale");
  ASSERT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos &&
              d != std::string::npos);
  std::string phase = tls.substr(a, b - a);
  // No TLS, the codes after the job's scale and extinction.
  Replace(phase, "   4   0   0   0  21          0.000   0   5   0",
          "   4   4   0   0   0          0.000   0   0   0");
  Replace(phase, "0.00     0.00    31.00     0.00\n", "0.00     0.00    51.00     0.00\n");
  Replace(phase, "    11.00     0.00    21.00     0.00\n", "    31.00     0.00    41.00     0.00\n");
  pcr.replace(c, d - c, phase);
});

TEST(ThreadCount, LaueModeAndRigidBodyJobsRewriteTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Laue_Modes);
  Expect_Same_On_Any_Count(Laue_Rigid_Body);
}

// Half-wavelength companions, a twentieth of each reflection's intensity
// seen at 2h: the PbSO4 single-crystal job and the antiferromagnet with its
// domains, over three cycles.
void Half_Wavelength(std::string& pcr) {
  Three_Cycles(pcr);
  const std::size_t at = pcr.find("! x-Lambda/2");
  ASSERT_NE(at, std::string::npos);
  pcr.replace(pcr.find('\n', at) + 1, 12, "     0.05000");
}
const Job Sxtal_Half_Wavelength = Sxtal_Kind_Job(
    "sxtal_half_wavelength", "examples/pbso4_sxtal/pbso4_sxtal.pcr",
    "examples/pbso4_sxtal/pbso4_sxtal_noisy.int", Half_Wavelength);
const Job Magnetic_Half_Wavelength = Magnetic_Sxtal_Job("magnetic_half_wavelength", Half_Wavelength);

TEST(ThreadCount, HalfWavelengthCompanionsRewriteTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Sxtal_Half_Wavelength);
  Expect_Same_On_Any_Count(Magnetic_Half_Wavelength);
}

// Jobs whose intensities are calculated first, on one thread, from the
// model: the model's control file (one cycle, nothing refined) is run on
// rows of the same reflections, and their calculated values become the
// data of the job, which refines from the start given. The folder goes
// when the tests end.
struct Calculated_Job {
  std::string pcr, data;  // the start's control file and the data file
  std::string flux;       // a Laue job's flux file
};
using Data_Writer = std::function<void(const fs::path& dir)>;
Calculated_Job Calculated_Data(const char* name, const std::string& model, const std::string& start,
                               const char* data_name, Data_Writer rows, Data_Writer calculated) {
  const fs::path d = qd2k_job::Fresh_Folder(std::string("qd2k_threads_model_") + name + "_");
  std::ofstream(d / "model.pcr", std::ios::binary) << model;
  rows(d);
  EXPECT_EQ(qd2k_job::Run(d, "-threads=1 model"), 0) << Bytes(d / "qd2k.screen");
  calculated(d);
  std::ofstream(d / "start.pcr", std::ios::binary) << start;
  static std::vector<fs::path> made;
  static const struct Removed_At_Exit {
    ~Removed_At_Exit() {
      for (const fs::path& p : made) fs::remove_all(p);
    }
  } removed;
  made.push_back(d);
  return {(d / "start.pcr").string(), (d / data_name).string(), (d / "flux.dat").string()};
}

// A control file's cycles and count of refined parameters set.
void Cycles_And_Refined(std::string& pcr, const char* cycles, int refined) {
  const std::size_t at = pcr.find("!NCY");
  ASSERT_NE(at, std::string::npos);
  pcr.replace(pcr.find('\n', at) + 1, 3, cycles);
  const std::size_t count = pcr.find("    !Number of refined");
  ASSERT_NE(count, std::string::npos);
  const std::string field = std::to_string(refined);
  pcr.replace(count - 8, 8, std::string(8 - field.size(), ' ') + field);
}

// The phase of examples/modulated_third (Jbt 15, Fe1 displaced by a wave
// of k = (1/3, 0, 0)) on integrated intensities, the wave's first two
// amplitudes refined from (0.09, 0.10) in the start (the model: 0.12,
// 0.08).
constexpr const char* Modulated_Cell = "   4.200000   5.100000   6.300000  90.000000  96.000000  90.000000";
constexpr const char* Modulated_Vectors =
    "! Propagation vectors:\n   0.3333333   0.0000000   0.0000000      Propagation Vector  1\n"
    "    0.000000    0.000000    0.000000\n";
std::string Modulated_Phase(bool start) {
  const std::string pcr = Bytes(fs::path(QS_SOURCE_DIR) / "examples/modulated_third/modulated.pcr");
  const std::size_t a = pcr.find("P 1 2/m 1"), b = pcr.find("!-------> Profile");
  EXPECT_TRUE(a != std::string::npos && b != std::string::npos);
  std::string phase = Kind_Opening(
                          "   2   0   0 0.0 0.0 1.0  15   4   1   0   0          0.000   1   0   1\n") +
                      pcr.substr(a, b - a);
  qd2k_job::Replace(phase, "     31.00     41.00     51.00",
                    start ? "     31.00     41.00      0.00" : "      0.00      0.00      0.00");
  if (start) qd2k_job::Replace(phase, "   0.12000   0.08000  -0.10000", "   0.09000   0.10000  -0.10000");
  return phase;
}
// The phase block of a single-crystal or Laue control file replaced, with
// its cell, and lines (the propagation vectors) added at the end.
std::string With_Phase(std::string pcr, const std::string& phase, const char* old_cell, const char* cell,
                       const char* tail) {
  const std::size_t c = pcr.find("!Nat Dis"), d = pcr.find("!-------> Scale");
  EXPECT_TRUE(c != std::string::npos && d != std::string::npos);
  pcr.replace(c, d - c, phase);
  qd2k_job::Replace(pcr, old_cell, cell);
  return pcr + tail;
}

// The modulated phase on single-crystal intensities: the PbSO4 job's
// control file with the phase in place of its own, its scale and
// extinction refined with the amplitudes; main reflections and satellites
// of h -4..4, k 0..4, l 0..5.
constexpr const char* Modulated_Int_Head =
    "Fe1 modulated, k = (1/3,0,0)\n(4i4,2f14.4,i4,3f8.4)\n  0.8000 0 0\n1\n1 0.3333333 0.0 0.0\n";
// One row of the intensity file: indices, vector, value, sigma and code 1.
std::string Int_Row(int h, int k, int l, int v, double value, double sigma) {
  char line[96];
  std::snprintf(line, sizeof line, "%4d%4d%4d%4d%14.4f%14.4f%4d%8.4f%8.4f%8.4f\n", h, k, l, v, value, sigma,
                1, 0.0, 0.0, 0.0);
  return line;
}
constexpr const char* Pbso4_Cell = "   8.482000   5.398000   6.959000  90.000000  90.000000  90.000000";
const Job& Modulated_Sxtal() {
  static const Calculated_Job made = [] {
    const std::string src = Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4_sxtal/pbso4_sxtal.pcr");
    std::string model = With_Phase(src, Modulated_Phase(false), Pbso4_Cell, Modulated_Cell,
                                   Modulated_Vectors);
    std::string start = With_Phase(src, Modulated_Phase(true), Pbso4_Cell, Modulated_Cell, Modulated_Vectors);
    Cycles_And_Refined(model, "  1", 0);
    Cycles_And_Refined(start, "  3", 4);
    return Calculated_Data(
        "modulated_sxtal", model, start, "job.int",
        [](const fs::path& d) {
          std::ofstream out(d / "model.int", std::ios::binary);
          out << Modulated_Int_Head;
          for (int h = -4; h <= 4; ++h)
            for (int k = 0; k <= 4; ++k)
              for (int l = 0; l <= 5; ++l)
                for (int v = 0; v <= 1; ++v)
                  if (h != 0 || k != 0 || l != 0 || v != 0) out << Int_Row(h, k, l, v, 100.0, 1.0);
        },
        [](const fs::path& d) {
          // The reflections as the profile file lists them: s, Gobs, Gcal,
          // sigma, difference, h, k, l, vector.
          std::ofstream out(d / "job.int", std::ios::binary);
          out << Modulated_Int_Head;
          const std::vector<std::string> lines = qd2k_job::Lines(Bytes(d / "model.prf"));
          EXPECT_GT(lines.size(), 100u);
          for (std::size_t i = 2; i < lines.size(); ++i) {
            const std::vector<std::string> w = qd2k_job::Words(lines[i]);
            if (w.size() < 9) continue;
            const double g = std::stod(w[2]);
            out << Int_Row(std::stoi(w[5]), std::stoi(w[6]), std::stoi(w[7]), std::stoi(w[8]), g,
                           0.02 * g + 0.05);
          }
        });
  }();
  static const Job job = Sxtal_Kind_Job("modulated_sxtal", made.pcr.c_str(), made.data.c_str(), nullptr);
  return job;
}

// sin(theta)/lambda of hkl in the cell (a, b, c, alpha, beta, gamma).
double Stl_Of(const std::array<double, 6>& cell, int h, int k, int l) {
  const double pi = std::acos(-1.0);
  const double ca = std::cos(cell[3] * pi / 180), cb = std::cos(cell[4] * pi / 180),
               cg = std::cos(cell[5] * pi / 180);
  const double g[3][3] = {{cell[0] * cell[0], cell[0] * cell[1] * cg, cell[0] * cell[2] * cb},
                          {cell[0] * cell[1] * cg, cell[1] * cell[1], cell[1] * cell[2] * ca},
                          {cell[0] * cell[2] * cb, cell[1] * cell[2] * ca, cell[2] * cell[2]}};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                     g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  const int v[3] = {h, k, l};
  double q = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The reciprocal metric: the cofactors of g over its determinant.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      q += v[i] * v[j] * (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  return std::sqrt(q) / 2.0;
}

// The data and start of a Laue job of the PbSO4 example's set-up with one
// file of observations (laue_a.hkl) and another phase: the reflections of h, k, l -4..4 within
// its sin(theta)/lambda limits, each seen at one of eleven wavelengths from
// 0.9 to 1.9 A; their intensities calculated from the model and read back
// from the listing of observations (in the order of the file).
Calculated_Job Laue_Calculated_Data(const char* name, const std::string& phase_model,
                                    const std::string& phase_start, const char* cell_line,
                                    std::array<double, 6> cell, const char* tail, bool vectors, int refined) {
  std::string src = Bytes(fs::path(QS_SOURCE_DIR) / "examples/pbso4_laue/pbso4_laue.pcr");
  qd2k_job::Replace(src, "         2         1         0         1",
                    "         1         1         0         1");
  qd2k_job::Replace(src, "     laue_b.hkl\n", "");
  std::string model = With_Phase(src, phase_model, Pbso4_Cell, cell_line, tail);
  std::string start = With_Phase(src, phase_start, Pbso4_Cell, cell_line, tail);
  Cycles_And_Refined(model, "  1", 0);
  qd2k_job::Replace(model, "VARY flux_2 eff_1\n", "");
  Cycles_And_Refined(start, "  3", refined);
  const std::string ivk = vectors ? "   0" : "";
  const auto row = [ivk](int h, int k, int l, double i, double d, double lambda) {
    char line[128];
    std::snprintf(line, sizeof line, "%4d%4d%4d%s %12.5f %10.5f 0.0 %10.6f 0.0    10.0000 %9.6f 0.0 0.0\n", h,
                  k, l, ivk.c_str(), i, 0.02 * i + 0.5, d, lambda);
    return std::string(line);
  };
  struct Seen {
    int h, k, l;
    double d, lambda;
  };
  std::vector<Seen> seen;
  for (int h = -4; h <= 4; ++h)
    for (int k = -4; k <= 4; ++k)
      for (int l = -4; l <= 4; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const double s = Stl_Of(cell, h, k, l);
        if (s < 0.1 || s > 0.4) continue;
        seen.push_back({h, k, l, 0.5 / s, 0.9 + 0.1 * static_cast<double>(seen.size() % 11)});
      }
  return Calculated_Data(
      name, model, start, "laue_a.hkl",
      [&](const fs::path& d) {
        fs::copy_file(fs::path(QS_SOURCE_DIR) / "examples/pbso4_laue/flux.dat", d / "flux.dat");
        std::ofstream out(d / "laue_a.hkl", std::ios::binary);
        out << "!   h   k   l      Iobs      Sigma   X1   d   X3   Nu   Lambda  X6  X7\n";
        for (const Seen& r : seen) out << row(r.h, r.k, r.l, 100.0, r.d, r.lambda);
      },
      [&](const fs::path& d) {
        // The observations listed: h, k, l, vector, code, Iobs, Ical, ...
        const std::vector<std::string> lines = qd2k_job::Lines(Bytes(d / "model.out"));
        const auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
          return l.rfind("   h   k   l ivk   cod      Iobs", 0) == 0;
        });
        ASSERT_NE(head, lines.end());
        std::ofstream out(d / "laue_a.hkl", std::ios::binary);
        out << "!   h   k   l      Iobs      Sigma   X1   d   X3   Nu   Lambda  X6  X7\n";
        std::size_t n = 0;
        for (auto it = head + 1; it != lines.end() && n < seen.size(); ++it, ++n) {
          const std::vector<std::string> w = qd2k_job::Words(*it);
          const Seen& r = seen[n];
          ASSERT_GE(w.size(), 7u) << *it;
          ASSERT_TRUE(std::stoi(w[0]) == r.h && std::stoi(w[1]) == r.k && std::stoi(w[2]) == r.l) << *it;
          out << row(r.h, r.k, r.l, std::stod(w[6]), r.d, r.lambda);
        }
        EXPECT_EQ(n, seen.size());
      });
}
// The job of data made by Laue_Calculated_Data (which outlive it).
Job Laue_Job(const char* name, const Calculated_Job& made) {
  return {.name = name,
          .code = Laue.code,
          .inputs = {{made.pcr.c_str(), "job.pcr"},
                     {made.data.c_str(), "laue_a.hkl"},
                     {made.flux.c_str(), "flux.dat"}},
          .outputs = Laue.outputs,
          .args = Laue.args,
          .listing = "job.out",
          .screen = true};
}

// The modulated phase on the Laue observations (its main reflections), and
// MnF2 by its modes (Jbt -6; the structural mode's amplitude refined from
// 0.8, the model's 1).
const Job& Laue_Modulated() {
  static const Calculated_Job made = Laue_Calculated_Data(
      "laue_modulated", Modulated_Phase(false), Modulated_Phase(true), Modulated_Cell,
      {4.2, 5.1, 6.3, 90.0, 96.0, 90.0}, Modulated_Vectors, true, 7);
  static const Job job = Laue_Job("laue_modulated", made);
  return job;
}
const Job& Laue_Magnetic_Modes() {
  static const Calculated_Job made = Laue_Calculated_Data(
      "laue_magnetic_modes", Mnf2_Modes_Phase("1.000000  0.000000", "0.600000  0.000000"),
      Mnf2_Modes_Phase("0.800000 31.000000", "0.600000  0.000000"),
      "   4.873000   4.873000   3.310000  90.000000  90.000000  90.000000",
      {4.873, 4.873, 3.31, 90.0, 90.0, 90.0}, "", false, 6);
  static const Job job = Laue_Job("laue_magnetic_modes", made);
  return job;
}

TEST(ThreadCount, ModulatedAndMagneticModeSingleCrystalAndLaueJobsRewriteTheSameBytesOnAnyCount) {
  Expect_Same_On_Any_Count(Modulated_Sxtal());
  Expect_Same_On_Any_Count(Laue_Modulated());
  Expect_Same_On_Any_Count(Laue_Magnetic_Modes());
}
