// Sequential unformatted records and stream access, byte for byte as
// gfortran lays them out (little-endian, 4-byte length markers).
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/records/file_outcomes.hpp"
#include "units_fixture.hpp"

using namespace records;
using S = Open_Status;
using A = Open_Action;
using P = Open_Position;

namespace {

Open_Options Binary(S s, A a, Open_Access acc = Open_Access::Sequential) {
  return Opts(s, a, P::As_Is, Open_Form::Unformatted, acc);
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

TEST_F(Units_Test, UnformattedRecordsCarryLengthMarkers) {
  ASSERT_EQ(Open(10, Path("u.bin"), Binary(S::New, A::Read_Write)), Ok);
  // write(10) 1, -2, 1.0, 2.0d0, .true., 'ab'  then an empty record
  Item items[] = {
      Item(std::int32_t{1}), Item(std::int32_t{-2}), Item(1.0f), Item(2.0), Item(true), Item("ab")};
  ASSERT_EQ(Write_Unformatted(10, items), Ok);
  ASSERT_EQ(Write_Unformatted(10, {}), Ok);
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Hex(Bytes("u.bin")),
            "1a 00 00 00 "
            "01 00 00 00 fe ff ff ff 00 00 80 3f 00 00 00 00 00 00 00 40 01 00 00 00 61 62 "
            "1a 00 00 00 "
            "00 00 00 00 00 00 00 00");

  ASSERT_EQ(Open(10, Path("u.bin"), Binary(S::Old, A::Read)), Ok);
  std::int32_t i = 0, j = 0;
  float f = 0;
  double d = 0;
  bool b = false;
  std::string s;
  Target all[] = {Target(i), Target(j), Target(f), Target(d), Target(b), Target(s, 2)};
  ASSERT_EQ(Read_Unformatted(10, all), Ok);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, -2);
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(d, 2.0);
  EXPECT_TRUE(b);
  EXPECT_EQ(s, "ab");
  ASSERT_EQ(Read_Unformatted(10, {}), Ok);  // the empty record
  EXPECT_EQ(Read_Unformatted(10, {}), End_Of_File);

  // Back over the end and over both records; a partial read skips the rest.
  ASSERT_EQ(Backspace(10), Ok);
  ASSERT_EQ(Backspace(10), Ok);
  ASSERT_EQ(Backspace(10), Ok);
  std::int32_t first = 0;
  Target one[] = {Target(first)};
  ASSERT_EQ(Read_Unformatted(10, one), Ok);
  EXPECT_EQ(first, 1);
  std::vector<std::byte> rec;
  ASSERT_EQ(Read_Bytes(10, rec), Ok);
  EXPECT_TRUE(rec.empty());

  // Asking for more than a record holds is an error.
  ASSERT_EQ(Rewind(10), Ok);
  std::string long_text;
  Target too_much[] = {Target(d), Target(d), Target(d), Target(long_text, 20)};
  EXPECT_EQ(Read_Unformatted(10, too_much), Err_Bad_Record);
}

TEST_F(Units_Test, DamagedMarkersAreReportedNotFollowed) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut inside the head marker", std::string("\x04\x00", 2)},
      {"payload shorter than its marker", std::string("\x08\x00\x00\x00"
                                                      "abcd",
                                                      8)},
      {"tail marker differs", std::string("\x02\x00\x00\x00"
                                          "ab"
                                          "\x03\x00\x00\x00",
                                          10)},
      {"tail marker missing", std::string("\x02\x00\x00\x00"
                                          "ab",
                                          6)},
      {"negative marker (continued record)", std::string("\xfe\xff\xff\xff"
                                                         "ab",
                                                         6)},
      {"marker far past the end of the file", std::string("\xff\xff\xff\x7f"
                                                          "ab",
                                                          6)},
  };
  for (const auto& c : cases) {
    Make("bad.bin", c.bytes);
    ASSERT_EQ(Open(10, Path("bad.bin"), Binary(S::Old, A::Read)), Ok);
    std::vector<std::byte> rec;
    EXPECT_EQ(Read_Bytes(10, rec), Err_Bad_Record) << c.what;
    ASSERT_EQ(Close(10), Ok);
  }
  // Backspace from the end over a marker that points before the start.
  Make("bad.bin", std::string("\x00\x00\x00\x00"
                              "\x09\x00\x00\x00",
                              8));
  ASSERT_EQ(Open(10, Path("bad.bin"), Opts(S::Old, A::Read_Write, P::Append, Open_Form::Unformatted)), Ok);
  EXPECT_EQ(Backspace(10), Err_Bad_Record);
}

