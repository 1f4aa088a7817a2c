// The rules that tie the device's status to the jobs on the port.
#include "langmon/lmport.h"

namespace qvlm {

void ApplyDeviceStatusRules(PortRecord* port, DWORD status, BYTE) {
  // Status 4: the device holds the job; any other lifts that unless the
  // job's end is still awaited.
  if (status == 4) SetJobStatusBits(port, 4, true);
  else if (!(port->state & JobStarted)) SetJobStatusBits(port, 4, false);
}

}  // namespace qvlm
