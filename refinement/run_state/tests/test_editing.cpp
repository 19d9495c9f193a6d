// Pattern growth, copy and removal and phase copy: every column and record
// that moves, the round trip of a copy and the removal of the copy, the
// refusals, and allocation failures injected at every array leaving the
// state as it was.
#include "qd/run_state/editing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "qd/run_state/arrays.hpp"
#include "qd/run_state/arrays_internal.hpp"
#include "qd/run_state/pattern_set.hpp"
#include "qd/run_state/run_messages.hpp"
#include "qd/run_state/run_state.hpp"

namespace {

using namespace qd;

std::vector<std::string> Messages;
void Capture(std::string_view text) { Messages.emplace_back(text); }

template <typename A>
int32_t Columns(const A& a) {
  return a.Allocated() ? a.Extent[static_cast<std::size_t>(a.Rank - 1)] : 0;
}

// Each per-pattern array as its columns, every element written out.
using Array_Columns = std::vector<std::string>;
std::vector<Array_Columns> Snapshot() {
  std::vector<Array_Columns> all;
  Refinement_Arrays none;
  detail::For_Each_Pattern_Array(Arr, none, [&](auto& a, auto&, int64_t, int64_t, int32_t, bool) {
    Array_Columns cols;
    const int32_t n = Columns(a);
    const std::size_t per = n > 0 ? a.Size / static_cast<std::size_t>(n) : 0;
    for (int32_t c = 0; c < n; ++c) {
      std::string s;
      for (std::size_t i = 0; i < per; ++i) {
        const auto& v = a.Data[static_cast<std::size_t>(c) * per + i];
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
          s += v;
        else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Short_Text>)
          s += v.View();
        else
          s += std::to_string(v);
        s += ',';
      }
      cols.push_back(s);
    }
    all.push_back(cols);
  });
  return all;
}

// Distinct contents in every element of the 30 arrays.
void Fill() {
  Refinement_Arrays none;
  int32_t array = 0;
  detail::For_Each_Pattern_Array(Arr, none, [&](auto& a, auto&, int64_t, int64_t, int32_t, bool) {
    ++array;
    for (std::size_t i = 0; i < a.Size; ++i) {
      using T = std::decay_t<decltype(a.Data[i])>;
      const int32_t v = array * 1000 + static_cast<int32_t>(i);
      if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Short_Text>)
        a.Data[i] = "t" + std::to_string(v);
      else if constexpr (std::is_same_v<T, bool>)
        a.Data[i] = (v % 3) == 0;
      else
        a.Data[i] = static_cast<T>(v);
    }
  });
}

// Fixed data of pattern p, marked with p.
void Mark_Pattern(int32_t p) {
  Pcr.File_Names[static_cast<std::size_t>(p)] = "data" + std::to_string(p);
  Dim.NPTS[static_cast<std::size_t>(p - 1)] = 100 + p;
  Pcr_Pat(p).JOBTYP = p;
  Pcr_Pat(p).Irf_File_Names = "res" + std::to_string(p);
  Pcr_Pat(p).Spr_File_Names = "spr" + std::to_string(p);
  Pcr_Pat(p).Anm = p;
  Pcr_Pat(p).Int_Flag = p % 2 == 1;
  Pattern_Value(7, p) = 7.0f * static_cast<float>(p);
  Pattern(p).Excl_High[29] = static_cast<float>(p);
  Pattern(p).N_Sets = p;
  Pattern(p).Lambda_min = static_cast<float>(p);
  Pattern(p).Bck_Prof_Files[0] = "bck" + std::to_string(p);
  Phase_Pat(3, p).Irf = p;
  Phase_Value(16, 1800, p) = static_cast<float>(p);
  Phase_Code(2, 5, p) = static_cast<float>(-p);
  Scatt(p, 16).Scat_Symbol = "S" + std::to_string(p);
  Atom_Species(830, 2, p) = p;
  Stats[static_cast<std::size_t>(p - 1)].Rwp = static_cast<float>(p);
  Irf(p).Zero_i = static_cast<float>(p);
}

