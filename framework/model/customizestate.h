// The customization state of one feature on a customized driver: a 16-bit
// flag set filled from the feature's "*CustomizeFlag:" words, and the record
// a feature object keeps of it.
#pragma once

#include <cstdint>
#include <string>

namespace Qvpf {

class CCustomizeState {
 public:
  // Flag bits.
  static constexpr uint16_t kFlagNone = 0x1;     // "None": no customization declared
  static constexpr uint16_t kFlagDefault = 0x2;  // the feature has a customized default
  static constexpr uint16_t kFlagLocked = 0x4;   // locked to it (always with kFlagDefault)

  CCustomizeState() = default;
  virtual ~CCustomizeState() = default;

  // Applies one "*CustomizeFlag:" word, compared whole and case-sensitively:
  // "DefaultOption" adds 2, "NotChange" adds 2 and 4, "None" sets exactly 1;
  // any other word changes nothing.
  void ParseCustomizeFlag(const std::string& word);

  uint16_t Flags() const { return m_flags; }
  void SetFlags(uint16_t flags) { m_flags = flags; }
  bool IsLocked() const { return (m_flags & kFlagLocked) != 0; }
  bool HasCustomizedDefault() const { return (m_flags & kFlagDefault) != 0; }

 private:
  uint16_t m_flags = 0;
};

// The same as state.ParseCustomizeFlag(word).
void ParseCustomizeFlag(CCustomizeState& state, const std::string& word);

// What a feature object keeps of its customization: the parsed state, the
// text of its "*CustomizeFlag:" answer and the option that customization
// imposes (empty when none).
class CFeatureCustomizeInfo {
 public:
  CFeatureCustomizeInfo() = default;
  virtual ~CFeatureCustomizeInfo() = default;

  CCustomizeState state;
  std::string flagText;
  std::string customizedDefault;
};

}  // namespace Qvpf
