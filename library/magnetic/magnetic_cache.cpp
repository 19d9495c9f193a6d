/*
 * Saves the in-memory Magnetic_Database as one binary image and loads it back. The writer builds
 * the whole image in a Byte_Buffer and then writes it out in one call; the reader pulls the items
 * back through a Cache_Reader, whose bool methods are chained with && so that a short or
 * out-of-range item ends the read. The image carries no tags, so the Put_ and Read_ functions must
 * name the same items in the same order and widths, and a change to one side needs its twin on the
 * other. Mag_DB_Filled is cleared before the first item is read and set only after the last.
 */
#include "vdl/magnetic/magnetic_cache.hpp"

#include <string>

#include "platform/records/binary_items.hpp"
#include "platform/records/records.hpp"
#include "vdl/magnetic/magnetic_database.hpp"
#include "vdl/strings/files.hpp"

namespace vdl::magnetic {

namespace {

using records::Byte_Buffer;

void Put_Mat_Rows(Byte_Buffer& out, const Int_Mat3& m) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) records::Put_I32(out, m[i][j]);
}

// The column index runs in the outer loop: rows (1 2 3), (4 5 6), (7 8 9) go out as 1 4 7 2 5 8 3
// 6 9. Mat_Columns undoes exactly this order.
void Put_Mat_Columns(Byte_Buffer& out, const Int_Mat3& m) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) records::Put_I32(out, m[i][j]);
}

void Put_Vec(Byte_Buffer& out, const Int_Vec3& v) {
  for (int32_t x : v) records::Put_I32(out, x);
}

// The operators, lattice vectors and sites of one description.
struct Description {
  // All members but latt_count are references into a Magnetic_Group_Entry, so a Description is a
  // cheap view that must not outlive its entry.
  const std::vector<int32_t>& rot;
  const std::vector<Int_Vec3>& trans_num;
  const std::vector<int32_t>& trans_den;
  const std::vector<int32_t>& time_inv;
  int32_t latt_count;
  const std::vector<Int_Vec3>& latt_num;
  const std::vector<int32_t>& latt_den;
  const std::vector<std::vector<Int_Vec3>>& wyck_num;
  const std::vector<std::vector<int32_t>>& wyck_den;
  const std::vector<std::vector<Int_Mat3>>& xyz;
  const std::vector<std::vector<Int_Mat3>>& mom;
};

// The operator, site and position counts and the site letters come from e itself; d supplies only
// what differs between the BNS and OG members.
void Put_Description(Byte_Buffer& out, const Magnetic_Group_Entry& e, const Description& d) {
  records::Put_I32(out, e.Op_Count);
  // Each operator takes six integers: its point-operator number, three numerators, their
  // denominator and the time-inversion value.
  for (int32_t o = 0; o < e.Op_Count; ++o) {
    records::Put_I32(out, d.rot[o]);
    Put_Vec(out, d.trans_num[o]);
    records::Put_I32(out, d.trans_den[o]);
    records::Put_I32(out, d.time_inv[o]);
  }
  records::Put_I32(out, d.latt_count);
  for (int32_t v = 0; v < d.latt_count; ++v) {
    Put_Vec(out, d.latt_num[v]);
    records::Put_I32(out, d.latt_den[v]);
  }
  records::Put_I32(out, e.Wyck_Count);
  for (int32_t s = 0; s < e.Wyck_Count; ++s) {
    // The position count precedes the positions because the reader sizes its vectors from it. The
    // one-character letter means that later integers need not start at a multiple of four bytes.
    records::Put_I32(out, e.Wyck_Pos_Count[s]);
    records::Put_I32(out, e.Wyck_Mult[s]);
    records::Put_Text(out, e.Wyck_Letter[s], 1);
    for (int32_t p = 0; p < e.Wyck_Pos_Count[s]; ++p) {
      // A position takes 22 integers: 3 numerators, 1 denominator and two matrices of 9.
      Put_Vec(out, d.wyck_num[s][p]);
      records::Put_I32(out, d.wyck_den[s][p]);
      Put_Mat_Columns(out, d.xyz[s][p]);
      Put_Mat_Columns(out, d.mom[s][p]);
    }
  }
}

