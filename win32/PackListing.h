#pragma once

#include "format/TrackLevel.h"
#include "state/CollectionState.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trackmint {

// A listed pack: its path, and what it added to the totals when it was read.
struct ListedPack
{
    std::string Path; // UTF-8, as the core takes it
    LevelCounts Counts{};
    int64_t FileSize = 0;
};

// The packs of the main window in list order, with the totals always the
// sums over the list. No window in it, so that tests and other views share it.
class PackListing
{
public:
    explicit PackListing(CollectionState& state) : m_state(state) {}

    // Reads the pack's header and lists it at the end; raises IoError and
    // lists nothing when it cannot be read.
    void Add(const std::string& path);
    // Removes the packs at rows, given in any order.
    void Remove(std::vector<size_t> rows);
    // Moves the packs at rows (ascending) one place up (step -1) or down (+1),
    // as a block that stops at either end. Returns their new rows.
    std::vector<size_t> Move(const std::vector<size_t>& rows, int step);
    // Moves the packs at rows (ascending) so that they stand, in order, before
    // the pack now at row to (or at the end). Returns their new rows.
    std::vector<size_t> MoveTo(const std::vector<size_t>& rows, size_t to);

    const std::vector<ListedPack>& Packs() const { return m_packs; }
    size_t Size() const { return m_packs.size(); }
    std::vector<std::string> Paths() const;
    const CollectionState& State() const { return m_state; }
    CollectionState& State() { return m_state; }

private:
    CollectionState& m_state;
    std::vector<ListedPack> m_packs;
};

} // namespace trackmint
