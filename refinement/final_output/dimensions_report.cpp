// The dimensions block that ends the listing.
#include "platform/records/records.hpp"
#include "qd/final_output/final_output.hpp"
#include "vdl/common/text.hpp"

namespace qd::final_output {

namespace {

// Prints two framed tables of limits to a listing unit, each line made from a label, a number and
// a padded text. The dynamic limits and the memory total are read from run state at the time of
// the call, so they show the values of this run, while the fixed table is put together from named
// limits and a few literals.
struct Limit {
  const char* label;
  int32_t value;
  const char* text;
  // Columns the text is padded to, which sets the record length: a label of 14, the number in 8
  // and a text of 60 make 82. The N_EQ text is 65 characters long, hence its wider entry.
  std::size_t width;
};

void Limit_Line(int unit, const Limit& l) {
  records::Write_Formatted(unit, "(a,i8,a)", {l.label, l.value, vdl::Padded(l.text, l.width)});
}

// A blank line, the title between two rules, a blank line.
void Heading(int unit, std::size_t rule, const char* bytes_label, const char* title) {
  const std::string dashes = " " + std::string(rule, '-');
  records::Write_Record(unit, "");
  records::Write_Record(unit, dashes);
  // The 4 is a literal, not a sizeof, so a change of the real type has to be carried here by hand.
  records::Write_Formatted(unit, "(a,i2)", {bytes_label, 4});
  records::Write_Record(unit, title);
  records::Write_Record(unit, dashes);
  records::Write_Record(unit, "");
}

}  // namespace

void Write_Dimensions_Report(int unit) {
  Heading(unit, 66, " => Number of bytes for floating point variables:",
          " => Dimensions of dynamic allocated arrays in this run of Quandrel:");
  const int64_t bytes = Arr.Allocated_Bytes;
  // Nine digits are the most i9 can show, and the test also keeps the cast to int32_t in range.
  // 1234567 prints with two leading blanks; 3000000000 prints as nine asterisks.
  const std::string count = bytes >= 0 && bytes <= 999999999
                                ? records::Write_Formatted("(i9)", {static_cast<int32_t>(bytes)}).front()
                                : std::string(9, '*');
  records::Write_Record(unit, " => Total approximate array memory (dynamic + static): " + count + " bytes");
  records::Write_Record(unit, "");
  // The label MaxREFLT shows Dim.MaxREFLX; the other three labels match their members.
  for (const Limit& l :
       {Limit{"    MaxPOINT= ", Dim.MaxPOINT, " Max.num. of points(+int. Inten.)/diffraction pattern", 60},
        Limit{"    MaxREFLT= ", Dim.MaxREFLX, " Max.num. of reflections/diffraction pattern", 59},
        Limit{"    MaxPARAM= ", Dim.MaxPARAM, " Max.num. of refinable parameters", 59},
        Limit{"    MaxOVERL= ", Dim.MaxOVERL, " Max.num. of overlapping reflections", 59}})
    Limit_Line(unit, l);
  Heading(unit, 58, " => Number of bytes for floating point arrays:",
          " => Dimensions of fixed arrays in this release of Quandrel:");
  // Array order is listing order. IBACP, N_LINC, NPR and INPR carry literal numbers, so they do
  // not follow a change made to a limit elsewhere.
  const Limit fixed[] = {
      {"    NPATT   = ", Max_Patterns, " Max.num. of powder diffraction patterns", 60},
      {"    NATS    = ", Max_Atoms, " Max.num. of atoms (all kind) in asymmetric unit", 60},
      {"    MPAR    = ", Phase_Slots, " Max.num. of non atomic parameters/phase", 60},
      {"    IEXCL   = ", Max_Excluded, " Max.num. of excluded regions", 60},
      {"    IBACP   = ", 277, " Max.num. of background points for interpolation", 60},
      {"    NPHT    = ", Max_Phases, " Max.num. of phases", 60},
      {"    NMAGM   = ", Max_Mag_Matrices, " Max.num. of rotation-matrices sets for magnetic structure", 60},
      {"    NBASIS  = ", Max_Basis, " Max.num. of basis functions associated to a single atom", 60},
      {"    NIREPS  = ", Max_Irreps_Total, " Max.num. of irreducible representations to be combined", 60},
      {"    N_EQ    = ", Max_Operators, " Max.num. of user-supplied symmetry operators/propagation vectors",
       65},
      {"    NGL     = ", Pattern_Slots, " Max.num. of global parameters/diffraction pattern", 60},
      {"    N_LINC  = ", 30, " Max.num. of global linear restraints", 61},
      {"    NAT_P   = ", Atom_Slots, " Max.num. of atomic parameters per atom", 60},
      {"    NCONST  = ", Max_Restraints, " Max.num. of slack constraints per phase", 60},
      {"    N_SPE   = ", Max_Scatt_Species, " Max.num. of different chemical species", 60},
      {"    N_FORM  = ", Max_Scatt_Points, " Max.num. of scattering factor values in a table", 60},
      {"    NPR     = ", 150, " Max.num. of points defining a numerical profile", 60},
      {"    INPR    = ", 25, " Max.num. of different numerical peak shapes", 60},
      {"    NPRC    = ", Corr_Table_Size, " Max.num. of terms in the table for correcting intensities", 60},
      {"    NSOL    = ", Max_Solutions, " Max.num. of solutions to be stored in Montecarlo searchs", 60},
  };
  for (const Limit& l : fixed) Limit_Line(unit, l);
}

}  // namespace qd::final_output
