// Small services shared by the paper-size features: texts and attribute
// answers that stay valid while the feature lives, the reading of attribute
// answers as numbers, the custom-size limits of the description, and the
// evaluation of the description's paper macros.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class IDeviceModelMgr;

// Option names handed out by a paper feature. The option lists of these
// features are rebuilt on every question, so the names are kept here and
// a pointer once handed out stays valid while the pool lives.
class COptionNamePool {
 public:
  const char* Intern(const std::string& name);

 private:
  std::set<std::string> m_names;
};

// Attribute answers kept by a feature: each (option, attribute) question
// has one buffer, valid until the same question is asked again or the
// feature is destroyed.
class CAttributeAnswers {
 public:
  HRESULT Bytes(const std::string& option, const std::string& attribute, DWORD kind, const void* bytes, size_t count,
                DWORD* type, const BYTE** data, DWORD* size);
  // Wide text with its terminator; the size counts the terminator.
  HRESULT Wide(const std::string& option, const std::string& attribute, const WString& text, DWORD* type,
               const BYTE** data, DWORD* size);
  // Narrow text with its terminator; the size counts the terminator.
  HRESULT Narrow(const std::string& option, const std::string& attribute, const std::string& text, DWORD* type,
                 const BYTE** data, DWORD* size);
  // Two 32-bit values (kADT_SIZE) and four (kADT_RECT).
  HRESULT Size(const std::string& option, const std::string& attribute, int32_t cx, int32_t cy, DWORD* type,
               const BYTE** data, DWORD* size);
  HRESULT Rect(const std::string& option, const std::string& attribute, const int32_t (&values)[4], DWORD* type,
               const BYTE** data, DWORD* size);

 private:
  std::map<std::string, std::vector<BYTE>> m_answers;
};

// GetOptionArray flags of the paper lists that take every fixed form,
// whatever the filters of the description say.
inline constexpr DWORD kFixedUnfiltered = 33;

// An attribute answer as narrow text: a wide text converted to UTF-8,
// anything else its bytes up to the first zero byte. Never reads past
// `size` (a size of 0 with data counts as a terminated text).
std::string AttributeText(DWORD type, const BYTE* data, DWORD size);
// The same for wide text: a wide answer as it is, a narrow one from UTF-8.
WString AttributeWideText(DWORD type, const BYTE* data, DWORD size);

// The decimal numbers of an answer: a binary answer (kADT_SIZE, kADT_RECT
// and the like) as 32-bit values, a text answer as its numbers, each
// preceded by anything that is not a digit or a sign ("LIST(1,2,3,4)",
// "12 12 600 780"). False when fewer than `count` numbers are found or one
// does not fit in 32 bits.
bool AttributeNumbers(DWORD type, const BYTE* data, DWORD size, int32_t* values, size_t count);

// "PAIR(x, y)": x the decimal number between the first "(" and the next
// ",", y the one between that "," and the next ")". Blanks around the
// numbers are allowed. False when the text has not that form, a number is
// negative or does not fit in 32 bits.
bool ParsePair(const std::string& text, int32_t& x, int32_t& y);

// A 64-bit intermediate value as a 32-bit one; false when it does not fit.
bool FitsInt32(int64_t value, int32_t& out);

// "*MaxValue:" and "*MinValue:" of "CustomPageLength", then of
// "CustomPageWidth", through the manager (the first value of each list as
// a decimal number), in tenths of a millimetre, returned in thousandths.
// False when any of the four cannot be read or is not a number.
bool GetCustomSizeLimits(IDeviceModelMgr* manager, int32_t& maxWidth, int32_t& minWidth, int32_t& maxLength,
                         int32_t& minLength);

// GetCustomSizeLimits kept by a feature that lists papers within the limits
// at each question: the limits are the description's (or, for an older
// description, the core's as "CustomPageWidth" and "CustomPageLength" first
// read them, which those features keep for their life), so a read that
// succeeded holds while the manager's description stays the same. A failed
// read is tried again at the next question.
class CKeptCustomSizeLimits {
 public:
  bool Get(IDeviceModelMgr* manager, int32_t& maxWidth, int32_t& minWidth, int32_t& maxLength, int32_t& minLength);

 private:
  const void* m_description = nullptr;
  bool m_kept = false;
  int32_t m_limits[4] = {};  // max width, min width, max length, min length
};

// Evaluates the description macro `macro` for the feature `feature` (empty
// for none) over the manager's description. True when the macro evaluates;
// `values` then holds its result.
bool EvaluatePaperMacro(IDeviceModelMgr* manager, const std::string& macro, const std::string& feature,
                        std::vector<std::string>& values);

bool ContainsText(const std::vector<std::string>& values, const char* text);

// The 16-bit checksum of a wide text's characters (two bytes each, no
// terminator).
WORD WideTextChecksum(const WString& text);

}  // namespace Qvpf