class Pattern_Editing : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Print_Message;
    Print_Message = Capture;
    Messages.clear();
    detail::Allocations_Before_Failure = -1;
  }
  void TearDown() override {
    Print_Message = saved_;
    detail::Allocations_Before_Failure = -1;
    Deallocate_Refinement_Arrays();
    Dim = Run_Dimensions{};
  }
  // A job of npatt patterns with small dimensions and marked contents.
  void Job(int32_t npatt) {
    Deallocate_Refinement_Arrays();
    Dim.MaxPOINT = 7;
    Dim.MaxREFLX = 5;
    Dim.MaxPARAM = 3;
    Dim.MaxOVERL = 2;
    Dim.NPATT = npatt;
    Allocate_Refinement_Arrays();
    Fill();
    for (int32_t p = 1; p <= Max_Patterns; ++p) Mark_Pattern(p);
  }
  Message_Routine saved_ = nullptr;
};

TEST_F(Pattern_Editing, CopyThenRemovalOfTheCopyRestoresTheState) {
  for (const int32_t npatt : {1, 2, 3}) {
    for (int32_t n = 1; n <= npatt; ++n) {
      Job(npatt);
      const auto before = Snapshot();
      const int64_t bytes = Arr.Allocated_Bytes;
      ASSERT_TRUE(Copy_Pattern(n));
      const int32_t t = npatt + 1;
      const auto grown = Snapshot();
      for (std::size_t a = 0; a < grown.size(); ++a) {
        ASSERT_GE(grown[a].size(), static_cast<std::size_t>(t)) << a;
        for (int32_t c = 1; c <= npatt; ++c) EXPECT_EQ(grown[a][c - 1], before[a][c - 1]) << a << " " << c;
        EXPECT_EQ(grown[a][t - 1], before[a][n - 1]) << a;
      }
      // The record of pattern n in slot t, except what stays behind.
      EXPECT_EQ(Pcr.File_Names[t], "data" + std::to_string(n));
      EXPECT_EQ(Dim.NPTS[t - 1], 100 + n);
      EXPECT_EQ(Pcr_Pat(t).JOBTYP, n);
      EXPECT_EQ(Pcr_Pat(t).Irf_File_Names, "res" + std::to_string(n));
      EXPECT_EQ(Pattern_Value(7, t), 7.0f * static_cast<float>(n));
      EXPECT_EQ(Pattern(t).Excl_High[29], static_cast<float>(n));
      EXPECT_EQ(Phase_Pat(3, t).Irf, n);
      EXPECT_EQ(Phase_Value(16, 1800, t), static_cast<float>(n));
      EXPECT_EQ(Phase_Code(2, 5, t), static_cast<float>(-n));
      EXPECT_EQ(Scatt(t, 16).Scat_Symbol, "S" + std::to_string(n));
      EXPECT_EQ(Atom_Species(830, 2, t), n);
      EXPECT_EQ(Stats[static_cast<std::size_t>(t - 1)].Rwp, static_cast<float>(n));
      EXPECT_EQ(Pcr_Pat(t).Spr_File_Names, "spr" + std::to_string(t));
      EXPECT_EQ(Pcr_Pat(t).Anm, t);
      EXPECT_EQ(Pcr_Pat(t).Int_Flag, t % 2 == 1);
      EXPECT_EQ(Pattern(t).N_Sets, t);
      EXPECT_EQ(Pattern(t).Lambda_min, static_cast<float>(t));
      EXPECT_EQ(Pattern(t).Bck_Prof_Files[0], "bck" + std::to_string(t));
      EXPECT_EQ(Irf(t).Zero_i, static_cast<float>(t));
      EXPECT_EQ(Arr.WGHT.Extent[0], Max_Patterns);
      // Pattern n itself is untouched.
      EXPECT_EQ(Pcr.File_Names[n], "data" + std::to_string(n));

      Dim.NPATT = t;
      ASSERT_TRUE(Decrease_Patterns(t));
      Dim.NPATT = npatt;
      const auto after = Snapshot();
      if (npatt == 1) {
        // Y keeps its second column from the growth (the old first one).
        EXPECT_EQ(Columns(Arr.Y), 2);
        EXPECT_EQ(Columns(Arr.VAR), 2);
        for (std::size_t a = 0; a < after.size(); ++a) EXPECT_EQ(after[a][0], before[a][0]) << a;
      } else {
        EXPECT_EQ(after, before);
        EXPECT_EQ(Arr.Allocated_Bytes, bytes);
      }
    }
  }
}

