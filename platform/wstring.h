// Wide strings of the platform's API: UTF-16 code units. There WCHAR is the
// platform's wchar_t (16 bits); on Linux, where wchar_t is 32 bits, it is
// char16_t. Plug-in code names wide strings through these forms alone, so that
// one text builds on both:
//   WString / WStringView    the string and its view of WCHARs
//   WSTR("text"), WCH('c')   a wide string or character literal
#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
typedef wchar_t WCHAR;
using WString = std::wstring;
using WStringView = std::wstring_view;
#define WSTR(s) L##s
#define WCH(c) L##c
#else
using WCHAR = char16_t;
using WString = std::u16string;
using WStringView = std::u16string_view;
#define WSTR(s) u##s
#define WCH(c) u##c
#endif
