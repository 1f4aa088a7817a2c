// QVSNMP.DLL: the SNMP message library of the language monitor, over the
// project's net-snmp requests, with the time-out and the retries the caller
// asks for. The monitor's threads call it at the same time: each thread
// has a session of its own.
#include "interfaces/qvsnmp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/makerlibs/adc/snmpclient.h"

// Answers single SNMP GET and GETNEXT requests through a C interface, with object ids passed as
// dotted text. Both exports go through Run, which checks the target, turns it into a peer, parses
// the object id and picks the calling thread's channel. The export's own callback then sends the
// request, and Fill writes the result into the caller's answer. A request that is refused or gets
// no answer leaves that structure untouched, so the return code must be looked at first.
#define QV_SNMP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using qvzadc::ObjectId;
using qvzadc::SnmpKind;
using qvzadc::SnmpValue;

constexpr unsigned kDefaultAgentPort = 161;
constexpr unsigned kMaxTimeoutMs = 60000;
constexpr unsigned kMaxRetries = 5;

// Read at each request, so a changed variable takes effect at the next one, where the channel sees
// another peer and reopens. The whole text must be a number from 1 to 65535: "1161" is used, while
// "1161x", "0" and "70000" give the default.
unsigned AgentPort() {
  const char* text = std::getenv("QV_SNMP_PORT");
  if (text == nullptr || *text == 0) return kDefaultAgentPort;
  char* end = nullptr;
  const unsigned long port = std::strtoul(text, &end, 10);
  return (*end == 0 && port > 0 && port < 65536) ? static_cast<unsigned>(port) : kDefaultAgentPort;
}

bool MakePeer(const QvSnmpTarget* target, qvzadc::SnmpPeer& peer) {
  // The size is tested before the other fields are read. A larger structure is accepted, a shorter
  // one refused.
  if (target == nullptr || target->structSize < sizeof(QvSnmpTarget) || target->host == nullptr || !*target->host)
    return false;
  peer.address = target->host;
  peer.port = AgentPort();
  // Capped before the conversion to microseconds, so the product stays small: 2000 ms gives
  // 2000000, and 90000 ms is cut to 60000000.
  peer.timeoutMicroseconds = static_cast<long>(std::min(target->timeoutMs, kMaxTimeoutMs)) * 1000;
  peer.retries = static_cast<int>(std::min(target->retries, kMaxRetries));
  if (target->mode == kQvSnmpVersion3) {
    // Key generation needs at least 8 characters, so a shorter password is reported as a bad
    // request and not as a silent device.
    if (target->user == nullptr || !*target->user || target->authPassword == nullptr ||
        target->privacyPassword == nullptr || std::strlen(target->authPassword) < 8 ||
        std::strlen(target->privacyPassword) < 8)
      return false;
    peer.version3 = true;
    peer.user = target->user;
    peer.authPassword = target->authPassword;
    peer.privacyPassword = target->privacyPassword;
  } else {
    // Only a null community becomes "public"; an empty one is sent as it is.
    peer.community = target->community != nullptr ? target->community : "public";
  }
  return true;
}

// Writes no leading dot, so ParseObjectId can read the text back: {1, 3, 6} gives "1.3.6".
std::string ObjectIdText(const ObjectId& id) {
  std::string text;
  for (size_t i = 0; i < id.size(); ++i) {
    if (i) text += '.';
    text += std::to_string(id[i]);
  }
  return text;
}

// Size 0 is turned away first because size - 1 would wrap around. With room for 4 bytes, "abcdef"
// becomes "abc" and its terminator.
void CopyCut(char* out, size_t size, const std::string& text) {
  if (out == nullptr || size == 0) return;
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// Resets the number and the text first, so an answer structure used again shows nothing of the
// previous request.
int Fill(const ObjectId& object, const SnmpValue& value, QvSnmpAnswer* answer) {
  CopyCut(answer->objectId, sizeof(answer->objectId), ObjectIdText(object));
  answer->integer = 0;
  answer->textLength = 0;
  if (answer->text != nullptr && answer->textSize) answer->text[0] = 0;
  switch (value.kind) {
    case SnmpKind::Integer:
      answer->type = kQvSnmpInteger;
      answer->integer = value.integer;
      return kQvSnmpOk;
    case SnmpKind::Unsigned:
      answer->type = kQvSnmpUnsigned;
      answer->integer = value.integer;
      return kQvSnmpOk;
    case SnmpKind::Octets:
      answer->type = kQvSnmpText;
      // The full length, even when the copy is cut, so a caller can tell by comparing it with
      // textSize. It also counts zero bytes inside the octets.
      answer->textLength = value.octets.size();
      CopyCut(answer->text, answer->textSize, value.octets);
      return kQvSnmpOk;
    case SnmpKind::ObjectIdentifier: {
      answer->type = kQvSnmpObjectId;
      const std::string text = ObjectIdText(value.objectId);
      answer->textLength = text.size();
      CopyCut(answer->text, answer->textSize, text);
      return kQvSnmpOk;
    }
    case SnmpKind::Missing: answer->type = 0; return kQvSnmpMissing;
    // The object exists but its value cannot be passed on, so the call succeeds with only the type
    // set.
    default: answer->type = kQvSnmpOther; return kQvSnmpOk;
  }
}

template <class Request>
int Run(const QvSnmpTarget* target, const char* objectId, QvSnmpAnswer* answer, Request&& request) {
  qvzadc::SnmpPeer peer;
  if (answer == nullptr || objectId == nullptr || !MakePeer(target, peer)) return kQvSnmpBadRequest;
  const ObjectId object = qvzadc::ParseObjectId(objectId);
  // ParseObjectId returns an empty id for malformed text, so this also refuses an empty string.
  if (object.empty()) return kQvSnmpBadRequest;
  // One session a thread, kept while the thread asks the same peer in the
  // same form (the channel opens another when they change).
  thread_local qvzadc::SnmpChannel channel;
  return request(channel, peer, object);
}

}  // namespace

QV_SNMP_EXPORT int qvsnmp_get(const QvSnmpTarget* target, const char* objectId, QvSnmpAnswer* answer) {
  return Run(target, objectId, answer, [&](qvzadc::SnmpChannel& channel, const qvzadc::SnmpPeer& peer,
                                           const ObjectId& object) {
    std::vector<SnmpValue> values;
    if (!channel.Get(peer, {object}, values)) return kQvSnmpNoAnswer;
    if (values.empty()) return kQvSnmpNoAnswer;
    return Fill(object, values[0], answer);
  });
}

// A walk passes each answer's objectId to the next call until the end of the view is returned. The
// text may even lie in the same answer structure, since Run parses it before Fill writes.
QV_SNMP_EXPORT int qvsnmp_get_next(const QvSnmpTarget* target, const char* objectId, QvSnmpAnswer* answer) {
  return Run(target, objectId, answer, [&](qvzadc::SnmpChannel& channel, const qvzadc::SnmpPeer& peer,
                                           const ObjectId& object) {
    ObjectId next;
    SnmpValue value;
    if (!channel.GetNext(peer, object, next, value)) return kQvSnmpNoAnswer;
    // GetNext succeeds with an empty id at the end of the view, which must be told apart from no
    // answer.
    if (next.empty()) return kQvSnmpEndOfView;
    return Fill(next, value, answer);
  });
}