TEST_F(Pattern_Editing, RemovalMovesLaterColumnsDown) {
  struct Case {
    int32_t npatt, k;
    std::vector<int32_t> kept;  // old columns of a plain array afterwards
    std::vector<int32_t> y;     // old columns of Y and VAR
    int64_t point_bytes;        // per MaxPOINT
  };
  const std::vector<Case> cases = {
      {3, 2, {1, 3}, {1, 3}, 28}, {4, 1, {2, 3, 4}, {2, 3, 4}, 28}, {3, 3, {1, 2}, {1, 2}, 28},
      {2, 2, {1}, {1, 2}, 20},    {2, 1, {2}, {2, 2}, 20},
  };
  for (const Case& c : cases) {
    Job(c.npatt);
    const auto before = Snapshot();
    const int64_t bytes = Arr.Allocated_Bytes;
    ASSERT_TRUE(Decrease_Patterns(c.k));
    const auto after = Snapshot();
    for (std::size_t a = 0; a < after.size(); ++a) {
      const bool y_or_var = a == 24 || a == 25;
      const std::vector<int32_t>& want = y_or_var ? c.y : c.kept;
      ASSERT_EQ(after[a].size(), want.size()) << c.npatt << " " << c.k << " " << a;
      for (std::size_t j = 0; j < want.size(); ++j)
        EXPECT_EQ(after[a][j], before[a][static_cast<std::size_t>(want[j] - 1)]) << c.npatt << c.k << a << j;
    }
    EXPECT_EQ(bytes - Arr.Allocated_Bytes, 121 * 5 + c.point_bytes * 7) << c.npatt << " " << c.k;
    EXPECT_EQ(Columns(Arr.REFS), c.npatt - 1);
    EXPECT_EQ(Arr.REFS.Extent[1], 6);
  }
}

TEST_F(Pattern_Editing, GrowthKeepsColumnsAndCountsThem) {
  struct Case {
    int32_t npatt;
    int32_t y_columns, var_columns, columns;
    int64_t point_bytes;
  };
  for (const Case& c : std::vector<Case>{{0, 2, 2, 1, 4 * 2 + 4 * 5}, {1, 2, 2, 2, 24}, {2, 3, 3, 3, 28}}) {
    Job(c.npatt);
    const auto before = Snapshot();
    const int64_t bytes = Arr.Allocated_Bytes;
    ASSERT_TRUE(Increase_Patterns());
    const auto after = Snapshot();
    EXPECT_EQ(Columns(Arr.Y), c.y_columns);
    EXPECT_EQ(Columns(Arr.VAR), c.var_columns);
    EXPECT_EQ(Columns(Arr.IWW), c.columns);
    for (std::size_t a = 0; a < after.size(); ++a)
      for (std::size_t j = 0; j < before[a].size() && j < after[a].size(); ++j)
        EXPECT_EQ(after[a][j], before[a][j]) << c.npatt << " " << a;
    EXPECT_EQ(Arr.Allocated_Bytes - bytes, 121 * 5 + c.point_bytes * 7) << c.npatt;
    EXPECT_EQ(Pcr.File_Names[static_cast<std::size_t>(c.npatt + 1)], "data" + std::to_string(c.npatt + 1));
  }
}

