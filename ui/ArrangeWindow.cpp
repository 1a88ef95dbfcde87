/*
 * Shows the merged pack's tracks in one list per level and turns drags, menu actions, keys and
 * renames into calls on the ArrangeView. After every call, every list is rebuilt from the view.
 * Each ArrangeList only reports what was asked: a drop with its target row, or a triggered action.
 * The window calls the view and selects the rows the view hands back. ShowLists raises m_filling
 * while it fills, so that changes it makes to items are not taken for renames. A rename goes to
 * the view too, which may refuse it with a message shown as an error.
 */
#include "ui/ArrangeWindow.h"

#include "ui/Dialogs.h"
#include "ui/ViewTexts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace trackmint {

namespace {

// The view's texts of this window, as Qt's tools find them.
[[maybe_unused]] constexpr const char* Marks[] = {
    QT_TRANSLATE_NOOP("trackmint::ArrangeWindow", "Arrange the merged pack"),
    QT_TRANSLATE_NOOP("trackmint::ArrangeWindow",
                      "In list order: every track follows the order of the packs."),
    QT_TRANSLATE_NOOP("trackmint::ArrangeWindow",
                      "Moved by hand: %1. They keep their place; the others follow the order of "
                      "the packs."),
    QT_TRANSLATE_NOOP("trackmint::ArrangeWindow", "Renamed: %1."),
    QT_TRANSLATE_NOOP("trackmint::ArrangeWindow", "Moved by hand: keeps its place when packs move"),
    QT_TRANSLATE_NOOP("trackmint::ArrangeWindow", "Renamed; its own name: %1"),
    QT_TRANSLATE_NOOP("trackmint::ArrangeWindow", "%1, %2 track %3"),
    QT_TRANSLATE_NOOP("trackmint::ArrangeWindow",
                      "The name cannot be written in the page of its pack (%1), which has no %2."),
    QT_TRANSLATE_NOOP("trackmint::ArrangeWindow", "%1 (%2)"),
};

} // namespace

