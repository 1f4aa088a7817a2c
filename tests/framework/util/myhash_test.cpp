/*
 * Checks a 32-bit running hash that multiplies its value by 137 and then adds the next byte. Wider
 * additions are compared with the same bytes added singly, which pins their byte order, and an
 * overriding class counts the calls they make.
 */
#include "framework/util/myhash.h"
#include "platform/wstring.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Qvpf::CMyHash;

TEST(MyHash, StartsAtZeroAndFollowsTheByteRule) {
  CMyHash h;
  EXPECT_EQ(h.GetValue(), 0u);
  EXPECT_EQ(h.AddByte(1), 1);
  EXPECT_EQ(h.AddByte(2), 2);
  // 1 * 137 + 2 = 139. AddByte gives back the byte it was handed, not the new value.
  EXPECT_EQ(h.GetValue(), 139u);
}

TEST(MyHash, WiderValuesAddTheirBytesLeastSignificantFirst) {
  struct Case {
    const char* what;
    void (*add)(CMyHash&);
    void (*bytes)(CMyHash&);
  };
  const Case cases[] = {
      {"word", [](CMyHash& h) { h.AddWord(0x0201); },
       [](CMyHash& h) { h.AddByte(1), h.AddByte(2); }},
      {"dword", [](CMyHash& h) { h.AddDword(0xF4030201u); },
       [](CMyHash& h) { h.AddByte(1), h.AddByte(2), h.AddByte(3), h.AddByte(0xF4); }},
      {"wide string", [](CMyHash& h) { h.AddWideString(WSTR("A\u20AC")); },
       [](CMyHash& h) { h.AddByte(0x41), h.AddByte(0), h.AddByte(0xAC), h.AddByte(0x20); }},
      {"wide string ends at NUL", [](CMyHash& h) { h.AddWideString(WSTR("A\0B")); },
       [](CMyHash& h) { h.AddByte(0x41), h.AddByte(0); }},
  };
  for (const auto& c : cases) {
    CMyHash a, b;
    // A non-zero start on both sides shows an addition that resets the hash instead of continuing
    // it.
    a.AddByte(7);
    b.AddByte(7);
    c.add(a);
    c.bytes(b);
    EXPECT_EQ(a.GetValue(), b.GetValue()) << c.what;
  }
}

TEST(MyHash, EmptyOrNullStringLeavesTheValue) {
  CMyHash h;
  h.AddByte(9);
  // If the terminator were hashed, its two zero bytes would multiply 9 by 137 twice.
  h.AddWideString(WSTR(""));
  h.AddWideString(nullptr);
  EXPECT_EQ(h.GetValue(), 9u);
}

TEST(MyHash, WrapsModulo2To32) {
  CMyHash h;
  std::uint64_t expected = 0;
  for (int i = 0; i < 64; ++i) {
    h.AddByte(0xFF);
    // Reducing at each step leaves the same remainder as reducing once at the end and keeps the
    // product within 64 bits.
    expected = (expected * 137 + 0xFF) & 0xFFFFFFFFu;
  }
  EXPECT_EQ(h.GetValue(), static_cast<DWORD>(expected));
  // A known value: "AB" as a wide string.
  CMyHash w;
  w.AddWideString(WSTR("AB"));
  EXPECT_EQ(w.GetValue(), ((0x41u * 137u) * 137u + 0x42u) * 137u);  // 41 00 42 00
}

// The wider additions go through the overridable AddByte.
TEST(MyHash, WiderAdditionsGoThroughAddByte) {
  struct Counting : CMyHash {
    int calls = 0;
    BYTE AddByte(BYTE b) override {
      ++calls;
      return CMyHash::AddByte(b);
    }
  };
  Counting h;
  h.AddWord(1);
  h.AddDword(2);
  h.AddWideString(WSTR("xyz"));
  EXPECT_EQ(h.calls, 2 + 4 + 6);
}

}  // namespace
