// Job named properties, declared here for both platforms: the toolchain's
// headers of the host platform do not have them. There the plug-ins reach
// SetJobNamedProperty through platform/win/qvplat.cpp, which finds it in
// winspool.drv when first called (ERROR_NOT_SUPPORTED where the spooler
// lacks it), so that the DLLs load on spoolers without it.
#pragma once

#ifdef _WIN32
#include "platform/win/sdk.h"
#else
#include "platform/wintypes.h"
#include "platform/winerror.h"
#endif

// Job named properties: values a component attaches to a job by name, kept
// with the job's record as long as the job. String, 32- and 64-bit
// integer, byte and buffer values (others: ERROR_NOT_SUPPORTED); a name of
// 1 to 255 characters, a value of at most 65,536 bytes (else
// ERROR_INVALID_PARAMETER). The job's owner or a handle with the right to
// administer may set them. GetJobNamedPropertyValue answers
// ERROR_NOT_FOUND for a name the job does not have; its string or buffer is
// the caller's until FreePrintPropertyValue.
enum EPrintPropertyType {
  kPropertyTypeString = 1,
  kPropertyTypeInt32,
  kPropertyTypeInt64,
  kPropertyTypeByte,
  kPropertyTypeTime,
  kPropertyTypeDevMode,
  kPropertyTypeSD,
  kPropertyTypeNotificationReply,
  kPropertyTypeNotificationOptions,
  kPropertyTypeBuffer
};
struct PrintPropertyValue {
  EPrintPropertyType ePropertyType;
  union {
    BYTE propertyByte;
    PWSTR propertyString;
    LONG propertyInt32;
    LONGLONG propertyInt64;
    struct {
      DWORD cbBuf;
      LPVOID pBuf;
    } propertyBlob;
  } value;
};
struct PrintNamedProperty {
  WCHAR* propertyName;
  PrintPropertyValue propertyValue;
};
DWORD WINAPI SetJobNamedProperty(HANDLE hPrinter, DWORD JobId, const PrintNamedProperty* pProperty);
DWORD WINAPI GetJobNamedPropertyValue(HANDLE hPrinter, DWORD JobId, PCWSTR pszName, PrintPropertyValue* pValue);
void WINAPI FreePrintPropertyValue(PrintPropertyValue* pValue);
