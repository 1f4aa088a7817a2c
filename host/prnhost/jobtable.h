// A network printer's job table as prnhost send reads it before it sends a
// job again whose sender died: the language monitor keeps, with the
// spooler's job, the identifier it sent the printer the job under, and the
// printer lists its jobs by that identifier with their states.
#pragma once

#include <string>

#include "platform/wintypes.h"

namespace prnhost {

// The identifier the monitor recorded with the job: 1 to 80 printable
// characters, or empty when it recorded none (or what is there is not one).
std::string RecordedJobClientId(const std::u16string& printer, DWORD jobId);

enum class JobTableAnswer {
  kNotAsked,  // not a network port, SNMP off for it, or no SNMP library
  kNoAnswer,  // the printer did not answer by SNMP
  kNotDone,   // the table does not list the job as done
  kDone,      // the table lists the job as printed or completed
};
// Reads the job table of the printer on `port` by SNMP (the monitor's
// community settings, then "public", then SNMPv3 when its user is set).
JobTableAnswer AskJobTable(const std::u16string& port, const std::string& identifier);
// "done", "not done", "no answer", "not asked".
const char* JobTableAnswerText(JobTableAnswer answer);

}  // namespace prnhost
