// Fuzzing of the language monitor's reading of SNMP answers: the values a
// network printer's agent gives, as the SNMP message library hands them on
// (its contract: the object id and the text cut to their buffers and
// terminated, the text's whole length beside it), read by the monitor's
// identifier, job-table and display-language reads over a port record of
// its own.
//
// An input is a series of answers, one per request in the order the reads
// make them: result code, value type, the integer (8 bytes), the object id
// (a length byte and its characters) and the text (a length word and its
// bytes). When the input runs out, the agent stops answering.
//
//   snmpanswer_fuzz_driver [--mutations N] seed-file...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/fuzz_root.h"
#include "fuzz/seed_driver.h"
#include "interfaces/qvsnmp.h"
#include "langmon/lmport.h"
#include "langmon/lmsnmp.h"
#include "langmon/lmutil.h"

namespace {

struct Answers {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  size_t requests = 0;
};
Answers g_answers;

bool Take(void* out, size_t n) {
  if (g_answers.size - g_answers.at < n) return false;
  std::memcpy(out, g_answers.data + g_answers.at, n);
  g_answers.at += n;
  return true;
}

int Answer(const QvSnmpTarget* target, const char* objectId, QvSnmpAnswer* answer) {
  if (target == nullptr || objectId == nullptr || answer == nullptr) __builtin_trap();
  ++g_answers.requests;
  uint8_t rc = 0, type = 0, idLength = 0;
  uint16_t textLength = 0;
  long long integer = 0;
  if (!Take(&rc, 1) || !Take(&type, 1) || !Take(&integer, 8) || !Take(&idLength, 1)) return kQvSnmpNoAnswer;
  char id[256] = {};
  if (!Take(id, idLength)) return kQvSnmpNoAnswer;
  if (!Take(&textLength, 2)) return kQvSnmpNoAnswer;
  const size_t available = std::min<size_t>(textLength, g_answers.size - g_answers.at);
  const uint8_t* text = g_answers.data + g_answers.at;
  g_answers.at += available;
  answer->type = type % 6;
  answer->integer = integer;
  std::memcpy(answer->objectId, id, std::min<size_t>(idLength, sizeof(answer->objectId) - 1));
  answer->objectId[std::min<size_t>(idLength, sizeof(answer->objectId) - 1)] = 0;
  answer->textLength = available;
  if (answer->text != nullptr && answer->textSize != 0) {
    const size_t n = std::min(available, answer->textSize - 1);
    std::memcpy(answer->text, text, n);
    answer->text[n] = 0;
  }
  return rc % 6;
}

void ExerciseSnmpAnswers(const uint8_t* data, size_t size) {
  qvfuzz::FuzzRoot("snmpanswer-fuzz");
  g_answers = Answers{data, size, 0, 0};
  qvlm::PortRecord* port = qvlm::CreatePortRecord(u"IP_192.0.2.7", u"P");
  if (port == nullptr) __builtin_trap();
  // The client as the port's classification makes it, over the library's
  // two entry points.
  qvlm::FreeSnmpClient(port->snmpClient);
  auto* client = static_cast<qvlm::SnmpClient*>(qvlm::HeapAllocCleared(sizeof(qvlm::SnmpClient)));
  std::strcpy(client->host, "192.0.2.7");
  std::strcpy(client->community, "public");
  client->get = Answer;
  client->getNext = Answer;
  port->snmpClient = client;
  std::strcpy(port->community, "public");
  // Two jobs on their way, named as the job table names them.
  for (DWORD id : {7u, 8u}) {
    auto* node = static_cast<qvlm::JobNode*>(qvlm::HeapAllocCleared(sizeof(qvlm::JobNode)));
    node->jobId = id;
    std::snprintf(node->headerName, sizeof(node->headerName), "JOB%04u", static_cast<unsigned>(id));
    if (port->jobsTail) port->jobsTail->next = node;
    else port->jobsHead = node;
    port->jobsTail = node;
  }

  char identifier[512];
  qvlm::ReadNetworkIdentifier(port, identifier, sizeof identifier);
  if (std::strlen(identifier) >= sizeof identifier) __builtin_trap();
  qvlm::ReadNetworkJobTable(port);
  DWORD language = 0;
  qvlm::ReadDisplayLangBySnmp(port, &language);
  char text[256], objectId[256], next[256];
  LONG integer = 0;
  qvlm::SnmpGet(port->snmpClient, text, sizeof text, "1.3.6.1.2.1.1.5.0");
  qvlm::SnmpGet(port->snmpClient, text, 1, "1.3.6.1.2.1.1.5.0");
  qvlm::SnmpGet(port->snmpClient, &integer, "1.3.6.1.2.1.25.3.2.1.5.1");
  qvlm::SnmpGetNext(port->snmpClient, "1.3.6.1.2.1.43", next, sizeof next, text, sizeof text, &integer);
  qvlm::SnmpWalk(port->snmpClient, "1.3.6.1.2.1.43.11.1.1.6");
  size_t rows = 0;
  while (qvlm::SnmpNextResult(port->snmpClient, text, &integer, &integer, objectId)) {
    if (std::strlen(text) >= sizeof text || std::strlen(objectId) >= sizeof objectId) __builtin_trap();
    if (++rows > qvlm::kSnmpWalkMaxRows) __builtin_trap();
  }
  qvlm::FreePortRecord(port);
}

}  // namespace

#ifdef QV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ExerciseSnmpAnswers(data, size);
  return 0;
}
#else
namespace {

qvfuzz::Bytes MutateAnswers(const qvfuzz::Bytes& seed, qvfuzz::Random& random) {
  qvfuzz::Bytes out = seed;
  if (out.empty()) return out;
  const size_t edits = 1 + random.Below(6);
  for (size_t i = 0; i < edits && !out.empty(); ++i) {
    switch (random.Below(5)) {
      case 0:
        out.resize(random.Below(out.size() + 1));
        break;
      case 1:
        out[random.Below(out.size())] = static_cast<unsigned char>(random.Below(7));
        break;
      case 2:
        out[random.Below(out.size())] = 0xFF;
        break;
      case 3: {
        // An answer again: walks that do not move on.
        const size_t from = random.Below(out.size());
        const size_t n = std::min<size_t>(out.size() - from, 64);
        out.insert(out.end(), out.begin() + static_cast<long>(from), out.begin() + static_cast<long>(from + n));
        break;
      }
      default:
        out[random.Below(out.size())] ^= static_cast<unsigned char>(1u << random.Below(8));
        break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) { return qvfuzz::RunSeedDriver(argc, argv, 2000, ExerciseSnmpAnswers, MutateAnswers); }
#endif