// The initializers are matched to the fields of Description by position. Several neighbours share
// a type, so two swapped entries would still compile and write the wrong data.
Description BNS_Of(const Magnetic_Group_Entry& e) {
  return {e.BNS_Op_Rot,         e.BNS_Op_Trans_Num, e.BNS_Op_Trans_Den, e.BNS_Op_Time_Inv,
          e.BNS_Latt_Count,     e.BNS_Latt_Num,     e.BNS_Latt_Den,     e.BNS_Wyck_Trans_Num,
          e.BNS_Wyck_Trans_Den, e.BNS_Wyck_XYZ_Mat, e.BNS_Wyck_Mom_Mat};
}

Description OG_Of(const Magnetic_Group_Entry& e) {
  return {e.OG_Op_Rot,         e.OG_Op_Trans_Num, e.OG_Op_Trans_Den, e.OG_Op_Time_Inv,
          e.OG_Latt_Count,     e.OG_Latt_Num,     e.OG_Latt_Den,     e.OG_Wyck_Trans_Num,
          e.OG_Wyck_Trans_Den, e.OG_Wyck_XYZ_Mat, e.OG_Wyck_Mom_Mat};
}

// The reader of the image; the first failure sticks with its message.
struct Cache_Reader {
  records::Bin_Reader in;
  std::string file;
  std::string error;
  int32_t group = 0;

  // Returns false so that a caller can fail and leave in one expression. With group at 12, a group
  // type of 5 gives "group 12: group type 5 outside 1..4" after the file name; while group is 0
  // the group part is left out.
  bool Fail(const std::string& what) {
    if (error.empty()) {
      error = " => Error reading the cache " + file + (group > 0 ? ", group " + std::to_string(group) : "") +
              ": " + what;
    }
    in.ok = false;
    return false;
  }
  bool I32(int32_t& v) { return in.I32(v) || Fail("the file ends early"); }
  // Both bounds are inclusive. Sizes are checked here before they are cast to std::size_t, where a
  // negative value would turn into an enormous allocation.
  bool Count(int32_t& v, int32_t low, int32_t high, const char* name) {
    if (!I32(v)) return false;
    if (v < low || v > high)
      return Fail(std::string(name) + " " + std::to_string(v) + " outside " + std::to_string(low) + ".." +
                  std::to_string(high));
    return true;
  }
  bool Text(std::string& s, std::size_t n) { return in.Text(s, n) || Fail("the file ends early"); }
  bool Vec(Int_Vec3& v) { return I32(v[0]) && I32(v[1]) && I32(v[2]); }
  bool Mat_Rows(Int_Mat3& m) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (!I32(m[i][j])) return false;
    return true;
  }
  bool Mat_Columns(Int_Mat3& m) {
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (!I32(m[i][j])) return false;
    return true;
  }
};

// The && chain is the byte order of the entry: number, name, Jones text, then the matrix by rows.
// Reordering the operands would shift everything read after them.
bool Read_Point_Operator(Cache_Reader& r, Point_Operator_Entry& p) {
  int32_t number = 0;  // written as the entry's place; not compared
  return r.I32(number) && r.Text(p.Name, Point_Op_Name_Length) && r.Text(p.Jones, Point_Op_Jones_Length) &&
         r.Mat_Rows(p.Mat);
}

