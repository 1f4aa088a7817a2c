#include "ui/dialogs/mixedsizepartner.h"

namespace Qvpf {

bool GetMixedSizePartnerPaper(const std::string&, std::string& partner) {
  partner.clear();
  return false;
}

}  // namespace Qvpf
