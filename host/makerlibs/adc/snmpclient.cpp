// net-snmp's single-session API: the time-out and retries of the peer, no
// configuration or persistent files read or written.
#include "host/makerlibs/adc/snmpclient.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <mutex>

namespace qvzadc {
namespace {

// Carries SNMP requests over net-snmp and turns the answers into values that own their data. Get
// and GetNext ask Session for a net-snmp session, which is the open one while the peer stays the
// same, or else a new one opened after closing the old. Request then sends the request and lets a
// callback copy the variables through ValueOf before the response is freed. Library start-up comes
// before the first session is opened. A channel has no lock, so its calls must not overlap.
void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Numeric object ids only: no MIB module of the host is loaded (their
    // parser would log about the modules Debian leaves out). The library
    // takes that list from the environment alone, so it is emptied for the
    // start-up and put back after it.
    const char* mibs = std::getenv("MIBS");
    // Copied because setenv may overwrite or release the storage that getenv points into.
    // Afterwards the pointer is only tested for null, so a variable that was unset is removed
    // again, not left empty.
    const std::string kept = mibs != nullptr ? mibs : "";
    setenv("MIBS", "", 1);
    // These switches must come before init_snmp, which would otherwise read the configuration and
    // persistent files as it runs.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES, 1);
    init_snmp("qvzadc");
    if (mibs != nullptr)
      setenv("MIBS", kept.c_str(), 1);
    else
      unsetenv("MIBS");
  });
}

// A colon in the address marks IPv6, which needs brackets to keep its own colons apart from the
// port. A host name has none: "printer" with port 161 gives "udp:printer:161".
std::string PeerName(const SnmpPeer& peer) {
  const bool v6 = peer.address.find(':') != std::string::npos;
  return (v6 ? "udp6:[" + peer.address + "]" : "udp:" + peer.address) + ":" + std::to_string(peer.port);
}

SnmpValue ValueOf(const netsnmp_variable_list* variable) {
  SnmpValue value;
  switch (variable->type) {
    case ASN_INTEGER:
      value.kind = SnmpKind::Integer;
      value.integer = *variable->val.integer;
      break;
    case ASN_GAUGE:
    case ASN_COUNTER:
    case ASN_TIMETICKS:
      value.kind = SnmpKind::Unsigned;
      // The value sits in a signed long. Masking to 32 bits keeps a large counter from turning
      // negative: a stored -1 becomes 4294967295.
      value.integer = static_cast<long long>(static_cast<unsigned long>(*variable->val.integer) & 0xFFFFFFFFul);
      break;
    case ASN_OCTET_STR:
      value.kind = SnmpKind::Octets;
      // Copied by length, since octets may contain zero bytes and need no terminator.
      value.octets.assign(reinterpret_cast<const char*>(variable->val.string), variable->val_len);
      break;
    case ASN_OBJECT_ID:
      value.kind = SnmpKind::ObjectIdentifier;
      // val_len counts bytes, not numbers: with an 8-byte oid type, 80 bytes are 10 numbers.
      value.objectId.assign(variable->val.objid, variable->val.objid + variable->val_len / sizeof(oid));
      break;
    case SNMP_NOSUCHOBJECT:
    case SNMP_NOSUCHINSTANCE:
    case SNMP_ENDOFMIBVIEW: value.kind = SnmpKind::Missing; break;
    // 64-bit counters also end here; only the kind is reported, without the value.
    default: value.kind = SnmpKind::Other; break;
  }
  return value;
}

// Sends one request through the session and hands the answer's variables
// to `take`; false without an answer.
template <class Take>
bool Request(void* session, int command, const std::vector<ObjectId>& objects, Take&& take) {
  // Tested before the PDU is created, so nothing has to be freed when no session could be opened.
  if (session == nullptr) return false;
  netsnmp_pdu* pdu = snmp_pdu_create(command);
  for (const ObjectId& object : objects) snmp_add_null_var(pdu, object.data(), object.size());
  netsnmp_pdu* response = nullptr;
  // The call takes over the request PDU, also when sending fails, so only the response is freed
  // here.
  const int status = snmp_sess_synch_response(session, pdu, &response);
  // An answer with an error status counts as no answer, so one such error fails the whole request.
  bool answered = status == STAT_SUCCESS && response != nullptr && response->errstat == SNMP_ERR_NOERROR;
  if (answered) take(response->variables);
  if (response != nullptr) snmp_free_pdu(response);
  return answered;
}

// Compared field by field at every request: no text is built for it.
bool SamePeer(const SnmpPeer& a, const SnmpPeer& b) {
  // A field added to SnmpPeer must be compared here too, or a session opened with the old setting
  // would be used again.
  return a.address == b.address && a.port == b.port && a.community == b.community && a.version3 == b.version3 &&
         a.user == b.user && a.authPassword == b.authPassword && a.privacyPassword == b.privacyPassword &&
         a.timeoutMicroseconds == b.timeoutMicroseconds && a.retries == b.retries;
}

}  // namespace

void InitNetSnmp() { InitOnce(); }