TEST_F(Units_Test, StreamAccessHasNoMarkers) {
  ASSERT_EQ(Open(10, Path("s.bin"), Binary(S::New, A::Read_Write, Open_Access::Stream)), Ok);
  const std::byte raw[] = {std::byte{'Q'}, std::byte{'S'}};
  ASSERT_EQ(Write_Bytes(10, raw), Ok);
  ASSERT_EQ(Write_Unformatted(10, {Item(std::int32_t{258}), Item(false)}), Ok);
  EXPECT_EQ(Backspace(10), Err_Access);
  ASSERT_EQ(Rewind(10), Ok);
  std::vector<std::byte> head(2);
  ASSERT_EQ(Read_Bytes(10, head), Ok);
  EXPECT_EQ(head[1], std::byte{'S'});
  std::int32_t n = 0;
  bool flag = true;
  Target t[] = {Target(n), Target(flag)};
  ASSERT_EQ(Read_Unformatted(10, t), Ok);
  EXPECT_EQ(n, 258);
  EXPECT_FALSE(flag);
  std::vector<std::byte> more(4);
  EXPECT_EQ(Read_Bytes(10, more), End_Of_File);
  EXPECT_TRUE(more.empty());
  ASSERT_EQ(Rewind(10), Ok);
  std::string huge = "unchanged";
  Target past_end[] = {Target(huge, std::size_t{1} << 40)};
  EXPECT_EQ(Read_Unformatted(10, past_end), End_Of_File);
  EXPECT_EQ(huge, "unchanged");
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Hex(Bytes("s.bin")), "51 53 02 01 00 00 00 00 00 00");
}

// Bytes set in place go into the file as the same bytes written would: on a
// stream (through a mapping of the temporary, from an offset inside a
// page, over several pages) and in a sequential record; a file-size limit
// fails the write and the close and keeps the old file.
TEST_F(Units_Test, FilledBytesAreTheBytesWritten) {
  std::string payload(3 * 4096 + 123, '\0');
  for (std::size_t k = 0; k < payload.size(); ++k) payload[k] = static_cast<char>(k * 7 % 251);
  const auto as_bytes = [](const std::string& s) {
    return std::span<const std::byte>(reinterpret_cast<const std::byte*>(s.data()), s.size());
  };
  const auto fill = [&](std::span<std::byte> out) {
    ASSERT_EQ(out.size(), payload.size());
    std::memcpy(out.data(), payload.data(), out.size());
  };
  for (const Open_Access access : {Open_Access::Stream, Open_Access::Sequential}) {
    SCOPED_TRACE(access == Open_Access::Stream ? "stream" : "sequential");
    Make("filled.bin", "an old file");
    ASSERT_EQ(Open(10, Path("filled.bin"), Binary(S::Replace, A::Write, access)), Ok);
    ASSERT_EQ(Open(11, Path("written.bin"), Binary(S::Replace, A::Write, access)), Ok);
    for (const int unit : {10, 11}) ASSERT_EQ(Write_Bytes(unit, as_bytes("head")), Ok);
    ASSERT_EQ(Write_Bytes_Filled(10, payload.size(), fill), Ok);
    ASSERT_EQ(Write_Bytes(11, as_bytes(payload)), Ok);
    ASSERT_EQ(Write_Bytes_Filled(10, 0, [](std::span<std::byte>) {}), Ok);
    ASSERT_EQ(Write_Bytes(11, {}), Ok);
    for (const int unit : {10, 11}) ASSERT_EQ(Write_Bytes(unit, as_bytes("tail")), Ok);
    for (const int unit : {10, 11}) ASSERT_EQ(Close(unit), Ok);
    EXPECT_EQ(Bytes("filled.bin").size(), Bytes("written.bin").size());
    EXPECT_TRUE(Bytes("filled.bin") == Bytes("written.bin"));
  }

  Make("limited.bin", "old");
  const std::size_t before = Write_Failures().size();
  ASSERT_EQ(Open(10, Path("limited.bin"), Binary(S::Replace, A::Write, Open_Access::Stream)), Ok);
  int filled = Ok, closed = Ok;
  Under_Size_Limit([&] {
    filled = Write_Bytes_Filled(10, payload.size(), fill);
    closed = Close(10);
  });
  EXPECT_NE(filled, Ok);
  EXPECT_NE(closed, Ok);
  EXPECT_EQ(Bytes("limited.bin"), "old");
  const std::vector<std::string> failed = Write_Failures();
  ASSERT_EQ(failed.size(), before + 1);
  EXPECT_EQ(failed.back(), Path("limited.bin") + ": file too large");
}