TEST_F(Pattern_Editing, RefusalsAndFailuresChangeNothing) {
  const auto unchanged = [&](int32_t npatt, const std::vector<Array_Columns>& before, int64_t bytes,
                             const std::string& what) {
    EXPECT_EQ(Snapshot(), before) << what;
    EXPECT_EQ(Arr.Allocated_Bytes, bytes) << what;
    EXPECT_EQ(Pcr.File_Names[static_cast<std::size_t>(std::min(npatt + 1, 80))],
              "data" + std::to_string(std::min(npatt + 1, 80)))
        << what;
    EXPECT_EQ(Dim.NPATT, npatt) << what;
  };
  struct Refusal {
    int32_t npatt;
    std::function<bool()> call;
    const char* message;
  };
  const std::vector<Refusal> refusals = {
      {80, [] { return Increase_Patterns(); },
       " => Error increasing the number of Patterns. You have the maximum possible!"},
      {80, [] { return Copy_Pattern(1); },
       " => Error copying the Pattern. You already have the maximum number of patterns allowed!"},
      {3, [] { return Copy_Pattern(0); }, " => Error copying the Pattern. There is no Pattern#0"},
      {3, [] { return Copy_Pattern(4); }, " => Error copying the Pattern. There is no Pattern#4"},
      {1, [] { return Decrease_Patterns(1); },
       " => Error decreasing the number of Patterns. You have 0 Patterns to delete!"},
      {3, [] { return Decrease_Patterns(4); },
       " => Error decreasing the number of Patterns. There is no Pattern#4"},
  };
  for (const Refusal& r : refusals) {
    Job(r.npatt);
    const auto before = Snapshot();
    const int64_t bytes = Arr.Allocated_Bytes;
    Messages.clear();
    EXPECT_FALSE(r.call()) << r.message;
    EXPECT_EQ(Messages, std::vector<std::string>{r.message});
    unchanged(r.npatt, before, bytes, r.message);
  }
  // 79 patterns still take a copy.
  Job(79);
  EXPECT_TRUE(Copy_Pattern(79));
  EXPECT_EQ(Columns(Arr.FF), 80);

  // An allocation failing at any of the 30 arrays.
  for (int32_t fail = 0; fail < 30; ++fail) {
    for (int32_t op = 0; op < 3; ++op) {
      Job(3);
      const auto before = Snapshot();
      const int64_t bytes = Arr.Allocated_Bytes;
      Messages.clear();
      detail::Allocations_Before_Failure = fail;
      const bool ok = op == 0 ? Copy_Pattern(2) : op == 1 ? Increase_Patterns() : Decrease_Patterns(1);
      detail::Allocations_Before_Failure = -1;
      EXPECT_FALSE(ok) << op << " " << fail;
      EXPECT_EQ(Messages, std::vector<std::string>{" => Error Allocating the incremented Pattern Arrays"});
      unchanged(3, before, bytes, "operation " + std::to_string(op) + " failing at " + std::to_string(fail));
    }
  }
}

// --------------------------------------------------------------- phases

class Phase_Copy : public Pattern_Editing {
 protected:
  // Phases with the given atom counts; atom a is labelled "A<a>", phase j
  // named "P<j>".
  void Phases_With(const std::vector<int32_t>& nat) {
    Pcr.NPHASE = static_cast<int32_t>(nat.size());
    for (int32_t j = 1; j <= Max_Phases; ++j) {
      Phase(j) = Phase_Control{};
      Phase(j).Nat = j <= Pcr.NPHASE ? nat[static_cast<std::size_t>(j - 1)] : 0;
      Phase(j).Phase_Name = "P" + std::to_string(j);
      Phase(j).Command_Lines[3] = "command of " + std::to_string(j);
      Phase(j).N_vector_modes = 100 + j;
      Phase(j).Spg_Symbol = "G" + std::to_string(j);
      for (int32_t p = 1; p <= Max_Patterns; ++p) {
        Phase_Pat(j, p).R_Bragg = static_cast<float>(j * 100 + p);
        Phase_Value(j, 1800, p) = static_cast<float>(j * 1000 + p);
      }
    }
    for (int32_t a = 1; a <= Max_Atoms; ++a) {
      Atom(a) = Atom_Params{};
      Atom(a).Atom_Label = "A" + std::to_string(a);
      Atom_Value(a, 64) = static_cast<float>(a);
      Site_Mult[static_cast<std::size_t>(a - 1)] = a;
      Atom_Species(a, 2, 80) = -a;
    }
  }
  // The label of every atom slot, the phase names and a phase slot: what a
  // failed copy must leave alone.
  std::vector<std::string> State() {
    std::vector<std::string> s;
    for (int32_t a = 1; a <= Max_Atoms; ++a)
      s.push_back(Atom(a).Atom_Label + std::to_string(Site_Mult[static_cast<std::size_t>(a - 1)]));
    for (int32_t j = 1; j <= Max_Phases; ++j)
      s.push_back(Phase(j).Phase_Name + std::to_string(Phase_Value(j, 1800, 80)));
    return s;
  }
};

