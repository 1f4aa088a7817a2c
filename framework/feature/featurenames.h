// Names of features and options that several parts of the framework compare
// against: one definition each.
#pragma once

namespace Qvpf {

inline constexpr char kPaperSize[] = "PaperSize";
inline constexpr char kSameAsPaperSize[] = "SameAsPaperSize";
inline constexpr char kSpecifySize[] = "SpecifySize";
inline constexpr char kDefaultOption[] = "DefaultOption";
inline constexpr char kPpdKeywordMap[] = "*PPDKeywordMap:";
inline constexpr char kGpdKeywordMap[] = "*GPDKeywordMap:";

}  // namespace Qvpf