// One description of a group: the counts in e, the items in the vectors.
bool Read_Description(Cache_Reader& r, Magnetic_Group_Entry& e, bool og) {
  if (!r.Count(e.Op_Count, 0, Max_DB_Operators, "operator count")) return false;
  // The og flag picks the OG_ or BNS_ member once, as a reference, so that the loops below serve
  // both descriptions.
  auto& rot = og ? e.OG_Op_Rot : e.BNS_Op_Rot;
  auto& tn = og ? e.OG_Op_Trans_Num : e.BNS_Op_Trans_Num;
  auto& td = og ? e.OG_Op_Trans_Den : e.BNS_Op_Trans_Den;
  auto& ti = og ? e.OG_Op_Time_Inv : e.BNS_Op_Time_Inv;
  const auto n_ops = static_cast<std::size_t>(e.Op_Count);
  // assign sets the size and also clears old contents, so reading into a store that was filled
  // before leaves no stale items behind.
  rot.assign(n_ops, 0), tn.assign(n_ops, {}), td.assign(n_ops, 0), ti.assign(n_ops, 0);
  for (std::size_t o = 0; o < n_ops; ++o)
    if (!(r.Count(rot[o], 1, Num_NonHex_Point_Ops, "point operator") && r.Vec(tn[o]) && r.I32(td[o]) &&
          r.I32(ti[o])))
      return false;
  int32_t& lc = og ? e.OG_Latt_Count : e.BNS_Latt_Count;
  if (!r.Count(lc, 0, Max_DB_Lattice_Vectors, "lattice-vector count")) return false;
  auto& ln = og ? e.OG_Latt_Num : e.BNS_Latt_Num;
  auto& ld = og ? e.OG_Latt_Den : e.BNS_Latt_Den;
  ln.assign(static_cast<std::size_t>(lc), {});
  ld.assign(static_cast<std::size_t>(lc), 0);
  for (std::size_t v = 0; v < ln.size(); ++v)
    if (!(r.Vec(ln[v]) && r.I32(ld[v]))) return false;
  if (!r.Count(e.Wyck_Count, 0, Max_DB_Wyckoff_Sites, "site count")) return false;
  const auto n_sites = static_cast<std::size_t>(e.Wyck_Count);
  // The per-site vectors are sized together from the site count; the inner per-position vectors
  // have to wait until each site's own count is known.
  e.Wyck_Pos_Count.assign(n_sites, 0);
  e.Wyck_Mult.assign(n_sites, 0);
  e.Wyck_Letter.assign(n_sites, std::string());
  auto& wn = og ? e.OG_Wyck_Trans_Num : e.BNS_Wyck_Trans_Num;
  auto& wd = og ? e.OG_Wyck_Trans_Den : e.BNS_Wyck_Trans_Den;
  auto& xyz = og ? e.OG_Wyck_XYZ_Mat : e.BNS_Wyck_XYZ_Mat;
  auto& mom = og ? e.OG_Wyck_Mom_Mat : e.BNS_Wyck_Mom_Mat;
  wn.assign(n_sites, {}), wd.assign(n_sites, {}), xyz.assign(n_sites, {}), mom.assign(n_sites, {});
  for (std::size_t s = 0; s < n_sites; ++s) {
    if (!(r.Count(e.Wyck_Pos_Count[s], 0, Max_DB_Site_Positions, "position count") && r.I32(e.Wyck_Mult[s]) &&
          r.Text(e.Wyck_Letter[s], 1)))
      return false;
    const auto n_pos = static_cast<std::size_t>(e.Wyck_Pos_Count[s]);
    wn[s].assign(n_pos, {}), wd[s].assign(n_pos, 0), xyz[s].assign(n_pos, {}), mom[s].assign(n_pos, {});
    for (std::size_t p = 0; p < n_pos; ++p)
      if (!(r.Vec(wn[s][p]) && r.I32(wd[s][p]) && r.Mat_Columns(xyz[s][p]) && r.Mat_Columns(mom[s][p])))
        return false;
  }
  return true;
}

// The group type is the last item of the first chain, so it is known to be 1 to 4 before it
// decides which blocks follow.
bool Read_Group(Cache_Reader& r, Magnetic_Group_Entry& e) {
  if (!(r.I32(e.BNS_Num_Parts[0]) && r.I32(e.BNS_Num_Parts[1]) &&
        r.Text(e.BNS_Num_Text, DB_Number_Text_Length) && r.Text(e.BNS_Symbol_Text, DB_Symbol_Text_Length) &&
        r.I32(e.OG_Num_Parts[0]) && r.I32(e.OG_Num_Parts[1]) && r.I32(e.OG_Num_Parts[2]) &&
        r.Text(e.OG_Num_Text, DB_Number_Text_Length) && r.Text(e.OG_Symbol_Text, DB_Symbol_Text_Length) &&
        r.Count(e.Mag_Group_Type, 1, 4, "group type")))
    return false;
  // Types 1 to 3 store neither this transformation nor an OG description. Reading either for them
  // would consume bytes of the next group.
  if (e.Mag_Group_Type == 4 &&
      !(r.Mat_Columns(e.OG_BNS_Mat) && r.Vec(e.OG_BNS_Orig_Num) && r.I32(e.OG_BNS_Orig_Den)))
    return false;
  if (!Read_Description(r, e, false)) return false;
  return e.Mag_Group_Type != 4 || Read_Description(r, e, true);
}

}  // namespace

