// The SNMP requests of the project's SNMP clients (the device-configuration
// library and the SNMP message library), over net-snmp.
// Plain C++: this side includes none of the platform's headers, whose names
// clash with net-snmp's.
#pragma once

#include <string>
#include <vector>

namespace qvzadc {

// The same net-snmp start-up for every module of a process that uses it.
void InitNetSnmp();

using ObjectId = std::vector<unsigned long>;

enum class SnmpKind { Integer, Unsigned, Octets, ObjectIdentifier, Missing, Other };

struct SnmpValue {
  SnmpKind kind = SnmpKind::Missing;
  long long integer = 0;
  std::string octets;
  ObjectId objectId;
};

struct SnmpPeer {
  std::string address;  // numeric IPv4 or IPv6, or a host name
  unsigned port = 161;
  std::string community;
  // Version 3 (authPriv, SHA, AES) with this user when `version3` is set.
  bool version3 = false;
  std::string user = {};
  std::string authPassword = {};
  std::string privacyPassword = {};
  long timeoutMicroseconds = 1000000;
  int retries = 1;
};

// One net-snmp session to a peer, opened at the first request and opened
// again when the peer changes.
class SnmpChannel {
 public:
  SnmpChannel() = default;
  SnmpChannel(const SnmpChannel&) = delete;
  SnmpChannel& operator=(const SnmpChannel&) = delete;
  ~SnmpChannel() { Close(); }
  void Close();

  // One GET of every object; false when the agent did not answer (or the
  // request could not be made). `values` has one entry per object; missing
  // objects (noSuchObject, noSuchInstance) are SnmpKind::Missing.
  bool Get(const SnmpPeer& peer, const std::vector<ObjectId>& objects, std::vector<SnmpValue>& values);
  // One GETNEXT: the next object after `object` and its value (`next`
  // empty at the end of the view); false without an answer.
  bool GetNext(const SnmpPeer& peer, const ObjectId& object, ObjectId& next, SnmpValue& value);

 private:
  void* Session(const SnmpPeer& peer);

  void* session_ = nullptr;
  SnmpPeer peer_;  // the peer the session was opened for
};

// "1.3.6.1..." as its numbers; empty for a text that is not one.
ObjectId ParseObjectId(const std::string& text);

}  // namespace qvzadc
