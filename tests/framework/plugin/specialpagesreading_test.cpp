// The one reading of a stored special-pages value that both plug-ins use:
// the value taken whole in the size the store holds (never a zero-filled
// buffer), every record kept past the limits of adding, and a value whose
// records its written size could not hold again refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/plugin/specialpagerecords.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Qvpf::SpecialPagesReading;

Bytes Cover(uint8_t kind) { return Bytes{kind, 14, 0, 9, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}; }
Bytes Insert(uint16_t page) {
  return Bytes{3, 17, 1, 9, 0, 1, 1, 0, 0, 1, 0, static_cast<uint8_t>(page), static_cast<uint8_t>(page >> 8),
               0, 0, 0, 0};
}
Bytes Exception(uint16_t page) {
  return Bytes{4, 16, 9, 0, 1, 1, 0, 0, static_cast<uint8_t>(page), static_cast<uint8_t>(page >> 8),
               static_cast<uint8_t>(page), static_cast<uint8_t>(page >> 8), 0, 0, 0, 0};
}
Bytes Value(size_t fronts, size_t backs, size_t inserts, size_t exceptions) {
  Bytes v = {0, 0, 0, 0};
  auto add = [&](const Bytes& r) { v.insert(v.end(), r.begin(), r.end()); };
  for (size_t i = 0; i < fronts; ++i) add(Cover(1));
  for (size_t i = 0; i < inserts; ++i) add(Insert(static_cast<uint16_t>(i + 1)));
  for (size_t i = 0; i < exceptions; ++i) add(Exception(static_cast<uint16_t>(i + 1)));
  for (size_t i = 0; i < backs; ++i) add(Cover(2));
  v.push_back(0);
  return v;
}

TEST(SpecialPagesReading, EveryRecordIsKeptUnlessTheWrittenSizeCannotHoldThem) {
  const struct {
    const char* name;
    Bytes value;
    SpecialPagesReading reading;
    size_t records;
  } cases[] = {
      {"both covers, 250 inserts and 250 exceptions", Value(1, 1, 250, 250), SpecialPagesReading::kRead, 502},
      {"251 inserts", Value(0, 0, 251, 0), SpecialPagesReading::kRead, 251},
      {"480 inserts", Value(0, 0, 480, 0), SpecialPagesReading::kRead, 480},
      {"251 exceptions", Value(0, 0, 0, 251), SpecialPagesReading::kRead, 251},
      {"two front covers", Value(2, 0, 0, 0), SpecialPagesReading::kRead, 2},
      {"two back covers", Value(0, 2, 1, 0), SpecialPagesReading::kRead, 3},
      {"one exception past the written size", Value(1, 1, 250, 251), SpecialPagesReading::kTooLong, 0},
      {"487 inserts (8,284 bytes)", Value(0, 0, 487, 0), SpecialPagesReading::kTooLong, 0},
      {"no records", Value(0, 0, 0, 0), SpecialPagesReading::kNone, 0},
      {"four bytes", Bytes{0, 0, 0, 0}, SpecialPagesReading::kNone, 0},
      {"an unknown kind", Bytes{0, 0, 0, 0, 9, 0}, SpecialPagesReading::kMalformed, 0},
  };
  for (const auto& c : cases) {
    Qvpf::SpecialPageRecordList list;
    EXPECT_EQ(Qvpf::ParseSpecialPages(list, c.value.data(), c.value.size()), c.reading) << c.name;
    EXPECT_EQ(list.records, c.records) << c.name;
    if (c.reading != SpecialPagesReading::kRead) {
      EXPECT_TRUE(list.entries.empty()) << c.name;
      EXPECT_EQ(Qvpf::SpecialPagesRefusal(c.reading).empty(), c.reading == SpecialPagesReading::kNone) << c.name;
    }
  }
  EXPECT_EQ(Value(1, 1, 250, 250).size(), Qvpf::kSpecialPagesWrittenSize);
}

// A store that keeps the value in its own size and, as the settings store
// does, copies it into a larger buffer without saying how much it copied.
struct QuietStore {
  Bytes held;
  HRESULT operator()(BYTE* buffer, DWORD* size) const {
    if (held.size() > *size) {
      *size = static_cast<DWORD>(held.size());
      return E_OUTOFMEMORY;
    }
    std::copy(held.begin(), held.end(), buffer);
    return S_OK;
  }
};

TEST(SpecialPagesReading, AValueIsReadInTheSizeTheStoreHolds) {
  // Cut inside its sixth insert: the zero bytes of a larger buffer after
  // it would read as the rest of the insert and the end byte.
  Bytes cut = Value(0, 0, 10, 0);
  cut.resize(4 + 5 * 17 + 8);
  // Larger than the written size, padded with zeros: read whole.
  Bytes large = Value(0, 0, 10, 0);
  large.resize(20000, 0);
  const struct {
    const char* name;
    Bytes held;
    SpecialPagesReading parsed;
    size_t records;
  } cases[] = {
      {"cut inside a record", cut, SpecialPagesReading::kMalformed, 0},
      {"larger than the written size", large, SpecialPagesReading::kRead, 10},
      {"the written size", Value(1, 0, 3, 0), SpecialPagesReading::kRead, 4},
  };
  for (const auto& c : cases) {
    Bytes value;
    ASSERT_EQ(Qvpf::ReadSpecialPagesValue(QuietStore{c.held}, value), SpecialPagesReading::kRead) << c.name;
    EXPECT_EQ(value, c.held) << c.name;
    Qvpf::SpecialPageRecordList list;
    EXPECT_EQ(Qvpf::ParseSpecialPages(list, value.data(), value.size()), c.parsed) << c.name;
    EXPECT_EQ(list.records, c.records) << c.name;
  }
  // The buffer of an earlier reading, of another value, longer, shorter or
  // of the same size, holds the new value alone.
  const Bytes full = Value(1, 1, 250, 250);
  Bytes other = full;
  other[4] = 2;
  other.back() = 7;
  for (const Bytes& earlier : {full, Bytes(9000, 0xEE), Bytes(3, 0xEE), Bytes{}}) {
    Bytes value = earlier;
    ASSERT_EQ(Qvpf::ReadSpecialPagesValue(QuietStore{other}, value), SpecialPagesReading::kRead);
    EXPECT_EQ(value, other) << earlier.size();
  }
  Bytes value = {1};
  EXPECT_EQ(Qvpf::ReadSpecialPagesValue(QuietStore{}, value), SpecialPagesReading::kNone);
  EXPECT_TRUE(value.empty());
  EXPECT_EQ(Qvpf::ReadSpecialPagesValue([](BYTE*, DWORD*) { return E_FAIL; }, value),
            SpecialPagesReading::kUnreadable);
  EXPECT_EQ(Qvpf::ReadSpecialPagesValue(QuietStore{Bytes(Qvpf::kMaxSpecialPagesValueSize + 1, 0)}, value),
            SpecialPagesReading::kUnreadable);
}

}  // namespace
