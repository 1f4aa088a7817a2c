// Where a property sheet was opened from: the classification of the caller
// into its settings occasion, with the printing-defaults dialog recognised
// by the title of the window that holds the sheet.
#pragma once

#include <string>

#include "framework/storage/storagetypes.h"
#include "platform/win32.h"

namespace Qvpf {

// The occasion for an input kind (0 device sheet, 1 document sheet with
// DM_USER_DEFAULT, 2 document sheet, 3 print time): 0 -> 0; 1 -> 1 when the
// window lies in the printing-defaults dialog, else 2; 2 -> 3; 3 -> 4;
// 4 -> 5; anything else 7. Before Windows 5.1 a sheet whose top-level
// window does not belong to "SHELL32" counts as an application's.
SettingsOccasion ClassifyCaller(HWND window, const WString& driverName, int32_t inputKind,
                                int32_t& titleMatch);

// Reads the text of the window just below the top-level ancestor of
// `window` and looks for the system's printing-defaults title (title match
// 3), then the built-in titles (2); 1 when none is found.
bool MatchPrintingDefaultsTitle(HWND window, const WString& driverName, int32_t& titleMatch);

// Whether `title`, found in `text` at `firstPosition`, counts: when the
// driver name itself contains the title, it must occur once more after
// that first occurrence.
bool IsTitleMatch(const WString& text, const WString& title, const WString& driverName,
                  size_t firstPosition);

// The title of the system's printing-defaults dialog from the print user
// interface's resources (at most 259 characters). False when no resource
// file or string can be had, or when the user's language texts are not
// plain ("MultiUILanguageID" 1 to 4 hexadecimal digits, a language name of
// letters, digits and '-').
bool GetPrintingDefaultsTitle(WString& title);

// Forgets the once-computed version answer of ClassifyCaller. For tests.
void ForgetCallerClassVersion();

}  // namespace Qvpf