// A list for one level, two columns wide: the track's name, stretched, and its pack, as wide as
// its widest entry.
ArrangeList::ArrangeList(TrackLevel level, QWidget* parent) : QTreeWidget(parent), m_level(level)
{
    setColumnCount(2);
    setHeaderLabels({ArrangeWindow::tr("Name"), ArrangeWindow::tr("Pack")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // Several tracks can be selected at once; SelectedRows hands them all to the window's moves.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // F2 renames, through the window
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}

// Row numbers of the selected tracks in ascending order. LeaveOutSelection relies on the last one
// being the highest.
std::vector<size_t> ArrangeList::SelectedRows() const
{
    std::vector<size_t> rows;
    for (QTreeWidgetItem* item : selectedItems())
        rows.push_back(static_cast<size_t>(indexOfTopLevelItem(item)));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Only drags that started in one of the window's lists are taken; anything dragged in from
// elsewhere is refused.
void ArrangeList::dragEnterEvent(QDragEnterEvent* event)
{
    if (qobject_cast<ArrangeList*>(event->source()) == nullptr) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
    event->accept();
}

void ArrangeList::dragMoveEvent(QDragMoveEvent* event)
{
    // Accepted after the base class has chosen the indicator, so that it may land anywhere between
    // rows of the window's lists.
    QTreeWidget::dragMoveEvent(event);
    if (qobject_cast<ArrangeList*>(event->source()) != nullptr)
        event->accept();
}

void ArrangeList::dropEvent(QDropEvent* event)
{
    auto* from = qobject_cast<ArrangeList*>(event->source());
    if (from == nullptr) {
        event->ignore();
        return;
    }
    // With no item under the cursor, the tracks go after the last row. Over an item they go before
    // it, or after it when the indicator is below. For example, below row 2 gives 3.
    auto before = static_cast<size_t>(topLevelItemCount());
    if (QTreeWidgetItem* at = itemAt(event->position().toPoint())) {
        before = static_cast<size_t>(indexOfTopLevelItem(at));
        if (dropIndicatorPosition() == QAbstractItemView::BelowItem)
            ++before;
    }
    // Taken as a copy, so that the drag removes no item: the window shows
    // the lists anew once the drag is over.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The base class's drop is not called, so no item is inserted here. The window asks the view
    // and rebuilds.
    emit DropRequested(from, before);
}

void ArrangeList::keyPressEvent(QKeyEvent* event)
{
    // The menu's keys, also where the window system has not made the window
    // active and so sends no shortcut.
    const QKeySequence pressed(event->keyCombination());
    // Only an action whose key is set can match. Moving to another level has none and is reached
    // only through the menu.
    for (QAction* action : actions())
        if (!action->shortcut().isEmpty() && action->shortcut() == pressed) {
            action->trigger();
            event->accept();
            return;
        }
    QTreeWidget::keyPressEvent(event);
}

void ArrangeList::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addActions(actions());
    // From the keyboard, the menu opens at the current track.
    QPoint at = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard && currentItem() != nullptr)
        at = visualItemRect(currentItem()).center();
    // A click opens the menu where the mouse is. From the keyboard, the item's centre is in
    // viewport coordinates and is mapped to the screen.
    menu.exec(event->reason() == QContextMenuEvent::Keyboard ? viewport()->mapToGlobal(at)
                                                             : event->globalPos());
}

// Builds the rules label and, for each level, a caption with its list, the list's actions and its
// buttons. Then shows the view's rows with the first Easy track selected.
ArrangeWindow::ArrangeWindow(ArrangeView& view, DialogProvider& dialogs, QWidget* parent)
    : QDialog(parent), m_view(view), m_dialogs(dialogs)
{
    setWindowTitle(Shown(m_view.Title()));
    setObjectName(QStringLiteral("ArrangeWindow"));
    resize(760, 420);

    auto* layout = new QVBoxLayout(this);
    m_rules = new QLabel(this);
    m_rules->setObjectName(QStringLiteral("Rules"));
    m_rules->setWordWrap(true);
    layout->addWidget(m_rules);

    auto* levels = new QHBoxLayout;
    for (TrackLevel level : TrackLevels) {
        auto* levelColumn = new QVBoxLayout;
        // The caption is the list's buddy, so its mnemonic key moves the focus to the list.
        QLabel* caption = m_captions[LevelIndex(level)] = new QLabel(this);
        ArrangeList* list = m_lists[LevelIndex(level)] = new ArrangeList(level, this);
        list->setObjectName(QString::fromLatin1(LevelName(level).data(),
                                                static_cast<qsizetype>(LevelName(level).size())));
        caption->setBuddy(list);
        levelColumn->addWidget(caption);
        levelColumn->addWidget(list);
        levels->addLayout(levelColumn);

        // level is the list that was dropped on, and from is the list the drag began in. Only the
        // level of from is kept for the queued call, not the list itself.
        connect(list, &ArrangeList::DropRequested, this,
                [this, level](ArrangeList* from, size_t before) {
                    // Once the drag has ended, not inside it.
                    QMetaObject::invokeMethod(
                        this,
                        [this, from = from->Level(), level, before] { Drop(from, level, before); },
                        Qt::QueuedConnection);
                });
        connect(list, &QTreeWidget::itemChanged, this,
                [this, level, list](QTreeWidgetItem* item, int column) {
                    // m_filling is raised while ShowLists and RenameCurrent set texts themselves.
                    // Only an edit of the name column is a rename.
                    if (m_filling || column != 0)
                        return;
                    Renamed(level, static_cast<size_t>(list->indexOfTopLevelItem(item)),
                            item->text(0));
                });

        // The menu's actions, with their keys on the list.
        const auto add = [this, list](const QString& text, const QKeySequence& keys,
                                      const char* name, const std::function<void()>& act) {
            // Each action belongs to its list, so the list's key handler and context menu find it
            // among the list's actions.
            auto* action = new QAction(text, list);
            action->setObjectName(QString::fromLatin1(name));
            if (!keys.isEmpty()) {
                action->setShortcut(keys);
                // The key works only while that list has the focus, so each level's list acts on
                // its own selection.
                action->setShortcutContext(Qt::WidgetShortcut);
            }
            connect(action, &QAction::triggered, this, act);
            list->addAction(action);
        };
        const PerLevel<QString> moveTo = {tr("Move to Easy"), tr("Move to Medium"),
                                          tr("Move to Hard")};
        // Two "Move to" entries per list, one for each other level.
        for (TrackLevel to : TrackLevels)
            if (to != level)
                add(moveTo[LevelIndex(to)], {},
                    to == TrackLevel::Easy     ? "MoveToEasy"
                    : to == TrackLevel::Medium ? "MoveToMedium"
                                               : "MoveToHard",
                    [this, level, to] { MoveSelectionTo(level, to); });
        add(tr("Move up"), QKeySequence(Qt::CTRL | Qt::Key_Up), "MoveUp",
            [this, level] { MoveSelection(level, -1); });
        add(tr("Move down"), QKeySequence(Qt::CTRL | Qt::Key_Down), "MoveDown",
            [this, level] { MoveSelection(level, 1); });
        add(tr("Rename"), QKeySequence(Qt::Key_F2), "Rename",
            [this, level] { RenameCurrent(level); });
        add(tr("Leave out"), QKeySequence(Qt::Key_Delete), "LeaveOut",
            [this, level] { LeaveOutSelection(level); });
    }
    layout->addLayout(levels, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* reset = buttons->addButton(tr("Reset"), QDialogButtonBox::ResetRole);
    reset->setObjectName(QStringLiteral("Reset"));
    // Not a default button when it has the focus, so Enter does not reset the arrangement.
    reset->setAutoDefault(false);
    QPushButton* ok = buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Ok"));
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("Cancel"));
    connect(reset, &QPushButton::clicked, this, &ArrangeWindow::Reset);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Filled first with nothing selected, then again with row 0 only when Easy has tracks, since
    // row 0 of an empty list does not exist.
    ShowLists(TrackLevel::Easy, {});
    if (m_view.Count(TrackLevel::Easy) > 0)
        ShowLists(TrackLevel::Easy, {0});
    List(TrackLevel::Easy)->setFocus();
}

// Every list is cleared and filled again from the view. Only level gets a selection: the rows in
// selected. The first of them becomes the current item.
void ArrangeWindow::ShowLists(TrackLevel level, const std::vector<size_t>& selected)
{
    m_filling = true;
    m_rules->setText(Shown(m_view.RuleText()));
    for (TrackLevel each : TrackLevels) {
        ArrangeList* list = List(each);
        m_captions[LevelIndex(each)]->setText(Shown(m_view.LevelText(each)));
        list->clear();
        QList<QTreeWidgetItem*> items;
        for (size_t row = 0; row < m_view.Count(each); ++row) {
            const ArrangeRow shown = m_view.Row(each, row);
            auto* item = new QTreeWidgetItem({Shown(shown.Name), Shown(shown.Pack)});
            // Editable so that RenameCurrent can open an editor, even though the list itself
            // starts none.
            item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
            item->setToolTip(0, Shown(shown.ToolTip));
            item->setToolTip(1, Shown(shown.ToolTip));
            // Moved by hand in bold, renamed in italics: which rule holds.
            QFont font = list->font();
            font.setBold(shown.Moved);
            font.setItalic(shown.Renamed);
            item->setFont(0, font);
            item->setFont(1, font);
            items.push_back(item);
        }
        list->addTopLevelItems(items);
    }
    ArrangeList* list = List(level);
    for (size_t row : selected)
        if (QTreeWidgetItem* item = list->topLevelItem(static_cast<int>(row))) {
            item->setSelected(true);
            // NoUpdate keeps the selection just made when the current item is set.
            if (row == selected.front())
                list->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        }
    if (!selected.empty())
        list->setFocus();
    m_filling = false;
}

void ArrangeWindow::Drop(TrackLevel from, TrackLevel to, size_t before)
{
    const std::vector<size_t> rows = List(from)->SelectedRows();
    if (rows.empty())
        return;
    // MoveTo returns the rows the moved tracks now hold in to, and these are selected there.
    ShowLists(to, m_view.MoveTo(from, rows, to, before));
}

void ArrangeWindow::MoveSelection(TrackLevel level, int step)
{
    const std::vector<size_t> rows = List(level)->SelectedRows();
    if (!rows.empty())
        ShowLists(level, m_view.MoveBy(level, rows, step));
}

void ArrangeWindow::MoveSelectionTo(TrackLevel from, TrackLevel to)
{
    // The end of the target list: the tracks are appended.
    Drop(from, to, m_view.Count(to));
}

void ArrangeWindow::LeaveOutSelection(TrackLevel level)
{
    const std::vector<size_t> rows = List(level)->SelectedRows();
    if (rows.empty())
        return;
    m_view.LeaveOut(level, rows);
    // The track after the last one left out, else the last one.
    const size_t next = rows.back() + 1 - rows.size();
    const size_t count = m_view.Count(level);
    ShowLists(level,
              count == 0 ? std::vector<size_t>{} : std::vector<size_t>{std::min(next, count - 1)});
}

void ArrangeWindow::RenameCurrent(TrackLevel level)
{
    ArrangeList* list = List(level);
    QTreeWidgetItem* item = list->currentItem();
    if (item == nullptr)
        return;
    // The editor starts with the view's edit text, which may differ from the shown name. m_filling
    // keeps this setText from counting as a rename.
    m_filling = true;
    item->setText(
        0, Shown(m_view.EditText(level, static_cast<size_t>(list->indexOfTopLevelItem(item)))));
    m_filling = false;
    list->editItem(item, 0);
}

void ArrangeWindow::Renamed(TrackLevel level, size_t row, const QString& text)
{
    // Ignores a row that is no longer in the view.
    if (row >= m_view.Count(level))
        return;
    // Returns a message when the view refuses the name. The list is rebuilt either way, which puts
    // the view's current name back in place of the typed one.
    const std::optional<std::string> refused = m_view.Rename(level, row, text.toStdString());
    // Shown anew, and the refusal told, once the editor has closed.
    QMetaObject::invokeMethod(
        this,
        [this, level, row, refused] {
            ShowLists(level, {row});
            if (refused)
                m_dialogs.ShowError(this, Shown(*refused), {});
        },
        Qt::QueuedConnection);
}

void ArrangeWindow::Reset()
{
    // The view drops every move, rename and leave-out. The lists are shown without a selection.
    m_view.Reset();
    ShowLists(TrackLevel::Easy, {});
}

} // namespace trackmint
