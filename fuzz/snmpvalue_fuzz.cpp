// Fuzzing of the SNMP message library's reading of an agent's answer: the
// bytes of an answer PDU (after the message's version and community) decoded
// by net-snmp as a session decodes them, each variable read by the project's
// SNMP requests (its value as the project holds it) and filled into the
// monitor's answer record with a text buffer of the size byte 0 gives. The
// object id and the text are cut to their buffers and terminated, and the
// whole text length is kept beside them.
//
// The library's sources are compiled into the target, so that the readers
// inside them (file-local) are reached as the library reaches them.
//
//   snmpvalue_fuzz_driver [--mutations N] seed-file...
#include "host/makerlibs/adc/snmpclient.cpp"
#include "host/makerlibs/snmp/qvsnmp.cpp"

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/seed_driver.h"

namespace {

void ExerciseAnswer(const uint8_t* data, size_t size) {
  if (size < 1) return;
  static const bool ready = [] {
    qvzadc::InitNetSnmp();
    return true;
  }();
  (void)ready;
  std::vector<u_char> pduBytes(data + 1, data + size);
  netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
  size_t length = pduBytes.size();
  if (snmp_pdu_parse(pdu, pduBytes.data(), &length) == 0) {
    std::vector<char> text(data[0]);
    for (const netsnmp_variable_list* v = pdu->variables; v != nullptr; v = v->next_variable) {
      const qvzadc::SnmpValue value = qvzadc::ValueOf(v);
      const qvzadc::ObjectId object(v->name, v->name + v->name_length);
      QvSnmpAnswer answer{};
      answer.text = text.empty() ? nullptr : text.data();
      answer.textSize = text.size();
      Fill(object, value, &answer);
      if (std::memchr(answer.objectId, 0, sizeof(answer.objectId)) == nullptr) __builtin_trap();
      if (!text.empty() && std::memchr(text.data(), 0, text.size()) == nullptr) __builtin_trap();
    }
  }
  snmp_free_pdu(pdu);
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseAnswer(data, size);
  return 0;
}
#else
int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 3000, ExerciseAnswer, qvfuzz::MutateBytes); }
#endif
