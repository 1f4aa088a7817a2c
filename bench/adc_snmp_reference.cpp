/*
 * Keeps one net-snmp session in a file-wide pointer and sends GETs through it, each waiting for
 * its answer or the timeout. The session must be opened before a GET and closed after the last
 * one. The library itself is started by the first open only and stays started for later sessions.
 */
#include "bench/adc_snmp_reference.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>

namespace adcbench {
namespace {

void* g_session = nullptr;

}  // namespace

bool OpenReferenceSession(unsigned port, const std::string& community) {
  static bool started = false;
  if (!started) {
    // The final 0 keeps a MIBS value already in the environment; this and the switches below must
    // precede init_snmp, which acts on them.
    setenv("MIBS", "", 0);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    init_snmp("adcbench");
    started = true;
  }
  netsnmp_session settings;
  snmp_sess_init(&settings);
  const std::string peer = "udp:127.0.0.1:" + std::to_string(port);
  // The session takes its own copies on opening, so `peer` may go out of scope at return.
  settings.peername = const_cast<char*>(peer.c_str());
  settings.version = SNMP_VERSION_2c;
  settings.community = reinterpret_cast<u_char*>(const_cast<char*>(community.c_str()));
  settings.community_len = community.size();
  // In microseconds: one second of silence before the single resend.
  settings.timeout = 1000000;
  settings.retries = 1;
  g_session = snmp_sess_open(&settings);
  return g_session != nullptr;
}

bool ReferenceGet() {
  static const oid kSysObjectId[] = {1, 3, 6, 1, 2, 1, 1, 2, 0};
  netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
  // The length counts sub-identifiers, here 9, not bytes.
  snmp_add_null_var(pdu, kSysObjectId, sizeof(kSysObjectId) / sizeof(oid));
  netsnmp_pdu* response = nullptr;
  // The call takes over `pdu` whatever its result, so only the response is freed here.
  const bool ok = snmp_sess_synch_response(g_session, pdu, &response) == STAT_SUCCESS && response != nullptr;
  if (response != nullptr) snmp_free_pdu(response);
  return ok;
}

bool ReferenceGetObject(const std::string& objectId) {
  oid name[MAX_OID_LEN];
  size_t length = 0;
  // For "1.3.6" the parts start at 0, 2 and 4; the last finds no dot, ends at 5, and start = 6
  // stops the loop. An empty part, as from a leading dot, makes stoul throw.
  for (size_t start = 0; start < objectId.size() && length < MAX_OID_LEN;) {
    size_t end = objectId.find('.', start);
    if (end == std::string::npos) end = objectId.size();
    name[length++] = std::stoul(objectId.substr(start, end - start));
    start = end + 1;
  }
  netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
  snmp_add_null_var(pdu, name, length);
  netsnmp_pdu* response = nullptr;
  const bool ok = snmp_sess_synch_response(g_session, pdu, &response) == STAT_SUCCESS && response != nullptr &&
                  response->errstat == SNMP_ERR_NOERROR;
  if (response != nullptr) snmp_free_pdu(response);
  return ok;
}

void CloseReferenceSession() {
  if (g_session != nullptr) snmp_sess_close(g_session);
  // Cleared so that a second close does nothing.
  g_session = nullptr;
}

}  // namespace adcbench
