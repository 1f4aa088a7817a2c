// The paper size that mixed-size printing pairs with a paper size (the
// larger or smaller size of the same series). The mixed-size dialog's
// table of pairs is not built yet: until it is, no size has a partner.
#pragma once

#include <string>

namespace Qvpf {

// True and the partner's "PaperSize" option; false and `partner` empty
// when the size has none. `partner` may be `paper` itself.
bool GetMixedSizePartnerPaper(const std::string& paper, std::string& partner);

}  // namespace Qvpf
