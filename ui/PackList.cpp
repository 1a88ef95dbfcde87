#include "ui/PackList.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>

#include <memory>
#include <utility>

namespace trackmint {

namespace {

const QString OwnDragFormat = QStringLiteral("application/x-trackmint-list-rows");

// External drops add packs; they must never take the files away from where
// they were dragged, so a copy is all that is ever accepted.
bool IsFileDrop(const QDropEvent* event)
{
    return event->mimeData()->hasUrls() && event->possibleActions().testFlag(Qt::CopyAction);
}

} // namespace

QStringList PackList::mimeTypes() const
{
    return {OwnDragFormat};
}

// A drag within the list moves the selected items themselves, so it carries
// only the mark of where it started, not the items' data.
QMimeData* PackList::mimeData(const QList<QListWidgetItem*>&) const
{
    auto mime = std::make_unique<QMimeData>();
    mime->setData(OwnDragFormat, OwnDragMark());
    return mime.release();
}

// The view's own drag removes the moved rows afterwards whenever the drop
// reports a move; here the drop itself moves them, and nothing is removed.
void PackList::startDrag(Qt::DropActions)
{
    const QList<QListWidgetItem*> items = selectedItems();
    if (items.isEmpty())
        return;
    // Qt's drags live on the heap, owned by their source.
    const QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(mimeData(items));
    if (QListWidgetItem* current = currentItem(); current != nullptr && current->isSelected())
        drag->setPixmap(viewport()->grab(visualItemRect(current)));
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    if (drag != nullptr)
        drag->deleteLater();
}

// Marks a drag as started in this very list, so that a drag from another
// list or another running copy of the program is never taken for a move.
QByteArray PackList::OwnDragMark() const
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '/' +
           QByteArray::number(reinterpret_cast<quintptr>(this));
}

bool PackList::IsOwnDrag(const QMimeData* mime) const
{
    return mime->hasFormat(OwnDragFormat) && mime->data(OwnDragFormat) == OwnDragMark();
}

int PackList::DropRow(QPoint position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return count();
    return position.y() < visualRect(index).center().y() ? index.row() : index.row() + 1;
}

void PackList::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        emit MoveRequested(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Delete)) {
        emit DeletePressed();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void PackList::dragEnterEvent(QDragEnterEvent* event)
{
    AcceptDrag(event, [&] { QListWidget::dragEnterEvent(event); });
}

void PackList::dragMoveEvent(QDragMoveEvent* event)
{
    AcceptDrag(event, [&] { QListWidget::dragMoveEvent(event); });
}

void PackList::AcceptDrag(QDragMoveEvent* event, const std::function<void()>& viewHandling)
{
    if (IsOwnDrag(event->mimeData())) {
        // The view's own handling draws where the items will go.
        viewHandling();
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else if (IsFileDrop(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void PackList::dropEvent(QDropEvent* event)
{
    if (IsOwnDrag(event->mimeData())) {
        emit DropRequested(DropRow(event->position().toPoint()));
        event->setDropAction(Qt::MoveAction);
        event->accept();
        setState(NoState);
        viewport()->update();
    } else if (IsFileDrop(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        emit FilesDropped(event->mimeData()->urls());
    } else {
        event->ignore();
    }
}

} // namespace trackmint