TEST_F(Phase_Copy, CopiedPhaseReadsBackAsPhaseN) {
  struct Case {
    std::vector<int32_t> nat;
    int32_t n;
  };
  for (const Case& c : std::vector<Case>{{{3}, 1}, {{300, 200, 100}, 2}, {{4, 2, 5}, 3}, {{2, 0, 3}, 2}}) {
    Phases_With(c.nat);
    int32_t T = 0, S = 0;
    for (int32_t j = 1; j <= Pcr.NPHASE; ++j) {
      if (j < c.n) S += c.nat[static_cast<std::size_t>(j - 1)];
      T += c.nat[static_cast<std::size_t>(j - 1)];
    }
    ASSERT_TRUE(Copy_Phase(c.n));
    Pcr.NPHASE += 1;
    const int32_t t = Pcr.NPHASE;
    EXPECT_EQ(Phase(t).Phase_Name, "P" + std::to_string(c.n));
    EXPECT_EQ(Phase(t).Command_Lines[3], "command of " + std::to_string(c.n));
    EXPECT_EQ(Phase(t).Spg_Symbol, "G" + std::to_string(c.n));
    EXPECT_EQ(Phase(t).Nat, Phase(c.n).Nat);
    EXPECT_EQ(Phase(t).N_vector_modes, 100 + t);  // mode settings stay
    for (int32_t p : {1, 80}) {
      EXPECT_EQ(Phase_Pat(t, p).R_Bragg, static_cast<float>(c.n * 100 + p));
      EXPECT_EQ(Phase_Value(t, 1800, p), static_cast<float>(c.n * 1000 + p));
    }
    // The new phase's atoms are phase n's; the slots after them take the
    // atoms that followed phase n's.
    EXPECT_EQ(First_Atom(t), T + 1);
    for (int32_t i = 1; T + i <= Max_Atoms; ++i) {
      const int32_t from = S + i;
      EXPECT_EQ(Atom(T + i).Atom_Label, "A" + std::to_string(from)) << i;
      EXPECT_EQ(Atom_Value(T + i, 64), static_cast<float>(from));
      EXPECT_EQ(Site_Mult[static_cast<std::size_t>(T + i - 1)], from);
      EXPECT_EQ(Atom_Species(T + i, 2, 80), -from);
    }
    for (int32_t a = 1; a <= T; ++a) EXPECT_EQ(Atom(a).Atom_Label, "A" + std::to_string(a));
  }
}

TEST_F(Phase_Copy, RefusalsChangeNothing) {
  struct Case {
    std::vector<int32_t> nat;
    int32_t n;
    int32_t jbt;
    const char* message;
  };
  const std::vector<Case> cases = {
      {std::vector<int32_t>(16, 1), 1, 0,
       " => Error copying the Phase. You already have the maximum number of phases allowed!"},
      {{300, 200, 300},
       2,
       0,
       " => Error copying the Phase. The maximum number of atoms allowed was superada!"},
      {{3, 3}, 0, 0, " => Error copying the Phase. There is no Phase#0"},
      {{3, 3}, 3, 0, " => Error copying the Phase. There is no Phase#3"},
      {{3, 3}, 2, -6, " => Error copying the Phase. A phase described by symmetry modes cannot be copied"},
  };
  for (const Case& c : cases) {
    Phases_With(c.nat);
    if (c.n >= 1 && c.n <= Pcr.NPHASE) Phase(c.n).Jbt = c.jbt;
    const auto before = State();
    Messages.clear();
    EXPECT_FALSE(Copy_Phase(c.n)) << c.message;
    EXPECT_EQ(Messages, std::vector<std::string>{c.message});
    EXPECT_EQ(State(), before) << c.message;
  }
  Phases_With(std::vector<int32_t>(15, 2));
  EXPECT_TRUE(Copy_Phase(15));
  EXPECT_EQ(Phase(16).Phase_Name, "P15");
}

}  // namespace
