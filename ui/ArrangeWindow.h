#pragma once

#include "view/ArrangeView.h"

#include <QDialog>
#include <QTreeWidget>

#include <vector>

class QLabel;

namespace trackmint {

class DialogProvider;

// One level's list of the Arrange window: tracks dragged onto it, from it or
// another, ask the window to move them; it moves nothing itself.
class ArrangeList : public QTreeWidget
{
    Q_OBJECT

public:
    ArrangeList(TrackLevel level, QWidget* parent);

    TrackLevel Level() const { return m_level; }
    std::vector<size_t> SelectedRows() const;

signals:
    void DropRequested(ArrangeList* from, size_t before);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TrackLevel m_level;
};

// The modal "Arrange the merged pack" window over an ArrangeView: the
// tracks of the easy, medium and hard levels in the order written, moved by
// drag and drop, the menu or the keys, renamed in place. Its edits are kept
// only through "Ok".
class ArrangeWindow : public QDialog
{
    Q_OBJECT

public:
    // view and dialogs must outlive the window.
    ArrangeWindow(ArrangeView& view, DialogProvider& dialogs, QWidget* parent = nullptr);

    ArrangeList* List(TrackLevel level) const { return m_lists[LevelIndex(level)]; }
    // Moves the selected tracks of from to stand before row before of to.
    void Drop(TrackLevel from, TrackLevel to, size_t before);
    void MoveSelection(TrackLevel level, int step);
    void MoveSelectionTo(TrackLevel from, TrackLevel to);
    void LeaveOutSelection(TrackLevel level);
    void RenameCurrent(TrackLevel level);
    void Reset();

private:
    // Shows every list as the view has it, then selects rows of level.
    void ShowLists(TrackLevel level, const std::vector<size_t>& selected);
    void Renamed(TrackLevel level, size_t row, const QString& text);

    ArrangeView& m_view;
    DialogProvider& m_dialogs;
    QLabel* m_rules = nullptr;
    PerLevel<QLabel*> m_captions{};
    PerLevel<ArrangeList*> m_lists{};
    bool m_filling = false;
};

} // namespace trackmint
