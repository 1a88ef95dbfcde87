#pragma once

#include "runtime/CodePage.h"
#include "state/PackTracks.h"
#include "win32/Window.h"

#include <functional>
#include <string>
#include <vector>

namespace trackmint {

class TextTable;

// The modal "Tracks of FILE" window: the tracks of one pack, a row each in
// file order, with the choice of which go into the merge as the check box of
// each row. Its choice is kept only through "Ok".
class TracksWindow : public DialogWindow
{
public:
    enum Column { LevelColumn, NumberColumn, NameColumn, SizeColumn };

    // tracks must outlive the window.
    TracksWindow(const TextTable& texts, std::wstring fileName, const PackTracks& tracks,
                 TrackKeep keep, TrackRepeats repeats);

    // True when the user closed it with "Ok".
    bool ShowModal(HWND owner);
    const TrackKeep& Keep() const { return m_keep; }

    // Called once the window is up, with it; tests drive it from here.
    std::function<void(HWND)> Shown;

protected:
    INT_PTR Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Row
    {
        TrackLevel Level;
        size_t Index;
    };

    void InitDialog();
    void ShowNames(const CodePage& page);
    void ShowNamesIn(int choice);
    void Layout();
    void TakeChecks();
    const std::optional<size_t>* RepeatOf(size_t row) const;

    const TextTable& m_texts;
    std::wstring m_fileName;
    const PackTracks& m_tracks;
    TrackKeep m_keep;
    TrackRepeats m_repeats;
    std::vector<Row> m_rows;
    std::wstring m_tip;
    POINT m_minimum{};
};

// The ANSI code page of the user's locale, in which the names of packs made
// on this system are; UTF-8 where it is none that names decode from. Not the
// process's code page, which the manifest makes UTF-8.
CodePage SystemCodePage();

} // namespace trackmint
