/*
 * Private escapes arrive here as raw bytes: Dispatch finds the plug-in PDEV behind the surface and
 * passes it to one virtual handler, so CEscapePS can take over a single code without touching the
 * routing. The handlers work together through state kept in the PDEV. A start-of-document notice
 * is what the notice queries report later, and an accepted file name leaves a writer that the next
 * render data fills instead of the document.
 */
#include "ps/main/escape.h"

#include <cstring>
#include <string>

#include "framework/plugin/jobinfofilename.h"
#include "framework/plugin/privateescapes.h"
#include "ps/main/handoverwriter.h"
#include "ps/main/oempdev.h"
#include "framework/rules/settingsqueries.h"

namespace Qvpf {

namespace {

// Copied rather than cast, because an escape's bytes carry no promise of alignment. The caller
// must already have checked that four bytes are there at the offset.
DWORD EscapeWord(const BYTE* bytes, size_t offset) {
  DWORD value = 0;
  std::memcpy(&value, bytes + offset, sizeof(value));
  return value;
}

WORD EscapeShort(const BYTE* bytes, size_t offset) {
  WORD value = 0;
  std::memcpy(&value, bytes + offset, sizeof(value));
  return value;
}

// Points a watermark chunk can name in its word at byte 8; CEscapePS maps each to one snippet of
// the PDEV.
constexpr WORD kEscapeInjectEndPageSetup = 102;
constexpr WORD kEscapeInjectEndSetup = 17;
constexpr WORD kEscapeInjectShowPage = 105;
// Where in the devmode's driver extra OnQuery reads the 16-bit size of the core's part; each
// devmode selector has its own place.
constexpr ULONG kEscapeCoreOffsetPS = 114;
constexpr ULONG kEscapeCoreOffsetUni = 8;

}  // namespace

ULONG CEscapeBase::Dispatch(SURFOBJ* surface, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
  if (surface == nullptr) return 0;
  auto devobj = static_cast<PDEVOBJ>(surface->dhpdev);
  Qvps::COemPDEVPS* pdev = Qvps::PluginPdevOf(devobj);
  if (pdev == nullptr) return 0;
  const auto* input = static_cast<const BYTE*>(in);
  switch (code) {
    case kQueryEscSupportEscape:
      // A virtual call, so the answer for the watermark code depends on the class: the list here
      // leaves it out and CEscapePS adds it.
      return QuerySupport(inSize, in);
    case kRenderDataEscape:
      return OnRenderData(*pdev, inSize, input);
    case kStartDocNoticeEscape:
      return OnStartDocNotice(*pdev, inSize, input);
    case kQueryEscape:
      return OnQuery(*pdev, devobj, inSize, input, outSize, static_cast<BYTE*>(out));
    case kJobInfoFileNameEscape:
      return OnJobInfoFileName(*pdev, inSize, input);
    case kWatermarkPostScriptEscape:
      return OnWatermarkPostScript(*pdev, inSize, input);
    case kSettingsBlockEscape:
      return OnSettingsBlock(*pdev, inSize, input);
    default:
      return 0;
  }
}

// A null list counts as empty, and code 0 is never found because 0 ends the list.
bool CEscapeBase::IsCodeInList(ULONG code, const ULONG* list) {
  for (; list != nullptr && *list != 0; ++list)
    if (*list == code) return true;
  return false;
}

ULONG CEscapeBase::QuerySupport(ULONG inSize, const void* in) {
  if (in == nullptr || inSize < sizeof(DWORD)) return 0;
  static const ULONG kSupported[] = {kSettingsBlockEscape, kRenderDataEscape, kQueryEscape, kStartDocNoticeEscape,
                                     kJobInfoFileNameEscape, 0};
  return IsCodeInList(EscapeWord(static_cast<const BYTE*>(in), 0), kSupported) ? 1 : 0;
}

ULONG CEscapeBase::OnStartDocNotice(Qvps::COemPDEVPS& pdev, ULONG inSize, const BYTE* in) {
  if (in == nullptr || inSize < 8 || EscapeWord(in, 0) != 1) return kEscapeFailed;
  pdev.m_noticeState = Qvps::kNoticeArrived;
  return 1;
}

ULONG CEscapeBase::OnQuery(Qvps::COemPDEVPS& pdev, PDEVOBJ devobj, ULONG inSize, const BYTE* in, ULONG outSize,
                           BYTE* out) {
  if (in == nullptr || inSize != kQueryPayloadSize) return kEscapeFailed;
  const DWORD selector = EscapeWord(in, 0);
  switch (selector) {
    case kQueryNoticePending:
    case kQueryDocumentStarted: {
      if (out == nullptr || outSize != kQueryPayloadSize) return kEscapeFailed;
      DWORD answer = 0;
      // The pending query answers 2 or 0, the started query 1 or 0. A document started without a
      // notice counts as started but not as pending.
      if (selector == kQueryNoticePending)
        answer = pdev.m_noticeState == Qvps::kNoticeArrived ? 2 : 0;
      else
        answer = pdev.m_noticeState == Qvps::kNoticeStarted || pdev.m_noticeState == Qvps::kStartedWithoutNotice;
      std::memcpy(out, &answer, sizeof(answer));
      return kQueryPayloadSize;
    }
    // Joins three parts into one block: the public devmode, the core's part and the plug-in's
    // section. The total is returned even when nothing is copied, so a caller can ask with a null
    // buffer first. With dmSize 220, a core part of 600 and a section of 100, the answer is 920
    // and the copy's dmDriverExtra 700.
    case kQueryDevmodeUnidrv:
    case kQueryDevmodePostScript: {
      const DEVMODEW* dm = devobj != nullptr ? devobj->pPublicDM : nullptr;
      if (dm == nullptr) return kEscapeFailed;
      const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
      const ULONG extra = dm->dmDriverExtra;
      const ULONG offset = selector == kQueryDevmodeUnidrv ? kEscapeCoreOffsetUni : kEscapeCoreOffsetPS;
      ULONG coreSize = 0;
      // The size word is read only when the extra reaches past it, which at offset 8 takes at
      // least 11 bytes; otherwise the core's part stays empty.
      if (extra > offset + 2) coreSize = EscapeShort(bytes + dm->dmSize, offset);
      // The core's part is never taken from beyond the devmode's own bytes.
      if (coreSize > extra) coreSize = extra;
      const BYTE* section = nullptr;
      ULONG sectionSize = 0;
      // A stored devmode takes precedence over the PDEV's own plug-in section, whose length is
      // known only from its first word.
      if (!pdev.m_storedDevmode.empty()) {
        section = pdev.m_storedDevmode.data();
        sectionSize = static_cast<ULONG>(pdev.m_storedDevmode.size());
      } else if (devobj->pOEMDM != nullptr) {
        section = static_cast<const BYTE*>(devobj->pOEMDM);
        sectionSize = EscapeWord(section, 0);
      }
      // The size includes the size word itself, so a value under 4 means there is no usable
      // section.
      if (section != nullptr && pdev.m_storedDevmode.empty() && sectionSize < sizeof(DWORD)) sectionSize = 0;
      if (section != nullptr && !pdev.m_storedDevmode.empty()) {
        // The smaller size wins: 300 stored bytes declaring 260 give 260, while a declared 400
        // leaves 300.
        const DWORD declared = EscapeWord(section, 0);
        if (declared < sectionSize) sectionSize = declared;
      }
      const ULONG total = dm->dmSize + coreSize + sectionSize;
      if (out != nullptr && outSize >= total) {
        std::memcpy(out, bytes, dm->dmSize);
        std::memcpy(out + dm->dmSize, bytes + dm->dmSize, coreSize);
        if (sectionSize > 0) std::memcpy(out + dm->dmSize + coreSize, section, sectionSize);
        // The copy describes itself: its driver extra is what follows.
        auto* copy = reinterpret_cast<DEVMODEW*>(out);
        copy->dmDriverExtra = static_cast<WORD>(coreSize + sectionSize);
      }
      return total;
    }
    case kQueryFeatureRecord: {
      Qvps::DocumentInfoPS* document = pdev.GetDocumentInfo();
      if (document == nullptr) return kEscapeFailed;
      DWORD size = 0;
      const BYTE* record = document->JobInfo().AuxBuffer(1, &size);
      if (record == nullptr) size = 0;
      // A buffer that is too small gets nothing, yet the size is still returned so that the caller
      // can come back with enough room.
      if (out != nullptr && outSize >= size && size > 0) std::memcpy(out, record, size);
      return size;
    }
    default:
      return kEscapeFailed;
  }
}

ULONG CEscapeBase::OnRenderData(Qvps::COemPDEVPS& pdev, ULONG inSize, const BYTE* in) {
  if (pdev.m_handOver == 1 && pdev.m_handOverWriter != nullptr) {
    // Taking the writer out of the PDEV makes one file name serve one blob; later render data goes
    // to the document until another name arrives.
    std::unique_ptr<Qvps::HandOverFileWriter> writer = std::move(pdev.m_handOverWriter);
    if (in == nullptr || inSize == 0 || !writer->Write(in, inSize)) {
      // A file that did not receive the whole blob is no use to anyone.
      writer->Discard();
      return kEscapeFailed;
    }
    writer->Close();
    return 1;
  }
  Qvps::DocumentInfoPS* document = pdev.GetDocumentInfo();
  if (document == nullptr) return 1;
  if (in == nullptr) return kEscapeFailed;
  // A parse that stops before the end of the input counts as a failure.
  return document->Parse(document->DeviceModel(), inSize, in) == inSize ? 1 : kEscapeFailed;
}

ULONG CEscapeBase::OnJobInfoFileName(Qvps::COemPDEVPS& pdev, ULONG inSize, const BYTE* in) {
  if (pdev.m_handOver != 1 || inSize == 0 || in == nullptr) return 1;
  // Only a job-information file's own name, terminated within the input:
  // no folder, no link, nothing outside the temporary folder.
  const size_t units = inSize / sizeof(WCHAR);
  // Whole characters only: 9 input bytes give 4 units.
  WString name(units, WCH('\0'));
  std::memcpy(name.data(), in, units * sizeof(WCHAR));
  if (!CJobInfoFileName::IsValidName(name.data(), units)) return kEscapeFailed;
  // A rejected name has already returned and leaves an earlier writer alone; an accepted one
  // discards it, so at most one file waits for data.
  if (pdev.m_handOverWriter != nullptr) {
    pdev.m_handOverWriter->Discard();
    pdev.m_handOverWriter.reset();
  }
  WString folder;
  if (!GetUserTempDirectory(folder)) return 1;
  // Going through c_str() ends the name at its terminator, keeping whatever follows it in the
  // input out of the path.
  pdev.m_handOverWriter = Qvps::HandOverFileWriter::Create(folder + name.c_str());
  return 1;
}

ULONG CEscapeBase::OnWatermarkPostScript(Qvps::COemPDEVPS&, ULONG, const BYTE*) { return 0; }

ULONG CEscapeBase::OnSettingsBlock(Qvps::COemPDEVPS& pdev, ULONG inSize, const BYTE* in) {
  if (in == nullptr || inSize < kSettingsBlockMinimum) return kEscapeFailed;
  // A block with another tag is ignored, not failed. The tag's four bytes are not part of what
  // Deserialize gets.
  if (EscapeWord(in, 0) != kSettingsBlockTag) return 1;
  Qvps::DocumentInfoPS* document = pdev.GetDocumentInfo();
  if (document != nullptr) document->JobInfo().Deserialize(in + 4, inSize - 4);
  return 1;
}

ULONG CEscapePS::QuerySupport(ULONG inSize, const void* in) {
  if (in == nullptr || inSize < sizeof(DWORD)) return 0;
  if (EscapeWord(static_cast<const BYTE*>(in), 0) == kWatermarkPostScriptEscape) return 1;
  return CEscapeBase::QuerySupport(inSize, in);
}

// Collects a snippet from chunks of fixed size. The first word is 0 for a chunk that starts a
// snippet, and the word at byte 8 names the point. A start for 102 empties m_endPageSetupSnippet
// and opens 102; a following chunk for 102 is appended, while one for 105 is dropped with the
// answer 1.
ULONG CEscapePS::OnWatermarkPostScript(Qvps::COemPDEVPS& pdev, ULONG inSize, const BYTE* in) {
  if (in == nullptr || inSize != kWatermarkChunkSize) return kEscapeFailed;
  const BYTE* text = in + kWatermarkTextOffset;
  // The terminator has to lie inside the text area and sets the length; without one the chunk
  // fails before a snippet is touched.
  const void* end = std::memchr(text, 0, kWatermarkTextArea);
  if (end == nullptr) return kEscapeFailed;
  std::string* target = nullptr;
  switch (EscapeShort(in, 8)) {
    case kEscapeInjectEndPageSetup:
      target = &pdev.m_endPageSetupSnippet;
      break;
    case kEscapeInjectEndSetup:
      target = &pdev.m_endSetupSnippet;
      break;
    case kEscapeInjectShowPage:
      target = &pdev.m_showPageSnippet;
      break;
    default:
      return 1;
  }
  const WORD point = EscapeShort(in, 8);
  if (EscapeWord(in, 0) == 0) {
    target->clear();
    pdev.m_watermarkOpenPoint = point;
  } else if (pdev.m_watermarkOpenPoint != point) {
    return 1;
  }
  target->append(reinterpret_cast<const char*>(text), static_cast<const BYTE*>(end) - text);
  return 1;
}

}  // namespace Qvpf
