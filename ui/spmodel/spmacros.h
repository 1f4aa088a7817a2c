// The description's constraint macros that the special-page rules look
// into: 48 candidate lists, evaluated once per rule run, and the two
// custom-size macros, whose "*Return:" text the rules read themselves.
#pragma once

namespace Qvpf::spmacro {

// Gives compile-time names to the macro keys of the description, so that rules refer to a constant
// instead of repeating the text. There is no logic here: each constant is just the key, starting
// with "@CM_", and must match the description's spelling exactly, since a misspelt key still
// compiles. The key's own text, more than the constant's prefix, tells whether a list is about
// paper sizes or paper types.
inline constexpr char kTypePunch[] = "@CM_PaperType_CanSelectWhen_Punch";
// The kLef and kSef constants leave the subject out of their names; their keys are all PaperSize
// ones.
inline constexpr char kLefPunch2[] = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole2";
inline constexpr char kLefPunch3[] = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole3";
inline constexpr char kLefPunch4[] = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole4";
inline constexpr char kLefPunchCoil[] = "@CM_PaperSize_CanSelectWhen_LEF_PunchHole_Coil";
inline constexpr char kSefPunch2[] = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole2";
inline constexpr char kSefPunch3[] = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole3";
inline constexpr char kSefPunch4[] = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole4";
inline constexpr char kSefPunchCoil[] = "@CM_PaperSize_CanSelectWhen_SEF_PunchHole_Coil";
// The staple keys for one and two staples carry "Fixed", which the punch keys do not; custom sizes
// have kCustomStaple for stapling.
inline constexpr char kSefStaple2[] = "@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple2";
inline constexpr char kLefStaple2[] = "@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple2";
// Evaluated for "PaperSize" though its name and its rules speak of types.
inline constexpr char kTypeStaple[] = "@CM_PaperType_CanSelectWhen_Staple";
inline constexpr char kLefStaple1[] = "@CM_PaperSize_Fixed_CanSelectWhen_LEF_Staple1";
inline constexpr char kSefStaple1[] = "@CM_PaperSize_Fixed_CanSelectWhen_SEF_Staple1";
// Size and type have separate keys for each of these two folds, while fold-and-staple below has a
// type key only.
inline constexpr char kSizeCTriFold[] = "@CM_PaperSize_CanSelectWhen_FoldingType_CTriFold";
inline constexpr char kSizeBiFold[] = "@CM_PaperSize_CanSelectWhen_FoldingType_BiFold";
inline constexpr char kTypeCTriFold[] = "@CM_PaperType_CanSelectWhen_FoldingType_CTriFold";
inline constexpr char kTypeBiFold[] = "@CM_PaperType_CanSelectWhen_FoldingType_BiFold";
inline constexpr char kTypeFoldAndStaple[] = "@CM_PaperType_CanSelectWhen_FoldingType_FoldAndStaple";
// Six output methods have a size key here, and each has a type counterpart further down.
inline constexpr char kSizeOutTop[] = "@CM_PaperSize_CanOutput_OutputMethod_Top";
inline constexpr char kSizeOutLargeStack[] = "@CM_PaperSize_CanOutput_OutputMethod_LargeStack";
inline constexpr char kSizeOutHCStack[] = "@CM_PaperSize_CanOutput_OutputMethod_HCStack";
inline constexpr char kSizeOutFaceUp[] = "@CM_PaperSize_CanOutput_OutputMethod_FaceUp";
inline constexpr char kSizeOutFaceDown[] = "@CM_PaperSize_CanOutput_OutputMethod_FaceDown";
inline constexpr char kSizeOutMailBin[] = "@CM_PaperSize_CanOutput_OutputMethod_MailBin";
inline constexpr char kSizeSmall[] = "@CM_PaperSize_Small";
inline constexpr char kSizeBig[] = "@CM_PaperSize_Big";
inline constexpr char kTypeDuplex[] = "@CM_PaperType_CanSelectWhen_Duplex";
// The type keys follow another order than the size keys above, so the two groups must be paired by
// name and not by position.
inline constexpr char kTypeOutFaceUp[] = "@CM_PaperType_CanOutput_OutputMethod_FaceUp";
inline constexpr char kTypeOutTop[] = "@CM_PaperType_CanOutput_OutputMethod_Top";
inline constexpr char kTypeOutLargeStack[] = "@CM_PaperType_CanOutput_OutputMethod_LargeStack";
inline constexpr char kTypeOutHCStack[] = "@CM_PaperType_CanOutput_OutputMethod_HCStack";
inline constexpr char kTypeOutFaceDown[] = "@CM_PaperType_CanOutput_OutputMethod_FaceDown";
inline constexpr char kTypeOutMailBin[] = "@CM_PaperType_CanOutput_OutputMethod_MailBin";
inline constexpr char kSizeBooklet[] = "@CM_PaperSize_CanSelectWhen_BookletFinishing";
// Has no size counterpart, unlike the other output methods.
inline constexpr char kTypeOutNone[] = "@CM_PaperType_CanOutput_OutputMethod_None";
inline constexpr char kLefRearStaple[] = "@CM_PaperSize_Can_LEF_Rear_Staple";
inline constexpr char kSefRearStaple[] = "@CM_PaperSize_Can_SEF_Rear_Staple";
// Differs from kLefRearStaple only by the suffix "_And_Only_SEF"; the next key mirrors it with the
// two orientations exchanged.
inline constexpr char kLefRearStapleOnlySef[] = "@CM_PaperSize_Can_LEF_Rear_Staple_And_Only_SEF";
inline constexpr char kSefRearStapleOnlyLef[] = "@CM_PaperSize_Can_SEF_Rear_Staple_And_Only_LEF";
inline constexpr char kTypeZFoldHalfSheet[] = "@CM_PaperType_CanSelectWhen_ZFoldHalfSheet";
// Despite the kSPType prefix, the keys of this group name SPPaperSize as the thing selected and
// SPPaperType as what it is selected by.
inline constexpr char kSPTypeTab[] = "@CM_SPPaperSize_CanSelectBy_SPPaperType_Tab";
inline constexpr char kSPTypeOHP[] = "@CM_SPPaperSize_CanSelectBy_SPPaperType_OHP";
inline constexpr char kSPTypeExceptThick[] = "@CM_SPPaperSize_CanSelectBy_SPPaperType_ExceptThickType";
// Worded negatively, as is the type key below, whereas kCustomCanInvert is worded positively; a
// membership test cannot be carried over from one to the other unchanged.
inline constexpr char kSizeCannotInvert[] = "@CM_PaperSize_Cannot_Invert";
inline constexpr char kTypeCannotInvert[] = "@CM_PaperType_Cannot_Invert";
inline constexpr char kTypeTab[] = "@CM_PaperType_Tab";
inline constexpr char kTypePrePrinted[] = "@CM_PaperType_PrePrinted";

// Custom sizes: "name^RANGE(minW,minL,maxW,maxL)^>WIDTH(v)^<=LENGTH(v)-rest".
inline constexpr char kCustomStaple[] = "@CM_PaperSize_Custom_CanSelectWhen_Staple";
// Uses the range form described above, so it cannot be treated as a plain candidate list like
// kSizeCannotInvert.
inline constexpr char kCustomCanInvert[] = "@CM_PaperSize_Custom_CanInvert";

}  // namespace Qvpf::spmacro
