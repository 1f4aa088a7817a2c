// The private escapes between the user-interface plug-in's document events
// and the rendering plug-in of the same device context, and the layout of
// the render-data blob that travels with them.
#pragma once

#include <cstdint>

namespace Qvpf {

// Escape codes (the four characters read as a big-endian value).
inline constexpr uint32_t kQueryEscSupportEscape = 8;
inline constexpr uint32_t kRenderDataEscape = 0x4B5A526A;          // 'KZRj'
inline constexpr uint32_t kStartDocNoticeEscape = 0x4B5A526C;      // 'KZRl'
inline constexpr uint32_t kQueryEscape = 0x4B5A526D;               // 'KZRm'
inline constexpr uint32_t kJobInfoFileNameEscape = 0x4B5A526E;     // 'KZRn'
inline constexpr uint32_t kWatermarkPostScriptEscape = 0x4B5A526F; // 'KZRo'
inline constexpr uint32_t kSettingsBlockEscape = 0x51565056;       // 'QVPV'

// An escape's failure.
inline constexpr uint32_t kEscapeFailed = 0xFFFFFFFF;

// Query selectors.
inline constexpr uint32_t kQueryNoticePending = 2;
inline constexpr uint32_t kQueryDevmodeUnidrv = 3;
inline constexpr uint32_t kQueryDevmodePostScript = 4;
inline constexpr uint32_t kQueryFeatureRecord = 5;
inline constexpr uint32_t kQueryDocumentStarted = 6;
inline constexpr uint32_t kQueryPayloadSize = 8;

// The settings block's tag ('QVPS') and its smallest payload: the tag and
// the job-information block's 16-byte header.
inline constexpr uint32_t kSettingsBlockTag = 0x51565053;
inline constexpr uint32_t kSettingsBlockMinimum = 4 + 16;

// One watermark chunk: continuation, 0x10000, injection point, page index,
// then a text area of 65,536 bytes with the text's terminator in it.
inline constexpr uint32_t kWatermarkChunkSize = 65548;
inline constexpr uint32_t kWatermarkTextOffset = 12;
inline constexpr uint32_t kWatermarkTextArea = 65536;

// The render-data blob: {start marker, header size, version, record count,
// record bytes}, the records {type, size, data padded to 4}, then the end
// record {-1, 0}.
inline constexpr uint32_t kRenderDataStart = 0xFFFFFFFE;
inline constexpr uint32_t kRenderDataEnd = 0xFFFFFFFF;
inline constexpr uint32_t kRenderDataHeaderSize = 12;
inline constexpr uint32_t kRenderDataVersion = 0x10000;
inline constexpr uint32_t kRenderDataOverhead = 28;
inline constexpr uint32_t kRenderDataSmallest = 16;

// Record types.
inline constexpr uint32_t kRecordJobSettings = 0x1001;
inline constexpr uint32_t kRecordJobInfo = 0x1002;
inline constexpr uint32_t kRecordDevmodeFeatures = 0x2001;
inline constexpr uint32_t kRecordFaxCoverSheet = 0x2003;
inline constexpr uint32_t kRecordHeaderFooter = 0x2004;
inline constexpr uint32_t kRecordBuffer3 = 0x2005;
inline constexpr uint32_t kRecordBuffer4 = 0x2006;
inline constexpr uint32_t kRecordPair = 0x2007;
inline constexpr uint32_t kRecordBytes = 0x2008;

}  // namespace Qvpf
