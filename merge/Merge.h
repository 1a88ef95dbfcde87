#pragma once

#include "merge/WorkFolder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace trackmint {

class CollectionState;

// Called as tracks are done: tracks done so far, tracks in all.
using MergeProgress = std::function<void(int64_t done, int64_t total)>;

// Merges packs, in list order, into state.OutputPath: every easy track, then
// every medium, then every hard one. Raises IoError on any failure; an
// existing output is then left as it was.
void BuildMergedPack(const std::vector<std::string>& packs, const WorkFolders& folders,
                     CollectionState& state, const MergeProgress& progress = {});

} // namespace trackmint
