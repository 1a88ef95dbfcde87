/*
 * Keeps the main window's pack list and the shared CollectionState totals in step. Add reads a
 * pack's header and adds its counts, and Remove subtracts the counts stored when the pack was
 * listed. Move and MoveTo reorder the list without touching the totals and return the moved packs'
 * new rows for the caller to select again.
 */
#include "win32/PackListing.h"

#include "format/PackHeader.h"

#include <algorithm>
#include <utility>

namespace trackmint {

void PackListing::Add(const std::string& path)
{
    // A read that raises does so before anything changes, so neither the list nor the totals are
    // touched.
    const PackSummary summary = ReadPackSummary(path);
    ListedPack pack{path, summary.Header.Counts, summary.FileSize};
    m_packs.push_back(std::move(pack));
    m_state.AddCounts(summary.Header.Counts);
}

void PackListing::Remove(std::vector<size_t> rows)
{
    std::sort(rows.begin(), rows.end());
    // Sorted and made unique, so a row given twice is removed once; rows past the end are skipped
    // below.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the end, so that each row still names its pack.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (*row >= m_packs.size())
            continue;
        // The counts it added, not the file's: the file may have changed or gone since.
        m_state.RemoveCounts(m_packs[*row].Counts);
        m_packs.erase(m_packs.begin() + static_cast<ptrdiff_t>(*row));
    }
}

std::vector<size_t> PackListing::Move(const std::vector<size_t>& rows, int step)
{
    if (rows.empty())
        return rows;
    // At either end the block stays where it is and its rows come back unchanged.
    if (step < 0 && rows.front() == 0)
        return rows;
    if (step > 0 && rows.back() + 1 >= m_packs.size())
        return rows;
    const size_t first = rows.front();
    // Rows {2,3} of 6 moving down give to = 5, so they end before the pack at 5: 0,1,4,2,3,5, new
    // rows {3,4}. Moving up gives to = 1. A downward to past the end is capped at Size, which
    // means the end.
    const size_t to = step < 0 ? first - 1 : rows.back() + 2;
    // Moving the block before the pack after it is moving it down by one.
    return MoveTo(rows, step < 0 ? to : std::min(to, m_packs.size()));
}

std::vector<size_t> PackListing::MoveTo(const std::vector<size_t>& rows, size_t to)
{
    std::vector<ListedPack> moved;
    std::vector<ListedPack> rest;
    size_t insertAt = 0;
    for (size_t row = 0; row < m_packs.size(); ++row) {
        // insertAt counts the unmoved packs before row to; a to that is itself moved still counts
        // only those.
        if (row == to)
            insertAt = rest.size();
        // binary_search needs rows to be ascending, as the header requires.
        if (std::binary_search(rows.begin(), rows.end(), row))
            moved.push_back(std::move(m_packs[row]));
        else
            rest.push_back(std::move(m_packs[row]));
    }
    // A to at or past the end puts the block last.
    if (to >= m_packs.size())
        insertAt = rest.size();
    std::vector<size_t> now;
    // The moved packs keep their old order and stand together from insertAt.
    for (size_t i = 0; i < moved.size(); ++i)
        now.push_back(insertAt + i);
    rest.insert(rest.begin() + static_cast<ptrdiff_t>(insertAt),
                std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
    m_packs = std::move(rest);
    return now;
}

std::vector<std::string> PackListing::Paths() const
{
    std::vector<std::string> paths;
    for (const ListedPack& pack : m_packs)
        paths.push_back(pack.Path);
    return paths;
}

} // namespace trackmint