// May be called repeatedly. Resetting the peer also drops its stored passwords.
void SnmpChannel::Close() {
  if (session_ != nullptr) snmp_sess_close(session_);
  session_ = nullptr;
  peer_ = SnmpPeer();
}

void* SnmpChannel::Session(const SnmpPeer& peer) {
  if (session_ != nullptr && SamePeer(peer, peer_)) return session_;
  Close();
  InitOnce();
  // The settings only point at this text and at the peer's strings, so they must live until
  // snmp_sess_open has made its own copies.
  const std::string name = PeerName(peer);
  netsnmp_session settings;
  snmp_sess_init(&settings);
  settings.peername = const_cast<char*>(name.c_str());
  if (peer.version3) {
    settings.version = SNMP_VERSION_3;
    settings.securityName = const_cast<char*>(peer.user.c_str());
    settings.securityNameLen = peer.user.size();
    settings.securityLevel = SNMP_SEC_LEVEL_AUTHPRIV;
    settings.securityAuthProto = usmHMACSHA1AuthProtocol;
    settings.securityAuthProtoLen = USM_AUTH_PROTO_SHA_LEN;
    // Goes in as the room in the key buffer and comes out of generate_Ku as the length of the key
    // made; the privacy key length works the same way.
    settings.securityAuthKeyLen = USM_AUTH_KU_LEN;
    settings.securityPrivProto = usmAESPrivProtocol;
    settings.securityPrivProtoLen = USM_PRIV_PROTO_AES_LEN;
    settings.securityPrivKeyLen = USM_PRIV_KU_LEN;
    // Both keys are derived with the authentication hash, as USM requires. generate_Ku refuses
    // passwords under 8 characters; the session then stays null and the request fails.
    if (generate_Ku(settings.securityAuthProto, static_cast<u_int>(settings.securityAuthProtoLen),
                    reinterpret_cast<const u_char*>(peer.authPassword.data()), peer.authPassword.size(),
                    settings.securityAuthKey, &settings.securityAuthKeyLen) != SNMPERR_SUCCESS ||
        generate_Ku(settings.securityAuthProto, static_cast<u_int>(settings.securityAuthProtoLen),
                    reinterpret_cast<const u_char*>(peer.privacyPassword.data()), peer.privacyPassword.size(),
                    settings.securityPrivKey, &settings.securityPrivKeyLen) != SNMPERR_SUCCESS)
      return nullptr;
  } else {
    settings.version = SNMP_VERSION_2c;
    settings.community = reinterpret_cast<u_char*>(const_cast<char*>(peer.community.c_str()));
    settings.community_len = peer.community.size();
  }
  settings.timeout = peer.timeoutMicroseconds;
  settings.retries = peer.retries;
  session_ = snmp_sess_open(&settings);
  // Recorded only on success. After a failure session_ is null, so the next request tries to open
  // again.
  if (session_ != nullptr) peer_ = peer;
  return session_;
}

bool SnmpChannel::Get(const SnmpPeer& peer, const std::vector<ObjectId>& objects, std::vector<SnmpValue>& values) {
  // Sized before sending, so there is one entry per object even on failure, each Missing until
  // filled.
  values.assign(objects.size(), SnmpValue());
  return Request(Session(peer), SNMP_MSG_GET, objects, [&](const netsnmp_variable_list* variables) {
    size_t i = 0;
    // Answers are matched to objects by position. Two variables for three objects leave values[2]
    // Missing, and surplus variables are ignored.
    for (const netsnmp_variable_list* v = variables; v != nullptr && i < values.size(); v = v->next_variable, ++i)
      values[i] = ValueOf(v);
  });
}

bool SnmpChannel::GetNext(const SnmpPeer& peer, const ObjectId& object, ObjectId& next, SnmpValue& value) {
  next.clear();
  return Request(Session(peer), SNMP_MSG_GETNEXT, {object}, [&](const netsnmp_variable_list* variables) {
    if (variables == nullptr) return;
    value = ValueOf(variables);
    // At the end of the view the agent returns the name it was asked about. Leaving next empty
    // keeps a walk from repeating that object forever.
    if (variables->type == SNMP_ENDOFMIBVIEW) return;
    // name_length counts numbers, unlike val_len, so it is not divided.
    next.assign(variables->name, variables->name + variables->name_length);
  });
}

// Each dot must follow a digit and the text must end in one, so "1.3.6" gives {1, 3, 6}, while
// ".1.3", "1..3" and "1.3." give an empty result.
ObjectId ParseObjectId(const std::string& text) {
  ObjectId result;
  unsigned long part = 0;
  bool digits = false;
  for (char c : text) {
    if (c == '.') {
      if (!digits) return {};
      result.push_back(part);
      part = 0;
      digits = false;
      continue;
    }
    if (c < '0' || c > '9') return {};
    part = part * 10 + static_cast<unsigned long>(c - '0');
    // Checked after each digit, so part cannot overflow: 4294967295 is accepted, 4294967296 is
    // not.
    if (part > 0xFFFFFFFFul) return {};
    digits = true;
  }
  if (!digits) return {};
  result.push_back(part);
  return result;
}

}  // namespace qvzadc
