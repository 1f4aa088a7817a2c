// Fuzzing of the device-configuration answers: what the model's
// device-configuration library (or the language monitor, for a local port)
// answers about the installed options and the trays, turned by a run
// of automatic device configuration (its parts after the preparation,
// which needs an installed driver's files) into options of the sample printer's
// settings (made once per process, put back after each run).
//
// The input is the device's answers, taken in the order the run asks: for
// each answer a byte of its result (low two bits: 0 success, 1 accepted, 2
// failure, 3 the next byte as it stands), then the value: two bytes for a
// boolean, four for an integer, a count of trays or an unsigned integer, a
// length byte and that many bytes for a text (ended within the caller's
// buffer, as the library's interface promises), 552 bytes for a tray's
// record. Byte 0: bit 0 the address alone (no options applied). An
// exhausted input answers failures.
//
//   adc_fuzz_driver [--mutations N] seed-file...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_settings.h"
#include "fuzz/seed_driver.h"
#include "platform/win32.h"
#include "ui/adc/adcinfocontrol.h"
#include "ui/adc/adcinterface.h"

namespace {

class InputDevice : public Qvpf::CADCInterface {
 public:
  InputDevice(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool SetLibrary(const std::string&) override { return true; }
  void* OpenDevice(const std::string&, const std::string&, DWORD) override { return this; }
  DWORD CloseDevice(void* handle) override {
    if (handle != this) __builtin_trap();
    return Qvpf::kAdcSuccess;
  }
  DWORD SelectDevice(void* handle, HWND, const std::string&, const std::string&, const std::string&) override {
    Check(handle);
    return Result();
  }
  DWORD SetAttribute(void* handle, const std::string&, const void*) override {
    Check(handle);
    return Result();
  }
  DWORD GetValueBoolean(void* handle, const std::string&, WORD, WORD* value) override {
    Check(handle);
    const DWORD result = Result();
    Take(value, sizeof(*value));
    return result;
  }
  DWORD GetValueInteger(void* handle, const std::string&, WORD, int32_t* value) override {
    Check(handle);
    const DWORD result = Result();
    Take(value, sizeof(*value));
    return result;
  }
  DWORD GetValueUInteger(void* handle, const std::string&, WORD, DWORD* value) override {
    Check(handle);
    const DWORD result = Result();
    Take(value, sizeof(*value));
    return result;
  }
  DWORD GetValueString(void* handle, const std::string&, WORD, char* buffer, DWORD size) override {
    Check(handle);
    const DWORD result = Result();
    if (size == 0) return result;
    const size_t length = std::min<size_t>(Byte(), size - 1);
    std::memset(buffer, 0, size);
    Take(buffer, length);
    return result;
  }
  DWORD GetNumberOfInputTrayInfo(void* handle, DWORD* count) override {
    Check(handle);
    const DWORD result = Result();
    Take(count, sizeof(*count));
    return result;
  }
  DWORD GetInputTrayInfo(void* handle, WORD, Qvpf::TrayInfoRecord* record) override {
    Check(handle);
    const DWORD result = Result();
    std::memset(record, 0, sizeof(*record));
    Take(record, sizeof(*record));
    return result;
  }

 private:
  void Check(void* handle) const {
    if (handle != this) __builtin_trap();
  }
  unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }
  void Take(void* out, size_t n) {
    n = std::min(n, size_ - at_);
    if (n > 0) std::memcpy(out, data_ + at_, n);
    at_ += n;
  }
  DWORD Result() {
    if (at_ >= size_) return Qvpf::kAdcFailure;
    const unsigned code = Byte();
    switch (code & 3) {
      case 0: return Qvpf::kAdcSuccess;
      case 1: return Qvpf::kAdcAccepted;
      case 2: return Qvpf::kAdcFailure;
      default: return Byte();
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

qvfuzz::SampleSettings& Sample() {
  static qvfuzz::SampleSettings& settings = qvfuzz::Settings("adc-fuzz", u"QV Color MFP C4510 PS", QV_SAMPLE_MODEL_DIR);
  return settings;
}

void ExerciseDeviceAnswers(const uint8_t* data, size_t size) {
  if (size < 1) return;
  qvfuzz::SampleSettings& sample = Sample();
  {
    Qvpf::CADCInfomationControl control(nullptr, &sample.data);
    control.UseInterface(std::make_unique<InputDevice>(data + 1, size - 1));
    // The run's parts after its preparation, which needs the library's
    // folder from an installed driver's files: the answers are what counts.
    const DWORD opened = control.OpenDevice();
    if (control.ReadDeviceAddress(opened) && opened == Qvpf::kAdcSuccess && (data[0] & 1) == 0)
      control.ApplyDeviceOptions();
  }
  sample.Restore();
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseDeviceAnswers(data, size);
  return 0;
}
#else
int main(int argc, char** argv) {
  return qvfuzz::RunSeedDriver(argc, argv, 300, ExerciseDeviceAnswers, qvfuzz::MutateBytes);
}
#endif
