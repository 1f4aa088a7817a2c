// Fuzzing of what an application passes through the document events of
// the user-interface plug-in: the devmode of CREATEDCPRE, from which the
// document-event object takes its copy and binds the model to its private
// section, and the escapes of DOCUMENTEVENT_ESCAPE (the settings escape's
// records among them), over the sample printer and the host's PostScript
// core (made once per process). Each run is one device context, created,
// taken through a document and deleted, so nothing of it outlives the run.
//
// Byte 0 of an input: bit 0 the devmode is the plug-in's default with the
// input's bytes written over it (else the input's bytes are the devmode),
// bit 1 an information context (no object is made). Bytes 1-2: the length
// L of the devmode's bytes; in overlay mode bytes 3-4 the offset they are
// written at. As the platform hands it over, the devmode's buffer holds
// every byte its dmSize and dmDriverExtra claim (what the input does not
// bring reads as zeros). Then events, each one byte: 0 an escape (a byte
// of its code: even the settings escape, odd the byte itself, then a
// 16-bit length and that many bytes, handed over in a buffer of exactly
// that length), 1 STARTDOC, 2 STARTDOCPOST (a 32-bit job id), 3 STARTPAGE,
// 4 ENDPAGE, 5 RESETDCPOST, 6 ENDDOCPOST, 7 ABORTDOC. DELETEDC ends each run.
//
//   docevent_fuzz_driver [--mutations N] seed-file...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_settings.h"
#include "fuzz/seed_driver.h"
#include "platform/win32.h"
#include "platform/wingdi.h"
#include "ui/docevent/core/docevent.h"

namespace {

qvfuzz::SampleSettings& Sample() {
  static qvfuzz::SampleSettings& settings =
      qvfuzz::Settings("docevent-fuzz", u"QV Color MFP C4510 PS", QV_SAMPLE_MODEL_DIR);
  return settings;
}

using Reader = qvfuzz::Input;

int Event(HANDLE printer, int event, ULONG inSize, void* in, ULONG outSize = 0, void* out = nullptr) {
  INT result = 0;
  if (Sample().plugin->DocumentEvent(printer, nullptr, event, inSize, in, outSize, out, &result) != S_OK)
    __builtin_trap();
  // The platform's three answers, and nothing else.
  if (result != DOCUMENTEVENT_SUCCESS && result != DOCUMENTEVENT_UNSUPPORTED && result != DOCUMENTEVENT_FAILURE)
    __builtin_trap();
  return result;
}

void ExerciseDocumentEvents(const uint8_t* data, size_t size) {
  qvfuzz::SampleSettings& sample = Sample();
  Reader input{data, size};
  const unsigned flags = input.Byte();
  const size_t length = input.Word();
  std::vector<BYTE> devmode;
  if (flags & 1) {
    devmode = sample.defaultDevmode;
    const size_t offset = input.Word();
    const std::vector<BYTE> bytes = input.Take(length);
    for (size_t i = 0; i < bytes.size() && offset + i < devmode.size(); ++i) devmode[offset + i] = bytes[i];
  } else {
    devmode = input.Take(length);
  }
  // The buffer is as long as the devmode says it is, with the sizes as
  // they stand once a short devmode is filled up with zeros.
  if (devmode.size() < sizeof(DEVMODEW)) devmode.resize(sizeof(DEVMODEW), 0);
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  const size_t claimed = static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
  if (devmode.size() < claimed) devmode.resize(claimed, 0);

  HANDLE printer = sample.printer;
  DOCEVENT_CREATEDCPRE pre{nullptr, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), (flags & 2) ? TRUE : FALSE};
  Event(printer, DOCUMENTEVENT_CREATEDCPRE, sizeof(pre), &pre);
  Event(printer, DOCUMENTEVENT_CREATEDCPOST, 0, nullptr);
  for (int events = 0; events < 24 && input.More(); ++events) {
    switch (input.Byte() % 8) {
      case 0: {
        const unsigned code = input.Byte();
        const int escape = (code & 1) ? static_cast<int>(code) : 0x1200;
        // Exactly the record's bytes: a read past them is a fault.
        std::vector<BYTE> record = input.Take(input.Word());
        DOCEVENT_ESCAPE e{escape, static_cast<int>(record.size()), record.empty() ? nullptr : record.data()};
        Event(printer, DOCUMENTEVENT_ESCAPE, sizeof(e), &e);
        break;
      }
      case 1:
        Event(printer, DOCUMENTEVENT_STARTDOC, 0, nullptr);
        break;
      case 2: {
        std::vector<BYTE> job = input.Take(4);
        Event(printer, DOCUMENTEVENT_STARTDOCPOST, static_cast<ULONG>(job.size()), job.empty() ? nullptr : job.data());
        break;
      }
      case 3:
        Event(printer, DOCUMENTEVENT_STARTPAGE, 0, nullptr);
        break;
      case 4:
        Event(printer, DOCUMENTEVENT_ENDPAGE, 0, nullptr);
        break;
      case 5:
        Event(printer, DOCUMENTEVENT_RESETDCPOST, 0, nullptr);
        break;
      case 6:
        Event(printer, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr);
        break;
      default:
        Event(printer, DOCUMENTEVENT_ABORTDOC, 0, nullptr);
        break;
    }
  }
  Event(printer, DOCUMENTEVENT_DELETEDC, 0, nullptr);
  // The object goes with its device context.
  if (Qvpf::DocEventCount() != 0) __builtin_trap();
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseDocumentEvents(data, size);
  return 0;
}
#else
int main(int argc, char** argv) {
  return qvfuzz::RunSeedDriver(argc, argv, 200, ExerciseDocumentEvents, qvfuzz::MutateBytes);
}
#endif