void Write_Magnetic_Database_Cache(std::string_view file) {
  const auto& db = Magnetic_Database;
  Byte_Buffer out;
  // The non-hexagonal table comes first, and the stored number restarts at 1 in the hexagonal one.
  for (const auto* table : {&db.NonHex_Rot, &db.Hex_Rot})
    for (std::size_t n = 0; n < table->size(); ++n) {
      const Point_Operator_Entry& p = (*table)[n];
      records::Put_I32(out, static_cast<int32_t>(n + 1));
      records::Put_Text(out, p.Name, Point_Op_Name_Length);
      records::Put_Text(out, p.Jones, Point_Op_Jones_Length);
      Put_Mat_Rows(out, p.Mat);
    }
  for (const Magnetic_Group_Entry& e : db.Groups) {
    records::Put_I32(out, e.BNS_Num_Parts[0]);
    records::Put_I32(out, e.BNS_Num_Parts[1]);
    records::Put_Text(out, e.BNS_Num_Text, DB_Number_Text_Length);
    records::Put_Text(out, e.BNS_Symbol_Text, DB_Symbol_Text_Length);
    for (int32_t x : e.OG_Num_Parts) records::Put_I32(out, x);
    records::Put_Text(out, e.OG_Num_Text, DB_Number_Text_Length);
    records::Put_Text(out, e.OG_Symbol_Text, DB_Symbol_Text_Length);
    records::Put_I32(out, e.Mag_Group_Type);
    // The condition must stay the same as in Read_Group, since nothing in the image marks whether
    // the optional block is present.
    if (e.Mag_Group_Type == 4) {
      Put_Mat_Columns(out, e.OG_BNS_Mat);
      Put_Vec(out, e.OG_BNS_Orig_Num);
      records::Put_I32(out, e.OG_BNS_Orig_Den);
    }
    Put_Description(out, e, BNS_Of(e));
    if (e.Mag_Group_Type == 4) Put_Description(out, e, OG_Of(e));
  }
  // The file is opened only now, after the image is complete, so an existing cache is not replaced
  // while the store is still being encoded.
  const int32_t unit = strings::Get_Free_Unit();
  const records::Open_Options options{records::Open_Status::Replace, records::Open_Action::Write,
                                      records::Open_Access::Stream, records::Open_Form::Unformatted};
  if (unit <= 0 || records::Open(unit, file, options) != records::Ok) {
    Set_Err_Magnetic_Database(" => The cache " + std::string(file) + " cannot be written");
    return;
  }
  // The status is kept until after Close, so the unit is released whether or not the write
  // succeeded.
  const int status = records::Write_Bytes(unit, out);
  records::Close(unit);
  if (status != records::Ok)
    Set_Err_Magnetic_Database(" => The cache " + std::string(file) + " cannot be written");
}

void Read_Magnetic_Database_Cache(std::string_view file) {
  const int32_t unit = strings::Get_Free_Unit();
  const records::Open_Options options{records::Open_Status::Old, records::Open_Action::Read,
                                      records::Open_Access::Stream, records::Open_Form::Unformatted};
  // Leaving here happens before the store or Mag_DB_Filled is touched, so data loaded earlier
  // survives a cache that cannot be opened.
  if (unit <= 0 || records::Open(unit, file, options) != records::Ok) {
    Set_Err_Magnetic_Database(" => The cache " + std::string(file) + " cannot be opened");
    return;
  }
  // Allocation returns at once when the tables already exist and then leaves Mag_DB_Filled alone,
  // which is why the flag is cleared separately.
  Allocate_Magnetic_Database();
  Mag_DB_Filled = false;
  Cache_Reader r{{unit}, std::string(file), {}, 0};
  auto& db = Magnetic_Database;
  bool ok = true;
  // The number of entries comes from the allocated tables, not from the file. After a failure ok
  // stays false and the remaining passes read nothing.
  for (auto* table : {&db.NonHex_Rot, &db.Hex_Rot})
    for (Point_Operator_Entry& p : *table) ok = ok && Read_Point_Operator(r, p);
  for (std::size_t g = 0; ok && g < db.Groups.size(); ++g) {
    // Set before the block is read, so that a failure message names this group, counted from 1.
    r.group = static_cast<int32_t>(g + 1);
    ok = Read_Group(r, db.Groups[g]);
  }
  records::Close(unit);
  // Groups read before the failure stay in the store, but Mag_DB_Filled remains false.
  if (!ok) {
    Set_Err_Magnetic_Database(r.error);
    return;
  }
  Mag_DB_Filled = true;
}

}  // namespace vdl::magnetic
