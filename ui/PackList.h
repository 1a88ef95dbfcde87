#pragma once

#include <QList>
#include <QListWidget>
#include <QUrl>

#include <functional>
#include <vector>

namespace trackmint {

// The main window's list of packs. Dragging its items within the list, and
// Ctrl+Up and Ctrl+Down, ask the window to move the selection, whose view
// says where the rows go; files dropped from outside and the Delete key are
// passed on to the window too.
class PackList : public QListWidget
{
    Q_OBJECT

public:
    using QListWidget::QListWidget;

signals:
    void FilesDropped(const QList<QUrl>& urls);
    // Move the selection one place up (step -1) or down (step 1).
    void MoveRequested(int step);
    // Move the selected items to stand before row (count() for the end).
    void DropRequested(int row);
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
};

} // namespace trackmint
