// A process-wide count of the changes to the sets of features that the
// settings stores hold: a store made or deleted, a feature object added to
// one, a layout cleared. Whoever remembers which features a store set holds
// (the feature objects' routing over the device models) checks it against
// this; a change anywhere in the process counts for every remembrance,
// which costs a new look-up, never a wrong answer.
#pragma once

#include <atomic>
#include <cstdint>

namespace Qvpf {

inline std::atomic<uint64_t> g_featureSetEpoch{1};

inline uint64_t FeatureSetEpoch() { return g_featureSetEpoch.load(std::memory_order_acquire); }
inline void NoteFeatureSetChange() { g_featureSetEpoch.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace Qvpf
