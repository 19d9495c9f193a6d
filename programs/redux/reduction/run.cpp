// The run of redux, and the writing helpers of the module.
#include "redux/reduction/run.hpp"

#include "redux/reduction/control.hpp"
#include "redux/reduction/input.hpp"
#include "redux/reduction/internal.hpp"
#include "redux/reduction/output.hpp"
#include "redux/reduction/state.hpp"
#include "redux/reduction/treatment.hpp"
#include "vdl/common/text.hpp"
#include "vdl/messages/sink.hpp"
#include "vdl/numerics/state.hpp"
#include "vdl/strings/files.hpp"

namespace redux::reduction {

namespace detail {

namespace {
std::vector<std::string> Records(std::string_view format, std::initializer_list<records::Item> items) {
  int status = 0;
  return records::Write_Formatted_Records(format, std::span<const records::Item>(items.begin(), items.size()),
                                          &status, false);
}
}  // namespace

void Screen(std::string_view format, std::initializer_list<records::Item> items) {
  for (const std::string& r : Records(format, items)) vdl::messages::Write_Line(6, r);
}
void File(int unit, std::string_view format, std::initializer_list<records::Item> items) {
  for (const std::string& r : Records(format, items)) (void)records::Write_Record(unit, r);
}
void Both(std::string_view format, std::initializer_list<records::Item> items) {
  for (const std::string& r : Records(format, items)) {
    vdl::messages::Write_Line(6, r);
    (void)records::Write_Record(Listing, r);
  }
}
void Stop(std::string_view message) {
  vdl::messages::Write_Line(6, message);
  // A run that stops leaves no reflection files that look like its result
  // (an earlier run's files stay as they were).
  for (const int unit : {Intensities, Rejections})
    if (records::Is_Connected(unit)) (void)records::Close(unit, true);
  vdl::messages::Stop_Program(vdl::messages::Stop_Error);
}

}  // namespace detail

namespace {

using detail::Screen;
using detail::Stop;

void Open_Output(int unit, const std::string& name) {
  records::Open_Options o;
  o.status = records::Open_Status::Replace;
  o.action = records::Open_Action::Write;
  if (records::Open(unit, name, o) != records::Ok)
    Stop(" => The output file " + name + " cannot be created: " + records::Open_Failure_Reason());
}

}  // namespace

int Redux_Main(const std::vector<std::string>& args) {
  Control = Reduction_Control{};
  Reduction_Control& c = Control;
  // The whole argument names the job, as given: a name may hold blanks,
  // at its ends too; blanks alone name none.
  std::string arg = args.empty() || vdl::Trimmed(args[0], vdl::Trim::Both).empty() ? std::string() : args[0];
  std::vector<std::string> lines;
  // The control file given with its extension or without it.
  if (arg.size() > 4 && arg.compare(arg.size() - 4, 4, ".red") == 0) arg.resize(arg.size() - 4);
  if (!arg.empty()) {
    c.control_file = arg + ".red";
    if (const std::string why = Read_Lines(c.control_file, lines); !why.empty())
      Stop(records::File_Exists(c.control_file) ? " => File " + c.control_file + " cannot be read: " + why
                                                : " => File: " + c.control_file + " not found!");
    if (lines.empty()) Stop(" => File " + c.control_file + " is empty: its title line is missing");
  } else {
    c.interactive = true;
    c.title = " Data reduction on the file: ";
  }
  for (const char* l :
       {"       ===============================", "       DATA REDUCTION PROGRAM: Redux",
        "       ===============================", "          TMV-KLX version:30-5-2006", "       "})
    vdl::messages::Write_Line(6, l);
  Table.clear();
  if (c.interactive)
    Ask_Control();
  else
    Read_Control_File(lines);
  if (c.epsil_given) {
    vdl::numerics::Set_Numerics_Tolerance(c.epsil);
    Screen("(a,f8.4)", {" => Epsilon for integer/real comparisons set to: ", c.epsil});
  } else {
    vdl::numerics::Set_Numerics_Tolerance(0.01f);
    Screen("(a,f8.4)", {" => Default value of Epsilon for integer/real comparisons : ", 0.01f});
  }
  // The reflections are looked for beside the control file first, and the
  // outputs are written beside it.
  const std::string folder = vdl::strings::Split_File_Name(c.control_file).folder;
  std::vector<std::string> reflections;
  const std::string given = vdl::strings::Beside_Job(folder,
                                                     vdl::Trimmed(c.reflection_file, vdl::Trim::Both));
  if (const std::string why = Read_Lines(given, reflections); !why.empty())
    Stop(records::File_Exists(given)
             ? " => File " + given + " cannot be read: " + why
             : " => File: " + vdl::Trimmed(c.reflection_file, vdl::Trim::Trailing) + " not found!");
  if (!c.scale_given) c.scale = 1.0f;
  const std::string code = folder + vdl::Trimmed(c.output_code, vdl::Trim::Trailing);
  Open_Output(detail::Listing, code + ".out");
  Open_Output(detail::Intensities, code + ".int");
  Open_Output(detail::Rejections, code + ".rej");
  std::string last = lines.empty() ? std::string() : vdl::Fit(lines.back(), 132);
  Read_Reflections(reflections, last);
  Screen("(a,i6)", {" => Total number of reflections read: ", static_cast<int32_t>(Table.size())});
  if (Table.size() < 3) {
    vdl::messages::Write_Line(6, " => The number of reflections is TOO LOW! ... there is a problem!");
    Stop(" => Last read line: " + vdl::Trimmed(last, vdl::Trim::Trailing));
  }
  Order_By_Key();
  Screen("(a)", {" => Reflections ordered by ascending two-theta O.K.!"});
  Write_Listing_Head();
  Treat_Reflections();
  Write_Intensity_File();
  Write_Final_Statistics();
  // Every output closed first: a file that could not be written is no
  // normal end.
  if (vdl::messages::Report_Write_Failures(0) != 0) vdl::messages::Stop_Program(vdl::messages::Stop_Error);
  Screen("(a)", {" => Program finished O.K.!, look in output files!"});
  Screen("(a,a)", {"           Output  file: ", code + ".out"});
  Screen("(a,a)", {"           Reflex  file: ", code + ".int"});
  Screen("(a,a)", {"           Reject  file: ", code + ".rej"});
  vdl::messages::Write_Line(6, " ");
  vdl::messages::Write_Line(6, "  => Press <cr> to finish ....");
  // The end of the input (a run started with its input closed) counts as
  // the Enter key.
  (void)vdl::messages::Read_Answer();
  vdl::messages::Stop_Program(vdl::messages::Stop_Normal);
}

}  // namespace redux::reduction
