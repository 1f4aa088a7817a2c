// The reference of the network benchmark: SNMP GETs issued back to back
// through one net-snmp session (kept apart: net-snmp's names clash with the
// platform's).
#pragma once

#include <string>

namespace adcbench {

// Opens one session to 127.0.0.1:port; false when it cannot be opened.
bool OpenReferenceSession(unsigned port, const std::string& community);
// One GET of sysObjectID.0 through it; false without an answer.
bool ReferenceGet();
// One GET of the object ("1.3.6.1...") through it; false without an answer.
bool ReferenceGetObject(const std::string& objectId);
void CloseReferenceSession();

}  // namespace adcbench