// The room taken first for bytes written in pieces on a stream: they are
// the bytes given, after what came before, and a file-size limit fails the
// taking before any of them is written, the old file kept.
TEST_F(Units_Test, RoomTakenFirstHoldsTheBytesWrittenInPieces) {
  std::string payload((std::size_t{2} << 20) + 3, '\0');
  for (std::size_t k = 0; k < payload.size(); ++k) payload[k] = static_cast<char>(k * 13 % 251);
  const auto as_bytes = [](std::string_view t) {
    return std::span<const std::byte>(reinterpret_cast<const std::byte*>(t.data()), t.size());
  };
  ASSERT_EQ(Open(10, Path("large.bin"), Binary(S::Replace, A::Write, Open_Access::Stream)), Ok);
  ASSERT_EQ(Write_Bytes(10, as_bytes("head")), Ok);
  ASSERT_EQ(Take_Room(10, payload.size()), Ok);
  for (std::size_t at = 0; at < payload.size(); at += 100000)
    ASSERT_EQ(Write_Bytes(10, as_bytes(std::string_view(payload).substr(at, 100000))), Ok);
  ASSERT_EQ(Write_Bytes(10, as_bytes("tail")), Ok);
  ASSERT_EQ(Close(10), Ok);
  EXPECT_TRUE(Bytes("large.bin") == "head" + payload + "tail");

  Make("limited.bin", "old");
  int taken = Ok, closed = Ok;
  ASSERT_EQ(Open(10, Path("limited.bin"), Binary(S::Replace, A::Write, Open_Access::Stream)), Ok);
  Under_Size_Limit([&] {
    taken = Take_Room(10, payload.size());
    closed = Close(10);
  });
  EXPECT_NE(taken, Ok);
  EXPECT_NE(closed, Ok);
  EXPECT_EQ(Bytes("limited.bin"), "old");
}

// A write at a position of a stream overwrites the bytes there and the next
// transfer goes on after it, as POS= does; INQUIRE's POS= counts from 1.
// Only a stream on a file takes a position.
TEST_F(Units_Test, StreamWritesAtAPosition) {
  const auto as_bytes = [](const char* s) {
    return std::span<const std::byte>(reinterpret_cast<const std::byte*>(s), std::strlen(s));
  };
  ASSERT_EQ(Open(10, Path("pos.bin"), Binary(S::Replace, A::Write, Open_Access::Stream)), Ok);
  EXPECT_EQ(Stream_Position(10), 1);
  ASSERT_EQ(Write_Bytes(10, as_bytes("head:")), Ok);
  const std::int64_t at = Stream_Position(10);
  EXPECT_EQ(at, 6);
  ASSERT_EQ(Write_Bytes(10, as_bytes("????|body")), Ok);
  ASSERT_EQ(Write_Bytes_At(10, at, as_bytes("0042")), Ok);
  EXPECT_EQ(Stream_Position(10), 10);
  ASSERT_EQ(Write_Bytes_At(10, 15, as_bytes("|tail")), Ok);
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Bytes("pos.bin"), "head:0042|body|tail");

  ASSERT_EQ(Open(11, Path("seq.bin"), Binary(S::Replace, A::Write)), Ok);
  EXPECT_EQ(Stream_Position(11), 0);
  EXPECT_EQ(Write_Bytes_At(11, 1, as_bytes("x")), Err_Access);
  ASSERT_EQ(Close(11), Ok);
  EXPECT_EQ(Write_Bytes_At(12, 1, as_bytes("x")), Err_No_Unit);
}

// Held replacements wait beside their old files, their bytes put on the
// disk on a thread of their own once started, until they are finished:
// then they go in place, each in the folder it was written in; nothing is held
// afterwards.
TEST_F(Units_Test, HeldReplacementsWaitUntilTheyAreFinished) {
  const std::size_t before = Write_Failures().size();
  std::filesystem::create_directory(dir / "sub");
  for (const char* name : {"a.map", "sub/b.map", "c.map"}) {
    Make(name, "old");
    Hold_Replacement(Path(name));
    ASSERT_EQ(Open(10, Path(name), Opts(S::Replace, A::Write)), Ok);
    ASSERT_EQ(Write_Record(10, std::string("new ") + name), Ok);
    ASSERT_EQ(Close(10), Ok);
    EXPECT_EQ(Bytes(name), "old");
    // The folder of the second one is renamed before it is put in place.
    if (std::string(name) == "sub/b.map") {
      std::filesystem::rename(dir / "sub", dir / "gone");
      Start_Held_Replacements();
    }
  }
  Start_Held_Replacements();
  EXPECT_EQ(Bytes("a.map"), "old");
  const std::vector<std::string> kept = Finish_Replacements();
  EXPECT_EQ(Bytes("a.map"), "new a.map\n");
  EXPECT_EQ(Bytes("c.map"), "new c.map\n");
  // It goes in place in the folder it was written in, whatever that
  // folder's name is now.
  EXPECT_EQ(Bytes("gone/b.map"), "new sub/b.map\n");
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(Write_Failures().size(), before);
  ASSERT_EQ(Open(10, Path("a.map"), Opts(S::Replace, A::Write)), Ok);
  ASSERT_EQ(Write_Record(10, "again"), Ok);
  ASSERT_EQ(Close(10), Ok);
  EXPECT_EQ(Bytes("a.map"), "again\n");
}
