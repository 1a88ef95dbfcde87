#pragma once

#include <QList>
#include <QListWidget>
#include <QUrl>

#include <functional>
#include <vector>

namespace trackmint {

// The main window's list of packs. Its items can be reordered by dragging
// them within the list or with Ctrl+Up and Ctrl+Down, and the window is told
// so; files dropped from outside and the Delete key are passed on to the
// window, which alone knows what adding and deleting a pack means.
class PackList : public QListWidget
{
    Q_OBJECT

public:
    using QListWidget::QListWidget;

    // Moves each selected item one place up (step -1) or down (step 1), past
    // the unselected neighbour on that side; a selected item at the end stays.
    void MoveSelection(int step);
    // Moves the selected items, in their order, to stand before row (count()
    // for the end).
    void MoveSelectionTo(int row);

signals:
    void FilesDropped(const QList<QUrl>& urls);
    // The items stand in a new order.
    void Reordered();
    void DeletePressed();

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QByteArray OwnDragMark() const;
    bool IsOwnDrag(const QMimeData* data) const;
    // Takes the list's own drags as moves and file drops as copies.
    void AcceptDrag(QDragMoveEvent* event, const std::function<void()>& viewHandling);
    int DropRow(QPoint position) const;
    // Puts the items in the given order, keeping the selection and the
    // current item.
    void Reorder(const std::vector<QListWidgetItem*>& order);
};

} // namespace trackmint
