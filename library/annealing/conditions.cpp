/*
 * Prepares an annealing run and lists its data: the conditions come from the text of a job file,
 * the state vectors from the caller's parameter arrays, and the entry checks then complete both in
 * place. The steps share no data but the records passed in, the annealing error state and the
 * random source. Functions return nothing, so a caller learns of a refusal from the error state
 * alone. The reader and the set-up functions set that error but do not clear it; a passed entry
 * check clears it. Boundary rule and seeding work on plain arrays, without the records.
 */
#include "vdl/annealing/conditions.hpp"

#include <algorithm>
#include <cmath>

#include "platform/records/records.hpp"
#include "vdl/common/text.hpp"
#include "vdl/random/uniform.hpp"
#include "vdl/strings/numbers.hpp"
#include "vdl/strings/text.hpp"
#include "vdl/strings/values.hpp"

namespace vdl::annealing {

namespace {

// Counts and loop variables are int32_t while the arrays take size_t; i must not be negative, or
// it turns into a huge index.
std::size_t U(int32_t i) { return static_cast<std::size_t>(i); }

// Columns from..to (1-based, inclusive) of a text, blank beyond its end.
std::string Columns(std::string_view text, std::size_t from, std::size_t to) {
  // For a 5-character line and from 8, substr would throw, and with to set to the line's own size
  // the count to - from + 1 would wrap; returning early avoids both.
  if (text.size() < from) return {};
  return std::string(text.substr(from - 1, to - from + 1));
}

// The name right-adjusted in 15 characters: cut or padded to 15, its
// trailing blanks moved to the front.
std::string Right_Adjusted(std::string_view name) {
  const std::string used = Trimmed(Fit(name, Anneal_Name_Length), Trim::Trailing);
  // At most 15 characters are left here, so the count of blanks cannot drop below zero: "Par_1"
  // gets ten of them in front.
  return std::string(Anneal_Name_Length - used.size(), ' ') + used;
}

// Shared by both record kinds. The refusals come before any correction, so a refused record keeps
// its values and the error stays set; true means the error is cleared and the conditions are
// completed. A negative npar is not refused here, and the parameter loops then do nothing.
bool Complete_Checks(Annealing_Conditions& c, int32_t npar) {
  if (npar == 0) {
    Set_Err_Annealing(" Zero parameters for the vector state: PROVIDE a number > 0 for variable: NPAR");
    return false;
  }
  if (c.nm_cycl <= 1) {
    Set_Err_Annealing(
        " Too small value for the number of MCcycles/Temp : PROVIDE a number > 1 for variable: NM_CYCL");
    return false;
  }
  if (c.num_therm >= c.nm_cycl) {
    Set_Err_Annealing(" Too many thermalization cycles: PROVIDE a number < NM_CYCL for variable: NUM_THERM");
    return false;
  }
  Init_Err_Annealing();
  if (c.num_temps < 1) c.num_temps = 1;
  // Raising a negative count to 0 cannot break the rule tested above, because nm_cycl is at least
  // 2 by now.
  if (c.num_therm < 0) c.num_therm = 0;
  if (c.init_config < 0) c.init_config = 0;
  if (c.nalgor < 0) c.nalgor = 0;
  if (c.anneal <= 0.001f) c.anneal = 0.9f;
  if (c.T_ini <= 0.0f) c.T_ini = 5.0f;
  if (c.min_accept <= 0.0f) c.min_accept = 0.01f;
  // A COSTNAM line without text leaves a name of blanks only, which is why the trimmed name is
  // tested.
  if (Trimmed(c.cost_name, Trim::Both).empty()) c.cost_name = "Unnamed Cost_function";
  return true;
}

// A name given here is stored as it is, not right-adjusted; the listings strip leading blanks, so
// both forms print alike.
void Complete_Parameters(int32_t npar, Name_Array& names, Code_Array& code, const Param_Array& low,
                         const Param_Array& high) {
  for (int32_t i = 0; i < std::min(npar, Max_Anneal_Params); ++i) {
    if (Trimmed(names[U(i)], Trim::Both).empty()) names[U(i)] = "Par_" + std::to_string(i + 1);
    // With equal limits there is nothing to vary, so the parameter is fixed whatever code the
    // caller gave. The difference is taken in double, so limits that differ by more than 1e-12
    // stay free.
    if (std::abs(static_cast<double>(low[U(i)]) - high[U(i)]) < 1.0e-12) code[U(i)] = 0;
  }
}

// The set-up functions call this before they reset the record, which is how a refused call leaves
// the old contents in place.
bool Too_Many(int32_t npar) {
  if (npar <= Max_Anneal_Params) return false;
  Set_Err_Annealing(" => Too many parameters! Simulated Anneling module limited to " +
                    records::Formatted_Text("(i4)", {Max_Anneal_Params}) + " parameters");
  return true;
}

void Write_Lines(int32_t unit, std::string_view format, std::initializer_list<records::Item> items) {
  records::Write_Formatted(unit, format, items);
}

}  // namespace

// Works in two passes: the first finds the block, the second takes keywords in any order down to
// the last line. Lines with other keywords are skipped, and a repeated keyword overwrites the
// earlier values. The bounds are tested after the loop, so that a message can quote the line the
// value came from.
void Read_Annealing_Conditions(const structure_io::File_Lines& lines, Annealing_Conditions& c,
                               std::string_view file) {
  // The defaults are restored even if no block follows, so nothing of an earlier job survives in
  // c.
  c = Annealing_Conditions{};
  const auto& l = lines.Lines;
  std::size_t start = l.size();
  for (std::size_t k = 0; k < l.size(); ++k)
    if (l[k].compare(0, 7, "SIM_ANN") == 0) {
      start = k;
      break;
    }
  if (start == l.size()) {
    Set_Err_Annealing(" => No Simulated Annealing conditions in input file ");
    return;
  }
  bool temparm = false, algor = false, refused = false;
  std::size_t temparm_at = 0, algor_at = 0;  // the lines' indices
  for (std::size_t k = start + 1; k < l.size() && !refused; ++k) {
    // The line whole, however long: a value at its end is never lost.
    const std::string line = strings::Upper_Copy(l[k]);
    // Only the first seven characters count and the line is upper-cased, so "Threshold" matches
    // THRESHO; the SIM_ANN line itself must be in capitals.
    const std::string key = Columns(line, 1, 7);
    // The values from column (1-based) on: true when they read; a value
    // that is no number (or a number more than the keyword takes) stops the
    // reading, naming the file, line and field.
    const auto values = [&](std::size_t column, std::initializer_list<records::Target> targets) {
      const strings::Values_Read r = strings::Read_Line_Values(Columns(line, column, line.size()), targets);
      if (r.status == records::Ok && r.extra == 0) return true;
      // A read that fails without a bad field is not refused here: false goes back to the
      // keyword's branch, which takes a default or ends the loop. Too many values arrive with
      // status Ok and extra above 0, and are refused.
      refused = r.status == records::Ok || r.bad > 0;
      if (refused)
        Set_Err_Annealing(strings::Joined_Lines(
            strings::Values_Message(file, static_cast<int32_t>(k + 1), l[k], column - 1, r,
                                    Trimmed(l[k].substr(0, 7), Trim::Both), targets.size())));
      return false;
    };
    if (key == "COSTNAM") {
      // The name is taken from the line as written, since the upper-cased copy would lose its
      // case. A '!' starts a remark: "COSTNAM R-factor ! note" has it at index 17, and the ten
      // characters from index 7 trim to "R-factor".
      const std::string& raw = l[k];
      const std::size_t bang = raw.find('!');
      const std::string text = bang == std::string::npos
                                   ? Columns(raw, 8, raw.size())
                                   : (bang > 7 ? raw.substr(7, bang - 7) : std::string());
      c.cost_name = Fit(Trimmed(text, Trim::Both), Cost_Name_Length);
    } else if (key == "THRESHO") {
      // Values start at column 10 because the full word THRESHOLD is nine letters long. The
      // fallback of 25 applies only to a line without a usable value; with no such line the
      // threshold stays 0.
      if (!values(10, {c.threshold})) c.threshold = 25.0f;
    } else if (key == "TEMPARM") {
      // The break leaves the loop over the lines with temparm unset, and the test after the loop
      // then reports the line.
      if (!values(8, {c.T_ini, c.anneal, c.num_temps})) break;
      temparm = true;
      temparm_at = k;
    } else if (key == "ALGOR_T") {
      if (!values(8, {c.nalgor, c.num_conf, c.nm_cycl, c.num_therm, c.min_accept})) break;
      algor = true;
      algor_at = k;
    } else if (key == "SEEDVAL") {
      if (!values(8, {c.seed})) c.seed = 0;
    } else if (key == "INITCON") {
      // Anything but a word starting with RAN, an empty field included, selects the given
      // configuration; without an INITCON line the start is random.
      const std::string word = Trimmed(Columns(line, 8, line.size()), Trim::Leading);
      if (word.compare(0, 3, "RAN") != 0) c.init_config = 1;
    }
  }
  // The message already names line and field; going on would replace it with the general ones
  // below.
  if (refused) return;
  if (!temparm) {
    Set_Err_Annealing(
        " => Unable to set Simulated Annealing conditions (Error in line: TemParM T_ini anneal num_temps "
        "num_therm)");
    return;
  }
  if (!algor) {
    Set_Err_Annealing(
        " => Unable to set Simulated Annealing conditions (Error in line: Algor_T  nalgor  num_conf  nm_cycl   "
        "num_therm)");
    return;
  }
  // A value out of its bounds is named with its file, line and field.
  const auto where = [&](std::size_t at, int field, std::string_view key) {
    return " => " + std::string(file) + ", line " + std::to_string(at + 1) + ": field " +
           std::to_string(field) + " of " + std::string(key) + ", '" +
           strings::Failed_Word(Columns(l[at], 8, l[at].size()), field - 1) + "', ";
  };
  // The acceptance of a move weighs its cost by the inverse temperature:
  // a starting temperature whose inverse passes the reals gives no number.
  if (!(c.T_ini >= Min_Start_Temperature)) {
    Set_Err_Annealing(where(temparm_at, 1, "TEMPARM") +
                      "the starting temperature (T_ini), must be at least " +
                      Trimmed(records::Write_List({Min_Start_Temperature}), Trim::Both));
    return;
  }
  if (c.num_conf < 1 || c.num_conf > Max_Anneal_Configs) {
    Set_Err_Annealing(where(algor_at, 2, "ALGOR_T") +
                      "the number of configurations (num_conf), must be from 1 to " +
                      std::to_string(Max_Anneal_Configs));
    return;
  }
  // Equality is refused as well: with 20 cycles, 19 thermalization cycles pass and 20 do not. A
  // single cycle with none for thermalization passes here and is refused by the entry checks.
  if (c.num_therm >= c.nm_cycl) {
    Set_Err_Annealing(
        where(algor_at, 4, "ALGOR_T") +
        "the thermalization cycles (num_therm), must be fewer than the Montecarlo cycles (nm_cycl)");
  }
}

void Check_Annealing_Conditions(Annealing_Conditions& c, Annealing_State& vs) {
  if (!Complete_Checks(c, vs.npar)) return;
  Complete_Parameters(vs.npar, vs.par_name, vs.code, vs.low_lim, vs.high_lim);
}

void Check_MultiState_Conditions(Annealing_Conditions& c, Annealing_MultiState& mvs) {
  if (!Complete_Checks(c, mvs.npar)) return;
  Complete_Parameters(mvs.npar, mvs.par_name, mvs.code, mvs.low_lim, mvs.high_lim);
}

// Each span, codes included when given, must hold at least npar entries, as no length is checked.
// None may view the arrays of vs itself, because the reset below comes before the copying.
void Set_Annealing_State(int32_t npar, std::span<const int32_t> bcond,
                         std::span<const std::array<float, 3>> limits, std::span<const std::string> names,
                         std::span<const float> values, Annealing_State& vs,
                         std::optional<std::span<const int32_t>> codes) {
  if (Too_Many(npar)) return;
  vs = Annealing_State{};
  // Parameters are varied unless codes says otherwise; the fill reaches all 80 slots, also those
  // beyond npar.
  vs.code.fill(1);
  vs.npar = std::max(npar, 0);
  for (int32_t i = 0; i < vs.npar; ++i) {
    const std::size_t k = U(i);
    vs.code[k] = 1;
    vs.bcond[k] = bcond[k];
    vs.low_lim[k] = limits[k][0];
    vs.high_lim[k] = limits[k][1];
    vs.step[k] = limits[k][2];
    vs.value[k] = values[k];
    vs.best_conf[k] = values[k];
    vs.par_name[k] = Right_Adjusted(names[k]);
    if (codes) vs.code[k] = (*codes)[k];
  }
}

void Set_Annealing_MultiState(int32_t npar, int32_t nconf, std::span<const int32_t> bcond,
                              std::span<const std::array<float, 3>> limits,
                              std::span<const std::string> names, std::span<const float> values,
                              Annealing_MultiState& mvs, std::optional<std::span<const int32_t>> codes) {
  if (Too_Many(npar)) return;
  if (nconf < 1 || nconf > Max_Anneal_Configs) {
    Set_Err_Annealing(" => The number of configurations must be from 1 to " +
                      std::to_string(Max_Anneal_Configs));
    return;
  }
  mvs = Annealing_MultiState{};
  mvs.code.fill(1);
  mvs.npar = std::max(npar, 0);
  mvs.nconf = nconf;
  for (int32_t i = 0; i < mvs.npar; ++i) {
    const std::size_t k = U(i);
    mvs.bcond[k] = bcond[k];
    mvs.low_lim[k] = limits[k][0];
    mvs.high_lim[k] = limits[k][1];
    mvs.best_conf[k] = values[k];
    // Every configuration starts from the same values and steps; rows beyond nconf stay zero from
    // the reset.
    for (int32_t j = 0; j < nconf; ++j) {
      mvs.step[U(j)][k] = limits[k][2];
      mvs.value[U(j)][k] = values[k];
    }
    mvs.par_name[k] = Right_Adjusted(names[k]);
    if (codes) mvs.code[k] = (*codes)[k];
  }
}

void Apply_Boundary_Conditions(int32_t n, std::span<float> v, std::span<const float> low,
                               std::span<const float> high, std::span<const int32_t> bcond) {
  for (int32_t i = 0; i < n; ++i) {
    const std::size_t k = U(i);
    if (bcond[k] == 0) {
      // The upper limit is applied last, so it wins if the limits are reversed.
      v[k] = std::min(high[k], std::max(low[k], v[k]));
    } else {
      // One shift brings a value back only if it lies less than a range outside: with limits 0 and
      // 1, 1.25 becomes 0.25, but 2.5 becomes 1.5 and stays out. A value equal to a limit is not
      // moved.
      const float range = high[k] - low[k];
      if (v[k] < low[k]) v[k] += range;
      if (v[k] > high[k]) v[k] -= range;
    }
  }
}

void Init_Random_Seed(std::span<const int32_t> seeds) {
  // A first seed of 0 means the clock even if a second one is given. Without a replacement in
  // Clock_Seed the random module's own clock value is used.
  if (seeds.empty() || seeds[0] == 0) {
    const int64_t t = Clock_Seed ? Clock_Seed() : random::Clock_Seed_Value();
    const auto bits = static_cast<uint64_t>(t);
    // The low half of the reading is the first seed and the high half the second: 4294967301,
    // which is 2^32 + 5, gives 5 and 1. Going through unsigned types keeps the shift free of sign
    // bits.
    random::Set_Random_Seeds(static_cast<int32_t>(static_cast<uint32_t>(bits)),
                             static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
    return;
  }
  random::Set_Random_Seeds(seeds[0], seeds.size() > 1 ? seeds[1] : 0);
}

void Write_Annealing_Conditions(int32_t unit, const Annealing_Conditions& c) {
  const std::string eq = "     ====================================";
  Write_Lines(unit, "(/,a)", {eq});
  Write_Lines(unit, "(a)", {"     =  SIMULATED ANNEALING CONDITIONS  ="});
  Write_Lines(unit, "(a,/)", {eq});
  Write_Lines(unit, "(a)", {" =>               Cost Function name: " + Trimmed(c.cost_name, Trim::Trailing)});
  Write_Lines(unit, "(a,f8.3)", {" =>              Initial Temperature: ", c.T_ini});
  Write_Lines(unit, "(a,f8.3)", {" =>                 Annealing Factor: ", c.anneal});
  Write_Lines(unit, "(a,i4)", {" =>   Maximum number of Temperatures: ", c.num_temps});
  Write_Lines(unit, "(a)",
              {c.nalgor == 0 || c.nalgor == 1 ? " => Corana's variable step algorithm  "
                                              : " => Const. step conventional algorithm "});
  Write_Lines(unit, "(a,i4)", {" =>  Number of Montecarlo cycles/Temp: ", c.nm_cycl});
  Write_Lines(unit, "(a,i4)", {" =>   Number of thermalization cycles: ", c.num_therm});
  if (c.num_conf > 1)
    Write_Lines(unit, "(a,i8)", {" => Number of paralell configurations: ", c.num_conf});
  else
    Write_Lines(unit, "(a)", {" => Conventional SAnn single configuration "});
  Write_Lines(unit, "(a,f8.3)", {" =>   Cost threshold for good configs: ", c.threshold});
  if (c.seed == 0)
    Write_Lines(unit, "(a)", {" => Random Seed selected from system clock "});
  else
    Write_Lines(unit, "(a,i8)", {" =>     Initial Seed selected by user: ", c.seed});
  Write_Lines(unit, "(a)",
              {c.init_config == 0 ? " =>    Initial random configuration "
                                  : " =>    Initial configuration as given  "});
}

void Write_Annealing_State(int32_t unit, const Annealing_State& vs, std::string_view title) {
  const std::string eq = "     " + std::string(49, '=');
  Write_Lines(unit, "(/,a)", {eq});
  Write_Lines(unit, "(a)", {"     => SIMULATED ANNEALING STATE VECTOR: " + Trimmed(title, Trim::Trailing)});
  Write_Lines(unit, "(a,/)", {eq});
  Write_Lines(unit, "(a)",
              {"   Num    Name       Value     Low_lim    High_Lim    BCond      Step    Code   BestConf"});
  for (int32_t i = 0; i < std::min(vs.npar, Max_Anneal_Params); ++i) {
    const std::size_t k = U(i);
    // The group in the format runs twice, first for the boundary code and step, then for the code
    // and best value, so the items must keep this order. Leading blanks go first, or the narrow
    // name column would show the padding of a right-adjusted name.
    Write_Lines(unit, "(i6,3x,a8,3f12.5,2(i7,f12.5))",
                {i + 1, Padded(Trimmed(vs.par_name[k], Trim::Leading), Anneal_Name_Length), vs.value[k],
                 vs.low_lim[k], vs.high_lim[k], vs.bcond[k], vs.step[k], vs.code[k], vs.best_conf[k]});
  }
}

void Write_Annealing_MultiState(int32_t unit, const Annealing_MultiState& mvs, std::string_view title,
                                bool with_costs) {
  const std::string eq = "     " + std::string(57, '=');
  // The count is a plain field that a caller may set, so it is held to the rows the tables have
  // before it shapes header and formats.
  const int32_t nconf = std::clamp(mvs.nconf, 0, Max_Anneal_Configs);
  Write_Lines(unit, "(/,a)", {eq});
  Write_Lines(unit, "(a)",
              {"     => SIMULATED ANNEALING MULTI-STATE VECTOR: " + Trimmed(title, Trim::Trailing)});
  Write_Lines(unit, "(a,/)", {eq});
  std::string header = "   Num           Name     Low_lim    High_Lim  BCond Code    BestConf";
  // Each label is 24 characters with its two-digit number, as wide as the two f12.5 columns
  // beneath it.
  for (int32_t j = 1; j <= nconf; ++j)
    header += "      Value&Step Conf#" + records::Formatted_Text("(i2)", {j});
  records::Write_Record(unit, header);
  // The reals after the codes are the best value plus a value and a step per configuration: three
  // configurations give 7f12.5.
  const std::string row = "(i6,3x,a12,2f12.5,2i6," + std::to_string(2 * nconf + 1) + "f12.5)";
  for (int32_t i = 0; i < std::min(mvs.npar, Max_Anneal_Params); ++i) {
    const std::size_t k = U(i);
    std::vector<records::Item> items{
        i + 1,           Padded(Trimmed(mvs.par_name[k], Trim::Leading), Anneal_Name_Length),
        mvs.low_lim[k],  mvs.high_lim[k],
        mvs.bcond[k],    mvs.code[k],
        mvs.best_conf[k]};
    for (int32_t j = 0; j < nconf; ++j) {
      items.emplace_back(mvs.value[U(j)][k]);
      items.emplace_back(mvs.step[U(j)][k]);
    }
    records::Write_Formatted(unit, row, items);
  }
  // Zero configurations must stop here, since a repeat count of 0 is not valid in a format.
  if (!with_costs || nconf == 0) return;
  Write_Lines(unit, "(/,a,/)", {"  ==> Cost Function values of the different configurations"});
  std::vector<records::Item> items;
  for (int32_t j = 0; j < nconf; ++j) {
    items.emplace_back("      Cost#");
    items.emplace_back(j + 1);
    items.emplace_back(":");
    items.emplace_back(mvs.cost[U(j)]);
  }
  // Four items belong to each configuration, matching the repeated group; two configurations give
  // "(2(a,i2,a,f10.4))" and one line of output.
  records::Write_Formatted(unit, "(" + std::to_string(nconf) + "(a,i2,a,f10.4))", items);
}

}  // namespace vdl::annealing
